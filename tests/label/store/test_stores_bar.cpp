// The data module: "vosk.db3" with the shared table and the grid column
// settings, display labels, batch rows, the settings hook.
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/store/test_stores_kit.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {


// Converts a QString for gtest failure messages.
std::string S(const QString &s) { return s.toStdString(); }

// A TLangSource served from a section → key → text hash. A missing section or key returns the
// caller's default. Assigning through operator[] creates the section, so HasSection becomes true
// for it.
class FakeLang : public TLangSource {
public:
    QHash<QString, QHash<QString, QString>> Sections;
    bool HasSection(const QString &section) const override { return Sections.contains(section); }
    QString Text(const QString &section, const QString &key, const QString &def) const override
    {
        return Sections.value(section).value(key, def);
    }
};

// Collects what reaches the application's exception handler.
class ScopedHandler {
public:
    ScopedHandler()
    {
        // Every Exception passed to the application's handler is recorded while this object lives.
        // The destructor clears the handler again, since the lambda holds this.
        plat::SetExceptionHandler([this](const Exception &e) { Messages << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
    QStringList Messages;
};

class ScopedSettings {
public:
    explicit ScopedSettings(TdmBarSettings s)
    {
        // The provider hands TdmBar a copy of the given settings. Each test creates it before
        // constructing TdmBar, and the destructor removes it.
        SetDmBarSettingsProvider([s] { return s; });
    }
    ~ScopedSettings() { SetDmBarSettingsProvider(nullptr); }
};

} // namespace

// Starting from an empty data folder, TdmBar creates vosk.db3 with both tables and reports nothing
// to the handler. It then opens tb1 with ShareData off.
TEST(DmBar, CreatesTheMissingTablesOfVoskDb3)
{
    testkit::ScopedDataFolder folder;
    ScopedHandler handler;
    TdmBar dm;
    EXPECT_TRUE(handler.Messages.isEmpty()) << S(handler.Messages.join('\n'));
    const QString file = plat::DataPath(QStringLiteral("vosk.db3"));
    ASSERT_TRUE(QFileInfo::exists(file));
    RawSqlite raw(file);
    EXPECT_EQ(raw.Column(QStringLiteral("select name from pragma_table_info('tb1')")), TdmBar::DataFieldNames());
    EXPECT_EQ(raw.Column(QStringLiteral("select name from pragma_table_info('ShowSetting')")), TdmBar::ShowFieldNames());
    EXPECT_TRUE(dm.qrData_A.Active());
    EXPECT_EQ(dm.qrData_A.FieldNames(), TdmBar::DataFieldNames());
    EXPECT_EQ(dm.qrData_A.RecordCount(), 0);
    EXPECT_TRUE(dm.TableChosen());
    EXPECT_FALSE(dm.ShareData());
}

TEST(DmBar, KeepsAShippedFileAndChoosesByShareData)
{
    testkit::ScopedDataFolder folder;
    const QString file = plat::DataPath(QStringLiteral("vosk.db3"));
    {
        // The block closes this raw connection before TdmBar opens the file.
        RawSqlite raw(file);
        raw.Exec(TdmBar::CreateTb1Sql());
        // The row already in the file must survive construction and be read back.
        raw.Exec(QStringLiteral("insert into tb1 (id, field1, print_cnt) values (7, '甲', 2)"));
    }
    // ShareData comes from the hook as true. The user name and password are unused here.
    ScopedSettings settings({true, QStringLiteral("sysdba"), QStringLiteral("plumtrove")});
    TdmBar dm;
    EXPECT_TRUE(dm.ShareData());
    ASSERT_EQ(dm.qrData_A.RecordCount(), 1);
    // Field names are matched in any letter case.
    EXPECT_EQ(dm.qrData_A.FieldText(QStringLiteral("FIELD1")), QStringLiteral("甲"));
    EXPECT_EQ(dm.qrData_A.FieldValue(QStringLiteral("print_cnt")).toInt(), 2);
    RawSqlite raw(file);
    // ShowSetting is added next to the kept tb1, exactly once.
    EXPECT_EQ(raw.Column(QStringLiteral("select count(*) from sqlite_master where name = 'ShowSetting'")),
              QStringList{QStringLiteral("1")});
    // ChooseTable(false) turns ShareData off on the same object.
    dm.ChooseTable(false);
    EXPECT_FALSE(dm.ShareData());
}

TEST(DmBar, AShapelessTb1GoesToTheHandlerAndLeavesTheChoiceUnmade)
{
    testkit::ScopedDataFolder folder;
    {
        RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
        // A tb1 with only two columns is reported through the handler as one message naming the
        // first missing field, field2, not thrown. The table stays unchosen and qrData_A closed.
        raw.Exec(QStringLiteral("create table tb1 (id integer, field1 text)"));
    }
    ScopedHandler handler;
    TdmBar dm;
    ASSERT_EQ(handler.Messages.size(), 1);
    EXPECT_EQ(handler.Messages[0], QStringLiteral("tb1: Field 'field2' not found"));
    EXPECT_FALSE(dm.TableChosen());
    EXPECT_FALSE(dm.qrData_A.Active());
}

TEST(DmBar, SharedTableCursorAndEditsReachTheFile)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    TSharedTable &t = dm.qrData_A;
    int scrolls = 0;
    // The callback runs on each move of the current row. Three appends give at least three, and
    // the last appended row stays current.
    t.OnAfterScroll = [&] { ++scrolls; };
    for (int i = 1; i <= 3; ++i)
        t.Append({{QStringLiteral("id"), i}, {QStringLiteral("field1"), QStringLiteral("Row %1").arg(i)}});
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_GE(scrolls, 3);

    t.First();
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_FALSE(t.Eof());
    QStringList walked;
    // Next on the last row sets Eof but leaves RecNo at 3.
    while (!t.Eof()) {
        walked << t.FieldText(QStringLiteral("Field1"));
        t.Next();
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("Row 1"), QStringLiteral("Row 2"), QStringLiteral("Row 3")}));
    EXPECT_EQ(t.RecNo(), 3);

    // Locate matches field names in any case and values ignoring case, "row 2" to "Row 2". Only
    // whole values match, so "row" finds nothing and the position stays at 2.
    EXPECT_TRUE(t.Locate(QStringLiteral("FIELD1"), QStringLiteral("row 2")));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.Locate(QStringLiteral("field1"), QStringLiteral("row")));
    EXPECT_EQ(t.RecNo(), 2);
    // tb1 has field1 to field20 only, so field21 throws.
    EXPECT_THROW(t.FieldValue(QStringLiteral("field21")), EDatabaseError);

    // The print engine's mark of a printed row.
    t.SetFieldValues({{QStringLiteral("print_time"), QStringLiteral("2024-01-02 03:04:05")},
                      {QStringLiteral("PRINT_CNT"), 1}});
    // A name containing quotes is not a known field, so the call throws before anything is
    // written.
    EXPECT_THROW(t.SetFieldValue(QStringLiteral("field1\" = 'x', \"field2"), QStringLiteral("y")), EDatabaseError);
    t.Delete(); // row 2 goes, row 3 becomes current
    EXPECT_EQ(t.FieldText(QStringLiteral("field1")), QStringLiteral("Row 3"));

    RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
    // The file shows row 2 gone with its print mark. "-" stands for a null print_cnt, so rows 1
    // and 3 were never marked.
    EXPECT_EQ(raw.Column(QStringLiteral("select field1 || '|' || ifnull(print_cnt, '-') from tb1 order by rowid")),
              (QStringList{QStringLiteral("Row 1|-"), QStringLiteral("Row 3|-")}));
    // A row added by another connection appears after Refresh, and the position stays at row 2.
    raw.Exec(QStringLiteral("insert into tb1 (id, field1) values (9, 'from elsewhere')"));
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 2);

    // EmptyTable clears the file and the memory table. No row is current, so reading a field
    // throws.
    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.FieldValue(QStringLiteral("field1")), EDatabaseError);
    EXPECT_EQ(raw.Column(QStringLiteral("select count(*) from tb1")), QStringList{QStringLiteral("0")});
}

TEST(DmBar, GridColumnSettingsReadInOrderAndResetPerGrid)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    // The quotes are matched as a plain grid name, so it selects no rows, and resetting it deletes
    // none.
    const QString hostile = QStringLiteral("view1' OR '1'='1");
    {
        RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
        raw.Exec(QStringLiteral("insert into ShowSetting (GRID_NAME, COL_NAME, SHOW_IDX, SHOW_WIDTH) values "
                                "('view1', 'b', 2, 80), ('view1', 'a', 1, 60), ('view2', 'c', 1, 70)"));
    }
    // The first row after opening is 'a' (SHOW_IDX 1), though it was inserted after 'b'.
    dm.ShowOpen(QStringLiteral("view1"));
    ASSERT_EQ(dm.qrShow.RecordCount(), 2);
    EXPECT_EQ(dm.qrShow.FieldText(QStringLiteral("col_name")), QStringLiteral("a"));
    dm.ShowOpen(hostile);
    EXPECT_EQ(dm.qrShow.RecordCount(), 0);
    dm.GridShowDef(hostile);
    // GridShowDef deletes the grid's saved rows: view1 goes, view2 stays.
    dm.GridShowDef(QStringLiteral("view1"));
    RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
    EXPECT_EQ(raw.Column(QStringLiteral("select GRID_NAME from ShowSetting")), QStringList{QStringLiteral("view2")});
}

TEST(DmBar, GenDataInsertsOneValueIntoTheNamedField)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    // The value goes in as plain text, so the second call stores the quotes and semicolons
    // verbatim.
    dm.GenData(QStringLiteral("tb1"), QStringLiteral("field3"), QStringLiteral("A0001"));
    dm.GenData(QStringLiteral("tb1"), QStringLiteral("field3"), QStringLiteral("'); delete from tb1; --"));
    // A field or table name containing SQL is refused with EDatabaseError, and no row is added.
    EXPECT_THROW(dm.GenData(QStringLiteral("tb1"), QStringLiteral("field3) values ('x'); delete from tb1; --"),
                             QStringLiteral("v")),
                 EDatabaseError);
    EXPECT_THROW(dm.GenData(QStringLiteral("tb1 (field1) values ('x'); --"), QStringLiteral("field1"),
                             QStringLiteral("v")),
                 EDatabaseError);
    RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
    // The index is created after the two inserts, so only the later duplicate is refused.
    raw.Exec(QStringLiteral("create unique index u1 on tb1 (field3)"));
    EXPECT_EQ(raw.Column(QStringLiteral("select field3 from tb1 order by rowid")),
              (QStringList{QStringLiteral("A0001"), QStringLiteral("'); delete from tb1; --")}));
    // A refused duplicate names the constraint, as the batch generator looks for.
    try {
        // The duplicate must raise EDatabaseUniqueError carrying SQLite's "UNIQUE constraint"
        // text.
        dm.GenData(QStringLiteral("tb1"), QStringLiteral("field3"), QStringLiteral("A0001"));
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EDatabaseUniqueError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("UNIQUE constraint"))) << e.what();
    }
}

TEST(DmBar, DisplayLabelsFollowTheDmBarSection)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    int changed = 0;
    dm.OnDisplayLabelsChanged = [&] { ++changed; };
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("id")), QStringLiteral("序号"));
    // A field label is a prefix plus the number: "字段" and 20.
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("field20")), QStringLiteral("字段20"));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("print_cnt")), QStringLiteral("打印次数"));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("print_time")), QStringLiteral("打印时间"));
    EXPECT_EQ(dm.ShowDisplayLabel(QStringLiteral("SHOW_IDX")), QStringLiteral("顺序"));
    // GRID_NAME and SHOW_WIDTH_D are hidden in the column grid; COL_CAPTION is shown.
    EXPECT_FALSE(dm.ShowFieldVisible(QStringLiteral("GRID_NAME")));
    EXPECT_FALSE(dm.ShowFieldVisible(QStringLiteral("SHOW_WIDTH_D")));
    EXPECT_TRUE(dm.ShowFieldVisible(QStringLiteral("COL_CAPTION")));

    FakeLang lang;
    dm.UpdateMsg(nullptr);
    lang.Sections[QStringLiteral("Main")][QStringLiteral("ID")] = QStringLiteral("No.");
    // Neither nullptr nor a language without a DmBar section changes a label or fires
    // OnDisplayLabelsChanged.
    dm.UpdateMsg(&lang);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("id")), QStringLiteral("序号"));

    auto &sec = lang.Sections[QStringLiteral("DmBar")];
    sec[QStringLiteral("ID")] = QStringLiteral("No.");
    // "Field" is the prefix for field1 to field20: "Field" + "20" gives "Field20".
    sec[QStringLiteral("Field")] = QStringLiteral("Field");
    sec[QStringLiteral("COL_CAPTION")] = QStringLiteral("Caption");
    // SHOW_IDX keeps its built-in label even when the section sets one, and print_time keeps its
    // own because no key is given.
    sec[QStringLiteral("SHOW_IDX")] = QStringLiteral("ignored");
    dm.UpdateMsg(&lang);
    // One UpdateMsg that applies a DmBar section fires the change callback once.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("id")), QStringLiteral("No."));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("field1")), QStringLiteral("Field1"));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("field20")), QStringLiteral("Field20"));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("print_time")), QStringLiteral("打印时间"));
    EXPECT_EQ(dm.ShowDisplayLabel(QStringLiteral("COL_CAPTION")), QStringLiteral("Caption"));
    EXPECT_EQ(dm.ShowDisplayLabel(QStringLiteral("SHOW_IDX")), QStringLiteral("顺序"));
    EXPECT_EQ(dm.ShowDisplayLabel(QStringLiteral("IS_VISIBLE")), QStringLiteral("显示"));
}

TEST(DmBar, TheExternalConnectionStartsFromTheSettingsAndNeverShowsThePassword)
{
    testkit::ScopedDataFolder folder;
    {
        TdmBar dm;
        // With no hook and no settings file, defaults are used. ToDisplayString masks the password
        // while Value returns it. Value finds "password" as well as "Password".
        EXPECT_EQ(dm.conn.Params.ToDisplayString(),
                  QStringLiteral("DriverID=FB;CharacterSet=UTF8;User_Name=sysdba;Password=*****"));
        EXPECT_EQ(dm.conn.Params.Value(QStringLiteral("password")), QStringLiteral("plumtrove"));
        EXPECT_EQ(dm.conn.QtDriverName(), QStringLiteral("QIBASE"));
    }
    // A password containing ';' and '}' is kept whole and never appears in the display string.
    ScopedSettings settings({false, QStringLiteral("LABELS"), QStringLiteral("s3cr;t}")});
    TdmBar dm;
    EXPECT_EQ(dm.conn.Params.Value(QStringLiteral("User_Name")), QStringLiteral("LABELS"));
    EXPECT_EQ(dm.conn.Params.Value(QStringLiteral("Password")), QStringLiteral("s3cr;t}"));
    EXPECT_FALSE(dm.conn.Params.ToDisplayString().contains(QStringLiteral("s3cr")));
}

TEST(DmBar, UpdateMsgReadsTheLoadedLanguageFile)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    dm.UpdateMsg(); // no language object: nothing changes
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("field3")), QStringLiteral("字段3"));
    TGLang lang;
    ASSERT_TRUE(lang.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/english.txt"))));
    // Without an argument, UpdateMsg picks up the TGLang built above with english.txt loaded.
    dm.UpdateMsg();
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("id")), QStringLiteral("No."));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("field3")), QStringLiteral("Field3"));
    EXPECT_EQ(dm.DisplayLabel(QStringLiteral("print_cnt")), QStringLiteral("Print count"));
    EXPECT_EQ(dm.ShowDisplayLabel(QStringLiteral("SHOW_WIDTH")), QStringLiteral("Display width"));
}

TEST(DmBar, ShareDataComesFromTheSettingsWhenNoHookIsSet)
{
    testkit::ScopedDataFolder folder;
    // With no hook set, TdmBar reads ShareData from this TGSET's settings.
    TGSET gset(folder.Path() + QStringLiteral("Setting.ini"));
    gset.ShareData = true;
    TdmBar dm;
    EXPECT_TRUE(dm.ShareData());
    EXPECT_EQ(dm.conn.Params.Value(QStringLiteral("User_Name")), QStringLiteral("sysdba"));
}

TEST(DmBar, ARowDeletedElsewhereIsNotSilentlyLost)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    dm.qrData_A.Append({{QStringLiteral("field1"), QStringLiteral("a")}});
    // The row is deleted through another connection behind the table's back.
    RawSqlite(plat::DataPath(QStringLiteral("vosk.db3"))).Exec(QStringLiteral("delete from tb1"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                dm.qrData_A.SetFieldValue(QStringLiteral("print_cnt"), 1);
            else
                dm.qrData_A.Delete();
            ADD_FAILURE() << attempt;
        } catch (const EDatabaseError &e) {
            // Both updating and deleting the vanished row must throw with kErrRecordChanged rather
            // than quietly change nothing.
            EXPECT_TRUE(e.Message().contains(QLatin1String(kErrRecordChanged))) << e.what();
        }
    }
}

TEST(DmBar, TheTableInUseIsTheSharedCursorUnderShareData)
{
    testkit::ScopedDataFolder folder;
    {
        RawSqlite raw(plat::DataPath(QStringLiteral("vosk.db3")));
        raw.Exec(TdmBar::CreateTb1Sql());
        // The rows hold nulls, text, a number and an empty string for the cursor checks below.
        raw.Exec(QStringLiteral("insert into tb1 (id, field2, print_cnt, print_time) values "
                                "(1, '一', null, null), (2, 'Two', 3, '2024-01-01 10:00:00'), (3, '', 0, null)"));
    }
    ScopedSettings settings({true, QStringLiteral("sysdba"), QStringLiteral("plumtrove")});
    TdmBar dm;
    int refreshes = 0;
    dm.OnRefreshLabel = [&] { ++refreshes; };
    TDataCursor *cursor = dm.qrS();
    // Under ShareData, qrS hands out the cursor over the shared table.
    ASSERT_EQ(cursor, &dm.qrData_ACursor);
    int scrolls = 0;
    cursor->SetAfterScroll([&] { ++scrolls; });
    EXPECT_EQ(cursor->Count(), 3);
    // The cursor has id, field1 to field20, print_cnt and print_time: 1 + 20 + 2 = 23 fields.
    EXPECT_EQ(cursor->FieldCount(), 23);
    cursor->First();
    EXPECT_EQ(cursor->FieldByName(QStringLiteral("FIELD2")).AsString(), QStringLiteral("一"));
    EXPECT_TRUE(cursor->FieldByName(QStringLiteral("print_cnt")).IsNull());
    EXPECT_TRUE(cursor->FieldByName(QStringLiteral("id")).IsInteger());
    cursor->Next();
    EXPECT_EQ(cursor->FieldByName(QStringLiteral("print_cnt")), TDataValue(3));
    cursor->Next();
    // An empty string is not null.
    EXPECT_FALSE(cursor->FieldByName(QStringLiteral("field2")).IsNull());
    cursor->Next();
    EXPECT_TRUE(cursor->Eof());
    // An empty TDataValue finds the first null print_time, row 1.
    EXPECT_TRUE(cursor->Locate(QStringLiteral("print_time"), TDataValue()));
    EXPECT_EQ(cursor->RecNo(), 1);
    EXPECT_TRUE(cursor->Locate(QStringLiteral("field2"), TDataValue(QStringLiteral("Two"))));
    EXPECT_EQ(cursor->RecNo(), 2);
    // Locate compares values exactly, so "two" misses "Two"; LocateText below ignores case.
    EXPECT_FALSE(cursor->Locate(QStringLiteral("field2"), TDataValue(QStringLiteral("two"))));
    cursor->First();
    EXPECT_TRUE(cursor->LocateText(QStringLiteral("field2"), QStringLiteral("two")));
    EXPECT_EQ(cursor->RecNo(), 2);
    // A null QString matches no row, not even a null one, and the position stays at 2.
    EXPECT_FALSE(cursor->LocateText(QStringLiteral("print_time"), QString())) << "a null matches nothing";
    EXPECT_EQ(cursor->RecNo(), 2);
    EXPECT_THROW(cursor->FieldByName(QStringLiteral("field21")), EDatabaseError);
    EXPECT_GE(scrolls, 3);
    // Moving the shared cursor never fires OnRefreshLabel.
    EXPECT_EQ(refreshes, 0);

    // Without ShareData the in-memory table is in use, and moving its current
    // row asks the main window to refresh the label.
    dm.ChooseTable(false);
    ASSERT_EQ(dm.qrS(), &dm.qrData);
    dm.qrData.Append();
    dm.qrData.Append();
    const int before = refreshes;
    dm.qrData.First();
    dm.qrData.Next();
    EXPECT_GT(refreshes, before);

    FakeLang lang;
    lang.Sections[QStringLiteral("DmBar")][QStringLiteral("PrintCnt")] = QStringLiteral("Count");
    dm.UpdateMsg(&lang);
    const int cnt = dm.qrData.FieldIndex(QStringLiteral("print_cnt"));
    EXPECT_EQ(dm.qrData.Field(cnt).DisplayLabel, QStringLiteral("Count"));
    // A DmBar label is applied to the memory table's field and to the shared cursor's field alike.
    EXPECT_EQ(dm.qrData_ACursor.Field(dm.qrData_ACursor.FieldIndex(QStringLiteral("print_cnt"))).DisplayLabel,
              QStringLiteral("Count"));
}
