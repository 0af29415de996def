// Random and mutated requests against the print server: bad UTF-8, deep
// nesting, huge numbers, truncation, odd member values. Every reply must
// begin "OK," or "NG,", nothing may crash, and the label file must stay a
// label. Most requests go to the request handler directly; a few hundred go
// through sockets on 127.0.0.1, cut into random pieces.
#include "automation/server/ServerKit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

using srvkit::Q;
using srvkit::TServerFixture;

namespace
{

// Builds one request per call from a fixed list of seed requests and a seeded generator; FFile
// must hold the quoted file name before Next can reach HugeNumber.
class TFuzzer
{
public:
    // Next indexes FSeeds without checking its size, so the seed list must not be empty.
    TFuzzer(unsigned seed, QList<QByteArray> seeds) : FRng(seed), FSeeds(std::move(seeds)) {}

    // Returns a value uniform over 0 to n-1, so n must be at least 1; every caller passes a size
    // plus one or a size already known to be non-zero.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }

    QByteArray Next()
    {
        // Eight equal cases: three of eight mutate a seed; random bytes, a truncated seed,
        // nesting, a huge number and an unchanged seed (case 7) get one each.
        switch (Pick(8)) {
        case 0:
            return RandomBytes(Pick(120));
        case 1:
        case 2:
        case 3:
            return Mutate(FSeeds[Pick(int(FSeeds.size()))]);
        case 4: {
            const QByteArray s = FSeeds[Pick(int(FSeeds.size()))];
            // Pick(size + 1) gives 0 to size, so the cut can leave nothing or the whole seed.
            return s.left(Pick(int(s.size()) + 1)); // truncated
        }
        case 5:
            return Nested();
        case 6:
            return HugeNumber();
        default:
            return FSeeds[Pick(int(FSeeds.size()))];
        }
    }

private:
    QByteArray RandomBytes(int n)
    {
        // sizeof counts the terminating NUL, so Pick(sizeof - 1) only ever indexes the printable
        // characters.
        static const char kAlphabet[] = "{}[]\":,\\ abcu0123456789.eE+-_PSNFILE\t\r\n";
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += Pick(3) ? kAlphabet[Pick(int(sizeof kAlphabet) - 1)] : char(Pick(256));
        return out;
    }

    QByteArray Mutate(QByteArray s)
    {
        // bytes that break UTF-8 or the structure
        static const QList<QByteArray> kInserts = {"\xC0",
                                                   "\xFF",
                                                   "\xED\xA0\x80",
                                                   "\xF4\x90\x80\x80",
                                                   "\xE4\xB8",
                                                   "{",
                                                   "}",
                                                   "[",
                                                   "]",
                                                   "\"",
                                                   "\\",
                                                   ",",
                                                   ":",
                                                   "\\u",
                                                   "\\ud800",
                                                   "\x00",
                                                   "\r\n",
                                                   "1e999",
                                                   "-",
                                                   "null"};
        // One to six edits, and the loop stops early once removals have emptied the string.
        const int n = 1 + Pick(6);
        for (int i = 0; i < n && !s.isEmpty(); ++i) {
            // at is always a valid index because s is non-empty here; a removal near the end just
            // takes what is left.
            const int at = Pick(int(s.size()));
            switch (Pick(4)) {
            case 0:
                s[at] = char(Pick(256));
                break;
            case 1:
                s.remove(at, 1 + Pick(4));
                break;
            case 2:
                s.insert(at, kInserts[Pick(int(kInserts.size()))]);
                break;
            default:
                // Copies up to 11 bytes of s, from a random offset, back into s; mid is taken
                // before the insert changes s.
                s.insert(at, s.mid(Pick(int(s.size())), Pick(12)));
                break; // a piece of itself
            }
        }
        return s;
    }

    QByteArray Nested()
    {
        static const int kDepths[] = {10, 62, 63, 64, 65, 1000, 100000};
        const int d = kDepths[Pick(7)];
        // The run of openers is all '[' or all '{', chosen once per call.
        const QByteArray open(d, Pick(2) ? '[' : '{');
        if (open[0] == '[')
            return "{\"FILE_NAME\":\"\",\"a\":" + open + QByteArray(Pick(2) ? d : d / 2, ']') + "}";
        // Object form, e.g. d = 2 gives {"a":{"a":1}}, sometimes with one stray '}' after it.
        return QByteArray("{\"a\":").repeated(d) + "1" + QByteArray(d, '}') + (Pick(2) ? "}" : "");
    }

    QByteArray HugeNumber()
    {
        static const char *kMembers[] = {"PRINT_COUNT",  "PRINT_REPEAT", "PAPER_WIDTH",
                                         "LABEL_HEIGHT", "SN_SET_SN1",   "P_P1"};
        static const char *kNumbers[] = {"1e309",
                                         "-1e309",
                                         "1e-400",
                                         "99999999999999999999999999999999",
                                         "-0",
                                         "0.0000000000000000000001",
                                         "18446744073709551616",
                                         "4.9e-324",
                                         "123456789012345678901234567890e123456789"};
        // FFile goes in verbatim as the member's value, so it must already be quoted; left empty,
        // FILE_NAME would have no value at all.
        return "{\"FILE_NAME\":" + FFile + ",\"" + kMembers[Pick(6)] + "\":" + kNumbers[Pick(9)] + "}";
    }

public:
    QByteArray FFile;

private:
    std::mt19937 FRng;
    QList<QByteArray> FSeeds;
};

// Only the prefix is checked, case-sensitive; the text after it may be anything.
bool Answered(const QString &reply)
{
    return reply.startsWith(QLatin1String("OK,")) || reply.startsWith(QLatin1String("NG,"));
}

} // namespace

TEST(PrintServerFuzz, EveryReplyIsOKOrNGAndTheLabelStaysALabel)
{
    TServerFixture f;
    auto doc = srvkit::MakeLabel();
    doc->SetPrinterName(QStringLiteral("No Such Printer")); // no request may print for minutes
    const QString file = f.Save(*doc, QStringLiteral("fuzz.mpt"));
    // Taken before any request so the reloaded file can be compared with it at the end.
    const int itemCount = int(doc->Items().size());
    // The name box, which several seeds use, is entered in the settings with the saved file's
    // path.
    f.Set->PathItems.emplace_back(QStringLiteral("box"), file);
    f.Set->WriteSetting();
    const QByteArray fm = "\"FILE_NAME\":" + Q(file);
    const QList<QByteArray> seeds = {
        "{" + fm + "}",
        "{" + fm + R"(,"P_P1":"v\u4e2d\n","P_名":"值","PRINT_COUNT":"3","PRINT_REPEAT":2})",
        "{" + fm + R"(,"PARA_GET":"","P_P1":"z"})",
        "{" + fm + R"(,"P_P1":"y","PARA_GET":[1,{"a":null}]})",
        "{" + fm + R"(,"SN_GET_SN1":true})",
        "{" + fm + R"(,"SN_SET_SN1":"17"})",
        "{" + fm + R"(,"P_P1":"\ud83d\ude00","SN_SET_SN1":9998})",
        "{" + fm + R"(,"PAPER_WIDTH":40.5,"PAPER_HEIGHT":"30","LABEL_WIDTH":2.5,"LABEL_HEIGHT":"abc"})",
        "{" + fm + R"(,"PRINTER_NAME":"Nowhere","PRINT_COUNT":2})",
        R"({"FILE_NAME":"box;box","P_P1":"b"})",
        R"({"FILE_NAME":"box","SN_SET_SN1":"5","P_P1":"c"})",
        R"({"FILE_NAME":"","P_P1":1})",
        R"({"FILE_NAME":"a.mpt;;b.mpt;"})",
        R"({"FILE_NAME":{"x":"box"}})",
        R"({"FILE_NAME":["box"]})",
        R"({"FILE_NAME":null,"FILE_NAME":"box"})",
        R"({"file_name":"box"})",
        "\xEF\xBB\xBF{\"FILE_NAME\":\"box\"}",
    };
    // A fixed seed replays the same 4000 requests each run, so the index printed on failure
    // reproduces it.
    TFuzzer fuzz(20261212, seeds);
    fuzz.FFile = Q(file);

    // Requests here bypass sockets entirely and go straight to Serve.
    TPrintServerHandler handler(f.Engine->Texts(), nullptr);
    int ok = 0, ng = 0;
    for (int i = 0; i < 4000; ++i) {
        QByteArray request = fuzz.Next();
        const QString reply = handler.Serve(request, QStringLiteral("127.0.0.1")).Text;
        // The first reply without either prefix stops the test, printing the index, the request
        // and the reply.
        ASSERT_TRUE(Answered(reply)) << i << ": " << request.toStdString() << " -> " << reply.toStdString();
        // The conditional picks which counter the increment applies to.
        ++(reply.startsWith(QLatin1String("OK,")) ? ok : ng);
    }
    EXPECT_GT(ok, 100); // the mutations still reach the members
    EXPECT_GT(ng, 1000);

    // through sockets, in random pieces, many clients at once
    f.Engine->SetReadTimeout(150);
    // clients and rest are parallel: rest[i] holds the unsent tail of the request clients[i]
    // began.
    std::vector<std::unique_ptr<srvkit::TClient>> clients;
    std::vector<QByteArray> rest;
    int answered = 0, requests = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 16; ++i, ++requests) {
            const QByteArray request = fuzz.Next();
            // A cut of 0 sends an empty first piece; a cut of the full size sends everything at
            // once and leaves the tail empty.
            const int cut = fuzz.Pick(int(request.size()) + 1);
            clients.push_back(std::make_unique<srvkit::TClient>(f.Port()));
            clients.back()->Send(request.left(cut));
            rest.push_back(request.mid(cut));
        }
        // A predicate that is never true makes WaitFor a plain pause of its whole timeout before
        // the tails go out.
        srvkit::WaitFor([] { return false; }, 5);
        // A tail is sent only if there is one and the server has not already closed that
        // connection.
        for (size_t i = 0; i < clients.size(); ++i)
            if (!rest[i].isEmpty() && !clients[i]->Closed())
                clients[i]->Send(rest[i]);
        // Every client of the round must be closed within 30000 before replies are read.
        ASSERT_TRUE(srvkit::WaitFor(
            [&] {
                return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return c->Closed(); });
            },
            30000));
        for (const auto &c : clients) {
            EXPECT_TRUE(Answered(c->Reply())) << c->Reply().toStdString();
            // The bool adds as 0 or 1.
            answered += Answered(c->Reply());
        }
        // Cleared each round, so a round has 16 fresh clients and 320 requests go out in all.
        clients.clear();
        rest.clear();
    }
    EXPECT_EQ(answered, requests);

    // the label file is still the label: well-formed, its records and items all there
    TLabelPrint after;
    // The file must still load after every request that may have rewritten it.
    ASSERT_NO_THROW(after.LoadFromFile(file));
    EXPECT_EQ(int(after.Items().size()), itemCount);
    ASSERT_EQ(after.SNs().size(), 1u);
    EXPECT_EQ(after.SNs()[0]->Name, "SN1");
    // Whatever the SN_SET members did, the stored counter must still pass the record's own check.
    EXPECT_TRUE(after.SNs()[0]->CheckSNValue(after.SNs()[0]->ValueCur));
    ASSERT_EQ(after.Paras().size(), 2u);
    EXPECT_EQ(after.Paras()[1]->Name, "名");
    EXPECT_TRUE(f.PdfFiles().isEmpty());
    // No temporary or extra file is left beside the label.
    EXPECT_EQ(QDir(f.Labels.path()).entryList(QDir::Files), QStringList{"fuzz.mpt"});
}
