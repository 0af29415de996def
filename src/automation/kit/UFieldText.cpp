/*
 * Parses typed texts into lengths and integers, giving 0 and ok false on failure, and formats
 * lengths back through LengthToStr.
 */
#include "automation/kit/UFieldText.h"

#include "label/UHelperPub.h"
#include "platform/PlatformLocale.h"

namespace kit {

Length FieldLength(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    const QChar sep = plat::DecimalSeparator();
    // With a comma separator, 1.5 becomes 1,5; a text that already holds the separator is left as
    // it is.
    if (sep != QLatin1Char('.') && !t.contains(sep))
        t.replace(QLatin1Char('.'), sep);
    bool good = false;
    const Length v = StrToLength(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

int FieldInt(const QString &text, bool *ok)
{
    bool good = false;
    const int v = text.trimmed().toInt(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

QString LengthField(Length v) { return LengthToStr(v); }

} // namespace kit
