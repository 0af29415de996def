#pragma once
// A data set as the imports, exports and the batch generator see it: named
// fields of a class, rows read by index, rows appended one at a time, and a
// run of appends bracketed so a database can hold it in one transaction.

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TDataCursor;
class TSqlDataSet;

// The class of a field, which decides how an imported text is stored.
enum class TFieldClass {
    Integer,   // 32-bit integer
    Smallint,  // 16-bit integer
    Largeint,  // 64-bit integer
    BCD,       // fixed-point decimal
    Currency,  // fixed-point with four decimals
    Single,    // 32-bit floating point
    Float,     // 64-bit floating point
    Boolean,
    TimeStamp, // date and time
    String,    // text (any other field)
};

class TTransferDataSet {
public:
    virtual ~TTransferDataSet() = default;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int field) const = 0;
    virtual TFieldClass FieldClass(int field) const = 0;
    // The column caption.
    virtual QString DisplayLabel(int field) const { return FieldName(field); }
    // The column width in characters.
    virtual int DisplayWidth(int field) const;
    // The field of that name (case ignored), or -1.
    int FieldIndex(const QString &name) const;

    virtual int RecordCount() const = 0;
    // A value of a row (from 0); an invalid QVariant for an empty field.
    virtual QVariant Value(int row, int field) const = 0;

    // Appends one row in which fields[i] holds values[i] (an invalid QVariant
    // leaves it empty, as are the fields not named) and posts it; the row
    // becomes the current one. A value the field refuses, a duplicate a unique
    // constraint refuses, or a data set that takes no rows raises, and no row
    // is added.
    virtual void AppendRow(const std::vector<int> &fields, const std::vector<QVariant> &values);

    // A run of appends and reads: the data set's controls are disabled from
    // BeginRun to EndRun and a database holds the appends in one transaction,
    // which EndRun commits with every row appended before the run ended,
    // however it ended. EndRun raises when the commit fails. Runs do not nest.
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

// A data set reference a routine takes: a TTransferDataSet of the caller's,
// or an adapter made here for the label's in-memory table, the shared table's
// cursor (TdmBar::qrS() is either) and a query's rows.
class TDataSetRef {
public:
    TDataSetRef(TTransferDataSet &dataSet) : FDataSet(&dataSet) {}
    // A TDataTable or a TSharedCursor; any other cursor raises EDatabaseError.
    TDataSetRef(TDataCursor &cursor);
    // Read only: appends raise.
    TDataSetRef(TSqlDataSet &query);
    TDataSetRef(TDataSetRef &&) = default;
    TDataSetRef(const TDataSetRef &) = delete;
    TDataSetRef &operator=(const TDataSetRef &) = delete;
    ~TDataSetRef();

    TTransferDataSet &operator*() const { return *FDataSet; }
    TTransferDataSet *operator->() const { return FDataSet; }

private:
    std::unique_ptr<TTransferDataSet> FOwned;
    TTransferDataSet *FDataSet = nullptr;
};

// Holds a run of a data set for a scope. Finish ends it and raises a failed
// commit; a run left by an exception is ended by the destructor, and a commit
// failing then goes to the application's exception handler.
class TTransferRun {
public:
    explicit TTransferRun(TTransferDataSet &dataSet) : FDataSet(dataSet) { FDataSet.BeginRun(); }
    ~TTransferRun();
    void Finish();
    TTransferRun(const TTransferRun &) = delete;
    TTransferRun &operator=(const TTransferRun &) = delete;

private:
    TTransferDataSet &FDataSet;
    bool FOpen = true;
};

