/*
 * Tests the label's in-memory data table and the codec that stores it as "Table1" data. TDataTable
 * is checked as a cursor over rows (current row, one-based RecNo, Eof, scroll and change notices),
 * as a typed store that converts or refuses values, and through Locate and LocateText. The codec
 * tests build binary table streams by hand with Bytes and LabelHeader. They compare these with
 * TableToStream output and load them through TableFromStream, MemDataFromString and MemDataParse.
 * Bad or cut streams must throw with a message and leave the target table as it was; FillSample
 * supplies rows with nulls, empty texts, extreme integers and non-BMP text.
 */
#include "label/document/UDataTable.h"
#include "label/document/ULabelTableCodec.h"
#include "platform/PlatformErrors.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <zlib.h>

namespace
{

// A table stream written by hand, byte by byte.
class Bytes {
public:
    // Each int is narrowed to char, so only its low byte is kept; every other writer below ends
    // here.
    Bytes &raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            FData.append(char(b));
        return *this;
    }
    Bytes &u8(unsigned v) { return raw({int(v & 0xff)}); }
    // Little-endian, low byte first: u16(0x1234) appends 0x34 then 0x12.
    Bytes &u16(unsigned v) { return u8(v).u8(v >> 8); }
    // Two little-endian halves, low half first, giving the four bytes of v from least to most
    // significant.
    Bytes &u32(quint32 v) { return u16(v & 0xffff).u16(v >> 16); }
    // Appends the bytes up to the terminating zero, without the zero itself.
    Bytes &ascii(const char *s)
    {
        FData.append(s);
        return *this;
    }
    // The "Ver" signature, eight bytes noted as the version 1.91, then the number of field
    // descriptions that follow.
    Bytes &header(quint32 fieldCount)
    {
        ascii("Ver");
        raw({0x8f, 0xc2, 0xf5, 0x28, 0x5c, 0x8f, 0xfe, 0x3f}); // 1.91
        return u32(fieldCount);
    }
    // Size, type code, name length counting the terminating zero, the name, then that zero: "id"
    // is written with length 3.
    Bytes &field(const char *name, quint32 size, unsigned type)
    {
        u32(size).u16(type).u16(unsigned(qstrlen(name)) + 1).ascii(name);
        return u8(0);
    }
    // A non-null flag of 1, then the four bytes of the value.
    Bytes &integer(qint32 v) { return u8(1).u32(quint32(v)); }
    // A null integer still takes five bytes: the zero flag and four zero bytes.
    Bytes &nullInteger() { return u8(0).u32(0); }
    // The length is the count of UTF-16 units, so a character outside the BMP counts as two and is
    // written as its two surrogates.
    Bytes &text(const QString &s)
    {
        u8(1).u32(quint32(s.size()));
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    // Unlike a null integer, a null text is only its flag byte, with no length.
    Bytes &nullText() { return u8(0); }
    const QByteArray &data() const { return FData; }

private:
    QByteArray FData;
};

// The descriptions of the label's 23 fields.
Bytes LabelHeader()
{
    // The field order of a default TDataTable: the integer fields id and print_cnt use size 4 and
    // type 3, the text fields type 20 and their size in characters.
    Bytes b;
    b.header(23).field("id", 4, 3);
    for (int n = 1; n <= 20; ++n)
        b.field(QByteArray("field" + QByteArray::number(n)).constData(), 100, 20);
    b.field("print_cnt", 4, 3).field("print_time", 30, 20);
    return b;
}

// Another writer's "Data": best compression, no line breaks.
QString Zip(const QByteArray &raw)
{
    // compressBound gives the worst-case size; compress2 replaces size with the bytes actually
    // written, which resize then keeps.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_BEST_COMPRESSION);
    out.resize(qsizetype(size));
    // One Base64 line with no breaks, unlike MemDataToString, so readers are tested against a
    // different compression level and layout.
    return QString::fromLatin1(out.toBase64());
}

// Rows of texts and nulls, CJK and a character outside the BMP among them.
void FillSample(TDataTable &t)
{
    // TDataValue() is a null value; ints, C strings and QStrings make typed values, and the table
    // converts them to each field's type.
    const struct {
        TDataValue id, f1, f2, f20, cnt, time;
    } rows[] = {
        {1, "A-001", "条码标签", "", 0, "2024-05-01 08:00:00"},
        {TDataValue(), TDataValue(), "中文𠀀テスト한국", "x", TDataValue(), TDataValue()},
        {-2147483647 - 1, QString(100, QChar(0x6C49)), "\r\n\t", TDataValue(), 2147483647, ""},
        {42, "last", TDataValue(), "end", 3, "2024-12-31 23:59:59"},
    };
    for (const auto &r : rows) {
        // Append returns the new row's index and makes that row current.
        const int row = t.Append();
        t.SetValue(row, "id", r.id);
        t.SetValue(row, "field1", r.f1);
        t.SetValue(row, "field2", r.f2);
        t.SetValue(row, "field20", r.f20);
        t.SetValue(row, "print_cnt", r.cnt);
        t.SetValue(row, "print_time", r.time);
    }
}

// An ASSERT failing here returns from this helper only; the calling test goes on.
void ExpectSameRows(const TDataTable &a, const TDataTable &b)
{
    ASSERT_EQ(a.Count(), b.Count());
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    for (int row = 0; row < a.Count(); ++row)
        for (int f = 0; f < a.FieldCount(); ++f)
            EXPECT_EQ(a.Value(row, f), b.Value(row, f)) << "row " << row << " field " << f;
}

} // namespace

// ---- the table -------------------------------------------------------------------

TEST(DataTable, LabelFieldsAndDisplayLabels)
{
    TDataTable t;
    // A default table has the label's 23 fields.
    ASSERT_EQ(t.FieldCount(), 23);
    const struct {
        int index;
        const char *name;
        TDataFieldType type;
        int size;
        const char *label;
    } fields[] = {
        {0, "id", TDataFieldType::Integer, 0, "序号"},
        {1, "field1", TDataFieldType::Text, 100, "字段1"},
        {20, "field20", TDataFieldType::Text, 100, "字段20"},
        {21, "print_cnt", TDataFieldType::Integer, 0, "打印次数"},
        {22, "print_time", TDataFieldType::Text, 30, "打印时间"},
    };
    for (const auto &f : fields) {
        const TDataFieldDef &d = t.Field(f.index);
        EXPECT_EQ(d.Name, f.name);
        EXPECT_EQ(d.Type, f.type) << f.name;
        EXPECT_EQ(d.Size, f.size) << f.name;
        EXPECT_EQ(d.DisplayLabel, QString::fromUtf8(f.label)) << f.name;
    }
    // Field names are looked up ignoring letter case; an unknown name gives -1 rather than
    // throwing.
    EXPECT_EQ(t.FieldIndex("FIELD7"), 7);
    EXPECT_EQ(t.FieldIndex("field21"), -1);

    t.SetDisplayLabel("Field3", "Field3");
    EXPECT_EQ(t.Field(3).DisplayLabel, "Field3");
    // CloneEmpty keeps the field definitions with their display labels.
    EXPECT_EQ(t.CloneEmpty().Field(3).DisplayLabel, "Field3");
    EXPECT_THROW(t.SetDisplayLabel("nope", "x"), EDatabaseError);
    // Names that differ only in letter case count as the same name, so the constructor refuses the
    // list.
    EXPECT_THROW(TDataTable({{"a", TDataFieldType::Integer, 0, ""}, {"A", TDataFieldType::Text, 5, ""}}),
                 EDatabaseError);
}

TEST(DataTable, CursorWalksRowsAndNotifiesMoves)
{
    TDataTable t;
    int scrolls = 0;
    t.SetAfterScroll([&] { ++scrolls; });
    EXPECT_EQ(t.Count(), 0);
    // With no rows Current is -1 and RecNo, which is Current + 1, is 0.
    EXPECT_EQ(t.Current(), -1);
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.Eof());
    // On an empty table the current value of a known field reads as null instead of throwing.
    EXPECT_TRUE(t.FieldByName("field1").IsNull());
    t.First();
    t.Next();
    t.SetRecNo(3);
    // Moves on an empty table send no AfterScroll notice.
    EXPECT_EQ(scrolls, 0);

    for (int i = 1; i <= 4; ++i)
        t.SetValue(t.Append(), "id", i);
    EXPECT_EQ(t.RecNo(), 4); // appending makes the new row current
    // The counter restarts so only the walk below is counted.
    scrolls = 0;

    QList<int> seen;
    // Eof turns true only when Next is called on the last row, so the loop reads all four rows.
    for (t.First(); !t.Eof(); t.Next())
        seen << t.FieldByName("id").AsInteger();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(t.Current(), 3); // Eof keeps the last row
    EXPECT_EQ(scrolls, 4);     // first (from row 4 to 1), then three steps; none past the end

    struct Case {
        int recNo, current;
    } clamp[] = {{2, 1}, {0, 0}, {-5, 0}, {99, 3}, {4, 3}};
    for (auto c : clamp) {
        t.SetRecNo(c.recNo);
        EXPECT_EQ(t.Current(), c.current) << c.recNo;
        EXPECT_FALSE(t.Eof());
    }
    scrolls = 0;
    // MoveTo takes a zero-based index and sends nothing when the row is already current.
    t.MoveTo(3);
    EXPECT_EQ(scrolls, 0); // already there
    t.SetValue(3, "field1", "changed");
    t.SetValue(0, "field1", "elsewhere");
    EXPECT_EQ(scrolls, 1); // only a change of the current row refreshes the label
}

TEST(DataTable, ValuesKeepToTheirFieldType)
{
    TDataTable t;
    const int row = t.Append();
    // Each case sets the value and reads it back converted to the field's type.
    struct Case {
        const char *field;
        TDataValue in, out;
    } ok[] = {
        {"id", "12", 12},
        {"id", " 7 ", 7},
        {"id", "", TDataValue()},
        {"id", -3, -3},
        {"field1", 5, "5"},
        {"field1", "", ""},
        {"field1", TDataValue(), TDataValue()},
        {"print_time", QString(30, 'x'), QString(30, 'x')},
        {"field2", QString(100, QChar(0x5B57)), QString(100, QChar(0x5B57))},
    };
    for (const auto &c : ok) {
        t.SetValue(row, c.field, c.in);
        EXPECT_EQ(t.Value(row, t.FieldIndex(c.field)), c.out)
            << c.field << " " << c.in.AsString().toStdString();
    }
    EXPECT_FALSE(TDataValue("").IsNull()); // an empty text is a value
    EXPECT_NE(TDataValue(""), TDataValue());

    // Known values are set first so the failing calls below can be shown to leave them unchanged.
    t.SetValue(row, "id", 9);
    t.SetValue(row, "field1", "keep");
    // Text that is not a number gives EConvertError; too long a text, an unknown field or a row
    // past Count give EDatabaseError.
    EXPECT_THROW(t.SetValue(row, "id", "12x"), EConvertError);
    EXPECT_THROW(t.SetValue(row, "field1", QString(101, 'y')), EDatabaseError);
    EXPECT_THROW(t.SetValue(row, "print_time", QString(31, 'y')), EDatabaseError);
    EXPECT_THROW(t.SetValue(row, "nope", 1), EDatabaseError);
    EXPECT_THROW(t.SetValue(5, "id", 1), EDatabaseError);
    EXPECT_EQ(t.FieldByName("id"), TDataValue(9));
    EXPECT_EQ(t.FieldByName("field1"), TDataValue("keep"));
    EXPECT_THROW(t.FieldByName("nope"), EDatabaseError);
}

TEST(DataTable, LocateMovesToTheFirstMatch)
{
    TDataTable t;
    // The null entry leaves row 2's field2 null.
    const char *codes[] = {"A1", "B2", nullptr, "B2", "007"};
    for (const char *c : codes) {
        const int row = t.Append();
        t.SetValue(row, "id", row + 1);
        if (c)
            t.SetValue(row, "field2", c);
    }
    // Cases run in order, and a miss keeps the row the previous case left current.
    struct Case {
        const char *field;
        TDataValue key;
        bool found;
        int current;
    } cases[] = {
        {"field2", "B2", true, 1},  {"FIELD2", "A1", true, 0},
        {"field2", "b2", false, 0}, {"field2", TDataValue(), true, 2},
        {"field2", "", false, 2},   {"field2", 7, false, 2},
        {"id", "4", true, 3},       {"id", 1, true, 0},
        {"field2", "B", false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(t.Locate(c.field, c.key), c.found) << c.field << " " << c.key.AsString().toStdString();
        EXPECT_EQ(t.Current(), c.current) << c.key.AsString().toStdString();
    }
    t.SetValue(4, "field2", "7");
    EXPECT_TRUE(t.Locate("field2", 7));
    EXPECT_THROW(t.Locate("field99", "x"), EDatabaseError);
}

// The search of search-and-print: the whole text, letter case ignored.
TEST(DataTable, LocateTextIgnoresLetterCase)
{
    TDataTable t;
    // The null entry leaves row 1's field3 null; the last value keeps its CR LF.
    const char *codes[] = {"a1", nullptr, "B2", "b2", "C3\r\n"};
    for (const char *c : codes) {
        const int row = t.Append();
        t.SetValue(row, "id", row + 1);
        if (c)
            t.SetValue(row, "field3", c);
    }
    // TShownRows is a testkit cursor over the rows 0 to 4 of t; both cursors are run through the
    // TDataCursor interface with the same cases.
    testkit::TShownRows moving(t, {0, 1, 2, 3, 4});
    for (TDataCursor *cursor : {static_cast<TDataCursor *>(&t), static_cast<TDataCursor *>(&moving)}) {
        const struct {
            const char *field, *text;
            bool found;
            int current;
        } cases[] = {
            {"FIELD3", "b2", true, 2}, {"field3", "A1", true, 0}, {"field3", "c3", false, 0},
            {"field3", "C3\r\n", true, 4}, {"field3", "", false, 4}, {"id", "2", true, 1}, {"field3", "B", false, 1},
        };
        for (const auto &c : cases) {
            EXPECT_EQ(cursor->LocateText(c.field, c.text), c.found) << c.text;
            EXPECT_EQ(cursor->Current(), c.current) << c.text << " (a miss keeps the row)";
        }
        EXPECT_THROW(cursor->LocateText("field99", "x"), EDatabaseError);
        // Puts t back on its first row before the other cursor runs the same cases.
        t.First();
    }
}

TEST(DataTable, InsertRemoveAndClearKeepTheCurrentRecord)
{
    TDataTable t;
    // Records every change notice with its row and field.
    std::vector<std::tuple<TDataChange, int, int>> changes;
    t.SetOnChange([&](TDataChange c, int row, int field) { changes.emplace_back(c, row, field); });
    for (int i = 0; i < 4; ++i)
        t.SetValue(t.Append(), "id", i);
    t.MoveTo(2);
    // Rows ids 0 to 3, current index 2; after removing index 0 id 2 is at index 1 and stays
    // current.
    t.Remove(0); // a row before the current one: the same record stays current
    EXPECT_EQ(t.FieldByName("id"), TDataValue(2));
    // Rows are now ids 1, 2, 3; removing index 1 drops id 2, and id 3 moves into index 1.
    t.Remove(1); // the current one: the next record takes its place
    EXPECT_EQ(t.FieldByName("id"), TDataValue(3));
    // Rows are ids 1 and 3; removing the last row leaves id 1 current.
    t.Remove(1); // the current last one: the new last takes its place
    EXPECT_EQ(t.FieldByName("id"), TDataValue(1));
    // Insert adds a null row before index 0 and makes it current.
    t.Insert(0);
    EXPECT_EQ(t.Current(), 0);
    EXPECT_TRUE(t.FieldByName("id").IsNull());
    // Both calls are out of range for two rows and add no notice.
    EXPECT_THROW(t.Insert(5), EDatabaseError);
    EXPECT_THROW(t.Remove(2), EDatabaseError);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.Eof());
    // Four Append inserts, four value changes, three removals, one Insert and one Reset from
    // Clear.
    EXPECT_EQ(changes.size(), 4u + 4u + 3u + 1u + 1u); // inserts, values, removals, insert, reset
    EXPECT_EQ(changes.back(), std::make_tuple(TDataChange::Reset, -1, -1));
}

TEST(DataTable, TakeContentsSwapsRowsAndKeepsHandlers)
{
    TDataTable t;
    int scrolls = 0;
    t.SetAfterScroll([&] { ++scrolls; });
    // The clone has the same fields but none of t's rows or handlers, so moves on it below do not
    // reach t's counter.
    TDataTable fresh = t.CloneEmpty();
    FillSample(fresh);
    fresh.SetRecNo(3);
    // The rows and RecNo of fresh move into t; t keeps its own AfterScroll handler, which fires
    // once for the new position.
    t.TakeContents(std::move(fresh));
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(scrolls, 1);
    t.Next();
    EXPECT_EQ(scrolls, 2);

    TDataTable other({{"id", TDataFieldType::Integer, 0, ""}});
    // A table with other fields is refused and t keeps its four rows.
    EXPECT_THROW(t.TakeContents(std::move(other)), EDatabaseError);
    EXPECT_EQ(t.Count(), 4);
}

// ---- the "Table1" codec ------------------------------------------------------------

TEST(DataTable, DisabledControlsHoldNoticesBackAndAppendValuesIsAllOrNothing)
{
    TDataTable t;
    std::vector<TDataChange> changes;
    int scrolls = 0;
    t.SetOnChange([&](TDataChange c, int, int) { changes.push_back(c); });
    t.SetAfterScroll([&] { ++scrolls; });
    t.DisableControls();
    // DisableControls counts calls; notices are held until the count is back to zero.
    t.DisableControls(); // calls nest
    // AppendValues takes field indexes with their values and returns the new row's index; index 21
    // is print_cnt, so the text "7" becomes the integer 7.
    EXPECT_EQ(t.AppendValues({1, 21}, {TDataValue("a"), TDataValue(QStringLiteral("7"))}), 0);
    t.AppendValues({2}, {TDataValue("b")});
    t.EnableControls();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(scrolls, 0);
    t.EnableControls();
    // Held notices collapse into one Reset and one scroll, sent by the outermost EnableControls.
    EXPECT_EQ(changes, std::vector<TDataChange>{TDataChange::Reset});
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(t.Value(0, 21), TDataValue(7)); // converted to the field's type
    // The last appended row is current.
    EXPECT_EQ(t.Current(), 1);
    // a refused value adds no row and keeps the current one
    EXPECT_THROW(t.AppendValues({1, 2}, {TDataValue("ok"), TDataValue(QString(101, u'x'))}), EDatabaseError);
    // A failing AppendValues adds no row, whether the value is too long, not a number or for an
    // unknown index.
    EXPECT_THROW(t.AppendValues({21}, {TDataValue("x")}), EConvertError);
    EXPECT_THROW(t.AppendValues({99}, {TDataValue("x")}), EDatabaseError);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Current(), 1);
    // enabling with nothing held sends nothing
    changes.clear();
    t.DisableControls();
    t.EnableControls();
    EXPECT_TRUE(changes.empty());
}

TEST(TableCodec, RoundTripKeepsNullsTextsAndCurrentRow)
{
    TDataTable t;
    FillSample(t);
    t.SetRecNo(3);
    // MemDataToString encodes the rows; MemDataFromString's third argument is the RecNo to make
    // current.
    const QString data = MemDataToString(t);

    TDataTable back;
    int scrolls = 0;
    back.SetAfterScroll([&] { ++scrolls; });
    MemDataFromString(back, data, t.RecNo());
    ExpectSameRows(t, back);
    EXPECT_EQ(back.RecNo(), 3);
    // Loading sends one scroll notice for the new position.
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(back.Value(1, 2).AsString(), QString::fromUtf8("中文𠀀テスト한국"));
    EXPECT_TRUE(back.Value(1, 0).IsNull());
    EXPECT_FALSE(back.Value(0, 20).IsNull()); // the empty text stays a value
    // The encoding is deterministic: decoding and encoding again gives the same text.
    EXPECT_EQ(MemDataToString(back), data);   // encode, decode, encode: the same text

    MemDataFromString(back, data); // the first row, as after opening the table
    EXPECT_EQ(back.RecNo(), 1);
    // An empty string loads as a table with no rows, not an error.
    MemDataFromString(back, QString()); // no data: an empty table
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.RecNo(), 0);
    // A RecNo of 0 is clamped to the first row.
    MemDataFromString(back, data, 0);
    EXPECT_EQ(back.RecNo(), 1);
}

TEST(TableCodec, HandBuiltStreamLoadsAndIsWhatTheEncoderWrites)
{
    Bytes b = LabelHeader();
    // row 1: id 7, field1 "条码", field2 "" (a value), the rest null, print_cnt 2, print_time null
    b.integer(7).text("条码").text("");
    // field3 to field20: eighteen null texts.
    for (int n = 3; n <= 20; ++n)
        b.nullText();
    b.integer(2).nullText();
    // row 2: all null
    b.nullInteger();
    for (int n = 1; n <= 20; ++n)
        b.nullText();
    b.nullInteger().nullText();

    // TableFromStream takes its fields from the template table and returns a new table with the
    // first row current.
    const TDataTable t = TableFromStream(TDataTable(), b.data());
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.Value(0, 0), TDataValue(7));
    EXPECT_EQ(t.Value(0, 1), TDataValue("条码"));
    EXPECT_EQ(t.Value(0, 2), TDataValue(""));
    EXPECT_TRUE(t.Value(0, 3).IsNull());
    EXPECT_EQ(t.Value(0, 21), TDataValue(2));
    for (int f = 0; f < t.FieldCount(); ++f)
        EXPECT_TRUE(t.Value(1, f).IsNull()) << f;
    // The encoder writes exactly the hand-built bytes, flags and lengths included.
    EXPECT_EQ(TableToStream(t), b.data());

    TDataTable fromText;
    // Data compressed by another writer loads the same rows.
    MemDataFromString(fromText, Zip(b.data()), 2);
    ExpectSameRows(t, fromText);
    EXPECT_EQ(fromText.RecNo(), 2);
}

TEST(TableCodec, StreamFieldsAreMatchedByName)
{
    // other order, other case, a field the table lacks, table fields missing
    Bytes b;
    // Stream fields are matched to the table by name, ignoring letter case; "extra" and "gone" are
    // read and dropped, and table fields the stream lacks stay null.
    b.header(4).field("FIELD2", 100, 20).field("extra", 50, 20).field("Id", 4, 3).field("gone", 4, 3);
    // Each record follows the stream's own field order: FIELD2, extra, Id, gone.
    b.text("second").text("skipped").integer(5).nullInteger();
    b.nullText().nullText().integer(6).integer(9);
    const TDataTable t = TableFromStream(TDataTable(), b.data());
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Value(0, 2), TDataValue("second"));
    EXPECT_EQ(t.Value(0, 0), TDataValue(5));
    EXPECT_TRUE(t.Value(0, 1).IsNull());
    EXPECT_EQ(t.Value(1, 0), TDataValue(6));
}

TEST(TableCodec, EmptyTableStillDescribesItsFields)
{
    const TDataTable t;
    // Even with no rows the stream holds the header and all 23 field descriptions.
    const QByteArray stream = TableToStream(t);
    EXPECT_EQ(stream, LabelHeader().data());
    // ZipBase64ToStream undoes the Base64 and compression of MemDataToString.
    const QByteArray inflated = ZipBase64ToStream(MemDataToString(t));
    EXPECT_EQ(inflated, stream);
    TDataTable back;
    FillSample(back);
    // Loading a table without rows replaces the sample rows; the requested RecNo 1 becomes 0 with
    // nothing to point at.
    MemDataFromString(back, MemDataToString(t), 1);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.RecNo(), 0);
}

TEST(TableCodec, FieldNamesUseTheAnsiCodePage)
{
    testkit::ScopedLocale chinese(QLocale(QLocale::Chinese, QLocale::China));
    // With this locale the field name is written in the locale's code page, not UTF-8.
    TDataTable t({{QString::fromUtf8("名称"), TDataFieldType::Text, 10, ""}});
    t.SetValue(t.Append(), 0, "值");
    Bytes b;
    // The name length of 5 counts four name bytes and the terminating zero; values stay UTF-16.
    b.header(1).u32(10).u16(20).u16(5).raw({0xC3, 0xFB, 0xB3, 0xC6, 0x00}).text("值"); // GBK
    EXPECT_EQ(TableToStream(t), b.data());
    const TDataTable back = TableFromStream(t, b.data());
    EXPECT_EQ(back.Value(0, 0), TDataValue("值"));
}

TEST(TableCodec, DataTextIsZlibInBase64Lines)
{
    TDataTable t;
    for (int i = 0; i < 200; ++i)
        t.SetValue(t.Append(), "field1", QStringLiteral("row %1 条码").arg(i * 7919));
    const QString text = MemDataToString(t);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 2);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76) << i;
    EXPECT_GT(lines.back().size(), 0);
    EXPECT_LE(lines.back().size(), 76);
    // Counting CR and LF separately shows that no bare CR or LF appears apart from the CR LF
    // separators.
    EXPECT_EQ(text.count(QChar('\n')), lines.size() - 1);
    EXPECT_EQ(text.count(QChar('\r')), lines.size() - 1);
    const QByteArray zipped = QByteArray::fromBase64(lines.join(QString()).toLatin1());
    EXPECT_EQ(quint8(zipped[0]), 0x78); // zlib, 32 KiB window
    EXPECT_EQ(quint8(zipped[1]), 0x9C); // default level
}

TEST(TableCodec, BadDataFailsAndLeavesTheTableAsItWas)
{
    Bytes good = LabelHeader();
    good.integer(1);
    // The record stops after the id field, so the reader reaches the end inside a record.
    const QString zippedGood = StreamToZipBase64(good.data()); // ends after the first field of a record
    // The raw zlib form of a valid header-only stream, cut short or followed by junk in two cases
    // below.
    const QByteArray zipBytes = QByteArray::fromBase64(StreamToZipBase64(LabelHeader().data()).toLatin1());

    const struct {
        const char *why;
        // The reason only needs to appear somewhere in the message.
        const char *reason; // a piece of the message
        QString data;
    } cases[] = {
        {"not Base64", "not Base64", "@@@@"},
        {"Base64 of the wrong length", "not a multiple of 4", "eJw"},
        {"non-ASCII", "character U+6761", QString::fromUtf8("eJ条=")},
        {"padding inside", "not Base64", "eJ==eJzL"},
        {"Base64 but no zlib", "not a zlib stream", QString::fromLatin1(QByteArray("hello, table!").toBase64())},
        {"zlib cut short", "compressed data is truncated",
         QString::fromLatin1(zipBytes.left(zipBytes.size() / 2).toBase64())},
        {"bytes after the zlib stream", "4 bytes follow the end",
         QString::fromLatin1((zipBytes + "junk").toBase64())},
        {"stream cut inside a record", "ends inside a record", zippedGood},
        {"no signature", "signature",
         StreamToZipBase64(
             Bytes().ascii("VER").raw({0x8f, 0xc2, 0xf5, 0x28, 0x5c, 0x8f, 0xfe, 0x3f}).u32(0).data())},
        {"other version", "version 1 is not 1.91",
         StreamToZipBase64(Bytes().ascii("Ver").raw({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}).u32(0).data())},
        {"stream cut in the version", "ends inside the version",
         StreamToZipBase64(Bytes().ascii("Ver").raw({0x8f, 0xc2}).data())},
        {"huge field count", "cannot fit",
         StreamToZipBase64(Bytes().header(0xFFFFFFFF).field("id", 4, 3).data())},
        {"name length above 255", "name of 300 bytes",
         StreamToZipBase64(
             Bytes().header(1).u32(4).u16(3).u16(301).ascii(QByteArray(300, 'a').constData()).u8(0).data())},
        {"name length past the end", "ends inside a field name",
         StreamToZipBase64(Bytes().header(1).u32(4).u16(3).u16(200).ascii("id").u8(0).data())},
        {"name length 0", "name length of 0",
         StreamToZipBase64(Bytes().header(1).u32(4).u16(3).u16(0).u32(0).u8(0).data())},
        {"name without its zero", "zero byte",
         StreamToZipBase64(Bytes().header(1).u32(4).u16(3).u16(2).ascii("id").data())},
        {"unknown type", "unknown type code 9",
         StreamToZipBase64(Bytes().header(1).field("id", 8, 9).data())},
        {"type that does not fit", "does not fit",
         StreamToZipBase64(Bytes().header(1).field("id", 100, 20).text("1").data())},
        {"field described twice", "described twice",
         StreamToZipBase64(Bytes().header(2).field("id", 4, 3).field("ID", 4, 3).data())},
        {"text length past the end", "claims 2147483647 characters",
         StreamToZipBase64(Bytes().header(1).field("field1", 100, 20).u8(1).u32(0x7FFFFFFF).u16('a').data())},
        {"text longer than its field", "101 characters, more than its 100",
         StreamToZipBase64(Bytes().header(1).field("field1", 100, 20).text(QString(101, 'x')).data())},
        {"null flag 2", "null flag 2",
         StreamToZipBase64(Bytes().header(1).field("id", 4, 3).u8(2).u32(0).data())},
        {"records without fields", "empty field list", StreamToZipBase64(Bytes().header(0).u8(0).data())},
    };

    TDataTable t;
    FillSample(t);
    // Every failing load below must keep this RecNo, this data and send no scroll notice.
    t.SetRecNo(2);
    const QString before = MemDataToString(t);
    int scrolls = 0;
    t.SetAfterScroll([&] { ++scrolls; });
    for (const auto &c : cases) {
        try {
            MemDataFromString(t, c.data, 1);
            ADD_FAILURE() << c.why << ": no error";
        } catch (const Exception &e) {
            // Exception catches both error kinds; every codec message starts with the same prefix.
            EXPECT_TRUE(e.Message().startsWith("The label's data table cannot be read: ")) << c.why;
            EXPECT_TRUE(e.Message().contains(c.reason)) << c.why << ": " << e.what();
        }
        EXPECT_EQ(t.RecNo(), 2) << c.why;
        EXPECT_EQ(MemDataToString(t), before) << c.why;
    }
    EXPECT_EQ(scrolls, 0);
}

TEST(TableCodec, EveryCutOfAStreamFailsOrEndsAtARecord)
{
    Bytes b;
    b.header(3).field("id", 4, 3).field("field1", 100, 20).field("print_time", 30, 20);
    // A stream ending right after the header is a valid empty table.
    const qsizetype headerSize = b.data().size();
    b.integer(1).text("条码一").nullText();
    // A stream ending here is a valid one-row table.
    const qsizetype firstRecordEnd = b.data().size();
    b.nullInteger().nullText().text("2024-01-01");
    const QByteArray full = b.data();
    // Every other cut, the empty stream at cut 0 included, must throw; the full stream is checked
    // after the loop.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        const QByteArray part = full.left(cut);
        if (cut == headerSize || cut == firstRecordEnd) {
            EXPECT_EQ(TableFromStream(TDataTable(), part).Count(), cut == headerSize ? 0 : 1);
            continue;
        }
        EXPECT_THROW(TableFromStream(TDataTable(), part), Exception) << "cut at " << cut;
    }
    EXPECT_EQ(TableFromStream(TDataTable(), full).Count(), 2);
}

TEST(TableCodec, InflationAndRowsAreBounded)
{
    // 4 MiB of one letter compresses to well under 20000 Base64 characters.
    const QString bomb = StreamToZipBase64(QByteArray(4 * 1024 * 1024, 'x'));
    EXPECT_LT(bomb.size(), 20000);
    // The second argument caps the inflated size in bytes; output exactly at the cap is accepted.
    EXPECT_EQ(ZipBase64ToStream(bomb, 4 * 1024 * 1024).size(), 4 * 1024 * 1024);
    try {
        ZipBase64ToStream(bomb, 1024 * 1024);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("inflate beyond 1048576 bytes")) << e.Message().toStdString();
    }

    // one null integer per row: a few bytes a row in the stream
    TDataTable one({{"n", TDataFieldType::Integer, 0, ""}});
    Bytes b;
    b.header(1).field("n", 4, 3);
    QByteArray stream = b.data();
    // One row: the null flag and four zero bytes of a null integer.
    const QByteArray row("\0\0\0\0\0", 5);
    QByteArray rows;
    rows.reserve(row.size() * kMaxTableRows);
    for (int i = 0; i < kMaxTableRows; ++i)
        rows.append(row);
    // kMaxTableRows rows load and one more is refused.
    EXPECT_EQ(TableFromStream(one, stream + rows).Count(), kMaxTableRows);
    EXPECT_THROW(TableFromStream(one, stream + rows + row), Exception);
}

TEST(TableCodec, RecNoTextPlacesTheCurrentRow)
{
    TDataTable t;
    // RecNoToText writes RecNo in decimal, "0" for an empty table.
    EXPECT_EQ(RecNoToText(t), "0");
    FillSample(t);
    t.SetRecNo(2);
    EXPECT_EQ(RecNoToText(t), "2");

    struct Case {
        const char *text;
        int recNo;
    } good[] = {{"0", 0}, {"3", 3}, {"-1", -1}, {"2147483647", 2147483647}, {"$10", 16}};
    for (auto c : good)
        EXPECT_EQ(RecNoFromText(QString::fromLatin1(c.text)), c.recNo) << c.text;
    // Empty text, letters, decimals, values past INT_MAX, a leading space and trailing characters
    // are refused.
    for (const char *bad : {"", "x", "1.5", "2147483648", " 3", "3x"})
        EXPECT_THROW(RecNoFromText(QString::fromLatin1(bad)), EConvertError) << bad;

    // what a loader does: read both texts first, then swap the rows in
    const QString data = MemDataToString(t);
    TDataTable loaded;
    // MemDataParse builds a new table from loaded's fields without touching loaded itself.
    TDataTable staged = MemDataParse(loaded, data, RecNoFromText("4"));
    EXPECT_EQ(loaded.Count(), 0);
    // Swapping the staged rows in applies the RecNo of 4 parsed before.
    loaded.TakeContents(std::move(staged));
    EXPECT_EQ(loaded.RecNo(), 4);
    ExpectSameRows(t, loaded);
}
