#pragma once
// What the read-only data grids share: the view's settings (whole rows,
// fixed row height, one line per cell, 120-pixel columns), the footer that
// counts the rows under the first column, and the model that shows the rows
// of a query read into memory.

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <vector>

class QTableView;
class TSqlDataSet;

// Read-only, one row selected at a time, no sorting, no row header, fixed
// row height, cells on one line, columns 120 pixels wide and sized by hand.
void SetupDataGrid(QTableView *view);
// A grid of that object name over the model, set up so.
QTableView *NewDataGrid(QWidget *parent, QAbstractItemModel *model, const char *name = "cxGrid1");

// The grid's footer: the number of rows under the first column, its cells
// drawn in step with the grid's header and scrolling. The owner sets the count.
class TGridFooter : public QWidget {
public:
    TGridFooter(QTableView *view, QWidget *parent);
    void SetCount(int count);
    int Count() const { return FCount; }
    // The footer's text of the first column: the count with the format "0".
    QString Text() const { return QString::number(FCount); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QTableView *FView;
    int FCount = 0;
};

// The rows of a query (TSqlDataSet) as a grid: a row-number column (the
// row's position from 1), then one column per field, captioned with its
// name unless given a caption. The model shows what the query held at the
// last Reload; whoever opens or closes the query calls Reload after, and a
// cell of a row or field the query no longer has is shown empty.
class TSqlRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSqlRowsModel(const TSqlDataSet &rows, QObject *parent = nullptr);

    // Takes the query's fields and rows again.
    void Reload();
    // Whether the query's fields or number of rows changed since the last Reload.
    bool Stale() const;
    void SetRowNumberCaption(const QString &caption);
    // The caption of a field's column (case ignored); an empty one gives the name back.
    void SetCaption(const QString &field, const QString &caption);
    // These fields come first, in this order; the others follow in query order.
    void SetLeadingFields(const QStringList &fields);

    // The column of a field (case ignored), -1 for none; the field of a
    // column, empty for the row number.
    int ColumnOfField(const QString &field) const;
    QString FieldOfColumn(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void Arrange();

    const TSqlDataSet &FRows;
    QString FRowNumberCaption;
    QHash<QString, QString> FCaptions; // upper-case field -> caption
    QStringList FLeading;
    QStringList FFields; // the query's fields at the last Reload
    std::vector<int> FColumns; // the query field of each column after the first
    int FRowCount = 0;
};
