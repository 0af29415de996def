#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "support/TestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HelperPub, FlagsAndIntegers)
{
    EXPECT_TRUE(FlagStrToBool("1"));
    for (const char *s : {"true", "-1", " 1", "", "01"})
        EXPECT_FALSE(FlagStrToBool(QString::fromLatin1(s))) << s;
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("12")), 5), 12);
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("12x")), 5), 5);
    EXPECT_EQ(VarToIntDef(QVariant(), 5), 5);
    EXPECT_EQ(VarToStrEmpty(QVariant()), QString());
    struct Case { const char *in; int64_t out; } hex[] = {
        {"0X41", 65}, {"0X 4 1", 65}, {"65", 65}, {"-5", 0}, {"0X", 0}, {"abc", 0},
        {"0x41", 65}, // not the hexadecimal branch: the integer reader takes "0x" itself
        {"0XG", 0},   // a non-digit adds -1, and a negative result is 0
        {"0X1G", 15},
    };
    for (auto c : hex)
        EXPECT_EQ(HexOrDecToInt(QString::fromLatin1(c.in)), c.out) << c.in;
    EXPECT_EQ(IntToBase36x3(0), "000");
    EXPECT_EQ(IntToBase36x3(1296), "100");
    EXPECT_EQ(IntToBase36x3(46655), "ZZZ");
    EXPECT_EQ(IntToBase36x3(-1), "000");   // clamped, never read out of the table
    EXPECT_EQ(IntToBase36x3(99999), "ZZZ");
    EXPECT_EQ(DistinctSortedChars("cabca"), "abc");
    EXPECT_EQ(SortCsvText("b,A,,c"), ",A,b,c");
    EXPECT_EQ(JoinCurrList({125000, 100000, 1234}, ","), "12.5,10,0.12");
    EXPECT_EQ(ParseStdDateTime("2024-02-29 13:05:09"), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    EXPECT_THROW(ParseStdDateTime("29.02.2024"), EConvertError);
    EXPECT_THROW(ParseStdDateTime("2023-02-29"), EConvertError);
}

TEST(HelperPub, LengthTextFollowsTheDecimalSeparator)
{
    struct Case { Length v; const char *point; const char *comma; } cases[] = {
        {600000, "60", "60"}, {125000, "12.5", "12,5"}, {1, "0.0001", "0,0001"}, {-32500, "-3.25", "-3,25"},
        {0, "0", "0"},
    };
    for (auto c : cases) {
        EXPECT_EQ(LengthToStr(c.v), QString::fromLatin1(c.point));
        EXPECT_EQ(StrToLength(QString::fromLatin1(c.point)), c.v);
        testkit::ScopedDecimalSeparator comma(',');
        EXPECT_EQ(LengthToStr(c.v), QString::fromLatin1(c.comma));
        EXPECT_EQ(StrToLength(QString::fromLatin1(c.comma)), c.v);
    }
    struct Read { const char *in; Length v; bool ok; } reads[] = {
        {"12,5", 0, false}, {"", 0, false}, {"abc", 0, false}, {"1.2.3", 0, false}, {"12.50000", 125000, true},
        {" 7 ", 70000, true}, {"1e1", 100000, true}, {"0.00005", 0, true}, {"0.00015", 2, true}, {"-", 0, false},
        {"1e400", 0, false},
    };
    for (auto r : reads) {
        bool ok = !r.ok;
        EXPECT_EQ(StrToLength(QString::fromLatin1(r.in), &ok), r.v) << r.in;
        EXPECT_EQ(ok, r.ok) << r.in;
    }
    EXPECT_EQ(FloatToStr(0.5), "0.5");
    EXPECT_EQ(FloatToStr(1e-5), "1E-5");
    const QDateTime dt(QDate(2020, 1, 2), QTime(12, 0));
    EXPECT_EQ(DateTimeToFloatStr(dt), "43832.5000000000000000");
    EXPECT_EQ(DaysToDateTime(43832.5), dt);
}

TEST(HelperPub, SerialArithmetic)
{
    const QString dec = QStringLiteral("0123456789");
    const QString hex = QStringLiteral("0123456789ABCDEF");
    EXPECT_EQ(SNValueToStr(dec, 0), QString());
    EXPECT_EQ(GetSNValue("00012", dec), 12u);
    EXPECT_EQ(GetSNValue("", dec), 0u);
    try {
        GetSNValue("1A", dec);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GetSNValue, 非法字符"));
    }
    EXPECT_EQ(NextSNValue("FF", 1, hex), "100");
    EXPECT_EQ(NextSNValue("10", -3, dec), "7");
    EXPECT_EQ(CompareSNValue("009", "10", dec), -1);
    EXPECT_EQ(SNLeftCount("998", dec, 3, 1, false), 2u);
    EXPECT_EQ(SNLeftCount("998", dec, 3, 2, false), 1u);
    EXPECT_EQ(SNLeftCount("0", dec, 2, 1, true), 90u); // 100 values, one in ten ends in 4
    EXPECT_EQ(SNLeftCount("1000", dec, 3, 1, false), 0u);
    EXPECT_EQ(SNLeftCount("9", dec, 3, -2, false), 4u);
    EXPECT_EQ(ComparePadded("9", "10", '0'), -1);
    EXPECT_EQ(ComparePadded("010", "10", '0'), 0);
}

TEST(HelperPub, SerialArithmeticNeverHangsOrCrashesOnHostileCounters)
{
    // Each case must return (or raise the illegal-character error); one that
    // hangs shows as the test's time-out.
    const QString dec = QStringLiteral("0123456789");
    EXPECT_THROW(GetSNValue("1", QString()), Exception);              // empty alphabet
    EXPECT_THROW(SNValueToStr(QStringLiteral("A"), 5), Exception);     // one-character alphabet
    EXPECT_EQ(SNValueToStr(QStringLiteral("A"), 0), QString());
    EXPECT_THROW(NextSNValue("AAA", 1, QStringLiteral("A")), Exception);
    EXPECT_EQ(NextSNValue("2", -5, dec), QString());                   // stops at 0, no wrap
    EXPECT_EQ(GetSNValue(QString(40, '9'), dec), UINT64_MAX);          // saturates past 64 bits
    EXPECT_EQ(NextSNValue(QString(40, '9'), 1, dec), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(MaxSNValue(dec, 30), UINT64_MAX);
    EXPECT_EQ(MaxSNValue(QStringLiteral("A"), 30), 0u);
    EXPECT_EQ(MaxSNValue(QString(), 3), 0u);
    EXPECT_EQ(SNLeftCount("5", dec, 3, 0, false), UINT64_MAX);        // step 0 never runs out
    EXPECT_EQ(SNLeftCount("0", dec, 40, 1, false), UINT64_MAX);
    EXPECT_EQ(SNLeftCount("A", QStringLiteral("A"), 5, 1, true), 0u);
    EXPECT_EQ(SNLeftCount("5", dec, 3, INT32_MIN, false), 0u);
}

TEST(HelperPub, TextCodec)
{
    for (const char *s : {"abc", "Hello-World_2024", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"}) {
        const QString enc = TextCodecEncodeDef(QString::fromLatin1(s));
        EXPECT_TRUE(enc.endsWith("05"));
        EXPECT_EQ(TextCodecDecode(enc), QString::fromLatin1(s)) << s;
    }
    EXPECT_EQ(TextCodecDecode(TextCodecEncode("otherkey", 3)), "otherkey");      // any key digit decodes
    EXPECT_EQ(TextCodecEncode("a b", 7), "xxxxxxx:Err4");
    EXPECT_EQ(TextCodecDecode(TextCodecEncodeDef("ab")), "xxxxxxx:Err1");        // 7 characters or fewer
    EXPECT_EQ(TextCodecDecode("abcdefgh06"), "xxxxxxx:Err2");
    EXPECT_EQ(TextCodecDecode("abcdefg005"), "xxxxxxx:Err3");
    EXPECT_EQ(TextCodecDecode("1234567"), "xxxxxxx:Err1");
    EXPECT_EQ(TextCodecDecode("ab38c d705"), "xxxxxxx:Err4");
}

TEST(HelperPub, EncodingDetection)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &b) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(b);
        return f.fileName();
    };
    EXPECT_EQ(DetectFileEncoding(dir.filePath("missing")), TFileEncoding::UTF8);
    EXPECT_EQ(DetectFileEncoding(write("be", QByteArray("\xFE\xFF\0a", 4))), TFileEncoding::UTF16BE);
    EXPECT_EQ(DetectFileEncoding(write("le", QByteArray("\xFF\xFE" "a\0", 4))), TFileEncoding::UTF16LE);
    EXPECT_EQ(DetectFileEncoding(write("u8", "\xEF\xBB\xBFx")), TFileEncoding::UTF8);
    EXPECT_EQ(DetectFileEncoding(write("short", "\xFF")), TFileEncoding::UTF8);
    const QString le = write("lines", QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0\r\0c\0\n\0", 16));
    EXPECT_EQ(ReadTextFileLines(le), (QStringList{"a", "b", "c"}));
}

TEST(HelperPubXml, LoneCarriageReturnsAreEscapedWhereverTheWriterCutsItsOutput)
{
    // values long enough to be written in many pieces, with lone CRs, CR LF
    // pairs and CRs at the very end, at every offset around the pieces'
    // edges; the reference escapes the unescaped text a byte at a time
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, "Root");
    QString value;
    for (int i = 0; i < 40000; ++i)
        value += i % 7 == 0 ? QStringLiteral("\r") : i % 11 == 0 ? QStringLiteral("\r\n") : QStringLiteral("x");
    for (int cut = 0; cut < 8; ++cut)
        SetXmlValue(root.append_child("V"), value.left(value.size() - cut) + QStringLiteral("\r"));
    for (int cut = 0; cut < 8; ++cut)
        SetXmlValue(root.append_child("W"), value.mid(cut) + QStringLiteral("\r"));
    struct Raw : pugi::xml_writer {
        QByteArray out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
    } raw;
    doc.save(raw, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QByteArray expected;
    for (qsizetype i = 0; i < raw.out.size(); ++i) {
        if (raw.out[i] == '\r' && (i + 1 == raw.out.size() || raw.out[i + 1] != '\n'))
            expected += "&#13;";
        else
            expected += raw.out[i];
    }
    EXPECT_TRUE(XmlToBytes(doc) == expected);
}

TEST(HelperPubXml, ElementTextRules)
{
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, "Root");
    vecSetSonValue(root, "Empty", QString());
    vecSetSonValue(root, "Twice", "one");
    vecSetSonValue(root, "twice", "two"); // names compare without case: one element
    vecSetSonValue(root, "CrLf", "a\r\nb");
    vecSetSonValue(root, "LoneCr", "a\rb");
    vecSetSonValue(root, "Blank", " ");
    vecSetSonValue(root, "Cjk", QStringLiteral("中文<&>"));
    QStringList items;
    for (int i = 0; i < 25; ++i)
        items << QString::number(i);
    pugi::xml_node list = root.append_child("List");
    vecSetSonStrList(list, "Item", &items, 20);
    vecSetSonStrList(list, "Item", nullptr, 0); // absent list: no effect
    const QByteArray text = XmlToBytes(doc);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(text.contains("a&#13;b"));
    EXPECT_TRUE(text.contains("a\r\nb"));

    pugi::xml_document back;
    ASSERT_TRUE(ParseXml(back, text));
    const pugi::xml_node r = back.document_element();
    EXPECT_EQ(vecGetSonValue(r, "Empty", "1"), QString());      // present and empty: not the default
    EXPECT_EQ(vecGetSonValue(r, "Missing", "1"), "1");
    EXPECT_EQ(vecGetSonValue(r, "TWICE", "x"), "two");
    EXPECT_EQ(vecGetSonValue(r, "CrLf", ""), "a\r\nb");
    EXPECT_EQ(vecGetSonValue(r, "LoneCr", ""), "a\rb");
    EXPECT_EQ(vecGetSonValue(r, "Blank", ""), " ");
    EXPECT_EQ(vecGetSonValue(r, "Cjk", ""), QStringLiteral("中文<&>"));
    QStringList readBack;
    vecGetSonStrList(vecFindNode(r, "list"), "Item", &readBack);
    EXPECT_EQ(readBack, items.mid(0, 20));
    EXPECT_TRUE(vecFindNode(r, "/Root/List"));
    EXPECT_EQ(XmlToBytes(back), text); // serialize -> parse -> serialize is stable

    QList<Length> lengths{125000, -1, 0};
    pugi::xml_node cl = root.append_child("Lengths");
    vecSetSonCurrList(cl, "Item", &lengths);
    cl.append_child("Item").text().set("x");
    QList<Length> readLengths;
    vecGetSonCurrList(cl, "Item", &readLengths);
    EXPECT_EQ(readLengths, (QList<Length>{125000, -1, 0, 0}));

    EXPECT_EQ(vecGetSonInt(r, "Missing", 1, 0), 1);
    EXPECT_EQ(vecGetSonInt(r, "Empty", 1, 0), 0);
    EXPECT_EQ(vecGetSonInt(r, "Twice", 1, 7), 7);
}

TEST(HelperPubXml, MalformedDocumentsNeverThrow)
{
    pugi::xml_document doc;
    EXPECT_FALSE(ParseXml(doc, "<Root><A>1</A><B>"));
    EXPECT_FALSE(ParseXml(doc, ""));
    EXPECT_FALSE(ParseXml(doc, "\xFF\xFE garbage"));
    EXPECT_EQ(vecGetSonValue(doc.document_element(), "A", "d"), "d");
}
