#pragma once
// The printed-label record store: the SQLite file "data.db3" in the data
// folder, one table per record-table name that labels give, one row per
// printed label.

#include "label/store/UDMAccess.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TLabelSaveItem;

class TdmMaster {
public:
    // DataModuleCreate: opens "data.db3" in the data folder (an empty file is
    // made when there is none).
    TdmMaster();
    // The same on another file.
    explicit TdmMaster(const QString &fileName);
    ~TdmMaster();

    // Whether a table of that name exists; names compare as SQLite compares
    // them (ASCII letters without regard to case).
    bool IsTableExist(const QString &tbName);
    // Creates the record table; the name is a quoted identifier, so it names
    // exactly one table whatever it holds.
    void CreateTable(const QString &tbName);
    // Stores one record: each save field's Value into the column its FieldName
    // names (a name the insert lacks raises), the other columns NULL, then
    // LABEL_SN, LABEL_DATE ("yyyy-mm-dd"), PRINT_TIME (now, "yyyy-mm-dd
    // hh:nn:ss") and TRIGGER_CNT. A second record with the same SN_200 raises
    // EDatabaseUniqueError and the first one stays.
    void SaveData(const QString &tbName, const std::vector<std::unique_ptr<TLabelSaveItem>> &listSaveItems,
                  const QDateTime &label_date, int nTriggerCnt, int64_t label_sn);
    // 0 for an empty table name; otherwise creates the table when missing and
    // returns the largest LABEL_SN of the records of the day sDate (0 when none).
    int64_t GetDataCount(const QString &tbName, const QString &sDate);
    // User rights are not kept: always false.
    bool CheckPower(const QString &power_name, bool Is_Jump);

    // The column names of the insert statement, in order (every column but ID).
    static QStringList InsertFieldNames();
    // The CREATE TABLE statement of a record table.
    static QString CreateTableSql(const QString &tbName);

    TDbConnection &connData() { return FConn; }
    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
    TDbConnection FConn;
};

// The process's record store, created by start-up; null before that.
extern TdmMaster *dmMaster;
