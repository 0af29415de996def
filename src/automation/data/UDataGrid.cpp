/*
 * Builds the data window's grid model over a row cursor, a filtering proxy that doubles as the
 * print cursor, and the edits that replace a table's rows. The model maps columns to fields in a
 * fixed order. When the source is an in-memory TDataTable, the model installs a change callback
 * that turns each table change into the matching Qt model signal; for any other source, callers
 * must call Reload or RowChanged. The proxy rebuilds its TDataFilterMatcher on every model reset
 * and on Refilter, and maps between filtered rows and table rows, so moving the cursor moves the
 * table's current row.
 */
#include "automation/data/UDataGrid.h"

#include "automation/kit/UWinKit.h"
#include "label/store/UDMBar.h"
#include "platform/PlatformErrors.h"

#include <algorithm>

// ---- TDataGridModel ------------------------------------------------------------------

TDataGridModel::TDataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

// Detach clears the table's callback, which captures this, so a table outliving the model never
// calls into a destroyed object.
TDataGridModel::~TDataGridModel() { Detach(); }

void TDataGridModel::Detach()
{
    if (FTable)
        FTable->SetOnChange(nullptr);
    FTable = nullptr;
}

// Rebuilds the column map for FRows and must run inside a model reset (as SetSource does), since
// the column count changes. Example: a table with fields print_cnt, field2, extra, id (indices 0
// to 3) gives columns id, print_cnt, field2, extra, that is FColumns 3, 0, 1, 2.
void TDataGridModel::Attach()
{
    FColumns.clear();
    FIdField = -1;
    if (!FRows)
        return;
    // Only an in-memory table gets the change callback; for any other cursor FTable stays null,
    // which SourceAnnounces reports.
    FTable = dynamic_cast<TDataTable *>(FRows);
    if (FTable)
        FTable->SetOnChange([this](TDataChange c, int row, int field) { OnTableChange(c, row, field); });
    // the grid's order first, then whatever else the table holds
    QStringList order{QStringLiteral("id"), QStringLiteral("print_cnt"), QStringLiteral("print_time")};
    for (int n = 1; n <= 20; ++n)
        order << QStringLiteral("field%1").arg(n);
    // Marks the fields already placed by the fixed order, so the second loop adds each remaining
    // field exactly once, in table order.
    std::vector<bool> used(size_t(FRows->FieldCount()), false);
    for (const QString &name : order) {
        const int f = FRows->FieldIndex(name);
        if (f >= 0) {
            FColumns.push_back(f);
            used[size_t(f)] = true;
        }
    }
    for (int f = 0; f < FRows->FieldCount(); ++f)
        if (!used[size_t(f)])
            FColumns.push_back(f);
    // The id field, when present, is always column 0 because it heads the order; -1 when the table
    // has no id field.
    FIdField = FRows->FieldIndex(QStringLiteral("id"));
}

void TDataGridModel::SetSource(TDataCursor *rows)
{
    beginResetModel();
    // The old table loses its callback before FRows changes, and the reset pair around the swap
    // keeps views from mixing rows of two tables.
    Detach();
    FRows = rows;
    Attach();
    endResetModel();
}

void TDataGridModel::Reload()
{
    // An empty reset pair makes views reread every row and column; the proxy's modelReset
    // connection also rebuilds its matcher here.
    beginResetModel();
    endResetModel();
}

void TDataGridModel::RowChanged(int row)
{
    // Rows outside the current count are ignored, for example a row the table has already dropped.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDataGridModel::HeadersChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// The table calls this after the change is made, so each begin/end pair runs back to back with
// nothing between them.
void TDataGridModel::OnTableChange(TDataChange change, int row, int field)
{
    switch (change) {
    case TDataChange::Reset:
        Reload();
        break;
    case TDataChange::RowInserted:
        // the table has the row already; the view learns of it in one step
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
        break;
    case TDataChange::RowRemoved:
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
        // the positions below it moved up
        if (row < rowCount() && FIdField >= 0)
            emit dataChanged(index(row, 0), index(rowCount() - 1, 0));
        break;
    case TDataChange::ValueChanged: {
        // Maps the table's field index to its column; a field with no column sends no signal.
        const auto it = std::find(FColumns.begin(), FColumns.end(), field);
        if (it != FColumns.end()) {
            const int col = int(it - FColumns.begin());
            emit dataChanged(index(row, col), index(row, col));
        }
        break;
    }
    }
}

int TDataGridModel::FieldOfColumn(int column) const
{
    // Any column outside the map gives -1, which data and headerData turn into an empty QVariant.
    return column >= 0 && column < int(FColumns.size()) ? FColumns[size_t(column)] : -1;
}

int TDataGridModel::ColumnOfField(const QString &name) const
{
    if (!FRows)
        return -1;
    const int f = FRows->FieldIndex(name);
    const auto it = std::find(FColumns.begin(), FColumns.end(), f);
    // A name the table lacks gives f = -1, and the result is -1 whatever the search found.
    return f < 0 || it == FColumns.end() ? -1 : int(it - FColumns.begin());
}

int TDataGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children, and no source has no rows.
    return parent.isValid() || !FRows ? 0 : FRows->Count();
}

int TDataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

// Example: "a\r\nb" becomes "a ↵ b". CRLF is folded first so that one line break gives one mark,
// not two.
QString TDataGridModel::CellText(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(u'\n', QStringLiteral(" \u21B5 "));
    return s;
}

QVariant TDataGridModel::data(const QModelIndex &index, int role) const
{
    // The row check guards against a view asking for a row the cursor no longer has.
    if (!FRows || !index.isValid() || index.row() >= FRows->Count())
        return QVariant();
    const int field = FieldOfColumn(index.column());
    if (field < 0)
        return QVariant();
    if (role == Qt::TextAlignmentRole) {
        if (FRows->Field(field).Type == TDataFieldType::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole)
        return QVariant();
    // The id column shows the 1-based position for display and edit roles, and has no tooltip.
    if (field == FIdField)
        return role == Qt::ToolTipRole ? QVariant() : QVariant(index.row() + 1);
    QString text;
    // A value that cannot be read shows as an empty cell instead of letting the exception reach
    // the view.
    try {
        text = FRows->ValueAt(index.row(), field).AsString();
    } catch (const Exception &) {
        return QVariant();
    }
    if (role == Qt::ToolTipRole)
        return CellTip(text);
    return CellText(text);
}

// The text is escaped before the breaks become <br>, so its own markup such as "<b>" shows
// literally while the inserted breaks still work.
QVariant TDataGridModel::CellTip(QString text)
{
    if (text.isEmpty())
        return QVariant();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return QVariant(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

QVariant TDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !FRows)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = FieldOfColumn(section);
    if (field < 0)
        return QVariant();
    // The caption falls back to the field name when the display label is empty.
    if (role == Qt::DisplayRole)
        return FRows->Field(field).DisplayLabel.isEmpty() ? FRows->Field(field).Name
                                                          : FRows->Field(field).DisplayLabel;
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TDataGridModel::flags(const QModelIndex &index) const
{
    // No ItemIsEditable: the grid only shows and selects.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// ---- TDataGridProxy ------------------------------------------------------------------

TDataGridProxy::TDataGridProxy(TDataGridModel *model, QObject *parent) : QSortFilterProxyModel(parent), FModel(model)
{
    // values written while printing do not move rows in or out
    setDynamicSortFilter(false);
    // a new table (or new fields) needs the filter's fields found again,
    // before the rows are filtered anew (so connected first)
    connect(model, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { Recompile(); }));
    setSourceModel(model);
}

TDataCursor &TDataGridProxy::Rows() const
{
    // Throws instead of dereferencing null when the model has no table.
    if (!FModel->Source())
        throw EDatabaseError(QStringLiteral("The data window shows no table"));
    return *FModel->Source();
}

void TDataGridProxy::Recompile()
{
    // Without a table, an empty matcher is used, which accepts every row.
    FMatcher = FModel->Source() ? TDataFilterMatcher(FFilter, *FModel->Source()) : TDataFilterMatcher();
}

void TDataGridProxy::SetFilter(const TDataFilter &filter)
{
    FFilter = filter;
    Refilter();
}

void TDataGridProxy::Refilter()
{
    // one reset: filtering row by row would tell the view of every run of
    // rows that left, which costs far more than the filter on a large table
    beginResetModel();
    // The matcher is rebuilt inside the reset, so filterAcceptsRow sees the new filter when the
    // rows are rebuilt.
    Recompile();
    endResetModel();
}

bool TDataGridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (FMatcher.IsEmpty())
        return true;
    // A row whose value cannot be read is hidden, instead of the exception stopping the filter
    // pass.
    try {
        return FMatcher.Accepts(sourceRow);
    } catch (const Exception &) {
        return false;
    }
}

int TDataGridProxy::RowOfTableRow(int tableRow) const
{
    // The table row is mapped through its column-0 index; an invalid mapped index means the filter
    // hides the row.
    if (tableRow < 0 || tableRow >= FModel->rowCount())
        return -1;
    const QModelIndex p = mapFromSource(FModel->index(tableRow, 0));
    return p.isValid() ? p.row() : -1;
}

int TDataGridProxy::TableRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

int TDataGridProxy::FieldCount() const { return FModel->Source() ? FModel->Source()->FieldCount() : 0; }

const TDataFieldDef &TDataGridProxy::Field(int index) const { return Rows().Field(index); }

int TDataGridProxy::Current() const
{
    // The current row is not stored here: it is read from the table each time, so a move made
    // directly on the table shows here too.
    if (!FModel->Source())
        return -1;
    return RowOfTableRow(FModel->Source()->Current());
}

// FEof is set when Next runs past the end or when there are no rows; MoveTo clears it.
bool TDataGridProxy::Eof() const { return FEof || rowCount() == 0; }

void TDataGridProxy::First() { MoveTo(0); }

void TDataGridProxy::Next()
{
    const int n = rowCount();
    if (n == 0) {
        FEof = true;
        return;
    }
    const int cur = Current();
    if (cur >= 0) {
        if (cur + 1 < n)
            MoveTo(cur + 1);
        else
            FEof = true;
        return;
    }
    // the table stands on a row the filter hides: the next row shown after it
    // (rows keep the table's order, so the table rows ascend)
    const int tableRow = Rows().Current();
    // Binary search for the first shown row whose table row is greater than the table's current
    // row. Example: shown rows map to table rows 1, 4 and 7 and the table stands on hidden row 5;
    // lo ends at 2, so the table moves to row 7. If the table stands on row 8, lo ends at 3, which
    // equals n, so FEof is set.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (TableRow(mid) <= tableRow)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < n)
        MoveTo(lo);
    else
        FEof = true;
}

void TDataGridProxy::ShowCurrent()
{
    if (rowCount() == 0 || Current() >= 0)
        return;
    // Next moves to the next shown row, or sets FEof when there is none; the fallback to the last
    // row also clears FEof.
    Next();
    if (Current() < 0)
        MoveTo(rowCount() - 1);
}

void TDataGridProxy::MoveTo(int row)
{
    const int n = rowCount();
    if (n == 0) {
        FEof = true;
        return;
    }
    // An out-of-range row is clamped to the nearest end instead of failing.
    row = std::clamp(row, 0, n - 1);
    FEof = false;
    Rows().MoveTo(TableRow(row));
    if (OnMoved)
        OnMoved();
}

TDataValue TDataGridProxy::Value(int field) const
{
    const int cur = Current();
    // While the table stands on a hidden row, the value is a null TDataValue, not an error.
    return cur < 0 ? TDataValue() : ValueAt(cur, field);
}

TDataValue TDataGridProxy::ValueAt(int row, int field) const
{
    const int tableRow = TableRow(row);
    if (tableRow < 0)
        throw EDatabaseError(QStringLiteral("Row %1 out of range (%2 rows)").arg(row).arg(rowCount()));
    return Rows().ValueAt(tableRow, field);
}

void TDataGridProxy::SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values)
{
    if (Current() < 0)
        return;
    // The table row is read before the write, so the model can be told which row to repaint; the
    // filter is deliberately not applied again.
    const int tableRow = Rows().Current();
    Rows().SetCurrentValues(values);
    if (!FModel->SourceAnnounces())
        FModel->RowChanged(tableRow);
}

// Linear search over the shown rows, comparing values as strings, so an integer 5 matches a cell
// holding "5"; a null value matches only a null cell.
int TDataGridProxy::FindRow(int field, const TDataValue &value) const
{
    for (int r = 0; r < rowCount(); ++r) {
        const TDataValue v = ValueAt(r, field);
        if (value.IsNull() ? v.IsNull() : (!v.IsNull() && v.AsString() == value.AsString()))
            return r;
    }
    return -1;
}

// ---- edits of the table in use ------------------------------------------------------

int PrintCountOf(const TDataCursor &rows, int row)
{
    const int f = rows.FieldIndex(QStringLiteral("print_cnt"));
    if (f < 0)
        throw EDatabaseError(QStringLiteral("Field 'print_cnt' not found"));
    // An integer value is returned directly. Any other value is read as trimmed text: " 3 " gives
    // 3, and "x" or an empty value gives 0.
    const TDataValue v = rows.ValueAt(row, f);
    if (v.IsInteger())
        return v.AsInteger();
    bool ok = false;
    const int n = v.AsString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

int FirstUnprintedRow(const TDataCursor &rows)
{
    // Scans every table row in table order, not the filtered rows; a missing print_cnt field
    // raises through PrintCountOf.
    for (int r = 0; r < rows.Count(); ++r)
        if (PrintCountOf(rows, r) == 0)
            return r;
    return -1;
}

namespace {

// Copies a row of one table to the end of another with the same fields.
void CopyRow(const TDataTable &from, int row, TDataTable &to)
{
    const int r = to.Append();
    for (int f = 0; f < from.FieldCount(); ++f) {
        const TDataValue v = from.Value(row, f);
        // Null values are not written, so the new row keeps whatever Append gave it.
        if (!v.IsNull())
            to.SetValue(r, f, v);
    }
}

} // namespace

int DeleteRowsWhere(TDataCursor &rows, const std::function<bool(int)> &pick)
{
    // doomed is filled in ascending order, which the merge loop below relies on.
    std::vector<int> doomed;
    for (int r = 0; r < rows.Count(); ++r)
        if (pick(r))
            doomed.push_back(r);
    if (doomed.empty())
        return 0;
    if (auto *shared = dynamic_cast<TSharedCursor *>(&rows)) {
        shared->Table().DeleteRows(doomed);
        return int(doomed.size());
    }
    auto *table = dynamic_cast<TDataTable *>(&rows);
    if (!table)
        throw EDatabaseError(QStringLiteral("This table cannot delete rows"));
    // rebuilt apart and swapped in: a failure leaves the table as it was
    TDataTable kept = table->CloneEmpty();
    // newCur becomes the position in kept of the first row kept at or after the old current row.
    // Example: rows 0 to 5, current 2, rows 2 and 3 deleted: row 4 is copied to kept index 2 and
    // becomes current. If the current row and every row after it go, newCur stays -1 and the last
    // kept row becomes current.
    const int cur = table->Current();
    int newCur = -1;
    size_t d = 0;
    for (int r = 0; r < table->Count(); ++r) {
        if (d < doomed.size() && doomed[d] == r) {
            ++d;
            continue;
        }
        if (newCur < 0 && r >= cur)
            newCur = kept.Count();
        CopyRow(*table, r, kept);
    }
    // With no rows kept, MoveTo is not called.
    if (kept.Count() > 0)
        kept.MoveTo(newCur < 0 ? kept.Count() - 1 : newCur);
    table->TakeContents(std::move(kept));
    return int(doomed.size());
}

void PutImportedRows(TDataCursor &rows, TDataTable &&imported)
{
    auto *table = dynamic_cast<TDataTable *>(&rows);
    if (!table)
        throw EDatabaseError(QStringLiteral("This table cannot take rows"));
    // The first imported row is made current before the swap, so it is current afterwards.
    if (imported.Count() > 0)
        imported.First();
    table->TakeContents(std::move(imported));
}
