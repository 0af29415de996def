#pragma once
// A connection of the tests' own to an SQLite file the stores write, to set
// up tables and to check what was written independently of the code under test.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <gtest/gtest.h>

class RawSqlite {
public:
    explicit RawSqlite(const QString &file) : FName(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
    }
    ~RawSqlite()
    {
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    void Exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(FName, false));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // All rows of a query, each as a list of values.
    QList<QVariantList> Rows(const QString &sql) const
    {
        QList<QVariantList> rows;
        QSqlQuery q(QSqlDatabase::database(FName, false));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        return rows;
    }
    // The first column as texts, NULL written "<null>".
    QStringList Column(const QString &sql) const
    {
        QStringList values;
        for (const QVariantList &r : Rows(sql))
            values << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
        return values;
    }
    QStringList Tables() const
    {
        return Column(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    }

private:
    QString FName;
};
