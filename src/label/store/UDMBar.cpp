/*
 * Keeps label records in an SQLite file and serves them to the rest of the program. The file holds
 * table tb1 (id, field1 to field20, print_cnt, print_time) and table ShowSetting (grid column
 * layouts). TSharedTable reads tb1 whole into memory together with each row's SQLite rowid, so
 * every update or delete names exactly the record that was read. TSharedCursor puts typed values
 * and display labels on top of that table. TdmBar owns both connections: the SQLite one, opened
 * and given its tables by DataModuleCreate when the module is constructed, and conn, which
 * TdmBarSqlSource reconnects for user SQL reads and writes. Settings come from a replaceable
 * provider hook, and labels come from defaults or the language file.
 */
#include "label/store/UDMBar.h"

#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "platform/PlatformPaths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QSqlRecord>

TdmBar *dmBar = nullptr;

// ---- settings hook ------------------------------------------------------------------

namespace {
// Guards only the provider variable; the provider itself is never called while the lock is held.
QMutex gSettingsLock;
std::function<TdmBarSettings()> gSettingsProvider;
} // namespace

void SetDmBarSettingsProvider(std::function<TdmBarSettings()> provider)
{
    QMutexLocker lock(&gSettingsLock);
    gSettingsProvider = std::move(provider);
}

// Copies the provider under the lock and calls it outside, so a provider that calls
// SetDmBarSettingsProvider itself does not deadlock on the non-recursive QMutex. With no provider,
// every field keeps its default except ShareData, which is taken from GSet when one exists.
TdmBarSettings DmBarSettings()
{
    std::function<TdmBarSettings()> provider;
    {
        QMutexLocker lock(&gSettingsLock);
        provider = gSettingsProvider;
    }
    if (provider)
        return provider();
    TdmBarSettings settings;
    if (const TGSET *gset = GSet())
        settings.ShareData = gset->ShareData;
    return settings;
}

namespace {
// The loaded language file of TGLang as the data module reads it.
class TGLangSource : public TLangSource {
public:
    // Holds a reference to the language object, so it may live only as long as that object, as in
    // the scope of UpdateMsg.
    explicit TGLangSource(const TGLang &lang) : FLang(lang) {}
    bool HasSection(const QString &section) const override
    {
        // FindNode takes the section as UTF-8 bytes; the section exists when it returns a non-null
        // node.
        return bool(FLang.FindNode(section.toUtf8().constData()));
    }
    QString Text(const QString &section, const QString &key, const QString &def) const override
    {
        return vecGetSonValue(FLang.FindNode(section.toUtf8().constData()), key.toUtf8().constData(), def);
    }

private:
    const TGLang &FLang;
};
} // namespace

// Clear comes first so that entries from earlier settings, such as Port or ODBCDriver, do not
// linger. driverID 1 selects FB and 2 selects MySQL, each with a character set; any other value
// (0, 3, negative) selects MSSQL with no character set.
void SetSqlConnParams(TConnParams &params, int driverID, const QString &server, const QString &database,
                      const QString &userName, const QString &password)
{
    params.Clear();
    if (driverID == 1) {
        params.Add(QStringLiteral("DriverID=FB"));
        params.Add(QStringLiteral("CharacterSet=UTF8"));
    } else if (driverID == 2) {
        params.Add(QStringLiteral("DriverID=MySQL"));
        params.Add(QStringLiteral("CharacterSet=utf8"));
    } else {
        params.Add(QStringLiteral("DriverID=MSSQL"));
    }
    params.SetValue(QStringLiteral("Server"), server);
    params.SetValue(QStringLiteral("Database"), database);
    params.SetValue(QStringLiteral("User_Name"), userName);
    params.SetValue(QStringLiteral("Password"), password);
}

// ---- TSharedTable -------------------------------------------------------------------

TSharedTable::TSharedTable(TDbConnection &conn, QString tableName, QStringList requiredFields)
    : FConn(conn), FTableName(std::move(tableName)), FRequired(std::move(requiredFields))
{
    // The name is quoted, so table tb1 gives: select * from "tb1".
    SqlText = QStringLiteral("select * from ") + QuoteIdent(FTableName);
}

// Column 0 of the query is the rowid, kept in FRowIds in step with the rows; the fields start at
// column 1. Every required field must be present, compared without case, before any row is read;
// otherwise the error names both the table and the field. Load then replaces the cache and moves
// to the first row.
void TSharedTable::Open()
{
    QSqlQuery q(FConn.Database());
    // Each row is read once into memory, so the query never needs to go back.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rowid, * from ") + QuoteIdent(FTableName) + QStringLiteral(" order by rowid")))
        CheckSqlError(q.lastError());
    const QSqlRecord rec = q.record();
    QStringList fields;
    // Starts at 1 to skip the rowid column.
    for (int i = 1; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    for (const QString &f : FRequired) {
        bool found = false;
        for (const QString &g : fields)
            found = found || g.compare(f, Qt::CaseInsensitive) == 0;
        if (!found)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(FTableName, f));
    }
    std::vector<std::vector<QVariant>> rows;
    std::vector<qint64> ids;
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
        std::vector<QVariant> row(size_t(fields.size()));
        for (int i = 0; i < fields.size(); ++i)
            row[size_t(i)] = q.value(i + 1);
        rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on an error; this raises only in the error case.
    CheckSqlError(q.lastError());
    FRowIds = std::move(ids);
    Load(std::move(fields), std::move(rows));
}

// Keeps the row number, not the record. When the file now holds fewer rows, SetRecNo clamps: at
// row 5 with 3 rows left, the current row becomes row 3.
void TSharedTable::Refresh()
{
    const int recNo = RecNo();
    Open();
    if (recNo > 0)
        SetRecNo(recNo);
}

// Returns the name as the table spells it, so "FIELD1" becomes "field1". An unknown field raises
// before any SQL is built.
QString TSharedTable::ColumnName(const QString &field) const
{
    const int idx = FieldIndex(field);
    if (idx < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return FFields[idx];
}

// Updates the current record by its rowid. Each value is bound as :v0, :v1 and so on, so only
// quoted column names enter the text. An empty list still requires a current row, but it runs no
// SQL.
void TSharedTable::SetFieldValues(const QList<std::pair<QString, QVariant>> &values)
{
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("%1: no current row").arg(FTableName));
    if (values.isEmpty())
        return;
    QStringList sets;
    for (int i = 0; i < values.size(); ++i)
        sets << QuoteIdent(ColumnName(values[i].first)) + QStringLiteral(" = :v%1").arg(i);
    TSqlCommand cmd;
    cmd.SetText(QStringLiteral("update ") + QuoteIdent(FTableName) + QStringLiteral(" set ")
                + sets.join(QStringLiteral(", ")) + QStringLiteral(" where rowid = :row_id"));
    for (int i = 0; i < values.size(); ++i)
        cmd.SetParam(QStringLiteral("v%1").arg(i), values[i].second);
    cmd.SetParam(QStringLiteral("row_id"), FRowIds[size_t(FCur)]);
    // Any count other than 1, such as 0 when the record was deleted elsewhere, raises the
    // record-changed error. The cache is changed only after the update succeeds.
    if (cmd.Execute(FConn.Database()) != 1)
        throw EDatabaseError(QLatin1String(kErrRecordChanged) + QStringLiteral(" Update command updated [0] instead of [1] record."));
    for (const auto &[name, value] : values)
        FRows[size_t(FCur)][size_t(FieldIndex(name))] = value;
}

// With no values, "default values" inserts a row of column defaults. The cached row holds only the
// values given; every other column stays an invalid QVariant, because the row is not read back
// from the file.
void TSharedTable::Append(const QList<std::pair<QString, QVariant>> &values)
{
    QStringList cols, params;
    for (int i = 0; i < values.size(); ++i) {
        cols << QuoteIdent(ColumnName(values[i].first));
        params << QStringLiteral(":v%1").arg(i);
    }
    TSqlCommand cmd;
    if (values.isEmpty())
        cmd.SetText(QStringLiteral("insert into ") + QuoteIdent(FTableName) + QStringLiteral(" default values"));
    else
        cmd.SetText(QStringLiteral("insert into ") + QuoteIdent(FTableName) + QStringLiteral(" (")
                    + cols.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                    + params.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (int i = 0; i < values.size(); ++i)
        cmd.SetParam(QStringLiteral("v%1").arg(i), values[i].second);
    QSqlDatabase db = FConn.Database();
    // Prepares and runs the query here instead of calling Execute, because the query is needed
    // afterwards for lastInsertId, which becomes the new row's rowid.
    QSqlQuery q = cmd.Prepare(db);
    if (!q.exec())
        CheckSqlError(q.lastError());
    std::vector<QVariant> row(size_t(FFields.size()));
    for (const auto &[name, value] : values)
        row[size_t(FieldIndex(name))] = value;
    FRows.push_back(std::move(row));
    FRowIds.push_back(q.lastInsertId().toLongLong());
    FActive = true;
    // Marks the set active even if it was never opened, and moves to the new last row.
    SetRecNo(RecordCount());
}

// After the erase, the following row slides into the deleted one's place. Example: with 3 rows,
// deleting row 2 (FCur 1) gives min(2,3) = row 2, which was row 3; deleting row 3 (FCur 2) gives
// min(3,2) = row 2.
void TSharedTable::Delete()
{
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("%1: no current row").arg(FTableName));
    TSqlCommand cmd;
    cmd.SetText(QStringLiteral("delete from ") + QuoteIdent(FTableName) + QStringLiteral(" where rowid = :row_id"));
    cmd.SetParam(QStringLiteral("row_id"), FRowIds[size_t(FCur)]);
    if (cmd.Execute(FConn.Database()) != 1)
        throw EDatabaseError(QLatin1String(kErrRecordChanged) + QStringLiteral(" Delete command deleted [0] instead of [1] record."));
    FRows.erase(FRows.begin() + FCur);
    FRowIds.erase(FRowIds.begin() + FCur);
    if (FRows.empty()) {
        FCur = 0;
        FEof = FBof = true;
        Scrolled();
    } else {
        SetRecNo(std::min(FCur + 1, RecordCount()));
    }
}

// Rows are 0-based indexes, and duplicates are harmless because each index only marks a flag. Any
// index out of range raises before the database is touched. All deletes run in one transaction,
// and on any failure the cache is left as it was.
void TSharedTable::DeleteRows(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    std::vector<bool> gone(FRows.size(), false);
    for (const int r : rows) {
        if (r < 0 || r >= RecordCount())
            throw EDatabaseError(QStringLiteral("Row %1 out of range (%2 rows)").arg(r).arg(RecordCount()));
        gone[size_t(r)] = true;
    }
    QSqlDatabase db = FConn.Database();
    if (!db.transaction())
        CheckSqlError(db.lastError());
    try {
        TSqlCommand cmd;
        cmd.SetText(QStringLiteral("delete from ") + QuoteIdent(FTableName) + QStringLiteral(" where rowid = :row_id"));
        for (size_t r = 0; r < gone.size(); ++r) {
            if (!gone[r])
                continue;
            cmd.SetParam(QStringLiteral("row_id"), FRowIds[r]);
            if (cmd.Execute(db) != 1)
                throw EDatabaseError(QLatin1String(kErrRecordChanged)
                                     + QStringLiteral(" Delete command deleted [0] instead of [1] record."));
        }
        if (!db.commit())
            CheckSqlError(db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
    // the current record stays current; when it went, the next one left (or the new last)
    int cur = -1, kept = 0;
    std::vector<std::vector<QVariant>> rowsLeft;
    std::vector<qint64> idsLeft;
    for (size_t r = 0; r < gone.size(); ++r) {
        if (gone[r])
            continue;
        if (cur < 0 && int(r) >= FCur)
            cur = kept;
        rowsLeft.push_back(std::move(FRows[r]));
        idsLeft.push_back(FRowIds[r]);
        ++kept;
    }
    FRows = std::move(rowsLeft);
    FRowIds = std::move(idsLeft);
    if (FRows.empty()) {
        FCur = 0;
        FEof = FBof = true;
        Scrolled();
    } else {
        SetRecNo((cur < 0 ? RecordCount() - 1 : cur) + 1);
    }
}

// Runs every Append inside one transaction. Append adds to the cache as it goes, so after a
// rollback the cache would hold rows the file lacks.
void TSharedTable::AppendRows(const std::vector<QList<std::pair<QString, QVariant>>> &rows)
{
    if (rows.empty())
        return;
    QSqlDatabase db = FConn.Database();
    if (!db.transaction())
        CheckSqlError(db.lastError());
    try {
        for (const auto &values : rows)
            Append(values);
        if (!db.commit())
            CheckSqlError(db.lastError());
    } catch (...) {
        db.rollback();
        // the rows the file holds again
        Refresh();
        throw;
    }
}

// The number of rows deleted is not checked, so emptying an empty table is no error. Clearing the
// cache then reports the scroll, as an empty set has no current row.
void TSharedTable::EmptyTable()
{
    TSqlCommand cmd;
    cmd.SetText(QStringLiteral("delete from ") + QuoteIdent(FTableName));
    cmd.Execute(FConn.Database());
    FRows.clear();
    FRowIds.clear();
    FCur = 0;
    FEof = FBof = true;
    Scrolled();
}

// ---- TSharedCursor -------------------------------------------------------------------

TSharedCursor::TSharedCursor(TSharedTable &table) : FTable(table), FFields(LabelDataFields())
{
    // Replaces any OnAfterScroll handler set earlier. The handler captures this, so the cursor
    // must outlive the table's scrolling.
    FTable.OnAfterScroll = [this] { DoAfterScroll(); };
}

// A field the cursor lacks is ignored.
void TSharedCursor::SetDisplayLabel(const QString &fieldName, const QString &label)
{
    const int i = FieldIndex(fieldName);
    if (i >= 0)
        FFields[size_t(i)].DisplayLabel = label;
}

// row is 0-based. field indexes the cursor's own field list from LabelDataFields and is mapped to
// the table column by name, so the two orders may differ. An Integer field whose value does not
// convert, such as the text "abc", falls back to text.
TDataValue TSharedCursor::ValueAt(int row, int field) const
{
    if (row < 0 || row >= Count())
        throw EDatabaseError(QStringLiteral("Row %1 out of range (%2 rows)").arg(row).arg(Count()));
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(field));
    const int col = FTable.FieldIndex(Field(field).Name);
    if (col < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(Field(field).Name));
    const QVariant v = FTable.Value(row, col);
    if (v.isNull() || !v.isValid())
        return TDataValue();
    if (Field(field).Type == TDataFieldType::Integer) {
        bool ok = false;
        const int32_t n = v.toInt(&ok);
        return ok ? TDataValue(n) : TDataValue(SqlValueToText(v));
    }
    return TDataValue(SqlValueToText(v));
}

// A negative Current() means there is no row, which gives a null value.
TDataValue TSharedCursor::Value(int field) const
{
    if (Current() < 0)
        return TDataValue();
    return ValueAt(Current(), field);
}

// A null value matches only null cells; any other value matches on exact, case-sensitive text.
// Returns the first match, or -1 if there is none. Errors from ValueAt are raised.
int TSharedCursor::FindRow(int field, const TDataValue &value) const
{
    for (int r = 0; r < Count(); ++r) {
        const TDataValue v = ValueAt(r, field);
        if (value.IsNull() ? v.IsNull() : (!v.IsNull() && v.AsString() == value.AsString()))
            return r;
    }
    return -1;
}

// Returns the first row for which SameText holds, or -1 if there is none.
int TSharedCursor::FindRowText(int field, const QString &text)
{
    for (int r = 0; r < Count(); ++r)
        if (SameText(ValueAt(r, field), text))
            return r;
    return -1;
}

// ---- TdmBar -------------------------------------------------------------------------

namespace {
// Builds a name from the module's address, so two modules never share a connection name;
// TDbConnection adds the thread on top. Example: "conn" at address 0x7f00 gives "dmBar.conn/7f00".
QString InstanceName(const char *what, const void *self)
{
    return QStringLiteral("dmBar.%1/").arg(QLatin1String(what)) + QString::number(quintptr(self), 16);
}
} // namespace

// These become tb1's required fields, so Open fails when the file's tb1 lacks any of them.
QStringList TdmBar::DataFieldNames()
{
    QStringList names;
    for (const TDataFieldDef &f : LabelDataFields())
        names << f.Name;
    return names;
}

QStringList TdmBar::ShowFieldNames()
{
    return {QStringLiteral("ID"),           QStringLiteral("GRID_NAME"),  QStringLiteral("COL_NAME"),
            QStringLiteral("COL_NAME2"),    QStringLiteral("COL_CAPTION"), QStringLiteral("IS_VISIBLE"),
            QStringLiteral("SHOW_IDX"),     QStringLiteral("SHOW_WIDTH"), QStringLiteral("IS_VISIBLE_D"),
            QStringLiteral("SHOW_IDX_D"),   QStringLiteral("SHOW_WIDTH_D")};
}

// Builds 23 columns. IF NOT EXISTS keeps an existing tb1 as it is; an older tb1 missing a column
// is not altered, and Open then raises.
QString TdmBar::CreateTb1Sql()
{
    QStringList cols{QStringLiteral("id INTEGER")};
    for (int i = 1; i <= 20; ++i)
        cols << QStringLiteral("field%1 VARCHAR(100)").arg(i);
    cols << QStringLiteral("print_cnt INTEGER") << QStringLiteral("print_time VARCHAR(30)");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS tb1 (\n  ") + cols.join(QStringLiteral(",\n  "))
        + QStringLiteral("\n)");
}

QString TdmBar::CreateShowSettingSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ShowSetting (\n"
                          "  ID INTEGER PRIMARY KEY,\n"
                          "  GRID_NAME VARCHAR(50) NOT NULL,\n"
                          "  COL_NAME VARCHAR(50) NOT NULL,\n"
                          "  COL_NAME2 VARCHAR(50),\n"
                          "  COL_CAPTION VARCHAR(50),\n"
                          "  IS_VISIBLE INTEGER,\n"
                          "  SHOW_IDX INTEGER NOT NULL,\n"
                          "  SHOW_WIDTH INTEGER NOT NULL,\n"
                          "  IS_VISIBLE_D INTEGER,\n"
                          "  SHOW_IDX_D INTEGER,\n"
                          "  SHOW_WIDTH_D INTEGER\n"
                          ")");
}

// The default file is vosk.db3 in the platform's data path.
TdmBar::TdmBar() : TdmBar(plat::DataPath(QStringLiteral("vosk.db3"))) {}

TdmBar::TdmBar(const QString &voskFile)
    : connLite(InstanceName("connLite", this)),
      qrData_A(connLite, QStringLiteral("tb1"), DataFieldNames()),
      qrData_ACursor(qrData_A),
      conn(InstanceName("conn", this)),
      FFileName(voskFile)
{
    SetDefaultLabels();
    // The scroll handler is in place before DataModuleCreate opens any data.
    qrData.SetAfterScroll([this] { qrDataAfterScroll(); });
    const TdmBarSettings settings = DmBarSettings();
    // Only the driver, character set and preset credentials are set here; no server or database is
    // set. Connect replaces all of these settings.
    conn.Params.Add(QStringLiteral("DriverID=FB"));
    conn.Params.Add(QStringLiteral("CharacterSet=UTF8"));
    conn.Params.SetValue(QStringLiteral("User_Name"), settings.SqlPresetUser);
    conn.Params.SetValue(QStringLiteral("Password"), settings.SqlPresetPassword);
    qrShow.SqlText = QStringLiteral("select * from ShowSetting\nwhere GRID_NAME = :GRID_NAME\norder by SHOW_IDX ASC");
    // Runs last, after the labels, handlers and parameters above have been set up.
    plat::Guard([this] { DataModuleCreate(); });
}

TdmBar::~TdmBar() = default;

// The order matters: the SQLite file must be open before the tables are created, and tb1 must
// exist before qrData_A reads it.
void TdmBar::DataModuleCreate()
{
    SetSqliteParams(connLite, FFileName);
    connLite.Open();
    // A file without the tables (a new one, or one from an older version) gets them.
    for (const QString &sql : {CreateTb1Sql(), CreateShowSettingSql()}) {
        TSqlCommand cmd;
        cmd.SetText(sql);
        cmd.Execute(connLite.Database());
    }
    qrData_A.Open();
    ChooseTable(DmBarSettings().ShareData);
}

void TdmBar::qrDataAfterScroll()
{
    if (OnRefreshLabel)
        OnRefreshLabel();
}

// Only records the choice; no table is opened or switched here.
void TdmBar::ChooseTable(bool shareData)
{
    FShareData = shareData;
    FTableChosen = true;
}

// Binds the grid name; rows come back ordered by SHOW_IDX.
void TdmBar::ShowOpen(const QString &grid_name)
{
    qrShow.Open(connLite.Database(), {{QStringLiteral("GRID_NAME"), grid_name}});
}

// Removes every layout row of the grid.
void TdmBar::GridShowDef(const QString &grid_name)
{
    TSqlCommand cmdShowDef;
    cmdShowDef.SetText(QStringLiteral("delete from ShowSetting\nwhere GRID_NAME = :GRID_NAME;"));
    cmdShowDef.SetParam(QStringLiteral("GRID_NAME"), grid_name);
    cmdShowDef.Execute(connLite.Database());
}

// Both names are quoted, so any table or field name is a single identifier. The parameter is set
// as "V1" while the text says :v1, which matches because parameter names compare without case. A
// null string is stored as '' rather than NULL.
void TdmBar::GenData(const QString &tbName, const QString &fdName, const QString &v1)
{
    TSqlCommand cmdGenData;
    cmdGenData.SetText(QStringLiteral("insert into ") + QuoteIdent(tbName) + QLatin1Char('(') + QuoteIdent(fdName)
                       + QStringLiteral(")\nvalues(:v1)"));
    cmdGenData.SetParam(QStringLiteral("V1"), v1.isNull() ? QString::fromLatin1("") : v1);
    cmdGenData.Execute(connLite.Database());
}

void TdmBar::OpenSql(const QStringList &sqlRead)
{
    // Gets the connection first, so a failure to open leaves the previous result in qrSql.
    QSqlDatabase db = conn.Database();
    qrSql.Close();
    qrSql.SqlText = sqlRead.join(QLatin1Char('\n'));
    qrSql.Open(db);
}

// Runs whatever statement PrepareWrite set, with the values ExecWrite bound.
int TdmBar::ExecWrite() { return cmdWrite.Execute(conn.Database()); }

// ---- display labels -----------------------------------------------------------------

void TdmBar::SetDataLabel(const QString &field, const QString &label)
{
    qrData.SetDisplayLabel(field, label);
    qrData_ACursor.SetDisplayLabel(field, label);
}

// Every ShowSetting column is first labelled with its own name; then six of them get fixed
// captions.
void TdmBar::SetDefaultLabels()
{
    for (const QString &f : ShowFieldNames())
        FShowLabels.insert(f, f);
    FShowLabels.insert(QStringLiteral("COL_NAME"), QStringLiteral("列名"));
    FShowLabels.insert(QStringLiteral("COL_NAME2"), QStringLiteral("列名"));
    FShowLabels.insert(QStringLiteral("COL_CAPTION"), QStringLiteral("标题"));
    FShowLabels.insert(QStringLiteral("IS_VISIBLE"), QStringLiteral("显示"));
    FShowLabels.insert(QStringLiteral("SHOW_IDX"), QStringLiteral("顺序"));
    FShowLabels.insert(QStringLiteral("SHOW_WIDTH"), QStringLiteral("显示宽度"));
}

void TdmBar::UpdateMsg()
{
    if (const TGLang *lang = TGLang::Instance()) {
        const TGLangSource source(*lang);
        UpdateMsg(&source);
    }
}

// Without a language source or a DmBar section, nothing changes and no callback fires. The field
// labels are the "Field" text plus a number, for example "字段" and 3 give "字段3". COL_NAME and
// SHOW_IDX keep their defaults.
void TdmBar::UpdateMsg(const TLangSource *lang)
{
    const QString section = QStringLiteral("DmBar");
    if (!lang || !lang->HasSection(section))
        return;
    auto text = [&](const char *key, const QString &def) { return lang->Text(section, QLatin1String(key), def); };
    SetDataLabel(QStringLiteral("id"), text("ID", QStringLiteral("序号")));
    SetDataLabel(QStringLiteral("print_cnt"), text("PrintCnt", QStringLiteral("打印次数")));
    SetDataLabel(QStringLiteral("print_time"), text("PrintTime", QStringLiteral("打印时间")));
    const QString field = text("Field", QStringLiteral("字段"));
    for (int i = 1; i <= 20; ++i)
        SetDataLabel(QStringLiteral("field%1").arg(i), field + QString::number(i));
    FShowLabels.insert(QStringLiteral("COL_NAME2"), text("COL_NAME2", QStringLiteral("列名")));
    FShowLabels.insert(QStringLiteral("COL_CAPTION"), text("COL_CAPTION", QStringLiteral("标题")));
    FShowLabels.insert(QStringLiteral("IS_VISIBLE"), text("IS_VISIBLE", QStringLiteral("显示")));
    FShowLabels.insert(QStringLiteral("SHOW_WIDTH"), text("SHOW_WIDTH", QStringLiteral("显示宽度")));
    if (OnDisplayLabelsChanged)
        OnDisplayLabelsChanged();
}

// A field qrData lacks is labelled with its own name.
QString TdmBar::DisplayLabel(const QString &field) const
{
    const int i = qrData.FieldIndex(field);
    return i < 0 ? field : qrData.Field(i).DisplayLabel;
}

// Keys are stored upper-case, so "col_name" finds "COL_NAME"; an unknown field returns itself.
QString TdmBar::ShowDisplayLabel(const QString &field) const { return FShowLabels.value(field.toUpper(), field); }

// Hides ID, GRID_NAME and every column ending in _D, such as SHOW_IDX_D.
bool TdmBar::ShowFieldVisible(const QString &field) const
{
    const QString f = field.toUpper();
    return f != QLatin1String("ID") && f != QLatin1String("GRID_NAME") && !f.endsWith(QLatin1String("_D"));
}

// Converts each value to a QVariant and follows SetFieldValues' rules: a current row is needed,
// and exactly one record must change.
void TSharedCursor::SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values)
{
    QList<std::pair<QString, QVariant>> v;
    for (const auto &[name, value] : values)
        v.append({name, value.ToVariant()});
    FTable.SetFieldValues(v);
}

// ---- the SQL source of documents ------------------------------------------------------

void TdmBarSqlSource::Connect(const QStringList &params)
{
    // Closing first makes Open use the new parameters. Clear also drops the preset user and
    // password set in the constructor unless they are given again, each as "Name=Value".
    FDm.conn.Close();
    FDm.conn.Params.Clear();
    for (const QString &p : params)
        FDm.conn.Params.Add(p);
    FDm.conn.Open();
}

// Reruns qrSql's SqlText without parameters. SetRecNo clamps the old row number to the rows read
// now.
void TdmBarSqlSource::Refresh()
{
    // the rows are read again; the current row stays where it was
    const int rec = FDm.qrSql.RecNo();
    FDm.qrSql.Open(FDm.conn.Database());
    FDm.qrSql.SetRecNo(rec);
}

// Parameter values are cleared along with the statement change, so none carry over from the
// previous statement.
void TdmBarSqlSource::PrepareWrite(const QStringList &sqlWrite)
{
    FDm.cmdWrite.ClearParams();
    FDm.cmdWrite.SetText(sqlWrite);
}

// Parameters left out keep the value an earlier ExecWrite gave them, or NULL after PrepareWrite. A
// name the statement lacks raises before anything runs.
void TdmBarSqlSource::ExecWrite(const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values)
        FDm.cmdWrite.SetParam(name, value);
    FDm.ExecWrite();
}
