/*
 * Keeps the pickers' choices as rows of strings, one string per field, and shows the visible
 * fields as read-only grid columns. FColumns maps each column to its field index. FDisabled runs
 * parallel to FRows and holds the reason a row is greyed, empty when the row can be used.
 * TPickerGrid shows such a model with whole-row multi-selection and can paint a placeholder text
 * while it has no rows.
 */
#include "automation/kit/UMemDataSet.h"

#include <QHeaderView>
#include <QPainter>
#include <QPalette>

TMemDataSet::TMemDataSet(QObject *parent) : QAbstractTableModel(parent) {}

void TMemDataSet::AddField(const QString &name, const QString &displayLabel, bool visible)
{
    beginResetModel();
    FFields.push_back({name, displayLabel, visible});
    if (visible)
        FColumns.push_back(int(FFields.size()) - 1);
    // Existing rows get an empty value for the new field, so every row keeps one entry per field.
    for (QStringList &row : FRows)
        row.append(QString());
    endResetModel();
}

int TMemDataSet::FieldIndex(const QString &name) const
{
    // Linear search with case ignored, giving -1 when no field matches. Callers then return empty
    // or do nothing.
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TMemDataSet::SetDisplayLabel(const QString &name, const QString &label)
{
    const int f = FieldIndex(name);
    if (f < 0)
        return;
    FFields[size_t(f)].DisplayLabel = label;
    // Signals every column that shows the field. A hidden field signals nothing.
    for (size_t c = 0; c < FColumns.size(); ++c)
        if (FColumns[c] == f)
            emit headerDataChanged(Qt::Horizontal, int(c), int(c));
}

void TMemDataSet::Clear()
{
    // Only the rows and their reasons go; the fields stay.
    beginResetModel();
    FRows.clear();
    FDisabled.clear();
    endResetModel();
}

void TMemDataSet::Append(const QStringList &values)
{
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    // Values are cut or padded to the field count. For example, with 3 fields, {"a"} becomes
    // {"a","",""}, and a list of 5 values keeps its first 3.
    QStringList r = values.mid(0, int(FFields.size()));
    while (r.size() < int(FFields.size()))
        r.append(QString());
    FRows.push_back(std::move(r));
    // Each new row starts usable, with an empty reason.
    FDisabled.emplace_back();
    endInsertRows();
}

QString TMemDataSet::Value(int row, const QString &field) const
{
    const int f = FieldIndex(field);
    if (f < 0 || row < 0 || row >= int(FRows.size()))
        return QString();
    return FRows[size_t(row)].at(f);
}

void TMemDataSet::SetValue(int row, const QString &field, const QString &value)
{
    const int f = FieldIndex(field);
    // An unknown field or a row out of range is ignored without a signal.
    if (f < 0 || row < 0 || row >= int(FRows.size()))
        return;
    FRows[size_t(row)][f] = value;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TMemDataSet::SetRowDisabled(int row, const QString &why)
{
    if (row < 0 || row >= int(FRows.size()))
        return;
    FDisabled[size_t(row)] = why;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TMemDataSet::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TMemDataSet::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FColumns.size()); }

int TMemDataSet::ColumnField(int column) const
{
    return column >= 0 && column < int(FColumns.size()) ? FColumns[size_t(column)] : -1;
}

QVariant TMemDataSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const int f = ColumnField(index.column());
    if (f < 0)
        return {};
    const QString &text = FRows[size_t(index.row())].at(f);
    const QString &why = FDisabled[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return text;
    // A disabled row's tooltip adds its reason on a new line below the cell text.
    case Qt::ToolTipRole: return why.isEmpty() ? text : text + QStringLiteral("\n") + why;
    case Qt::ForegroundRole:
        if (!why.isEmpty())
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default: return {};
    }
}

QVariant TMemDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int f = ColumnField(section);
    return f < 0 ? QVariant() : QVariant(FFields[size_t(f)].DisplayLabel);
}

Qt::ItemFlags TMemDataSet::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- TPickerGrid -----------------------------------------------------------------

TPickerGrid::TPickerGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

void TPickerGrid::SetNoDataText(const QString &text)
{
    FNoDataText = text;
    viewport()->update();
}

int TPickerGrid::CurrentRow() const
{
    if (!model() || model()->rowCount() == 0)
        return -1;
    const QModelIndex cur = currentIndex();
    // With rows but no valid current index, row 0 is reported.
    return cur.isValid() ? cur.row() : 0;
}

void TPickerGrid::SetCurrentRow(int row)
{
    // A row out of range, or no model, is ignored.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex idx = model()->index(row, 0);
    setCurrentIndex(idx);
    selectRow(row);
    scrollTo(idx);
}

void TPickerGrid::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    // The placeholder is drawn only when a text is set and the grid has no rows or no model.
    if (FNoDataText.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop, FNoDataText);
}
