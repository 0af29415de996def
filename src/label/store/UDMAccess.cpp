/*
 * Wraps Qt SQL for the label store: it holds connection parameters, sets up each supported driver,
 * keeps one named connection per thread, turns ":name" parameters into positional "?" marks, and
 * copies query results into an in-memory cursor. TDbConnection::Database opens or reuses the
 * calling thread's connection from Params, and records in FOpened, under FLock, the Params each
 * thread's connection was opened with. TSqlCommand::SetText must run before SetParam and Prepare.
 * TSqlDataSet::Open builds such a command from SqlText, runs it, loads every row, and navigation
 * then works on that copy. Every Qt SQL failure becomes EDatabaseError or EDatabaseUniqueError
 * through CheckSqlError.
 */
#include "label/store/UDMAccess.h"

#include "label/UHelperPub.h"

#include <QDate>
#include <QDateTime>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <atomic>

// Doubles each inner double quote and wraps the name in double quotes: my"col becomes "my""col".
QString QuoteIdent(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Either a native error code or a phrase in the database text is enough to count the error as a
// duplicate key.
static bool IsUniqueViolation(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    const QString text = err.databaseText();
    // SQLite 2067 (SQLITE_CONSTRAINT_UNIQUE) and 1555 (primary key), MySQL
    // 1062, SQL Server 2627/2601, Firebird's unique-key text.
    return code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("1062")
        || code == QLatin1String("2627") || code == QLatin1String("2601")
        || text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

// Throws for any error type but NoError, so callers can pass lastError() unchecked. The message is
// context, ": ", then Qt's text, or "Database error" when the text is empty. Duplicate keys raise
// EDatabaseUniqueError so callers can catch them apart.
void CheckSqlError(const QSqlError &err, const QString &context)
{
    if (err.type() == QSqlError::NoError)
        return;
    QString text = err.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Database error");
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    if (IsUniqueViolation(err))
        throw EDatabaseUniqueError(text);
    throw EDatabaseError(text);
}

// ---- TConnParams ------------------------------------------------------------------

void TConnParams::Add(const QString &nameValue)
{
    // Splits at the first "=", so a value may itself hold "=": "Password= a=b" gives name
    // "Password" and value " a=b". The name is trimmed and the value kept as given. Text without
    // "=" sets the trimmed name to an empty value.
    const int eq = nameValue.indexOf(QLatin1Char('='));
    if (eq < 0)
        SetValue(nameValue.trimmed(), QString());
    else
        SetValue(nameValue.left(eq).trimmed(), nameValue.mid(eq + 1));
}

// Names match without letter case, and a name already present keeps its first spelling and
// position with only its value replaced, so no name appears twice.
void TConnParams::SetValue(const QString &name, const QString &value)
{
    for (auto &item : FItems) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    FItems.emplace_back(name, value);
}

// A missing name gives a null QString, which looks like an empty value; Has tells the two apart.
QString TConnParams::Value(const QString &name) const
{
    for (const auto &item : FItems)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

bool TConnParams::Has(const QString &name) const
{
    for (const auto &item : FItems)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Joins the pairs as name=value with ";" and masks a "Password" value in any letter case, so the
// text can go into messages.
QString TConnParams::ToDisplayString() const
{
    QStringList parts;
    for (const auto &item : FItems) {
        const bool secret = item.first.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
        parts << item.first + QLatin1Char('=') + (secret ? QStringLiteral("*****") : item.second);
    }
    return parts.join(QLatin1Char(';'));
}

// ---- connection strings -----------------------------------------------------------

QString OdbcBraceQuote(const QString &value)
{
    // FreeTDS ends a braced value at the first "}" that a ";" follows and
    // keeps every other "}" as it is (it does not undo a doubled "}}"), so
    // the value goes between braces unchanged; "};" inside it cannot be
    // written at all.
    if (value.contains(QStringLiteral("};")))
        throw EDatabaseError(QStringLiteral("A connection value may not contain \"};\""));
    return QLatin1Char('{') + value + QLatin1Char('}');
}

namespace {
// "host:port" (one colon, digits after it) splits into host and port; SQL
// Server's "host,port" too. Anything else is the host as given.
std::pair<QString, int> SplitHostPort(const QString &server, QChar sep)
{
    // Takes the last separator and requires it to be the only one, so an address with several
    // colons stays whole. "db1:3050" gives ("db1", 3050). "db1:abc", "db1:0" and ":3050" give the
    // trimmed text with port -1.
    const int i = server.lastIndexOf(sep);
    if (i > 0 && server.count(sep) == 1) {
        bool ok = false;
        const int port = server.mid(i + 1).trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536)
            return {server.left(i).trimmed(), port};
    }
    return {server.trimmed(), -1};
}

// A "Port" parameter that is not a number from 1 to 65535 gives -1, meaning none; a valid one
// overrides the port written in Server.
int ParamPort(const TConnParams &params)
{
    bool ok = false;
    const int port = params.Value(QStringLiteral("Port")).trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : -1;
}

QString DriverId(const TConnParams &params) { return params.Value(QStringLiteral("DriverID")).trimmed(); }
// DriverID is trimmed and compared without case, so " mysql " matches "MySQL".
bool DriverIs(const TConnParams &params, const char *id)
{
    return DriverId(params).compare(QLatin1String(id), Qt::CaseInsensitive) == 0;
}
} // namespace

// With Server "srv,1433", no Port and Database "lab" this gives
// DRIVER={FreeTDS};SERVER={srv};PORT={1433};DATABASE={lab};UID={…};PWD={…};ClientCharset={UTF-8};TDS_Version={7.4};.
// Any value holding "};" makes the call throw.
QString MssqlConnectString(const TConnParams &params)
{
    QString driver = params.Value(QStringLiteral("ODBCDriver"));
    if (driver.isEmpty())
        driver = QStringLiteral("FreeTDS");
    auto [host, port] = SplitHostPort(params.Value(QStringLiteral("Server")), QLatin1Char(','));
    if (ParamPort(params) > 0)
        port = ParamPort(params);
    QString cs = QStringLiteral("DRIVER=") + OdbcBraceQuote(driver) + QStringLiteral(";SERVER=") + OdbcBraceQuote(host);
    if (port > 0)
        cs += QStringLiteral(";PORT=") + OdbcBraceQuote(QString::number(port));
    cs += QStringLiteral(";DATABASE=") + OdbcBraceQuote(params.Value(QStringLiteral("Database")))
        + QStringLiteral(";UID=") + OdbcBraceQuote(params.Value(QStringLiteral("User_Name")))
        + QStringLiteral(";PWD=") + OdbcBraceQuote(params.Value(QStringLiteral("Password")))
        + QStringLiteral(";ClientCharset={UTF-8};TDS_Version=");
    const QString tdsVersion = params.Value(QStringLiteral("TDS_Version"));
    // Every value ends with "};": FreeTDS would keep a "}" at the very end of the text.
    cs += OdbcBraceQuote(tdsVersion.isEmpty() ? QStringLiteral("7.4") : tdsVersion) + QLatin1Char(';');
    return cs;
}

// ---- TDbConnection ----------------------------------------------------------------

TDbConnection::TDbConnection(QString baseName) : FBaseName(std::move(baseName)) {}

TDbConnection::~TDbConnection()
{
    // The names are taken and the map emptied under the lock, and the connections are removed
    // outside it.
    QStringList names;
    {
        QMutexLocker lock(&FLock);
        names = FOpened.keys();
        FOpened.clear();
    }
    // This thread's connection is closed here; a thread that did not release
    // its own connection has ended by now, and its driver goes with the name.
    ReleaseThread();
    for (const QString &name : names)
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
}

namespace {
// A number of the calling thread that no later thread gets again (system
// thread ids are reused once a thread ends).
quint64 ThreadSerial()
{
    // One counter for the process; the thread_local is set on a thread's first call, so a thread
    // keeps one serial for its life, and the first thread to call gets 1.
    static std::atomic<quint64> counter{0};
    thread_local const quint64 serial = ++counter;
    return serial;
}
} // namespace

QString TDbConnection::ThreadConnectionName() const
{
    // Gives names such as "Main@thread-3"; a Qt connection may only be used by the thread that
    // made it, so each thread needs its own name.
    return FBaseName + QStringLiteral("@thread-") + QString::number(ThreadSerial());
}

QString TDbConnection::QtDriverName() const
{
    if (DriverIs(Params, "MySQL"))
        return QStringLiteral("QMYSQL");
    if (DriverIs(Params, "FB"))
        return QStringLiteral("QIBASE");
    if (DriverIs(Params, "MSSQL"))
        return QStringLiteral("QODBC");
    // Any other DriverID, an empty one included, selects SQLite.
    return QStringLiteral("QSQLITE");
}

void TDbConnection::Configure(QSqlDatabase &db) const
{
    const QString server = Params.Value(QStringLiteral("Server"));
    // For SQL Server the host, port, database and credentials all go into the connection string,
    // with login and connection timeouts of 10 seconds; the user name and password fields stay
    // unset.
    if (DriverIs(Params, "MSSQL")) {
        db.setDatabaseName(MssqlConnectString(Params));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=10"));
        return;
    }
    db.setDatabaseName(Params.Value(QStringLiteral("Database")));
    db.setUserName(Params.Value(QStringLiteral("User_Name")));
    db.setPassword(Params.Value(QStringLiteral("Password")));
    // Only MySQL and Firebird use Server as host and port; for SQLite, Database is the file and
    // Server is ignored.
    if (DriverIs(Params, "MySQL") || DriverIs(Params, "FB")) {
        auto [host, port] = SplitHostPort(server, QLatin1Char(':'));
        if (ParamPort(Params) > 0)
            port = ParamPort(Params);
        db.setHostName(host);
        if (port > 0)
            db.setPort(port);
    }
    if (DriverIs(Params, "MySQL"))
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    // Firebird's client character set comes from "CharacterSet" and is UTF8 when that parameter is
    // empty.
    if (DriverIs(Params, "FB")) {
        QString cs = Params.Value(QStringLiteral("CharacterSet"));
        if (cs.isEmpty())
            cs = QStringLiteral("UTF8");
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + cs);
    }
}

void TDbConnection::Open()
{
    const QString name = ThreadConnectionName();
    {
        QMutexLocker lock(&FLock);
        auto it = FOpened.constFind(name);
        // Reuses the connection only when it is open and was opened with Params equal to the
        // current ones, so changed Params reconnect on the next call.
        if (it != FOpened.constEnd() && *it == Params && QSqlDatabase::database(name, false).isOpen())
            return;
    }
    Close();
    const QString driver = QtDriverName();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("Database driver %1 is not available").arg(driver));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                        : QSqlDatabase::addDatabase(driver, name);
        // A name left registered under another driver (Params switched driver) is removed and
        // added again, since a registered connection cannot change driver; db is emptied first so
        // this scope holds no handle to it when it is removed.
        if (db.driverName() != driver) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            db = QSqlDatabase::addDatabase(driver, name);
        }
        Configure(db);
        if (!db.open()) {
            error = db.lastError().text().trimmed();
            if (error.isEmpty())
                error = QStringLiteral("Cannot connect to the database");
        } else {
            // InitStatements run in order after every open. The first that fails closes the
            // connection and stops the rest, and its text becomes the error.
            for (const QString &stmt : InitStatements) {
                QSqlQuery q(db);
                if (!q.exec(stmt)) {
                    error = q.lastError().text().trimmed();
                    db.close();
                    break;
                }
            }
        }
        // The open connection no longer needs the password: clear it (and the
        // ODBC connection string that holds it) so nothing can print it later.
        db.setPassword(QString());
        if (driver == QLatin1String("QODBC"))
            db.setDatabaseName(QString());
    }
    // The password is masked in the message before throwing. FOpened is only updated on success,
    // so a failed open is done in full again next time.
    if (!error.isEmpty()) {
        const QString pw = Params.Value(QStringLiteral("Password"));
        if (!pw.isEmpty())
            error.replace(pw, QStringLiteral("*****"));
        throw EDatabaseError(error);
    }
    QMutexLocker lock(&FLock);
    FOpened.insert(name, Params);
}

// Closes the calling thread's connection but leaves its name registered, so a later Open can reuse
// it; ReleaseThread also removes the name.
void TDbConnection::Close()
{
    const QString name = ThreadConnectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QMutexLocker lock(&FLock);
    FOpened.remove(name);
}

bool TDbConnection::Connected() const
{
    const QString name = ThreadConnectionName();
    // Looks only at the calling thread's connection.
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QSqlDatabase TDbConnection::Database()
{
    // Every call goes through Open, so it reconnects after a change of Params or a Close, and
    // throws as Open does.
    Open();
    return QSqlDatabase::database(ThreadConnectionName(), false);
}

void TDbConnection::ReleaseThread()
{
    // Acts on the calling thread's name, so it must run on the thread that is done with the
    // connection.
    const QString name = ThreadConnectionName();
    Close();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

void SetSqliteParams(TDbConnection &conn, const QString &fileName)
{
    // Clears every parameter first, so server, user and password settings from an earlier driver
    // do not carry over.
    conn.Params.Clear();
    conn.Params.Add(QStringLiteral("DriverID=SQLite"));
    conn.Params.SetValue(QStringLiteral("Database"), fileName);
    // Normal locking: other connections may read and write the file too.
    // Other connections (other threads, other programs) wait for a lock
    // instead of failing at once.
    conn.InitStatements = {QStringLiteral("PRAGMA locking_mode = NORMAL"), QStringLiteral("PRAGMA encoding = 'UTF-8'"),
                           QStringLiteral("PRAGMA busy_timeout = 5000")};
}

// ---- TSqlCommand ------------------------------------------------------------------

namespace {
bool IsWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
} // namespace

// Replaces each ":name" outside '…', "…" and `…` with "?". A "::" cast stays, since the first
// colon has no word after it and the second follows a colon. Repeats share a slot, names compared
// without case: "a = :id OR b = :ID" gives FNames ["id"] and FOrder [0, 0].
void TSqlCommand::SetText(const QString &text)
{
    FText = text;
    FPositional.clear();
    FNames.clear();
    FOrder.clear();
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            FPositional += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            FPositional += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < text.size() && IsWordChar(text[i + 1])
            && (i == 0 || text[i - 1] != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < text.size() && IsWordChar(text[j]))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            int idx = ParamIndex(name);
            if (idx < 0) {
                FNames << name;
                idx = int(FNames.size()) - 1;
            }
            FOrder << idx;
            FPositional += QLatin1Char('?');
            // Moves i to the name's last character; the loop's ++i resumes after it.
            i = j - 1;
            continue;
        }
        FPositional += c;
    }
    // Every call resets all values to null, so parameters are set after SetText, not before.
    FValues = QList<QVariant>(FNames.size());
}

QStringList TSqlCommand::ParamNames() const { return FNames; }

int TSqlCommand::ParamIndex(const QString &name) const
{
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TSqlCommand::HasParam(const QString &name) const { return ParamIndex(name) >= 0; }

void TSqlCommand::ClearParams() { FValues = QList<QVariant>(FNames.size()); }

void TSqlCommand::SetParam(const QString &name, const QVariant &value)
{
    const int idx = ParamIndex(name);
    // An unknown name throws instead of being ignored.
    if (idx < 0)
        throw EDatabaseError(QStringLiteral("Parameter [%1] not found").arg(name));
    FValues[idx] = value;
}

QVariant TSqlCommand::Param(const QString &name) const
{
    const int idx = ParamIndex(name);
    if (idx < 0)
        throw EDatabaseError(QStringLiteral("Parameter [%1] not found").arg(name));
    return FValues[idx];
}

QSqlQuery TSqlCommand::Prepare(QSqlDatabase db) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(FPositional))
        CheckSqlError(q.lastError());
    // Binds by position: the i-th "?" gets the value of the name FOrder[i] points to.
    for (int i = 0; i < FOrder.size(); ++i)
        q.bindValue(i, FValues[FOrder[i]]);
    return q;
}

int TSqlCommand::Execute(QSqlDatabase db)
{
    QSqlQuery q = Prepare(db);
    if (!q.exec())
        CheckSqlError(q.lastError());
    // Qt gives -1 here when the driver cannot tell the count.
    return q.numRowsAffected();
}

// ---- TSqlDataSet ------------------------------------------------------------------

void TSqlDataSet::Open(QSqlDatabase db, const QList<std::pair<QString, QVariant>> &params)
{
    // Closes first, so a query that fails leaves the data set closed and empty.
    Close();
    TSqlCommand cmd;
    cmd.SetText(SqlText);
    for (const auto &[name, value] : params)
        cmd.SetParam(name, value);
    QSqlQuery q = cmd.Prepare(db);
    if (!q.exec())
        CheckSqlError(q.lastError());
    std::vector<std::vector<QVariant>> rows;
    QStringList fields;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    while (q.next()) {
        std::vector<QVariant> row(size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i)
            row[size_t(i)] = q.value(i);
        rows.push_back(std::move(row));
    }
    // Checked again after the loop because fetching can fail midway; the rows read so far are then
    // dropped.
    CheckSqlError(q.lastError());
    Load(std::move(fields), std::move(rows));
}

void TSqlDataSet::Load(QStringList fields, std::vector<std::vector<QVariant>> rows)
{
    FFields = std::move(fields);
    FRows = std::move(rows);
    // The cursor starts on the first row with Bof set; Eof is set only for no rows. OnAfterScroll
    // fires even then.
    FActive = true;
    FCur = 0;
    FBof = true;
    FEof = FRows.empty();
    Scrolled();
}

void TSqlDataSet::Close()
{
    FRows.clear();
    FFields.clear();
    FActive = false;
    FCur = 0;
    FEof = FBof = true;
}

void TSqlDataSet::Scrolled()
{
    if (OnAfterScroll)
        OnAfterScroll();
}

void TSqlDataSet::SetRecNo(int n)
{
    if (FRows.empty())
        return;
    // One-based and clamped: with 5 rows, 0 selects row 1 and 9 selects row 5. An empty set is
    // left as it is.
    FCur = std::clamp(n, 1, RecordCount()) - 1;
    FEof = FBof = false;
    Scrolled();
}

void TSqlDataSet::First()
{
    FCur = 0;
    FBof = true;
    FEof = FRows.empty();
    Scrolled();
}

void TSqlDataSet::Last()
{
    FCur = FRows.empty() ? 0 : RecordCount() - 1;
    // Eof is set although the cursor stays on a row; Bof only when there are no rows.
    FEof = true;
    FBof = FRows.empty();
    Scrolled();
}

void TSqlDataSet::Next() { MoveBy(1); }
void TSqlDataSet::Prior() { MoveBy(-1); }

void TSqlDataSet::MoveBy(int n)
{
    if (n == 0 || FRows.empty())
        return;
    // The flags record a move past either end while the cursor clamps. At index 2 of 3 rows, Next
    // gives target 3: Eof is set, FCur stays 2 and OnAfterScroll does not fire. A move within
    // range clears both flags.
    const int target = FCur + n;
    FBof = target < 0;
    FEof = target >= RecordCount();
    const int old = FCur;
    FCur = std::clamp(target, 0, RecordCount() - 1);
    if (FCur != old)
        Scrolled();
}

int TSqlDataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TSqlDataSet::FieldValue(const QString &name) const
{
    const int idx = FieldIndex(name);
    if (idx < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    // The cursor is clamped, so after a Next past the end this still reads the last row.
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("Cannot read field '%1' of an empty data set").arg(name));
    return FRows[size_t(FCur)][size_t(idx)];
}

QString TSqlDataSet::FieldText(const QString &name) const { return SqlValueToText(FieldValue(name)); }

bool TSqlDataSet::Locate(const QString &field, const QString &value, bool ignoreCase)
{
    const int idx = FieldIndex(field);
    if (idx < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Compares the text SqlValueToText gives and skips nulls; the first match from the top wins,
    // and without one the cursor stays where it was.
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant &v = FRows[size_t(r)][size_t(idx)];
        if (!v.isNull() && SqlValueToText(v).compare(value, cs) == 0) {
            FCur = r;
            FEof = FBof = false;
            Scrolled();
            return true;
        }
    }
    return false;
}

QStringList GetQueryFieldNames(const TSqlDataSet &query) { return query.FieldNames(); }

QString SqlValueToText(const QVariant &v)
{
    // Null and invalid values give empty text. Dates use year-month-day, times 24-hour, a
    // date-time exactly at midnight shows only its date, booleans read "True" or "False", and byte
    // arrays are decoded as UTF-8.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}
