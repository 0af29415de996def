// The printed-label record store "data.db3".
#include "label/store/UDMMaster.h"
#include "label/document/ULabelRecords.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/store/test_stores_kit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {


// Builds one save item per (field, value) pair with a fixed caption and an empty third argument.
// SaveData matches items to insert parameters by their field names.
std::vector<std::unique_ptr<TLabelSaveItem>> Items(const QList<std::pair<QString, QString>> &fieldValues)
{
    std::vector<std::unique_ptr<TLabelSaveItem>> list;
    for (const auto &[field, value] : fieldValues) {
        list.push_back(std::make_unique<TLabelSaveItem>(field, QStringLiteral("caption"), QString()));
        list.back()->Value = value;
    }
    return list;
}

// The moment ScopedClock reports as "now". PRINT_TIME comes from it, not from SaveData's date
// argument.
const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 8, 9));

} // namespace

TEST(DmMaster, OpensDataDb3InTheDataFolderAndCreatesTheRecordTableInColumnOrder)
{
    testkit::ScopedDataFolder folder;
    TdmMaster dm;
    // The store opens data.db3 in the folder ScopedDataFolder set up, and the file exists as soon
    // as the object is constructed.
    EXPECT_EQ(dm.FileName(), plat::DataPath(QStringLiteral("data.db3")));
    EXPECT_TRUE(QFileInfo::exists(dm.FileName()));

    EXPECT_FALSE(dm.IsTableExist(QStringLiteral("rec")));
    dm.CreateTable(QStringLiteral("rec"));
    EXPECT_TRUE(dm.IsTableExist(QStringLiteral("rec")));

    // A separate connection reads the schema, so the check does not depend on TdmMaster's own
    // queries.
    RawSqlite raw(dm.FileName());
    QStringList cols, types;
    QList<int> notNull, pk;
    for (const auto &r : raw.Rows(QStringLiteral("pragma table_info(rec)"))) {
        cols << r[1].toString();
        types << r[2].toString();
        notNull << r[3].toInt();
        pk << r[5].toInt();
    }
    QStringList expected{QStringLiteral("ID"), QStringLiteral("SN_200")};
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("FIELD_50_%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 5; ++i)
        expected << QStringLiteral("FIELD_200_%1").arg(i, 2, 10, QLatin1Char('0'));
    // 34 columns in all. ID is 0, SN_200 is 1, FIELD_50_01..20 are 2–21, FIELD_200_01..05 are
    // 22–26, FIELD_500_01..02 are 27–28, then USER_NAME 29, LABEL_SN 30, LABEL_DATE 31, PRINT_TIME
    // 32 and TRIGGER_CNT 33.
    expected << QStringLiteral("FIELD_500_01") << QStringLiteral("FIELD_500_02") << QStringLiteral("USER_NAME")
             << QStringLiteral("LABEL_SN") << QStringLiteral("LABEL_DATE") << QStringLiteral("PRINT_TIME")
             << QStringLiteral("TRIGGER_CNT");
    EXPECT_EQ(cols, expected);
    // SQLite reports the declared type text as written, so only ID's case is left open. The other
    // types are compared exactly, mixed case included.
    EXPECT_EQ(types[0].toUpper(), QStringLiteral("INTEGER"));
    EXPECT_EQ(types[1], QStringLiteral("varchar(200)"));
    EXPECT_EQ(types[2], QStringLiteral("varchar(50)"));
    EXPECT_EQ(types[22], QStringLiteral("varchar(200)"));
    EXPECT_EQ(types[27], QStringLiteral("varchar(500)"));
    EXPECT_EQ(types[30], QStringLiteral("Bigint"));
    EXPECT_EQ(types[33], QStringLiteral("Smallint"));
    EXPECT_EQ(notNull[0], 1);
    EXPECT_EQ(pk[0], 1);
    // UNIQUE (SN_200) is an index of the table.
    const auto idx = raw.Rows(QStringLiteral("select il.name from pragma_index_list('rec') il where il.\"unique\" = 1"));
    ASSERT_EQ(idx.size(), 1);
    const auto idxCols = raw.Rows(QStringLiteral("select name from pragma_index_info('%1')").arg(idx[0][0].toString()));
    ASSERT_EQ(idxCols.size(), 1);
    EXPECT_EQ(idxCols[0][0].toString(), QStringLiteral("SN_200"));
}

TEST(DmMaster, SaveDataStoresTheFieldsWithTheirFormatsAndNullElsewhere)
{
    testkit::ScopedDataFolder folder;
    // The clock is frozen at kNow so PRINT_TIME is predictable.
    testkit::ScopedClock clock(kNow);
    TdmMaster dm;
    dm.CreateTable(QStringLiteral("rec"));

    // Field names match the insert's parameters without regard to case; an
    // empty value is stored as an empty text, not NULL.
    dm.SaveData(QStringLiteral("rec"),
                Items({{QStringLiteral("SN_200"), QStringLiteral("SN-0001")},
                       {QStringLiteral("FIELD_50_01"), QStringLiteral("批次 A")},
                       {QStringLiteral("field_200_03"), QStringLiteral("it's \"quoted\"; -- not SQL")},
                       {QStringLiteral("FIELD_500_02"), QString()},
                       {QStringLiteral("USER_NAME"), QStringLiteral("张三")}}),
                QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), 3, 1234567890123LL);
    // Moves the clock 61 000 ms, so the second print time is 07:08:09 + 61 s = 07:09:10.
    clock.Advance(61 * 1000);
    // No save fields: only the four values of the print itself.
    dm.SaveData(QStringLiteral("rec"), {}, QDateTime(QDate(2024, 12, 1), QTime()), -2, 0);

    RawSqlite raw(dm.FileName());
    // typeof checks the storage class, so LABEL_SN and TRIGGER_CNT must be stored as integers, not
    // texts.
    const auto rows = raw.Rows(QStringLiteral(
        "select ID, SN_200, FIELD_50_01, FIELD_200_03, FIELD_500_02, USER_NAME, LABEL_SN, typeof(LABEL_SN), "
        "LABEL_DATE, PRINT_TIME, TRIGGER_CNT, typeof(TRIGGER_CNT), FIELD_50_02, FIELD_500_01 from rec order by ID"));
    ASSERT_EQ(rows.size(), 2);
    const QVariantList &a = rows[0];
    // IDs are assigned from 1 in insert order.
    EXPECT_EQ(a[0].toInt(), 1);
    EXPECT_EQ(a[1].toString(), QStringLiteral("SN-0001"));
    EXPECT_EQ(a[2].toString(), QStringLiteral("批次 A"));
    EXPECT_EQ(a[3].toString(), QStringLiteral("it's \"quoted\"; -- not SQL"));
    EXPECT_FALSE(a[4].isNull());
    EXPECT_EQ(a[4].toString(), QString());
    EXPECT_EQ(a[5].toString(), QStringLiteral("张三"));
    // 1234567890123 exceeds 32 bits, so LABEL_SN keeps a full 64-bit value.
    EXPECT_EQ(a[6].toLongLong(), 1234567890123LL);
    EXPECT_EQ(a[7].toString(), QStringLiteral("integer"));
    // LABEL_DATE keeps only the date part, as yyyy-MM-dd; the 23:59:59 of the argument is dropped.
    EXPECT_EQ(a[8].toString(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(a[9].toString(), QStringLiteral("2024-03-05 07:08:09"));
    EXPECT_EQ(a[10].toInt(), 3);
    EXPECT_EQ(a[11].toString(), QStringLiteral("integer"));
    // Columns with no save item stay NULL.
    EXPECT_TRUE(a[12].isNull());
    EXPECT_TRUE(a[13].isNull());

    const QVariantList &b = rows[1];
    EXPECT_EQ(b[0].toInt(), 2);
    // Indices 1–5, 12 and 13 are all the save-field columns read back; with no items, all are
    // NULL.
    for (int i : {1, 2, 3, 4, 5, 12, 13})
        EXPECT_TRUE(b[i].isNull()) << i;
    // A serial of 0 is stored as 0, not NULL.
    EXPECT_EQ(b[6].toLongLong(), 0);
    EXPECT_EQ(b[8].toString(), QStringLiteral("2024-12-01"));
    EXPECT_EQ(b[9].toString(), QStringLiteral("2024-03-05 07:09:10"));
    EXPECT_EQ(b[10].toInt(), -2);
}

TEST(DmMaster, SaveDataRefusesUnknownFieldsAndOutOfRangeTriggerCounts)
{
    testkit::ScopedDataFolder folder;
    TdmMaster dm;
    dm.CreateTable(QStringLiteral("rec"));
    // Each name is a parameter the insert lacks. FIELD_50_21 is one past the 20 columns, and ID is
    // a column but is assigned by the table.
    for (const QString &bad : {QStringLiteral("FIELD_50_21"), QStringLiteral("ID"), QStringLiteral(""),
                               QStringLiteral("SN_200 --"), QStringLiteral("字段1")}) {
        try {
            dm.SaveData(QStringLiteral("rec"),
                        Items({{QStringLiteral("SN_200"), QStringLiteral("A")}, {bad, QStringLiteral("x")}}),
                        kNow, 1, 1);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parameter [%1] not found").arg(bad));
        }
    }
    // 40000 lies outside the signed 16-bit range of the Smallint column and throws, while -2 above
    // was accepted.
    EXPECT_THROW(dm.SaveData(QStringLiteral("rec"), {}, kNow, 40000, 1), EDatabaseError);
    EXPECT_THROW(dm.SaveData(QStringLiteral("missing"), {}, kNow, 1, 1), EDatabaseError);
    RawSqlite raw(dm.FileName());
    // None of the refused calls left a row behind.
    EXPECT_EQ(raw.Rows(QStringLiteral("select count(*) from rec"))[0][0].toInt(), 0);
}

TEST(DmMaster, DuplicateSn200RaisesAndKeepsTheFirstRow)
{
    testkit::ScopedDataFolder folder;
    TdmMaster dm;
    dm.CreateTable(QStringLiteral("rec"));
    dm.SaveData(QStringLiteral("rec"),
                Items({{QStringLiteral("SN_200"), QStringLiteral("SN-7")}, {QStringLiteral("FIELD_50_01"), QStringLiteral("first")}}),
                kNow, 1, 7);
    try {
        dm.SaveData(QStringLiteral("rec"),
                    Items({{QStringLiteral("SN_200"), QStringLiteral("SN-7")}, {QStringLiteral("FIELD_50_01"), QStringLiteral("second")}}),
                    kNow, 2, 8);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EDatabaseUniqueError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SN_200"))) << e.what();
        EXPECT_STREQ(e.ClassName(), "EDatabaseError");
    }
    // Records without SN_200 are not duplicates of each other.
    dm.SaveData(QStringLiteral("rec"), {}, kNow, 3, 9);
    dm.SaveData(QStringLiteral("rec"), {}, kNow, 4, 10);

    RawSqlite raw(dm.FileName());
    const auto rows = raw.Rows(QStringLiteral("select SN_200, FIELD_50_01, LABEL_SN from rec order by ID"));
    // Three rows: the rejected duplicate added none, and LABEL_SN 8 never appears.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("SN-7"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("first"));
    EXPECT_EQ(rows[0][2].toLongLong(), 7);
    EXPECT_EQ(rows[1][2].toLongLong(), 9);
}

TEST(DmMaster, HostileTableNamesMakeExactlyOneTableOfThatName)
{
    // Each name mixes quotes, brackets, comment markers, statement separators, non-ASCII letters
    // or surrounding spaces with table text.
    const QStringList names{
        QStringLiteral("x AS SELECT * FROM other /*"),
        QStringLiteral("we\"ird"),
        QStringLiteral("\""),
        QStringLiteral("t; DROP TABLE other; --"),
        QStringLiteral("it's"),
        QStringLiteral("[other]"),
        QStringLiteral("other\" (a); DROP TABLE \"other"),
        QStringLiteral("标签记录"),
        QStringLiteral(" padded "),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // A fresh data folder per name, so each round starts from an empty database.
        testkit::ScopedDataFolder folder;
        TdmMaster dm;
        RawSqlite raw(dm.FileName());
        // A bystander table made over the raw connection. It must survive CreateTable and SaveData
        // with its one row intact.
        raw.Exec(QStringLiteral("create table other (v text)"));
        raw.Exec(QStringLiteral("insert into other values ('keep')"));

        EXPECT_FALSE(dm.IsTableExist(name));
        dm.CreateTable(name);
        EXPECT_TRUE(dm.IsTableExist(name));
        dm.SaveData(name, Items({{QStringLiteral("SN_200"), QStringLiteral("1")}}), kNow, 1, 1);

        // Sorted to follow the "order by name" of Tables. Exactly two tables are expected, the new
        // one named exactly as given, spaces included.
        QStringList expected{QStringLiteral("other"), name};
        expected.sort();
        EXPECT_EQ(raw.Tables(), expected);
        const auto kept = raw.Rows(QStringLiteral("select v from other"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0][0].toString(), QStringLiteral("keep"));
        // QuoteIdent lets the raw query address the table by its exact name.
        const auto stored = raw.Rows(QStringLiteral("select SN_200 from ") + QuoteIdent(name));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0][0].toString(), QStringLiteral("1"));
        // GetDataCount also works with the quoted name: the day of kNow finds the serial 1 just
        // saved.
        EXPECT_EQ(dm.GetDataCount(name, QStringLiteral("2024-03-05")), 1);
    }
}

TEST(DmMaster, IsTableExistComparesNamesAsSqliteDoes)
{
    testkit::ScopedDataFolder folder;
    TdmMaster dm;
    dm.CreateTable(QStringLiteral("Records"));
    // Lookup folds ASCII case, as SQLite does for table names.
    EXPECT_TRUE(dm.IsTableExist(QStringLiteral("RECORDS")));
    EXPECT_TRUE(dm.IsTableExist(QStringLiteral("records")));
    // SQLite itself calls them the same table...
    EXPECT_THROW(dm.CreateTable(QStringLiteral("RECORDS")), EDatabaseError);
    // ...but folds ASCII letters only.
    dm.CreateTable(QStringLiteral("Äpfel"));
    // 'Ä' and 'ä' are different names to SQLite, so both tables can exist side by side.
    EXPECT_FALSE(dm.IsTableExist(QStringLiteral("äpfel")));
    dm.CreateTable(QStringLiteral("äpfel"));
    EXPECT_TRUE(dm.IsTableExist(QStringLiteral("äpfel")));
    // Wildcards of LIKE mean nothing here.
    EXPECT_FALSE(dm.IsTableExist(QStringLiteral("Rec%")));
    EXPECT_FALSE(dm.IsTableExist(QStringLiteral("Record_")));
}

TEST(DmMaster, GetDataCountIsTheLargestSerialOfTheDay)
{
    testkit::ScopedDataFolder folder;
    TdmMaster dm;
    // An empty table name gives 0 without an error.
    EXPECT_EQ(dm.GetDataCount(QString(), QStringLiteral("2024-05-01")), 0);
    EXPECT_EQ(dm.GetDataCount(QStringLiteral("rec"), QStringLiteral("2024-05-01")), 0);
    // Asking for a missing table returns 0 and also creates that table.
    EXPECT_TRUE(dm.IsTableExist(QStringLiteral("rec")));
    // On the day asked for, the serials are 17 and then 5. Serial 99 is on the next day and 98 a
    // year earlier.
    dm.SaveData(QStringLiteral("rec"), {}, QDateTime(QDate(2024, 5, 1), QTime(8, 0)), 1, 17);
    dm.SaveData(QStringLiteral("rec"), {}, QDateTime(QDate(2024, 5, 1), QTime(9, 0)), 1, 5);
    dm.SaveData(QStringLiteral("rec"), {}, QDateTime(QDate(2024, 5, 2), QTime(9, 0)), 1, 99);
    dm.SaveData(QStringLiteral("rec"), {}, QDateTime(QDate(2023, 5, 1), QTime(9, 0)), 1, 98);
    // The result is the largest serial of the day, 17, not the row count 2 or the last serial 5.
    EXPECT_EQ(dm.GetDataCount(QStringLiteral("rec"), QStringLiteral("2024-05-01")), 17);
    // A day text followed by a time still yields that day's 17.
    EXPECT_EQ(dm.GetDataCount(QStringLiteral("rec"), QStringLiteral("2024-05-01 23:00:00")), 17);
    EXPECT_EQ(dm.GetDataCount(QStringLiteral("rec"), QStringLiteral("2024-05-03")), 0);
    // With no other setup, CheckPower answers false for "print".
    EXPECT_FALSE(dm.CheckPower(QStringLiteral("print"), true));
}
