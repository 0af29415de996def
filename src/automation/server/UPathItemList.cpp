/*
 * Keeps the print server's short-name list in a two-column table model and edits it in a window.
 * SetList copies the given list into the model through Fill, skipping items without a name. Add
 * and edit both go through one edit dialog, which is created on first use and then reused. When
 * the window closes, FormClose writes the named rows back into the list and saves the settings, at
 * most once per SetList. Selection and row changes request a state update, which enables Edit and
 * Delete only while there is a current row.
 */
#include "automation/server/UPathItemList.h"

#include "automation/server/UPathItemEdit.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// ---- TPathItemTable -------------------------------------------------------------------

int TPathItemTable::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the root index has rows.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TPathItemTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TPathItemTable::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value instead of reading outside FRows.
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return QVariant();
    const TPathItem &item = FRows[size_t(index.row())];
    // Any column other than colName shows the path.
    const QString &text = index.column() == colName ? item.Name : item.Path;
    // The tooltip repeats the text, so a path cut off by the column width can still be read in
    // full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text;
    return QVariant();
}

QVariant TPathItemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class, which shows row
    // numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == colName ? FCaptionName : FCaptionPath;
}

void TPathItemTable::SetCaptions(const QString &name, const QString &path)
{
    FCaptionName = name;
    FCaptionPath = path;
    // Both columns, 0 and 1, are told to repaint their captions.
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void TPathItemTable::Clear()
{
    beginResetModel();
    FRows.clear();
    endResetModel();
}

int TPathItemTable::Append(const QString &name, const QString &path)
{
    // The new row's index is the old size: with 3 rows, Append returns 3.
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    FRows.emplace_back(name, path);
    endInsertRows();
    return row;
}

void TPathItemTable::SetRow(int row, const QString &name, const QString &path)
{
    // at() throws std::out_of_range for a row outside the table, so callers must pass a valid row.
    FRows.at(size_t(row)) = TPathItem(name, path);
    emit dataChanged(index(row, 0), index(row, 1));
}

void TPathItemTable::Remove(int row)
{
    // A row outside the table, including -1 when there is no current row, is ignored. This is why
    // ActionDelExecute needs no check.
    if (row < 0 || row >= int(FRows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
}

// ---- TFmPathItemList --------------------------------------------------------------------

TFmPathItemList::TFmPathItemList(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmPathItemList"));
    setWindowTitle(QStringLiteral("文件名简称编辑列表"));
    resize(640, 400);
    memItem = new TPathItemTable(this);
    auto action = [this](const char *name, const char *icon, const QString &text) {
        auto *a = new QAction(kit::Icon(QString::fromLatin1(icon)), text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ActionAdd = action("ActionAdd", "list-add", QStringLiteral("新增"));
    ActionEdit = action("ActionEdit", "document-edit", QStringLiteral("编辑"));
    ActionDel = action("ActionDel", "edit-delete", QStringLiteral("删除"));
    ActionRefresh = action("ActionRefresh", "view-refresh", QStringLiteral("刷新"));
    ActionExit = action("ActionExit", "application-exit", QStringLiteral("退出"));
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({ActionAdd, ActionEdit, ActionDel});
    toolBar->addSeparator();
    toolBar->addActions({ActionRefresh, ActionExit});

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(memItem);
    // Cells cannot be edited in place. Every change goes through the edit dialog.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(TPathItemTable::colName, 160);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(grid);

    // UpdateState runs through this timer. The signals below only ask for an update.
    FUpdate = new kit::TUpdateTimer([this] { UpdateState(); }, this);
    connect(ActionAdd, &QAction::triggered, this, kit::Guarded([this] { ActionAddExecute(); }));
    connect(ActionEdit, &QAction::triggered, this, kit::Guarded([this] { ActionEditExecute(); }));
    connect(ActionDel, &QAction::triggered, this, kit::Guarded([this] { ActionDelExecute(); }));
    connect(ActionRefresh, &QAction::triggered, this, kit::Guarded([this] { ActionRefreshExecute(); }));
    connect(ActionExit, &QAction::triggered, this, kit::Guarded([this] { ActionExitExecute(); }));
    connect(grid, &QTableView::doubleClicked, this, kit::Guarded([this] {
                // A double click edits only when Edit is enabled, that is, when there is a current
                // row.
                if (ActionEdit->isEnabled())
                    ActionEditExecute();
            }));
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, FUpdate,
            [this] { FUpdate->Request(); });
    connect(memItem, &QAbstractItemModel::modelReset, FUpdate, [this] { FUpdate->Request(); });
    connect(memItem, &QAbstractItemModel::rowsRemoved, FUpdate, [this] { FUpdate->Request(); });
    connect(memItem, &QAbstractItemModel::rowsInserted, FUpdate, [this] { FUpdate->Request(); });
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    // Called last so that Edit and Delete start disabled while the table is empty.
    UpdateState();
}

TFmPathItemList::~TFmPathItemList() = default;

void TFmPathItemList::UpdateMsg()
{
    const TLangSection s("FmPathItemList");
    s.Caption(this, "Title", QStringLiteral("文件名简称编辑列表"));
    s.Caption(ActionAdd, "ActionAdd", QStringLiteral("新增"));
    s.Caption(ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    s.Caption(ActionDel, "ActionDel", QStringLiteral("删除"));
    s.Caption(ActionExit, "ActionExit", QStringLiteral("退出"));
    s.Caption(ActionRefresh, "ActionRefresh", QStringLiteral("刷新"));
    memItem->SetCaptions(s.Text("SimpleName", QStringLiteral("文件名简称")),
                         s.Text("FileName", QStringLiteral("文件名")));
}

void TFmPathItemList::Fill(const std::vector<TPathItem> &items)
{
    memItem->Clear();
    // Items with an empty name are skipped. A list of three items with one unnamed item gives two
    // rows.
    for (const TPathItem &item : items)
        if (!item.Name.isEmpty())
            memItem->Append(item.Name, item.Path);
    // The first row becomes current so that Edit and Delete are ready at once.
    if (memItem->rowCount() > 0)
        SetCurrentRow(0);
}

void TFmPathItemList::SetList(std::vector<TPathItem> *alist)
{
    list = alist;
    // Clearing FClosed lets a window reused with another list write back again at its next close.
    FClosed = false;
    // With a null list the grid keeps its old rows, and FormClose still saves the settings.
    if (list)
        Fill(*list);
}

int TFmPathItemList::CurrentRow() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFmPathItemList::SetCurrentRow(int row)
{
    grid->setCurrentIndex(memItem->index(row, 0));
}

TFmPathItemEdit &TFmPathItemList::EditForm()
{
    // The dialog is created on first use with this window as its parent, and FEdit owns it.
    if (!FEdit)
        FEdit = std::make_unique<TFmPathItemEdit>(this);
    return *FEdit;
}

void TFmPathItemList::ActionAddExecute()
{
    // The row is appended before the dialog opens, so the grid shows it as current. Cancelling
    // removes it again. If the dialog is accepted with an empty name, the row stays in the grid,
    // but FormClose drops it.
    const int row = memItem->Append(QString(), QString());
    SetCurrentRow(row);
    TFmPathItemEdit &edit = EditForm();
    edit.SetData(QString(), QString(), true);
    if (kit::ExecDialog(edit) == QDialog::Accepted)
        memItem->SetRow(row, edit.Name(), edit.Path());
    else
        memItem->Remove(row);
}

void TFmPathItemList::ActionEditExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    TFmPathItemEdit &edit = EditForm();
    // a short name cannot be changed once entered
    edit.SetData(memItem->Row(row).Name, memItem->Row(row).Path, false);
    // Only the path is taken from the dialog. The name is put back from the row as it was.
    if (kit::ExecDialog(edit) == QDialog::Accepted)
        memItem->SetRow(row, memItem->Row(row).Name, edit.Path());
}

void TFmPathItemList::ActionDelExecute()
{
    // With no current row, this passes -1, which Remove ignores.
    memItem->Remove(CurrentRow());
}

void TFmPathItemList::ActionRefreshExecute()
{
    if (TGSET *set = GSet()) {
        // Rereads the settings and rebuilds the grid from their list, discarding any grid changes
        // not yet written back.
        set->ReadSetting();
        Fill(set->PathItems);
    }
}

void TFmPathItemList::ActionExitExecute()
{
    close();
}

void TFmPathItemList::UpdateState()
{
    const bool hasRow = CurrentRow() >= 0;
    ActionEdit->setEnabled(hasRow);
    ActionDel->setEnabled(hasRow);
}

void TFmPathItemList::FormClose()
{
    // Both done() and closeEvent can run for one close, and this check keeps the list from being
    // written twice.
    if (FClosed)
        return;
    FClosed = true;
    if (list) {
        // The list is rebuilt in grid order from the rows that have a name.
        list->clear();
        for (int r = 0; r < memItem->rowCount(); ++r)
            if (!memItem->Row(r).Name.isEmpty())
                list->push_back(memItem->Row(r));
    }
    if (TGSET *set = GSet())
        set->WriteSetting();
}

void TFmPathItemList::done(int r)
{
    // FormClose runs before the base done() ends the dialog.
    plat::Guard([this] { FormClose(); });
    TVoskForm::done(r);
}

void TFmPathItemList::closeEvent(QCloseEvent *e)
{
    // a dialog answered by a test is not visible and closes without done()
    if (!isVisible())
        plat::Guard([this] { FormClose(); });
    TVoskForm::closeEvent(e);
}
