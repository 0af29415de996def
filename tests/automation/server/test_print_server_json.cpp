// The order-keeping JSON reader of print-server requests, the test that
// tells when a request that arrives in pieces is complete, and the writer of
// replies.
#include "automation/server/UPrintServerJson.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace
{

// Joins the members as Name=Value with '|' between them, so a single comparison checks names,
// values, order and duplicates together; for example {a,1},{b,x} gives "a=1|b=x", and no members
// give an empty string.
QString Members(const std::vector<TJsonMember> &m)
{
    QStringList out;
    for (const TJsonMember &x : m)
        out << x.Name + '=' + x.Value;
    return out.join(u'|');
}

} // namespace

// Members keep their text order, and the repeated "z" comes out twice. Numbers keep their source
// text, so -1.5e3 is not turned into -1500 and the 30-digit integer stays whole. Strings lose
// their quotes and escapes. Nested objects and arrays come back as compact text, with the escape
// inside their strings left as written.
TEST(PrintServerJson, MembersInTextOrderWithValuesAsText)
{
    std::vector<TJsonMember> m;
    ASSERT_TRUE(ParseJsonObject(
        QStringLiteral(R"( {"z":"x", "b" : 5,"c":-1.5e3,"d":true,"e":null,)"
                       R"("f":{ "g" : [1, 2 ,{"h":"i\n"}] },"big":123456789012345678901234567890,)"
                       R"("z":"y","empty":"","arr":[ ]} )"),
        m));
    // An empty string gives "empty=" and an empty array gives "[]"; the spaces inside "[ ]" and
    // around members are dropped.
    EXPECT_EQ(Members(m), QStringLiteral(R"(z=x|b=5|c=-1.5e3|d=true|e=null|f={"g":[1,2,{"h":"i\n"}]}|)"
                                         R"(big=123456789012345678901234567890|z=y|empty=|arr=[])"));
}

TEST(PrintServerJson, StringEscapes)
{
    // An empty expected value marks a refusal, so no case here can expect a successful empty
    // string.
    struct Case {
        const char *json;
        QString value; // empty: refused
    } cases[] = {
        {R"({"a":"\u4e2d\"\\\/\b\f\n\r\t"})", QStringLiteral("中\"\\/\b\f\n\r\t")},
        {R"({"a":"\ud83d\ude00"})", QStringLiteral("😀")},
        {"{\"a\":\"中文 raw\"}", QStringLiteral("中文 raw")},
        {"{\"a\":\"tab\tand\r\nbreak\"}",
         QStringLiteral("tab\tand\r\nbreak")},  // hand-made requests carry them
        {R"({"a":"\ud83d"})", QString()},       // lone high surrogate
        {R"({"a":"\ude00"})", QString()},       // lone low surrogate
        {R"({"a":"\ud83d\u0041"})", QString()}, // high surrogate without its low one
        {R"({"a":"\x41"})", QString()},
        {R"({"a":"\u12"})", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<TJsonMember> m;
        const bool ok = ParseJsonObject(QString::fromUtf8(c.json), m);
        // The parse must succeed exactly when a value is expected, and a success must give the
        // single member "a".
        EXPECT_EQ(ok, !c.value.isEmpty());
        if (ok) {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].Value, c.value);
        }
    }
}

// Each text must both fail and leave the output vector empty. Numbers follow the strict grammar,
// so 01, 1., .5, +1 and 1e are refused. Trailing text after the closing brace is refused, as are a
// missing brace and an unclosed string.
TEST(PrintServerJson, MalformedTextIsRefused)
{
    const char *bad[] = {"",
                         "{",
                         "}",
                         "{]",
                         "[1]",
                         "\"a\"",
                         R"({"a"})",
                         R"({"a":1,})",
                         R"({,"a":1})",
                         R"({a:1})",
                         R"({'a':1})",
                         R"({"a":01})",
                         R"({"a":1.})",
                         R"({"a":.5})",
                         R"({"a":+1})",
                         R"({"a":1e})",
                         R"({"a":tru})",
                         R"({"a":nul})",
                         R"({"a":[1,]})",
                         R"({"a":[1 2]})",
                         R"({"a":{"b"}})",
                         R"({"a":"x"} x)",
                         R"({"a":"x"}})",
                         R"({"a":"x")",
                         R"({"a":"x)"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        std::vector<TJsonMember> m;
        EXPECT_FALSE(ParseJsonObject(QString::fromUtf8(text), m));
        EXPECT_TRUE(m.empty());
    }
    // The empty object is accepted with no members, so an empty result alone does not mean a
    // failure.
    std::vector<TJsonMember> m;
    EXPECT_TRUE(ParseJsonObject(QStringLiteral("{}"), m));
    EXPECT_TRUE(m.empty());
}

TEST(PrintServerJson, ReadInStepsTheMembersAreThoseOfOneReading)
{
    struct Case {
        const char *json;
        const char *members; // nullptr: refused
    } cases[] = {
        {R"( {"a":1, "b" : {"c":[1,2]} ,"a":"x"} )", R"(a=1|b={"c":[1,2]}|a=x)"},
        {"{}", ""},
        {R"({"a":1,"b":2,"c":3})", "a=1|b=2|c=3"},
        // a fault after members already read, and after the object
        {R"({"a":1,"b":2,"c":})", nullptr},
        {R"({"a":1,"b":2} x)", nullptr},
        {R"([1])", nullptr},
    };
    for (const Case &c : cases) {
        // A step of 1000 is larger than every case here, so the whole object is read in one call.
        for (const qsizetype perStep : {1, 2, 1000}) {
            SCOPED_TRACE(std::string(c.json) + " by " + std::to_string(perStep));
            TJsonObjectReader reader(QString::fromUtf8(c.json));
            std::vector<TJsonMember> m;
            int steps = 0;
            TJsonObjectReader::TState state;
            // Only jrMore steps must hold exactly steps*perStep members. For "a,b,c" by 2: the
            // first call gives 2 members (jrMore, 2 == 1*2), and the second adds 1 and returns
            // jrDone, which ends the loop before the check.
            while ((state = reader.Read(m, perStep)) == TJsonObjectReader::jrMore) {
                ++steps;
                ASSERT_EQ(qsizetype(m.size()), steps * perStep); // a step reads no more than asked
            }
            // the end stays where it is
            EXPECT_EQ(reader.Read(m, perStep), state);
            // A fault after members were already read, text after the object, or a top-level array
            // all end in jrBad at every step size. For these cases the members appended before the
            // fault are not checked.
            ASSERT_EQ(state, c.members ? TJsonObjectReader::jrDone : TJsonObjectReader::jrBad);
            if (c.members) {
                EXPECT_EQ(Members(m), QString::fromUtf8(c.members));
            }
        }
    }
}

TEST(PrintServerJson, NestingIsBounded)
{
    // the object itself counts as the first level
    auto nested = [](int arrays) {
        // nested(n) builds {"a": followed by n '[', n ']' and }. Its depth is n+1, because the
        // object counts as the first level.
        return QStringLiteral("{\"a\":") + QString(arrays, u'[') + QString(arrays, u']') + u'}';
    };
    std::vector<TJsonMember> m;
    EXPECT_TRUE(ParseJsonObject(nested(kJsonMaxDepth - 1), m));
    EXPECT_FALSE(ParseJsonObject(nested(kJsonMaxDepth), m));
    // far deeper than any stack allows is refused, not a crash
    EXPECT_FALSE(ParseJsonObject(nested(200000), m));
}

// Feed receives the whole text received so far each time, not only the new piece. End() is the
// byte count up to and including the closing brace. For example, {"a":"} + " + } is {"a":"}"}, 9
// bytes; {"x":{"a":1} (12) plus ,"FILE_NAME":""} (16) gives 28; a BOM (3) plus {} gives 5.
// Trailing whitespace after the brace is not counted.
TEST(PrintServerJson, ARequestIsCompleteWhenItsObjectIs)
{
    using S = TJsonObjectScanner;
    struct Case {
        std::vector<const char *> pieces;
        S::TState state;
        qsizetype end;
    } cases[] = {
        // a brace inside a string ends nothing
        {{R"({"a":"})", "\"", "}"}, S::jsComplete, 9},
        {{R"({"a":"\"})", "\"}"}, S::jsComplete, 11},
        {{R"({"a":"\\"})"}, S::jsComplete, 10},
        // the text so far ends with "}" after a nested object
        {{R"({"x":{"a":1})", R"(,"FILE_NAME":""})"}, S::jsComplete, 28},
        {{R"({"x":{"a":1})"}, S::jsNeedMore, 0},
        {{"  \r\n", "{}", "\n"}, S::jsComplete, 6},
        {{"\xEF", "\xBB\xBF{}"}, S::jsComplete, 5},
        {{"hello"}, S::jsNotObject, 0},
        {{"[1]"}, S::jsNotObject, 0},
        {{"\xEF\xBB"}, S::jsNeedMore, 0},
        {{R"({"a":[{]})"}, S::jsNeedMore, 0}, // unbalanced: waits (and the parse refuses it later)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QByteArray(c.pieces.front()).toStdString());
        // in the given pieces, and byte by byte
        for (bool bytewise : {false, true}) {
            S scanner;
            QByteArray all;
            for (const char *p : c.pieces) {
                if (bytewise) {
                    for (const char ch : QByteArray(p)) {
                        all += ch;
                        scanner.Feed(all);
                    }
                } else {
                    all += p;
                    scanner.Feed(all);
                }
            }
            EXPECT_EQ(scanner.State(), c.state);
            if (c.state == S::jsComplete) {
                EXPECT_EQ(scanner.End(), c.end);
            }
        }
    }
}

TEST(PrintServerJson, RepliesQuoteOnlyWhatTheyMust)
{
    EXPECT_EQ(JsonQuote(QStringLiteral("a\"b\\c/中")), QStringLiteral("\"a\\\"b\\\\c/中\""));
    EXPECT_EQ(JsonQuote(QStringLiteral("\x01\n\t")), QStringLiteral("\"\\u0001\\n\\t\""));
    EXPECT_EQ(JsonQuote(QStringLiteral("😀")), QStringLiteral("\"😀\""));
    QString lone;
    lone += QChar(0xD83D);
    EXPECT_EQ(JsonQuote(lone), QStringLiteral("\"\\ud83d\""));
    // what the writer writes, the reader reads back
    const QString tricky = QStringLiteral("x\"\\\x02\r\n😀中");
    std::vector<TJsonMember> m;
    // The quoted key and value are wrapped into an object, and the value must parse back to the
    // original text, control characters and surrogate pair included.
    ASSERT_TRUE(ParseJsonObject(u'{' + JsonQuote(QStringLiteral("k")) + u':' + JsonQuote(tricky) + u'}', m));
    EXPECT_EQ(m[0].Value, tricky);
}
