#include "label/store/UDMMaster.h"

#include "label/document/ULabelRecords.h"
#include "platform/PlatformLocale.h"
#include "platform/PlatformPaths.h"

#include <QSqlQuery>

TdmMaster *dmMaster = nullptr;

namespace {
QString InstanceName(const void *self)
{
    return QStringLiteral("dmMaster.connData/") + QString::number(quintptr(self), 16);
}

// A text parameter; a null text would bind as NULL, an empty one stays empty.
QVariant TextValue(const QString &s) { return s.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(s); }
} // namespace

TdmMaster::TdmMaster() : TdmMaster(plat::DataPath(QStringLiteral("data.db3"))) {}

TdmMaster::TdmMaster(const QString &fileName) : FFileName(fileName), FConn(InstanceName(this))
{
    SetSqliteParams(FConn, FFileName);
    FConn.Open();
}

TdmMaster::~TdmMaster() = default;

QStringList TdmMaster::InsertFieldNames()
{
    QStringList names{QStringLiteral("SN_200")};
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("FIELD_50_%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("FIELD_200_%1").arg(i, 2, 10, QLatin1Char('0'));
    names << QStringLiteral("FIELD_500_01") << QStringLiteral("FIELD_500_02") << QStringLiteral("USER_NAME")
          << QStringLiteral("LABEL_DATE") << QStringLiteral("LABEL_SN") << QStringLiteral("PRINT_TIME")
          << QStringLiteral("TRIGGER_CNT");
    return names;
}

QString TdmMaster::CreateTableSql(const QString &tbName)
{
    QStringList cols{QStringLiteral("ID Integer NOT NULL"), QStringLiteral("SN_200 varchar(200)")};
    for (int i = 1; i <= 20; ++i)
        cols << QStringLiteral("FIELD_50_%1 varchar(50)").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 5; ++i)
        cols << QStringLiteral("FIELD_200_%1 varchar(200)").arg(i, 2, 10, QLatin1Char('0'));
    cols << QStringLiteral("FIELD_500_01 varchar(500)") << QStringLiteral("FIELD_500_02 varchar(500)")
         << QStringLiteral("USER_NAME Varchar(50)") << QStringLiteral("LABEL_SN Bigint")
         << QStringLiteral("LABEL_DATE varchar(20)") << QStringLiteral("PRINT_TIME varchar(20)")
         << QStringLiteral("TRIGGER_CNT Smallint") << QStringLiteral("PRIMARY KEY (ID)")
         << QStringLiteral("UNIQUE (SN_200)");
    return QStringLiteral("CREATE TABLE ") + QuoteIdent(tbName) + QStringLiteral(" (\n  ")
        + cols.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

bool TdmMaster::IsTableExist(const QString &tbName)
{
    // SQLite folds ASCII letters only when it compares names; NOCASE does the same.
    TSqlDataSet qrTableIsExit;
    qrTableIsExit.SqlText = QStringLiteral(
        "SELECT count(*) cnt FROM sqlite_master WHERE type='table' AND name = :TB_NAME COLLATE NOCASE");
    qrTableIsExit.Open(FConn.Database(), {{QStringLiteral("TB_NAME"), tbName}});
    return qrTableIsExit.FieldValue(QStringLiteral("cnt")).toLongLong() > 0;
}

void TdmMaster::CreateTable(const QString &tbName)
{
    TSqlCommand cmdTableCreate;
    cmdTableCreate.SetText(CreateTableSql(tbName));
    cmdTableCreate.Execute(FConn.Database());
}

void TdmMaster::SaveData(const QString &tbName, const std::vector<std::unique_ptr<TLabelSaveItem>> &listSaveItems,
                         const QDateTime &label_date, int nTriggerCnt, int64_t label_sn)
{
    const QStringList fields = InsertFieldNames();
    QStringList params;
    for (const QString &f : fields)
        params << QLatin1Char(':') + f;
    TSqlCommand cmdDataInsert;
    cmdDataInsert.SetText(QStringLiteral("INSERT INTO ") + QuoteIdent(tbName) + QStringLiteral(" (")
                          + fields.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (")
                          + params.join(QStringLiteral(", ")) + QStringLiteral(")"));
    cmdDataInsert.ClearParams();
    for (const auto &item : listSaveItems)
        cmdDataInsert.SetParam(item->FieldName, TextValue(item->Value));
    cmdDataInsert.SetParam(QStringLiteral("LABEL_SN"), QVariant(qint64(label_sn)));
    cmdDataInsert.SetParam(QStringLiteral("LABEL_DATE"), label_date.toString(QStringLiteral("yyyy-MM-dd")));
    cmdDataInsert.SetParam(QStringLiteral("PRINT_TIME"),
                           plat::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (nTriggerCnt < INT16_MIN || nTriggerCnt > INT16_MAX)
        throw EDatabaseError(QStringLiteral("TRIGGER_CNT: %1 is out of the range of a small integer").arg(nTriggerCnt));
    cmdDataInsert.SetParam(QStringLiteral("TRIGGER_CNT"), QVariant(nTriggerCnt));
    cmdDataInsert.Execute(FConn.Database());
}

int64_t TdmMaster::GetDataCount(const QString &tbName, const QString &sDate)
{
    if (tbName.isEmpty())
        return 0;
    if (!IsTableExist(tbName))
        CreateTable(tbName);
    // date() compares whole days; a cast to "date" would compare the year only.
    TSqlDataSet qrGetMaxSN;
    qrGetMaxSN.SqlText = QStringLiteral("SELECT MAX(LABEL_SN) LABEL_SN\nFROM ") + QuoteIdent(tbName)
        + QStringLiteral("\nwhere date(LABEL_DATE) = date(:P_T)");
    qrGetMaxSN.Open(FConn.Database(), {{QStringLiteral("P_T"), sDate}});
    return qrGetMaxSN.FieldValue(QStringLiteral("LABEL_SN")).toLongLong();
}

bool TdmMaster::CheckPower(const QString &, bool) { return false; }
