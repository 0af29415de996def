// Label files from outside, as a hostile user would make them: each small
// generated file below once made the reader, the drawing or the print run for
// minutes, exhaust memory, overflow or keep stale values. Every one is loaded,
// drawn, previewed and printed one label on the "PDF" printer with bounded
// work (the characters laid out and the bitmap dots made, as the code counts
// them) and memory.
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/items/ULabelPicBits.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "label/items/UShowText_app.h"
#include "platform/PlatformErrors.h"
#include "support/BarcodeKit.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

constexpr Length mm = kLengthPerMm;
// What one label file may take to load, draw, preview and print: before the
// mends these took 10 to 60 s and gigabytes. Characters laid out (measured or
// drawn) and dots of picture and PDF bitmaps made; an ordinary label takes a
// few thousand of each.
constexpr int64_t kMaxTextWork = int64_t(1) << 23;
constexpr int64_t kMaxBitmapDots = int64_t(1) << 24;
constexpr long kMaxGrowthKb = 1L << 20; // 1 GB

long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What became of one label file.
struct TOutcome {
    QString LoadError;  // empty when the label loaded
    QString DrawError;  // empty when the design view drew it
    QString PrintError; // empty when the label printed
    QString Pdf;        // the file the print wrote
    int64_t TextWork = 0;   // characters laid out
    int64_t BitmapDots = 0; // dots of picture and PDF bitmaps made
};

// Loads the file into doc, draws it for the design view, previews its first
// page and prints one label on the "PDF" printer, checking work and memory.
class HostileFile : public ::testing::Test {
protected:
    void SetUp() override { TPrinter::SetPdfOptions(FPdfDir.path(), 96); }
    void TearDown() override { TPrinter::SetPdfOptions(QString(), 300); }

    TOutcome Run(const QByteArray &file, TLabelPrint &doc)
    {
        TOutcome out;
        const long before = PeakKb();
        const int64_t text0 = ::TextWork(), dots0 = TLabelPicItem::BitmapDotsMade();
        try {
            doc.LoadFromStream(file);
        } catch (const Exception &e) {
            out.LoadError = e.Message();
        }
        if (out.LoadError.isEmpty()) {
            QImage view(240, 160, QImage::Format_RGB32);
            view.fill(Qt::white);
            QPainter p(&view);
            try {
                doc.DrawSelf(&p, 1.0, 0, 0);
            } catch (const Exception &e) {
                out.DrawError = e.Message(); // shown by the design view
            }
            p.end();
            doc.SetIsDefPrinter(false);
            doc.SetPrinterName(kPdfPrinterName);
            const QString lastPdf = Printer().LastPdfFile();
            try {
                QImage page;
                doc.Preview(1, 1, page, 0);
                doc.Print(1, 1, false, 0, QDateTime(QDate(2026, 6, 1), QTime(9, 0)), false);
            } catch (const Exception &e) {
                out.PrintError = e.Message();
            }
            if (Printer().LastPdfFile() != lastPdf)
                out.Pdf = Printer().LastPdfFile();
        }
        out.TextWork = ::TextWork() - text0;
        out.BitmapDots = TLabelPicItem::BitmapDotsMade() - dots0;
        EXPECT_LE(out.TextWork, kMaxTextWork);
        EXPECT_LE(out.BitmapDots, kMaxBitmapDots);
        EXPECT_LT(PeakKb() - before, kMaxGrowthKb);
        return out;
    }

    TOutcome Run(const QByteArray &file)
    {
        TLabelPrint doc;
        return Run(file, doc);
    }

    // A label file of the document as it stands.
    static QByteArray FileOf(TLabelPrint &doc) { return doc.SaveToBytes(); }

    QTemporaryDir FPdfDir;
};

QByteArray Label(const QByteArray &body) { return "<?xml version=\"1.0\"?><LablePrint>" + body + "</LablePrint>"; }

// Whether the first page of a PDF file has dark dots.
bool PageHasInk(const QString &pdfFile)
{
    QPdfDocument pdf;
    if (pdf.load(pdfFile) != QPdfDocument::Error::None || pdf.pageCount() < 1)
        return false;
    const QSizeF pt = pdf.pagePointSize(0);
    const QImage img = pdf.render(0, QSize(qRound(pt.width() / 4), qRound(pt.height() / 4)));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128 && qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// ---- values stored in the file are recomputed ------------------------------------

TEST_F(HostileFile, StaleExpressionRecordAndCheckValuesAreRecomputedOnLoad)
{
    const QByteArray file = Label("<Paras><TLabelPara><Name>P</Name><Value>12345</Value></TLabelPara></Paras>"
                                  "<ExpItems><TLabelExp><Name>E</Name><CacuAction>CheckSum_Mod10</CacuAction>"
                                  "<ParaA>[#%P%#]</ParaA><ParaA_Value>old</ParaA_Value><Value>old</Value>"
                                  "</TLabelExp></ExpItems>"
                                  "<SaveItems><TLabelSaveItem><FieldName>F</FieldName><Text>[#?E?#]</Text>"
                                  "</TLabelSaveItem></SaveItems>"
                                  "<CheckItems><TLabelCheck><Name>C</Name><CheckAction>Check_IsDigit</CheckAction>"
                                  "<ParaA>[#%P%#][#?E?#]</ParaA><ParaA_Value>old</ParaA_Value></TLabelCheck>"
                                  "</CheckItems>");
    TLabelPrint doc;
    const TOutcome out = Run(file, doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    const TLabelExp &e = *doc.ExpItems().at(0);
    EXPECT_EQ(e.ParaA_Value, "12345");
    EXPECT_EQ(e.Value, "7"); // 5*3 + 4 + 3*3 + 2 + 1*3 = 33
    EXPECT_EQ(doc.SaveItems().at(0)->Value, "7");
    EXPECT_EQ(doc.CheckItems().at(0)->ParaA_Value, "123457");
    // what is saved is what was recomputed
    const QString saved = doc.SaveToString();
    EXPECT_FALSE(saved.contains("old")) << saved.toStdString();

    // a value that cannot be resolved while loading (a field the table
    // lacks) is left empty; the label still opens
    TLabelPrint broken;
    broken.LoadFromStream(Label("<ExpItems><TLabelExp><Name>E</Name><CacuAction>CheckSum_Mod10</CacuAction>"
                                "<ParaA>[#(nofield)#]</ParaA><Value>old</Value></TLabelExp></ExpItems>"));
    EXPECT_EQ(broken.ExpItems().at(0)->ParaA_Value, "");
    EXPECT_EQ(broken.ExpItems().at(0)->Value, "0");
}

// ---- deep nesting -------------------------------------------------------------------

TEST_F(HostileFile, DeeplyNestedElementsAreSearchedWithoutRecursion)
{
    constexpr int depth = 200000;
    QByteArray file = "<LablePrint><Deep>";
    file.reserve(depth * 8 + 1000);
    for (int i = 0; i < depth; ++i)
        file += "<a>";
    file += "<Global><DPI>600</DPI></Global>";
    for (int i = 0; i < depth; ++i)
        file += "</a>";
    file += "</Deep><Items><TLabelText><Name>T</Name><Width>20</Width><Height>5</Height><Text>deep</Text>"
            "</TLabelText></Items></LablePrint>";
    TLabelPrint doc;
    const TOutcome out = Run(file, doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(doc.DPI(), 600); // "Global" is found at any depth
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items().at(0)->TextValue(), "deep");
    EXPECT_EQ(out.PrintError, "");
}

// ---- work linear in the text ------------------------------------------------------

TEST_F(HostileFile, ManyPlaceholdersResolveInLinearTime)
{
    constexpr int64_t kResolveWorkPerChar = 64;
    struct Case {
        const char *what;
        QString text;
        QString expected;
    };
    QString repeats, distinct, distinctExpected, nested;
    for (int i = 0; i < 60000; ++i)
        repeats += QStringLiteral("[#%P%#]");
    for (int i = 0; i < 30000; ++i) {
        distinct += QStringLiteral("[#%P%1%#]").arg(i);
        distinctExpected += QString::number(i % 10);
    }
    nested = QString("[#?").repeated(30000) + "E" + QString("?#]").repeated(30000);
    const Case cases[] = {
        {"60,000 repeats of one parameter", repeats, QString("x").repeated(60000)},
        {"30,000 different parameters", distinct, distinctExpected},
        {"30,000 nested expressions", nested, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLabelPrint source;
        source.AddPara(std::make_unique<TLabelPara>("P", "x"));
        for (int i = 0; i < 30000; ++i)
            source.AddPara(std::make_unique<TLabelPara>(QStringLiteral("P%1").arg(i), QString::number(i % 10)));
        auto e = std::make_unique<TLabelExp>();
        e->Name = "E";
        e->CacuAction = "KeskCheckSum";
        e->ParaA = "abc";
        source.ExpItems().push_back(std::move(e));
        auto *text = static_cast<TLabelText *>(source.AddItem(std::make_unique<TLabelText>(&source)));
        text->SetWidth(40 * mm);
        text->SetText(c.text);
        TLabelPrint doc;
        const TOutcome out = Run(FileOf(source), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(out.PrintError, "");
        EXPECT_TRUE(doc.Items().at(0)->TextValue() == c.expected);
        // loaded, drawn, previewed and printed: a few passes over the text
        EXPECT_LE(doc.ResolveWorkDone(), kResolveWorkPerChar * c.text.size()) << doc.ResolveWorkDone();
    }
}

TEST_F(HostileFile, ExpressionsThatMultiplyResolveOnceAndValuesThatMultiplyFail)
{
    // E0 holds E1 twice, E1 holds E2 twice ... : 2^40 evaluations done one by
    // one; each expression is evaluated once
    TLabelPrint source;
    for (int i = 0; i < 40; ++i) {
        auto e = std::make_unique<TLabelExp>();
        e->Name = QStringLiteral("E%1").arg(i);
        e->CacuAction = "KeskCheckSum";
        e->ParaA = QStringLiteral("[#?E%1?#][#?E%1?#]").arg(i + 1);
        source.ExpItems().push_back(std::move(e));
    }
    auto *text = static_cast<TLabelText *>(source.AddItem(std::make_unique<TLabelText>(&source)));
    text->SetText("[#?E0?#]");
    const QString expected = text->TextValue();
    EXPECT_FALSE(expected.isEmpty());
    TLabelPrint doc;
    TOutcome out = Run(FileOf(source), doc);
    EXPECT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    EXPECT_EQ(doc.Items().at(0)->TextValue(), expected);

    // ... and when each also refers back to E0, no value can be kept: the
    // work is bounded and the print fails with a clear message
    for (auto &e : source.ExpItems())
        e->ParaA += QStringLiteral("[#?E0?#]");
    TLabelPrint cyclic;
    out = Run(FileOf(source), cyclic);
    EXPECT_EQ(out.LoadError, ""); // the label opens to be mended
    EXPECT_EQ(out.PrintError, CommonMsg(&TGLang::sMsgContentTooComplex));
    EXPECT_EQ(out.Pdf, "");

    // a parameter whose value doubles the text at every step
    TLabelPrint grow;
    grow.AddPara(std::make_unique<TLabelPara>("G", QString("[#%G%#]").repeated(8)));
    try {
        grow.GetTextValue(QString("[#%G%#]").repeated(60), false);
        ADD_FAILURE() << "resolved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), CommonMsg(&TGLang::sMsgContentTooComplex));
    }
}

// A label whose expression E0 encodes "ABCDEFGHIJ" and each of E1 ... E<levels>
// the value of the one before `times` over, named in its own parameter or in
// a label parameter P<i> that its parameter names; one text shows the last.
QByteArray ExpressionChain(int levels, int times, bool throughParas)
{
    QByteArray paras, exps;
    for (int i = 0; i <= levels; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray refs = ("[#?E" + QByteArray::number(i - 1) + "?#]").repeated(times);
        QByteArray paraA = i == 0 ? QByteArray("ABCDEFGHIJ") : refs;
        if (i > 0 && throughParas) {
            paras += "<TLabelPara><Name>P" + n + "</Name><Value>" + refs + "</Value></TLabelPara>";
            paraA = "[#%P" + n + "%#]";
        }
        exps += "<TLabelExp><Name>E" + n + "</Name><CacuAction>KeskEncode</CacuAction><ParaA>" + paraA +
                "</ParaA></TLabelExp>";
    }
    const QByteArray item = "<TLabelText><Name>T</Name><Width>40</Width><Height>10</Height><Text>[#?E" +
                            QByteArray::number(levels) + "?#]</Text></TLabelText>";
    return Label("<Paras>" + paras + "</Paras><ExpItems>" + exps + "</ExpItems><Items>" + item + "</Items>");
}

// Where two files part, for a failure's message.
std::string FirstDifference(const QByteArray &a, const QByteArray &b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return QStringLiteral("sizes %1 and %2, first difference at %3: \"%4\" and \"%5\"")
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(QString::fromUtf8(a.mid(from, 120)), QString::fromUtf8(b.mid(from, 120)))
        .toStdString();
}

TEST_F(HostileFile, ExpressionsThatDoubleOneAnotherStopAtTheSizeBound)
{
    // Each value encodes the one before twice over: a 2.8 kB file once built
    // megabytes at load and saved 21 MB. The first expression whose
    // parameter would grow past the bound fails the resolution, at load and
    // at print alike; those before it keep their values.
    struct Case {
        const char *what;
        int levels, times;
        bool throughParas;
        bool refused;
    };
    const Case cases[] = {
        {"18 expressions doubling", 18, 2, false, true},
        {"40 expressions doubling", 40, 2, false, true},
        {"40 expressions doubling through parameters", 40, 2, true, true},
        {"10 expressions doubling, within the bound", 10, 2, false, false},
        {"40 expressions each encoding the one before once", 40, 1, false, false},
        {"40 of them through parameters", 40, 1, true, false},
    };
    const QString tooComplex = CommonMsg(&TGLang::sMsgContentTooComplex);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = ExpressionChain(c.levels, c.times, c.throughParas);
        ASSERT_LT(file.size(), 10000);
        // the values as the codec makes them, up to the first that grows
        // past the bound
        QStringList paraA{"ABCDEFGHIJ"}, value{TextCodecEncodeDef("ABCDEFGHIJ")};
        int refusedAt = -1;
        for (int i = 1; i <= c.levels && refusedAt < 0; ++i) {
            const QString a = value.last().repeated(c.times);
            const qsizetype templateSize = c.throughParas
                                               ? QStringLiteral("[#%P%1%#]").arg(i).size()
                                               : QStringLiteral("[#?E%1?#]").arg(i - 1).size() * c.times;
            if (a.size() - templateSize > TLabelPrint::kMaxGrowthChars) {
                refusedAt = i;
            } else {
                paraA << a;
                value << TextCodecEncodeDef(a);
            }
        }
        ASSERT_EQ(refusedAt >= 0, c.refused);

        TLabelPrint loaded;
        loaded.LoadFromStream(file);
        loaded.SetIsDefPrinter(false);
        loaded.SetPrinterName(kPdfPrinterName); // as Run prints
        const QByteArray saved = FileOf(loaded);
        TLabelPrint doc;
        const TOutcome out = Run(file, doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_LE(doc.LargestGrowth(), TLabelPrint::kMaxGrowthChars);
        // loaded, drawn, previewed and printed: a few passes over the values
        EXPECT_LE(doc.ResolveWorkDone(), 64 * TLabelPrint::kMaxGrowthChars) << doc.ResolveWorkDone();
        ASSERT_EQ(doc.ExpItems().size(), size_t(c.levels + 1));
        for (int i = 0; i <= c.levels; ++i) {
            const TLabelExp &e = *doc.ExpItems().at(size_t(i));
            if (refusedAt < 0 || i < refusedAt) {
                EXPECT_TRUE(e.ParaA_Value == paraA.at(i)) << i;
                EXPECT_TRUE(e.Value == value.at(i)) << i;
            } else {
                // no part of a value too long is kept
                EXPECT_EQ(e.ParaA_Value, "") << i;
                EXPECT_LT(e.Value.size(), 16) << i;
            }
        }
        if (c.refused) {
            EXPECT_EQ(out.PrintError, tooComplex);
            EXPECT_EQ(out.Pdf, "");
            EXPECT_EQ(doc.Items().at(0)->TextValue(), "");
            // what is saved holds every definition and the values in bounds
            EXPECT_LT(saved.size(), file.size() + 3 * TLabelPrint::kMaxGrowthChars);
        } else {
            EXPECT_EQ(out.PrintError, "");
            EXPECT_NE(out.Pdf, "");
            EXPECT_TRUE(doc.Items().at(0)->TextValue() == value.last());
        }
        // a refused print changes nothing; read back, the file is the same
        EXPECT_TRUE(FileOf(doc) == saved) << FirstDifference(FileOf(doc), saved);
        TLabelPrint again;
        const TOutcome reread = Run(saved, again);
        EXPECT_EQ(reread.LoadError, "");
        EXPECT_EQ(reread.PrintError, out.PrintError);
        EXPECT_TRUE(FileOf(again) == saved) << FirstDifference(FileOf(again), saved);
        for (int i = 0; i <= c.levels; ++i) {
            const TLabelExp &e = *again.ExpItems().at(size_t(i));
            EXPECT_EQ(e.Name, QStringLiteral("E%1").arg(i));
            EXPECT_EQ(e.ParaA, i == 0           ? QStringLiteral("ABCDEFGHIJ")
                               : c.throughParas ? QStringLiteral("[#%P%1%#]").arg(i)
                                                : QStringLiteral("[#?E%1?#]").arg(i - 1).repeated(c.times));
        }

        // undo: the text shows an expression in bounds, and back
        TLabelItem *text = doc.Items().at(0).get();
        text->SetText("[#?E3?#]");
        EXPECT_TRUE(text->TextValue() == value.at(3));
        doc.SaveCurState();
        const QByteArray edited = FileOf(doc);
        doc.UnDo();
        EXPECT_TRUE(FileOf(doc) == saved) << FirstDifference(FileOf(doc), saved);
        EXPECT_EQ(doc.Items().at(0)->Text(), QStringLiteral("[#?E%1?#]").arg(c.levels));
        EXPECT_TRUE(doc.Items().at(0)->TextValue() == (c.refused ? QString() : value.last()));
        doc.ReDo();
        EXPECT_TRUE(FileOf(doc) == edited) << FirstDifference(FileOf(doc), edited);
        EXPECT_TRUE(doc.Items().at(0)->TextValue() == value.at(3));
    }
}

TEST_F(HostileFile, TheSizeBoundLeavesLongTemplatesAlone)
{
    // A resolution builds no text more than the bound longer than its
    // template: a long template resolves as before.
    const qsizetype max = TLabelPrint::kMaxGrowthChars;
    struct Case {
        const char *what;
        QString text, para;
        bool refused;
    };
    const Case cases[] = {
        {"a parameter growing its placeholder by the bound", "[#%P%#]", QString(max + 7, u'p'), false},
        {"by one more", "[#%P%#]", QString(max + 8, u'p'), true},
        {"a long template growing by the bound", QString(3 * max, u't') + "[#%P%#]", QString(max + 7, u'p'),
         false},
        {"placeholders growing past the bound", QString("[#%P%#]").repeated(max / 7), QString(20, u'p'),
         true},
        {"placeholders shrinking a long template", QString("[#%P%#]").repeated(3 * max / 7), "p", false},
        {"an expression's value of the bound's length", "[#?H?#]", "", false},
        {"the same taken in twice", "[#?H?#][#?H?#]", "", true},
        // its own long parameter is its template, the text naming it is not
        {"an expression of a long parameter", "[#?L?#]", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLabelPrint doc;
        doc.AddPara(std::make_unique<TLabelPara>("P", c.para));
        for (const auto &[name, para] : {std::pair<QString, QString>{"L", QString(3 * max, u'7')},
                                         std::pair<QString, QString>{"H", QString(max - 5, u'h')}}) {
            auto e = std::make_unique<TLabelExp>();
            e->Name = name;
            e->CacuAction = "KeskEncode";
            e->ParaA = para;
            doc.ExpItems().push_back(std::move(e));
        }
        try {
            const QString v = doc.GetTextValue(c.text, false);
            EXPECT_FALSE(c.refused) << v.size();
            EXPECT_LE(v.size(), c.text.size() + max);
        } catch (const Exception &e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.Message(), CommonMsg(&TGLang::sMsgContentTooComplex));
        }
        EXPECT_LE(doc.LargestGrowth(), max);
    }
}

// ---- sizes no printer takes -----------------------------------------------------

TEST_F(HostileFile, PictureAndPdfItemsOfAbsurdSizeMakeBoundedBitmaps)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (const Length width : {Length(65535) * mm, Length(-65535) * mm}) {
        SCOPED_TRACE(width);
        TLabelPrint source;
        testkit::SetSheet(source, 60, 40, 1, 1);
        auto *pic = static_cast<TLabelPic *>(source.AddItem(std::make_unique<TLabelPic>(&source)));
        pic->SetPicture(picture);
        pic->OffsetTo(10 * mm, 10 * mm);
        pic->SetWidth(width);
        pic->SetHeight(10 * mm);
        auto *pdf = static_cast<TLabelPdf *>(source.AddItem(std::make_unique<TLabelPdf>(&source)));
        pdf->OffsetTo(10 * mm, 30 * mm);
        pdf->SetWidth(width);
        pdf->SetHeight(-20 * mm);
        TLabelPrint doc;
        const TOutcome out = Run(FileOf(source), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(out.PrintError, "");
        // only the part the design view shows (the 60 x 40 mm label and
        // 100 mm around it) is made, at the label's resolution: of the
        // picture at 10 mm 150 (or 110) mm of its length, its 10 mm at full
        // height
        const double dpm = doc.DPI() / 25.4;
        const double shownMm = width > 0 ? 150 : 110;
        const TPicBits &bits = static_cast<TLabelPicItem &>(*doc.Items().at(0)).bits();
        ASSERT_FALSE(bits.Image.isNull());
        EXPECT_EQ(bits.Image.height(), LengthToDots(10 * mm, dpm));
        EXPECT_NEAR(bits.Image.width(), shownMm * dpm, 2);
        EXPECT_NEAR(bits.Part.width() * 65535, shownMm, 0.1);
        EXPECT_LE(out.BitmapDots, 4 * LengthToDots(260 * mm, dpm) * LengthToDots(30 * mm, dpm));
    }
}

TEST_F(HostileFile, AResolutionNoPrinterHasKeepsDesignBitmapsToWhatTheViewShows)
{
    // at 65535 dots per inch the 60 x 40 mm label is drawn for the design
    // view at a lower resolution, and its items' bitmaps with it
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    TLabelPrint source;
    testkit::SetSheet(source, 60, 40, 1, 1);
    source.SetDPI(65535);
    auto *pic = static_cast<TLabelPic *>(source.AddItem(std::make_unique<TLabelPic>(&source)));
    pic->SetPicture(picture);
    pic->OffsetTo(5 * mm, 5 * mm);
    pic->SetWidth(15 * mm);
    pic->SetHeight(10 * mm);
    auto *pdf = static_cast<TLabelPdf *>(source.AddItem(std::make_unique<TLabelPdf>(&source)));
    pdf->OffsetTo(25 * mm, 5 * mm);
    pdf->SetWidth(15 * mm);
    pdf->SetHeight(10 * mm);
    TLabelPrint doc;
    const TOutcome out = Run(FileOf(source), doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(doc.DPI(), 65535);
    // the view's image of the label and its margin holds TLabelPrint::kMaxDesignPixels dots
    for (const auto &item : doc.Items()) {
        const QImage &bits = static_cast<TLabelPicItem &>(*item).bits().Image;
        EXPECT_LE(double(bits.width()) * bits.height(), TLabelPrint::kMaxDesignPixels * 15 * 10 / (110 * 90));
    }
    EXPECT_LE(out.BitmapDots, int64_t(1) << 22);
}

TEST_F(HostileFile, LabelsNoPrinterTakesAreRefusedWithAClearMessage)
{
    for (const int heightMm : {100000, 300000}) {
        SCOPED_TRACE(heightMm);
        TLabelPrint source;
        testkit::SetSheet(source, 60, 40, 1, 1);
        source.SetHeight(Length(heightMm) * mm);
        source.SetPaperHeight(Length(heightMm + 4) * mm);
        source.AddItem(std::make_unique<TLabelConvert>(&source));
        const TOutcome out = Run(FileOf(source));
        EXPECT_EQ(out.LoadError, "");
        EXPECT_EQ(out.PrintError, CommonMsg(&TGLang::sMsgLabelTooLarge));
        EXPECT_EQ(out.Pdf, "");
    }
}

TEST_F(HostileFile, LargeInvertedLabelsPrintInBandsAndARasterTooLargeFailsThePrint)
{
    // 2000 x 1000 mm with an inverted block: printed, in bands, the block black
    TLabelPrint source;
    testkit::SetSheet(source, 2000, 1000, 1, 1);
    auto *block = source.AddItem(std::make_unique<TLabelConvert>(&source));
    block->OffsetTo(0, 0);
    block->SetWidth(1000 * mm);
    block->SetHeight(500 * mm);
    const TOutcome out = Run(FileOf(source));
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    ASSERT_NE(out.Pdf, "");
    EXPECT_TRUE(PageHasInk(out.Pdf));

    // at 300 dots per inch the same label of 4500 x 4500 mm needs a picture
    // of 2.8 billion dots: the print fails and leaves no job, never a page
    // reported printed without its label
    TPrinter::SetPdfOptions(FPdfDir.path(), 300);
    TLabelPrint huge;
    testkit::SetSheet(huge, 4500, 4500, 1, 1);
    huge.AddItem(std::make_unique<TLabelConvert>(&huge));
    const QString before = Printer().LastPdfFile();
    huge.SetIsDefPrinter(false);
    huge.SetPrinterName(kPdfPrinterName);
    try {
        huge.Print(1, 1, false, 0, QDateTime(QDate(2026, 6, 1), QTime(9, 0)), false);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), CommonMsg(&TGLang::sMsgLabelTooLarge));
    }
    EXPECT_EQ(Printer().LastPdfFile(), before);
}

// ---- numbers at the ends of their range ----------------------------------------

TEST_F(HostileFile, ExtremeNumbersAreComputedWideOrClamped)
{
    // row and column counts at the ends of int with automatic label sizes
    // and lengths beyond a kilometre: the sheet follows without wrapping
    // around, and a print of it is refused
    TLabelPrint sheet;
    TOutcome out = Run(Label("<Global><RowCount>2147483647</RowCount><ColumnCount>-2147483648</ColumnCount>"
                             "<AutoWidth>1</AutoWidth><AutoHeight>1</AutoHeight><RowMargin>999999999</RowMargin>"
                             "<ColumnMargin>-999999999</ColumnMargin></Global>"
                             "<Items><TLabelText><Name>T</Name><Left>900000000000</Left><Width>999999999999</Width>"
                             "<Height>5</Height><Text>x</Text></TLabelText></Items>"),
                       sheet);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(sheet.Items().at(0)->Left(), kMaxLength);
    EXPECT_GT(sheet.PaperHeight(), 0);
    EXPECT_LT(sheet.PaperWidth(), 0);
    EXPECT_EQ(out.PrintError, CommonMsg(&TGLang::sMsgLabelTooLarge));

    // on a label turned a quarter: RecNo -2^31; a text 2^31 Length units
    // high in italics; a Code 128 text of 20,000 characters; barcode
    // rotations and a PDF417 error correction level at the ends of int
    const QByteArray code128(20000, 'A');
    TLabelPrint doc;
    out = Run(Label("<Global><RotateAngle>1</RotateAngle><RowCount>2</RowCount></Global><Items>"
                    "<TLabelText><Name>T</Name><Width>20</Width><Height>5</Height><Text>x</Text>"
                    "<FontHeight>-214748.3648</FontHeight><Italic>1</Italic></TLabelText>"
                    "<TLabelBar1D><Name>B</Name><Width>50</Width><Height>10</Height><BarcodeType>"
                    + QByteArray::number(int(TbcBarcodeType::bcCode128)) + "</BarcodeType><Text>" + code128
                    + "</Text></TLabelBar1D>"
                      "<TLabelBar1D><Name>R</Name><Width>50</Width><Height>10</Height><Text>12345678</Text>"
                      "<Rotation>-2147483648</Rotation></TLabelBar1D>"
                      "<TLabelBar2D><Name>Q</Name><Width>10</Width><Height>10</Height><BarcodeType>2</BarcodeType>"
                      "<Rotation>2147483647</Rotation><Text>q</Text></TLabelBar2D>"
                      "<TLabelBar2D><Name>P</Name><Width>30</Width><Height>10</Height><BarcodeType>0</BarcodeType>"
                      "<PDFErrorCorrection>-2147483648</PDFErrorCorrection><Text>p</Text></TLabelBar2D></Items>"
                      "<Table1><RecNo>-2147483648</RecNo><Data></Data></Table1>"),
              doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    EXPECT_NE(out.Pdf, "");

    // the text engine itself with a height of -2^31 dots in italics
    TShowTextFont font;
    font.FaceName = "Arial";
    font.Height = INT_MIN;
    font.Italic = true;
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    DrawTextInRect(0, &p, {QStringLiteral("x")}, TIntRect{0, 0, 40, 40}, 0, 0, font);
}

TEST_F(HostileFile, LongTextsShrinkToFitInBoundedTime)
{
    // 40,000 characters of a dozen scripts in a small box that shrinks its
    // text to fit (every new size loads fonts for every script), and the
    // human-readable line of a Code 128 symbol of 20,000 characters
    const char32_t scripts[][2] = {{0x41, 0x5A},     {0x391, 0x3A9},   {0x410, 0x44F},   {0x5D0, 0x5EA},
                                   {0x627, 0x64A},   {0x905, 0x939},   {0xE01, 0xE2E},   {0x4E00, 0x4FFF},
                                   {0xAC00, 0xACFF}, {0x10A0, 0x10C5}, {0x1200, 0x1248}, {0xB85, 0xB95}};
    QRandomGenerator random(40000);
    QString text;
    for (int i = 0; i < 40000; ++i) {
        const auto &r = scripts[(i / 7) % std::size(scripts)];
        const char32_t c = r[0] + random.bounded(r[1] - r[0] + 1);
        text += QString::fromUcs4(&c, 1);
    }
    TLabelPrint source;
    testkit::SetSheet(source, 60, 40, 1, 1);
    auto *item = static_cast<TLabelText *>(source.AddItem(std::make_unique<TLabelText>(&source)));
    item->OffsetTo(2 * mm, 2 * mm);
    item->SetWidth(30 * mm);
    item->SetHeight(6 * mm);
    item->SetAutoWidth(false);
    item->SetAutoHeight(false);
    item->SetAutoSmall(true);
    item->SetText(text);
    auto *bar = static_cast<TLabelBar1D *>(source.AddItem(std::make_unique<TLabelBar1D>(&source)));
    bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
    bar->OffsetTo(2 * mm, 10 * mm);
    bar->SetWidth(50 * mm);
    bar->SetHeight(20 * mm);
    bar->SetShowText(true);
    bar->SetText(QString(20000, u'A'));
    const TOutcome out = Run(FileOf(source));
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    EXPECT_NE(out.Pdf, "");
}

TEST_F(HostileFile, TextsAreLaidOutOnlyAsFarAsTheyCanBeSeen)
{
    // each text at two lengths, ten times apart: what is laid out is what the
    // box (or, for a box that follows the text, the paper) can show, about the
    // same for both; the label still prints the part that shows (a text
    // shrunk to the smallest font shows as good as nothing)
    struct Case {
        const char *what;
        std::function<QString(int)> text; // of about n characters
        bool autoSmall, autoWidth, wordWrap;
    };
    auto letters = [](int n) { return QString(n, u'x'); };
    auto lines = [](int n) {
        QStringList l;
        for (int i = 0; i < 20; ++i)
            l << QString(n / 20, QChar(u'a' + i % 26));
        return l.join("\r\n");
    };
    auto words = [](int n) { return QStringLiteral("word ").repeated(n / 5); };
    const Case cases[] = {
        {"one letter", letters, false, false, false},
        {"one letter, shrinking to fit", letters, true, false, false},
        {"20 lines, shrinking to fit", lines, true, false, false},
        {"words, wrapped", words, false, false, true},
        {"words, wrapped and shrinking to fit", words, true, false, true},
        {"one letter, the box following it", letters, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int64_t work[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            TLabelPrint source;
            testkit::SetSheet(source, 60, 40, 1, 1);
            auto *item = static_cast<TLabelText *>(source.AddItem(std::make_unique<TLabelText>(&source)));
            item->OffsetTo(2 * mm, 2 * mm);
            item->SetAutoHeight(false);
            item->SetAutoWidth(c.autoWidth);
            item->SetWidth(40 * mm);
            item->SetHeight(10 * mm);
            item->SetAutoSmall(c.autoSmall);
            item->SetWordWrap(c.wordWrap);
            item->SetText(c.text(k == 0 ? 100000 : 1000000));
            const TOutcome out = Run(FileOf(source));
            ASSERT_EQ(out.LoadError, "");
            EXPECT_EQ(out.PrintError, "");
            ASSERT_NE(out.Pdf, "");
            if (!c.autoSmall) {
                EXPECT_TRUE(PageHasInk(out.Pdf));
            }
            work[k] = out.TextWork;
        }
        EXPECT_LE(work[1], 2 * work[0]) << work[0];
    }
}

TEST_F(HostileFile, ASymbolThatCannotBeDrawnFailsThePrint)
{
    // a label with a text and one or two PDF417 symbols without content is
    // never reported printed without them
    for (const int symbols : {1, 2}) {
        SCOPED_TRACE(symbols);
        QByteArray items = "<TLabelText><Name>T</Name><Left>2</Left><Top>2</Top><Width>20</Width><Height>5</Height>"
                           "<Text>text</Text></TLabelText>";
        for (int i = 0; i < symbols; ++i)
            items += "<TLabelBar2D><Name>B" + QByteArray::number(i) + "</Name><Left>2</Left><Top>" +
                     QByteArray::number(12 + 12 * i) +
                     "</Top><Width>20</Width><Height>10</Height><BarcodeType>0</BarcodeType><Text></Text>"
                     "</TLabelBar2D>";
        TLabelPrint doc;
        const TOutcome out = Run(Label("<Items>" + items + "</Items>"), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(out.DrawError, "Text cannot be null.");
        EXPECT_EQ(out.PrintError, "Text cannot be null.");
        EXPECT_EQ(out.Pdf, "");
        // printed without a preview before it, and printed again
        for (int again = 0; again < 2; ++again) {
            const QString before = Printer().LastPdfFile();
            try {
                doc.Print(1, 1, false, 0, QDateTime(QDate(2026, 6, 1), QTime(9, 0)), false);
                ADD_FAILURE() << "printed";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Text cannot be null.");
            }
            EXPECT_EQ(Printer().LastPdfFile(), before);
        }
    }
}

TEST_F(HostileFile, SavedAspectRatiosReloadAsTheSameNumber)
{
    for (const double ratio : {DBL_MAX, 1.0 / 3.0, 0.1 + 0.2, 1e-300, -5.0}) {
        SCOPED_TRACE(ratio);
        TLabelPrint source;
        auto *bar = static_cast<TLabelBar2D *>(source.AddItem(std::make_unique<TLabelBar2D>(&source)));
        bar->SetText("PDF417");
        bar->SetPDFAspectRatio(ratio);
        const double kept = bar->PDFAspectRatio();
        EXPECT_GE(kept, 0.001);
        EXPECT_LE(kept, 1000.0);
        TLabelPrint doc;
        const TOutcome out = Run(FileOf(source), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(static_cast<TLabelBar2D &>(*doc.Items().at(0)).PDFAspectRatio(), kept);
    }
    // a file written before the range was kept reads clamped, not the default
    TLabelPrint old;
    old.LoadFromStream(Label("<Items><TLabelBar2D><Name>B</Name><PDFAspectRatio>1E300</PDFAspectRatio>"
                             "</TLabelBar2D></Items>"));
    EXPECT_EQ(static_cast<TLabelBar2D &>(*old.Items().at(0)).PDFAspectRatio(), 1000.0);
}

// ---- drawing that fails ------------------------------------------------------------

namespace {
// An item whose drawing fails after changing the painter.
class TThrowingItem : public testkit::TBoxItem {
public:
    using TBoxItem::TBoxItem;
    void DrawSelf(QPainter *Canvas, Length, Length, double, bool) override
    {
        Canvas->scale(3, 3);
        throw Exception(QStringLiteral("cannot draw"));
    }
    void PrintSelf(QPainter *Canvas, Length, Length, double, double) override
    {
        Canvas->translate(7, 7);
        throw Exception(QStringLiteral("cannot print"));
    }
};
} // namespace

TEST_F(HostileFile, AnItemFailingToDrawLeavesThePainterAsItWas)
{
    TLabelPrint doc;
    testkit::SetSheet(doc, 30, 20, 1, 1);
    doc.AddItem(std::make_unique<TThrowingItem>(&doc));
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    p.translate(5, 5);
    const QTransform before = p.worldTransform();
    EXPECT_THROW(doc.DrawSelf(&p, 2.0, 0, 0), Exception);
    EXPECT_EQ(p.worldTransform(), before);
    p.end();

    // printing fails on the first label: no job is left
    const QString lastPdf = Printer().LastPdfFile();
    EXPECT_THROW(doc.Print(1, 1, false, 0, QDateTime(QDate(2026, 6, 1), QTime(9, 0)), false), Exception);
    EXPECT_EQ(Printer().LastPdfFile(), lastPdf);
    EXPECT_FALSE(Printer().Printing());
}

TEST_F(HostileFile, InvertedTextOnASurfaceThatCannotInvertIsDrawnInBands)
{
    // a PDF page cannot invert: the inverted box of 600 x 600 mm is made at
    // 300 dots per inch in bands of bounded size, every band of it black
    TLabelPrint doc;
    testkit::SetSheet(doc, 600, 600, 1, 1);
    auto *text = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    text->OffsetTo(0, 0);
    text->SetWidth(600 * mm);
    text->SetHeight(600 * mm);
    text->SetText("x");
    text->SetIsConvert(true);
    const QString file = FPdfDir.filePath("inverted.pdf");
    const long before = PeakKb();
    {
        QPdfWriter pdf(file);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QSizeF(604, 604), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        QPainter p(&pdf);
        text->PrintSelf(&p, 0, 0, 300 / 25.4, 300 / 25.4);
    }
    EXPECT_LT(PeakKb() - before, kMaxGrowthKb);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
    const QImage page = pdf.render(0, QSize(151, 151));
    for (const double at : {0.05, 0.5, 0.95})
        EXPECT_LT(qGray(page.pixel(int(150 * at), int(150 * at))), 128) << at;
}

// ---- only what shows is made, and made once ------------------------------------

TEST_F(HostileFile, SymbolsOfHugeModulesMakeNoMoreDotsThanTheyShow)
{
    // a 12 mm symbol whose module is hundreds of dots: each module is drawn
    // as the dots it covers, the symbol still reads
    struct Case {
        const char *what;
        int type, module, moduleHeight;
        bool readBack;
    };
    const Case cases[] = {
        {"QR Code, module 360", bcCodeQR, 360, 0, true},
        {"Data Matrix, module 500", bcCodeDataMatrix, 500, 0, true},
        {"PDF417, modules 100 x 999", bcCodePDF417, 100, 999, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLabelPrint source;
        testkit::SetSheet(source, 60, 40, 1, 1);
        auto *b = static_cast<TLabelBar2D *>(source.AddItem(std::make_unique<TLabelBar2D>(&source)));
        b->SetBarcodeType(c.type);
        b->SetQRPixelSize(c.module);
        b->SetDMPixelSize(c.module);
        b->SetPDFPixelWidth(c.module);
        b->SetPDFPixelHeight(c.moduleHeight);
        b->SetText("HUGE-12345");
        b->OffsetTo(5 * mm, 5 * mm);
        b->SetWidth(12 * mm);
        b->SetHeight(12 * mm);
        TLabelPrint doc;
        const int64_t dots0 = TLabelBar2D::SymbolDotsMade();
        const TOutcome out = Run(FileOf(source), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(out.DrawError, "");
        EXPECT_EQ(out.PrintError, "");
        EXPECT_TRUE(PageHasInk(out.Pdf));
        // the design view (240 x 160 dots) once, the preview and the print at
        // 96 dpi: 46 x 46 dots each (the symbol alone was 57 million dots)
        const int64_t printDots = LengthToDots(12 * mm, 96 / 25.4) + 1;
        EXPECT_LE(TLabelBar2D::SymbolDotsMade() - dots0, 240 * 160 + 2 * printDots * printDots);
        if (!c.readBack)
            continue;
        // at 600 dpi the symbol reads as its text
        auto *item = static_cast<TLabelBar2D *>(doc.Items().at(0).get());
        const double k = 600 / 25.4;
        QImage page(int(LengthToDots(30 * mm, k)), int(LengthToDots(30 * mm, k)), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            item->Print_com(&p, 0, 0, k, k, 0);
        }
        EXPECT_EQ(testkit::DecodeOne(page).Text, "HUGE-12345");
    }
}

TEST_F(HostileFile, EmptyPdfItemsAndPicturesBeyondTheLabelMakeOnlyWhatShows)
{
    // an empty PDF item 100 x 375,139 mm on a label of resolution 65535:
    // nothing to show, no bitmap
    {
        TLabelPrint source;
        testkit::SetSheet(source, 60, 40, 1, 1);
        source.SetDPI(65535);
        auto *pdf = static_cast<TLabelPdf *>(source.AddItem(std::make_unique<TLabelPdf>(&source)));
        pdf->OffsetTo(2 * mm, 2 * mm);
        pdf->SetWidth(100 * mm);
        pdf->SetHeight(375139 * mm);
        TLabelPrint doc;
        const TOutcome out = Run(FileOf(source), doc);
        ASSERT_EQ(out.LoadError, "");
        EXPECT_EQ(out.PrintError, "");
        EXPECT_EQ(out.BitmapDots, 0);
    }
    // 1,000 pictures 65535 mm wide share what a few would take: the label's
    // bitmaps of one kind hold 2^26 / sqrt(1000) dots together
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::black);
    TLabelPrint one;
    testkit::SetSheet(one, 60, 40, 1, 1);
    auto *pic = static_cast<TLabelPic *>(one.AddItem(std::make_unique<TLabelPic>(&one)));
    pic->SetPicture(picture);
    pic->OffsetTo(2 * mm, 2 * mm);
    pic->SetWidth(65535 * mm);
    pic->SetHeight(10 * mm);
    const QByteArray file = FileOf(one);
    const qsizetype from = file.indexOf("<TLabelPic>"), to = file.indexOf("</TLabelPic>") + 12;
    ASSERT_GT(from, 0);
    QByteArray items;
    for (int i = 0; i < 1000; ++i)
        items += file.mid(from, to - from).replace("<Name>Picture1</Name>", "<Name>P" + QByteArray::number(i) + "</Name>");
    TLabelPrint doc;
    const int64_t compressed0 = PicturesCompressed();
    const TOutcome out = Run(QByteArray(file).replace(from, to - from, items), doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    ASSERT_EQ(doc.Items().size(), 1000u);
    // the design bitmaps at load and the print bitmaps
    EXPECT_LE(out.BitmapDots, 3 * int64_t((double(int64_t(1) << 26) / std::sqrt(1000.0))));
    // the undo point of the load keeps the pictures as the file has them
    EXPECT_EQ(PicturesCompressed(), compressed0);
    // saved, each picture is compressed once, and not again at the next save
    const QByteArray saved = FileOf(doc);
    EXPECT_EQ(PicturesCompressed(), compressed0 + 1000);
    EXPECT_EQ(FileOf(doc), saved);
    EXPECT_EQ(PicturesCompressed(), compressed0 + 1000);
}

TLabelText *AddItemText(TLabelPrint &doc, const QString &text)
{
    auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    t->SetAutoWidth(false);
    t->SetWidth(40 * mm);
    t->SetText(text);
    return t;
}

TEST_F(HostileFile, ValuesAreResolvedOncePerLoadAndOncePerLabel)
{
    // 2 MB of one placeholder: loaded, previewed and printed, its value is
    // made in full once at load and once for the print; the other passes find
    // every value it looked up unchanged
    const QString text = QString("[#%Qty%#]").repeated(2000000 / 9);
    TLabelPrint source;
    source.AddPara(std::make_unique<TLabelPara>("Qty", "7"));
    AddItemText(source, text);
    TLabelPrint doc;
    const TOutcome out = Run(FileOf(source), doc);
    ASSERT_EQ(out.LoadError, "");
    EXPECT_EQ(out.PrintError, "");
    EXPECT_TRUE(doc.Items().at(0)->TextValue() == QString("7").repeated(2000000 / 9));
    EXPECT_EQ(doc.TextsResolved(), 1);
    EXPECT_LE(doc.ResolveWorkDone(), 64 * text.size());
    // a value it looked up changes: the text is resolved again
    doc.Paras().at(0)->Value = "8";
    doc.UpdateTextValue();
    EXPECT_EQ(doc.TextsResolved(), 2);
    EXPECT_TRUE(doc.Items().at(0)->TextValue() == QString("8").repeated(2000000 / 9));
}

TEST_F(HostileFile, ItemsWithoutNamesAreNamedAfterTheirKind)
{
    // 1,000 texts and a picture without names, and names a file may hold
    // that look like generated ones
    QByteArray items = "<TLabelText><Name>Text2</Name></TLabelText><TLabelText><Name>Text03</Name></TLabelText>"
                       "<TLabelText><Name>Text+4</Name></TLabelText><TLabelPic></TLabelPic>";
    for (int i = 0; i < 1000; ++i)
        items += "<TLabelText><Text>t</Text></TLabelText>";
    TLabelPrint doc;
    const TOutcome out = Run(Label("<Items>" + items + "</Items>"), doc);
    ASSERT_EQ(out.LoadError, "");
    QSet<QString> names;
    for (const auto &p : doc.Items())
        names.insert(p->Name());
    EXPECT_EQ(names.size(), qsizetype(doc.Items().size()));
    EXPECT_TRUE(names.contains("Text1") && names.contains("Text3") && names.contains("Text4"));
    EXPECT_TRUE(names.contains("Text1001") && !names.contains("Text1002"));
    EXPECT_TRUE(names.contains("Picture1"));
}

TEST_F(HostileFile, TheUndoPointOfALoadKeepsLongTextsAsTheItemsHoldThem)
{
    // 100 lines of 30,000 characters: the undo point taken at load holds the
    // text the item holds (one copy in memory, not its lines written again);
    // undo and redo still give back exactly the loaded and the edited label,
    // whose saves are byte for byte those of the file and of the edit
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString(30000, QChar(u'a' + i % 26)) + QString::fromUtf8("&<\u4e2d\r");
    TLabelPrint source;
    AddItemText(source, lines.join("\r\n"));
    const QByteArray file = FileOf(source);
    TLabelPrint doc;
    doc.LoadFromStream(file);
    ASSERT_EQ(doc.listContent.size(), 1);
    TLabelItem *item = doc.Items().at(0).get();
    const TLabelPrint::TItemState &loaded = doc.listContent.at(0).Items.at(0);
    EXPECT_EQ(loaded.Kept.constData(), item->Text().constData());
    for (const QByteArray &part : loaded.Parts)
        EXPECT_FALSE(part.startsWith("<Text>")) << part.left(40).constData();
    EXPECT_EQ(FileOf(doc), file);

    item->SetText(item->Text() + "\r\nmore");
    item->Offset(2 * mm, 0);
    doc.SaveCurState();
    const QByteArray edited = FileOf(doc);
    doc.UnDo();
    EXPECT_EQ(FileOf(doc), file);
    EXPECT_TRUE(doc.Items().at(0)->Text() == lines.join("\r\n"));
    doc.ReDo();
    EXPECT_EQ(FileOf(doc), edited);
    // a point after a step that left the text alone shares it too
    doc.Items().at(0)->Offset(0, 1 * mm);
    doc.SaveCurState();
    EXPECT_EQ(doc.listContent.last().Items.at(0).Kept.constData(),
              doc.listContent.at(doc.listContent.size() - 2).Items.at(0).Kept.constData());
}
