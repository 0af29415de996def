#pragma once
// The list of short names the print server accepts in "FILE_NAME": each
// stands for the full path of a label file. The list is copied into a table
// when it is handed over and written back, with the settings, when the
// window closes.

#include "automation/kit/UVoskForm.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class QTableView;
class QToolBar;
class TFmPathItemEdit;

// The in-memory table of the list: NAME (the short name) and PATH.
class TPathItemTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum { colName, colPath };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetCaptions(const QString &name, const QString &path);
    void Clear();
    // Appends a row; its index.
    int Append(const QString &name, const QString &path);
    void SetRow(int row, const QString &name, const QString &path);
    void Remove(int row);
    const TPathItem &Row(int row) const { return FRows.at(size_t(row)); }

private:
    std::vector<TPathItem> FRows;
    QString FCaptionName = QStringLiteral("文件名简称");
    QString FCaptionPath = QStringLiteral("文件名");
};

class TFmPathItemList : public TVoskForm
{
    Q_OBJECT
public:
    explicit TFmPathItemList(QWidget *parent = nullptr);
    ~TFmPathItemList() override;

    // The list the window edits (not owned); the grid shows its items that
    // have a short name.
    void SetList(std::vector<TPathItem> *alist);

    void UpdateMsg();
    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDelExecute();
    void ActionRefreshExecute();
    void ActionExitExecute();
    void UpdateState();
    // The grid's current row, -1 when there is none.
    int CurrentRow() const;
    void SetCurrentRow(int row);

    TPathItemTable *memItem;
    QTableView *grid;
    QToolBar *toolBar;
    QAction *ActionAdd;
    QAction *ActionEdit;
    QAction *ActionDel;
    QAction *ActionRefresh;
    QAction *ActionExit;

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Writes the grid back into the list and the settings to their file.
    void FormClose();
    void Fill(const std::vector<TPathItem> &items);
    TFmPathItemEdit &EditForm();

    std::vector<TPathItem> *list = nullptr;
    std::unique_ptr<TFmPathItemEdit> FEdit;
    kit::TUpdateTimer *FUpdate;
    bool FClosed = false;
};
