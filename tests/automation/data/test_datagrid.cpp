// The data window's filter and its filtered rows as the row cursor printing
// walks; the whole-table edits of the clear and import commands.
#include "automation/data/UDataGrid.h"
#include "label/store/UDMBar.h"
#include "support/TestKit.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A table of field1 and print_cnt values ("" leaves print_cnt empty).
TDataTable Table(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    // Each pair appends one row: field1 always gets the first string, and print_cnt is set only
    // when the second string is non-empty, so "" gives a row with no print_cnt value at all.
    TDataTable t;
    for (const auto &[f1, cnt] : rows) {
        const int r = t.Append();
        t.SetValue(r, QStringLiteral("field1"), TDataValue(QString::fromUtf8(f1)));
        if (*cnt)
            t.SetValue(r, QStringLiteral("print_cnt"), TDataValue(QString::fromLatin1(cnt)));
    }
    // The table is left standing on its first row, so each test starts from a known current row
    // before it calls MoveTo.
    t.First();
    return t;
}

// Reads field1 by row index from 0 to Count() - 1, so the list is in row order and does not depend
// on, or move, the current row.
QStringList Field1(const TDataCursor &rows)
{
    QStringList out;
    for (int r = 0; r < rows.Count(); ++r)
        out << rows.ValueAt(r, rows.FieldIndex(QStringLiteral("field1"))).AsString();
    return out;
}

} // namespace

TEST(DataFilter, ConditionsMatchAsTheOperatorsSay)
{
    TDataTable t = Table({{"Apple", "0"}, {"apple pie", "2"}, {"香蕉", ""}, {"", "10"}, {"9", "1"}, {"10", "3"}});
    struct Case {
        const char *field;
        TFilterOp op;
        const char *value;
        QStringList shown;
    };
    const Case cases[] = {
        {"field1", TFilterOp::Contains, "APPLE", {"Apple", "apple pie"}},
        {"field1", TFilterOp::NotContains, "apple", {"香蕉", "", "9", "10"}},
        {"field1", TFilterOp::Equal, "apple", {"Apple"}},
        {"field1", TFilterOp::NotEqual, "apple", {"apple pie", "香蕉", "", "9", "10"}},
        {"field1", TFilterOp::BeginsWith, "app", {"Apple", "apple pie"}},
        {"field1", TFilterOp::EndsWith, "PIE", {"apple pie"}},
        {"field1", TFilterOp::Blank, "", {""}},
        {"field1", TFilterOp::NotBlank, "", {"Apple", "apple pie", "香蕉", "9", "10"}},
        // numbers compare as numbers: 9 < 10
        {"field1", TFilterOp::Less, "10", {"9"}},
        {"field1", TFilterOp::GreaterEqual, "10", {"10"}},
        // an empty print count is 0
        {"print_cnt", TFilterOp::Equal, "0", {"Apple", "香蕉"}},
        {"print_cnt", TFilterOp::LessEqual, "1", {"Apple", "香蕉", "9"}},
        {"print_cnt", TFilterOp::Greater, "2", {"", "10"}},
        {"print_cnt", TFilterOp::Blank, "", {"香蕉"}},
        // a field the table lacks matches nothing
        {"field99", TFilterOp::Blank, "", {}},
    };
    for (const Case &c : cases) {
        TDataFilter f;
        f.Conds << TFilterCond{QLatin1String(c.field), c.op, QString::fromUtf8(c.value)};
        // A matcher is built for each single-condition filter against this table, then asked row
        // by row; the expected lists hold field1 values, so the read below relies on field1
        // sitting at column 1.
        const TDataFilterMatcher m(f, t);
        QStringList shown;
        for (int r = 0; r < t.Count(); ++r)
            if (m.Accepts(r))
                shown << t.Value(r, 1).AsString();
        EXPECT_EQ(shown, c.shown) << c.field << " op " << int(c.op) << " " << c.value;
    }
    // joined by and, or
    TDataFilter f;
    f.Conds << TFilterCond{QStringLiteral("field1"), TFilterOp::Contains, QStringLiteral("apple")}
            << TFilterCond{QStringLiteral("print_cnt"), TFilterOp::Greater, QStringLiteral("1")};
    // With "and", row 1 ("apple pie", count 2) passes both conditions, while row 0 ("Apple", count
    // 0) matches "apple" without case but fails 0 > 1.
    EXPECT_TRUE(f.Accepts(t, 1));
    EXPECT_FALSE(f.Accepts(t, 0));
    f.Or = true;
    // With "or", row 0 now passes on its name, row 5 ("10", count 3) passes on 3 > 1, and row 2
    // (香蕉, empty count read as 0) passes neither.
    EXPECT_TRUE(f.Accepts(t, 0));
    EXPECT_TRUE(f.Accepts(t, 5));
    EXPECT_FALSE(f.Accepts(t, 2));
    EXPECT_TRUE(TDataFilter().Accepts(t, 2));
}

TEST(DataFilter, StreamRoundTripsByteForByte)
{
    TDataFilter f;
    f.Or = true;
    f.Conds << TFilterCond{QStringLiteral("field1"), TFilterOp::Contains, QStringLiteral("中文 \"引号\"")}
            << TFilterCond{QStringLiteral("print_cnt"), TFilterOp::Blank, QString()}
            << TFilterCond{QStringLiteral("field20"), TFilterOp::GreaterEqual, QString::fromUtf8("\xF0\x9F\x93\xA6")};
    // Load is given the table's field names so it can resolve each condition's field as the table
    // spells it.
    const QStringList names = TdmBar::DataFieldNames();
    const QByteArray bytes = f.Save();
    const std::optional<TDataFilter> back = TDataFilter::Load(bytes, names);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, f);
    // Saving the loaded filter again must give the very same bytes, not just an equal filter.
    EXPECT_EQ(back->Save(), bytes);
    const QString hex = f.ToHex();
    // The hex form is the upper-case hex of the saved bytes, and the next two checks show FromHex
    // takes it in either case.
    EXPECT_EQ(hex, QString::fromLatin1(bytes.toHex().toUpper()));
    EXPECT_EQ(TDataFilter::FromHex(hex, names), f);
    EXPECT_EQ(TDataFilter::FromHex(hex.toLower(), names), f);
    // field names are matched without case and come back as the table spells them
    TDataFilter upper;
    upper.Conds << TFilterCond{QStringLiteral("FIELD1"), TFilterOp::Equal, QStringLiteral("x")};
    // "FIELD1" is saved as written but comes back as "field1" once matched against the table's
    // names.
    EXPECT_EQ(TDataFilter::FromHex(upper.ToHex(), names)->Conds[0].Field, QStringLiteral("field1"));
    EXPECT_TRUE(TDataFilter().ToHex().isEmpty());
    EXPECT_TRUE(TDataFilter::FromHex(QString(), names)->IsEmpty());
    // every cut of the stream is refused
    for (int n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(TDataFilter::Load(bytes.left(n), names)) << n;
}

TEST(DataGrid, FilteredRowsWalkAsACursorThatMovesTheTable)
{
    TDataTable t = Table({{"a1", ""}, {"b1", ""}, {"a2", ""}, {"b2", ""}, {"a3", ""}});
    TDataGridModel model;
    model.SetSource(&t);
    TDataGridProxy rows(&model);
    TDataFilter f;
    f.Conds << TFilterCond{QStringLiteral("field1"), TFilterOp::BeginsWith, QStringLiteral("a")};
    rows.SetFilter(f);
    ASSERT_EQ(rows.Count(), 3);
    QStringList walked;
    // Each step of the cursor also moves the underlying table, so reading the table and reading
    // the cursor give the same row.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // the table stands on the row the cursor stands on
        walked << t.FieldByName(QStringLiteral("field1")).AsString();
        EXPECT_EQ(rows.FieldByName(QStringLiteral("field1")).AsString(), walked.last());
    }
    EXPECT_EQ(walked, (QStringList{"a1", "a2", "a3"}));
    // Once Eof is reached, RecNo reads 3, the count of rows shown.
    EXPECT_EQ(rows.RecNo(), 3);
    // a row the filter hides: no current row, and Next goes to the next row shown
    t.MoveTo(1);
    EXPECT_EQ(rows.Current(), -1);
    EXPECT_TRUE(rows.Value(1).IsNull());
    rows.Next();
    EXPECT_EQ(t.Current(), 2);
    EXPECT_EQ(rows.Current(), 1);
    // From hidden row 3 (b2), Next skips to table row 4 (a3).
    t.MoveTo(3);
    rows.Next();
    EXPECT_EQ(t.Current(), 4);
    // locate searches the rows shown
    EXPECT_FALSE(rows.Locate(QStringLiteral("field1"), TDataValue(QStringLiteral("b2"))));
    EXPECT_TRUE(rows.Locate(QStringLiteral("field1"), TDataValue(QStringLiteral("a2"))));
    EXPECT_EQ(t.Current(), 2);
    // values written through the cursor stay in the rows shown, filter or not
    f.Conds << TFilterCond{QStringLiteral("print_cnt"), TFilterOp::Equal, QStringLiteral("0")};
    // All three rows have an empty print_cnt, read as 0, so all still match; writing 1 into the
    // first shown row leaves it visible until Refilter drops it.
    rows.SetFilter(f);
    rows.First();
    rows.SetCurrentValues({{QStringLiteral("print_cnt"), TDataValue(1)}});
    EXPECT_EQ(rows.Count(), 3);
    rows.Refilter();
    EXPECT_EQ(rows.Count(), 2);
    // an empty view
    rows.SetFilter(TDataFilter());
    f.Conds = {TFilterCond{QStringLiteral("field1"), TFilterOp::Equal, QStringLiteral("none")}};
    rows.SetFilter(f);
    rows.First();
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(rows.RecNo(), 0);
}

TEST(DataGrid, SharedTableRowsShowAndEditThroughTheCursor)
{
    testkit::ScopedDataFolder folder;
    TdmBar dm(folder.Path() + QStringLiteral("vosk.db3"));
    for (const char *v : {"x", "y", "z"})
        dm.qrData_A.Append({{QStringLiteral("field1"), QString::fromLatin1(v)}});
    TDataGridModel model;
    model.SetSource(&dm.qrData_ACursor);
    TDataGridProxy rows(&model);
    // The source does not announce changes itself, so the single dataChanged below is sent by the
    // model when it writes through the cursor.
    EXPECT_FALSE(model.SourceAnnounces());
    ASSERT_EQ(rows.Count(), 3);
    // Reading past either end of the cursor throws EDatabaseError rather than returning a value.
    EXPECT_THROW(dm.qrData_ACursor.ValueAt(3, 1), EDatabaseError);
    EXPECT_THROW(dm.qrData_ACursor.ValueAt(-1, 1), EDatabaseError);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    rows.MoveTo(1);
    const TDataValue four(QStringLiteral("4"));
    QList<std::pair<QString, TDataValue>> values;
    values.append(std::make_pair(QStringLiteral("print_cnt"), four));
    rows.SetCurrentValues(values);
    EXPECT_EQ(changed.count(), 1);
    dm.qrData_A.Refresh();
    // The value was written as the text "4" and is read back as the count 4 after a refresh.
    EXPECT_EQ(PrintCountOf(dm.qrData_ACursor, 1), 4);
    // deleting in one step keeps the current record
    dm.qrData_A.SetRecNo(3);
    EXPECT_EQ(DeleteRowsWhere(dm.qrData_ACursor, [](int r) { return r < 2; }), 2);
    EXPECT_EQ(Field1(dm.qrData_ACursor), QStringList{"z"});
    EXPECT_EQ(dm.qrData_ACursor.Current(), 0);
    // a print count the file holds as text that is no number counts as 0
    dm.qrData_A.Append({{QStringLiteral("field1"), QStringLiteral("w")}, {QStringLiteral("print_cnt"), QStringLiteral("x")}});
    dm.qrData_A.First();
    // This write goes to row 0 ("z"), so the first row still counted as unprinted is row 1 ("w"),
    // whose text "x" counts as 0.
    dm.qrData_A.SetFieldValue(QStringLiteral("print_cnt"), 1);
    EXPECT_EQ(PrintCountOf(dm.qrData_ACursor, 1), 0);
    EXPECT_EQ(FirstUnprintedRow(dm.qrData_ACursor), 1);
}

TEST(DataGrid, DeletingRowsKeepsTheCurrentRecordOrTakesTheNext)
{
    struct Case {
        int current;
        QStringList left;
        int after;
    };
    // b and d have counts above 0 and are deleted: a stays at 0, b's place passes to c at index 1,
    // and d's place passes to e at index 2.
    const Case cases[] = {
        {0, {"a", "c", "e"}, 0}, // stays
        {1, {"a", "c", "e"}, 1}, // b went: c
        {3, {"a", "c", "e"}, 2}, // d went: e
    };
    for (const Case &c : cases) {
        TDataTable t = Table({{"a", "0"}, {"b", "1"}, {"c", "0"}, {"d", "2"}, {"e", "0"}});
        t.MoveTo(c.current);
        EXPECT_EQ(DeleteRowsWhere(t, [&](int r) { return PrintCountOf(t, r) > 0; }), 2);
        EXPECT_EQ(Field1(t), c.left);
        EXPECT_EQ(t.Current(), c.after) << c.current;
    }
    TDataTable t = Table({{"a", "1"}, {"b", "1"}});
    t.MoveTo(1);
    // Deleting every row leaves no current row, so Current() reads -1.
    DeleteRowsWhere(t, [](int) { return true; });
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Current(), -1);
}
