#include "platform/PlatformLocale.h"

#include <QCollator>
#include <mutex>
#include <optional>

namespace plat {
namespace {
std::mutex gLock;
std::optional<QChar> gSeparator;
std::optional<QLocale> gLocale;
std::function<QDateTime()> gClock;
} // namespace

QChar DecimalSeparator()
{
    {
        std::lock_guard lock(gLock);
        if (gSeparator)
            return *gSeparator;
    }
    const QString s = UserLocale().decimalPoint();
    return s.isEmpty() ? QChar('.') : s.at(0);
}

void SetDecimalSeparator(QChar separator)
{
    std::lock_guard lock(gLock);
    gSeparator = separator;
}

void ResetDecimalSeparator()
{
    std::lock_guard lock(gLock);
    gSeparator.reset();
}

QLocale UserLocale()
{
    std::lock_guard lock(gLock);
    return gLocale ? *gLocale : QLocale::system();
}

void SetUserLocale(const QLocale &locale)
{
    std::lock_guard lock(gLock);
    gLocale = locale;
}

void ResetUserLocale()
{
    std::lock_guard lock(gLock);
    gLocale.reset();
}

int SystemAnsiCodePage()
{
    const QLocale loc = UserLocale();
    switch (loc.language()) {
    case QLocale::Chinese:
        if (loc.script() == QLocale::TraditionalChineseScript || loc.territory() == QLocale::Taiwan
            || loc.territory() == QLocale::HongKong || loc.territory() == QLocale::Macao)
            return 950;
        return 936;
    case QLocale::Korean:
        return 949;
    case QLocale::Japanese:
        return 932;
    default:
        return 1252;
    }
}

static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int LocaleCompare(const QString &a, const QString &b)
{
    QCollator c(UserLocale());
    c.setCaseSensitivity(Qt::CaseSensitive);
    return Sign(c.compare(a, b));
}

int LocaleCompareText(const QString &a, const QString &b)
{
    QCollator c(UserLocale());
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return Sign(c.compare(a, b));
}

QDateTime Now()
{
    std::function<QDateTime()> clock;
    {
        std::lock_guard lock(gLock);
        clock = gClock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(gLock);
    gClock = std::move(clock);
}

void ResetClock() { SetClock(nullptr); }

} // namespace plat
