#pragma once
// The data module of the label's data: the shared data table "tb1" and the
// grid column settings "ShowSetting" of the SQLite file "vosk.db3", the
// display labels of the data-table fields, the command that generates batch
// rows, and the external SQL source (connection, read query, write command).
// The in-memory data table of the label is a unit of its own.

#include "label/store/UDMAccess.h"
#include "label/document/UDataTable.h"
#include "label/document/ULabelPrint.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <functional>

// Settings the data module takes from the program settings.
struct TdmBarSettings {
    // "ShareData": the data window and printing use "tb1" of "vosk.db3".
    bool ShareData = false;
    // The user and password the external connection starts with, before a
    // label's SQL source sets its own.
    QString SqlPresetUser = QStringLiteral("sysdba");
    QString SqlPresetPassword = QStringLiteral("plumtrove");
};
// The program settings hand their values through this hook; without one the
// defaults above hold, with ShareData read from TGSET when it exists.
void SetDmBarSettingsProvider(std::function<TdmBarSettings()> provider);
TdmBarSettings DmBarSettings();

// The loaded language file as the data module reads it.
class TLangSource {
public:
    virtual ~TLangSource() = default;
    virtual bool HasSection(const QString &section) const = 0;
    // The text of a key of a section; def when the key is missing.
    virtual QString Text(const QString &section, const QString &key, const QString &def) const = 0;
};

// The connection settings of an external SQL source in the order the print
// engine, the placeholders and the data-source dialog give them: driverID 1
// Firebird ("DriverID=FB", "CharacterSet=UTF8"), 2 MySQL ("DriverID=MySQL",
// "CharacterSet=utf8"), any other SQL Server ("DriverID=MSSQL"); then Server,
// Database, User_Name and Password.
void SetSqlConnParams(TConnParams &params, int driverID, const QString &server, const QString &database,
                      const QString &userName, const QString &password);

// A table of "vosk.db3" read into memory with a current row; edits go to the
// file at once. Rows are kept in table order.
class TSharedTable : public TSqlDataSet {
public:
    TSharedTable(TDbConnection &conn, QString tableName, QStringList requiredFields);

    // Reads the table again; the row number stays where it was when it can.
    // A required field the table lacks raises "Field 'name' not found".
    void Open();
    void Refresh();
    const QString &TableName() const { return FTableName; }
    // The connection of the file, for runs of many rows in one transaction.
    TDbConnection &Connection() const { return FConn; }

    // Writes fields of the current row (one statement) and keeps the cache in
    // step. A row that another connection deleted meanwhile raises the
    // "[DApt]-400." error the exception handler knows.
    void SetFieldValues(const QList<std::pair<QString, QVariant>> &values);
    void SetFieldValue(const QString &name, const QVariant &value) { SetFieldValues({{name, value}}); }
    // Appends a row with the values given (other fields NULL); it becomes the current row.
    void Append(const QList<std::pair<QString, QVariant>> &values);
    // Deletes the current row; the next row (or the new last one) becomes current.
    void Delete();
    // Deletes the rows of these indices in one transaction (all or none). The
    // current record stays current; when it is deleted, the next record left
    // (or the new last one) becomes current.
    void DeleteRows(const std::vector<int> &rows);
    // Appends rows (the values given, other fields NULL) in one transaction:
    // all or none. The last one becomes current.
    void AppendRows(const std::vector<QList<std::pair<QString, QVariant>>> &rows);
    // Deletes every row.
    void EmptyTable();

private:
    QString ColumnName(const QString &field) const;

    TDbConnection &FConn;
    QString FTableName;
    QStringList FRequired;
    std::vector<qint64> FRowIds;
};

// The shared table as the row cursor the data window, the placeholders and
// the print engine walk (the fields of the label's data table, matched to the
// table's columns by name). It takes over the table's OnAfterScroll: listeners
// use SetAfterScroll.
class TSharedCursor final : public TDataCursor {
public:
    explicit TSharedCursor(TSharedTable &table);

    int FieldCount() const override { return int(FFields.size()); }
    const TDataFieldDef &Field(int index) const override { return FFields.at(size_t(index)); }
    void SetDisplayLabel(const QString &fieldName, const QString &label);
    int Count() const override { return FTable.RecordCount(); }
    int Current() const override { return FTable.RecNo() - 1; }
    bool Eof() const override { return FTable.Eof(); }
    void First() override { FTable.First(); }
    void Next() override { FTable.Next(); }
    void MoveTo(int row) override { FTable.SetRecNo(std::min(row, INT_MAX - 1) + 1); }
    TDataValue Value(int field) const override;
    TDataValue ValueAt(int row, int field) const override;
    void SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values) override;
    TSharedTable &Table() { return FTable; }

protected:
    int FindRow(int field, const TDataValue &value) const override;
    int FindRowText(int field, const QString &text) override;

private:

    TSharedTable &FTable;
    std::vector<TDataFieldDef> FFields;
};

class TdmBar {
public:
    // DataModuleCreate: opens "vosk.db3" in the data folder, creates its
    // tables when missing, opens the shared table and chooses the table in
    // use by the setting "ShareData". A failure goes to the application's
    // exception handler and leaves the choice unmade.
    TdmBar();
    explicit TdmBar(const QString &voskFile);
    ~TdmBar();
    TdmBar(const TdmBar &) = delete;
    TdmBar &operator=(const TdmBar &) = delete;

    // ---- the data table ----
    // The label's in-memory data table.
    TDataTable qrData;
    // The table in use: the shared table's cursor when "ShareData" chose it,
    // else qrData.
    TDataCursor *qrS() { return FShareData && FTableChosen ? static_cast<TDataCursor *>(&qrData_ACursor) : &qrData; }
    // Called whenever the current row of qrData changes (the main window
    // refreshes the label's values and redraws).
    std::function<void()> OnRefreshLabel;
    void qrDataAfterScroll();

    // ---- "vosk.db3" ----
    TDbConnection connLite;
    // "select * from tb1": the shared data table, and it as a row cursor.
    TSharedTable qrData_A;
    TSharedCursor qrData_ACursor;
    // The grid column settings of one grid, in display order.
    TSqlDataSet qrShow;
    void ShowOpen(const QString &grid_name);
    // Deletes the column settings of that grid.
    void GridShowDef(const QString &grid_name);
    // Batch generation: inserts one row holding value v1 in field fdName of
    // table tbName (both quoted identifiers). It writes the file only: after
    // a batch into "tb1", qrData_A.Refresh() shows the new rows.
    void GenData(const QString &tbName, const QString &fdName, const QString &v1);
    // Whether "ShareData" chose the shared table (false also when the choice was not made).
    bool ShareData() const { return FShareData; }
    bool TableChosen() const { return FTableChosen; }
    // Chooses the table in use again (after the settings dialog).
    void ChooseTable(bool shareData);

    // ---- external SQL source ----
    TDbConnection conn;
    // The read query: its rows are read whole; the current row serves the
    // placeholders, the print engine and the dialogs.
    TSqlDataSet qrSql;
    // The write-back command.
    TSqlCommand cmdWrite;
    // Connects (with conn.Params), sets the read query's text and opens it.
    void OpenSql(const QStringList &sqlRead);
    // Runs the write-back command on this thread's connection.
    int ExecWrite();

    // ---- display labels ----
    // Reads the language section "DmBar" (nothing happens without one): of
    // the language texts given, or of TGLang's loaded file.
    void UpdateMsg(const TLangSource *lang);
    void UpdateMsg();
    // Display labels of the data-table fields and of the grid column settings.
    QString DisplayLabel(const QString &field) const;
    QString ShowDisplayLabel(const QString &field) const;
    bool ShowFieldVisible(const QString &field) const;
    // Called once after UpdateMsg changed the labels.
    std::function<void()> OnDisplayLabelsChanged;

    // The fields of the data table in order: id, field1 … field20, print_cnt, print_time.
    static QStringList DataFieldNames();
    static QStringList ShowFieldNames();
    static QString CreateTb1Sql();
    static QString CreateShowSettingSql();

private:
    void DataModuleCreate();
    void SetDefaultLabels();
    void SetDataLabel(const QString &field, const QString &label);

    QString FFileName;
    bool FShareData = false;
    bool FTableChosen = false;
    QHash<QString, QString> FShowLabels; // keys in upper case
};

// The process's data module, created by start-up; null before that.
extern TdmBar *dmBar;

// The external SQL source of a data module as documents read and print it:
// the connection, the read query's current row and the write-back command.
class TdmBarSqlSource : public TLabelPrint::TSqlRowSource {
public:
    explicit TdmBarSqlSource(TdmBar &dm) : FDm(dm) {}
    bool IsQueryOpen() const override { return FDm.qrSql.Active(); }
    void Connect(const QStringList &params) override;
    void OpenQuery(const QStringList &sqlRead) override { FDm.OpenSql(sqlRead); }
    bool IsEmpty() const override { return FDm.qrSql.IsEmpty(); }
    QString FieldText(const QString &name) const override { return FDm.qrSql.FieldText(name); }
    void Refresh() override;
    int RecordCount() const override { return FDm.qrSql.RecordCount(); }
    int RecNo() const override { return FDm.qrSql.RecNo(); }
    void SetRecNo(int n) override { FDm.qrSql.SetRecNo(n); }
    void First() override { FDm.qrSql.First(); }
    void Next() override { FDm.qrSql.Next(); }
    QStringList FieldNames() const override { return FDm.qrSql.FieldNames(); }
    QVariant FieldValue(const QString &name) const override { return FDm.qrSql.FieldValue(name); }
    bool Locate(const QString &field, const QString &value) override { return FDm.qrSql.Locate(field, value, true); }
    void PrepareWrite(const QStringList &sqlWrite) override;
    void ExecWrite(const QList<std::pair<QString, QVariant>> &values) override;

private:
    TdmBar &FDm;
};
