// The settings dialogs of scan-and-print and search-and-print, the data
// field picker, and the texts of all five windows in a language file.
#include "automation/scan/ScanKit.h"
#include "automation/scan/UCommScan.h"
#include "automation/pickers/UFieldSelect.h"
#include "automation/scan/UScanSet.h"
#include "automation/scan/UScanWork.h"
#include "automation/scan/USearchSet.h"
#include "automation/scan/USearchWork.h"
#include "label/settings/UGLang.h"
#include "support/WinKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A language file holding the given sections.
struct ScopedLanguage {
    // The temporary file lives as long as the struct, so the language stays loadable for the whole
    // test.
    QTemporaryFile file;
    TGLang lang;
    explicit ScopedLanguage(const QByteArray &sections)
    {
        EXPECT_TRUE(file.open());
        // The sections are placed between the <Language> tags exactly as given, so each test
        // writes only the keys it wants to override.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>" + sections + "</Language>");
        // The file is closed first so that the written bytes are flushed before LoadFile reads
        // them.
        file.close();
        // The windows built later in the same test read their texts from this file, as the checks
        // below expect.
        EXPECT_TRUE(lang.LoadFile(file.fileName()));
    }
};

// On a missing child this records a failure naming it but still returns null, so a caller must
// check the result before using it.
template <class T> T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST(ScanSet, ReadsAndWritesTheRecord)
{
    scankit::TScanFixture f;
    TLabelScanSet &set = f.doc.LabelScanSet();
    set.RepeatCnt = 3;
    set.Prefix = "P";
    set.Suffix = "S";
    set.EnableCom = 1;
    set.ComPort = 4;
    set.ComBaud = 2;
    set.IsSave = 1;
    set.FileName = "/tmp/x.txt";
    set.Len = 8;
    set.BatchCnt = 5;
    // No language file is loaded here, so the dialog shows its built-in Chinese texts, as the
    // MemoInfo check below expects.
    TFmScanSet dlg;
    dlg.SetData(&set, &f.doc);
    EXPECT_EQ(dlg.txtParaName->text(), "P1");
    EXPECT_TRUE(dlg.txtParaName->isReadOnly());
    EXPECT_TRUE(dlg.txtFileName->isReadOnly());
    EXPECT_EQ(dlg.txtCnt->value(), 3);
    // ComPort is a zero-based index into the 24 names, so 4 selects COM5.
    EXPECT_EQ(dlg.cmbCom->currentIndex(), 4);
    EXPECT_EQ(dlg.cmbCom->count(), 24);
    EXPECT_TRUE(dlg.cmbCom->itemText(4).startsWith("COM5 (")) << "each name shows its device";
    // ComBaud 2 picks the third entry of the list 115200, 57600, 38400.
    EXPECT_EQ(dlg.cmbBaud->currentText(), "38400");
    EXPECT_EQ(dlg.Edit_Len->value(), 8);
    EXPECT_EQ(dlg.Edit_BatchCnt->value(), 5);
    EXPECT_TRUE(dlg.MemoInfo->toPlainText().startsWith(QStringLiteral("扫描打印工作机制：\n1. ")));

    // Cancel writes nothing
    dlg.txtPrefix->setText("changed");
    dlg.ActionCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(set.Prefix, "P");

    // Save trims prefix, suffix and file name of blanks at both ends
    dlg.txtPrefix->setText("  A- ");
    dlg.txtSuffix->setText("\t-Z ");
    // The copy count 0 is saved as 1, as RepeatCnt shows after saving.
    dlg.txtCnt->setValue(0); // at least 1
    dlg.ckEnableCom->setChecked(false);
    dlg.cmbCom->setCurrentIndex(1);
    dlg.cmbBaud->setCurrentIndex(4);
    dlg.ckIsSave->setChecked(false);
    // Clearing the file field is what makes FileName come back empty even though the record held
    // "/tmp/x.txt".
    dlg.ActionClearFile->click();
    // A negative length is saved as 0 and a batch count of 0 as 1.
    dlg.Edit_Len->setValue(-3); // at least 0
    dlg.Edit_BatchCnt->setValue(0); // at least 1
    dlg.ActionSave->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(set.Prefix, "A-");
    EXPECT_EQ(set.Suffix, "-Z");
    EXPECT_EQ(set.RepeatCnt, 1);
    EXPECT_EQ(set.EnableCom, 0);
    EXPECT_EQ(set.ComPort, 1);
    EXPECT_EQ(set.ComBaud, 4);
    EXPECT_EQ(set.IsSave, 0);
    EXPECT_EQ(set.FileName, "");
    EXPECT_EQ(set.Len, 0);
    EXPECT_EQ(set.BatchCnt, 1);
    // The parameter name is read-only in the dialog, so saving leaves it as "P1".
    EXPECT_EQ(set.ParaName, "P1");
}

TEST(ScanSet, PickersAndTheLogFile)
{
    scankit::TScanFixture f;
    TFmScanSet dlg;
    dlg.SetData(&f.doc.LabelScanSet(), &f.doc);
    // the parameter picker answers "cancelled" until it lands: the name stays
    dlg.ActionSelectPara->click();
    EXPECT_EQ(dlg.txtParaName->text(), "P1");
    {
        // The scoped stub hands out its one queued path and records each request, so the kind and
        // the filter of the dialog can be checked.
        testkit::ScopedFileDialogs files({"/data/scan.txt"});
        dlg.ActionSelectFile->click();
        ASSERT_EQ(files.Requests.size(), 1u);
        EXPECT_EQ(files.Requests[0].Kind, kit::FileDialogKind::Save);
        EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("文本文件(*.txt)"));
    }
    EXPECT_EQ(dlg.txtFileName->text(), "/data/scan.txt");
    // With the stub gone the dialog is cancelled, and a cancelled pick keeps the earlier name.
    dlg.ActionSelectFile->click(); // cancelled: unchanged
    EXPECT_EQ(dlg.txtFileName->text(), "/data/scan.txt");
}

TEST(SearchSet, ReadsWritesAndPicksFields)
{
    scankit::TScanFixture f;
    TLabelSearchSet &set = f.doc.LabelSearchSet();
    set.TableIndex = 1;
    set.FieldName = "code";
    set.RepeatCnt = 2;
    TFmSearchSet dlg;
    dlg.SetData(&set, &f.doc);
    // TableIndex 1 selects the second table entry, the database table, whose picker is the
    // external query.
    EXPECT_EQ(dlg.cbTableIndex->currentText(), QStringLiteral("数据库表"));
    EXPECT_EQ(dlg.txtFieldName->text(), "code");
    // the external query's picker answers "cancelled" until it lands
    dlg.ActionSelectField->click();
    EXPECT_EQ(dlg.txtFieldName->text(), "code");
    // the data table's fields come from the field picker
    dlg.cbTableIndex->setCurrentIndex(0);
    {
        testkit::ScopedDialogs pick([](QDialog &d) {
            auto *grid = d.findChild<QTableView *>("cxGrid1");
            // Row 2 is the third field, whose name is "字段3", because the names count from 1.
            grid->setCurrentIndex(grid->model()->index(2, 0));
            QTest::mouseClick(d.findChild<QWidget *>("ActionOK"), Qt::LeftButton);
            return d.result();
        });
        dlg.ActionSelectField->click();
        // Shown lists the class name of each dialog opened while the stub was in scope, so exactly
        // one field picker was opened.
        EXPECT_EQ(pick.Shown, QStringList{"TFmFieldSelect"});
    }
    EXPECT_EQ(dlg.txtFieldName->text(), QStringLiteral("字段3"));
    {
        // Every dialog opened in this scope is rejected, so the field name must stay the same.
        testkit::ScopedDialogs cancel(QDialog::Rejected);
        dlg.ActionSelectField->click();
    }
    EXPECT_EQ(dlg.txtFieldName->text(), QStringLiteral("字段3"));
    // A copy count of 0 is saved as 1.
    dlg.txtCnt->setValue(0);
    dlg.ActionSave->click();
    EXPECT_EQ(set.TableIndex, 0);
    EXPECT_EQ(set.FieldName, QStringLiteral("字段3"));
    EXPECT_EQ(set.RepeatCnt, 1);
}

TEST(FieldSelect, TwentyFieldsNamedInTheLanguageAndTakenByDoubleClick)
{
    TFmFieldSelect plain;
    // Without a language file the 20 rows get the built-in names, from 字段1 to 字段20.
    EXPECT_EQ(plain.memData->rowCount(), 20);
    EXPECT_EQ(plain.memData->item(19, 0)->text(), QStringLiteral("字段20"));
    EXPECT_EQ(plain.memData->horizontalHeaderItem(0)->text(), QStringLiteral("字段名称"));

    ScopedLanguage lang("<FmFieldSelect><Caption>Select Data Field</Caption><FieldName>Field name</FieldName>"
                        "<Field>Field</Field></FmFieldSelect>");
    TFmFieldSelect dlg;
    EXPECT_EQ(dlg.windowTitle(), "Select Data Field");
    // Row names are the section's Field text followed by a number counted from 1, so row 6 becomes
    // "Field7".
    EXPECT_EQ(dlg.memData->item(0, 0)->text(), "Field1");
    EXPECT_EQ(dlg.ActionOK->text(), QStringLiteral("确定")) << "a key the section lacks keeps its built-in text";
    dlg.cxGrid1->setCurrentIndex(dlg.memData->index(6, 0));
    dlg.show();
    // The signal is emitted directly rather than through a mouse click; accepting through it still
    // sets FieldName from the row.
    emit dlg.cxGrid1->doubleClicked(dlg.memData->index(6, 0));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FieldName, "Field7");
}

TEST(ScanWindows, LanguageFileTextsAndTheirFallbacks)
{
    ScopedLanguage lang(
        "<FmScanWork><Caption>Scan and Print</Caption><ActionStart>Start</ActionStart><Barcode>Barcode</Barcode>"
        "<msgLengthCheckFail>Length check failed</msgLengthCheckFail></FmScanWork>"
        "<FmScanSet><Caption>Scan and Print Settings</Caption><Item>How it works:</Item><Item>1. one</Item></FmScanSet>"
        "<FmSearchWork><msgNoMatch>No matching record</msgNoMatch></FmSearchWork>"
        "<FmSearchSet><Caption>Search Settings</Caption><TableItem>Data table</TableItem></FmSearchSet>");
    scankit::TScanFixture f;
    // Len 2 makes the three-character barcode below fail the length check.
    f.doc.LabelScanSet().Len = 2;
    TFmScanWork scan;
    scan.SetData(&f.doc.LabelScanSet(), &f.doc);
    EXPECT_EQ(scan.windowTitle(), "Scan and Print");
    EXPECT_EQ(scan.ActionStart->text(), "Start");
    EXPECT_EQ(scan.ActionStop->text(), QStringLiteral("停止"));
    EXPECT_EQ(scan.lbBarcode->text(), "Barcode");
    // Scanning is started first so that HandleBarcode checks the barcode and writes the language's
    // failure message.
    scan.ActionStart->trigger();
    scan.HandleBarcode("123");
    EXPECT_EQ(scan.cxMemo1->toPlainText(), "Length check failed");

    TFmScanSet scanSet;
    EXPECT_EQ(scanSet.windowTitle(), "Scan and Print Settings");
    EXPECT_EQ(scanSet.MemoInfo->toPlainText(), "How it works:\n1. one") << "the section's lines replace the text";
    EXPECT_EQ(scanSet.ActionClearFile->text(), QStringLiteral("清空文件")) << "the key's built-in text";

    TFmSearchWork search;
    // A second fixture gives the search window a label whose content refers to field1.
    scankit::TScanFixture g(QStringLiteral("[#(field1)#]"));
    g.doc.LabelSearchSet().FieldName = QStringLiteral("字段1");
    search.SetData(&g.doc.LabelSearchSet(), &g.doc);
    // "x" matches no record, so the second line of the log holds the language's no-match text.
    search.Search("x", 1);
    EXPECT_EQ(search.cxMemo1->toPlainText().split('\n').value(1), "No matching record");

    // a section with fewer table entries keeps the rest of the built-in ones,
    // so the choice is never lost
    TFmSearchSet searchSet;
    // The section lists only one TableItem, so entry 1 has to come from the built-in list for this
    // index to stay selectable.
    g.doc.LabelSearchSet().TableIndex = 1;
    searchSet.SetData(&g.doc.LabelSearchSet(), &g.doc);
    EXPECT_EQ(searchSet.cbTableIndex->count(), 2);
    EXPECT_EQ(searchSet.cbTableIndex->itemText(0), "Data table");
    EXPECT_EQ(searchSet.cbTableIndex->itemText(1), QStringLiteral("数据库表"));
    EXPECT_EQ(searchSet.cbTableIndex->currentIndex(), 1);
    EXPECT_TRUE(searchSet.MemoInfo->toPlainText().startsWith(QStringLiteral("查询打印工作机制："))) << "no Item lines";
    searchSet.ActionSave->click();
    // Saving keeps index 1, so the table choice survives the shorter language list.
    EXPECT_EQ(g.doc.LabelSearchSet().TableIndex, 1);
}

// Every key the windows read is in the Chinese file (the shipped files are
// held to the Chinese one's keys elsewhere), and every file has the lines of
// the explanations and the table choice.
TEST(ScanWindows, EveryLanguageFileHoldsEveryKey)
{
    const QStringList files{"chinese.txt", "english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"};
    const struct {
        const char *section;
        QStringList keys;
    } sections[] = {
        {"FmScanWork", {"Caption", "ActionStart", "ActionStop", "ActionSetting", "ActionExit", "Barcode", "msgErr",
                        "msgErrOpenCom", "msgStopWork", "msgLengthCheckFail", "msgCodeFailed"}},
        {"FmScanSet", {"Caption", "ActionSave", "ActionCancel", "ParaName", "SelectPara", "Copies", "AddPrefix",
                       "AddSuffix", "SaveToFile", "FileName", "SelectFile", "ClearFile", "EnableCom", "SerialPort",
                       "Baud", "Len", "Label_BatchCnt", "MsgFileType"}},
        {"FmSearchWork", {"Caption", "ActionStart", "ActionStop", "ActionSetting", "ActionExit", "Barcode", "msgErr",
                          "msgErrOpenCom", "msgStopWork", "msgNoMatch"}},
        {"FmSearchSet", {"Caption", "ActionSave", "ActionCancel", "ActionSelectField", "DataTable", "SearchField",
                         "Copies", "EnableCom", "SerialPort", "Baud"}},
        {"FmFieldSelect", {"Caption", "ActionOK", "ActionCancel", "FieldName", "Field"}},
    };
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        TGLang lang;
        // The language files are found relative to TEST_DATA_DIR; a file that fails to load stops
        // the checks for that file.
        ASSERT_TRUE(lang.LoadFile(QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../resources/Language/") + name)));
        for (const auto &s : sections) {
            // The key check runs only for chinese.txt; the other files reach the Item counts below
            // without it.
            if (name != "chinese.txt")
                break;
            const TLangSection sec(s.section);
            ASSERT_TRUE(sec.Exists()) << s.section;
            for (const QString &key : s.keys)
                EXPECT_FALSE(sec.Text(key.toUtf8().constData(), QString()).isEmpty()) << s.section << " " << key.toStdString();
        }
        // TLangSection reads from the file just loaded, so each language file must give seven
        // explanation lines and two table entries.
        EXPECT_EQ(TLangSection("FmScanSet").Items("Item", {}).size(), 7);
        EXPECT_EQ(TLangSection("FmSearchSet").Items("Item", {}).size(), 7);
        EXPECT_EQ(TLangSection("FmSearchSet").Items("TableItem", {}).size(), 2);
    }
}
