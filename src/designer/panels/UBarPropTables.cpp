/*
 * Plain functions that produce the barcode panels' list entries and the one-dimensional
 * module-width line, with no state except a static symbology list. Each list's index order is the
 * ordinal the item stores, so reordering entries changes what gets saved. The language-dependent
 * lists take a TListTexts value, from ListTextsOf or InterfaceListTexts. The two-dimensional
 * symbology names and GS1 flags both come from the single kBar2DSymbologies table.
 */
#include "designer/panels/UBarPropTables.h"

#include "barcode/UbcBarcode.h"
#include "designer/panels/UTextProp.h"
#include "label/settings/UGSet.h"
#include "platform/PlatformLocale.h"

#include <cmath>
#include <iterator>

TListTexts ListTextsOf(const QString &language)
{
    // Only the exact string "CHINESE" maps to Chinese. Any other value, including an empty one,
    // maps to Other.
    return language == QLatin1String("CHINESE") ? TListTexts::Chinese : TListTexts::Other;
}

TListTexts InterfaceListTexts()
{
    // When GSet() returns null, the texts default to Chinese.
    return GSet() ? ListTextsOf(GSet()->Language) : TListTexts::Chinese;
}

static QStringList Latin1List(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *s : items)
        list << QString::fromLatin1(s);
    return list;
}

// ---- one-dimensional panel -----------------------------------------------

QStringList Bar1DTypeItems()
{
    // In the order of TbcBarcodeType.
    static const QStringList items = Latin1List({
        "Interleaved 25", "Industrial 25", "Matrix 25", "Code39", "Full ASCII Code39", "Code128", "Code128A",
        "Code128B", "Code128C", "Code93", "Code93 Extended", "MSI", "PostNet", "Codabar", "EAN8", "EAN13", "UPC_A",
        "UPC_E0", "UPC_E1", "UPC_Supp2", "UPC_Supp5", "GS1 128", "GS1 128A", "GS1 128B", "GS1 128C"});
    // The build fails if kBarcodeTypeCount moves away from 25, the number of names listed above.
    static_assert(kBarcodeTypeCount == 25);
    return items;
}

QStringList RotationItems() { return Latin1List({"0", "90", "180", "270"}); }

QStringList FontSizeItems(TListTexts texts)
{
    // The text panel's entries: Chinese type sizes with their points.
    const QStringList &chinese = TextFontSizeEntries();
    // Both Form and Chinese return the Chinese entries unchanged.
    if (texts != TListTexts::Other)
        return chinese;
    QStringList points;
    for (const QString &entry : chinese)
        points << entry.mid(entry.indexOf(QLatin1Char(' '))).trimmed();
    return points;
}

QString ModuleWidthLine(int barWidth, Length width, int dpi, bool printBetter)
{
    // Rejecting a zero or negative width or resolution avoids dividing by zero below.
    if (barWidth <= 0 || dpi <= 0)
        return QString();
    // Single precision, as the line has always been computed.
    float m = float(width) * (float(dpi) / 25.4f) / float(barWidth) / 10000.0f;
    if (printBetter) {
        m = std::trunc(m);
        // With optimisation the same 2.03 truncates to 2 dots, giving "X: 0.250mm 9.8mil". A value
        // below one, such as 0.6, truncates to 0 and is raised to one dot.
        if (m == 0)
            m = 1;
    }
    const float mm = m * 25.4f / float(dpi);
    const float mil = mm / 0.0254f;
    // A product that overflows the float range gives an empty line instead of printing "inf" or
    // "nan".
    if (!std::isfinite(mm) || !std::isfinite(mil))
        return QString();
    QString line = QString::asprintf("X: %.3fmm %.1fmil", double(mm), double(mil));
    const QChar sep = plat::DecimalSeparator();
    // Every '.' in the line is a decimal point, so a comma locale gives "X: 0,254mm 10,0mil".
    if (sep != QLatin1Char('.'))
        line.replace(QLatin1Char('.'), sep);
    return line;
}

// ---- two-dimensional panel -----------------------------------------------

QStringList Bar2DTypeItems()
{
    QStringList items;
    for (const TBar2DSymbology &s : kBar2DSymbologies)
        items << QString::fromLatin1(s.Name);
    return items;
}

bool Bar2DTakesGS1(int barcodeType)
{
    // The bounds check means -1 from an empty list, or any index past the table, gives false
    // instead of reading outside the array.
    return barcodeType >= 0 && barcodeType < int(std::size(kBar2DSymbologies)) &&
           kBar2DSymbologies[barcodeType].GS1;
}

QStringList PdfErrorCorrectionItems(TListTexts texts)
{
    QStringList items;
    // Ten entries: index 0 is automatic, and index n+1 is level n, for levels 0 to 8.
    if (texts == TListTexts::Other) {
        items << QStringLiteral("Auto");
        for (int i = 0; i <= 8; ++i)
            items << QStringLiteral("Level %1").arg(i);
    } else {
        items << QStringLiteral("自动");
        for (int i = 0; i <= 8; ++i)
            items << QStringLiteral("%1级").arg(i);
    }
    return items;
}

QStringList PdfCompactionItems(TListTexts texts)
{
    switch (texts) {
    case TListTexts::Other:
        return Latin1List({"Auto", "Character", "Number", "Binary"});
    case TListTexts::Chinese:
        return {QStringLiteral("自动"), QStringLiteral("字符模式"), QStringLiteral("数字模式"),
                QStringLiteral("二进制模式")};
    case TListTexts::Form:
        break;
    }
    // The form's own second entry has always carried a trailing comma.
    return {QStringLiteral("自动"), QStringLiteral("字符模式,"), QStringLiteral("数字模式"),
            QStringLiteral("二进制模式")};
}

static QString AutoText(TListTexts texts)
{
    return texts == TListTexts::Other ? QStringLiteral("Auto") : QStringLiteral("自动");
}

QStringList DMSymbolSizeItems(TListTexts texts)
{
    // In the order of DatamatrixSymbolSize.
    return QStringList{AutoText(texts)} +
           Latin1List({"10x10", "12x12", "8x18",  "14x14", "8x32",  "16x16", "12x26",   "18x18",   "20x20",  "12x36",
                       "22x22", "16x36", "24x24", "26x26", "16x48", "32x32", "36x36",   "40x40",   "44x44",  "48x48",
                       "52x52", "64x64", "72x72", "80x80", "88x88", "96x96", "104x104", "120x120", "132x132",
                       "144x144"});
}

QStringList DMEncodingItems(TListTexts texts)
{
    // Seven entries: automatic, then the six encodings from index 1.
    return QStringList{AutoText(texts)} + Latin1List({"Ascii", "C40", "Txt", "Base256", "X12", "Edifact"});
}

QStringList QREncodingItems(TListTexts texts)
{
    // All languages share the last five entries, so every variant lists eight, and "GS1_QR" is
    // always index 7.
    const QStringList tail = Latin1List({"ISO88591", "UTF8 No BOM", "UTF8 BOM", "Shift_JIS", "GS1_QR"});
    if (texts == TListTexts::Other)
        return Latin1List({"Auto", "Number", "Character"}) + tail;
    return QStringList{QStringLiteral("自动"), QStringLiteral("数字"), QStringLiteral("字母")} + tail;
}

// This list is the same in every language, so MsgItem does not rebuild it.
QStringList QRErrorLevelItems() { return Latin1List({"L (7%)", "M (15%)", "Q (25%)", "H (30%)"}); }
