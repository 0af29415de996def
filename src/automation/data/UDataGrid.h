#pragma once
// The data window's grid: a table model over the table in use (the label's
// in-memory table or the shared table of "vosk.db3"), and the filtered view
// over it, which is also the row cursor the print engine walks, so the
// filter decides which rows print. Beside them, the edits of the table in use
// that the window's commands make whole (delete rows, put imported rows in).

#include "automation/data/UDataFilter.h"
#include "label/document/UDataTable.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

// The rows of the table in use, one column per field in the grid's order:
// id, print_cnt, print_time, field1 ... field20, then any other field. The id
// column shows the row's position in the table (1, 2, 3 ...), not the stored
// id. Texts show on one line (line breaks as a mark), whole in the tooltip.
class TDataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataGridModel(QObject *parent = nullptr);
    ~TDataGridModel() override;

    // Shows the rows of a table (none: no rows). An in-memory table announces
    // its changes to the model; the shared table does not, so whoever changes
    // it calls Reload or RowChanged.
    void SetSource(TDataCursor *rows);
    TDataCursor *Source() const { return FRows; }
    bool SourceAnnounces() const { return FTable != nullptr; }
    // Shows the table again whole.
    void Reload();
    // Shows one row again (a change the table did not announce).
    void RowChanged(int row);
    // The captions changed (the fields' display labels).
    void HeadersChanged();

    // The field shown in a column, and the column of a field (-1 for none).
    int FieldOfColumn(int column) const;
    int ColumnOfField(const QString &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The one-line form of a text in a cell, and its tooltip (the whole text,
    // line breaks kept; none for an empty text).
    static QString CellText(const QString &text);
    static QVariant CellTip(QString text);

private:
    void Attach();
    void Detach();
    void OnTableChange(TDataChange change, int row, int field);

    TDataCursor *FRows = nullptr;
    TDataTable *FTable = nullptr; // FRows when it is an in-memory table
    std::vector<int> FColumns;    // the field of each column
    int FIdField = -1;
};

// The grid's rows after the filter, in table order, as a row cursor. Its
// current row is the table's current row: moving it moves the table (so the
// placeholders read the row it stands on), and reading it maps the table's
// row into the filtered rows (-1 while that row is filtered out).
//
// Changing a value does not filter again (a row the print engine has just
// printed stays where it is until the filter is applied again), so a walk
// over the rows is never cut short by its own writes.
class TDataGridProxy : public QSortFilterProxyModel, public TDataCursor {
    Q_OBJECT
public:
    explicit TDataGridProxy(TDataGridModel *model, QObject *parent = nullptr);

    void SetFilter(const TDataFilter &filter);
    const TDataFilter &Filter() const { return FFilter; }
    // Tests every row against the filter again (after the table changed).
    void Refilter();
    // Called after the cursor moved the table's current row.
    std::function<void()> OnMoved;

    // ---- the row cursor ----
    int FieldCount() const override;
    const TDataFieldDef &Field(int index) const override;
    int Count() const override { return rowCount(); }
    int Current() const override;
    bool Eof() const override;
    void First() override;
    void Next() override;
    void MoveTo(int row) override;
    TDataValue Value(int field) const override;
    TDataValue ValueAt(int row, int field) const override;
    void SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values) override;

    // Makes the table's current row one the filter shows: it stays when shown,
    // else the next row shown after it, else the last row shown.
    void ShowCurrent();

    // The filtered row of a table row, -1 when the filter hides it.
    int RowOfTableRow(int tableRow) const;
    // The table row of a filtered row.
    int TableRow(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    int FindRow(int field, const TDataValue &value) const override;

private:
    TDataCursor &Rows() const;
    void Recompile();

    TDataGridModel *FModel;
    TDataFilter FFilter;
    TDataFilterMatcher FMatcher;
    bool FEof = true;
};

// ---- edits of the table in use ------------------------------------------------

// A row's print count as the clear and locate commands read it: empty or
// unreadable values count as 0.
int PrintCountOf(const TDataCursor &rows, int row);

// Deletes every row that the predicate picks, in one step: an in-memory table
// is rebuilt without them, the shared table deletes them in one transaction.
// The current record stays current; when it went, the next one left does.
// Returns the number of rows deleted.
int DeleteRowsWhere(TDataCursor &rows, const std::function<bool(int row)> &pick);

// Puts the rows of an imported table into an in-memory table in place of its
// own rows; afterwards the first row is current. Any other table raises (the
// shared table takes an import row by row, ImportDataFile).
void PutImportedRows(TDataCursor &rows, TDataTable &&imported);

// The first row whose print count is 0, or -1.
int FirstUnprintedRow(const TDataCursor &rows);
