// The print server's protocol through real sockets on 127.0.0.1: every reply,
// the members and their edge cases, printing to the "PDF" printer and the
// label file saved back.
#include "automation/server/ServerKit.h"

#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar2D.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using srvkit::Q;
using srvkit::ReadAll;
using srvkit::TServerFixture;

namespace
{
constexpr Length mm = kLengthPerMm;
} // namespace

TEST(PrintServer, PrintsSetsParametersAdvancesCountersAndSavesTheLabel)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    EXPECT_EQ(f.AskFile(file, R"("P_P1":"hello","PRINT_COUNT":"3")"), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.LastJobCodes(), (QStringList{"hello-A0001Z", "hello-A0002Z", "hello-A0003Z"}));
    const auto doc = f.Load(file);
    EXPECT_EQ(doc->SNs()[0]->ValueCur, "4");
    EXPECT_EQ(doc->Paras()[0]->Value, "hello");
    // the designer learns the file changed on disk
    EXPECT_EQ(f.Main.Changed, QStringList{QFileInfo(file).absoluteFilePath()});
    // the log of the request, in order
    const QStringList expected{"客户端127.0.0.1连接",
                               "idServerExecute start--------------------",
                               QStringLiteral("收到127.0.0.1:{\"FILE_NAME\":") + Q(file) +
                                   R"(,"P_P1":"hello","PRINT_COUNT":"3"})",
                               "FILE_NAME:" + file,
                               "P_P1:hello",
                               "PRINT_COUNT:3",
                               "开始打印",
                               "OK,打印完成",
                               "idServerExecute end--------------------",
                               "客户端127.0.0.1断开"};
    ASSERT_TRUE(srvkit::WaitFor([&] { return f.Log.size() >= expected.size(); }, 30000));
    EXPECT_EQ(f.Log, expected);
}

TEST(PrintServer, RepliesOfTheProtocol)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    const QByteArray fileMember = "\"FILE_NAME\":" + Q(file);
    struct Case {
        QByteArray request;
        QString reply;
    } cases[] = {
        {"hello", "NG,数据格式不正确"},
        // bytes that are no UTF-8 would print replacement characters
        {"{" + fileMember + ",\"P_P1\":\"\xff\xfe\"}", "NG,数据格式不正确"},
        {"[1]", "NG,数据格式不正确"},
        {R"({"FILE_NAME":})", "NG,数据格式不正确"},
        {R"({"file_name":"a.mpt"})", "NG,FILE_NAME为空"},
        {"{}", "NG,FILE_NAME为空"},
        {"{" + fileMember + R"(,"PARA_GET":""})",
         R"(OK,{"paras":[{"name":"P1","value":"x"},{"name":"名","value":"值"}]})"},
        // members take effect in the order of the text
        {"{" + fileMember + R"(,"P_P1":"a\"b","PARA_GET":1})",
         R"(OK,{"paras":[{"name":"P1","value":"a\"b"},{"name":"名","value":"值"}]})"},
        {"{" + fileMember + R"(,"PARA_GET":1,"P_P1":"a"})",
         R"(OK,{"paras":[{"name":"P1","value":"x"},{"name":"名","value":"值"}]})"},
        {"{" + fileMember + R"(,"SN_GET_SN1":""})", "OK,1,A0001Z"},
        {"{" + fileMember + R"(,"SN_GET_SN2":""})", R"(NG,序列号 "SN2" 不存在!)"},
        {"{" + fileMember + R"(,"SN_SET_SN2":"5"})", R"(NG,序列号 "SN2" 不存在!)"},
        {"{" + fileMember + R"(,"P_NoSuch":"1"})", "NG,参数 [NoSuch] 不存在!"},
        {"{" + fileMember + R"(,"PRINTER_NAME":"No Such Printer"})", "NG,Printer not found!"},
        {R"({"FILE_NAME":"/nonexistent/a.mpt;b.mpt"})", "NG,文件 /nonexistent/a.mpt;b.mpt 不存在"},
        // an empty list prints nothing and is done
        {R"({"FILE_NAME":""})", "OK,打印完成"},
        // the empty name before ";" is a name, and no label file
        {R"({"FILE_NAME":";"})", "NG,文件  不是文件简称，也不是.mpt标签文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        EXPECT_EQ(f.Ask(c.request), c.reply);
    }
    EXPECT_TRUE(f.PdfFiles().isEmpty()); // none of these printed
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, "1");
}

TEST(PrintServer, SerialValuesAreSetCheckedAndSaved)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    EXPECT_EQ(f.AskFile(file, R"("SN_SET_SN1":"25")"), QStringLiteral("OK,25,A0025Z"));
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, "25");
    EXPECT_EQ(f.AskFile(file, R"("SN_GET_SN1":0)"), QStringLiteral("OK,25,A0025Z"));
    EXPECT_TRUE(f.PdfFiles().isEmpty());

    // the rules, in their order, by style, step and bounds
    struct Case {
        int style;
        QString chars;
        int step;
        QString first, last;
        int len;
        QString value;
        QString reply; // empty: accepted
    } cases[] = {
        {0, "", 1, "1", "9999", 4, "", "序列号不能为空"},
        {0, "", 1, "1", "9999", 4, "12a", "序列号存在不合法字符"},
        {1, "", 1, "0", "FFFF", 4, "1f", "序列号存在不合法字符"}, // lower case is no hexadecimal digit here
        {1, "", 1, "0", "FFFF", 4, "1F", ""},
        {3, "", 1, "0", "ZZZ", 3, "1O", "序列号存在不合法字符"}, // no I or O
        {2, "", 1, "0", "ZZZ", 3, "1O", ""},
        {0, "", 1, "10", "99", 4, "9", "序列号超出范围"},
        {0, "", 1, "10", "99", 4, "100", "序列号超出范围"},
        {0, "", 1, "10", "99", 4, "0099", ""}, // leading zeros are no digits
        {0, "", -1, "99", "10", 4, "100", "序列号超出范围"},
        {0, "", -1, "99", "10", 4, "50", ""},
        {0, "", 0, "10", "99", 4, "5", ""}, // a step of 0 checks no range
        {0, "", 1, "1", "99999", 4, "12345", "序列号长度太长"},
        {0, "", 0, "1", "9", 2, "123", "序列号长度太长"},
        // a custom alphabet compares by its own digit order, not by collation
        {4, "ZYX", 1, "Y", "XZ", 3, "X", ""},
        {4, "ZYX", 1, "Y", "XZ", 3, "XY", "序列号超出范围"},
        {5, "", 1, "1", "9", 3, "1", "序列号存在不合法字符"}, // an unknown style has no alphabet
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.style).arg(c.step).arg(c.value).toStdString());
        auto doc = srvkit::MakeLabel();
        TLabelSN &sn = *doc->SNs()[0];
        sn.Style = c.style;
        sn.CharsUsed = c.chars;
        sn.ValueStep = c.step;
        sn.ValueFirst = c.first;
        sn.ValueLast = c.last;
        sn.ValueCur = c.first;
        sn.SNLen = c.len;
        const QString one = f.Save(*doc, QStringLiteral("sn.mpt"));
        const QString reply = f.AskFile(one, "\"SN_SET_SN1\":" + Q(c.value));
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(reply.startsWith(QStringLiteral("OK,") + c.value + u',')) << reply.toStdString();
            EXPECT_EQ(f.Load(one)->SNs()[0]->ValueCur, c.value);
        } else {
            EXPECT_EQ(reply, QStringLiteral("NG,") + c.reply);
            EXPECT_EQ(f.Load(one)->SNs()[0]->ValueCur, c.first);
        }
    }
}

TEST(PrintServer, SettingACounterTheLabelDoesNotUseIsNotSaved)
{
    TServerFixture f;
    auto doc = srvkit::MakeLabel();
    doc->Items().front()->SetText(QStringLiteral("[#%P1%#]")); // no counter in use
    const QString file = f.Save(*doc);
    const QByteArray before = ReadAll(file);
    EXPECT_EQ(f.AskFile(file, R"("SN_SET_SN1":"7")"), QStringLiteral("OK,7,A0007Z"));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(f.Main.Changed.isEmpty());
}

TEST(PrintServer, SizesCountsAndCopies)
{
    TServerFixture f;
    struct Case {
        QByteArray members;
        QChar separator;
        Length paperWidth; // what the saved label holds
        int pages;
    } cases[] = {
        {R"("PAPER_WIDTH":2)", u'.', 34 * mm, 1},     // exactly 2 mm is ignored
        {R"("PAPER_WIDTH":2.5)", u'.', 25000, 1},     // a JSON number
        {R"("PAPER_WIDTH":"abc")", u'.', 34 * mm, 1}, // no number
        {R"("PAPER_WIDTH":"-40")", u'.', 34 * mm, 1},
        {R"("PAPER_WIDTH":"40,5")", u',', 405000, 1}, // the user's separator
        {R"("PAPER_WIDTH":40.5)", u',', 405000, 1},   // and the point, always
        {R"("PAPER_WIDTH":"40,5")", u'.', 34 * mm, 1},
        {R"("PRINT_REPEAT":"x")", u'.', 34 * mm, 1}, // no integer: one copy
        {R"("PRINT_REPEAT":2.5)", u'.', 34 * mm, 1},
        {R"("PRINT_COUNT":3)", u'.', 34 * mm, 3}, // the JSON number 3
        {R"("PRINT_COUNT":"2","PRINT_REPEAT":"2")", u'.', 34 * mm, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members.toStdString());
        testkit::ScopedDecimalSeparator sep(c.separator);
        const QString file = f.SaveDefault();
        ASSERT_EQ(f.AskFile(file, c.members), QStringLiteral("OK,打印完成"));
        EXPECT_EQ(f.Load(file)->PaperWidth(), c.paperWidth);
        EXPECT_EQ(TServerFixture::Pages(f.Engine->JobPrinter().LastPdfFile()).size(), size_t(c.pages));
    }
    // label and paper sizes all reach the saved label
    const QString file = f.SaveDefault();
    ASSERT_EQ(f.AskFile(file, R"("PAPER_HEIGHT":"30","LABEL_WIDTH":"28.25","LABEL_HEIGHT":19)"),
              QStringLiteral("OK,打印完成"));
    const auto doc = f.Load(file);
    EXPECT_EQ(doc->PaperHeight(), 30 * mm);
    EXPECT_EQ(doc->Width(), 282500);
    EXPECT_EQ(doc->Height(), 19 * mm);
    // copies of one record carry the same counter value
    ASSERT_EQ(f.AskFile(file, R"("PRINT_REPEAT":"2")"), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.LastJobCodes(), (QStringList{"x-A0002Z", "x-A0002Z"}));
}

TEST(PrintServer, MemberNamesCountWithTheirCase)
{
    TServerFixture f;
    const QString file = f.SaveDefault();
    EXPECT_EQ(f.AskFile(file, R"("p_P1":"ignored","print_count":"3")"), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.LastJobCodes(), QStringList{"x-A0001Z"});
}

TEST(PrintServer, TheDefaultPrinterNeedsAName)
{
    TServerFixture f;
    auto doc = srvkit::MakeLabel();
    doc->SetIsDefPrinter(true);
    doc->SetPrinterName(QString());
    const QString file = f.Save(*doc);
    EXPECT_EQ(f.AskFile(file), QStringLiteral("NG,Printer not found!"));
    EXPECT_EQ(f.AskFile(file, R"("PRINTER_NAME":"PDF")"), QStringLiteral("OK,打印完成"));
    const auto saved = f.Load(file);
    EXPECT_FALSE(saved->IsDefPrinter());
    EXPECT_EQ(saved->PrinterName(), "PDF");
}

TEST(PrintServer, EveryMemberAppliesToEachFile)
{
    TServerFixture f;
    const QString a = f.SaveDefault(QStringLiteral("a.mpt"));
    auto doc = srvkit::MakeLabel();
    doc->Paras()[0]->Value = QStringLiteral("second");
    doc->SNs()[0]->ValueCur = QStringLiteral("50");
    const QString b = f.Save(*doc, QStringLiteral("b.mpt"));
    // a ";" at the end adds no name
    EXPECT_EQ(f.AskFile(a + ';' + b + ';', R"("PRINT_COUNT":"2")"), QStringLiteral("OK,打印完成"));
    ASSERT_EQ(f.PdfFiles().size(), 2);
    EXPECT_EQ(f.LastJobCodes(), (QStringList{"second-A0050Z", "second-A0051Z"}));
    EXPECT_EQ(f.Load(a)->SNs()[0]->ValueCur, "3");
    EXPECT_EQ(f.Load(b)->SNs()[0]->ValueCur, "52");
    // the parameter list answers for the first file and prints nothing
    EXPECT_EQ(f.AskFile(b + ';' + a, R"("PARA_GET":"")"),
              QStringLiteral(R"(OK,{"paras":[{"name":"P1","value":"second"},{"name":"名","value":"值"}]})"));
    EXPECT_EQ(f.PdfFiles().size(), 2);
    // a missing file after a printed one: the first stays printed and saved
    EXPECT_EQ(f.AskFile(a + ";missing.mpt"),
              QStringLiteral("NG,文件 ") + a + QStringLiteral(";missing.mpt 不存在"));
    EXPECT_EQ(f.PdfFiles().size(), 3);
    EXPECT_EQ(f.Load(a)->SNs()[0]->ValueCur, "4");
}

TEST(PrintServer, ALabelWithoutParametersListsNone)
{
    TServerFixture f;
    auto doc = srvkit::MakeLabel();
    doc->Paras().clear();
    doc->Items().front()->SetText(QStringLiteral("[#&SN1&#]"));
    const QString file = f.Save(*doc);
    EXPECT_EQ(f.AskFile(file, R"("PARA_GET":null)"), QStringLiteral(R"(OK,{"paras":[]})"));
}

TEST(PrintServer, ShortNamesAndRelativeNames)
{
    TServerFixture f;
    const QString file = f.SaveDefault(QStringLiteral("short.mpt"));
    f.Set->PathItems.emplace_back(QStringLiteral("box"), file);
    f.Set->WriteSetting(); // each request reads the settings file again
    EXPECT_EQ(f.AskFile(QStringLiteral("box"), R"("P_P1":"s")"), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.LastJobCodes(), QStringList{"s-A0001Z"});
    // a name of no short name is taken as a file name: only a label file
    EXPECT_EQ(f.AskFile(QStringLiteral("Box")),
              QStringLiteral("NG,文件 Box 不是文件简称，也不是.mpt标签文件"));
    // relative to the current folder
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f.Labels.path());
    const QString reply = f.AskFile(QStringLiteral("short.mpt"));
    QDir::setCurrent(cwd);
    EXPECT_EQ(reply, QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.Load(file)->SNs()[0]->ValueCur, "3");
}

TEST(PrintServer, EachLabelKeepsItsOwnDataTable)
{
    TServerFixture f;
    auto doc = srvkit::MakeLabel();
    doc->Items().front()->SetText(QStringLiteral("[#(field1)#]"));
    TDataTable &t = doc->MemTable();
    for (const char *v : {"R1", "R2", "R3"})
        t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(QString::fromLatin1(v)));
    const QString a = f.Save(*doc, QStringLiteral("a.mpt"));
    TDataTable &t2 = doc->MemTable();
    for (int r = 0; r < t2.Count(); ++r)
        t2.SetValue(r, QStringLiteral("field1"), TDataValue(QStringLiteral("B%1").arg(r + 1)));
    const QString b = f.Save(*doc, QStringLiteral("b.mpt"));
    EXPECT_EQ(f.AskFile(a + ';' + b, R"("PRINT_COUNT":"2")"), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(f.LastJobCodes(), (QStringList{"B1", "B2"}));
    for (const QString &file : {a, b}) {
        SCOPED_TRACE(file.toStdString());
        const auto saved = f.Load(file);
        TDataTable &st = saved->MemTable();
        ASSERT_EQ(st.Count(), 3);
        const int cnt = st.FieldIndex(QStringLiteral("print_cnt"));
        EXPECT_EQ(st.Value(0, cnt).AsInteger(), 1);
        EXPECT_EQ(st.Value(1, cnt).AsInteger(), 1);
        EXPECT_TRUE(st.Value(2, cnt).IsNull());
    }
    // the designer's document is not touched
    TDataTable &own = doc->MemTable();
    EXPECT_TRUE(own.Value(0, own.FieldIndex(QStringLiteral("print_cnt"))).IsNull());
}
