// The placeholder pickers through the dialog hook: what each routine returns
// for a choice, for Cancel and for an empty list; the SQL field picker against
// the MariaDB test server and an unreachable one; the GS1 and code-page tables.
#include "automation/pickers/UAddAI.h"
#include "automation/pickers/UAddDateTime.h"
#include "automation/pickers/UAddSysVar.h"
#include "automation/pickers/UCodePageSelect.h"
#include "automation/pickers/UControlCharSelect.h"
#include "automation/pickers/ULabelExpSelect.h"
#include "automation/pickers/UParaSelect.h"
#include "automation/pickers/UPickers.h"
#include "automation/pickers/USNSelect.h"
#include "automation/pickers/USqlFieldSelect.h"
#include "automation/pickers/UTableFieldSelect.h"
#include "automation/pickers/UTxtFieldSelect.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformCodePage.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Chooses the grid row whose field holds the value and presses OK.
std::function<int(QDialog &)> ChooseRow(const QString &field, const QString &value)
{
    // The answer rejects any dialog that is not a TFmGridPicker, so a stray dialog does not count
    // as a choice.
    return [field, value](QDialog &dlg) {
        auto *form = dynamic_cast<TFmGridPicker *>(&dlg);
        if (!form)
            return int(QDialog::Rejected);
        // Looks for the first memData row whose field equals the value, makes it the grid's
        // current row and clicks OK, returning the result OK set.
        for (int r = 0; r < form->memData->RecordCount(); ++r)
            if (form->memData->Value(r, field) == value) {
                form->grid->SetCurrentRow(r);
                form->btOK->click();
                return dlg.result();
            }
        // No matching row fails the test and rejects the dialog.
        ADD_FAILURE() << "no row " << field.toStdString() << "=" << value.toStdString();
        return int(QDialog::Rejected);
    };
}

// Presses OK on whatever the dialog shows.
int PressOK(QDialog &dlg)
{
    // Finds OK by its object name, so this works for any dialog with a btOK button.
    dlg.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    return dlg.result();
}

// The resources folder two levels above TEST_DATA_DIR, with a trailing slash so file names can be
// appended directly.
QString ResourcesDir() { return QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources")) + u'/'; }

} // namespace

// Each routine, answered with Rejected, returns Cancelled with empty text. Shown counts one dialog
// per routine, so no routine gives up before showing its dialog.
TEST(Pickers, CancelInEveryPickerGivesNothing)
{
    TLabelPrint doc;
    // One parameter, so the parameter picker has a row to show.
    doc.Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("P1"), QStringLiteral("v")));
    testkit::ScopedDialogs cancel(QDialog::Rejected);
    // SelectCodePage sits in this list too, though its text is a number rather than a placeholder.
    const std::vector<std::function<TPickResult()>> routines = {
        [&] { return SelectParaName(&doc); }, [&] { return SelectParaTag(&doc); },
        [&] { return SelectSNTag(&doc); },    [&] { return SelectExpTag(&doc); },
        [] { return SelectControlCharTag(); }, [] { return SelectDateTimeTag(); },
        [] { return SelectSysVarTag(); },     [] { return SelectTxtFieldTag(); },
        [] { return SelectTableFieldTag(); }, [] { return SelectGs1AITag(); },
        [] { return SelectCodePage(); },
    };
    for (size_t i = 0; i < routines.size(); ++i) {
        const TPickResult r = routines[i]();
        EXPECT_TRUE(r.Cancelled) << i;
        EXPECT_TRUE(r.Text.isEmpty()) << i;
    }
    EXPECT_EQ(cancel.Shown.size(), int(routines.size()));
}

// Each grid picker wraps the chosen name in its own markers: % for parameters, & for serial
// numbers, ? for expressions. SelectParaName returns the bare name.
TEST(Pickers, ListPickersReturnTheChosenNameAsPlaceholder)
{
    TLabelPrint doc;
    doc.Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("P1"), QStringLiteral("one")));
    doc.Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("批号"), QStringLiteral("two")));
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    // ActionEnd 1 is shown in the grid as the looked-up action name checked below, not as the
    // number.
    sn->ActionEnd = 1;
    doc.SNs().push_back(std::move(sn));
    // Three expressions, two of them unnamed; only E1 reaches the grid.
    for (const char *name : {"", "E1", ""}) {
        auto e = std::make_unique<TLabelExp>();
        e->Name = QString::fromUtf8(name);
        e->CacuAction = QStringLiteral("+");
        doc.ExpItems().push_back(std::move(e));
    }
    {
        testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("NAME"), QStringLiteral("批号")));
        EXPECT_EQ(SelectParaTag(&doc).Text, QStringLiteral("[#%批号%#]"));
        EXPECT_EQ(SelectParaName(&doc).Text, QStringLiteral("批号"));
    }
    {
        testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("NAME"), QStringLiteral("SN1")));
        const TPickResult r = SelectSNTag(&doc);
        EXPECT_FALSE(r.Cancelled);
        EXPECT_EQ(r.Text, QStringLiteral("[#&SN1&#]"));
    }
    {
        // the end action shows through its lookup
        TFmSNSelect form;
        form.SetList(&doc.SNs());
        EXPECT_EQ(form.memData->Value(0, QStringLiteral("ActionName")), QStringLiteral("重置为开始值"));
        EXPECT_EQ(form.memData->Value(0, QStringLiteral("ValueLast")), QStringLiteral("999"));
    }
    {
        // an unnamed expression is left out
        TFmLabelExpSelect form;
        form.SetList(&doc.ExpItems());
        ASSERT_EQ(form.memData->RecordCount(), 1);
        EXPECT_EQ(form.memData->Value(0, QStringLiteral("Name")), QStringLiteral("E1"));
        EXPECT_EQ(form.memData->columnCount(), 6) << "the three parameter values stay hidden";
        testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("Name"), QStringLiteral("E1")));
        EXPECT_EQ(SelectExpTag(&doc).Text, QStringLiteral("[#?E1?#]"));
    }
}

// OK on an empty list is not a cancel: it returns the markers around an empty name. SelectExpTag
// with no document does the same.
TEST(Pickers, EmptyListGivesAnEmptyName)
{
    TLabelPrint doc;
    testkit::ScopedDialogs ok(PressOK);
    const TPickResult r = SelectParaTag(&doc);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Text, QStringLiteral("[#%%#]"));
    EXPECT_EQ(SelectExpTag(nullptr).Text, QStringLiteral("[#??#]"));
}

// A double click on a grid row accepts with that row, so row 2 gives CharName "2".
TEST(Pickers, DoubleClickOnTheGridChooses)
{
    TFmControlCharSelect form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect cell = form.grid->visualRect(form.memData->index(2, 0));
    // a double click is a press, a release, then the double click
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.CharName, QStringLiteral("2"));
}

// The field at index 2 is the third field. Without partial read, the position, length and
// from-back settings are ignored. With it, the position follows the name, "B" goes before the
// position when reading from the back, and the length is added only when filled in.
TEST(Pickers, TableFieldPlaceholders)
{
    struct Case {
        bool part, back;
        const char *pos, *len;
        const char *expected;
    };
    const Case cases[] = {
        {false, false, "", "", "[#(Field3)#]"},
        {false, true, "2", "4", "[#(Field3)#]"}, // a partial read not asked for
        {true, false, "2", "", "[#(Field3,2)#]"},
        {true, false, "2", "4", "[#(Field3,2,4)#]"},
        {true, true, "2", "", "[#(Field3,B,2)#]"},
        {true, true, "2", "4", "[#(Field3,B,2,4)#]"},
    };
    for (const Case &c : cases) {
        // The answer takes c by reference; it only runs inside the SelectTableFieldTag call below,
        // while c is alive.
        testkit::ScopedDialogs answer([&](QDialog &dlg) {
            auto &f = static_cast<TFmTableFieldSelect &>(dlg);
            EXPECT_EQ(f.cbFieldName->itemText(2), QStringLiteral("字段3"));
            f.cbFieldName->setCurrentIndex(2);
            f.ckPartRead->setChecked(c.part);
            f.ckFromBack->setChecked(c.back);
            f.txtPos1->setText(QString::fromUtf8(c.pos));
            f.txtLen1->setText(QString::fromUtf8(c.len));
            return PressOK(dlg);
        });
        EXPECT_EQ(SelectTableFieldTag().Text, QString::fromUtf8(c.expected)) << c.expected;
    }

    // a partial read without a position raises its message and returns nothing
    testkit::ScopedDialogs answer([](QDialog &dlg) {
        auto &f = static_cast<TFmTableFieldSelect &>(dlg);
        f.ckPartRead->setChecked(true);
        f.txtLen1->setText(QStringLiteral("4"));
        return PressOK(dlg);
    });
    // The missing-position error comes out of SelectTableFieldTag as an Exception; a normal return
    // fails the test.
    try {
        SelectTableFieldTag();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("请输入读取位置"));
    }
}

// The field combo starts at index 0, and the index goes straight into the placeholder: index 0
// gives [#T0T#] and index 19 gives [#T19T#].
TEST(Pickers, TextFileColumnsCountFromZero)
{
    for (int index : {0, 19}) {
        testkit::ScopedDialogs answer([index](QDialog &dlg) {
            auto &f = static_cast<TFmTxtFieldSelect &>(dlg);
            EXPECT_EQ(f.cbFieldName->currentIndex(), 0) << "the first field is chosen at first";
            f.cbFieldName->setCurrentIndex(index);
            return PressOK(dlg);
        });
        EXPECT_EQ(SelectTxtFieldTag().Text, QStringLiteral("[#T%1T#]").arg(index));
    }
}

TEST(Pickers, ControlCharacters)
{
    TFmControlCharSelect form;
    // Row numbers match codes in the rows checked: row 9 is the tab and row 27 is hex 1B, which is
    // 27.
    ASSERT_EQ(form.memData->RecordCount(), 33);
    EXPECT_EQ(form.memData->Value(9, QStringLiteral("NAME")), QStringLiteral("HT  (TAB)"));
    EXPECT_EQ(form.memData->Value(27, QStringLiteral("VALUE_HEX")), QStringLiteral("1B"));
    testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("NAME"), QStringLiteral("DEL")));
    const TPickResult r = SelectControlCharTag();
    EXPECT_EQ(r.Text, QStringLiteral("[#{127}#]"));
    TLabelPrint doc;
    // The document resolves the picked placeholder to the character itself, here DEL after "a".
    EXPECT_EQ(doc.GetTextValue(QStringLiteral("a") + r.Text, false), QStringLiteral("a\x7f"));
}

TEST(Pickers, DateCodesShowTheirValuesAsTheLabelResolvesThem)
{
    // ScopedClock fixes the time, so each code's shown value is predictable; the first row gives
    // 20241209.
    const QDateTime december(QDate(2024, 12, 9), QTime(8, 5, 7));
    testkit::ScopedClock clock(december);
    TFmAddDateTime form;
    ASSERT_EQ(form.memData->RecordCount(), 26);
    TLabelPrint doc;
    // For every one of the 26 codes, the picker's shown value must equal the document's resolution
    // of [#@code@#], so the picker and the label agree.
    for (int r = 0; r < 26; ++r) {
        const QString code = form.memData->Value(r, QStringLiteral("NAME"));
        EXPECT_EQ(form.memData->Value(r, QStringLiteral("VALUE")),
                  doc.GetTextValue(QStringLiteral("[#@") + code + QStringLiteral("@#]"), false))
            << code.toStdString();
    }
    EXPECT_EQ(form.memData->Value(25, QStringLiteral("NAME")), QStringLiteral("m_AL"));
    // In December m_AL gives "L"; the English remark checked later gives A for January through L
    // for December.
    EXPECT_EQ(form.memData->Value(25, QStringLiteral("VALUE")), QStringLiteral("L"));
    EXPECT_EQ(form.memData->Value(0, QStringLiteral("VALUE")), QStringLiteral("20241209"));
    EXPECT_EQ(form.memData->Value(0, QStringLiteral("REMARK")), QString()) << "no remarks built in";

    testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("NAME"), QStringLiteral("m_AL")));
    EXPECT_EQ(SelectDateTimeTag().Text, QStringLiteral("[#@m_AL@#]"));
}

TEST(Pickers, RemarksComeFromTheLanguageFile)
{
    TGLang lang;
    // With english.txt loaded, the date picker's title, remarks and column headers, the
    // system-variable buttons and the field names (index 19 is Field20) all come from the file.
    ASSERT_TRUE(lang.LoadFile(ResourcesDir() + QStringLiteral("Language/english.txt")));
    TFmAddDateTime date;
    EXPECT_EQ(date.windowTitle(), QStringLiteral("Add Date and Time"));
    EXPECT_EQ(date.memData->Value(25, QStringLiteral("REMARK")), QStringLiteral("Month (A=January … L=December)"));
    EXPECT_EQ(date.memData->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Current value"));
    TFmAddSysVar vars;
    ASSERT_EQ(vars.memData->RecordCount(), 7);
    EXPECT_EQ(vars.memData->Value(6, QStringLiteral("NAME")), QStringLiteral("FUC1"));
    EXPECT_EQ(vars.memData->Value(6, QStringLiteral("REMARK")), QStringLiteral("GS1-128 function character (FNC1)"));
    EXPECT_EQ(vars.btOK->text(), QStringLiteral("OK"));
    TFmTableFieldSelect fields;
    EXPECT_EQ(fields.cbFieldName->itemText(19), QStringLiteral("Field20"));
}

TEST(Pickers, SystemVariables)
{
    TFmAddSysVar form;
    // Without a language file the remark is the built-in text.
    EXPECT_EQ(form.memData->Value(3, QStringLiteral("REMARK")), QStringLiteral("打印的总页数(数据笔数*打印份数"));
    testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("NAME"), QStringLiteral("PageIdx")));
    EXPECT_EQ(SelectSysVarTag().Text, QStringLiteral("[#<PageIdx>#]"));
}

// Picking an identifier inserts [#A…A#] followed by the sample data, plus [#<FUC1>#] after
// variable-length data. Resolving with true turns FUC1 into "&1;". Fixed-length 01 gets no
// separator, and 310n is written with 3 in place of n.
TEST(Pickers, Gs1IdentifierWithSampleAndFnc1)
{
    struct Case {
        const char *ai;
        const char *expected;
        const char *resolvedGs1;
    };
    const Case cases[] = {
        {"10", "[#A10A#]ABC123[#<FUC1>#]", "10ABC123&1;"},
        {"01", "[#A01A#]00000123000017", "0100000123000017"},
        // the decimal digit takes the place of "n"
        {"310n", "[#A3103A#]123456", "3103123456"},
        // variable data, and fixed data outside the predefined lengths
        {"7004", "[#A7004A#]50[#<FUC1>#]", "700450&1;"},
        {"8017", "[#A8017A#]123456789012345675[#<FUC1>#]", "8017123456789012345675&1;"},
        {"9012K", "[#A9012KA#]ORDER4711[#<FUC1>#]", "9012KORDER4711&1;"},
    };
    // One document resolves every case; the picker's output is all that differs.
    TLabelPrint doc;
    for (const Case &c : cases) {
        testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("AI"), QString::fromUtf8(c.ai)));
        const TPickResult r = SelectGs1AITag();
        EXPECT_EQ(r.Text, QString::fromUtf8(c.expected));
        EXPECT_EQ(doc.GetTextValue(r.Text, true), QString::fromUtf8(c.resolvedGs1));
    }
}

TEST(Pickers, Gs1PickerInEnglish)
{
    testkit::ExpectLanguageSections({QStringLiteral("FmAddAI")});
    // ScopedApp with ENGLISH switches the picker's title, buttons, headers and remarks to English.
    testkit::ScopedApp app(QStringLiteral("ENGLISH"));
    TFmAddAI form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select GS1 Application Identifier"));
    EXPECT_EQ(form.btCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.memData->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Sample"));
    // the descriptions in English outside the Chinese interfaces
    EXPECT_EQ(form.memData->Value(1, QStringLiteral("REMARK")), QStringLiteral("Global Trade Item Number (GTIN)"));
}

TEST(Pickers, CodePageChosenAsNumber)
{
    testkit::ScopedDialogs answer(ChooseRow(QStringLiteral("SHORT_NAME"), QStringLiteral("gb2312")));
    // The code-page picker returns the page number, not the name: gb2312 gives 936.
    EXPECT_EQ(SelectCodePage().Text, QStringLiteral("936"));
    TFmCodePageSelect form;
    ASSERT_EQ(form.memData->RecordCount(), 131);
    EXPECT_EQ(form.memData->Value(39, QStringLiteral("CODE_PAGE")), QStringLiteral("1200"));
    EXPECT_EQ(form.memData->Value(39, QStringLiteral("FULL_NAME")), QStringLiteral("Unicode"));
    // a code page without a converter here says so
    int isoJp = 0;
    // The loop stops at 131 rows, and ASSERT_LT stops the test if 50220 is not in the list.
    while (isoJp < 131 && form.memData->Value(isoJp, QStringLiteral("CODE_PAGE")) != u"50220")
        ++isoJp;
    ASSERT_LT(isoJp, 131);
    EXPECT_TRUE(form.memData->data(form.memData->index(isoJp, 0), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("无法转换")));
    // Row 24's tooltip lacks the cannot-convert text that the 50220 row has.
    EXPECT_FALSE(form.memData->data(form.memData->index(24, 0), Qt::ToolTipRole)
                     .toString()
                     .contains(QStringLiteral("无法转换")));
}

// ---- the external database ----------------------------------------------------

TEST(Pickers, SqlFieldsOfTheOpenQueryWhateverTheSettingsSay)
{
    // Runs only when the port variable is set and Qt has the QMYSQL driver; otherwise the test is
    // skipped.
    const QString port = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PORT");
    if (port.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        GTEST_SKIP() << "no MariaDB test server";
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    TdmBarSqlSource source(dm);
    TLabelPrint doc;
    doc.SetSqlSource(&source);
    TLabelSql &sql = doc.LabelSql();
    sql.DriverID = 2;
    // The server is written as host:port, with the host defaulting to 127.0.0.1.
    sql.Server = qEnvironmentVariable("BARLABEL_TEST_MYSQL_HOST", "127.0.0.1") + ":" + port;
    sql.Database = qEnvironmentVariable("BARLABEL_TEST_MYSQL_DATABASE");
    sql.UserName = qEnvironmentVariable("BARLABEL_TEST_MYSQL_USER");
    sql.Password = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PASSWORD");
    // The query is spread over two list entries. The three listed columns show that the entries
    // form one statement.
    sql.SqlRead = {QStringLiteral("select 'Widget' as Name,"), QStringLiteral("42 as Qty, 'x' as 批号")};

    QStringList listed;
    // Each time it runs, the answer records the names the picker listed and then picks Qty.
    testkit::ScopedDialogs answer([&](QDialog &dlg) {
        auto &f = static_cast<TFmSqlFieldSelect &>(dlg);
        listed.clear();
        for (int r = 0; r < f.memData->RecordCount(); ++r)
            listed << f.memData->Value(r, QStringLiteral("NAME"));
        return ChooseRow(QStringLiteral("NAME"), QStringLiteral("Qty"))(dlg);
    });
    EXPECT_EQ(SelectSqlFieldTag(&doc).Text, QStringLiteral("[#$Qty$#]"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("批号")}));
    // The picker leaves the query it opened active.
    EXPECT_TRUE(dm.qrSql.Active()) << "the query stays open for printing";

    // the settings change; the open query is used as it is
    sql.Server = QStringLiteral("127.0.0.1:1");
    // The server now points at port 1 with a different query, yet the picker still lists Name, Qty
    // and 批号 and returns Qty, because it reads the query that is already open.
    sql.SqlRead = {QStringLiteral("select 1 as Other")};
    EXPECT_EQ(SelectSqlFieldName(&doc).Text, QStringLiteral("Qty"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("批号")}));
}

// Nothing answers on port 1 of the local host in this setup. Both SQL routines throw the common
// message without opening any dialog, and the log file gets a line starting "SQL field list: ".
TEST(Pickers, SqlFailuresGiveTheCommonMessageAndLogTheDriversOwn)
{
    testkit::ScopedDataFolder folder;
    TLog log(folder.Path());
    TdmBar dm;
    TdmBarSqlSource source(dm);
    TLabelPrint doc;
    doc.SetSqlSource(&source);
    doc.LabelSql().DriverID = 2;
    doc.LabelSql().Server = QStringLiteral("127.0.0.1:1");
    doc.LabelSql().SqlRead = {QStringLiteral("select 1 as A")};
    testkit::ScopedDialogs answer(PressOK);
    // Both routines share one signature taking the document, so one loop tries each.
    for (auto routine : {&SelectSqlFieldTag, &SelectSqlFieldName}) {
        try {
            routine(&doc);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("无法和数据库建立连接"));
        }
    }
    EXPECT_TRUE(answer.Shown.isEmpty()) << "no dialog without fields";
    QFile file(log.GetFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("SQL field list: ")));

    // a document without a source fails the same way
    TLabelPrint bare;
    // A document with no SQL source, and no document at all, also throw an Exception.
    bare.SetSqlSource(nullptr);
    EXPECT_THROW(SelectSqlFieldTag(&bare), Exception);
    EXPECT_THROW(SelectSqlFieldTag(nullptr), Exception);
}
