// The data window: its grid over the in-memory and the shared table, the
// clear and locate commands, the filter kept with the label, the label's data
// settings, the imports and exports through their routines, the automatic
// import, the metafiles per row, and printing the filtered rows.
#include "automation/sheets/ImportKit.h"
#include "automation/data/UBatchGenNoRepeat.h"
#include "automation/data/UData.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/sheets/USelectSheet.h"
#include "label/store/UDMBar.h"
#include "label/store/UDMMaster.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QCoreApplication>
#include <QSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr Length mm = kLengthPerMm;

enum class TKind { Memory, Shared };
// Gives the table kind as text so a failure inside a loop over both kinds says which kind failed.
const char *KindName(TKind k) { return k == TKind::Memory ? "memory" : "shared"; }

// One row: field1 and print_cnt (none: empty).
struct TRow {
    QString field1;
    // When empty, Rows leaves print_cnt unset; the clear and locate tests expect such a row to
    // count as not printed, just like a count of 0.
    std::optional<int> printCnt;
};

// A document shown in a data window, its table in memory or in "vosk.db3".
struct TDataWindow {
    // Holds vosk.db3 and every file the tests write; as the first member it is destroyed last,
    // after the form, the document and the module.
    testkit::ScopedDataFolder folder;
    // Null for the memory kind; Rows checks it to decide which table receives the rows.
    std::unique_ptr<TdmBar> dm;
    // The form keeps this document's address, so the document must outlive the form; form is
    // declared after it and goes first.
    TLabelPrint doc;
    std::unique_ptr<TFmData> form;

    // For the shared kind the module is built and its datasets are handed to the document before
    // the form is given the document, so the form sees the shared tables from the start.
    explicit TDataWindow(TKind kind = TKind::Memory)
    {
        if (kind == TKind::Shared) {
            dm = std::make_unique<TdmBar>(folder.Path() + QStringLiteral("vosk.db3"));
            doc.SetDataTables(&dm->qrData, &dm->qrData_ACursor);
        }
        form = std::make_unique<TFmData>();
        form->SetaLabelPrint(&doc);
    }
    // Destroys the form explicitly while the document it points at still exists.
    ~TDataWindow() { form.reset(); }

    // Appends the rows to the table in use and then moves the cursor to row 0, so every test
    // starts from a known current row.
    void Rows(const std::vector<TRow> &rows)
    {
        // Shared kind: each row becomes a list of column/value pairs appended through qrData_A,
        // with print_cnt only when given. The form then refreshes its table so the grid shows the
        // new rows.
        if (dm) {
            for (const TRow &r : rows) {
                QList<std::pair<QString, QVariant>> values{{QStringLiteral("field1"), r.field1}};
                if (r.printCnt)
                    values.append({QStringLiteral("print_cnt"), *r.printCnt});
                dm->qrData_A.Append(values);
            }
            form->RefreshTable();
        } else {
            // Memory kind: Append returns the new row's index, and each column is set on that
            // index.
            TDataTable &t = doc.MemTable();
            for (const TRow &r : rows) {
                const int i = t.Append();
                t.SetValue(i, QStringLiteral("field1"), TDataValue(r.field1));
                if (r.printCnt)
                    t.SetValue(i, QStringLiteral("print_cnt"), TDataValue(int32_t(*r.printCnt)));
            }
        }
        doc.DataCursor().First();
    }
    // field1 of every row of the table in use.
    QStringList Table() const
    {
        QStringList out;
        // Reads by row index through the document's cursor, so rows hidden by a filter are
        // included. Tests compare this with Grid to tell the table apart from what is shown.
        // const_cast is needed because DataCursor is not const.
        TDataCursor &t = const_cast<TLabelPrint &>(doc).DataCursor();
        for (int r = 0; r < t.Count(); ++r)
            out << t.ValueAt(r, t.FieldIndex(QStringLiteral("field1"))).AsString();
        return out;
    }
    // A column of the grid as shown.
    QStringList Grid(const char *field) const
    {
        // The grid model maps the field name to a column, but the rows are read from the view's
        // own model, which holds only the rows the filter lets through.
        TDataGridModel &m = form->GridModel();
        const int col = m.ColumnOfField(QLatin1String(field));
        QStringList out;
        QAbstractItemModel *shown = form->view1()->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            out << shown->index(r, col).data().toString();
        return out;
    }
    // The number of rows the view shows, as text, standing for the count in the window's footer.
    QString Footer() const { return QString::number(form->view1()->model()->rowCount()); }
};

// Builds a filter from the given conditions; orJoin true joins them with OR, otherwise Or stays
// false.
TDataFilter Filter(std::initializer_list<TFilterCond> conds, bool orJoin = false)
{
    TDataFilter f;
    f.Or = orJoin;
    for (const TFilterCond &c : conds)
        f.Conds << c;
    return f;
}

// Five rows with print counts 0, none, 1, 3 and none. A rows and B rows are mixed, so a filter on
// "A" hides some rows of each print state.
const std::vector<TRow> kMixed = {{"A0", 0}, {"B-", std::nullopt}, {"A1", 1}, {"B3", 3}, {"A-", std::nullopt}};

} // namespace

// ---- the grid -----------------------------------------------------------------------------

TEST(DataWindow, IdColumnShowsPositionsWhateverIsStored)
{
    TDataWindow w;
    TDataTable &t = w.doc.MemTable();
    // The stored ids hold a duplicate 7, a 100 and a 0, and the third row gets none at all. The id
    // column should still read 1 to 4, so it shows positions, not stored values.
    const int32_t stored[] = {7, 100, 0, 7};
    for (int i = 0; i < 4; ++i) {
        const int r = t.Append();
        if (i != 2)
            t.SetValue(r, QStringLiteral("id"), TDataValue(stored[i]));
        t.SetValue(r, QStringLiteral("field1"), TDataValue(QStringLiteral("行%1").arg(i + 1)));
    }
    EXPECT_EQ(w.Grid("id"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(w.Footer(), QStringLiteral("4"));
    // the grid's columns: id, print_cnt, print_time, field1 ... field20, captions centred
    QAbstractItemModel *m = w.form->view1()->model();
    // 23 = id, print_cnt and print_time, plus field1 through field20.
    ASSERT_EQ(m->columnCount(), 23);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("打印次数"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("打印时间"));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("字段1"));
    EXPECT_EQ(m->headerData(22, Qt::Horizontal).toString(), QStringLiteral("字段20"));
    // a filter keeps each row's position; the footer counts the rows shown
    w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::EndsWith, QStringLiteral("2")},
                              {QStringLiteral("field1"), TFilterOp::EndsWith, QStringLiteral("4")}},
                             true));
    // OR of "ends with 2" and "ends with 4" keeps 行2 and 行4, and they keep their positions 2 and 4
    // rather than being renumbered 1 and 2.
    EXPECT_EQ(w.Grid("id"), (QStringList{"2", "4"}));
    EXPECT_EQ(w.Footer(), QStringLiteral("2"));
    // removing a row renumbers the rows after it
    t.Remove(0);
    // After row 0 is removed, 行2 and 行4 move to positions 1 and 3, and the filter still hides the
    // others.
    EXPECT_EQ(w.Grid("id"), (QStringList{"1", "3"}));
}

TEST(DataWindow, RowsKeepOneHeightAndShowTheWholeTextInTheTooltip)
{
    TDataWindow w;
    // Three lines joined by CR LF, used to check that a multi-line value does not make its row
    // taller.
    const QString tall = QStringLiteral("第一行\r\n第二行\r\n第三行");
    w.Rows({{QStringLiteral("short"), 0}, {tall, 0}});
    QTableView *v = w.form->view1();
    // A fixed section mode keeps every row at one height whatever the cell holds.
    EXPECT_EQ(v->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(v->rowHeight(0), v->rowHeight(1));
    const int col = w.form->GridModel().ColumnOfField(QStringLiteral("field1"));
    const QModelIndex cell = v->model()->index(1, col);
    // The cell shows its text without line breaks, beginning with the first line.
    EXPECT_FALSE(cell.data().toString().contains(u'\n'));
    EXPECT_TRUE(cell.data().toString().startsWith(QStringLiteral("第一行")));
    // The tooltip carries the whole value, with each CR LF turned into <br>.
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("第一行<br>第二行<br>第三行"));
}

TEST(DataWindow, ClickingARowMakesItTheTablesCurrentRow)
{
    TDataWindow w;
    w.Rows({{"a", 0}, {"b", 0}, {"c", 0}});
    // a filter hiding the current row moves it to the next row shown
    w.doc.DataCursor().MoveTo(1);
    w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::NotEqual, QStringLiteral("b")}}));
    // Row 1 is current and the filter hides it, so the cursor moves to row 2, the next row shown.
    EXPECT_EQ(w.doc.DataCursor().Current(), 2);
    w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::NotEqual, QStringLiteral("c")}}));
    // Row 2 is hidden now and no shown row follows it, so the cursor goes to row 1, the shown row
    // before it.
    EXPECT_EQ(w.doc.DataCursor().Current(), 1);
    w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::NotEqual, QStringLiteral("b")}}));
    QTableView *v = w.form->view1();
    // With b hidden, view row 1 is table row 2 ("c"); column 3 is field1.
    v->setCurrentIndex(v->model()->index(1, 3));
    EXPECT_EQ(w.doc.DataCursor().Current(), 2);
    // and the grid follows the table
    w.doc.DataCursor().MoveTo(0);
    // Moving the cursor alone does not move the grid; CurrentRowChanged tells the form. The
    // selection may update later, so the check polls.
    w.form->CurrentRowChanged();
    EXPECT_EVENTUALLY(v->currentIndex().row() == 0);
}

// ---- clearing and locating ------------------------------------------------------------------

TEST(DataWindow, ClearCommandsWalkTheWholeTableAfterYes)
{
    // A clear command as a member pointer, its name for failure messages, and the field1 values
    // that should remain.
    struct Case {
        void (TFmData::*command)();
        const char *name;
        QStringList left;
    };
    // "Not printed" removes the rows with count 0 or none (A0, B-, A-). "Printed" removes those
    // with 1 and 3. "All" empties the table.
    const Case cases[] = {
        {&TFmData::ActionClearNoPrintExecute, "not printed", {"A1", "B3"}},
        {&TFmData::ActionClearPrintExecute, "printed", {"A0", "B-", "A-"}},
        {&TFmData::ActionClearAllExecute, "all", {}},
    };
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        for (const Case &c : cases) {
            TDataWindow w(kind);
            w.Rows(kMixed);
            // the filter shows only the A rows: the clear covers the B rows too
            w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::BeginsWith, QStringLiteral("A")}}));
            {
                // Every confirmation is answered No; the confirmation text is recorded, and the
                // table must stay whole.
                testkit::ScopedMessageBoxes no(plat::idNo);
                (w.form.get()->*c.command)();
                EXPECT_EQ(no.Texts, QStringList{QStringLiteral("确定要清空数据吗?")});
            }
            EXPECT_EQ(w.Table(), (QStringList{"A0", "B-", "A1", "B3", "A-"})) << c.name;
            // From here until the end of the iteration every confirmation is answered Yes.
            testkit::ScopedMessageBoxes yes(plat::idYes);
            (w.form.get()->*c.command)();
            EXPECT_EQ(w.Table(), c.left) << KindName(kind) << ": " << c.name;
            // The A-only filter stays in force, so the grid should show just the remaining rows
            // that begin with A.
            QStringList shownA;
            for (const QString &s : c.left)
                if (s.startsWith(u'A'))
                    shownA << s;
            EXPECT_EQ(w.Grid("field1"), shownA) << KindName(kind) << ": " << c.name;
            if (kind == TKind::Shared) {
                // the file holds what the grid shows
                w.dm->qrData_A.Refresh();
                EXPECT_EQ(w.Table(), c.left) << c.name;
            }
        }
    }
}

TEST(DataWindow, ClearingUnprintedRowsOfAnUnprintedTableEmptiesIt)
{
    TDataWindow w;
    // One row with count 0 and one with none, so neither counts as printed.
    w.Rows({{"a", 0}, {"b", std::nullopt}});
    testkit::ScopedMessageBoxes yes(plat::idYes);
    // Nothing is printed, so clearing printed rows removes nothing.
    w.form->ActionClearPrintExecute();
    EXPECT_EQ(w.Table(), (QStringList{"a", "b"}));
    // Both rows count as unprinted, so the table empties and the footer reads 0.
    w.form->ActionClearNoPrintExecute();
    EXPECT_TRUE(w.Table().isEmpty());
    EXPECT_EQ(w.Footer(), QStringLiteral("0"));
}

TEST(DataWindow, LocateGoesToTheFirstUnprintedRowOrPastTheEnd)
{
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        TDataWindow w(kind);
        // Counts 2, 1, none, 0: the first unprinted row is "c" at index 2, since a missing count
        // is unprinted.
        w.Rows({{"a", 2}, {"b", 1}, {"c", std::nullopt}, {"d", 0}});
        w.form->ActionFirstNoPrintExecute();
        TDataCursor &t = w.doc.DataCursor();
        EXPECT_EQ(t.Current(), 2) << KindName(kind);
        EXPECT_FALSE(t.Eof());
        // The grid selection follows the cursor to row 2, possibly after queued events.
        EXPECT_EVENTUALLY(w.form->view1()->currentIndex().row() == 2);
    }
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        TDataWindow w(kind);
        // Every row is printed, so the cursor ends at Eof with Current left on the last row, index
        // 2.
        w.Rows({{"a", 1}, {"b", 3}, {"c", 1}});
        w.form->ActionFirstNoPrintExecute();
        TDataCursor &t = w.doc.DataCursor();
        EXPECT_TRUE(t.Eof()) << KindName(kind);
        EXPECT_EQ(t.Current(), 2) << KindName(kind);
    }
}

// ---- the label's settings and the filter ------------------------------------------------------

TEST(DataWindow, SettingsGoBetweenTheLabelAndTheControls)
{
    TDataWindow w;
    // Values go into the document first; ReadSetting copies them into the controls. The radio
    // buttons' names end in the value they stand for.
    w.doc.SetdataPrintPos1(1);
    w.doc.SetdataMoveStep1(0);
    w.doc.SetdataPrintOnce1(1);
    w.doc.SetdataAutoImport1(true);
    w.doc.SetdataIgnoreFirsLine1(true);
    w.doc.SetdataImportFile1(QStringLiteral("/data/标签.csv"));
    w.form->ReadSetting();
    TFmData &f = *w.form;
    EXPECT_TRUE(f.findChild<QRadioButton *>(QStringLiteral("rgPrintPos1_1"))->isChecked());
    EXPECT_TRUE(f.findChild<QRadioButton *>(QStringLiteral("rgMoveStep1_0"))->isChecked());
    EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("cbPrintOnce1"))->isChecked());
    EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("Check_AutoImport1"))->isChecked());
    EXPECT_TRUE(f.findChild<QCheckBox *>(QStringLiteral("Check_IgnoreFirstLine1"))->isChecked());
    EXPECT_EQ(f.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->text(),
              QStringLiteral("/data/标签.csv"));

    f.findChild<QRadioButton *>(QStringLiteral("rgPrintPos1_0"))->setChecked(true);
    f.findChild<QRadioButton *>(QStringLiteral("rgMoveStep1_1"))->setChecked(true);
    f.findChild<QCheckBox *>(QStringLiteral("cbPrintOnce1"))->setChecked(false);
    f.findChild<QCheckBox *>(QStringLiteral("Check_AutoImport1"))->setChecked(false);
    // The spaces around the path are trimmed by WriteSetting, as the check below expects
    // "/x/y.txt".
    f.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->setText(QStringLiteral("  /x/y.txt "));
    // Changing controls alone does not mark the document changed; only WriteSetting does.
    EXPECT_FALSE(w.doc.SettingChanged());
    f.WriteSetting();
    EXPECT_EQ(w.doc.dataPrintPos1(), 0);
    EXPECT_EQ(w.doc.dataMoveStep1(), 1);
    EXPECT_EQ(w.doc.dataPrintOnce1(), 0);
    EXPECT_FALSE(w.doc.dataAutoImport1());
    // The ignore-first-line box was not touched, so its true value survives the write.
    EXPECT_TRUE(w.doc.dataIgnoreFirsLine1());
    EXPECT_EQ(w.doc.dataImportFile1(), QStringLiteral("/x/y.txt"));
    // No filter is set, so the stored filter text is empty.
    EXPECT_TRUE(w.doc.dataFilterText().isEmpty());
    EXPECT_TRUE(w.doc.SettingChanged());

    // a new document replaces what was shown, unsaved changes included
    TLabelPrint other;
    other.SetdataImportFile1(QStringLiteral("/other.txt"));
    // This tick is not written back; giving the form another document reloads the controls from
    // that document.
    f.findChild<QCheckBox *>(QStringLiteral("cbPrintOnce1"))->setChecked(true);
    f.SetaLabelPrint(&other);
    EXPECT_FALSE(f.findChild<QCheckBox *>(QStringLiteral("cbPrintOnce1"))->isChecked());
    EXPECT_EQ(f.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->text(), QStringLiteral("/other.txt"));
    // The grid's rows become the new document's print rows.
    EXPECT_EQ(&other.PrintRows(), static_cast<TDataCursor *>(&f.GridRows()));
    // other is destroyed before w, so the form is pointed back at w's document before the test
    // ends.
    f.SetaLabelPrint(&w.doc);
    // without a document nothing happens
    f.SetaLabelPrint(nullptr);
    f.WriteSetting();
    f.ReadSetting();
    f.SetaLabelPrint(&w.doc);
}

TEST(DataWindow, ClosingStoresTheSettingsAndThePlace)
{
    testkit::ScopedDataFolder folder;
    // A settings file in the scoped folder with the window's place. The form is expected to take
    // left, top and width from it once it is given a document.
    TGSET gset(folder.Path() + QStringLiteral("Setting.ini"));
    gset.DataFormLeft = 40;
    gset.DataFormTop = 50;
    gset.DataFormWidth = 700;
    gset.DataFormHeight = 0; // not stored: the window's own height stays
    TLabelPrint doc;
    {
        TFmData form;
        form.SetaLabelPrint(&doc);
        EXPECT_EQ(form.geometry().left(), 40);
        EXPECT_EQ(form.geometry().top(), 50);
        EXPECT_EQ(form.geometry().width(), 700);
        // The height setting of 0 is not applied, so the window keeps 560.
        EXPECT_EQ(form.geometry().height(), 560);
        doc.SetdataImportFile1(QStringLiteral("/shown.txt"));
        // Showing the form reloads the controls from the document, picking up the path set after
        // SetaLabelPrint.
        form.show();
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->text(),
                  QStringLiteral("/shown.txt"));
        form.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->setText(QStringLiteral("/typed.txt"));
        form.setGeometry(60, 70, 800, 500);
        // Closing writes the typed path into the document and marks it changed. It also stores the
        // window's size in the settings file.
        form.close();
        EXPECT_EQ(doc.dataImportFile1(), QStringLiteral("/typed.txt"));
        EXPECT_TRUE(doc.SettingChanged());
        form.SetaLabelPrint(nullptr);
    }
    // A second reader of the same file sees the stored size. Left is checked only for being
    // non-negative, not for the exact 60.
    TGSET again(folder.Path() + QStringLiteral("Setting.ini"));
    EXPECT_EQ(again.DataFormWidth, 800);
    EXPECT_EQ(again.DataFormHeight, 500);
    EXPECT_GE(again.DataFormLeft, 0);
}

TEST(DataWindow, FilterTravelsWithTheLabelFile)
{
    TDataWindow w;
    w.Rows({{"苹果", 0}, {"香蕉", 2}, {"苹果派", 1}, {"梨", std::nullopt}});
    // An OR of "field1 contains 苹果" and "print_cnt equals 0". 苹果 and 苹果派 match the first
    // condition. 梨, with no count, is expected to pass as 0. 香蕉, with count 2, is the only row
    // hidden.
    const TDataFilter filter = Filter({{QStringLiteral("field1"), TFilterOp::Contains, QStringLiteral("苹果")},
                                       {QStringLiteral("print_cnt"), TFilterOp::Equal, QStringLiteral("0")}},
                                      true);
    w.form->SetFilter(filter);
    EXPECT_EQ(w.Grid("field1"), (QStringList{"苹果", "苹果派", "梨"}));
    // WriteSetting stores the filter in the document as hex text in upper case.
    w.form->WriteSetting();
    const QString hex = w.doc.dataFilterText();
    EXPECT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toUpper());
    // The filter text survives a save to a string and a load into another document.
    const QString file = w.doc.SaveToString();

    TLabelPrint loaded;
    loaded.LoadFromString(file);
    EXPECT_EQ(loaded.dataFilterText(), hex);
    TFmData form;
    // A new form reading the loaded document rebuilds an equal filter and shows three rows.
    form.SetaLabelPrint(&loaded);
    EXPECT_EQ(form.Filter(), filter);
    EXPECT_EQ(form.GridRows().Count(), 3);
    form.SetaLabelPrint(nullptr);

    // clearing the filter clears the text
    w.form->SetFilter(TDataFilter());
    w.form->WriteSetting();
    EXPECT_TRUE(w.doc.dataFilterText().isEmpty());
    // With the filter gone, all four rows show again.
    EXPECT_EQ(w.form->GridRows().Count(), 4);
}

TEST(DataWindow, DamagedFilterIsIgnoredQuietly)
{
    TDataWindow w;
    w.Rows({{"a", 0}, {"b", 1}});
    // A valid encoding of a one-condition filter, used to build the altered copies below.
    const QString good = Filter({{QStringLiteral("field1"), TFilterOp::Equal, QStringLiteral("a")}}).ToHex();
    QString badVersion = good;
    badVersion[7] = u'2';
    QString unknownOp = good;
    unknownOp.replace(14, 2, QStringLiteral("63"));
    // The same filter with the hex of "field1" replaced by the hex of "fieldX", a name of the same
    // length that is no field.
    const QString unknownField =
        Filter({{QStringLiteral("field1"), TFilterOp::Equal, QStringLiteral("a")}}).ToHex().replace(
            QLatin1String(QByteArray("field1").toHex().toUpper()), QLatin1String(QByteArray("fieldX").toHex().toUpper()));
    // Non-hex text, the good text cut short by one and by two characters, the good text with a
    // byte appended, the altered copies, a single zero byte, Chinese text and a prefixed form.
    const QString cases[] = {
        QStringLiteral("ZZ"),          good.left(good.size() - 1), good.left(good.size() - 2), good + QStringLiteral("00"),
        badVersion,                    unknownOp,                 unknownField,                QStringLiteral("00"),
        QStringLiteral("不是十六进制"), QStringLiteral("0x41"),
    };
    // the good text restores, so the damaged ones are refused for their damage
    w.doc.SetdataFilterText(good);
    w.form->ReadSetting();
    // The good text restores a filter that leaves only "a", so each failure below comes from the
    // damage and not from the reader.
    ASSERT_EQ(w.form->GridRows().Count(), 1);
    // Captures every message box; at the end none may have been shown.
    testkit::ScopedMessageBoxes boxes;
    for (const QString &text : cases) {
        // A non-empty filter is set first, so an empty filter after ReadSetting shows that the
        // damaged text cleared it rather than leaving an earlier one in place.
        w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::Blank, QString()}}));
        w.doc.SetdataFilterText(text);
        w.form->ReadSetting();
        EXPECT_TRUE(w.form->Filter().IsEmpty()) << text.toStdString();
        // With no filter, both rows show.
        EXPECT_EQ(w.form->GridRows().Count(), 2) << text.toStdString();
    }
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST(DataWindow, FilterBarAddsConditionsAndClears)
{
    TDataWindow w;
    w.Rows({{"红色", 0}, {"蓝色", 2}, {"", 1}});
    TFmData &f = *w.form;
    f.show();
    auto *field = f.findChild<QComboBox *>(QStringLiteral("cbFilterField"));
    auto *op = f.findChild<QComboBox *>(QStringLiteral("cbFilterOp"));
    auto *value = f.findChild<QLineEdit *>(QStringLiteral("txtFilterValue"));
    // The field combo's item data holds field names. The operator combo's index equals the
    // TFilterOp value.
    field->setCurrentIndex(field->findData(QStringLiteral("print_cnt")));
    op->setCurrentIndex(int(TFilterOp::GreaterEqual));
    value->setText(QStringLiteral("1"));
    // Return in the value box adds the condition "print_cnt ≥ 1", keeping 蓝色 (2) and the empty row
    // (1).
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(w.Grid("field1"), (QStringList{"蓝色", ""}));
    EXPECT_EQ(f.Filter().Conds.size(), 1); // once, not again by a default button
    // Enter in another field adds nothing
    QTest::keyClick(f.findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1")), Qt::Key_Return);
    EXPECT_EQ(f.Filter().Conds.size(), 1);
    field->setCurrentIndex(field->findData(QStringLiteral("field1")));
    op->setCurrentIndex(int(TFilterOp::NotBlank));
    // NotBlank needs no value, so the value box is disabled.
    EXPECT_FALSE(value->isEnabled());
    f.findChild<QPushButton *>(QStringLiteral("btFilterAdd"))->click();
    // The new condition is ANDed with the first, so the empty row drops out.
    EXPECT_EQ(w.Grid("field1"), (QStringList{"蓝色"}));
    EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("labFilterText"))->text(),
              QStringLiteral("打印次数 大于等于 \"1\" 且 字段1 不为空"));
    f.findChild<QPushButton *>(QStringLiteral("btFilterClear"))->click();
    // Clearing shows all three rows again and puts the placeholder text back.
    EXPECT_EQ(w.Grid("field1").size(), 3);
    EXPECT_EQ(f.findChild<QLabel *>(QStringLiteral("labFilterText"))->text(), QStringLiteral("(无筛选)"));
    f.hide();
}

// ---- imports and exports ------------------------------------------------------------------------

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT in a void helper ends only this helper on failure; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so callers compare contents instead of handling
    // errors.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field of every row of a table.
QStringList Column(const TDataCursor &t, const char *field)
{
    QStringList out;
    // Reads by row index, so any cursor works, filtered or not, and the field is looked up for
    // each row.
    for (int r = 0; r < t.Count(); ++r)
        out << t.ValueAt(r, t.FieldIndex(QLatin1String(field))).AsString();
    return out;
}

} // namespace

TEST(DataWindow, ImportsFromTheMenuReplaceOrAddRows)
{
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        TDataWindow w(kind);
        w.Rows({{"old", 1}});
        const QString csv = w.folder.Path() + QStringLiteral("行.csv");
        // A header line, a quoted value holding a comma, a blank line and a Chinese value. With
        // the first line ignored, the rows expected are "x,1" and "苹果".
        WriteFile(csv, "h1,h2\n\"x,1\",x2\n\n苹果,y2\n");
        // The box is set in the form, not in the document, so the import must take the setting
        // from the controls.
        w.form->findChild<QCheckBox *>(QStringLiteral("Check_IgnoreFirstLine1"))->setChecked(true);
        {
            // The file dialog answers with the CSV path and records the filter it was asked to
            // show.
            testkit::ScopedFileDialogs files({csv});
            w.form->ActionImportCSVExecute();
            ASSERT_EQ(files.Requests.size(), 1u);
            EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("CSV Files(*.csv *.txt)"));
        }
        // the CSV import stores the settings first
        EXPECT_TRUE(w.doc.SettingChanged());
        // The in-memory table is replaced by the import, while the shared one keeps "old" and
        // gains the new rows.
        const QStringList expected =
            kind == TKind::Memory ? QStringList{"x,1", "苹果"} : QStringList{"old", "x,1", "苹果"};
        EXPECT_EQ(w.Table(), expected) << KindName(kind);
        EXPECT_EQ(w.Grid("field1"), expected) << KindName(kind);
        EXPECT_EQ(Column(w.doc.DataCursor(), "field2").last(), QStringLiteral("y2"));
        // The chosen file becomes the import file name shown in the form.
        EXPECT_EQ(w.form->findChild<QLineEdit *>(QStringLiteral("Edit_ImportFileName1"))->text(), csv);
        EXPECT_EQ(w.doc.DataCursor().Current(), 0);

        // a file that cannot be read leaves the rows as they were
        testkit::ScopedFileDialogs missing({w.folder.Path() + QStringLiteral("missing.txt")});
        // The read failure throws EFOpenError, and the rows imported before stay as they were.
        EXPECT_THROW(w.form->ActionImportTxtExecute(), EFOpenError);
        EXPECT_EQ(w.Table(), expected) << KindName(kind);
    }
    // cancelling the file dialog changes nothing
    TDataWindow w;
    w.Rows({{"keep", 0}});
    w.form->ActionImportTxtExecute();
    EXPECT_EQ(w.Table(), QStringList{"keep"});
}

TEST(DataWindow, WorkbookImportAsksForTheSheet)
{
    TDataWindow w;
    w.Rows({{"a", 1}, {"b", 2}});
    const QString book = w.folder.Path() + QStringLiteral("rows.xlsx");
    {
        // Exports the two rows to rows.xlsx so that a workbook exists to import; the completion
        // box is captured.
        testkit::ScopedMessageBoxes boxes;
        testkit::ScopedFileDialogs files({book});
        w.form->ActionExportExcelExecute();
    }
    w.form->findChild<QCheckBox *>(QStringLiteral("Check_IgnoreFirstLine1"))->setChecked(true);
    // The sheet selection dialog is accepted as shown.
    testkit::ScopedDialogs sheet(QDialog::Accepted);
    testkit::ScopedFileDialogs files({book});
    w.form->ActionImportExcelExecute();
    EXPECT_EQ(sheet.Shown, QStringList{QStringLiteral("TFmSelectSheet")});
    EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("Excel文件(*.xls *.xlsx)"));
    // the workbook's columns (print count, time, field1 ...) go to field1, field2, field3 ...
    EXPECT_EQ(Column(w.doc.DataCursor(), "field1"), (QStringList{"1", "2"}));
    EXPECT_EQ(Column(w.doc.DataCursor(), "field3"), (QStringList{"a", "b"}));
}

TEST(DataWindow, ExportsWriteTheWholeTableAndSayTheyAreDone)
{
    TDataWindow w;
    w.Rows({{"a", 0}, {"中文", 1}, {"c", 2}});
    // the filter limits the grid, not the export
    w.form->SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::Equal, QStringLiteral("a")}}));
    testkit::ScopedMessageBoxes boxes;
    // Two answers in order: a name without an extension for the text export and rows.xls for the
    // workbook.
    testkit::ScopedFileDialogs files({w.folder.Path() + QStringLiteral("rows"), w.folder.Path() + QStringLiteral("rows.xls")});
    w.form->ActionExportTxtExecute();
    w.form->ActionExportExcelExecute();
    EXPECT_EQ(boxes.Texts, (QStringList{QStringLiteral("导出完成"), QStringLiteral("导出完成")}));
    EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("文本文件(*.txt)"));
    EXPECT_EQ(files.Requests[1].Filter, QStringLiteral("Excel文件(*.xls);;Excel 2007(*.xlsx)"));
    // a name without an extension gets the first filter's
    const QString text = QString::fromUtf8(ReadFile(w.folder.Path() + QStringLiteral("rows.txt")));
    // Three line ends for the three rows of the table, although the filter shows only one.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("中文")));
    EXPECT_FALSE(ReadFile(w.folder.Path() + QStringLiteral("rows.xls")).isEmpty());
    // the same table read back from the workbook
    TDataTable back;
    // Reads the workbook back into a fresh table to check the values written.
    ImportDataFile(w.folder.Path() + QStringLiteral("rows.xls"), TDataFileKind::Workbook, TDataSetRef(back), true,
                   false);
    EXPECT_EQ(Column(back, "field3"), (QStringList{"a", "中文", "c"}));
}

// The shared table takes an import row by row, as the import routines do
// when called on it: a row its unique index refuses ends the import and the
// rows before it stay; a workbook's refusal names its row, a text file's is
// the database's.
TEST(DataWindow, ImportsIntoTheSharedTableKeepTheRowsBeforeARefusedOne)
{
    TDataWindow w(TKind::Shared);
    w.Rows({{"old", 1}});
    QSqlQuery q(w.dm->qrData_A.Connection().Database());
    // A unique index on field1, so the database refuses a repeated value.
    ASSERT_TRUE(q.exec(QStringLiteral("create unique index tb1_field1 on tb1 (field1)")));
    // a workbook whose third row repeats the first
    const QString book = w.folder.Path() + QStringLiteral("dup.xlsx");
    importkit::TXlsxParts p;
    QByteArray rows;
    // One inline-string cell per row: K1, K2, K1, K4. The third row repeats the first.
    for (const char *v : {"K1", "K2", "K1", "K4"})
        rows += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(v) + "</t></is></c></row>";
    p.Sheets.append({QStringLiteral("S"), rows});
    importkit::WriteXlsx(book, p);
    {
        testkit::ScopedMessageBoxes boxes;
        testkit::ScopedDialogs sheet(QDialog::Accepted);
        testkit::ScopedFileDialogs files({book});
        // Triggered through the action, as the menu would.
        w.form->findChild<QAction *>(QStringLiteral("ActionImportExcel"))->trigger();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("第 3 行数据重复，无法导入!")});
    }
    // Rows before the refused third row stay; K4 after it is never imported.
    EXPECT_EQ(w.Table(), (QStringList{"old", "K1", "K2"}));
    EXPECT_EQ(w.Grid("field1"), (QStringList{"old", "K1", "K2"}));
    EXPECT_EQ(w.doc.DataCursor().Current(), 0);

    // a CSV file: the database's refusal, the rows before it stay and show
    const QString csv = w.folder.Path() + QStringLiteral("dup.csv");
    // No header is ignored here, so C1 and C2 go in and the repeated C1 is refused.
    WriteFile(csv, "C1,a\nC2,b\nC1,c\nC4,d\n");
    testkit::ScopedFileDialogs files({csv});
    EXPECT_THROW(w.form->ActionImportCSVExecute(), EDatabaseUniqueError);
    EXPECT_EQ(w.Table(), (QStringList{"old", "K1", "K2", "C1", "C2"}));
    EXPECT_EQ(w.Grid("field1"), (QStringList{"old", "K1", "K2", "C1", "C2"}));
}

// The type chosen in the save dialog gives a bare name its extension and its
// format; a name typed with an extension keeps it.
TEST(DataWindow, TheChosenWorkbookTypeDecidesABareNamesExtension)
{
    const struct {
        const char *filter, *typed, *written;
        // The leading bytes each format's file is expected to start with.
        QByteArray magic;
    } cases[] = {
        {"Excel 2007(*.xlsx)", "rows", "rows.xlsx", "PK\x03\x04"},
        {"Excel文件(*.xls)", "rows", "rows.xls", "\xD0\xCF\x11\xE0"},
        {"", "rows", "rows.xls", "\xD0\xCF\x11\xE0"}, // none chosen: the first type
        {"Excel 2007(*.xlsx)", "named.xls", "named.xls", "\xD0\xCF\x11\xE0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        SCOPED_TRACE(c.typed);
        TDataWindow w;
        w.Rows({{"a", 0}, {"中文", 1}});
        testkit::ScopedMessageBoxes boxes;
        testkit::ScopedFileDialogs files({w.folder.Path() + QString::fromUtf8(c.typed)});
        // Without a chosen type, the first type in the dialog's list applies.
        if (*c.filter)
            files.Filters = {QString::fromUtf8(c.filter)};
        w.form->findChild<QAction *>(QStringLiteral("ActionExportExcel"))->trigger();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("导出完成")});
        const QString written = w.folder.Path() + QString::fromUtf8(c.written);
        EXPECT_TRUE(ReadFile(written).startsWith(c.magic));
        TDataTable back;
        ImportDataFile(written, TDataFileKind::Workbook, TDataSetRef(back), true, false);
        EXPECT_EQ(Column(back, "field3"), (QStringList{"a", "中文"}));
        // Exactly one workbook file exists, so no second file with an added extension was written.
        EXPECT_EQ(QDir(w.folder.Path()).entryList({QStringLiteral("*.xls*")}, QDir::Files),
                  QStringList{QString::fromUtf8(c.written)});
    }
}

TEST(DataWindow, BatchGenerationAddsRowsTheGridShows)
{
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        TDataWindow w(kind);
        w.Rows({{"old", 0}});
        // Fills the batch dialog and accepts it: prefix B, length 3, start 7, count 3. The
        // expected new values are B007, B008 and B009.
        testkit::ScopedDialogs dialogs([](QDialog &d) {
            auto &fm = dynamic_cast<TFmBatchGenNoRepeat &>(d);
            fm.txtPrefix1->setText(QStringLiteral("B"));
            fm.txtLen->setText(QStringLiteral("3"));
            fm.txtStart->setText(QStringLiteral("7"));
            fm.txtCnt->setValue(3);
            fm.ActionOK->trigger();
            return fm.result();
        });
        w.form->findChild<QAction *>(QStringLiteral("ActionBatchGen"))->trigger();
        EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("TFmBatchGenNoRepeat")});
        EXPECT_EQ(w.Grid("field1"), (QStringList{"old", "B007", "B008", "B009"})) << KindName(kind);
        EXPECT_EQ(w.Footer(), QStringLiteral("4"));
        // Runs deletions queued with deleteLater during this iteration before the next window is
        // built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- automatic import ---------------------------------------------------------------------------

TEST(DataWindow, AutomaticImportFollowsTheFilesTimeToTheMillisecond)
{
    testkit::ScopedDataFolder logFolder;
    // A log in its own folder; the import is expected to write what it replaced there.
    TLog log(logFolder.Path());
    TDataWindow w;
    w.Rows({{"old1", 2}, {"old2", 0}});
    const QString file = w.folder.Path() + QStringLiteral("auto.TXT");
    WriteFile(file, "a\t1\nb\t2\n");
    // The time carries 500 ms so the comparison has to hold to the millisecond.
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 500));
    // Sets the file's modification time without changing its contents.
    auto touch = [&](const QDateTime &t) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    touch(t0);
    w.doc.SetdataAutoImport1(true);
    w.doc.SetdataImportFile1(file);
    w.form->ReadSetting();

    // Calls the timer's slot directly instead of waiting for it to fire.
    w.form->Timer1Timer();
    EXPECT_EQ(w.Table(), (QStringList{"a", "b"}));
    EXPECT_TRUE(TFmData::SameMillisecond(w.doc.dataLastModiDate1(), DateTimeToDays(t0)));
    // the log says what was replaced
    EXPECT_TRUE(QString::fromUtf8(ReadFile(log.GetFileName()))
                    .contains(QStringLiteral("replaced 2 rows (1 of them printed) with 2 rows")));

    // an unchanged file is not read again: a row marked since stays
    TDataTable &t = w.doc.MemTable();
    // Changes row 0 so that a later re-import shows up as "a" coming back.
    auto mark = [&] { t.SetValue(0, QStringLiteral("field1"), TDataValue(QStringLiteral("marked"))); };
    mark();
    w.form->Timer1Timer();
    EXPECT_EQ(w.Table(), (QStringList{"marked", "b"}));
    // a new time, earlier, later or one millisecond off, is
    const QDateTime times[] = {t0.addSecs(-3600), t0.addDays(1), t0.addDays(1).addMSecs(1)};
    for (const QDateTime &when : times) {
        mark();
        touch(when);
        w.form->Timer1Timer();
        EXPECT_EQ(w.Table(), (QStringList{"a", "b"})) << when.toString(Qt::ISODateWithMs).toStdString();
    }
    // the settings in the label stay as they were: the date goes with the next save
    EXPECT_FALSE(w.doc.SettingChanged());
}

TEST(DataWindow, AutomaticImportRunsWithinThreeSecondsOfATouch)
{
    TDataWindow w;
    EXPECT_EQ(w.form->Timer1().interval(), 3000);
    // The timer runs whether or not the form is shown.
    EXPECT_TRUE(w.form->Timer1().isActive()); // hidden or not
    const QString file = w.folder.Path() + QStringLiteral("live.csv");
    WriteFile(file, "x,1\n");
    w.doc.SetdataAutoImport1(true);
    w.doc.SetdataImportFile1(file);
    // The stored date equals the file's current time, so the first contents are not imported.
    w.doc.SetdataLastModiDate1(TFmData::FileTimeDays(file));
    w.form->ReadSetting();
    WriteFile(file, "y,1\nz,2\n");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The new time is 100 s in the past: any difference from the stored date counts, not only a
    // later one.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
    f.close();
    // Polls until the timer has fired and the new rows replace the old.
    EXPECT_EVENTUALLY((w.Table() == QStringList{"y", "z"}));
}

TEST(DataWindow, AutomaticImportKnowsTheFileKindByItsName)
{
    struct Case {
        const char *name;
        bool ignoreFirst;
        QStringList field1;
        bool workbook;
    };
    // quotes mean something in CSV only; a ".tsv" is read as a workbook (and is none)
    const QByteArray content = "\"q,1\",2\n\"r,3\",4\n";
    // TXT keeps the quotes, so each whole line lands in field1. CSV splits on commas; with the
    // first line ignored only "r,3" is left. The extension check ignores case. ".tsv" goes to the
    // workbook reader and fails.
    const Case cases[] = {
        {"a.TXT", false, {"\"q,1\",2", "\"r,3\",4"}, false},
        {"b.csv", true, {"r,3"}, false},
        {"c.Csv", false, {"q,1", "r,3"}, false},
        {"d.tsv", false, {}, true},
    };
    for (const Case &c : cases) {
        TDataWindow w(TKind::Shared);
        w.Rows({{"shared", 0}});
        const QString file = w.folder.Path() + QLatin1String(c.name);
        WriteFile(file, content);
        w.doc.SetdataAutoImport1(true);
        w.doc.SetdataIgnoreFirsLine1(c.ignoreFirst);
        w.doc.SetdataImportFile1(file);
        w.form->ReadSetting();
        testkit::ScopedMessageBoxes boxes;
        w.form->Timer1Timer();
        // always the in-memory table, also when the shared one is in use
        EXPECT_EQ(w.Table(), QStringList{"shared"}) << c.name;
        if (c.workbook) {
            ASSERT_EQ(boxes.Texts.size(), 1) << c.name;
            // The failed workbook read reports a message beginning with row 0.
            EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("第 0 行数据无法导入"))) << c.name;
        } else {
            // The imported rows are looked for in dm->qrData.
            EXPECT_EQ(Column(w.dm->qrData, "field1"), c.field1) << c.name;
            EXPECT_TRUE(boxes.Texts.isEmpty()) << c.name;
        }
    }
    // the message box of a failed import runs an event loop in which the timer
    // fires again: that tick does nothing
    {
        TDataWindow w;
        const QString file = w.folder.Path() + QStringLiteral("bad.xlsx");
        WriteFile(file, "not a workbook");
        w.doc.SetdataAutoImport1(true);
        w.doc.SetdataImportFile1(file);
        w.form->ReadSetting();
        int boxes = 0;
        // Inside the box the handler clears the stored date and calls the tick again. Without a
        // guard, that nested tick would import again and show a second box.
        plat::SetMessageBoxHandler([&](const QString &, const QString &, int, int) {
            ++boxes;
            w.doc.SetdataLastModiDate1(0); // as if the file changed again meanwhile
            w.form->Timer1Timer();
            return int(plat::idOK);
        });
        w.form->Timer1Timer();
        testkit::ScopedMessageBoxes restore;
        EXPECT_EQ(boxes, 1);
    }
    // switched off, or without a file, nothing is read
    TDataWindow w;
    w.Rows({{"keep", 0}});
    // A missing file with automatic import on reads nothing and throws nothing.
    w.doc.SetdataImportFile1(w.folder.Path() + QStringLiteral("missing.csv"));
    w.doc.SetdataAutoImport1(true);
    w.form->ReadSetting();
    w.form->Timer1Timer();
    WriteFile(w.folder.Path() + QStringLiteral("here.csv"), "1\n");
    w.doc.SetdataImportFile1(w.folder.Path() + QStringLiteral("here.csv"));
    // An existing file with automatic import off is not read either.
    w.doc.SetdataAutoImport1(false);
    w.form->ReadSetting();
    w.form->Timer1Timer();
    EXPECT_EQ(w.Table(), QStringList{"keep"});
}

// ---- metafiles per row ----------------------------------------------------------------------------

TEST(DataWindow, MetafileNamesStayInsideTheFolder)
{
    struct Case {
        QString field1;
        int row;
        QString name;
    };
    // Slashes, backslashes, tabs and leading dots become underscores. An empty value, a bare "..",
    // or blanks alone fall back to the row number. Dots inside the name stay. 100 three-byte
    // characters are cut to 82: 82 × 3 = 246 bytes plus ".svg" makes 250, within 255.
    const Case cases[] = {
        {QStringLiteral("A001"), 1, QStringLiteral("A001.svg")},
        {QStringLiteral("../evil"), 2, QStringLiteral("___evil.svg")},
        {QStringLiteral("a/b\\c"), 3, QStringLiteral("a_b_c.svg")},
        {QString(), 4, QStringLiteral("4.svg")},
        {QStringLiteral(".."), 5, QStringLiteral("5.svg")},
        {QStringLiteral("  "), 6, QStringLiteral("6.svg")},
        {QStringLiteral("1..2"), 7, QStringLiteral("1..2.svg")},
        {QStringLiteral("中文\t名"), 8, QStringLiteral("中文_名.svg")},
        {QString(100, QChar(u'码')), 9, QString(82, QChar(u'码')) + QStringLiteral(".svg")},
    };
    for (const Case &c : cases) {
        const QString name = TFmData::MetafileName(c.field1, c.row);
        EXPECT_EQ(name, c.name) << c.field1.toStdString();
        // The name's UTF-8 length must stay within 255 bytes.
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_FALSE(name.contains(u'/'));
    }
}

TEST(DataWindow, PictureExportButtonShowsAfterCtrlF12)
{
    TDataWindow w;
    w.form->show();
    // The key shortcut needs an active window.
    QApplication::setActiveWindow(w.form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    auto *button = w.form->findChild<QToolButton *>(QStringLiteral("btGenBmp"));
    EXPECT_FALSE(button->isVisible());
    // Ctrl+F12 on the grid reveals the hidden button, possibly after queued events.
    QTest::keyClick(w.form->view1(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EVENTUALLY(button->isVisible());
    w.form->hide();
}

TEST(DataWindow, MetafilesPerRowFromTheCurrentRow)
{
    for (TKind kind : {TKind::Memory, TKind::Shared}) {
        TDataWindow w(kind);
        // A QR symbol whose text is each row's field1, so rows with different values make
        // different files.
        auto *bar = static_cast<TLabelBar2D *>(w.doc.AddItem(std::make_unique<TLabelBar2D>(&w.doc)));
        bar->SetBarcodeType(bcCodeQR);
        bar->SetText(QStringLiteral("[#(field1)#]"));
        w.Rows({{"first", 0}, {"../up", 0}, {"", 0}, {"same", 0}, {"other", 0}, {"same", 0}});
        // Export starts at row index 1, so "first" before it gets no file. Index 2's empty value
        // becomes 3.svg after its row number. The two "same" rows write one file.
        w.doc.DataCursor().MoveTo(1);
        QTemporaryDir out;
        const QString folder = out.path() + QStringLiteral("/pics");
        ASSERT_TRUE(QDir().mkpath(folder));
        testkit::ScopedFileDialogs dirs({folder});
        w.form->ActionGenBmpExecute();
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(names, (QStringList{"3.svg", "___up.svg", "other.svg", "same.svg"})) << KindName(kind);
        // nothing beside the folder
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"pics"});
        // each file holds its own row's symbol
        auto bytes = [&](const char *n) {
            QFile f(folder + '/' + QLatin1String(n));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return f.readAll();
        };
        EXPECT_NE(bytes("other.svg"), bytes("___up.svg")) << KindName(kind);
        // Each file is expected to start as an XML document.
        EXPECT_TRUE(bytes("same.svg").startsWith("<?xml"));
    }
}

// ---- printing from the grid ----------------------------------------------------------------------

TEST(DataWindow, PrintWalksOnlyTheFilteredRows)
{
    testkit::ScopedDataFolder folder;
    QTemporaryDir pdfDir;
    // PDF output goes to the temporary folder, and the options are reset at the end of the test.
    TPrinter::SetPdfOptions(pdfDir.path(), 254);
    TdmMaster master;
    // Points the global master module at the local one for this test and clears it afterwards.
    dmMaster = &master;
    {
        TLabelPrint doc;
        testkit::SetSheet(doc, 20, 10, 2, 2);
        testkit::AddBox(doc, 4, 4);
        // Each printed label writes a record into table "rec", with SN_200 taken from field1.
        doc.SetSaveTableName(QStringLiteral("rec"));
        doc.SaveItems().push_back(std::make_unique<TLabelSaveItem>(QStringLiteral("SN_200"), QStringLiteral("号"),
                                                                    QStringLiteral("[#(field1)#]")));
        TFmData form;
        form.SetaLabelPrint(&doc);
        TDataTable &t = doc.MemTable();
        for (const char *v : {"A1", "B1", "A2", "B2", "A3", "B3"})
            t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(QString::fromLatin1(v)));
        // A lowercase "a" matches A1, A2 and A3, so the comparison ignores case.
        form.SetFilter(Filter({{QStringLiteral("field1"), TFilterOp::BeginsWith, QStringLiteral("a")}}));
        // Stores the filter in the document before printing, since printing works from the
        // document.
        form.WriteSetting();
        doc.Print(1, 100, false, 0, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), true);
        QStringList printed;
        QSqlQuery q(master.connData().Database());
        q.exec(QStringLiteral("select SN_200 from \"rec\" order by ID"));
        while (q.next())
            printed << q.value(0).toString();
        // Only the three filtered rows were printed, in order.
        EXPECT_EQ(printed, (QStringList{"A1", "A2", "A3"}));
        // the rows printed carry their count; the others were never touched
        QStringList counts;
        for (int r = 0; r < t.Count(); ++r)
            counts << t.Value(r, t.FieldIndex(QStringLiteral("print_cnt"))).AsString();
        // Printed rows get count 1; the B rows keep an empty count.
        EXPECT_EQ(counts, (QStringList{"1", "", "1", "", "1", ""}));
        // printed rows stay in the grid until the filter is applied again
        EXPECT_EQ(form.GridRows().Count(), 3);
        form.SetaLabelPrint(nullptr);
    }
    // Clears the global and resets the PDF options so later tests do not see this test's master.
    dmMaster = nullptr;
    TPrinter::SetPdfOptions(QString(), 300);
}

// ---- language files ------------------------------------------------------------------------------

TEST(DataWindow, EveryLanguageFileHasTheWindowsSections)
{
    // Checks that every language file has the sections this window and two related ones read.
    testkit::ExpectLanguageSections({"FmData", "FmPrintCountData", "FmContent"});
    const QString dir = testkit::LanguageSourceFolder() + '/';
    // the English file captions the window
    TGLang lang;
    // Loads the English file; the form built after it should take its captions and messages from
    // it.
    ASSERT_TRUE(lang.LoadFile(dir + QStringLiteral("english.txt")));
    TLabelPrint doc;
    TFmData form;
    form.SetaLabelPrint(&doc);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Data"));
    EXPECT_EQ(form.view1()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Field1"));
    // The confirmation text used by the clear commands also comes from the language file.
    EXPECT_EQ(form.sMsgSureClear, QStringLiteral("Do you really want to clear the data?"));
    form.SetaLabelPrint(nullptr);
}
