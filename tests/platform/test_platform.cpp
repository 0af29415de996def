#include "platform/Platform.h"
#include "support/TestKit.h"

#include <QFile>
#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(Units, RoundHalfEvenAndDots)
{
    struct Case { double in; int64_t out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e30, INT64_MAX}, {-1e30, INT64_MIN},
    };
    for (auto c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(MmToDots(25.4, 300), 300);
    EXPECT_EQ(MmToDots(10, 203), 80);   // 79.92
    EXPECT_EQ(LengthToDots(MmToLength(10), 8.0), 80);
}

TEST(CodePage, OneCharacterAtATimeWithQuestionMarks)
{
    bool lossless = true;
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("A中B"), 936, &lossless), QByteArray("A\xD6\xD0" "B"));
    EXPECT_TRUE(lossless);
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("A中é"), 1252, &lossless), QByteArray("A?\xE9"));
    EXPECT_FALSE(lossless);
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("日本"), 932), QByteArray("\x93\xFA\x96\x7B"));
    EXPECT_EQ(plat::FromUnicode(QStringLiteral("x😀"), 936, &lossless), QByteArray("x?"));
    EXPECT_EQ(plat::ToUnicode(QByteArray("A\xD6\xD0" "B"), 936), QStringLiteral("A中B"));
    // a truncated double-byte character becomes "?"
    EXPECT_EQ(plat::ToUnicode(QByteArray("A\xD6"), 936), QStringLiteral("A?"));
    EXPECT_EQ(plat::ToUnicode(QByteArray("\xE9"), 1252), QStringLiteral("é"));
    EXPECT_THROW(plat::FromUnicode(QStringLiteral("x"), 12345), Exception);
}

TEST(Locale, AnsiCodePageFollowsTheLanguage)
{
    struct Case { QLocale loc; int cp; } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), 936},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), 950},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 949},
        {QLocale(QLocale::Japanese, QLocale::Japan), 932},
        {QLocale(QLocale::German, QLocale::Germany), 1252},
    };
    for (const auto &c : cases) {
        testkit::ScopedLocale pin(c.loc);
        EXPECT_EQ(plat::SystemAnsiCodePage(), c.cp) << c.loc.name().toStdString();
    }
    testkit::ScopedDecimalSeparator comma(',');
    EXPECT_EQ(plat::DecimalSeparator(), QChar(','));
}

TEST(Errors, GuardRoutesExceptionsToTheHandler)
{
    QStringList seen;
    plat::SetExceptionHandler([&](const Exception &e) { seen << QString::fromLatin1(e.ClassName()) + ':' + e.Message(); });
    plat::Guard([] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
    plat::Guard([] { throw std::runtime_error("boom"); });
    plat::Guard([] {});
    plat::SetExceptionHandler(nullptr);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("EConvertError:'x' is not a valid integer value"),
                                 QStringLiteral("Exception:boom")}));
}

TEST(Paths, AtomicWriteAndResourceLookup)
{
    testkit::ScopedDataFolder folder;
    const QString f = plat::DataPath(QStringLiteral("a.txt"));
    plat::WriteFileAtomic(f, "one");
    plat::WriteFileAtomic(f, "two");
    QFile in(f);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("two"));
    EXPECT_EQ(plat::FindResource(QStringLiteral("a.txt")), f);
    EXPECT_THROW(plat::WriteFileAtomic(folder.Path() + QStringLiteral("no/such/dir/x"), "x"), EFOpenError);
}

TEST(Fonts, SubstitutionAndPixelSizes)
{
    EXPECT_EQ(plat::SubstituteFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(plat::SubstituteFontFamily(QStringLiteral("微软雅黑")), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(plat::SubstituteFontFamily(QStringLiteral("Some Face")), QStringLiteral("Some Face"));
    TLogFont lf;
    lf.lfFaceName = QStringLiteral("Arial");
    lf.lfHeight = -40;
    lf.lfWeight = 700;
    QFont f = plat::LogFontToQFont(lf);
    EXPECT_EQ(f.pixelSize(), 40);
    EXPECT_EQ(f.weight(), QFont::Bold);
    lf.lfHeight = 40; // cell height: the em is smaller
    EXPECT_LT(plat::LogFontToQFont(lf).pixelSize(), 40);
}

// Characters of scripts that need a font's OpenType tables are shaped as a
// white square when no installed font has them, and only then: the text
// engine would otherwise look through every font again at each size.
TEST(Fonts, CharactersNoFontCanShapeBecomeSquares)
{
    const struct {
        const char16_t *text;
        QFontDatabase::WritingSystem system;
    } scripts[] = {
        {u"\u0928\u092E\u0915", QFontDatabase::Devanagari}, {u"\u0B85\u0B95", QFontDatabase::Tamil},
        {u"\u1780\u1781", QFontDatabase::Khmer},             {u"\u0D85", QFontDatabase::Sinhala},
    };
    for (const auto &s : scripts) {
        const QString text = QStringLiteral("No. 42 ") + QString::fromUtf16(s.text) + QStringLiteral(" 标签");
        const QString shaped = plat::ShapeableText(text);
        ASSERT_EQ(shaped.size(), text.size());
        if (QFontDatabase::families(s.system).isEmpty())
            EXPECT_EQ(shaped, QStringLiteral("No. 42 ") + QString(qsizetype(std::char_traits<char16_t>::length(s.text)), QChar(0x25A1)) + QStringLiteral(" 标签"));
        else
            EXPECT_EQ(shaped, text);
    }
    // what the fonts can shape is kept as it is, without a copy
    const QString plain = QString::fromUtf8("ABC абв αβγ عربي 田大 ไทย \U0001F600");
    const QString kept = plat::ShapeableText(plain);
    EXPECT_EQ(kept.constData(), plain.constData());
}

#include "platform/PlatformImage.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

TEST(Images, BlackAndWhitePicturesGoToPagedOutputAsOneBit)
{
    QImage bars(64, 8, QImage::Format_RGB32);
    bars.fill(Qt::white);
    for (int x = 0; x < 64; x += 4)
        for (int y = 0; y < 8; ++y)
            bars.setPixel(x, y, qRgb(0, 0, 0));
    const QImage mono = plat::BilevelIfBlackAndWhite(bars);
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.convertToFormat(QImage::Format_RGB32), bars);
    QImage grey = bars;
    grey.setPixel(1, 1, qRgb(128, 128, 128));
    EXPECT_EQ(plat::BilevelIfBlackAndWhite(grey).format(), QImage::Format_RGB32);
    const QImage g8 = bars.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(plat::BilevelIfBlackAndWhite(g8).convertToFormat(QImage::Format_RGB32), bars);
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(plat::BilevelIfBlackAndWhite(clear).format(), QImage::Format_ARGB32);

    // On a PDF page the picture is stored losslessly and small.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&pdf);
        w.setResolution(300);
        QPainter p(&w);
        QImage big = bars.scaled(1280, 400);
        EXPECT_TRUE(plat::IsPagedOutput(&p));
        plat::DrawCrispImage(&p, QPoint(0, 0), big);
    }
    EXPECT_LT(pdf.data().size(), 8000);
    QImage raster(10, 10, QImage::Format_RGB32);
    QPainter rp(&raster);
    EXPECT_FALSE(plat::IsPagedOutput(&rp));
}

// A picture of whole dots as the rectangles it goes to a PDF file as: a run
// of one colour along a row each, rows alike merged, clear dots left out;
// drawn back they give the picture dot for dot.
TEST(Images, DotPicturesAsRectanglesOfRuns)
{
    const QRgb k = qRgb(0, 0, 0), w = qRgb(255, 255, 255), c = qRgba(0, 0, 0, 0);
    const struct {
        const char *Name;
        std::vector<std::vector<QRgb>> Rows;
        std::vector<QRect> Black, White;
    } cases[] = {
        {"bars", {{k, k, w, k}, {k, k, w, k}, {k, k, w, k}}, {QRect(0, 0, 2, 3), QRect(3, 0, 1, 3)}, {QRect(2, 0, 1, 3)}},
        {"half bars", {{w, k, w}, {k, k, w}, {k, k, w}}, {QRect(1, 0, 1, 1), QRect(0, 1, 2, 2)},
         {QRect(0, 0, 1, 1), QRect(2, 0, 1, 1), QRect(2, 1, 1, 2)}},
        {"turned", {{k, k, k}, {w, w, w}, {w, w, w}, {k, k, k}}, {QRect(0, 0, 3, 1), QRect(0, 3, 3, 1)},
         {QRect(0, 1, 3, 2)}},
        {"clear", {{c, k, c}, {c, k, c}}, {QRect(1, 0, 1, 2)}, {}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.Name);
        QImage img(int(t.Rows[0].size()), int(t.Rows.size()), QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, t.Rows[size_t(y)][size_t(x)]);
        std::vector<QRect> black, white;
        for (const plat::TDotRun &r : plat::DotRuns(img))
            (r.Colour == k ? black : white).push_back(r.Rect);
        EXPECT_EQ(black, t.Black);
        EXPECT_EQ(white, t.White);
        // on a PDF page: rectangles only, no picture
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&pdf);
            QPainter p(&writer);
            plat::DrawDotPicture(&p, QPoint(10, 10), img);
        }
        EXPECT_FALSE(pdf.data().contains("/Subtype /Image"));
    }
}
