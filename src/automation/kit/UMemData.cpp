/*
 * Holds the record editors' rows in memory and shows them in a grid. TMemData keeps records in the
 * order they were added, while FOrder maps each display row to a record, sorted by the optional
 * order field. A change goes through a buffer: Append or Edit fills FBuffer and sets FState,
 * SetField changes it, and Post runs BeforePost, stores the buffer, resets the model and emits
 * CurrentChanged. TMemGrid follows CurrentChanged and model resets to select the current record's
 * row, and passes the user's row changes back through SetRecNo. TFieldBinder remembers what each
 * control showed after Load, so Store writes only the fields the user actually changed.
 */
#include "automation/kit/UMemData.h"

#include "automation/kit/UWinKit.h"
#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>

// ---- TMemData ----------------------------------------------------------------

TMemData::TMemData(const QStringList &fieldNames, QObject *parent)
    : QAbstractTableModel(parent), FFields(fieldNames), FColumns(fieldNames), FCaptions(fieldNames),
      FDisplayNames(fieldNames.size()), FCheck(fieldNames.size(), false), FEditable(fieldNames.size(), false)
{
}

// Linear search with case ignored. An unknown name raises an Exception that carries the model's
// objectName, so a caller finds out which table was asked.
int TMemData::FieldNo(const QString &name) const
{
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw Exception(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
}

void TMemData::SetColumns(const QStringList &fields)
{
    // Every name is checked before the reset begins, so a bad list raises with FColumns and the
    // view left as they were.
    for (const QString &f : fields)
        FieldNo(f);
    beginResetModel();
    FColumns = fields;
    endResetModel();
}

void TMemData::SetCaption(const QString &field, const QString &caption)
{
    FCaptions[FieldNo(field)] = caption;
    // The header is signalled only when the field is shown as a column at present.
    const int col = FColumns.indexOf(FFields[FieldNo(field)]);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

QString TMemData::Caption(const QString &field) const { return FCaptions[FieldNo(field)]; }

void TMemData::SetDisplayNames(const QString &field, const QStringList &names)
{
    FDisplayNames[FieldNo(field)] = names;
    // Display names change the text of every row, so the whole table is signalled. An empty table
    // is skipped, because index(-1, …) would be invalid.
    if (!FRecords.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TMemData::SetCheckField(const QString &field) { FCheck[FieldNo(field)] = true; }

void TMemData::SetEditableColumns(const QStringList &fields)
{
    // Replaces the earlier set rather than adding to it.
    std::fill(FEditable.begin(), FEditable.end(), false);
    for (const QString &f : fields)
        FEditable[FieldNo(f)] = true;
}

void TMemData::SetOrderField(const QString &field)
{
    // An unknown name raises inside FieldNo before the assignment, so the old order field and
    // layout stay.
    FOrderField = field.isEmpty() ? -1 : FieldNo(field);
    beginResetModel();
    Reorder();
    endResetModel();
}

// Integer, long long and bool values convert directly. Anything else goes through its text, giving
// def when that text does not convert; for example "12" gives 12 and "abc" gives def.
int MemInt(const QVariant &v, int def)
{
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
        return v.toInt();
    return StrToIntDef(v.toString(), def);
}

// Rebuilds the row map as the identity, then stable-sorts it by the order field's integer value,
// with non-integers counting as 0. For example, order values 3, 1, 1 in records 0–2 give FOrder =
// [1, 2, 0]; the tie keeps record 1 before record 2.
void TMemData::Reorder()
{
    FOrder.resize(FRecords.size());
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = int(i);
    if (FOrderField >= 0)
        std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) {
            return MemInt(FRecords[a][FOrderField]) < MemInt(FRecords[b][FOrderField]);
        });
}

QVariant TMemData::Value(int rec, const QString &field) const
{
    // An out-of-range record gives null before the field name is looked up, so a bad name raises
    // only for a valid record.
    if (rec < 0 || rec >= RecordCount())
        return QVariant();
    return FRecords[rec][FieldNo(field)];
}

void TMemData::SetValue(int rec, const QString &field, const QVariant &value)
{
    if (rec < 0 || rec >= RecordCount())
        return;
    const int f = FieldNo(field);
    FRecords[rec][f] = value;
    // Changing the order field can move the row, so the whole layout is rebuilt. CurrentChanged
    // then lets the grid reselect the current record at its new row.
    if (f == FOrderField) {
        beginResetModel();
        Reorder();
        endResetModel();
        emit CurrentChanged(FRecNo);
    } else {
        const int row = RowOfRecord(rec);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void TMemData::AppendRecord(const QVariantMap &values)
{
    // The record has a slot for every field, and missing keys stay null. An unknown key raises
    // before anything is appended.
    TRecord rec(FFields.size());
    for (auto it = values.begin(); it != values.end(); ++it)
        rec[FieldNo(it.key())] = it.value();
    beginResetModel();
    FRecords.push_back(rec);
    Reorder();
    endResetModel();
    // The first record loaded becomes current. Later loads keep the current record but signal
    // again, because its row may have moved.
    if (FRecNo < 0)
        SetRecNo(0);
    else
        emit CurrentChanged(FRecNo);
}

void TMemData::Clear()
{
    beginResetModel();
    FRecords.clear();
    FOrder.clear();
    // Clearing also leaves any edit or insert, discarding the buffer.
    FState = dsBrowse;
    FBuffer.clear();
    FRecNo = -1;
    endResetModel();
    emit CurrentChanged(FRecNo);
}

int TMemData::Locate(const QString &field, const QVariant &value, int except) const
{
    const int f = FieldNo(field);
    // Compares by text, so the integer 1 and the string "1" match. Passing except skips that
    // record index.
    const QString text = value.toString();
    for (int i = 0; i < RecordCount(); ++i)
        if (i != except && FRecords[i][f].toString() == text)
            return i;
    return -1;
}

// Any index outside the records becomes -1, and no signal is sent.
void TMemData::SetRecNoSilently(int rec) { FRecNo = (rec >= 0 && rec < RecordCount()) ? rec : -1; }

void TMemData::SetRecNo(int rec)
{
    const int old = FRecNo;
    SetRecNoSilently(rec);
    if (FRecNo != old)
        emit CurrentChanged(FRecNo);
}

// Linear search of the row map. Gives -1 for a record that has no row, including -1 itself.
int TMemData::RowOfRecord(int rec) const
{
    const auto it = std::find(FOrder.begin(), FOrder.end(), rec);
    return it == FOrder.end() ? -1 : int(it - FOrder.begin());
}

int TMemData::RecordOfRow(int row) const { return row >= 0 && row < int(FOrder.size()) ? FOrder[row] : -1; }

void TMemData::Append()
{
    // An edit in progress is discarded, not posted.
    if (FState != dsBrowse)
        Cancel();
    FBuffer = TRecord(FFields.size());
    FState = dsInsert;
}

void TMemData::Edit()
{
    // Already editing or inserting is a no-op, so the buffer and its changes are kept.
    if (FState != dsBrowse)
        return;
    if (FRecNo < 0)
        throw Exception(QStringLiteral("%1: no record to edit").arg(objectName()));
    FBuffer = FRecords[FRecNo];
    FState = dsEdit;
}

QVariant TMemData::Field(const QString &name) const
{
    const int f = FieldNo(name);
    if (FState != dsBrowse)
        return FBuffer[f];
    return FRecNo >= 0 ? FRecords[FRecNo][f] : QVariant();
}

void TMemData::SetField(const QString &name, const QVariant &value)
{
    const int f = FieldNo(name);
    if (FState == dsBrowse)
        throw Exception(QStringLiteral("%1: not in edit or insert mode").arg(objectName()));
    FBuffer[f] = value;
}

bool TMemData::Modified() const
{
    if (FState == dsInsert)
        return true;
    // Compares the whole buffer with the stored record, so setting a field back to its old value
    // leaves the record unmodified.
    if (FState == dsEdit)
        return FBuffer != FRecords[FRecNo];
    return false;
}

void TMemData::Post()
{
    if (FState == dsBrowse)
        return;
    // The check runs before any state or model change, so an exception leaves the buffer, the
    // state and the view as they were, still in editing.
    if (BeforePost)
        BeforePost(*this);
    beginResetModel();
    if (FState == dsInsert) {
        FRecords.push_back(FBuffer);
        // A new record goes to the end of the record order and becomes current. Its display row
        // still depends on the order field.
        SetRecNoSilently(RecordCount() - 1);
    } else {
        FRecords[FRecNo] = FBuffer;
    }
    FState = dsBrowse;
    FBuffer.clear();
    Reorder();
    endResetModel();
    emit CurrentChanged(FRecNo);
}

void TMemData::Cancel()
{
    FState = dsBrowse;
    FBuffer.clear();
}

void TMemData::Delete()
{
    // Any edit is dropped first, so a pending buffer never survives a deletion.
    Cancel();
    if (FRecNo < 0)
        return;
    // The display row is taken before erasing, because erasing shifts the record indices above it
    // down. After Reorder, the record now at that row becomes current, or the last row when the
    // deleted one was last. For example, deleting row 2 of 3 gives min(2, 1) = 1. When the table
    // becomes empty, RecordOfRow(-1) gives -1.
    const int row = RowOfRecord(FRecNo);
    beginResetModel();
    FRecords.erase(FRecords.begin() + FRecNo);
    Reorder();
    SetRecNoSilently(RecordOfRow(std::min(row, RecordCount() - 1)));
    endResetModel();
    emit CurrentChanged(FRecNo);
}

int TMemData::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : RecordCount(); }

int TMemData::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FColumns.size()); }

QVariant TMemData::data(const QModelIndex &index, int role) const
{
    const int rec = RecordOfRow(index.row());
    if (rec < 0 || index.column() < 0 || index.column() >= FColumns.size())
        return QVariant();
    const int f = FieldNo(FColumns[index.column()]);
    const QVariant &v = FRecords[rec][f];
    // A check field answers only the check state role and shows no text.
    if (FCheck[f]) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // With display names set, value i in range shows names[i]; for example, names {"No","Yes"}
        // and value 1 show "Yes". A value out of range, such as 5, or a non-integer falls back to
        // its own text.
        if (!FDisplayNames[f].isEmpty()) {
            const int i = MemInt(v, -1);
            if (i >= 0 && i < FDisplayNames[f].size())
                return FDisplayNames[f][i];
        }
        return v.toString();
    case Qt::EditRole:
        return v;
    default:
        return QVariant();
    }
}

QVariant TMemData::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FCaptions[FieldNo(FColumns[section])];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TMemData::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < FColumns.size() && FEditable[FieldNo(FColumns[index.column()])])
        f |= Qt::ItemIsEditable;
    return f;
}

bool TMemData::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Goes through SetValue, so an in-place edit skips BeforePost but still re-sorts when it
    // changes the order field.
    SetValue(RecordOfRow(index.row()), FColumns[index.column()], value);
    return true;
}

// ---- TMemGrid ----------------------------------------------------------------

TMemGrid::TMemGrid(QWidget *parent) : QTableView(parent)
{
    // One whole row at a time is selected. Tab leaves the grid rather than moving between cells,
    // and rows keep a fixed height derived from the font.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
}

void TMemGrid::SetMemData(TMemData *data)
{
    FData = data;
    setModel(data);
    // A row the user makes current becomes the table's current record. FSyncing suppresses this
    // while ShowCurrent moves the selection itself, which avoids a loop back into SetRecNo.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kit::Guarded([this](const QModelIndex &current, const QModelIndex &) {
                if (!FSyncing && FData && current.isValid())
                    FData->SetRecNo(FData->RecordOfRow(current.row()));
            }));
    connect(data, &TMemData::CurrentChanged, this, kit::Guarded([this] { ShowCurrent(); }));
    connect(data, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { ShowCurrent(); }));
    ShowCurrent();
}

// Selects the current record's row, or clears the selection when there is none. It keeps the
// current column, clamped to the last column. When the current cell is already the target, only
// the row selection is restored.
void TMemGrid::ShowCurrent()
{
    if (!FData)
        return;
    const int row = FData->RowOfRecord(FData->RecNo());
    FSyncing = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const int col = std::max(currentIndex().column(), 0);
        const QModelIndex at = FData->index(row, std::min(col, std::max(FData->columnCount() - 1, 0)));
        if (at != currentIndex())
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(at);
    }
    FSyncing = false;
}

void TMemGrid::FitColumns(int minWidth)
{
    resizeColumnsToContents();
    // Adds 8 pixels of padding, then applies the minimum. For example, content 50 wide with
    // minWidth 80 gives 80, and content 100 wide gives 108.
    for (int c = 0; c < (FData ? FData->columnCount() : 0); ++c)
        setColumnWidth(c, std::max(columnWidth(c) + 8, minWidth));
}

void TMemGrid::PostEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // Pushes the open editor's value into the model through the delegate, which ends in setData,
    // and then closes the editor. Nothing happens when no cell is being edited.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TMemGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The hit test is taken before the base class handles the double click.
    const bool onCell = indexAt(e->position().toPoint()).isValid();
    QTableView::mouseDoubleClickEvent(e);
    plat::Guard([&] { emit GridDoubleClicked(onCell); });
}

// ---- TFieldBinder ------------------------------------------------------------

void TFieldBinder::Bind(QLineEdit *edit, const QString &field) { FBindings.push_back({kLine, edit, field, {}}); }

void TFieldBinder::Bind(QPlainTextEdit *memo, const QString &field) { FBindings.push_back({kMemo, memo, field, {}}); }

void TFieldBinder::Bind(QCheckBox *box, const QString &field) { FBindings.push_back({kCheck, box, field, {}}); }

void TFieldBinder::BindIndex(QComboBox *combo, const QString &field)
{
    FBindings.push_back({kIndex, combo, field, {}});
}

void TFieldBinder::BindText(QComboBox *combo, const QString &field) { FBindings.push_back({kText, combo, field, {}}); }

QVariant TFieldBinder::Current(const TBinding &b) const
{
    switch (b.Kind) {
    case kLine: return static_cast<QLineEdit *>(b.Control)->text();
    case kMemo: return static_cast<QPlainTextEdit *>(b.Control)->toPlainText();
    case kCheck: return static_cast<QCheckBox *>(b.Control)->isChecked();
    case kIndex:
    // Both combo kinds report the index. For a text binding, the index becomes the entry's stored
    // text only in Store.
    case kText: return static_cast<QComboBox *>(b.Control)->currentIndex();
    }
    return QVariant();
}

void TFieldBinder::Load(const TMemData &data)
{
    for (TBinding &b : FBindings) {
        const QVariant v = data.Field(b.Field);
        switch (b.Kind) {
        case kLine: static_cast<QLineEdit *>(b.Control)->setText(v.toString()); break;
        case kMemo: static_cast<QPlainTextEdit *>(b.Control)->setPlainText(v.toString()); break;
        case kCheck: static_cast<QCheckBox *>(b.Control)->setChecked(v.toBool()); break;
        case kIndex: {
            auto *combo = static_cast<QComboBox *>(b.Control);
            const int i = MemInt(v, -1);
            // An integer outside the list leaves the combo without a choice.
            combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
            break;
        }
        case kText: {
            auto *combo = static_cast<QComboBox *>(b.Control);
            // Selects the entry whose data equals the stored text exactly, or none (-1) when no
            // entry does.
            combo->setCurrentIndex(combo->findData(v.toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
            break;
        }
        }
        // Shown records what the control actually shows, not the stored value. A stored text that
        // no entry holds therefore shows -1, stays -1 if untouched, and Store leaves the stored
        // text alone.
        b.Shown = Current(b);
    }
}

bool TFieldBinder::Changed() const
{
    return std::any_of(FBindings.begin(), FBindings.end(),
                       [this](const TBinding &b) { return Current(b) != b.Shown; });
}

bool TFieldBinder::Store(TMemData &data) const
{
    bool any = false;
    for (const TBinding &b : FBindings) {
        const QVariant now = Current(b);
        if (now == b.Shown)
            continue;
        // Editing starts only at the first real change, and Edit raises when there is no current
        // record.
        if (data.State() == TMemData::dsBrowse)
            data.Edit();
        QVariant value = now;
        if (b.Kind == kText) {
            auto *combo = static_cast<QComboBox *>(b.Control);
            // The chosen index is turned back into the entry's data text, and no choice stores an
            // empty string.
            value = now.toInt() >= 0 ? combo->itemData(now.toInt()).toString() : QString();
        }
        data.SetField(b.Field, value);
        any = true;
    }
    return any;
}
