// The table panel: line widths, counts with "+" and "-", the lists of row
// heights and column widths, the border boxes, equal rows and columns, the
// lock rule and the texts.
#include "designer/panels/PanelKit.h"
#include "designer/panels/UGridProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/items/ULabelGrid.h"
#include "label/document/ULabelPrint.h"
#include "support/AppKit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct GridPanel : ::testing::Test {
    GridPanel()
    {
        // The panel is created without a parent and handed to the stage as the grid panel, so the
        // stage's designer routes table items to it.
        panel = new TFmGridProp;
        TDesignPanels p;
        p.FmGrid = panel;
        stage.Dock(p);
        a = static_cast<TLabelGrid *>(stage.Add("TLabelGrid"));
        b = static_cast<TLabelGrid *>(stage.Add("TLabelGrid"));
        // The second table is moved down to Top 300000 so the two tables are separate items before
        // both are selected.
        b->SetTop(300000);
        stage.Select({a, b});
    }
    // Looks a field up by its object name; findChild gives null when no child of that type and
    // name exists, which is why each caller asserts on the result.
    kit::TCommitEdit *Field(const char *name) const
    {
        return panel->findChild<kit::TCommitEdit *>(QString::fromLatin1(name));
    }

    testkit::ScopedApp app;
    testkit::TPanelStage stage;
    TFmGridProp *panel;
    TLabelGrid *a;
    TLabelGrid *b;
};

} // namespace

TEST_F(GridPanel, FieldsCommitOnEverySelectedTable)
{
    using Get = std::function<int64_t(const TLabelGrid &)>;
    // Member-function pointers wrapped in std::function let each case name the property it reads
    // back from both tables.
    const Get border = &TLabelGrid::LineWidthBorder, inner = &TLabelGrid::LineWidthInner;
    const Get rows = &TLabelGrid::RowCnt, cols = &TLabelGrid::ColumnCnt;
    // For each case, text is typed or pasted into field and ended with key. When changes is set,
    // both tables must then hold value; otherwise each keeps its own value. shown is the field's
    // text afterwards.
    const struct Case {
        const char *field;
        const char *text; // none: tabbed through
        bool paste;
        int key;
        Get get;
        bool changes;
        int64_t value;
        const char *shown;
    } cases[] = {
        {"txtLineWidthBorder", nullptr, false, Qt::Key_Tab, border, false, 0, "0.5"},
        {"txtLineWidthBorder", "", false, Qt::Key_Return, border, true, 1000, ""},
        {"txtLineWidthBorder", "0.3", false, Qt::Key_Tab, border, true, 3000, "0.3"},
        {"txtLineWidthInner", "abc", true, Qt::Key_Return, inner, true, 1000, "abc"},
        {"txtLineWidthInner", "0", false, Qt::Key_Return, inner, true, 0, "0"},
        {"txtRowCnt", "", false, Qt::Key_Return, rows, true, 1, "1"},
        {"txtRowCnt", "0", false, Qt::Key_Return, rows, true, 1, "1"},
        {"txtRowCnt", "-5", false, Qt::Key_Tab, rows, true, 1, "1"},
        {"txtRowCnt", "99999", false, Qt::Key_Return, rows, true, 1000, "1000"},
        {"txtRowCnt", "4", false, Qt::Key_Return, rows, true, 4, "4"},
        {"txtColumnCnt", "2", false, Qt::Key_Tab, cols, true, 2, "2"},
        {"txtColumnCnt", nullptr, false, Qt::Key_Tab, cols, false, 0, "3"},
    };
    // Line widths are stored at 10000 per millimetre. The tab-through border shows 5000 as "0.5",
    // and "0.3" commits 3000. An empty or pasted unreadable width commits 1000. Row counts clamp
    // to 1..1000, so "", "0" and "-5" all give 1 and "99999" gives 1000.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.text ? c.text : "(tab)"));
        // Every case starts from the same values on both tables, so one case's commit cannot leak
        // into the next.
        for (TLabelGrid *t : {a, b}) {
            t->SetLineWidthBorder(5000);
            t->SetLineWidthInner(2000);
            t->SetRowCnt(3);
            t->SetColumnCnt(3);
        }
        // b gets 5 rows while a has 3, so a commit is visible on both and a non-commit keeps their
        // different counts.
        b->SetRowCnt(5);
        // The values before typing are what both tables must still hold when the case expects no
        // change.
        const int64_t before[] = {c.get(*a), c.get(*b)};
        // Selecting again after the reset makes the panel show the fresh values before the field
        // is read.
        stage.Select({a, b});
        kit::TCommitEdit *field = Field(c.field);
        ASSERT_TRUE(field);
        (c.paste ? testkit::PasteInto : testkit::TypeInto)(field, c.text, c.key);
        EXPECT_EQ(c.get(*a), c.changes ? c.value : before[0]);
        EXPECT_EQ(c.get(*b), c.changes ? c.value : before[1]);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(GridPanel, PlusAndMinusGiveEveryTableTheShownCountStepped)
{
    stage.Select({a});
    ASSERT_EQ(a->ColumnCnt(), 3);
    // Decrementing from 3 gives 2, then 1, then stays at 1, so a count never goes below one.
    for (int want : {2, 1, 1}) {
        panel->btColDec->click();
        EXPECT_EQ(a->ColumnCnt(), want);
        EXPECT_EQ(panel->txtColumnCnt->text(), QString::number(want));
    }
    // From 1, a single increment gives 2.
    panel->btColInc->click();
    EXPECT_EQ(a->ColumnCnt(), 2);

    // Tables of 3 and 5 rows, the one of 3 shown: both get 4.
    a->SetRowCnt(3);
    b->SetRowCnt(5);
    stage.Select({a, b});
    // The step is applied to the shown count and the result is given to every table: 3 + 1 = 4 for
    // both, not 6 for b.
    panel->btRowInc->click();
    EXPECT_EQ(a->RowCnt(), 4);
    EXPECT_EQ(b->RowCnt(), 4);
    panel->btRowDec->click();
    EXPECT_EQ(a->RowCnt(), 3);
    EXPECT_EQ(b->RowCnt(), 3);
    // a locked table keeps its count; the buttons stay usable
    b->SetIsLock(true);
    stage.Select({a, b});
    EXPECT_TRUE(panel->btRowInc->isEnabled());
    // The unlocked table goes from 3 to 4 and the locked one keeps 3, although the button stays
    // enabled.
    panel->btRowInc->click();
    EXPECT_EQ(a->RowCnt(), 4);
    EXPECT_EQ(b->RowCnt(), 3);
}

TEST_F(GridPanel, ListsOfHeightsAndWidths)
{
    QStringList seen;
    // Reported exceptions are collected here instead of being shown, so the test can count them.
    plat::SetExceptionHandler([&](const Exception &e) { seen << e.Message(); });
    // Three heights give 3 rows, and their sum 5 + 6 + 7 = 18 mm becomes the height 180000, shown
    // as "18.00".
    testkit::TypeInto(Field("txtRowHeights"), "5,6,7", Qt::Key_Return);
    for (TLabelGrid *t : {a, b}) {
        EXPECT_EQ(t->RowCnt(), 3);
        EXPECT_EQ(t->RowHeights(), QStringLiteral("5,6,7"));
        EXPECT_EQ(t->Height(), 180000);
    }
    EXPECT_EQ(panel->txtHeight->text(), QStringLiteral("18.00"));
    EXPECT_EQ(panel->txtRowCnt->text(), QStringLiteral("3"));
    // A ";" separator is read as well: two columns of 4 + 6 = 10 mm give width 100000.
    testkit::TypeInto(Field("txtColumnWidths"), "4;6", Qt::Key_Tab);
    for (TLabelGrid *t : {a, b}) {
        EXPECT_EQ(t->ColumnCnt(), 2);
        EXPECT_EQ(t->Width(), 100000);
    }
    EXPECT_TRUE(seen.isEmpty());
    // A list the table cannot read: said so, nothing changes, the text stays.
    testkit::TypeInto(Field("txtRowHeights"), "5,x", Qt::Key_Return);
    // Exactly one message is reported for the unreadable list, and both tables keep their previous
    // heights.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(a->RowHeights(), QStringLiteral("5,6,7"));
    EXPECT_EQ(b->RowHeights(), QStringLiteral("5,6,7"));
    EXPECT_EQ(Field("txtRowHeights")->text(), QStringLiteral("5,x"));
    // The handler is reset before the test ends so later tests report errors normally.
    plat::SetExceptionHandler(nullptr);

    // Equal rows and columns keep the box.
    panel->btRowEqual->click();
    // The 18 mm height is split over 3 rows, so each row gets 6.
    EXPECT_EQ(a->RowHeights(), QStringLiteral("6,6,6"));
    EXPECT_EQ(panel->txtRowHeights->text(), QStringLiteral("6,6,6"));
    panel->btColumnEqual->click();
    // The 10 mm width over 2 columns gives 5 each.
    EXPECT_EQ(b->ColumnWidths(), QStringLiteral("5,5"));
}

TEST_F(GridPanel, BorderBoxesAndLockRule)
{
    // Each border box is paired with the getter of the table line it sets.
    const struct {
        QCheckBox *box;
        std::function<bool(const TLabelGrid &)> get;
    } boxes[] = {{panel->ckHasTop, &TLabelGrid::HasTopLine},
                 {panel->ckHasBottom, &TLabelGrid::HasBottomLine},
                 {panel->ckHasLeft, &TLabelGrid::HasLeftLine},
                 {panel->ckHasRight, &TLabelGrid::HasRightLine}};
    for (const auto &r : boxes) {
        SCOPED_TRACE(r.box->objectName().toStdString());
        // Each box starts checked, and one click clears that line on both selected tables.
        EXPECT_TRUE(r.box->isChecked());
        r.box->click();
        EXPECT_FALSE(r.get(*a));
        EXPECT_FALSE(r.get(*b));
    }
    a->SetIsLock(true);
    stage.Select({a});
    // With the only selected table locked, the millimetre fields, line widths, counts, lists,
    // border boxes and equal buttons are all disabled.
    for (const char *n : {"txtLeft", "txtTop", "txtWidth", "txtHeight", "txtLineWidthBorder", "txtLineWidthInner",
                          "txtRowCnt", "txtColumnCnt", "txtRowHeights", "txtColumnWidths", "ckHasTop", "ckHasBottom",
                          "ckHasLeft", "ckHasRight", "btRowEqual", "btColumnEqual"})
        EXPECT_FALSE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    // The dot fields, the lock box and the plus and minus buttons stay enabled, since those
    // buttons pass over locked tables.
    for (const char *n : {"txtLeft1", "txtTop1", "txtWidth1", "txtHeight1", "Check_IsLock", "btRowInc", "btRowDec",
                          "btColInc", "btColDec"})
        EXPECT_TRUE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
}

TEST_F(GridPanel, CaptionsFollowTheLanguage)
{
    // Before any language file is loaded, captions are the built-in texts.
    EXPECT_EQ(panel->grp2->title(), QString::fromUtf8("其它"));
    ASSERT_TRUE(GLang()->LoadFile(app.DataPath() + QStringLiteral("Language/english.txt")));
    // Loading a file alone changes nothing on screen; UpdateAllForms re-reads the captions of open
    // forms.
    kit::UpdateAllForms();
    EXPECT_EQ(panel->grp1->title(), QStringLiteral("Position and size"));
    EXPECT_EQ(panel->lab5->text(), QStringLiteral("Border line (mm)"));
    EXPECT_EQ(panel->ckHasRight->text(), QStringLiteral("Right border"));
    EXPECT_EQ(panel->btColumnEqual->text(), QStringLiteral("Equal columns"));
}
