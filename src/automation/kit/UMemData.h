#pragma once
// The in-memory grid tables of the record editors: a list dialog copies the
// document's list into a TMemData when it opens and rebuilds the list from it
// when it closes. A row is added or changed through an edit buffer (Append or
// Edit, then Post or Cancel); Post runs the table's check first, whose
// exception leaves the row in editing. TMemGrid shows the table and keeps its
// current row; TFieldBinder ties the fields of a row dialog to the buffer.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TMemData : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TState { dsBrowse, dsEdit, dsInsert };
    using TRecord = QVector<QVariant>;

    explicit TMemData(const QStringList &fieldNames, QObject *parent = nullptr);

    // ---- fields and columns ----
    const QStringList &FieldNames() const { return FFields; }
    // The position of a field (names without case); an unknown name raises.
    int FieldNo(const QString &name) const;
    // The fields the grid shows, in order (all fields until set).
    void SetColumns(const QStringList &fields);
    void SetCaption(const QString &field, const QString &caption);
    QString Caption(const QString &field) const;
    // A column of small integers shown by name: value i shows names[i].
    void SetDisplayNames(const QString &field, const QStringList &names);
    // A Boolean column shown as a check mark.
    void SetCheckField(const QString &field);
    // Columns the grid edits in place; a change goes straight into the record.
    void SetEditableColumns(const QStringList &fields);
    // The grid shows the records ascending by this field's integer value,
    // ties in record order; an empty name shows them in record order.
    void SetOrderField(const QString &field);

    // ---- records, in record order (the order they were added in) ----
    int RecordCount() const { return int(FRecords.size()); }
    bool IsEmpty() const { return FRecords.empty(); }
    QVariant Value(int rec, const QString &field) const;
    // Changes a stored record directly (no check runs).
    void SetValue(int rec, const QString &field, const QVariant &value);
    // Appends a stored record without the check (loading); fields missing
    // from the map are null.
    void AppendRecord(const QVariantMap &values);
    // Empties the table (a row in editing is dropped).
    void Clear();
    // The first record whose field equals the value (exact text), or -1.
    int Locate(const QString &field, const QVariant &value, int except = -1) const;

    // ---- the current record and the display order ----
    // -1 when the table is empty.
    int RecNo() const { return FRecNo; }
    void SetRecNo(int rec);
    int RowOfRecord(int rec) const;
    int RecordOfRow(int row) const;

    // ---- editing ----
    TState State() const { return FState; }
    // Starts a new record in the buffer, all fields null.
    void Append();
    // Starts editing the current record; nothing to edit raises.
    void Edit();
    // The buffer while editing, else the current record (null without one).
    QVariant Field(const QString &name) const;
    // Sets a field of the buffer; raises when the table is not being edited.
    void SetField(const QString &name, const QVariant &value);
    // Whether the buffer differs from the record it was taken from (always
    // for a new record).
    bool Modified() const;
    // Runs BeforePost, which may change the buffer or raise; then stores the
    // buffer (a new record at the end of the record order) and makes it current.
    void Post();
    // Drops the buffer.
    void Cancel();
    // Deletes the current record; the next one (or the last) becomes current.
    void Delete();

    // The check a row must pass before it is stored.
    std::function<void(TMemData &)> BeforePost;

    // ---- model ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The field a grid column shows.
    QString ColumnField(int column) const { return FColumns.value(column); }

signals:
    // The current record changed (or the rows were laid out again).
    void CurrentChanged(int rec);

private:
    void Reorder();
    void SetRecNoSilently(int rec);

    QStringList FFields;
    QStringList FColumns;
    QStringList FCaptions; // by field
    QVector<QStringList> FDisplayNames; // by field
    QVector<bool> FCheck;    // by field
    QVector<bool> FEditable; // by field
    int FOrderField = -1;
    std::vector<TRecord> FRecords;
    std::vector<int> FOrder; // display row -> record
    int FRecNo = -1;
    TState FState = dsBrowse;
    TRecord FBuffer;
};

// Reads a field as an integer: 0 (or def) when it is no decimal integer.
int MemInt(const QVariant &v, int def = 0);

// The grid of a list dialog: one row per record, fixed row height, whole rows
// selected, the current row following the table's current record.
class TMemGrid : public QTableView {
    Q_OBJECT
public:
    explicit TMemGrid(QWidget *parent = nullptr);
    void SetMemData(TMemData *data);
    TMemData *MemData() const { return FData; }
    // Sizes the columns to their contents, none narrower than minWidth.
    void FitColumns(int minWidth);
    // Stores and closes a cell editor that is open.
    void PostEditor();

signals:
    // A double click on the grid; onCell tells whether it hit a row.
    void GridDoubleClicked(bool onCell);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void ShowCurrent();

    TMemData *FData = nullptr;
    bool FSyncing = false;
};

// Ties the fields of a row dialog to the buffer of a table: Load shows the
// row, Store writes back only what the user changed, so an untouched field
// keeps its stored text exactly.
class TFieldBinder {
public:
    void Bind(QLineEdit *edit, const QString &field);
    void Bind(QPlainTextEdit *memo, const QString &field);
    void Bind(QCheckBox *box, const QString &field);
    // Entry i of the list stands for the integer value i.
    void BindIndex(QComboBox *combo, const QString &field);
    // Each entry carries the stored text as its data (Qt::UserRole); a value
    // no entry holds leaves the list without a choice and is kept unless the
    // user chooses one.
    void BindText(QComboBox *combo, const QString &field);

    void Load(const TMemData &data);
    bool Changed() const;
    // Writes the changed fields into the buffer, putting the current record
    // into editing first when it is not; whether any field changed.
    bool Store(TMemData &data) const;

private:
    enum TKind { kLine, kMemo, kCheck, kIndex, kText };
    struct TBinding {
        TKind Kind;
        QObject *Control;
        QString Field;
        QVariant Shown; // what the control showed after Load
    };
    QVariant Current(const TBinding &b) const;
    std::vector<TBinding> FBindings;
};
