// The QR Code encoder: codewords, modes and counts, versions, masks, and
// what zxing reads back from the drawn symbols.

#include "Draw2D.h"
#include "barcode/UQRCodeGenerator.h"
#include "barcode/bcBarcodeQR.h"
#include "platform/PlatformErrors.h"
#include "support/BarcodeKit.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Codewords(const QString &text, TQRCodeEncoding enc, TQRErrorLevels level, TQRCode *out = nullptr)
{
    TEncoder e;
    TQRCode code;
    e.Encode(text, enc, TErrorCorrectionLevel::ForLevel(level), code);
    if (out)
        *out = code;
    return e.FinalCodewords();
}

QImage DrawQR(const QString &text, TQRCodeEncoding enc, TQRErrorLevels level, int rotation = 0, int pixel = 2)
{
    TbcBarcodeQR qr;
    qr.SetShowText(false);
    qr.SetText(text);
    qr.SetEncoding(enc);
    qr.SetErrorLevels(level);
    EXPECT_TRUE(qr.GetErrorText().isEmpty()) << qr.GetErrorText().toStdString();
    qr.SetPixelSize(pixel);
    qr.SetRotation(rotation);
    return testkit::WithQuietZone(testkit::DrawEngine(qr), 4 * pixel);
}

testkit::Decoded ReadQR(const QImage &image)
{
    testkit::DecodeOptions o;
    o.Formats = ZXing::BarcodeFormat::QRCode;
    return testkit::DecodeOne(image, o);
}

} // namespace

TEST(QREncoder, PublishedCodewords)
{
    // ISO/IEC 18004 Annex I: "01234567" as 1-M.
    const std::vector<uint8_t> numeric = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                          0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    TQRCode code;
    EXPECT_EQ(Codewords("01234567", TQRCodeEncoding::qrAuto, TQRErrorLevels::ecM, &code), numeric);
    EXPECT_EQ(code.FVersion, 1);
    // "HELLO WORLD" as 1-Q.
    const std::vector<uint8_t> alpha = {32, 91,  11, 120, 209, 114, 220, 77, 67, 64,  236, 17,  236,
                                        168, 72, 22, 82,  217, 54,  156, 0,  46, 15, 180, 122, 16};
    EXPECT_EQ(Codewords("HELLO WORLD", TQRCodeEncoding::qrAuto, TQRErrorLevels::ecQ, &code), alpha);
    EXPECT_EQ(code.FVersion, 1);
}

TEST(QREncoder, ReedSolomonPolynomialAndFastPathAgree)
{
    const TGenericGF &f = TGenericGF::CreateQRCodeField256();
    for (int n : {7, 10, 13, 17, 22, 26, 28, 30}) {
        std::vector<int> block;
        std::vector<uint8_t> data;
        for (int i = 0; i < 40; ++i) {
            block.push_back((i * 37 + n) & 0xFF);
            data.push_back(uint8_t(block.back()));
        }
        block.resize(block.size() + size_t(n));
        TReedSolomonEncoder rs(f);
        rs.Encode(block, n);
        std::vector<uint8_t> ec(static_cast<size_t>(n));
        rs.EncodeBytes(data.data(), int(data.size()), ec.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(block[data.size() + size_t(i)], ec[size_t(i)]) << "degree " << n;
    }
}

TEST(QREncoder, ModesAndCounts)
{
    struct Case {
        TQRCodeEncoding enc;
        QString text;
        int mode, countBits, count, dataBits;
        const char *reason;
    };
    const Case cases[] = {
        {TQRCodeEncoding::qrAuto, "01234", 1, 10, 5, 17, "digits only: numeric, 10 + 7 bits"},
        {TQRCodeEncoding::qrAuto, "HELLO 2020", 2, 9, 10, 55, "alphanumeric keeps both zeros"},
        {TQRCodeEncoding::qrAuto, "hello", 4, 8, 5, 40, "small letters: byte, one byte each (ISO-8859-1)"},
        {TQRCodeEncoding::qrAuto, u"Zürich"_qs, 4, 8, 6, 48, "below 256: ISO-8859-1"},
        {TQRCodeEncoding::qrAuto, u"中"_qs, 4, 8, 3, 24, "a Chinese character: UTF-8"},
        {TQRCodeEncoding::qrAuto, "", 4, 8, 0, 0, "empty: byte"},
        {TQRCodeEncoding::qrNumeric, "A1B2", 1, 10, 2, 7, "numeric keeps 12"},
        {TQRCodeEncoding::qrAlphanumeric, "ab-CD", 2, 9, 3, 17, "alphanumeric drops the small letters"},
        {TQRCodeEncoding::qrISO88591, u"A中B"_qs, 4, 8, 2, 16, "ISO-8859-1 drops what is 256 and above"},
        {TQRCodeEncoding::qrUTF8NoBOM, "AB", 4, 8, 2, 16, "UTF-8 without mark"},
        {TQRCodeEncoding::qrUTF8BOM, "AB", 4, 8, 5, 40, "UTF-8 with mark counts the mark"},
        {TQRCodeEncoding::qrShift_JIS, u"点茗"_qs, 6, 8, 2, 26, "Kanji: 13 bits a character"},
        {TQRCodeEncoding::qrGS1QR, "0112345678901231", 7, 8, 16, 128, "GS1: bytes after FNC1"},
    };
    for (const Case &c : cases) {
        TEncoder e;
        TQRCode code;
        e.Encode(c.text, c.enc, TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecL), code);
        EXPECT_EQ(code.FMode, c.mode) << c.reason;
        EXPECT_EQ(e.CountFieldBits(), c.countBits) << c.reason;
        EXPECT_EQ(e.CharacterCount(), c.count) << c.reason;
        EXPECT_EQ(e.DataBitCount(), c.dataBits) << c.reason;
        EXPECT_EQ(e.HeaderBits(), c.mode == 7 ? 8 : 4) << c.reason;
    }
    // Numeric "12" is 0001 0000000010 0001100 after the filter.
    EXPECT_EQ(Codewords("A1B2", TQRCodeEncoding::qrNumeric, TQRErrorLevels::ecL)[0], 0x10);
    // GS1 begins with 0101 (FNC1 first) and 0100 (byte).
    EXPECT_EQ(Codewords("01", TQRCodeEncoding::qrGS1QR, TQRErrorLevels::ecL)[0], 0x54);
}

TEST(QREncoder, KanjiOutsideTheDoubleByteRangesIsRejected)
{
    TEncoder e;
    TQRCode code;
    const auto level = TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecL);
    for (const QString &text : {u"点A"_qs, u"ｱ"_qs, u"点😀"_qs, u"한"_qs}) {
        try {
            e.Encode(text, TQRCodeEncoding::qrShift_JIS, level, code);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.Message(), QString::fromLatin1(sQRNotKanji));
        }
    }
}

TEST(QREncoder, VersionChoicePaddingAndCapacity)
{
    TQRCode code;
    // 1-L holds 19 data codewords: 17 bytes fit, 20 move to version 2.
    const auto cw = Codewords(QString(17, 'a'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    EXPECT_EQ(code.FVersion, 1);
    EXPECT_EQ(code.FNumDataBytes, 19);
    Codewords(QString(20, 'a'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    EXPECT_EQ(code.FVersion, 2);
    // Pad codewords alternate 236, 17.
    const auto pad = Codewords("1", TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL);
    for (int i = 3; i < 19; ++i)
        EXPECT_EQ(pad[size_t(i)], i % 2 ? 236 : 17) << i;
    // Crossing into the wider count field of version 10: 2953 bytes is the
    // most 40-L holds; one more is too big.
    Codewords(QString(2953, 'a'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    EXPECT_EQ(code.FVersion, 40);
    EXPECT_THROW(Codewords(QString(2954, 'a'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL), Exception);
    // 9-L numeric holds 552 digits in a 10-bit count; 553 need version 10.
    Codewords(QString(552, '7'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    EXPECT_EQ(code.FVersion, 9);
    Codewords(QString(553, '7'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    EXPECT_EQ(code.FVersion, 10);
    try {
        Codewords(QString(5000, 'x'), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecH);
        ADD_FAILURE();
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.Message(), "The text is too big.");
    }
}

TEST(QREncoder, BlockTableMatchesTheDataModulesOfEveryVersion)
{
    for (int v = 1; v <= 40; ++v) {
        const int n = TVersion::GetDimensionForVersion(v);
        TByteMatrix m(n, n);
        TMatrixUtil util;
        m.Clear(255);
        util.EmbedBasicPatterns(v, m);
        EXPECT_FALSE(util.FMatrixUtilError);
        util.EmbedTypeInfo(TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecL), 0, m);
        util.MaybeEmbedVersionInfo(v, m);
        int free = 0;
        for (uint8_t c : m.Bytes)
            free += c == 255;
        const TVersion &ver = TVersion::GetVersionForNumber(v);
        EXPECT_EQ(ver.GetTotalCodewords(), free / 8) << "version " << v;
        for (int level = 0; level < 4; ++level) {
            const TECBlocks &b = ver.ECBlocks[size_t(level)];
            int total = 0;
            for (const TECB &g : b.ECBlocks)
                total += g.Count * (g.DataCodewords + b.ECCodewordsPerBlock);
            EXPECT_EQ(total, ver.GetTotalCodewords()) << "version " << v << " level " << level;
            if (b.ECBlocks.size() == 2) {
                EXPECT_EQ(b.ECBlocks[1].DataCodewords, b.ECBlocks[0].DataCodewords + 1) << v;
            }
        }
    }
}

TEST(QREncoder, FormatAndVersionInformation)
{
    // ISO/IEC 18004 Annex C and D examples.
    EXPECT_EQ(TMatrixUtil::TypeInfoBits(TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecM), 5), 0b100000011001110);
    EXPECT_EQ(TMatrixUtil::TypeInfoBits(TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecL), 0), 0b111011111000100);
    EXPECT_EQ(TMatrixUtil::VersionInfoBits(7), 0b000111110010010100);
    EXPECT_EQ(TMatrixUtil::VersionInfoBits(40), 0b101000110001101001);

    // Version 7 carries the version blocks; they read back as 7.
    TQRCode code;
    Codewords(QString(140, QChar(u'a')), TQRCodeEncoding::qrAuto, TQRErrorLevels::ecL, &code);
    ASSERT_EQ(code.FVersion, 7);
    const int n = code.FMatrixWidth;
    int bits = 0, k = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j, ++k) {
            bits |= code.Matrix().Get(i, n - 11 + j) << k;
            EXPECT_EQ(code.Matrix().Get(i, n - 11 + j), code.Matrix().Get(n - 11 + j, i));
        }
    EXPECT_EQ(bits, TMatrixUtil::VersionInfoBits(7));
}

TEST(QREncoder, PenaltyRules)
{
    const auto matrix = [](std::initializer_list<const char *> rows) {
        const int n = int(rows.size());
        TByteMatrix m(n, n);
        int y = 0;
        for (const char *r : rows) {
            for (int x = 0; x < n; ++x)
                m.SetInteger(x, y, r[x] == '#');
            ++y;
        }
        return m;
    };
    // All light 5 x 5: five runs of 5 in rows and columns (3 each), 16 blocks.
    const TByteMatrix light = matrix({".....", ".....", ".....", ".....", "....."});
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule1(light), 30);
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule2(light), 48);
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule4(light), 1);
    // A run of 7 scores 5.
    const TByteMatrix run = matrix({"#######", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#"});
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule1(run), 5);
    // 1:1:3:1:1 with light cells beyond the edge on one side, in a row; the
    // columns show none.
    const TByteMatrix finder = matrix({"#.###.#....", "#.#.#.#.#.#", ".#.#.#.#.#.", "#.#.#.#.#.#", ".#.#.#.#.#.",
                                       "#.#.#.#.#.#", ".#.#.#.#.#.", "#.#.#.#.#.#", ".#.#.#.#.#.", "#.#.#.#.#.#",
                                       ".#.#.#.#.#."});
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule3(finder), 40);
    // Balance: 0 between 25 % and 75 % dark, else 1.
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule4(matrix({"##", ".."})), 0);
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule4(matrix({"#.", ".."})), 0);
    EXPECT_EQ(TMaskUtil::ApplyMaskPenaltyRule4(matrix({"##", "##"})), 1);
}

TEST(QREncoder, ChosenMaskHasTheLowestPenaltyAndMatchesTheReferenceBuild)
{
    // Versions 1 to 40 in steps, on both sides of 64 modules.
    for (const QString &text : {QStringLiteral("12345678"), QStringLiteral("HELLO WORLD"),
                                QStringLiteral("https://example.com/a?b=c"), QString(300, 'Q'), QString(190, 'q'),
                                QString(200, 'q'), QString(1000, 'z'), QString(2900, 'k')}) {
        for (int level = 0; level < 4; ++level) {
            const auto ec = TErrorCorrectionLevel::ForLevel(TQRErrorLevels(level));
            TEncoder e;
            TQRCode code;
            try {
                e.Encode(text, TQRCodeEncoding::qrAuto, ec, code);
            } catch (const Exception &) {
                continue;  // too big at this level
            }
            TBitArray bits;
            for (uint8_t b : e.FinalCodewords())
                bits.AppendBits(b, 8);
            int scores[8];
            TByteMatrix chosen(code.FMatrixWidth, code.FMatrixWidth);
            EXPECT_EQ(TEncoder::ChooseMaskPattern(bits, ec, code.FVersion, chosen, scores), code.FMaskPattern);
            int best = -1, bestScore = 0;
            for (int mask = 0; mask < 8; ++mask) {
                TByteMatrix m(code.FMatrixWidth, code.FMatrixWidth);
                TMatrixUtil util;
                util.BuildMatrix(bits, ec, code.FVersion, mask, m);
                EXPECT_FALSE(util.FMatrixUtilError);
                const int score = TMaskUtil::CalculateMaskPenalty(m);
                EXPECT_EQ(scores[mask], score) << "version " << code.FVersion << " mask " << mask;
                if (best < 0 || score < bestScore) {
                    best = mask;
                    bestScore = score;
                }
                if (mask == code.FMaskPattern) {
                    EXPECT_EQ(m.Bytes, code.Matrix().Bytes) << "version " << code.FVersion;
                }
            }
            EXPECT_EQ(code.FMaskPattern, best) << "version " << code.FVersion << " level " << level;
        }
    }
}

TEST(QREncoder, EveryVersionAndLevelReadsBackAtEveryTurn)
{
    const char *levels[4] = {"L", "M", "Q", "H"};
    for (int v = 1; v <= 40; ++v)
        for (int level = 0; level < 4; ++level) {
            // The most bytes the version holds at the level.
            const auto ec = TErrorCorrectionLevel::ForLevel(TQRErrorLevels(level));
            const TVersion &ver = TVersion::GetVersionForNumber(v);
            const int data = ver.GetTotalCodewords() - ver.GetECBlocksForLevel(ec).GetTotalECCodewords();
            const int bytes = (8 * data - 4 - TEncoder::CountBits(4, v)) / 8;
            QString text;
            for (int i = 0; i < bytes; ++i)
                text += QChar(u'a' + (i * 7 + v) % 26);
            for (int turn = 0; turn < 4; ++turn) {
                const QImage image = DrawQR(text, TQRCodeEncoding::qrISO88591, TQRErrorLevels(level), turn * 90, 3);
                const testkit::Decoded d = ReadQR(image);
                ASSERT_EQ(d.Text, text) << "version " << v << " level " << levels[level] << " turn " << turn;
                EXPECT_FALSE(d.Mirrored) << v;
                EXPECT_EQ(d.EcLevel, levels[level]) << v;
            }
            TQRCode code;
            Codewords(text, TQRCodeEncoding::qrISO88591, TQRErrorLevels(level), &code);
            EXPECT_EQ(code.FVersion, v);
        }
}

TEST(QREncoder, ContentReadsBack)
{
    struct Case {
        TQRCodeEncoding enc;
        QString text;
        QByteArray bytes;
        const char *symbologyId;
        const char *reason;
    };
    const Case cases[] = {
        {TQRCodeEncoding::qrGS1QR, QStringLiteral("0101234567890128") + QChar(29) + "10ABC",
         QByteArray("0101234567890128\x1D" "10ABC"), "]Q3", "GS1 with a group separator"},
        {TQRCodeEncoding::qrShift_JIS, u"漢字点茗"_qs, QByteArray("\x8A\xBF\x8E\x9A\x93\x5F\xE4\xAA"), "]Q1",
         "Kanji, read as its Shift_JIS bytes"},
        {TQRCodeEncoding::qrUTF8NoBOM, u"中文 text"_qs, u"中文 text"_qs.toUtf8(), "]Q1", "UTF-8, no ECI"},
        {TQRCodeEncoding::qrUTF8BOM, u"Grüße"_qs, QByteArray("\xEF\xBB\xBF") + u"Grüße"_qs.toUtf8(), "]Q1",
         "UTF-8 with its mark"},
        {TQRCodeEncoding::qrISO88591, u"Äpfel"_qs, QByteArray("\xC4pfel"), "]Q1", "ISO-8859-1 bytes"},
        {TQRCodeEncoding::qrAuto, "0123456789", "0123456789", "]Q1", "numeric"},
        {TQRCodeEncoding::qrAuto, "HTTP://A.B/C D", "HTTP://A.B/C D", "]Q1", "alphanumeric"},
    };
    for (const Case &c : cases) {
        const testkit::Decoded d = ReadQR(DrawQR(c.text, c.enc, TQRErrorLevels::ecM));
        EXPECT_EQ(d.Bytes, c.bytes) << c.reason;
        EXPECT_EQ(d.SymbologyId, c.symbologyId) << c.reason;
        if (c.enc == TQRCodeEncoding::qrShift_JIS || c.enc == TQRCodeEncoding::qrUTF8NoBOM) {
            EXPECT_EQ(d.Text, c.text) << c.reason;
        }
    }
}
