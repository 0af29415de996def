// SQL field placeholders read through the data module's external source: the
// MariaDB test server, and the failure rule when the server is gone.
#include "label/store/UDMBar.h"
#include "label/document/ULabelPrint.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <gtest/gtest.h>


TEST(ValuesSql, FieldsFromMariaDbAndTheFailureRule)
{
    const QString port = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PORT");
    if (port.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
        GTEST_SKIP() << "no MariaDB test server";
    testkit::ScopedDataFolder folder;
    TdmBar dm;
    TdmBarSqlSource source(dm);
    TLabelPrint doc;
    doc.SetSqlSource(&source);
    TLabelSql &sql = doc.LabelSql();
    sql.DriverID = 2;
    sql.Server = qEnvironmentVariable("BARLABEL_TEST_MYSQL_HOST", "127.0.0.1") + ":" + port;
    sql.Database = qEnvironmentVariable("BARLABEL_TEST_MYSQL_DATABASE");
    sql.UserName = qEnvironmentVariable("BARLABEL_TEST_MYSQL_USER");
    sql.Password = qEnvironmentVariable("BARLABEL_TEST_MYSQL_PASSWORD");
    sql.SqlRead = {"select 'Widget' as Name,", "42 as Qty"};

    EXPECT_EQ(doc.GetTextValue("[#$name$#]/[#$QTY$#]/<[#$Price$#]>", false), "Widget/42/<>");
    EXPECT_EQ(sql.FailTime, 1) << "the field the query lacks";

    // the server unreachable: empty values, one attempt until the next print
    dm.qrSql.Close();
    sql.FailTime = 0;
    sql.Server = "127.0.0.1:1";
    EXPECT_EQ(doc.GetTextValue("<[#$Name$#][#$Qty$#]>", false), "<>");
    EXPECT_EQ(doc.GetTextValue("<[#$Name$#]>", false), "<>");
    EXPECT_EQ(sql.FailTime, 1);
}
