// The "PDF" printer's files judged by outside readers: poppler's pdftotext
// extracts their text, poppler's pdftoppm and Ghostscript draw their pages
// (as the viewers and the CUPS filters built on them do), and the barcodes
// are read back from both drawings.
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "label/items/UShowText_app.h"
#include "label/print/UPdfTextLayer.h"
#include "support/BarcodeKit.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "label/items/test_bar1d_kit.h"
#include "label/print/test_oned_kit.h"
#include "label/print/test_printed_text_kit.h"

namespace
{
using namespace barkit;
using namespace onedkit;

// Runs a program to its end: its standard output, or a null array with the
// reason in *why.
QByteArray RunTool(const QString &program, const QStringList &args, QString *why)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) {
        *why = program + QStringLiteral(": ") + p.errorString();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QByteArray out = p.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// A page of a PDF file (the first unless told) drawn in grey at dpi by
// poppler or Ghostscript.
enum class TRasteriser { Poppler, Ghostscript };

QImage Rasterise(TRasteriser r, const QString &pdf, int dpi, const QString &dir, QString *why, int page = 1)
{
    const QString out = QDir(dir).filePath(r == TRasteriser::Poppler ? QStringLiteral("poppler")
                                                                     : QStringLiteral("gs"));
    QFile::remove(out + QStringLiteral(".pgm"));
    const QString n = QString::number(page);
    const QByteArray done =
        r == TRasteriser::Poppler
            ? RunTool(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"), n,
                   QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, out},
                  why)
            : RunTool(QStringLiteral("gs"),
                  {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                   QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pgmraw"), QStringLiteral("-r%1").arg(dpi),
                   QStringLiteral("-dFirstPage=") + n, QStringLiteral("-dLastPage=") + n,
                   QStringLiteral("-sOutputFile=") + out + QStringLiteral(".pgm"), pdf},
                  why);
    if (done.isNull())
        return {};
    QImage img(out + QStringLiteral(".pgm"));
    if (img.isNull())
        *why = QStringLiteral("no picture from ") + out;
    return img;
}

const char *Name(TRasteriser r) { return r == TRasteriser::Poppler ? "pdftoppm" : "gs"; }

// Prints the document to the "PDF" printer at dpi into dir; the file.
QString PrintToPdf(TLabelPrint &doc, const QString &dir, int dpi)
{
    TPrinter::SetPdfOptions(dir, dpi);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(kPdfPrinterName);
    doc.Print(1, 1, false, 0, QDateTime::currentDateTime(), false);
    return Printer().LastPdfFile();
}

struct TPdfOptionsReset {
    ~TPdfOptionsReset() { TPrinter::SetPdfOptions(QString(), 300); }
};

void SetPaper(TLabelPrint &doc, Length w, Length h, int angle)
{
    doc.SetPaperWidth(w);
    doc.SetPaperHeight(h);
    doc.SetWidth(w);
    doc.SetHeight(h);
    doc.SetColumnCount(1);
    doc.SetRowCount(1);
    doc.SetRotateAngle(angle);
}

} // namespace

// Every one-dimensional symbology, with print optimisation, on one label at
// each label rotation, printed to the "PDF" printer at 203, 300 and 600 dpi:
// the pages drawn by pdftoppm and by Ghostscript at the job's resolution
// both read back, symbol by symbol. (Bars went in as a one-bit picture that
// poppler drew a dot wider and resampled: a third of the symbols read
// nothing on its drawing at 203 dpi.)
TEST(PrintPdf, OneDimensionalSymbolsReadOnPopplerAndGhostscript)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    constexpr int kBoxMm = 30, kPitchMm = 14;
    const int n = int(std::size(kOneD));
    QStringList failures;
    int judged = 0;
    for (int dpi : {203, 300, 600}) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, label " << angle * 90);
            TLabelPrint doc;
            SetPaper(doc, (kBoxMm + 10) * mm, (n * kPitchMm + 4) * mm, angle);
            std::vector<TLabelBar1D *> bars;
            for (int i = 0; i < n; ++i) {
                auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
                b->SetBarcodeType(int(kOneD[i].Typ));
                b->SetText(kOneD[i].Content);
                b->SetPrintBetter(true);
                b->SetFontName(QStringLiteral("Arial"));
                b->SetFontHeight(3 * mm);
                SetBox(*b, 5 * mm, (4 + i * kPitchMm) * mm, (5 + kBoxMm) * mm, (4 + i * kPitchMm + 11) * mm);
                bars.push_back(b);
            }
            const QString pdf = PrintToPdf(doc, dir.path(), dpi);
            for (TRasteriser r : {TRasteriser::Poppler, TRasteriser::Ghostscript}) {
                QString why;
                const QImage page = Rasterise(r, pdf, dpi, dir.path(), &why);
                ASSERT_FALSE(page.isNull()) << why.toStdString();
                for (int i = 0; i < n; ++i) {
                    const TOneDCase &c = kOneD[i];
                    TLabelBar1D &b = *bars[size_t(i)];
                    const TIntRect box = BoxOnPaper(doc, b, dpi, angle);
                    const int d = AddQuarterTurns(angle, b.Rotation());
                    const int64_t w = b.Barcode().Width();
                    const int64_t length = d % 2 == 0 ? box.Width() : box.Height();
                    const int module = int(std::max<int64_t>(1, length / std::max<int64_t>(1, w)));
                    const QImage upright = testkit::TurnQuarters(CutOut(page, box, 2, 0), d);
                    const int barDepth = upright.height() - 2 - (int(LengthToMm(b.FontHeight()) * dpi / 25.4) + 2);
                    const TReadBack read = Judge(c, upright, 12 * module + 10, barDepth, barDepth - 3);
                    ++judged;
                    if (!read.Read)
                        failures << QStringLiteral("%1 dpi, label %2, %3: %4 reads %5")
                                        .arg(dpi)
                                        .arg(angle * 90)
                                        .arg(QLatin1String(Name(r)), QLatin1String(BCdata[size_t(c.Typ)].Name),
                                             read.Got);
                }
            }
        }
    }
    EXPECT_EQ(judged, 3 * 4 * 2 * n);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

namespace
{

struct TTextCase {
    const char *Text;
    const char *Font;
    int Direction;  // the item's own direction (0..3)
    double SpaceMm; // letter spacing
    bool Underline;
};

} // namespace

// Labels with digits, CJK, letter spacing, underlining and texts in every
// direction printed to the "PDF" printer, at each label rotation: the text
// pdftotext extracts is the text drawn, every character of it (Qt's own
// text layer dropped the digits of the CJK fonts and gave 田 and 大 as
// Kangxi radicals), and the ink is where the texts are.
TEST(PrintPdf, TheTextExtractedIsTheTextDrawn)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    // clang-format off
    const TTextCase cases[] = {
        {"No. SN00101", "Arial", 0, 0, false},
        {"No. SN00102 田大", "Noto Sans CJK SC", 0, 0, false},
        {"标签打印 田大 2026", "宋体", 0, 0, false},
        {"Spaced 12345", "Arial", 0, 1.0, false},
        {"间距 678", "Noto Sans CJK SC", 0, 0.8, false},
        {"Under 4711", "Arial", 0, 0, true},
        {"Up 90 田", "Noto Sans CJK SC", 1, 0.3, false},
        {"Down 270", "Arial", 3, 0, false},
        {"Upside 180 大", "Noto Sans CJK SC", 2, 0, false},
        // in a script no installed font may shape: the file still has it
        {"Hindi नमक 42", "Arial", 0, 0, false},
    };
    // clang-format on
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(testing::Message() << "label " << angle * 90);
        TLabelPrint doc;
        SetPaper(doc, 120 * mm, 90 * mm, angle);
        QStringList drawn;
        std::vector<TLabelText *> items;
        int row = 0, column = 0;
        for (const TTextCase &c : cases) {
            auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
            t->SetFontName(QString::fromUtf8(c.Font));
            t->SetFontHeight(4 * mm);
            t->SetCharFace(c.Direction);
            t->SetCharSpace(Length(c.SpaceMm * mm));
            t->SetUnderLine(c.Underline);
            t->SetText(QString::fromUtf8(c.Text));
            // boxes of their own, room to spare: upright texts down the left,
            // turned ones in columns on the right
            t->SetAutoWidth(false);
            t->SetAutoHeight(false);
            if (c.Direction % 2 == 0) {
                SetBox(*t, 4 * mm, (4 + 9 * row) * mm, 78 * mm, (11 + 9 * row) * mm);
                ++row;
            } else {
                SetBox(*t, (84 + 12 * column) * mm, 4 * mm, (91 + 12 * column) * mm, 84 * mm);
                ++column;
            }
            drawn << QString::fromUtf8(c.Text);
            items.push_back(t);
        }
        const QString pdf = PrintToPdf(doc, dir.path(), 203);
        QString why;
        const QByteArray text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &why);
        ASSERT_FALSE(text.isNull()) << why.toStdString();
        QStringList extracted;
        for (const QString &line : QString::fromUtf8(text).split('\n'))
            if (!line.trimmed().remove(QChar(0x0C)).isEmpty())
                extracted << line.trimmed().remove(QChar(0x0C));
        extracted.sort();
        drawn.sort();
        EXPECT_EQ(extracted.join(QStringLiteral(" | ")).toStdString(), drawn.join(QStringLiteral(" | ")).toStdString());
        // the ink: every text's box holds dark dots on poppler's drawing
        const QImage page = Rasterise(TRasteriser::Poppler, pdf, 203, dir.path(), &why);
        ASSERT_FALSE(page.isNull()) << why.toStdString();
        for (size_t i = 0; i < items.size(); ++i) {
            const TIntRect box = BoxOnPaper(doc, *items[i], 203, angle);
            const QImage cut = page.copy(QRect(int(box.Left), int(box.Top), int(box.Width()), int(box.Height())));
            int dark = 0;
            for (int y = 0; y < cut.height(); ++y)
                for (int x = 0; x < cut.width(); ++x)
                    dark += qGray(cut.pixel(x, y)) < 128;
            EXPECT_GT(dark, 20) << cases[i].Text;
        }
    }
}

// A file that is not the PDF Qt writes is left byte for byte as it was, with
// the reason: nothing is appended to a file whose pages cannot be found.
TEST(PrintPdf, AFileOfAnotherMakeIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.pdf"));
    {
        QPdfWriter w(good);
        w.setResolution(203);
        QPainter p(&w);
        p.fillRect(QRect(10, 10, 100, 20), Qt::black);
    }
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray pdf = in.readAll();
    in.close();
    const qsizetype xref = pdf.lastIndexOf("startxref");
    ASSERT_GT(xref, 0);
    // the catalogue (object 2) said to lie where it does not
    QByteArray wrongOffset = pdf;
    qsizetype entry = pdf.indexOf('\n', pdf.indexOf("65535 f", pdf.lastIndexOf("\nxref"))) + 1;
    entry = pdf.indexOf('\n', entry) + 1;
    wrongOffset.replace(entry, 10, "0000000100");
    QByteArray noKids = pdf;
    noKids.replace("/Kids", "/Kidz"); // the same length: the offsets hold
    const struct {
        const char *Name;
        QByteArray Bytes;
        const char *Reason;
    } cases[] = {
        {"text", "not a PDF at all\n", "no startxref"},
        {"cut short", pdf.left(pdf.size() - 20), "no startxref"},
        {"table elsewhere", pdf.left(xref) + "startxref\n12\n%%EOF\n", "not a cross-reference table"},
        {"objects moved", wrongOffset, "not where the table says"},
        {"no page list", noKids, "without /Kids"},
    };
    TPdfTextLine line;
    line.Height = 20;
    line.Chars.push_back({0, 10, U'1'});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
        out.close();
        QString why;
        EXPECT_FALSE(CompletePdfFile(file, {line}, 203, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.Reason))) << why.toStdString();
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), c.Bytes);
        out.close();
    }
    // Qt's own file takes the layer and stays a file poppler reads whole
    QString why;
    EXPECT_TRUE(CompletePdfFile(good, {line}, 203, &why)) << why.toStdString();
    const QByteArray text = RunTool(QStringLiteral("pdftotext"), {good, QStringLiteral("-")}, &why);
    EXPECT_EQ(QString::fromUtf8(text).trimmed().remove(QChar(0x0C)), QStringLiteral("1")) << why.toStdString();
}

namespace
{
using namespace printedtext;

// The text pdftotext extracts, its lines trimmed, empty ones left out.
QStringList ExtractedLines(const QString &pdf, QString *why)
{
    const QByteArray text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, why);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split('\n')) {
        const QString t = line.trimmed().remove(QChar(0x0C));
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

} // namespace

// Lines of "H" with letter spacing of 0, 1 and 2 mm printed to the "PDF"
// printer at 203, 300 and 600 dpi and each label rotation, drawn by pdftoppm
// at the job's resolution: every H starts within a dot of where the design
// puts it. (Qt scaled a spacing already in dots by the printer's resolution
// over the screen's: 1 mm printed as 2 mm at 203 dpi and as 6 at 600.)
TEST(PrintPdf, SpacedTextKeepsItsDesignedPitch)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    constexpr int kChars = 8;
    const double spacings[] = {0, 1, 2};
    for (int dpi : {203, 300, 600}) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, label " << angle * 90);
            TLabelPrint doc;
            SetPaper(doc, 70 * mm, 30 * mm, angle);
            std::vector<TLabelText *> items;
            for (size_t i = 0; i < std::size(spacings); ++i)
                items.push_back(AddText(doc, "HHHHHHHH", "Arial", 3.5, spacings[i], 3, 3 + 8 * double(i)));
            const QString pdf = PrintToPdf(doc, dir.path(), dpi);
            QString why;
            const QImage page = Rasterise(TRasteriser::Poppler, pdf, dpi, dir.path(), &why);
            ASSERT_FALSE(page.isNull()) << why.toStdString();
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(testing::Message() << spacings[i] << " mm");
                const TPrinted p = Printed(doc, *items[i], dpi, angle);
                const std::vector<int> starts = StemStarts(Upright(page, p));
                ASSERT_EQ(starts.size(), size_t(2 * kChars));
                // the design: an H's advance and the spacing in dots
                const double pitch = PitchOfH(p.Font);
                EXPECT_NEAR(pitch - QFontMetricsF(ShowTextQFont(p.Font, 0, false)).horizontalAdvance(QStringLiteral("H")),
                            p.Font.CharSpace, 0.01);
                for (int c = 1; c < kChars; ++c)
                    EXPECT_NEAR(starts[size_t(2 * c)] - starts[0], c * pitch, 1.0) << "H " << c + 1;
            }
        }
    }
}

// Texts whose boxes are sized to their content, one with letter spacing and
// one with a tab, print every character at each resolution and rotation:
// the ink reaches into the last character's cell, and the text layer holds
// the whole text. (The spaced text printed "SPACED 12" at 203 dpi and
// "SPACE" at 600; the tab, scaled likewise, left only "Tab".)
TEST(PrintPdf, ATextSizedToItsContentPrintsWhole)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    const struct {
        const char *Text;
        double SpaceMm;
    } cases[] = {{"SPACED 12345", 1}, {"Tab\tthen text", 0}};
    for (int dpi : {203, 300, 600}) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, label " << angle * 90);
            TLabelPrint doc;
            SetPaper(doc, 90 * mm, 30 * mm, angle);
            std::vector<TLabelText *> items;
            for (size_t i = 0; i < std::size(cases); ++i)
                items.push_back(AddText(doc, cases[i].Text, "Arial", 3.5, cases[i].SpaceMm, 3, 3 + 10 * double(i)));
            const QString pdf = PrintToPdf(doc, dir.path(), dpi);
            QString why;
            QStringList extracted = ExtractedLines(pdf, &why);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            for (QString &line : extracted)
                line = line.simplified();
            extracted.sort();
            EXPECT_EQ(extracted.join(QStringLiteral(" | ")).toStdString(), "SPACED 12345 | Tab then text");
            const QImage page = Rasterise(TRasteriser::Poppler, pdf, dpi, dir.path(), &why);
            ASSERT_FALSE(page.isNull()) << why.toStdString();
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(cases[i].Text);
                const TPrinted p = Printed(doc, *items[i], dpi, angle);
                const QString text = QString::fromUtf8(cases[i].Text);
                const QFont spaced = ShowTextQFont(p.Font, 0, true);
                const double lastCell = QFontMetricsF(spaced).horizontalAdvance(text.left(text.size() - 1));
                const std::vector<bool> ink = InkColumns(Upright(page, p));
                ASSERT_GT(ink.size(), size_t(lastCell + 2));
                EXPECT_TRUE(std::find(ink.begin() + qsizetype(lastCell + 1), ink.end(), true) != ink.end())
                    << "no ink in the last character's cell";
            }
        }
    }
}

// Texts in fixed boxes narrower than they are: the text layer holds exactly
// the characters whose ink meets the box, the last of them inked there, at
// each resolution and rotation. (The layer held "No. SN00101 Lot 202"
// where "No. SN00101 L" was drawn, and all of 田大中文型号规格 where
// five characters showed.)
TEST(PrintPdf, TheTextLayerOfAClippedBoxHoldsWhatIsDrawn)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    const struct {
        const char *Text;
        const char *Font;
        double WidthMm;
    } cases[] = {{"No. SN00101 Lot 2026", "Arial", 20}, {"田大中文型号规格", "Noto Sans CJK SC", 12}};
    for (int dpi : {203, 300, 600}) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, label " << angle * 90);
            TLabelPrint doc;
            SetPaper(doc, 40 * mm, 30 * mm, angle);
            std::vector<TLabelText *> items;
            for (size_t i = 0; i < std::size(cases); ++i)
                items.push_back(AddText(doc, cases[i].Text, cases[i].Font, 3.5, 0, 3, 3 + 10 * double(i),
                                        cases[i].WidthMm));
            const QString pdf = PrintToPdf(doc, dir.path(), dpi);
            QString why;
            const QImage page = Rasterise(TRasteriser::Poppler, pdf, dpi, dir.path(), &why);
            ASSERT_FALSE(page.isNull()) << why.toStdString();
            QStringList expected;
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(cases[i].Text);
                const TPrinted p = Printed(doc, *items[i], dpi, angle);
                const QString text = QString::fromUtf8(cases[i].Text);
                const QFontMetricsF fm(ShowTextQFont(p.Font, 0, true));
                const double width = double(p.Direction % 2 ? p.Box.Height() : p.Box.Width());
                // the characters whose ink starts inside the box (a space:
                // whose cell does)
                qsizetype shown = 0;
                double inkFrom = 0;
                for (; shown < text.size(); ++shown) {
                    const QRectF ink = fm.boundingRect(text.at(shown));
                    const double start = fm.horizontalAdvance(text.left(shown)) + (ink.isEmpty() ? 0 : ink.left());
                    if (start >= width)
                        break;
                    if (!ink.isEmpty())
                        inkFrom = start;
                }
                ASSERT_LT(shown, text.size()) << "the box holds the whole text";
                expected << text.left(shown).trimmed();
                // the last of them inked on the page, where it enters the
                // box by more than a dot
                const std::vector<bool> ink = InkColumns(Upright(page, p));
                if (inkFrom < width - 1.5) {
                    EXPECT_TRUE(std::find(ink.begin() + qsizetype(inkFrom + 1), ink.end(), true) != ink.end())
                        << "the last character of the layer is not drawn: " << text.left(shown).toStdString();
                }
            }
            QStringList extracted = ExtractedLines(pdf, &why);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            extracted.sort();
            expected.sort();
            EXPECT_EQ(extracted.join(QStringLiteral(" | ")).toStdString(),
                      expected.join(QStringLiteral(" | ")).toStdString());
        }
    }
}

// The forms of a PDF file that place other forms (the words' forms), and
// the bytes of their streams as written.
struct TWordForms {
    int Count = 0;
    qint64 Bytes = 0;
};
TWordForms WordForms(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    TWordForms forms;
    for (qsizetype at = d.indexOf("/Subtype /Form"); at >= 0; at = d.indexOf("/Subtype /Form", at + 1)) {
        const qsizetype length = d.indexOf("/Length ", at), stream = d.indexOf(">>\nstream\n", at);
        if (length < 0 || stream < 0 || length > stream)
            continue;
        const qsizetype n = d.mid(length + 8, 12).split(' ').value(0).toLongLong();
        const QByteArray z = d.mid(stream + 10, n);
        const QByteArray content = d.mid(at, stream - at).contains("/FlateDecode")
                                       ? qUncompress(QByteArray("\0\0\x10\0", 4) + z)
                                       : z;
        if (content.contains(" Do")) {
            ++forms.Count;
            forms.Bytes += n;
        }
    }
    return forms;
}

// The number of objects of a PDF file: the /Size of its last trailer.
int ObjectCount(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    const qsizetype at = d.lastIndexOf("/Size ");
    return at < 0 ? -1 : d.mid(at + 6, 12).split(' ').value(0).toInt();
}

// The labels of a page cut out, at dpi, from (x0, y0) mm with a pitch of
// (dx, dy) mm, columns x rows of them, each w x h mm; how many dots of each
// differ from the first's.
std::vector<int> DifferFromFirst(const QImage &page, int dpi, double x0, double y0, double dx, double dy, int columns,
                                 int rows, double w, double h)
{
    const double d = dpi / 25.4;
    const auto cut = [&](int c, int r) {
        return page.copy(int(std::lround((x0 + c * dx) * d)), int(std::lround((y0 + r * dy) * d)),
                         int(std::lround(w * d)), int(std::lround(h * d)));
    };
    const QImage first = cut(0, 0);
    std::vector<int> differ;
    for (int k = 1; k < columns * rows; ++k) {
        const QImage other = cut(k % columns, k / columns);
        int n = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                n += Dark(first, x, y) != Dark(other, x, y);
        differ.push_back(n);
    }
    return differ;
}

// The same texts on twenty labels of a job, on one page at 254 dpi (whole
// dots): the first labels' words go in glyph by glyph, and once a word has
// come again often enough on the page, through a stand-in of its own whose
// form places its glyphs' forms (a few bytes a glyph). All twenty come out
// alike (within a few dots) on poppler's and Ghostscript's drawing, their
// text extracted each time.
TEST(PrintPdf, WordsDrawnAgainComeOutAlike)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    TLabelPrint doc;
    constexpr int kColumns = 2, kRows = 10;
    testkit::SetSheet(doc, 40, 12, kColumns, kRows);
    AddText(doc, "Lot 2026 A-B", "Arial", 3.5, 0.3, 2, 1);
    AddText(doc, "标签 田大 42", "Noto Sans CJK SC", 3.5, 0, 2, 6);
    TPrinter::SetPdfOptions(dir.path(), 254);
    doc.Print(1, kColumns * kRows, false, 0, QDateTime::currentDateTime(), false);
    const QString pdf = Printer().LastPdfFile();
    QString why;
    QStringList extracted = ExtractedLines(pdf, &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(extracted.count(QStringLiteral("Lot 2026 A-B")), kColumns * kRows) << extracted.join('|').toStdString();
    EXPECT_EQ(extracted.count(QStringLiteral("标签 田大 42")), kColumns * kRows) << extracted.join('|').toStdString();
    // the six words of two glyphs or more went in through forms of their own,
    // each a placement of its glyphs' forms
    const TWordForms words = WordForms(pdf);
    EXPECT_EQ(words.Count, 6);
    EXPECT_LE(words.Bytes, 6 * 120);
    for (TRasteriser r : {TRasteriser::Poppler, TRasteriser::Ghostscript}) {
        SCOPED_TRACE(Name(r));
        const QImage page = Rasterise(r, pdf, 254, dir.path(), &why);
        ASSERT_FALSE(page.isNull()) << why.toStdString();
        // each label: 40 x 12 mm from (2 + 42 c, 2 + 14 r) mm
        const std::vector<bool> ink = InkColumns(page.copy(20, 20, 400, 120));
        ASSERT_GT(std::count(ink.begin(), ink.end(), true), 100) << "no text on the first label";
        // (a dot here or there may fall the other way: the outlines are
        // placed by sums that differ in their last bits)
        const std::vector<int> differ = DifferFromFirst(page, 254, 2, 2, 42, 14, kColumns, kRows, 40, 12);
        for (size_t k = 0; k < differ.size(); ++k)
            EXPECT_LE(differ[k], 4) << "label " << k + 2;
    }
}

// A label of many distinct words, one label a page, printed in one copy and
// in two: the second copy adds about what the first took, in bytes and in
// objects (each word of the second copy got a stand-in of its own whose
// form held the word's outlines afresh: the second copy took 35 times the
// first), both copies' text is extracted, and the two pages come out alike
// on poppler's and Ghostscript's drawing.
TEST(PrintPdf, ACopyOfALabelOfManyWordsCostsWhatTheFirstDid)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    constexpr int kDpi = 300, kColumns = 12, kRows = 12;
    TLabelPrint doc;
    SetPaper(doc, kColumns * 8 * mm, kRows * 5 * mm, 0);
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
        t->SetFontHeight(3 * mm);
        t->SetText(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
        t->SetAutoWidth(false);
        t->SetAutoHeight(false);
        SetBox(*t, (i % kColumns) * 8 * mm, (i / kColumns) * 5 * mm, (i % kColumns + 1) * 8 * mm,
               (i / kColumns + 1) * 5 * mm);
    }
    TPrinter::SetPdfOptions(dir.path(), kDpi);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(kPdfPrinterName);
    struct TJob {
        QString Pdf;
        qint64 Bytes = 0;
        int Objects = 0;
    };
    std::vector<TJob> jobs;
    for (int copies : {1, 2}) {
        doc.Print(copies, 1, false, 0, QDateTime::currentDateTime(), false);
        const QString pdf = Printer().LastPdfFile();
        jobs.push_back({pdf, QFileInfo(pdf).size(), ObjectCount(pdf)});
    }
    ASSERT_GT(jobs[0].Bytes, 0);
    ASSERT_GT(jobs[0].Objects, 0);
    EXPECT_LE(jobs[1].Bytes - jobs[0].Bytes, jobs[0].Bytes * 3 / 2)
        << jobs[0].Bytes << " bytes for one copy, " << jobs[1].Bytes << " for two";
    EXPECT_LE(jobs[1].Objects - jobs[0].Objects, jobs[0].Objects)
        << jobs[0].Objects << " objects for one copy, " << jobs[1].Objects << " for two";
    QString why;
    const QStringList extracted = ExtractedLines(jobs[1].Pdf, &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QStringList words = extracted.join(' ').split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(words.size(), 2 * kColumns * kRows);
    EXPECT_EQ(words.count(QStringLiteral("w0000")), 2);
    EXPECT_EQ(words.count(QStringLiteral("w0143")), 2);
    for (TRasteriser r : {TRasteriser::Poppler, TRasteriser::Ghostscript}) {
        SCOPED_TRACE(Name(r));
        const QImage first = Rasterise(r, jobs[1].Pdf, kDpi, dir.path(), &why, 1);
        ASSERT_FALSE(first.isNull()) << why.toStdString();
        const QImage second = Rasterise(r, jobs[1].Pdf, kDpi, dir.path(), &why, 2);
        ASSERT_FALSE(second.isNull()) << why.toStdString();
        ASSERT_EQ(first.size(), second.size());
        int dark = 0, differ = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x) {
                dark += Dark(first, x, y);
                differ += Dark(first, x, y) != Dark(second, x, y);
            }
        EXPECT_GT(dark, kColumns * kRows * 50) << "the words are not inked";
        EXPECT_LE(differ, 4);
    }
}

// A tab between words, in the default font (a CJK one) and in a Latin one,
// printed to the "PDF" printer at 203, 300 and 600 dpi and each label
// rotation: pdftotext extracts a blank between the words, so that search
// finds "Tab end" and copying gives the words apart. (The layer left the tab
// out: where the tab's room was narrow, at 300 and 600 dpi in the CJK font,
// the words came out joined as "Tabend".)
TEST(PrintPdf, ATabIsABlankInTheTextLayer)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir dir;
    TPdfOptionsReset reset;
    const char *const fonts[] = {"微软雅黑", "Liberation Sans"};
    for (int dpi : {203, 300, 600}) {
        for (int angle = 0; angle < 4; ++angle) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, label " << angle * 90);
            TLabelPrint doc;
            SetPaper(doc, 60 * mm, 30 * mm, angle);
            // at a new text's height
            for (size_t i = 0; i < std::size(fonts); ++i)
                AddText(doc, "Tab\tend WWW", fonts[i], 4.92, 0, 3, 3 + 12 * double(i));
            const QString pdf = PrintToPdf(doc, dir.path(), dpi);
            QString why;
            const QStringList extracted = ExtractedLines(pdf, &why);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            ASSERT_EQ(extracted.size(), 2) << extracted.join(QStringLiteral(" | ")).toStdString();
            for (const QString &line : extracted)
                EXPECT_EQ(line.simplified().toStdString(), "Tab end WWW") << line.toStdString();
        }
    }
}
