/*
 * Adapts three kinds of data to the TTransferDataSet interface: the label's in-memory TDataTable,
 * the shared SQL table reached through a TSharedCursor, and the rows of a TSqlDataSet query.
 * TDataSetRef picks the adapter from the cursor's dynamic type and owns it. Both writable adapters
 * pass every value through LabelFieldValue before anything is written, so a refused value adds no
 * row. The shared adapter prepares one insert per set of fields and, between BeginRun and EndRun,
 * holds the appends in one transaction and refreshes its cache only once at the end. TTransferRun
 * brackets such a run for a scope.
 */
#include "automation/data/UTransferDataSet.h"

#include "label/store/UDMAccess.h"
#include "label/store/UDMBar.h"
#include "label/document/UDataTable.h"
#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <QSqlQuery>
#include <map>

// ---- TTransferDataSet --------------------------------------------------------------

int TTransferDataSet::DisplayWidth(int field) const
{
    // An Integer field is 11 characters wide and a String 20; classes not listed here, such as
    // Float, Single, BCD or Currency, fall to 10.
    switch (FieldClass(field)) {
    case TFieldClass::Integer: return 11;
    case TFieldClass::Smallint: return 6;
    case TFieldClass::Largeint: return 15;
    case TFieldClass::Boolean: return 5;
    case TFieldClass::TimeStamp: return 19;
    case TFieldClass::String: return 20;
    default: return 10;
    }
}

// A linear scan in field order, so when two names differ only in case the lower index wins.
int TTransferDataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// TQueryTransfer does not override this, so an append to a query's rows raises here before
// anything changes.
void TTransferDataSet::AppendRow(const std::vector<int> &, const std::vector<QVariant> &)
{
    throw EDatabaseError(QStringLiteral("The data set takes no new rows"));
}

TTransferRun::~TTransferRun()
{
    // Reached when Finish was not called, as when an exception unwinds the scope; EndRun runs
    // under plat::Guard so a failing commit does not throw out of the destructor.
    if (FOpen)
        plat::Guard([this] { Finish(); });
}

void TTransferRun::Finish()
{
    if (!FOpen)
        return;
    // Cleared before EndRun, so if EndRun raises, the destructor does not try to end the run a
    // second time.
    FOpen = false;
    FDataSet.EndRun();
}

namespace {

QString TooLong(const QString &field, qsizetype length, int size)
{
    return QStringLiteral("Value of field '%1' too long: %2 characters, at most %3").arg(field).arg(length).arg(size);
}

// A value for a field of the label's table: an integer field takes integers
// (a text must be one), a text field texts of at most its size.
TDataValue LabelFieldValue(const TDataFieldDef &f, const QVariant &v)
{
    // Invalid or null stays an empty value, whatever the field's type.
    if (!v.isValid() || v.isNull())
        return TDataValue();
    if (f.Type == TDataFieldType::Text && v.metaType().id() == QMetaType::QString) {
        QString text = v.toString();
        // The UTF-16 length is checked first, so CodePointCount runs only for texts longer than
        // the size; the text is refused only when both exceed f.Size.
        if (text.size() > f.Size && CodePointCount(text) > f.Size)
            throw EDatabaseError(TooLong(f.Name, CodePointCount(text), f.Size));
        return TDataValue(std::move(text));
    }
    if (f.Type == TDataFieldType::Integer) {
        // Int, Short and Bool are stored as they are; a Bool gives 1 or 0.
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Bool:
            return TDataValue(int32_t(v.toInt()));
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long: {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            // Wider types are range-checked against 32 bits: a LongLong of 3000000000 is over
            // INT32_MAX (2147483647) and raises EConvertError instead of wrapping.
            if (!ok || n < INT32_MIN || n > INT32_MAX)
                throw EConvertError(QStringLiteral("%1 is not a valid value for field '%2'").arg(v.toString(), f.Name));
            return TDataValue(int32_t(n));
        }
        // Any other type, such as a text, double or date, goes through its text form. A blank text
        // stays empty, and any other text is parsed by TDataValue::AsInteger.
        default: {
            const QString text = SqlValueToText(v);
            if (text.trimmed().isEmpty())
                return TDataValue();
            return TDataValue(TDataValue(text).AsInteger());
        }
        }
    }
    // Any remaining pairing, such as a text field given a non-string value, stores the value's
    // text under the same length rule.
    const QString text = SqlValueToText(v);
    if (text.size() > f.Size && CodePointCount(text) > f.Size)
        throw EDatabaseError(TooLong(f.Name, CodePointCount(text), f.Size));
    return TDataValue(text);
}

// ---- the label's in-memory table -------------------------------------------------------

class TTableTransfer final : public TTransferDataSet {
public:
    // Holds the table by reference, so the table must outlive the adapter.
    explicit TTableTransfer(TDataTable &table) : FTable(table) {}
    int FieldCount() const override { return FTable.FieldCount(); }
    QString FieldName(int field) const override { return FTable.Field(field).Name; }
    TFieldClass FieldClass(int field) const override
    {
        // Only two classes come out: Integer, or String for every other field type.
        return FTable.Field(field).Type == TDataFieldType::Integer ? TFieldClass::Integer : TFieldClass::String;
    }
    QString DisplayLabel(int field) const override { return FTable.Field(field).DisplayLabel; }
    int DisplayWidth(int field) const override
    {
        const TDataFieldDef &f = FTable.Field(field);
        // A text field is as wide as its declared size; an integer field falls back to the base
        // width of 11.
        return f.Type == TDataFieldType::Text ? f.Size : TTransferDataSet::DisplayWidth(field);
    }
    int RecordCount() const override { return FTable.Count(); }
    QVariant Value(int row, int field) const override { return FTable.Value(row, field).ToVariant(); }

    void AppendRow(const std::vector<int> &fields, const std::vector<QVariant> &values) override
    {
        // every value is converted before the row exists, so a refused one adds nothing
        FConverted.resize(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            FConverted[i] = LabelFieldValue(FTable.Field(fields[i]), values[i]);
        FTable.AppendValues(fields, FConverted);
    }
    // The in-memory table takes no transaction; a run only disables and re-enables the table's
    // controls.
    void BeginRun() override { FTable.DisableControls(); }
    void EndRun() override { FTable.EnableControls(); }

private:
    TDataTable &FTable;
    std::vector<TDataValue> FConverted;
};

// ---- the shared table of "vosk.db3" -----------------------------------------------------

class TSharedTransfer final : public TTransferDataSet {
public:
    // Also keeps the cursor's table, which holds the cache that Value and the inserts use.
    explicit TSharedTransfer(TSharedCursor &cursor) : FCursor(cursor), FTable(cursor.Table()) {}
    ~TSharedTransfer() override
    {
        // Ends a run left open, so the controls are enabled again and the transaction is
        // committed; a failure goes through plat::Guard rather than out of the destructor.
        if (FInRun)
            plat::Guard([this] { EndRun(); });
    }

    int FieldCount() const override { return FCursor.FieldCount(); }
    QString FieldName(int field) const override { return FCursor.Field(field).Name; }
    TFieldClass FieldClass(int field) const override
    {
        return FCursor.Field(field).Type == TDataFieldType::Integer ? TFieldClass::Integer : TFieldClass::String;
    }
    QString DisplayLabel(int field) const override { return FCursor.Field(field).DisplayLabel; }
    int DisplayWidth(int field) const override
    {
        const TDataFieldDef &f = FCursor.Field(field);
        return f.Type == TDataFieldType::Text ? f.Size : TTransferDataSet::DisplayWidth(field);
    }
    int RecordCount() const override { return FTable.RecordCount(); }
    QVariant Value(int row, int field) const override
    {
        // The cursor numbers the fields, and the table's columns are matched to them by name on
        // each read; a cursor field the table lacks raises.
        const int col = FTable.FieldIndex(FieldName(field));
        if (col < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(FieldName(field)));
        const QVariant v = FTable.Value(row, col);
        return v.isNull() ? QVariant() : v;
    }

    void AppendRow(const std::vector<int> &fields, const std::vector<QVariant> &values) override
    {
        // Every value is converted before the insert is prepared or executed, so a refused value
        // executes nothing.
        std::vector<QVariant> bound(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            bound[i] = LabelFieldValue(FCursor.Field(fields[i]), values[i]).ToVariant();
        QSqlQuery &q = Insert(fields);
        for (size_t i = 0; i < bound.size(); ++i)
            q.bindValue(int(i), bound[i]);
        if (!q.exec())
            CheckSqlError(q.lastError());
        // Counted only after the exec result has gone through CheckSqlError.
        ++FAppended;
        if (!FInRun) {
            // a lone row: the cache takes it at once
            FTable.Refresh();
            // Takes the appended row to be the last one of the refreshed cursor.
            FCursor.MoveTo(FCursor.Count() - 1);
            FAppended = 0;
        }
    }

    void BeginRun() override
    {
        FCursor.DisableControls();
        FInRun = true;
        FAppended = 0;
        // transaction() returns false when no transaction could be started; the appends then run
        // without one, and EndRun skips the commit.
        FTransaction = FTable.Connection().Database().transaction();
    }

    void EndRun() override
    {
        if (!FInRun)
            return;
        // Cleared first, so a second EndRun, such as the destructor's after a raise, returns at
        // once.
        FInRun = false;
        // Enable's destructor re-enables the controls however EndRun is left, including when the
        // commit error is raised below.
        struct Enable {
            TSharedCursor &c;
            ~Enable() { c.EnableControls(); }
        } enable{FCursor};
        // The prepared inserts last only for the run; the next run prepares them again.
        FInserts.clear();
        if (FTransaction) {
            FTransaction = false;
            QSqlDatabase db = FTable.Connection().Database();
            if (!db.commit()) {
                // The error is saved before the rollback, which can replace the database's last
                // error. The cache is refreshed to match the rolled-back table before the error is
                // raised.
                const QSqlError err = db.lastError();
                db.rollback();
                FTable.Refresh();
                CheckSqlError(err, QStringLiteral("Commit"));
            }
        }
        // After a successful run, one refresh and one move to the last row serve every row that
        // was appended.
        if (FAppended > 0) {
            FTable.Refresh();
            FCursor.MoveTo(FCursor.Count() - 1);
        }
    }

private:
    // One prepared insert per set of fields, kept for the run.
    QSqlQuery &Insert(const std::vector<int> &fields)
    {
        // The key is the exact list of field indexes, so the same fields in another order get
        // their own prepared insert.
        auto it = FInserts.find(fields);
        if (it != FInserts.end())
            return it->second;
        QStringList cols, marks;
        for (int f : fields) {
            const int col = FTable.FieldIndex(FieldName(f));
            if (col < 0)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(FieldName(f)));
            // Uses the table's own spelling of the column name, quoted by QuoteIdent.
            cols << QuoteIdent(FTable.FieldNames().at(col));
            marks << QStringLiteral("?");
        }
        QString sql = QStringLiteral("insert into ") + QuoteIdent(FTable.TableName());
        // Fields {0, 2} that map to columns A and C give insert into T (A, C) values (?, ?), with
        // the names quoted; an empty list gives insert into T default values.
        sql += fields.empty() ? QStringLiteral(" default values")
                              : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                                    + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        QSqlQuery q(FTable.Connection().Database());
        if (!q.prepare(sql))
            CheckSqlError(q.lastError());
        // std::map nodes do not move, so the returned reference stays valid until FInserts is
        // cleared in EndRun.
        return FInserts.emplace(fields, std::move(q)).first->second;
    }

    TSharedCursor &FCursor;
    TSharedTable &FTable;
    std::map<std::vector<int>, QSqlQuery> FInserts;
    bool FInRun = false;
    // True only while a transaction that actually started is open.
    bool FTransaction = false;
    // The number of rows appended since the cache was last refreshed.
    int FAppended = 0;
};

// ---- a query's rows --------------------------------------------------------------------------

class TQueryTransfer final : public TTransferDataSet {
public:
    // A read-only adapter: AppendRow and DisplayWidth are the base versions.
    explicit TQueryTransfer(TSqlDataSet &query) : FQuery(query) {}
    int FieldCount() const override { return int(FQuery.FieldNames().size()); }
    QString FieldName(int field) const override { return FQuery.FieldNames().at(field); }
    TFieldClass FieldClass(int field) const override
    {
        // the class of the first value that is not empty
        for (int r = 0; r < FQuery.RecordCount(); ++r) {
            // The rows are read until the first non-empty value, so leading nulls are skipped. A
            // column that is empty in every row, or a query with no rows, gives String.
            const QVariant v = FQuery.Value(r, field);
            if (v.isNull() || !v.isValid())
                continue;
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt: return TFieldClass::Integer;
            case QMetaType::Short:
            case QMetaType::UShort: return TFieldClass::Smallint;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long: return TFieldClass::Largeint;
            case QMetaType::Double: return TFieldClass::Float;
            case QMetaType::Float: return TFieldClass::Single;
            case QMetaType::Bool: return TFieldClass::Boolean;
            case QMetaType::QDate:
            case QMetaType::QDateTime: return TFieldClass::TimeStamp;
            default: return TFieldClass::String;
            }
        }
        return TFieldClass::String;
    }
    int RecordCount() const override { return FQuery.RecordCount(); }
    QVariant Value(int row, int field) const override
    {
        const QVariant v = FQuery.Value(row, field);
        // A null becomes an invalid QVariant, as the interface requires for an empty field.
        return v.isNull() ? QVariant() : v;
    }

private:
    TSqlDataSet &FQuery;
};

} // namespace

TDataSetRef::TDataSetRef(TDataCursor &cursor)
{
    // TDataTable is tested first. FDataSet points at the object owned by FOwned, so it stays valid
    // when the reference is moved.
    if (auto *table = dynamic_cast<TDataTable *>(&cursor))
        FOwned = std::make_unique<TTableTransfer>(*table);
    else if (auto *shared = dynamic_cast<TSharedCursor *>(&cursor))
        FOwned = std::make_unique<TSharedTransfer>(*shared);
    else
        throw EDatabaseError(QStringLiteral("This data set cannot be imported into or exported"));
    FDataSet = FOwned.get();
}

// The query's rows are read-only through this reference; an append raises in the base AppendRow.
TDataSetRef::TDataSetRef(TSqlDataSet &query) : FOwned(std::make_unique<TQueryTransfer>(query))
{
    FDataSet = FOwned.get();
}

// Destroys the owned adapter, if any, through the virtual destructor.
TDataSetRef::~TDataSetRef() = default;
