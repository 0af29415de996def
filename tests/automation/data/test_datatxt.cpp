// The text-file dialog: the preview split as the text-file placeholders read
// the lines for every delimiter, the current line counted from 1 and reset
// by a new file, settings stored by a fetch, and files that cannot be read.
#include "automation/data/DataSrcKit.h"
#include "automation/data/UDataTxt.h"
#include "automation/sheets/USelectSheet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string S(const QString &s) { return s.toStdString(); }

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// field1 ... field20 of a row of a table.
QStringList Fields(const TDataTable &t, int row)
{
    QStringList values;
    for (int f = 1; f <= 20; ++f) {
        const TDataValue v = t.Value(row, t.FieldIndex(QStringLiteral("field%1").arg(f)));
        values << (v.IsNull() ? QString() : v.AsString());
    }
    return values;
}

struct TTxtDialog {
    testkit::ScopedApp app;
    datasrckit::TUiRecorder ui;
    QTemporaryDir dir;
    TLabelPrint doc;
    std::unique_ptr<TFmDataTxt> form;

    QString File(const QString &name) const { return dir.filePath(name); }
    void Open()
    {
        form = NewFmDataTxt(&doc, nullptr);
        form->show();
    }
    // The preview's fields 1 ... 20 of a row.
    QStringList PreviewRow(int row) const { return Fields(form->Preview(), row); }
};

} // namespace

TEST(DataTxt, ThePreviewSplitsEachLineAsThePlaceholdersReadIt)
{
    struct Case {
        int delimeter;
        QChar separator;
        int shown;
    };
    const Case cases[] = {{0, u',', 0}, {1, u'\t', 1}, {2, u';', 2}, {3, u'|', 3},
                          // values no list holds split at commas and show the comma
                          {7, u',', 0}, {-1, u',', 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delimeter);
        TTxtDialog d;
        const QString sep = c.separator;
        // an empty part, Chinese, a blank line, the other delimiters inside a
        // value, more than twenty parts
        QStringList parts;
        for (int i = 1; i <= 23; ++i)
            parts << QStringLiteral("v%1").arg(i);
        const QStringList lines{QStringLiteral("a") + sep + QStringLiteral("b") + sep + sep + QStringLiteral("d"),
                                QStringLiteral("条码") + sep + QStringLiteral("x,y;z|w\tq"), QStringLiteral("   "),
                                QStringLiteral("only"), parts.join(sep)};
        const QString file = d.File(QStringLiteral("data.txt"));
        WriteFile(file, lines.join(QStringLiteral("\r\n")).toUtf8());
        TLabelTxtData &txt = d.doc.LabelTxtData();
        txt.FileName = file;
        txt.Delimeter = c.delimeter;
        d.Open();
        EXPECT_EQ(d.form->cmbDelimeter->currentIndex(), c.shown);
        EXPECT_EQ(txt.Delimeter, c.shown);

        // each line the placeholders read, as the placeholder of number j reads it
        d.doc.listTxtData = ReadTextFileLines(file);
        const TDataTable &preview = d.form->Preview();
        ASSERT_EQ(preview.Count(), 4) << "the blank line is no row";
        const int lineOfRow[] = {0, 1, 3, 4};
        for (int r = 0; r < 4; ++r) {
            txt.CurPos = lineOfRow[r];
            QStringList placeholder;
            for (int j = 0; j < 20; ++j)
                placeholder << d.doc.GetTxtDataFieldValue(j);
            EXPECT_EQ(d.PreviewRow(r), placeholder) << r;
        }
        EXPECT_EQ(d.PreviewRow(1).mid(0, 2),
                  (QStringList{"条码", QStringLiteral("x,y;z|w\tq").split(c.separator).first()}));
        EXPECT_EQ(d.PreviewRow(3).last(), QStringLiteral("v20"));
        // the grid: the row number, then 字段1 ... 字段20
        const QAbstractItemModel *grid = d.form->cxGrid1->model();
        EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        EXPECT_EQ(grid->headerData(20, Qt::Horizontal).toString(), QStringLiteral("字段20"));
        EXPECT_EQ(grid->index(3, 0).data().toString(), QStringLiteral("4"));
        EXPECT_EQ(grid->index(0, 2).data().toString(), QStringLiteral("b"));
        EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    }
}

TEST(DataTxt, ANewFileStartsAtLineOneAndTheLineIsStoredFromZero)
{
    TTxtDialog d;
    const QString first = d.File(QStringLiteral("first.txt")), second = d.File(QStringLiteral("second.txt"));
    WriteFile(first, "1,a\n2,b\n3,c\n4,d\n5,e\n");
    // UTF-16 with its byte-order mark
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    WriteFile(second, utf16.encode(QStringLiteral("标签,一\r\n标签,二\r\n")));
    TLabelTxtData &txt = d.doc.LabelTxtData();
    txt.FileName = first;
    txt.CurPos = 4;
    txt.BeginPos = 1;
    txt.RecStep = 0;
    d.Open();
    TFmDataTxt &f = *d.form;
    EXPECT_EQ(f.txtCurPos->value(), 5);
    EXPECT_EQ(f.cmbBeginPos->currentIndex(), 1);
    EXPECT_EQ(f.cmbRecStep->currentIndex(), 0);
    EXPECT_EQ(f.Preview().Count(), 5);
    EXPECT_TRUE(f.txtFileName->isReadOnly());

    {
        // the file dialog cancelled: nothing changes
        testkit::ScopedFileDialogs files({QString()});
        f.ActionOpen->trigger();
        EXPECT_EQ(f.txtFileName->text(), first);
        EXPECT_EQ(f.txtCurPos->value(), 5);
    }
    testkit::ScopedFileDialogs files({second});
    f.ActionOpen->trigger();
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("文本文件(*.txt)"));
    EXPECT_EQ(f.txtFileName->text(), second);
    EXPECT_EQ(f.txtCurPos->value(), 1);
    f.ActionGetData->trigger();
    ASSERT_EQ(f.Preview().Count(), 2);
    EXPECT_EQ(d.PreviewRow(1).mid(0, 2), (QStringList{"标签", "二"}));

    f.txtCurPos->setValue(2);
    f.ActionSave->trigger();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(txt.FileName, second);
    EXPECT_EQ(txt.CurPos, 1);
    EXPECT_EQ(txt.BeginPos, 1);
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));

    // a current line beyond what the spin box holds shows as its largest
    txt.CurPos = std::numeric_limits<int>::max();
    f.SetData(&txt);
    EXPECT_EQ(f.txtCurPos->value(), std::numeric_limits<int>::max());
}

TEST(DataTxt, AFetchStoresTheSettingsAndARowClickRefreshesTheLabel)
{
    TTxtDialog d;
    const QString file = d.File(QStringLiteral("rows.txt"));
    WriteFile(file, "a;b\nc;d\n");
    TLabelTxtData &txt = d.doc.LabelTxtData();
    txt.FileName = file;
    d.Open();
    TFmDataTxt &f = *d.form;
    EXPECT_EQ(d.PreviewRow(0).mid(0, 2), (QStringList{"a;b", ""}));
    f.cmbDelimeter->setCurrentIndex(2);
    f.ActionGetData->trigger();
    EXPECT_EQ(txt.Delimeter, 2);
    EXPECT_EQ(d.PreviewRow(1).mid(0, 2), (QStringList{"c", "d"}));
    // Cancel does not take back what the fetch stored
    f.ActionCancel->trigger();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(txt.Delimeter, 2);

    datasrckit::ClickRow(f.cxGrid1, 1);
    EXPECT_EQ(d.ui.Main.Refreshes, 1);

    // no file: an empty preview and no error
    f.txtFileName->clear();
    f.ActionGetData->trigger();
    EXPECT_EQ(f.Preview().Count(), 0);
    EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
}

TEST(DataTxt, AFileThatCannotBeReadLeavesThePreviewEmpty)
{
    TTxtDialog d;
    const QString file = d.File(QStringLiteral("gone.txt"));
    d.doc.LabelTxtData().FileName = file;
    // while the dialog is bound: the error rises and no dialog is shown
    try {
        d.Open();
        ADD_FAILURE() << "opened on a missing file";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("gone.txt"))) << S(e.Message());
    }
    EXPECT_EQ(d.form, nullptr);

    // while it is shown: the handler gets the error, the preview is emptied
    WriteFile(file, "x,y\n");
    d.Open();
    ASSERT_EQ(d.form->Preview().Count(), 1);
    ASSERT_TRUE(QFile::remove(file));
    d.form->ActionGetData->trigger();
    EXPECT_EQ(d.ui.Errors.size(), 1);
    EXPECT_EQ(d.form->Preview().Count(), 0);
    EXPECT_EQ(d.form->cxGrid1->model()->rowCount(), 0);
}

// With the comma the preview, the placeholders and the data window's CSV
// import read quoting alike: a quoted value keeps its commas, doubled quotes
// and line breaks. Any other delimiter splits plainly, quotes and all.
TEST(DataTxt, QuotedCommaSeparatedValuesReadAsTheImportReadsThem)
{
    struct Case {
        int delimeter;
        QByteArray text;
        QList<QStringList> rows; // the first values of each record
    };
    const Case cases[] = {
        {0,
         "1,\"Smith, John\",\"said \"\"hi\"\"\"\r\n2,\"two\r\nlines\",x\r\n3, plain ,,last\r\n",
         {{"1", "Smith, John", "said \"hi\"", ""}, {"2", "two\r\nlines", "x", ""}, {"3", "plain", "", "last"}}},
        {2, "\"a;b\";c\r\n", {{"\"a", "b\"", "c", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delimeter);
        TTxtDialog d;
        const QString file = d.File(QStringLiteral("quoted.txt"));
        WriteFile(file, c.text);
        TLabelTxtData &txt = d.doc.LabelTxtData();
        txt.FileName = file;
        txt.Delimeter = c.delimeter;
        d.Open();
        ASSERT_EQ(d.form->Preview().Count(), c.rows.size());
        d.doc.listTxtData = txt.ReadRecords();
        ASSERT_EQ(d.doc.listTxtData.size(), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(d.PreviewRow(r).mid(0, 4), c.rows[r]);
            txt.CurPos = r;
            QStringList placeholder;
            for (int j = 0; j < 4; ++j)
                placeholder << d.doc.GetTextValue(QStringLiteral("[#T%1T#]").arg(j), false);
            EXPECT_EQ(placeholder, c.rows[r]);
        }
        if (c.delimeter == 0) {
            TDataTable imported;
            ImportDataFile(file, TDataFileKind::Csv, TDataSetRef(imported), false, false);
            ASSERT_EQ(imported.Count(), c.rows.size());
            for (int r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(d.PreviewRow(r), Fields(imported, r));
        }
        EXPECT_TRUE(d.ui.Errors.isEmpty()) << S(d.ui.Errors.join('\n'));
    }
}

// Printing steps through the records of a quoted file, a record holding a
// line break counting once.
TEST(DataTxt, QuotedValuesPrintRecordByRecord)
{
    scankit::TScanFixture f(QStringLiteral("[#T1T#]"));
    const QString file = f.folder.Path() + QStringLiteral("names.csv");
    WriteFile(file, "1,\"Smith, John\"\r\n2,\"two\r\nlines\"\r\n3,\"\"\"quoted\"\"\"\r\n");
    TLabelTxtData &txt = f.doc.LabelTxtData();
    txt.FileName = file;
    txt.Delimeter = 0;
    txt.BeginPos = 0;
    txt.RecStep = 1;
    f.doc.Print(1, 5, true, 0, plat::Now(), false);
    EXPECT_EQ(f.Printed(), (QStringList{"Smith, John", "two\r\nlines", "\"quoted\""}));
    EXPECT_EQ(txt.CurPos, 3);
}
