#pragma once
// An in-memory dataset of text fields shown by a read-only grid: the pickers
// keep their choices in one. Fields have a name, a display label (the column
// header) and may be hidden; rows are kept in the order they were appended.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <vector>

class TMemDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TField {
        QString Name;
        QString DisplayLabel;
        bool Visible = true;
    };

    explicit TMemDataSet(QObject *parent = nullptr);

    // Adds a field; the dataset must have no rows yet.
    void AddField(const QString &name, const QString &displayLabel, bool visible = true);
    int FieldIndex(const QString &name) const; // -1 when missing (case ignored)
    const TField &Field(int index) const { return FFields.at(size_t(index)); }
    int FieldCount() const { return int(FFields.size()); }
    void SetDisplayLabel(const QString &name, const QString &label);

    // Empties the dataset (close and open again).
    void Clear();
    // Appends a row: one value per field in field order, missing ones empty.
    void Append(const QStringList &values);
    int RecordCount() const { return int(FRows.size()); }
    QString Value(int row, const QString &field) const;
    void SetValue(int row, const QString &field, const QString &value);
    // Rows that are shown greyed (a choice that is there but cannot be used),
    // with the tooltip that says why.
    void SetRowDisabled(int row, const QString &why);

    // The model: the visible fields are the columns.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The field behind a column.
    int ColumnField(int column) const;

private:
    std::vector<TField> FFields;
    std::vector<int> FColumns; // visible field indices
    std::vector<QStringList> FRows;
    std::vector<QString> FDisabled; // per row: why it cannot be used, empty when it can
};

// The pickers' grid: read-only, whole rows selected (several at a time),
// columns sized to the grid, fixed row height, cell hints as tooltips, and an
// optional text shown while it holds no rows.
class TPickerGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPickerGrid(QWidget *parent = nullptr);
    void SetNoDataText(const QString &text);
    const QString &NoDataText() const { return FNoDataText; }
    // The current row, -1 when the grid has no rows.
    int CurrentRow() const;
    // Makes a row current and selected.
    void SetCurrentRow(int row);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString FNoDataText;
};
