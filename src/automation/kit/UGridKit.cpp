/*
 * Sets up the read-only table views, draws a footer that lines up with a grid's columns, and
 * implements TSqlRowsModel. The model keeps a snapshot of the query's field names and row count
 * from Reload, and it maps each column after the row-number column to a query field through
 * FColumns, with the leading fields first. Each cell read checks the live query against that
 * snapshot. The footer repaints whenever the header's sections resize or move or the grid scrolls
 * sideways.
 */
#include "automation/kit/UGridKit.h"

#include "automation/data/UDataGrid.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMAccess.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

void SetupDataGrid(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setAlternatingRowColors(true);
    QHeaderView *rows = view->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    // The row height is the font's height plus 6 pixels, so a 13-pixel font gives 19-pixel rows.
    rows->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView *cols = view->horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Interactive);
    cols->setDefaultAlignment(Qt::AlignCenter);
    cols->setHighlightSections(false);
    cols->setDefaultSectionSize(120);
}

QTableView *NewDataGrid(QWidget *parent, QAbstractItemModel *model, const char *name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    SetupDataGrid(view);
    return view;
}

TGridFooter::TGridFooter(QTableView *view, QWidget *parent) : QWidget(parent), FView(view)
{
    setObjectName(view->objectName() + QStringLiteral("Footer"));
    setFixedHeight(fontMetrics().height() + 8);
    QHeaderView *h = view->horizontalHeader();
    // These repaints keep the footer's cells in step with the header's sections and the horizontal
    // scrolling.
    connect(h, &QHeaderView::sectionResized, this, kit::Guarded([this] { update(); }));
    connect(h, &QHeaderView::sectionMoved, this, kit::Guarded([this] { update(); }));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, kit::Guarded([this] { update(); }));
}

void TGridFooter::SetCount(int count)
{
    FCount = count;
    update();
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QHeaderView *h = FView->horizontalHeader();
    // the cells start where the grid's viewport starts
    const int x0 = FView->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    p.setPen(palette().mid().color());
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // sectionViewportPosition already includes the horizontal scroll, so x can be negative for
        // a column scrolled off the left.
        const int x = x0 + h->sectionViewportPosition(c);
        const QRect cell(x, 1, h->sectionSize(c) - 1, height() - 3);
        // Cells lying wholly outside the footer are not drawn.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.drawRect(cell);
        // The count goes only in logical column 0, right-aligned with 2 pixels of margin on the
        // left and 4 on the right; the pen is switched back afterwards for the next borders.
        if (c == 0) {
            p.setPen(palette().text().color());
            p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, Text());
            p.setPen(palette().mid().color());
        }
    }
}

// ---- TSqlRowsModel -----------------------------------------------------------------

TSqlRowsModel::TSqlRowsModel(const TSqlDataSet &rows, QObject *parent) : QAbstractTableModel(parent), FRows(rows) {}

void TSqlRowsModel::Reload()
{
    // The snapshot and the column order change inside the reset bracket, so views query the model
    // again afterwards.
    beginResetModel();
    FFields = FRows.FieldNames();
    FRowCount = FRows.RecordCount();
    Arrange();
    endResetModel();
}

bool TSqlRowsModel::Stale() const
{
    // Compares the live query with the snapshot taken at the last Reload.
    return FRowCount != FRows.RecordCount() || FFields != FRows.FieldNames();
}

void TSqlRowsModel::Arrange()
{
    FColumns.clear();
    // The used flags place each field only once, even when a name is repeated in FLeading, and
    // leading names the query lacks are skipped. Fields [ID, NAME, CODE] with leading [code, Id]
    // give columns [2, 0, 1].
    std::vector<bool> used(size_t(FFields.size()), false);
    for (const QString &name : FLeading) {
        for (int f = 0; f < FFields.size(); ++f) {
            if (!used[size_t(f)] && FFields[f].compare(name, Qt::CaseInsensitive) == 0) {
                FColumns.push_back(f);
                used[size_t(f)] = true;
                break;
            }
        }
    }
    for (int f = 0; f < FFields.size(); ++f)
        if (!used[size_t(f)])
            FColumns.push_back(f);
}

void TSqlRowsModel::SetRowNumberCaption(const QString &caption)
{
    FRowNumberCaption = caption;
    // Only section 0, the row-number column, changes.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void TSqlRowsModel::SetCaption(const QString &field, const QString &caption)
{
    // Captions are keyed in upper case and may be set for a field the query does not have yet; the
    // signal covers every field column.
    FCaptions.insert(field.toUpper(), caption);
    if (columnCount() > 1)
        emit headerDataChanged(Qt::Horizontal, 1, columnCount() - 1);
}

void TSqlRowsModel::SetLeadingFields(const QStringList &fields)
{
    beginResetModel();
    FLeading = fields;
    Arrange();
    endResetModel();
}

int TSqlRowsModel::ColumnOfField(const QString &field) const
{
    for (size_t c = 0; c < FColumns.size(); ++c)
        if (FFields[FColumns[c]].compare(field, Qt::CaseInsensitive) == 0)
            return int(c) + 1;
    return -1;
}

QString TSqlRowsModel::FieldOfColumn(int column) const
{
    // Column 0 and any column out of range give an empty name.
    return column >= 1 && column <= int(FColumns.size()) ? FFields[FColumns[size_t(column - 1)]] : QString();
}

int TSqlRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FRowCount; }

int TSqlRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size()) + 1;
}

QVariant TSqlRowsModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the snapshot's count is shown empty.
    if (!index.isValid() || index.row() >= FRowCount)
        return QVariant();
    if (index.column() == 0) {
        // The row number counts from 1.
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole)
        return QVariant();
    // the query may have been opened again since the last Reload
    const int column = index.column() - 1;
    if (column >= int(FColumns.size()))
        return QVariant();
    const int field = FColumns[size_t(column)];
    // The live query must still have the row and the field, and the field must still have the name
    // it had at Reload; otherwise the cell is shown empty instead of showing another field's
    // value.
    if (index.row() >= FRows.RecordCount() || field >= FRows.FieldNames().size()
        || FRows.FieldNames().at(field) != FFields.at(field))
        return QVariant();
    const QVariant value = FRows.Value(index.row(), field);
    if (role == Qt::TextAlignmentRole) {
        // numbers to the right, everything else to the left
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default: return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    const QString text = SqlValueToText(value);
    // Both the cell text and the tooltip are made from the value's text by TDataGridModel's
    // helpers.
    return role == Qt::ToolTipRole ? TDataGridModel::CellTip(text) : QVariant(TDataGridModel::CellText(text));
}

QVariant TSqlRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return FRowNumberCaption;
    const QString field = FieldOfColumn(section);
    const QString caption = FCaptions.value(field.toUpper());
    // An empty caption falls back to the field's name.
    return caption.isEmpty() ? field : caption;
}

Qt::ItemFlags TSqlRowsModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but carry no editable flag.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
