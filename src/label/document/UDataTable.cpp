/*
 * Implements the field values, the cursor's shared lookups and notice holding, and the in-memory
 * table. Every table edit goes through Coerce to keep values in their field's type, then through
 * Changed for the change handler and DoAfterScroll for the after-scroll handler; both hold back
 * while controls are disabled and are released by EnableControls. FCurrent and FEof move only
 * through SetCurrent or the edit methods that adjust them directly.
 */
#include "label/document/UDataTable.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <algorithm>

// ---- TDataValue ----------------------------------------------------------------

int32_t TDataValue::AsInteger() const
{
    if (const auto *i = std::get_if<int32_t>(&FValue))
        return *i;
    // Blanks around the digits are allowed: " 42 " gives 42, while "4 2" or "" raises
    // EConvertError.
    if (const auto *s = std::get_if<QString>(&FValue)) {
        bool ok = false;
        const int32_t v = s->trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(*s));
        return v;
    }
    return 0;
}

QString TDataValue::AsString() const
{
    if (const auto *i = std::get_if<int32_t>(&FValue))
        return QString::number(*i);
    if (const auto *s = std::get_if<QString>(&FValue))
        return *s;
    return QString();
}

QVariant TDataValue::ToVariant() const
{
    if (const auto *i = std::get_if<int32_t>(&FValue))
        return QVariant(int(*i));
    if (const auto *s = std::get_if<QString>(&FValue))
        return QVariant(*s);
    return QVariant();
}

// ---- fields of the label's table -----------------------------------------------

std::vector<TDataFieldDef> LabelDataFields()
{
    // Twenty-three fields in all. The text fields hold up to 100 characters each, print_time up to
    // 30.
    std::vector<TDataFieldDef> fields;
    fields.push_back({QStringLiteral("id"), TDataFieldType::Integer, 0, QStringLiteral("序号")});
    for (int n = 1; n <= 20; ++n)
        fields.push_back(
            {QStringLiteral("field%1").arg(n), TDataFieldType::Text, 100, QStringLiteral("字段%1").arg(n)});
    fields.push_back({QStringLiteral("print_cnt"), TDataFieldType::Integer, 0, QStringLiteral("打印次数")});
    fields.push_back({QStringLiteral("print_time"), TDataFieldType::Text, 30, QStringLiteral("打印时间")});
    return fields;
}

// ---- TDataCursor ---------------------------------------------------------------

int TDataCursor::FieldIndex(const QString &name) const
{
    // A linear scan, so the first match wins; the table's constructor keeps names unique, case
    // ignored.
    for (int i = 0; i < FieldCount(); ++i)
        if (Field(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

static QString FieldNotFound(const QString &name)
{
    return QStringLiteral("Field '%1' not found").arg(name);
}

TDataValue TDataCursor::FieldByName(const QString &name) const
{
    const int field = FieldIndex(name);
    if (field < 0)
        throw EDatabaseError(FieldNotFound(name));
    return Value(field);
}

bool TDataCursor::Locate(const QString &fieldName, const TDataValue &value)
{
    const int field = FieldIndex(fieldName);
    if (field < 0)
        throw EDatabaseError(FieldNotFound(fieldName));
    // The field is checked first, so an unknown name raises rather than answering false.
    const int row = FindRow(field, value);
    if (row < 0)
        return false;
    MoveTo(row);
    return true;
}

bool TDataCursor::LocateText(const QString &fieldName, const QString &text)
{
    const int field = FieldIndex(fieldName);
    if (field < 0)
        throw EDatabaseError(FieldNotFound(fieldName));
    const int row = FindRowText(field, text);
    if (row < 0)
        return false;
    MoveTo(row);
    return true;
}

int TDataCursor::FindRowText(int field, const QString &text)
{
    // Every MoveTo fires the after-scroll handler unless controls are disabled. With no row before
    // the walk (current -1), the cursor is left at the last row visited.
    const int current = Current();
    int found = -1;
    // The loop stops at the first match because found is no longer negative.
    for (int row = 0; row < Count() && found < 0; ++row) {
        MoveTo(row);
        if (SameText(Value(field), text))
            found = row;
    }
    if (current >= 0)
        MoveTo(current);
    return found;
}

void TDataCursor::DoAfterScroll() const
{
    // Only a flag is kept, so any number of scrolls while disabled become a single call later.
    if (FDisabled > 0) {
        FScrollHeld = true;
        return;
    }
    if (FAfterScroll)
        FAfterScroll();
}

void TDataCursor::EnableControls()
{
    // A call with nothing disabled does nothing, so the count never drops below zero. Only the
    // call that brings it to zero releases the held notices.
    if (FDisabled == 0 || --FDisabled > 0)
        return;
    // Runs before the held scroll, so a table's held Reset reaches its change handler before the
    // after-scroll handler.
    ControlsEnabled();
    if (FScrollHeld) {
        FScrollHeld = false;
        DoAfterScroll();
    }
}

// ---- TDataTable ----------------------------------------------------------------

TDataTable::TDataTable() : TDataTable(LabelDataFields()) {}

TDataTable::TDataTable(std::vector<TDataFieldDef> fields) : FFields(std::move(fields))
{
    // Errors number fields from 1. The duplicate test compares each name with the earlier ones,
    // case ignored, so "ID" after "id" is refused.
    for (size_t i = 0; i < FFields.size(); ++i) {
        const TDataFieldDef &f = FFields[i];
        if (f.Name.isEmpty())
            throw EDatabaseError(QStringLiteral("Field %1 has no name").arg(i + 1));
        if (f.Type == TDataFieldType::Text && f.Size <= 0)
            throw EDatabaseError(QStringLiteral("Text field '%1' needs a size").arg(f.Name));
        for (size_t j = 0; j < i; ++j)
            if (FFields[j].Name.compare(f.Name, Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(f.Name));
    }
}

const TDataFieldDef &TDataTable::Field(int index) const
{
    CheckField(index);
    return FFields[size_t(index)];
}

void TDataTable::SetDisplayLabel(const QString &fieldName, const QString &label)
{
    const int field = FieldIndex(fieldName);
    if (field < 0)
        throw EDatabaseError(FieldNotFound(fieldName));
    FFields[size_t(field)].DisplayLabel = label;
}

void TDataTable::CheckRow(int row) const
{
    if (row < 0 || row >= Count())
        throw EDatabaseError(QStringLiteral("Row %1 out of range (%2 rows)").arg(row).arg(Count()));
}

void TDataTable::CheckField(int field) const
{
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(field));
}

void TDataTable::Changed(TDataChange change, int row, int field) const
{
    // Any held change, of whatever kind, later becomes one Reset, because the single rows it named
    // may no longer be where they were.
    if (ControlsDisabled()) {
        FChangeHeld = true;
        return;
    }
    if (FOnChange)
        FOnChange(change, row, field);
}

void TDataTable::ControlsEnabled()
{
    if (FChangeHeld) {
        FChangeHeld = false;
        Changed(TDataChange::Reset, -1, -1);
    }
}

void TDataTable::SetCurrent(int row, bool notify)
{
    // A row outside the table is clamped rather than refused: row 7 of 3 rows gives 2, and -1
    // gives 0. An empty table always gives -1 and Eof.
    const int target = FRows.empty() ? -1 : std::clamp(row, 0, Count() - 1);
    const bool moved = target != FCurrent;
    FCurrent = target;
    FEof = FRows.empty();
    // notify forces the after-scroll call even when the index stays the same, as when a new row
    // takes the current index.
    if (moved || notify)
        DoAfterScroll();
}

void TDataTable::First()
{
    SetCurrent(0, false);
}

void TDataTable::Next()
{
    // At the last row only Eof is set. The current row stays and no after-scroll call goes out.
    if (FCurrent + 1 < Count())
        SetCurrent(FCurrent + 1, false);
    else
        FEof = true;
}

void TDataTable::MoveTo(int row)
{
    SetCurrent(row, false);
}

TDataValue TDataTable::Value(int field) const
{
    CheckField(field);
    // Without a current row this answers null rather than raising, though the field index is still
    // checked.
    return FCurrent < 0 ? TDataValue() : FRows[size_t(FCurrent)][size_t(field)];
}

TDataValue TDataTable::Value(int row, int field) const
{
    CheckRow(row);
    CheckField(field);
    return FRows[size_t(row)][size_t(field)];
}

TDataValue TDataTable::Coerce(int field, const TDataValue &value) const
{
    // Callers check the field index before this.
    const TDataFieldDef &f = FFields[size_t(field)];
    if (value.IsNull())
        return value;
    if (f.Type == TDataFieldType::Integer) {
        // Blanks alone count as empty here, so "  " into an integer field gives null.
        if (value.IsText() && value.AsString().trimmed().isEmpty())
            return TDataValue();
        return TDataValue(value.AsInteger());
    }
    const QString text = value.AsString();
    // the size counts characters: a surrogate pair is one
    if (text.size() > f.Size && CodePointCount(text) > f.Size)
        throw EDatabaseError(QStringLiteral("Value of field '%1' too long: %2 characters, at most %3")
                                 .arg(f.Name)
                                 .arg(CodePointCount(text))
                                 .arg(f.Size));
    return TDataValue(text);
}

void TDataTable::SetValue(int row, int field, const TDataValue &value)
{
    CheckRow(row);
    CheckField(field);
    // Coerce runs before the store, so a refused value leaves the old one in place and sends no
    // notice.
    FRows[size_t(row)][size_t(field)] = Coerce(field, value);
    Changed(TDataChange::ValueChanged, row, field);
    // The current row's readers follow the after-scroll handler, so they are told when its values
    // change too.
    if (row == FCurrent)
        DoAfterScroll();
}

void TDataTable::SetValue(int row, const QString &fieldName, const TDataValue &value)
{
    const int field = FieldIndex(fieldName);
    if (field < 0)
        throw EDatabaseError(FieldNotFound(fieldName));
    SetValue(row, field, value);
}

int TDataTable::Append()
{
    Insert(Count());
    return Count() - 1;
}

int TDataTable::AppendValues(const std::vector<int> &fields, const std::vector<TDataValue> &values)
{
    if (fields.size() != values.size())
        throw EDatabaseError(QStringLiteral("%1 fields for %2 values").arg(fields.size()).arg(values.size()));
    // The whole row is built and converted before it is added, so any refused value raises with
    // the table untouched.
    std::vector<TDataValue> row(FFields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        CheckField(fields[i]);
        row[size_t(fields[i])] = Coerce(fields[i], values[i]);
    }
    const int index = Count();
    FRows.push_back(std::move(row));
    Changed(TDataChange::RowInserted, index, -1);
    // Forces moved in SetCurrent, as Insert does.
    FCurrent = -1;
    SetCurrent(index, true);
    return index;
}

void TDataTable::Insert(int row)
{
    if (row < 0 || row > Count())
        throw EDatabaseError(QStringLiteral("Row %1 out of range (%2 rows)").arg(row).arg(Count()));
    FRows.insert(FRows.begin() + row, std::vector<TDataValue>(FFields.size()));
    // The change notice goes out before the scroll notice, so the handler learns of the row before
    // readers move to it.
    Changed(TDataChange::RowInserted, row, -1);
    FCurrent = -1; // the new row is current even where the index stays the same
    SetCurrent(row, true);
}

void TDataTable::Remove(int row)
{
    CheckRow(row);
    FRows.erase(FRows.begin() + row);
    Changed(TDataChange::RowRemoved, row, -1);
    // Removing a row after the current one changes neither the index nor the record, and sends no
    // scroll notice.
    if (row < FCurrent) {
        --FCurrent; // the same record, one place up
    } else if (row == FCurrent) {
        // the following record, or the new last one, takes its place
        FCurrent = std::min(FCurrent, Count() - 1);
        FEof = FRows.empty();
        DoAfterScroll();
    }
}

void TDataTable::Clear()
{
    FRows.clear();
    Changed(TDataChange::Reset, -1, -1);
    // The scroll notice goes out only when a row was current before, since an empty table cannot
    // have moved.
    const bool hadRow = FCurrent >= 0;
    FCurrent = -1;
    FEof = true;
    if (hadRow)
        DoAfterScroll();
}

TDataTable TDataTable::CloneEmpty() const
{
    return TDataTable(FFields);
}

void TDataTable::TakeContents(TDataTable &&other)
{
    // Names compare with case kept, display labels are not compared, and all checks run before
    // anything moves, so a mismatch leaves both tables as they were.
    bool same = other.FFields.size() == FFields.size();
    for (size_t i = 0; same && i < FFields.size(); ++i)
        same = other.FFields[i].Name == FFields[i].Name && other.FFields[i].Type == FFields[i].Type &&
               other.FFields[i].Size == FFields[i].Size;
    if (!same)
        throw EDatabaseError(QStringLiteral("The tables have different fields"));
    FRows = std::move(other.FRows);
    FCurrent = other.FCurrent;
    FEof = other.FEof;
    // other is left a valid empty table with no current row.
    other.FRows.clear();
    other.FCurrent = -1;
    other.FEof = true;
    Changed(TDataChange::Reset, -1, -1);
    // Sent even when the row index is unchanged, because the rows themselves are new.
    DoAfterScroll();
}

int TDataTable::FindRow(int field, const TDataValue &value) const
{
    CheckField(field);
    for (int row = 0; row < Count(); ++row) {
        const TDataValue &v = FRows[size_t(row)][size_t(field)];
        // Comparing as text lets the integer 5 and the text "5" match. A null key matches only
        // nulls, and a non-null key never matches a null.
        if (value.IsNull() ? v.IsNull() : (!v.IsNull() && v.AsString() == value.AsString()))
            return row;
    }
    return -1;
}

int TDataTable::FindRowText(int field, const QString &text)
{
    CheckField(field);
    // Reads rows in place, so unlike the cursor's version it neither moves nor sends scroll
    // notices.
    for (int row = 0; row < Count(); ++row)
        if (SameText(FRows[size_t(row)][size_t(field)], text))
            return row;
    return -1;
}

void TDataTable::SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values)
{
    if (FCurrent < 0)
        return;
    // Each field goes through SetValue on its own, so a refused value raises after the earlier
    // fields have already been stored.
    for (const auto &[name, value] : values)
        SetValue(FCurrent, name, value);
}
