#include "platform/PlatformFonts.h"

#include "platform/PlatformUnits.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <vector>

namespace plat {
namespace {
std::mutex gLock;
// The largest em size a font is built with, in pixels; greater heights come
// only from damaged files.
constexpr int kMaxPixelSize = 16384;

QHash<QString, QString> &Table()
{
    static QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const QString sansCjk = QStringLiteral("Noto Sans CJK SC");
        const QString serifCjk = QStringLiteral("Noto Serif CJK SC");
        t.insert(QStringLiteral("arial"), QStringLiteral("Liberation Sans"));
        t.insert(QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow"));
        t.insert(QStringLiteral("helvetica"), QStringLiteral("Liberation Sans"));
        t.insert(QStringLiteral("times new roman"), QStringLiteral("Liberation Serif"));
        t.insert(QStringLiteral("courier new"), QStringLiteral("Liberation Mono"));
        t.insert(QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans"));
        t.insert(QStringLiteral("verdana"), QStringLiteral("DejaVu Sans"));
        t.insert(QStringLiteral("segoe ui"), QStringLiteral("DejaVu Sans"));
        t.insert(QStringLiteral("微软雅黑"), sansCjk);
        t.insert(QStringLiteral("microsoft yahei"), sansCjk);
        t.insert(QStringLiteral("宋体"), sansCjk);
        t.insert(QStringLiteral("新宋体"), sansCjk);
        t.insert(QStringLiteral("simsun"), sansCjk);
        t.insert(QStringLiteral("nsimsun"), sansCjk);
        t.insert(QStringLiteral("黑体"), sansCjk);
        t.insert(QStringLiteral("simhei"), sansCjk);
        t.insert(QStringLiteral("楷体"), serifCjk);
        t.insert(QStringLiteral("仿宋"), serifCjk);
        t.insert(QStringLiteral("新細明體"), QStringLiteral("Noto Sans CJK TC"));
        t.insert(QStringLiteral("細明體"), QStringLiteral("Noto Sans CJK TC"));
        t.insert(QStringLiteral("pmingliu"), QStringLiteral("Noto Sans CJK TC"));
        t.insert(QStringLiteral("mingliu"), QStringLiteral("Noto Sans CJK TC"));
        t.insert(QStringLiteral("ms gothic"), QStringLiteral("Noto Sans CJK JP"));
        t.insert(QStringLiteral("ms mincho"), QStringLiteral("Noto Serif CJK JP"));
        t.insert(QStringLiteral("굴림"), QStringLiteral("Noto Sans CJK KR"));
        t.insert(QStringLiteral("gulim"), QStringLiteral("Noto Sans CJK KR"));
        t.insert(QStringLiteral("맑은 고딕"), QStringLiteral("Noto Sans CJK KR"));
        t.insert(QStringLiteral("malgun gothic"), QStringLiteral("Noto Sans CJK KR"));
        return t;
    }();
    return table;
}
} // namespace

QString SubstituteFontFamily(const QString &windowsFace)
{
    std::lock_guard lock(gLock);
    return Table().value(windowsFace.trimmed().toLower(), windowsFace);
}

void SetFontSubstitution(const QString &windowsFace, const QString &family)
{
    std::lock_guard lock(gLock);
    Table().insert(windowsFace.trimmed().toLower(), family);
}

QFont LogFontToQFont(const TLogFont &lf)
{
    QFont f(SubstituteFontFamily(lf.lfFaceName));
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    int w = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    f.setWeight(QFont::Weight(qBound(1, w, 1000)));

    // Windows sizes: negative = em height, positive = cell height.
    const int h = lf.lfHeight == 0 ? -12 : lf.lfHeight;
    if (h < 0) {
        f.setPixelSize(int(std::clamp<int64_t>(-int64_t(h), 1, kMaxPixelSize)));
    } else {
        QFont probe = f;
        probe.setPixelSize(1000);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        const double em = cell > 0 ? h * 1000.0 / cell : h;
        f.setPixelSize(qBound(1, RoundHalfEvenInt(em), kMaxPixelSize));
    }
    if (lf.lfWidth > 0) {
        // Stretch so that the average character is lfWidth pixels wide.
        const QFontMetricsF fm(f);
        const double avg = fm.averageCharWidth();
        if (avg > 0)
            f.setStretch(qBound(1, RoundHalfEvenInt(lf.lfWidth * 100.0 / avg), 4000));
    }
    return f;
}

QFont LogFontToQFont(const TLogFont &lf, int charExtra)
{
    QFont f = LogFontToQFont(lf);
    if (charExtra != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
    return f;
}

double EscapementToRotation(int escapement) { return -escapement / 10.0; }

namespace {

// The scripts the text engine shapes only with OpenType tables, and the
// writing system a font must declare for each.
struct TOpenTypeScript {
    QChar::Script script;
    QFontDatabase::WritingSystem system;
};
constexpr TOpenTypeScript kOpenTypeScripts[] = {
    {QChar::Script_Syriac, QFontDatabase::Syriac},       {QChar::Script_Thaana, QFontDatabase::Thaana},
    {QChar::Script_Devanagari, QFontDatabase::Devanagari}, {QChar::Script_Bengali, QFontDatabase::Bengali},
    {QChar::Script_Gurmukhi, QFontDatabase::Gurmukhi},   {QChar::Script_Gujarati, QFontDatabase::Gujarati},
    {QChar::Script_Oriya, QFontDatabase::Oriya},         {QChar::Script_Tamil, QFontDatabase::Tamil},
    {QChar::Script_Telugu, QFontDatabase::Telugu},       {QChar::Script_Kannada, QFontDatabase::Kannada},
    {QChar::Script_Malayalam, QFontDatabase::Malayalam}, {QChar::Script_Sinhala, QFontDatabase::Sinhala},
    {QChar::Script_Khmer, QFontDatabase::Khmer},
};

// The scripts of that list no installed font can shape, asked of the font
// database once.
const std::vector<bool> &UnshapeableScripts()
{
    static const std::vector<bool> scripts = [] {
        std::vector<bool> none(QChar::ScriptCount, false);
        for (const TOpenTypeScript &s : kOpenTypeScripts)
            none[size_t(s.script)] = QFontDatabase::families(s.system).isEmpty();
        return none;
    }();
    return scripts;
}

// The blocks those scripts' characters lie in (all in the basic plane).
bool InOpenTypeBlocks(char16_t c)
{
    return (c >= 0x0700 && c <= 0x0DFF) || (c >= 0x1780 && c <= 0x19FF) || (c >= 0xA8E0 && c <= 0xA8FF) ||
           (c >= 0x1CD0 && c <= 0x1CFF);
}

} // namespace

QString ShapeableText(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!InOpenTypeBlocks(c))
            continue;
        const std::vector<bool> &none = UnshapeableScripts();
        if (!none[size_t(QChar::script(char32_t(c)))])
            continue;
        if (out.isNull())
            out = text;
        out[i] = QChar(u'\u25A1');
    }
    return out.isNull() ? text : out;
}

} // namespace plat
