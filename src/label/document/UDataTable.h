#pragma once
// The label's data table: a plain in-memory table of nullable fields with a
// current row, and the row-cursor interface through which the print engine,
// the placeholders and the scan window walk rows. The data window's model
// (with its filter and order) and the shared table of "vosk.db3" offer the
// same interface.

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

// One field value: null, a 32-bit integer or a text. An empty text is a value,
// not a null.
class TDataValue {
public:
    TDataValue() = default;
    TDataValue(int32_t v) : FValue(v) {}
    TDataValue(const QString &v) : FValue(v) {}
    TDataValue(const char *v) : FValue(QString::fromUtf8(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    bool IsInteger() const { return std::holds_alternative<int32_t>(FValue); }
    bool IsText() const { return std::holds_alternative<QString>(FValue); }
    // The integer (0 for null; a text that is no integer raises EConvertError).
    int32_t AsInteger() const;
    // The text, an integer in decimal, or the empty text for null.
    QString AsString() const;
    // An invalid QVariant for null, else an int or a QString.
    QVariant ToVariant() const;

    bool operator==(const TDataValue &other) const = default;

private:
    std::variant<std::monostate, int32_t, QString> FValue;
};

enum class TDataFieldType { Integer, Text };

struct TDataFieldDef {
    QString Name;
    TDataFieldType Type = TDataFieldType::Text;
    // The longest text in characters (text fields only).
    int Size = 0;
    // The column caption of the data window.
    QString DisplayLabel;
};

// The fields of the label's data table in their order: id, field1 ... field20,
// print_cnt, print_time, with the built-in display labels.
std::vector<TDataFieldDef> LabelDataFields();

// Walks the rows of a data set. Rows are numbered from 0; RecNo counts from 1
// (0 when there is no row), as the label file stores it.
class TDataCursor {
public:
    virtual ~TDataCursor() = default;

    virtual int FieldCount() const = 0;
    virtual const TDataFieldDef &Field(int index) const = 0;
    // The field of that name (case ignored), or -1.
    int FieldIndex(const QString &name) const;

    virtual int Count() const = 0;
    // The current row, or -1 when the data set has no rows.
    virtual int Current() const = 0;
    // True after Next has tried to step past the last row, or when empty.
    virtual bool Eof() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    // Makes row the current one, clamped to the rows there are.
    virtual void MoveTo(int row) = 0;
    // A field of the current row; null when there is no row.
    virtual TDataValue Value(int field) const = 0;
    // A field of any row, without moving (the data window's grid reads rows
    // this way); a row or field out of range raises EDatabaseError.
    virtual TDataValue ValueAt(int row, int field) const = 0;
    // Edits the current row: each named field takes its value, then the row
    // is posted.
    virtual void SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values) = 0;

    // The value of the named field in the current row; an unknown name raises
    // EDatabaseError.
    TDataValue FieldByName(const QString &name) const;
    // Moves to the first row whose field holds exactly value (a null key finds
    // a null; other keys compare as text) and answers whether one was found.
    // When none is, the current row stays.
    bool Locate(const QString &fieldName, const TDataValue &value);
    // Moves to the first row whose field holds the text as a whole, letter
    // case ignored (a null matches nothing) and answers whether one was
    // found; when none is, the current row stays. An unknown field raises
    // EDatabaseError.
    bool LocateText(const QString &fieldName, const QString &text);

    int RecNo() const { return Current() + 1; }
    // The one-based row number; out of range it is clamped (the first row
    // for 0 and below, without stepping under the int range).
    void SetRecNo(int recNo) { MoveTo(recNo > 0 ? recNo - 1 : -1); }

    // Called whenever the current row changes or its contents are replaced.
    void SetAfterScroll(std::function<void()> handler) { FAfterScroll = std::move(handler); }

    // While the controls are disabled no after-scroll call (and, for the
    // in-memory table, no change notice) goes out; enabling them again sends
    // one of each that was held back (a table sends a Reset). Calls nest, and
    // every DisableControls needs its EnableControls.
    void DisableControls() { ++FDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

protected:
    TDataCursor() = default;
    TDataCursor(const TDataCursor &) = default;
    TDataCursor(TDataCursor &&) = default;
    TDataCursor &operator=(const TDataCursor &) = default;
    TDataCursor &operator=(TDataCursor &&) = default;

    void DoAfterScroll() const;
    // The row Locate moves to, or -1.
    virtual int FindRow(int field, const TDataValue &value) const = 0;
    // The row LocateText moves to, or -1. This one visits the rows by moving
    // to each and comes back; cursors that read their rows in place do better.
    virtual int FindRowText(int field, const QString &text);
    static bool SameText(const TDataValue &v, const QString &text)
    {
        return !v.IsNull() && v.AsString().compare(text, Qt::CaseInsensitive) == 0;
    }
    // Called by EnableControls when the last disabling ends, before the held
    // after-scroll call.
    virtual void ControlsEnabled() {}

private:
    std::function<void()> FAfterScroll;
    int FDisabled = 0;
    mutable bool FScrollHeld = false;
};

enum class TDataChange { Reset, RowInserted, RowRemoved, ValueChanged };

// The in-memory table. Values keep to their field's type: an integer field
// holds integers, a text field texts of at most Size characters.
class TDataTable final : public TDataCursor {
public:
    // The label's data table (LabelDataFields).
    TDataTable();
    // A table of other fields; names must be non-empty and unique (case ignored).
    explicit TDataTable(std::vector<TDataFieldDef> fields);
    TDataTable(const TDataTable &) = delete;
    TDataTable &operator=(const TDataTable &) = delete;
    TDataTable(TDataTable &&) = default;
    TDataTable &operator=(TDataTable &&) = default;

    int FieldCount() const override { return int(FFields.size()); }
    const TDataFieldDef &Field(int index) const override;
    void SetDisplayLabel(const QString &fieldName, const QString &label);

    int Count() const override { return int(FRows.size()); }
    int Current() const override { return FCurrent; }
    bool Eof() const override { return FEof; }
    void First() override;
    void Next() override;
    void MoveTo(int row) override;
    TDataValue Value(int field) const override;
    TDataValue ValueAt(int row, int field) const override { return Value(row, field); }
    void SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values) override;

    TDataValue Value(int row, int field) const;
    // Stores value converted to the field's type: a text into an integer field
    // must be an integer (the empty text gives null), an integer into a text
    // field becomes its decimal text. A text longer than the field raises
    // EDatabaseError, a text that is no integer EConvertError; the row keeps
    // its old value then.
    void SetValue(int row, int field, const TDataValue &value);
    void SetValue(int row, const QString &fieldName, const TDataValue &value);

    // Adds a row of nulls at the end and makes it current; returns its index.
    int Append();
    // Adds a row at the end holding values[i] in field fields[i] (converted as
    // SetValue does, the other fields null) and makes it current; returns its
    // index. A value a field refuses raises and adds no row.
    int AppendValues(const std::vector<int> &fields, const std::vector<TDataValue> &values);
    // Adds a row of nulls before row (Count() appends) and makes it current.
    void Insert(int row);
    // Removes a row. The current record stays current; when it is the one
    // removed, the record after it (or the new last) becomes current.
    void Remove(int row);
    // Removes every row.
    void Clear();

    // An empty table with the same fields and display labels, and no handlers.
    TDataTable CloneEmpty() const;
    // Takes the rows and current row of other, which must have the same fields
    // (EDatabaseError otherwise); handlers and display labels stay. Built for
    // "load into a fresh table, then swap": it cannot fail half-way.
    void TakeContents(TDataTable &&other);

    // Told about every change of rows or values (row and field are -1 where
    // they do not apply), for the data window's model.
    void SetOnChange(std::function<void(TDataChange, int row, int field)> handler)
    {
        FOnChange = std::move(handler);
    }

protected:
    int FindRow(int field, const TDataValue &value) const override;
    int FindRowText(int field, const QString &text) override;
    void ControlsEnabled() override;

private:
    void CheckRow(int row) const;
    void CheckField(int field) const;
    TDataValue Coerce(int field, const TDataValue &value) const;
    void Changed(TDataChange change, int row, int field) const;
    void SetCurrent(int row, bool notify);

    std::vector<TDataFieldDef> FFields;
    std::vector<std::vector<TDataValue>> FRows;
    int FCurrent = -1;
    bool FEof = true;
    std::function<void(TDataChange, int, int)> FOnChange;
    mutable bool FChangeHeld = false;
};
