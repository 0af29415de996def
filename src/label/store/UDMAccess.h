#pragma once
// The small database layer under the data modules: connections that open one
// QSqlDatabase per thread, commands with named parameters that must exist,
// and result sets read whole into memory with a current row.

#include "platform/PlatformErrors.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

// A uniqueness constraint refused a row (a duplicate key or unique value).
class EDatabaseUniqueError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A table or column name as an SQL identifier: in double quotes, inner double
// quotes doubled. Whatever the text holds, it names exactly one object.
QString QuoteIdent(const QString &name);

// Raises EDatabaseError (EDatabaseUniqueError for a uniqueness violation) with
// the driver's text when err is an error.
void CheckSqlError(const QSqlError &err, const QString &context = QString());

// ---- connections ----------------------------------------------------------------

// Connection settings as ordered "Name=Value" pairs, compared by name without
// regard to case. The names are those the data-source settings use: DriverID
// ("SQLite", "MySQL", "FB", "MSSQL"), Server, Port, Database, User_Name,
// Password, CharacterSet, and ODBCDriver (the unixODBC driver name for
// "MSSQL", "FreeTDS" when absent).
class TConnParams {
public:
    void Clear() { FItems.clear(); }
    // "Name=Value": the value is everything after the first "=". A name given
    // again replaces the earlier value.
    void Add(const QString &nameValue);
    void SetValue(const QString &name, const QString &value);
    QString Value(const QString &name) const;
    bool Has(const QString &name) const;
    int Count() const { return int(FItems.size()); }
    // The pairs in order, the password written "*****": for logs and messages.
    QString ToDisplayString() const;
    bool operator==(const TConnParams &o) const { return FItems == o.FItems; }

private:
    std::vector<std::pair<QString, QString>> FItems;
};

// The ODBC connection string of a SQL Server reached through FreeTDS; every
// value is brace-quoted so ";", "=", "{" and "}" inside it cannot end it or
// add attributes. TDS_Version (default 7.4) may be given in the params.
QString MssqlConnectString(const TConnParams &params);
// Brace-quotes one value of a FreeTDS connection string; a value holding "};"
// (which FreeTDS cannot read back) raises EDatabaseError.
QString OdbcBraceQuote(const QString &value);

// A database connection whose settings are shared while each thread that uses
// it opens its own QSqlDatabase (a QSqlDatabase belongs to the thread that
// opened it). Connections are named after the owner and the thread.
class TDbConnection {
public:
    explicit TDbConnection(QString baseName);
    ~TDbConnection();
    TDbConnection(const TDbConnection &) = delete;
    TDbConnection &operator=(const TDbConnection &) = delete;

    TConnParams Params;

    // Opens this thread's connection with the current Params (reopening it
    // when they changed); failures raise EDatabaseError, whose text never
    // holds the password.
    void Open();
    // Closes this thread's connection.
    void Close();
    bool Connected() const;
    // This thread's connection, opened when it is not.
    QSqlDatabase Database();
    // The Qt driver name the Params select ("QSQLITE", "QMYSQL", "QIBASE", "QODBC").
    QString QtDriverName() const;
    // Closes and forgets this thread's connection; threads call it before they end.
    void ReleaseThread();
    // Statements run before the connection is used, once per opening (SQLite pragmas).
    QStringList InitStatements;
    // Puts the Params into a QSqlDatabase of the right driver (host, port,
    // database or connection string, user, password, options).
    void Configure(QSqlDatabase &db) const;
    // The name of this thread's connection.
    QString ThreadConnectionName() const;

private:

    QString FBaseName;
    mutable QMutex FLock;
    QHash<QString, TConnParams> FOpened; // connection name -> the Params it was opened with
};

// Opens (creating when missing) an SQLite file.
void SetSqliteParams(TDbConnection &conn, const QString &fileName);

// ---- commands ---------------------------------------------------------------------

// An SQL statement with ":name" parameters. The text is parsed once: every
// ":name" outside quotes becomes a positional parameter, so the same name may
// appear several times, and all drivers see the same statement. Parameter
// names compare without regard to case; a name the statement lacks raises.
class TSqlCommand {
public:
    void SetText(const QString &text);
    void SetText(const QStringList &lines) { SetText(lines.join('\n')); }
    const QString &Text() const { return FText; }
    // The distinct parameter names in order of first use.
    QStringList ParamNames() const;
    bool HasParam(const QString &name) const;
    // Every parameter back to NULL.
    void ClearParams();
    // Sets the value of the named parameter; a name the statement lacks raises
    // EDatabaseError "Parameter [name] not found".
    void SetParam(const QString &name, const QVariant &value);
    QVariant Param(const QString &name) const;
    // Runs the statement on the connection; returns the rows affected.
    int Execute(QSqlDatabase db);
    // A query on the connection prepared with the statement and its values bound.
    QSqlQuery Prepare(QSqlDatabase db) const;

private:
    int ParamIndex(const QString &name) const;

    QString FText;
    QString FPositional;          // the text with "?" in place of each parameter
    QStringList FNames;           // distinct names
    QList<int> FOrder;            // for each "?", its index in FNames
    QList<QVariant> FValues;      // per distinct name
};

// ---- result sets ------------------------------------------------------------------

// A query's rows read whole into memory, with a current row. Row numbers
// start at 1; an empty set has the row number 0. Field names compare without
// regard to case.
class TSqlDataSet {
public:
    QString SqlText;
    // Called whenever the current row changes.
    std::function<void()> OnAfterScroll;

    // Runs SqlText with the values given (":name" parameters) and reads all rows.
    void Open(QSqlDatabase db, const QList<std::pair<QString, QVariant>> &params = {});
    void Close();
    bool Active() const { return FActive; }

    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    int RecNo() const { return FRows.empty() ? 0 : FCur + 1; }
    // Moves to row n (1-based), clamped to the rows there are.
    void SetRecNo(int n);
    void First();
    void Last();
    // One row forward; at the last row Eof becomes true and the row stays.
    void Next();
    void Prior();
    void MoveBy(int n);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }

    const QStringList &FieldNames() const { return FFields; }
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    // The value of the current row; a name the set lacks raises
    // EDatabaseError "Field 'name' not found", as does reading an empty set.
    QVariant FieldValue(const QString &name) const;
    QString FieldText(const QString &name) const;
    QVariant Value(int row, int field) const { return FRows[size_t(row)][size_t(field)]; }

    // Moves to the first row whose field equals value as a whole text
    // (ignoring case when asked); false leaves the current row.
    bool Locate(const QString &field, const QString &value, bool ignoreCase = true);

protected:
    // Replaces the rows and goes to the first one.
    void Load(QStringList fields, std::vector<std::vector<QVariant>> rows);
    void Scrolled();
    std::vector<std::vector<QVariant>> FRows;
    QStringList FFields;
    int FCur = 0;
    bool FActive = false;
    bool FEof = true;
    bool FBof = true;
};

// The names of the query's fields in order.
QStringList GetQueryFieldNames(const TSqlDataSet &query);

// A field value as the text placeholders and grids show: empty for NULL,
// numbers in the user's decimal separator, dates "yyyy-mm-dd", times of day
// "yyyy-mm-dd hh:nn:ss".
QString SqlValueToText(const QVariant &v);
