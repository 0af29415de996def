// PDF417 engine: read back by zxing in every compaction mode, level and size,
// every codeword of every cluster, the segmentation rules and the limits.

#include "barcode/Bc2DRender.h"
#include "barcode/bcBarcodePDF417.h"
#include "platform/PlatformErrors.h"
#include "support/BarcodeKit.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace testkit;

namespace {

DecodeOptions Pdf417Only()
{
    DecodeOptions o;
    o.Formats = ZXing::BarcodeFormat::PDF417;
    return o;
}

Decoded Read(const TbcBarcodePDF417 &e)
{
    return DecodeOne(RenderModules(e, 2, 6, 20), Pdf417Only());
}

QByteArray Latin1Bytes(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b.append(char(c.unicode() & 0xFF));
    return b;
}

QString FromBytes(const QByteArray &b)
{
    QString s;
    for (char c : b)
        s.append(QChar(uchar(c)));
    return s;
}

struct Setting {
    PDF417CompactionMode mode = PDF417CompactionMode::AutoCompaction;
    int columns = 0;
    int rows = 0;
    PDF417ErrorCorrection ec = PDF417ErrorCorrection::AutoCorr;
};

void Apply(TbcBarcodePDF417 &e, const Setting &s, const QString &text)
{
    e.SetCompactionMode(s.mode);
    e.SetColumns(s.columns);
    e.SetRows(s.rows);
    e.SetErrorCorrection(s.ec);
    e.SetText(text);
}

} // namespace

TEST(Pdf417, ReadsBackEveryCompactionModeAndSwitch)
{
    using M = PDF417CompactionMode;
    const struct {
        M mode;
        QString text;
        const char *reason;
    } cases[] = {
        {M::AutoCompaction, "12345678", "all digits: one numeric segment"},
        {M::AutoCompaction, "Hello, World! 2024", "text with mixed and punctuation"},
        {M::TextComp, "abcDEFghIJKlmNO pq", "lower latch, alpha shift, alpha latch through mixed"},
        {M::TextComp, "a;b<>@c[\\]_`~!\"|(){}'?z", "punctuation shifts and the punctuation latch"},
        {M::TextComp, "AB,:-.$/12 ;x*y", "characters of both mixed and punctuation"},
        {M::TextComp, "X\r\n\tY", "controls of the text sub-modes"},
        {M::TextComp, QString("ab") + QChar(0x80) + "c" + QChar(0xFF) + QChar(0x01), "byte shifts inside text"},
        {M::TextComp, QString("abc") + QChar(0xE9) + ";;;" + QChar(0x02), "byte shift from punctuation"},
        {M::Numeric, "000123456789012345678901234567890123456789012345678901", "two numeric groups, zeros"},
        {M::Numeric, "12AB34cd5", "forced numeric keeps letters readable"},
        {M::Binary, "abcdef", "byte latch 924"},
        {M::Binary, "abcdefg", "byte latch 901"},
        {M::Binary, QString("x") + QChar(0) + QChar(0xFE) + "y", "any byte"},
        {M::AutoCompaction, "ABC1234567890123DEF", "text, numeric run, text"},
        {M::AutoCompaction, QString(QChar(0x01)) + QChar(0x02) + "1234567890123456" + "abc",
         "byte, numeric, text latches"},
        {M::AutoCompaction, QString("abc") + QChar(0x01) + "de" + QChar(0x90) + QChar(0x91) + "fghijk",
         "merged single byte and a byte run"},
        {M::AutoCompaction, QString("Gr") + QChar(0xFC) + QChar(0xDF) + "e", "bytes above 127"},
    };
    TbcBarcodePDF417 e;
    for (const auto &c : cases) {
        Apply(e, Setting{c.mode}, c.text);
        const Decoded d = Read(e);
        EXPECT_EQ(d.Format, "PDF417") << c.reason;
        EXPECT_EQ(d.Bytes, Latin1Bytes(c.text)) << c.reason;
    }
}

TEST(Pdf417, SegmentationFollowsTheMergingRules)
{
    using M = PDF417CompactionMode;
    const struct {
        M mode;
        QByteArray bytes;
        const char *types;
        const char *reason;
    } cases[] = {
        {M::AutoCompaction, "12345678", "N", "eight digits alone become numeric"},
        {M::AutoCompaction, "1234567", "T", "seven digits stay text"},
        {M::AutoCompaction, "123456789012A", "T", "twelve digits and a letter"},
        {M::AutoCompaction, "1234567890123A", "NT", "thirteen digits and a letter"},
        {M::AutoCompaction, "ab\x01" "cd", "T", "a single byte between texts longer than 2"},
        {M::AutoCompaction, "a\x01" "b", "B", "texts too short: the byte run absorbs them"},
        {M::AutoCompaction, "abcdefgh\x01\x02", "TB", "a byte run of two stays"},
        {M::AutoCompaction, "abcdefgh\x01", "T", "long text absorbs a single byte"},
        {M::AutoCompaction, "\x01\x02" "abc", "B", "byte run absorbs short text"},
        {M::AutoCompaction, "\x01\x02" "abcde", "BT", "text of five is kept"},
        {M::TextComp, "12345678901234", "T", "forced text"},
        {M::Binary, "abc", "B", "forced bytes"},
        {M::Numeric, "12ab34", "NTN", "forced numeric takes every digit run"},
    };
    for (const auto &c : cases) {
        const pdf417::TSegmentList s = pdf417::Segmentation(c.bytes, c.mode);
        QByteArray types;
        for (const auto &seg : s.list)
            types.append(seg._type);
        EXPECT_EQ(types, QByteArray(c.types)) << c.reason;
    }
}

TEST(Pdf417, ByteLatchDependsOnLength)
{
    TbcBarcodePDF417 e;
    e.SetCompactionMode(PDF417CompactionMode::Binary);
    e.SetText("abcdefghijkl");
    EXPECT_EQ(e.Codewords()[1], 924);
    e.SetText("abcdefghijk");
    EXPECT_EQ(e.Codewords()[1], 901);
}

TEST(Pdf417, EveryErrorCorrectionLevelIsRead)
{
    TbcBarcodePDF417 e;
    e.SetText("LEVELS");
    const int L = 4; // descriptor and three text codewords
    for (int level = 0; level <= 8; ++level) {
        const int k = 2 << level;
        // A size whose free room gives exactly this level.
        int cols = 0, rows = 0;
        for (int c = 1; c <= 30 && !cols; ++c)
            for (int r = 3; r <= 90 && !cols; ++r) {
                const int room = c * r - L;
                if (c * r <= 928 && room >= k && (level == 8 || room < 2 * k)) {
                    cols = c;
                    rows = r;
                }
            }
        ASSERT_GT(cols, 0);
        e.SetErrorCorrection(PDF417ErrorCorrection(level + 1));
        e.SetColumns(cols);
        e.SetRows(rows);
        EXPECT_EQ(e.ErrorLevel(), level);
        EXPECT_EQ(e.CodeColumns(), cols);
        EXPECT_EQ(e.CodeRows(), rows);
        const Decoded d = Read(e);
        EXPECT_EQ(d.Text, "LEVELS") << level;
        EXPECT_EQ(d.EcLevel, QString::number(level)) << level;
    }
}

TEST(Pdf417, EveryColumnCountAndRowRemainderIsRead)
{
    TbcBarcodePDF417 e;
    e.SetErrorCorrection(PDF417ErrorCorrection::Level1);
    e.SetText("Columns of PDF417");
    for (int c = 1; c <= 30; ++c) {
        e.SetRows(0);
        e.SetColumns(c);
        e.SetRows(std::max(3, (16 + c - 1) / c));
        EXPECT_EQ(e.CodeColumns(), c);
        EXPECT_EQ(e.ModuleColumns(), 17 * c + 69);
        EXPECT_EQ(Read(e).Text, "Columns of PDF417") << c;
    }
    e.SetColumns(3);
    for (int rows : {9, 10, 11, 12, 13, 14}) {
        e.SetRows(rows);
        EXPECT_EQ(e.CodeRows(), rows);
        EXPECT_EQ(Read(e).Text, "Columns of PDF417") << rows;
    }
}

// Each codeword value is painted five times into the rows of one cluster,
// behind the data the length descriptor counts: a wrong pattern gives five
// errors, more than level 2 corrects, in symbols small enough that a wrong
// correction is unlikely.
TEST(Pdf417, EveryCodewordOfEveryClusterIsRead)
{
    TbcBarcodePDF417 e;
    const int cols = 30, rows = 6, level = 2, copies = 5;
    const int text = 1 * 30 + 1; // "BB"
    for (int cluster = 0; cluster < 3; ++cluster) {
        int value = 0;
        while (value < 929) {
            std::vector<int> cws(size_t(cols * rows - (2 << level)), 900);
            cws[0] = 2;
            cws[1] = text;
            std::vector<int> places;
            for (int p = 2; p < int(cws.size()); ++p)
                if ((p / cols) % 3 == cluster)
                    places.push_back(p);
            const int first = value;
            for (size_t s = 0; s + copies <= places.size() && value < 929; s += copies, ++value)
                for (int k = 0; k < copies; ++k)
                    cws[size_t(places[s + size_t(k)])] = value;
            e.PaintCodewords(cws, cols, rows, level);
            EXPECT_EQ(Read(e).Text, "BB") << "cluster " << cluster << " values " << first << ".." << value - 1;
        }
    }
}

TEST(Pdf417, SizingFromSettings)
{
    TbcBarcodePDF417 e;
    e.SetText("Size");
    e.SetColumns(2);
    e.SetRows(100);
    EXPECT_EQ(e.CodeRows(), 90);
    EXPECT_EQ(e.CodeColumns(), 2);
    e.SetColumns(0);
    e.SetRows(0);
    e.SetAspectRatio(0);
    EXPECT_DOUBLE_EQ(e.GetAspectRatio(), 0.001);
    e.SetAspectRatio(5000);
    EXPECT_DOUBLE_EQ(e.GetAspectRatio(), 1000);
    // A tall ratio gives fewer columns than a flat one.
    e.SetText(QString(300, 'x'));
    e.SetAspectRatio(4);
    const int tall = e.CodeColumns();
    e.SetAspectRatio(0.1);
    EXPECT_LT(tall, e.CodeColumns());
    EXPECT_EQ(Read(e).Text, QString(300, 'x'));
    // Fixed rows and columns too small for the data: the columns grow.
    e.SetColumns(1);
    e.SetRows(3);
    EXPECT_EQ(e.CodeColumns(), 30);
    EXPECT_EQ(e.CodeRows(), 6);
    EXPECT_EQ(Read(e).Text, QString(300, 'x'));
}

TEST(Pdf417, LowByteOfCharactersBeyondLatin1)
{
    TbcBarcodePDF417 e;
    e.SetText(QString("A") + QChar(0x20AC));
    EXPECT_EQ(Read(e).Bytes, QByteArray("A\xAC"));
}

TEST(Pdf417, LargestTextsFitAndOneMoreFails)
{
    using M = PDF417CompactionMode;
    const struct {
        M mode;
        QString largest;
        QChar more;
        const char *reason;
    } cases[] = {
        {M::AutoCompaction, QString(2710, '7'), '7', "numeric"},
        {M::AutoCompaction, QString(1850, 'Q'), 'Q', "text"},
        {M::Binary, FromBytes(QByteArray(1108, '\xC4')), QChar(0xC4), "bytes"},
    };
    TbcBarcodePDF417 e;
    for (const auto &c : cases) {
        e.SetText("x");
        e.SetCompactionMode(c.mode);
        e.SetText(c.largest);
        EXPECT_EQ(e.Codewords()[0] + (2 << e.ErrorLevel()), int(e.Codewords().size())) << c.reason;
        EXPECT_EQ(Read(e).Bytes, Latin1Bytes(c.largest)) << c.reason;
        try {
            e.SetText(c.largest + c.more);
            ADD_FAILURE() << c.reason;
        } catch (const Exception &x) {
            EXPECT_EQ(x.Message(), "The text is too big.") << c.reason;
        }
        EXPECT_EQ(e.ModuleRows(), 0) << "no symbol after a failure: " << c.reason;
    }
}

TEST(Pdf417, FailureTexts)
{
    TbcBarcodePDF417 e;
    try {
        e.SetText("");
        ADD_FAILURE();
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(), "Text cannot be null.");
    }
    EXPECT_EQ(e.ModuleRows(), 0);
    EXPECT_EQ(e.GetWidth(), 0);
    try {
        e.SetText(QString(5421, 'a'));
        ADD_FAILURE();
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(), "The text is too big.");
    }
    e.SetText("back");
    EXPECT_EQ(Read(e).Text, "back");
}

TEST(Pdf417, DefaultsAndAssign)
{
    TbcBarcodePDF417 a;
    EXPECT_EQ(a.GetText(), "12345678");
    EXPECT_EQ(a.GetPixelWidth(), 2);
    EXPECT_EQ(a.GetPixelHeight(), 8);
    EXPECT_EQ(a.GetCodePage(), 437);
    EXPECT_EQ(a.Codewords()[1], 902);
    EXPECT_EQ(Read(a).Text, "12345678");

    a.SetText("copied");
    a.SetColumns(4);
    a.SetRows(5);
    a.SetErrorCorrection(PDF417ErrorCorrection::Level1);
    TbcBarcodePDF417 b;
    b.Assign(a);
    EXPECT_EQ(b.CodeColumns(), 4);
    EXPECT_EQ(b.CodeRows(), 5);
    EXPECT_EQ(Read(b).Text, "copied");
}

TEST(Pdf417, AutomaticLevelFollowsDataCodewords)
{
    // 80 capitals: the descriptor and 40 codewords of pairs, then one more.
    const struct {
        int letters;
        int columns, rows;
        int level;
    } cases[] = {
        {78, 3, 16, 2}, // 40 codewords with the descriptor: level 2, 8 error codewords
        {80, 3, 19, 3}, // 41: level 3, 16 error codewords
    };
    TbcBarcodePDF417 e;
    for (const auto &c : cases) {
        e.SetColumns(c.columns);
        e.SetRows(c.rows);
        e.SetText(QString(c.letters, 'P'));
        EXPECT_EQ(e.ErrorLevel(), c.level) << c.letters;
        EXPECT_EQ(e.CodeColumns() * e.CodeRows(), c.columns * c.rows) << c.letters;
        EXPECT_EQ(Read(e).Text, QString(c.letters, 'P'));
    }
}

TEST(Pdf417, DamagedOrdinalsStillEncode)
{
    TbcBarcodePDF417 e;
    e.SetErrorCorrection(PDF417ErrorCorrection(42));
    e.SetCompactionMode(PDF417CompactionMode(9));
    e.SetText("damaged");
    EXPECT_EQ(Read(e).Text, "damaged");
}

// Random texts over the character classes that steer the compaction, in
// random sizes and levels: every one must read back unchanged.
TEST(Pdf417, RandomTextsReadBackInEveryMode)
{
    const QByteArray alphabet = QByteArray("ABCXYZ abcxyz 0123456789 &\r\t,:#-.$/+%*=^;<>@[\\]_`~!\n\"|(){}'?") +
                                QByteArray("\x00\x01\x1F\x7F\x80\xA0\xE9\xFF", 8);
    TextDice dice(12345);
    auto next = [&dice](uint32_t n) { return dice.Next(n); };
    TbcBarcodePDF417 e;
    for (int round = 0; round < 60; ++round) {
        // Runs of one class make latches and digit runs likely.
        const QByteArray bytes = dice.Text(alphabet, 120, 4, 16);
        const PDF417CompactionMode mode = PDF417CompactionMode(round % 4);
        e.SetText("x");
        e.SetCompactionMode(mode);
        e.SetColumns(int(next(31)));
        e.SetRows(int(next(91)));
        e.SetErrorCorrection(PDF417ErrorCorrection(next(10)));
        e.SetAspectRatio(0.1 * (1 + next(40)));
        e.SetText(FromBytes(bytes));
        EXPECT_EQ(Read(e).Bytes, bytes) << "round " << round << " mode " << int(mode) << ": "
                                         << bytes.toHex().constData();
    }
}
