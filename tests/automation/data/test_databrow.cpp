// The printed-record browser: the date range rule, the records of the days
// searched (printed through the record store at the times given), the
// columns of the save items, table names that are no SQL, the workbook
// export read back by openpyxl and xlrd, and the language sections of the
// three data-source windows.
#include "automation/data/DataSrcKit.h"
#include "automation/sheets/ImportKit.h"
#include "automation/data/UDataBrow.h"
#include "automation/data/UDataSql.h"
#include "automation/data/UDataTxt.h"
#include "label/store/UDMMaster.h"
#include "label/settings/UGLang.h"
#include "label/document/ULabelPrint.h"
#include "label/document/ULabelRecords.h"
#include "platform/Platform.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) { return s.toStdString(); }

QDate D(const char *iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate); }

// A record store of its own with records printed at given times.
struct TRecords {
    testkit::ScopedApp app;
    datasrckit::TUiRecorder ui;
    TdmMaster master{app.DataPath() + QStringLiteral("data.db3")};
    TOwnList<TLabelSaveItem> items;

    TRecords()
    {
        items.push_back(std::make_unique<TLabelSaveItem>(QStringLiteral("FIELD_50_02"), QStringLiteral("批号")));
        items.push_back(std::make_unique<TLabelSaveItem>(QStringLiteral("SN_200"), QStringLiteral("序列号")));
    }
    // A record of the table printed at that time: SN_200 = sn, FIELD_50_02 = "B-" + sn.
    void Print(const QString &table, const QString &time, const QString &sn)
    {
        if (!master.IsTableExist(table))
            master.CreateTable(table);
        testkit::ScopedClock clock(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        items[0]->Value = QStringLiteral("B-") + sn;
        items[1]->Value = sn;
        master.SaveData(table, items, plat::Now(), 1, 0);
    }
    // A browser searching from start to end.
    std::unique_ptr<TFmDataBrow> Browse(const QString &table, const char *start, const char *end)
    {
        auto form = std::make_unique<TFmDataBrow>(nullptr, &master);
        form->dtDateStart->setDate(D(start));
        form->dtDateEnd->setDate(D(end));
        form->SetList(table, &items);
        form->show();
        return form;
    }
};

// The SN_200 values the browser shows, in order.
QStringList Serials(const TFmDataBrow &form)
{
    QStringList sns;
    const TSqlDataSet &rows = form.Records();
    for (int r = 0; r < rows.RecordCount(); ++r)
        sns << SqlValueToText(rows.Value(r, rows.FieldIndex(QStringLiteral("SN_200"))));
    return sns;
}

// The captions of the visible columns, left to right.
QStringList VisibleColumns(const TFmDataBrow &form)
{
    QStringList captions;
    const QHeaderView *h = form.cxGrid1->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            captions << form.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
    }
    return captions;
}

} // namespace

TEST(DataBrow, TheRangeIsAtMostSixCalendarMonthsAndNeverEndsBeforeItStarts)
{
    struct Case {
        const char *start, *end, *searchedEnd;
    };
    const Case cases[] = {
        {"2024-01-01", "2024-12-31", "2024-07-01"}, {"2024-01-01", "2024-07-01", "2024-07-01"},
        {"2024-01-01", "2024-07-02", "2024-07-01"}, {"2024-08-31", "2025-03-31", "2025-02-28"},
        {"2024-03-15", "2024-03-01", "2024-03-15"}, {"2024-05-05", "2024-05-05", "2024-05-05"},
    };
    for (const Case &c : cases) {
        const auto [start, end] = TFmDataBrow::SearchRange(D(c.start), D(c.end));
        EXPECT_EQ(start, D(c.start)) << c.start;
        EXPECT_EQ(end, D(c.searchedEnd)) << c.start << " " << c.end;
    }
}

TEST(DataBrow, TheRecordsOfTheDaysSearchedWithTheSaveItemsColumns)
{
    TRecords rec;
    const QString table = QStringLiteral("LabelRecords");
    rec.Print(table, QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("S0"));
    rec.Print(table, QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("S1"));
    rec.Print(table, QStringLiteral("2024-03-15 12:00:00"), QStringLiteral("S2"));
    rec.Print(table, QStringLiteral("2024-07-01 23:59:00"), QStringLiteral("S3"));
    rec.Print(table, QStringLiteral("2024-07-02 00:00:00"), QStringLiteral("S4"));

    // a year asked for: 1 January to 1 July searched, 23:59 of the end day in, 00:00 of the next day out
    auto form = rec.Browse(table, "2024-01-01", "2024-12-31");
    EXPECT_EQ(form->dtDateEnd->date(), D("2024-07-01"));
    EXPECT_EQ(Serials(*form), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(form->FooterCount(), 3);
    EXPECT_EQ(form->cxGrid1->model()->rowCount(), 3);
    // the row number, the save items in list order with their captions, the label date, the print time
    EXPECT_EQ(VisibleColumns(*form), (QStringList{"序号", "批号", "序列号", "标签日期", "打印日期"}));
    EXPECT_EQ(form->cxGrid1->model()->index(2, 1).data().toString(), QStringLiteral("B-S3"));
    EXPECT_EQ(form->cxGrid1->model()->index(2, 0).data().toString(), QStringLiteral("3"));

    // a start after the end searches the start day
    form->dtDateStart->setDate(D("2024-07-02"));
    form->dtDateEnd->setDate(D("2024-01-01"));
    form->ActionSearch->trigger();
    EXPECT_EQ(form->dtDateEnd->date(), D("2024-07-02"));
    EXPECT_EQ(Serials(*form), QStringList{"S4"});
    EXPECT_EQ(form->FooterCount(), 1);
    EXPECT_TRUE(rec.ui.Errors.isEmpty()) << S(rec.ui.Errors.join('\n'));

    // opened from the main window: only for a label with a record table and save items
    TLabelPrint doc;
    EXPECT_EQ(NewFmDataBrow(&doc, nullptr), nullptr);
    doc.SetSaveTableName(table);
    EXPECT_EQ(NewFmDataBrow(&doc, nullptr), nullptr);
}

TEST(DataBrow, ATableNameIsOneQuotedIdentifierNeverPartOfTheStatement)
{
    TRecords rec;
    rec.Print(QStringLiteral("Rec"), QStringLiteral("2024-02-02 10:00:00"), QStringLiteral("R1"));
    const QString hostile = QStringLiteral("Rec\" where 1; drop table \"Rec\"; --");
    EXPECT_EQ(TFmDataBrow::SearchSql(hostile).section(u'\n', 0, 0),
              QStringLiteral("select * from \"Rec\"\" where 1; drop table \"\"Rec\"\"; --\""));
    const QStringList names{hostile, QStringLiteral("Rec; delete from Rec"), QStringLiteral("No such table"), QString()};
    for (const QString &name : names) {
        auto form = rec.Browse(name, "2024-02-01", "2024-02-28");
        EXPECT_EQ(form->Records().RecordCount(), 0) << S(name);
        // the record table's columns, empty
        EXPECT_EQ(VisibleColumns(*form), (QStringList{"序号", "批号", "序列号", "标签日期", "打印日期"}));
        EXPECT_TRUE(rec.master.IsTableExist(QStringLiteral("Rec")));
    }
    EXPECT_TRUE(rec.ui.Errors.isEmpty()) << S(rec.ui.Errors.join('\n'));

    // a table whose name holds quotes and Chinese is found as it is
    const QString odd = QStringLiteral("标签\"记录' 1");
    rec.Print(odd, QStringLiteral("2024-02-03 08:00:00"), QStringLiteral("Q1"));
    auto form = rec.Browse(odd, "2024-02-01", "2024-02-28");
    EXPECT_EQ(Serials(*form), QStringList{"Q1"});
    auto plain = rec.Browse(QStringLiteral("Rec"), "2024-02-01", "2024-02-28");
    EXPECT_EQ(Serials(*plain), QStringList{"R1"});
}

TEST(DataBrow, TheExportWritesTheSaveItemsUserAndPrintTime)
{
    TRecords rec;
    const QString table = QStringLiteral("Exported");
    rec.Print(table, QStringLiteral("2024-05-01 09:30:00"), QStringLiteral("E1"));
    rec.Print(table, QStringLiteral("2024-05-02 17:45:10"), QStringLiteral("标签E2"));
    auto form = rec.Browse(table, "2024-05-01", "2024-05-31");
    QTemporaryDir dir;
    struct Case {
        QString answer, file, reader;
    };
    const Case cases[] = {
        // no ending: the workbook format's own is added
        {dir.filePath(QStringLiteral("records")), dir.filePath(QStringLiteral("records.xlsx")),
         QStringLiteral("import sys, json, openpyxl\n"
                        "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                        "print(json.dumps([[\"\" if v is None else str(v) for v in r] for r in s.iter_rows(values_only=True)], "
                        "ensure_ascii=False))")},
        {dir.filePath(QStringLiteral("records.xls")), dir.filePath(QStringLiteral("records.xls")),
         QStringLiteral("import sys, json, xlrd\n"
                        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                        "print(json.dumps([[str(v) for v in s.row_values(r)] for r in range(s.nrows)], ensure_ascii=False))")},
    };
    for (const Case &c : cases) {
        rec.ui.Clear();
        testkit::ScopedFileDialogs files({c.answer});
        form->ActionExport->trigger();
        ASSERT_TRUE(rec.ui.Errors.isEmpty()) << S(rec.ui.Errors.join('\n'));
        ASSERT_EQ(rec.ui.Boxes.size(), 1u);
        EXPECT_EQ(rec.ui.Boxes[0].Text, QStringLiteral("导出完成"));
        EXPECT_EQ(rec.ui.Boxes[0].Caption, QStringLiteral("数据导出"));
        const QJsonArray rows =
            QJsonDocument::fromJson(importkit::RunPython(c.reader, {c.file}).toUtf8()).array();
        ASSERT_EQ(rows.size(), 3) << S(c.file);
        EXPECT_EQ(rows[0].toArray().toVariantList(), (QVariantList{"批号", "序列号", "USER_NAME", "打印日期"}));
        EXPECT_EQ(rows[2].toArray().toVariantList(), (QVariantList{"B-标签E2", "标签E2", "", "2024-05-02 17:45:10"}));
    }
    // cancelled: nothing written, nothing said
    rec.ui.Clear();
    testkit::ScopedFileDialogs files({QString()});
    form->ActionExport->trigger();
    EXPECT_TRUE(rec.ui.Boxes.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(DataSourceWindows, EveryLanguageFileHasTheSectionsAndEnglishCaptionsThem)
{
    testkit::ExpectLanguageSections({"FmDataSql", "FmDataTxt", "FmDataBrow"});

    testkit::ScopedApp app(QStringLiteral("ENGLISH"));
    TFmDataTxt txt;
    EXPECT_EQ(txt.windowTitle(), QStringLiteral("Text file"));
    EXPECT_EQ(txt.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No."));
    EXPECT_EQ(txt.cxGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Field3"));
    EXPECT_EQ(txt.sFilter, QStringLiteral("Text files(*.txt)"));
    TdmMaster master(app.DataPath() + QStringLiteral("data.db3"));
    TFmDataBrow brow(nullptr, &master);
    brow.SetList(QStringLiteral("none"), nullptr);
    EXPECT_EQ(brow.windowTitle(), QStringLiteral("Printed records"));
    EXPECT_EQ(VisibleColumns(brow), (QStringList{"No.", "Label date", "Print time"}));
    EXPECT_EQ(brow.sMsgExportComplete, QStringLiteral("Export complete"));
}
