// The property panels in the main window: made once, docked, shown for the
// selection's class, captioned, cleared when the document is replaced.
#include "designer/surface/ULabelDesign.h"
#include "designer/ListKit.h"
#include "designer/MainWindowKit.h"
#include "designer/UMainDesign.h"
#include "designer/panels/UBar1DProp.h"
#include "designer/panels/UGridProp.h"
#include "designer/panels/UPaperProp.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UPropBase.h"
#include "designer/panels/UTextProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelText.h"
#include "label/document/ULabelRecords.h"
#include "platform/PlatformUi.h"
#include "designer/panels/PanelKit.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QDockWidget>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture: each test gets a freshly shown main window on the scoped app's data folder, started
// with an empty argument list. Every message box it raises is answered No.
class MainPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = testkit::ShowMainWindow(app.DataPath());
        w->StartUp({});
    }
    // Resetting here closes the window while the scoped app and the message-box stub still exist,
    // so nothing in its teardown reaches a real dialog.
    void TearDown() override { w.reset(); }
    // Looks the action up by its object name and fires it as a menu click would, so the window's
    // own handlers do the work.
    void Trigger(const char *name) { w->Action(QString::fromLatin1(name))->trigger(); }
    // Finds the dock's panel holder by its object name, spelled as it stands. findChild returns
    // nullptr when there is none, which the tests check with ASSERT_TRUE(Holder()).
    TPropHolder *Holder() const { return w->findChild<TPropHolder *>(QStringLiteral("panelHoder")); }

    testkit::ScopedApp app;
    // Every box is answered No. The save question that ActionNew can raise after an edit is
    // therefore declined rather than left waiting for a click.
    testkit::ScopedMessageBoxes boxes{plat::idNo};
    // Declared last, so the window is destroyed before the message-box stub and the app.
    std::unique_ptr<TFmMainDesign> w;
};

} // namespace

TEST_F(MainPanels, ATextItemShowsTheTextPanelAndNewLetsGoOfIt)
{
    // The panel set is copied once; the panel pointers in it stay valid for the window's life, and
    // the checks below go through them.
    const TDesignPanels panels = w->Designer()->Panels();
    auto *text = qobject_cast<TFmTextProp *>(panels.FmText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->OwnerDesigner(), w->Designer());
    ASSERT_TRUE(Holder());
    // The panel is made at startup and already sits on a page of the holder before any item
    // exists.
    EXPECT_TRUE(Holder()->PageOf(text));

    // Adding a text makes the new item current. The holder then brings the text panel to the front
    // and takes the text caption.
    Trigger("ActionAddText");
    TLabelItem *item = w->LabelPrint()->CurPrintItem;
    ASSERT_TRUE(item);
    EXPECT_EQ(Holder()->CurrentPanel(), text);
    EXPECT_EQ(Holder()->windowTitle(), w->Designer()->sMsgPropText);
    EXPECT_EQ(text->OwnerObj(), item);
    // The flag is cleared first, so the check below shows that the panel edit itself marked the
    // document.
    w->LabelPrint()->IsModified = false;
    text->txtLeft->setFocus();
    text->txtLeft->selectAll();
    // Text replaces the selected field contents: 7.5 mm is stored at 10000 units per mm, so the
    // item's left becomes 75000.
    QTest::keyClicks(text->txtLeft, "7.5");
    QTest::keyClick(text->txtLeft, Qt::Key_Return);
    EXPECT_EQ(item->Left(), 75000);
    // the change counts: closing asks to save it
    EXPECT_TRUE(w->LabelPrint()->IsModified);

    // New replaces the document: the panel holds nothing of the old one, and
    // an edit that reaches it then touches nothing.
    text->txtTop->setFocus();
    // "3" is typed without Return, so an uncommitted edit is still in the field when the document
    // is replaced.
    QTest::keyClicks(text->txtTop, "3");
    Trigger("ActionNew");
    // After New the panel owns nothing; the old item is gone with the old document.
    EXPECT_EQ(text->OwnerObj(), nullptr);
    // Return now commits the pending "3", and the bold button and UpdateShow run, all with no
    // owner. The test only needs these to finish without touching the freed item.
    QTest::keyClick(text->txtTop, Qt::Key_Return);
    text->btBold->click();
    text->UpdateShow();
    // With nothing current in the new document, the holder shows some other panel.
    EXPECT_NE(Holder()->CurrentPanel(), text);
}

TEST_F(MainPanels, NothingCurrentShowsThePagePanelWithThePrinters)
{
    auto *page = qobject_cast<TFmPaperProp *>(w->Designer()->Panels().FmPaper);
    ASSERT_TRUE(page);
    EXPECT_EQ(Holder()->CurrentPanel(), page);
    EXPECT_EQ(Holder()->windowTitle(), w->Designer()->sMsgPropPaper);
    // With nothing selected, the page panel's owner is the document itself, not an item.
    EXPECT_EQ(page->OwnerObj(), w->LabelPrint());
    // the default printer, then every installed one ("PDF" at least)
    ASSERT_GE(page->cbPrinter->count(), 2);
    EXPECT_EQ(page->cbPrinter->itemText(0), GLang()->sMsgDefaultPrinter);
    EXPECT_GE(page->cbPrinter->findText(kPdfPrinterName), 1);
    EXPECT_EQ(page->txtWidth->text(), PanelMm(w->LabelPrint()->Width()));
    // A margin typed there reaches the main window's zoom.
    page->txtLeft->setFocus();
    page->txtLeft->selectAll();
    // 5 mm typed into the left margin becomes 50000 once Return commits it.
    QTest::keyClicks(page->txtLeft, "5");
    QTest::keyClick(page->txtLeft, Qt::Key_Return);
    // qWait lets the posted zoom request run before the document is read.
    QTest::qWait(1);
    EXPECT_EQ(w->LabelPrint()->Left(), 50000);
    // New keeps the page panel on the new document.
    Trigger("ActionNew");
    // The panel stays in front after New, now owning the new document; LabelPrint() is read again
    // after the trigger.
    EXPECT_EQ(page->OwnerObj(), w->LabelPrint());
}

TEST_F(MainPanels, ATableShowsTheTablePanel)
{
    TFmPropBase *grid = w->Designer()->Panels().FmGrid;
    ASSERT_TRUE(grid);
    EXPECT_TRUE(Holder()->PageOf(grid));
    Trigger("ActionAddGrid");
    EXPECT_EQ(Holder()->CurrentPanel(), grid);
    EXPECT_EQ(Holder()->windowTitle(), w->Designer()->sMsgPropGrid);
    // The grid panel's item owner is exactly the print item that was just added and made current.
    EXPECT_EQ(grid->OwnerItem(), w->LabelPrint()->CurPrintItem);
}

TEST_F(MainPanels, EveryPanelFitsTheDockInEveryLanguage)
{
    // One event-loop turn lets the dock finish its layout before widths are read.
    QTest::qWait(1);
    EXPECT_EQ(Holder()->width(), 346);
    const TDesignPanels panels = w->Designer()->Panels();
    // the room a panel has: the viewport of the page shown (the others are laid out alike)
    const int room = Holder()->PageOf(Holder()->CurrentPanel())->viewport()->width();
    EXPECT_GT(room, 300);
    // Each language file is loaded in turn and every form retitled, because a longer caption in
    // one language can widen a panel.
    for (const char *file : {"chinese.txt", "english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"}) {
        ASSERT_TRUE(GLang()->LoadFile(app.DataPath() + QStringLiteral("Language/") + QString::fromLatin1(file)));
        kit::UpdateAllForms();
        // kDesignPanelSlots holds pointers to members of TDesignPanels; .* reads each panel from
        // the copy taken above.
        for (auto slot : kDesignPanelSlots) {
            TFmPropBase *panel = panels.*slot;
            // A slot with no panel is skipped rather than failing the test.
            if (!panel)
                continue;
            ASSERT_TRUE(Holder()->PageOf(panel));
            // nothing of the panel is cut off at the right
            EXPECT_LE(panel->minimumSizeHint().width(), room)
                << file << " " << panel->objectName().toStdString();
        }
    }
}

// Whatever moves or sizes the current item (a field of its panel, a key on
// the surface, a command, a new value of its content), the position group
// shows the box the item has then, in millimetres and in dots.
TEST_F(MainPanels, ThePositionGroupShowsTheBoxAfterEveryChange)
{
    // Returns an AssertionResult, so a failure names the field and both values instead of just
    // reporting false.
    const auto shows = [&]() -> ::testing::AssertionResult {
        TLabelItem *item = w->LabelPrint()->CurPrintItem;
        auto *panel = dynamic_cast<TFmItemPropBase *>(Holder()->CurrentPanel());
        // The check only makes sense when an item panel owned by the current item is in front;
        // anything else fails at once.
        if (!item || !panel || panel->OwnerObj() != item)
            return ::testing::AssertionFailure() << "the current item's panel is not in front";
        const int dpi = w->LabelPrint()->DPI();
        const struct {
            QLineEdit *mm, *dots;
            Length v;
        } rows[] = {{panel->txtLeft, panel->txtLeft1, item->Left()},
                    {panel->txtTop, panel->txtTop1, item->Top()},
                    {panel->txtWidth, panel->txtWidth1, item->Width()},
                    {panel->txtHeight, panel->txtHeight1, item->Height()}};
        // Each row compares the millimetre field (PanelMm2, two decimals) and the dot field
        // (length converted at the document's dpi) with the item's live geometry.
        for (const auto &r : rows)
            if (r.mm->text() != PanelMm2(r.v) || r.dots->text() != QString::number(PanelLengthToDots(r.v, dpi)))
                return ::testing::AssertionFailure() << r.mm->objectName().toStdString() << " shows "
                                                     << r.mm->text().toStdString() << " / " << r.dots->text().toStdString()
                                                     << ", the item has " << PanelMm2(r.v).toStdString();
        return ::testing::AssertionSuccess();
    };
    // A generic lambda: the typed null pointer only picks T, and dynamic_cast yields null when the
    // front panel is of another type.
    const auto panel = [&]<class T>(T *) { return dynamic_cast<T *>(Holder()->CurrentPanel()); };

    // A table of 2 x 2 whose columns become 12 and 20 mm: 32 mm wide.
    Trigger("ActionAddGrid");
    auto *grid = panel((TFmGridProp *)nullptr);
    ASSERT_TRUE(grid);
    // Rows, then columns, then widths: the two widths 12 and 20 add to 32 mm, shown as "32.00".
    testkit::TypeInto(grid->txtRowCnt, "2", Qt::Key_Return);
    testkit::TypeInto(grid->txtColumnCnt, "2", Qt::Key_Return);
    testkit::TypeInto(grid->txtColumnWidths, "12,20", Qt::Key_Return);
    auto *table = dynamic_cast<TLabelGrid *>(w->LabelPrint()->CurPrintItem);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Width(), 32 * kLengthPerMm);
    EXPECT_EQ(grid->txtWidth->text(), QStringLiteral("32.00"));
    EXPECT_TRUE(shows());

    // Read again on each call, because the panel in front changes when a step adds a text.
    const auto textPanel = [&] { return dynamic_cast<TFmItemPropBase *>(Holder()->CurrentPanel()); };
    // setup (when given) makes the item current; act moves or sizes it
    const struct Step {
        const char *what;
        std::function<void()> setup, act;
    } steps[] = {
        {"three column widths", {}, [&] { testkit::TypeInto(grid->txtColumnWidths, "4,6,8", Qt::Key_Return); }},
        {"row heights", {}, [&] { testkit::TypeInto(grid->txtRowHeights, "5,6", Qt::Key_Return); }},
        {"a column more", {}, [&] { grid->btColInc->click(); }},
        {"the arrow key", {}, [&] { QTest::keyClick(w->Designer(), Qt::Key_Right); }},
        {"Alt+arrow", {}, [&] { QTest::keyClick(w->Designer(), Qt::Key_Down, Qt::AltModifier); }},
        {"Ctrl+arrow", {}, [&] { QTest::keyClick(w->Designer(), Qt::Key_Right, Qt::ControlModifier); }},
        {"undo", {}, [&] { QTest::keyClick(w->Designer(), Qt::Key_Z, Qt::ControlModifier); }},
        {"redo", {}, [&] { QTest::keyClick(w->Designer(), Qt::Key_R, Qt::ControlModifier); }},
        {"Edit > Move Left", {}, [&] { Trigger("ActionLeft"); }},
        {"centre on the label", {}, [&] { Trigger("ActionMiddleH"); }},
        {"a barcode turned a quarter", [&] { Trigger("ActionAddBar"); },
         [&] {
             auto *bar = panel((TFmBar1DProp *)nullptr);
             ASSERT_TRUE(bar);
             // Choosing the second rotation entry turns the barcode a quarter, which swaps its
             // width and height.
             testkit::Choose(bar->cbRotate, 1);
         }},
        {"a text's font height", [&] { Trigger("ActionAddText"); },
         [&] {
             ASSERT_TRUE(textPanel());
             testkit::TypeInto(textPanel()->findChild<QLineEdit *>(QStringLiteral("txtFontHeight")), "9",
                               Qt::Key_Return);
         }},
        {"a new value of the text's parameter",
         [&] {
             auto *text = dynamic_cast<TLabelText *>(w->LabelPrint()->CurPrintItem);
             ASSERT_TRUE(text);
             // Parameter P starts at "1" and the text shows it through [#%P%#]. RefreshValues
             // recomputes the content, so the box recorded as "before" already has the short
             // value.
             w->LabelPrint()->Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("P"), QStringLiteral("1")));
             text->SetText(QStringLiteral("[#%P%#]"));
             w->RefreshValues();
         },
         [&] {
             // Changing only the parameter's value and refreshing widens the text, which is the
             // content-driven resize this step checks.
             w->LabelPrint()->Paras().back()->Value = QStringLiteral("a much longer value");
             w->RefreshValues();
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // An empty std::function is false, so steps without setup keep the item left current by
        // the previous step.
        if (step.setup)
            step.setup();
        const TLabelItem *item = w->LabelPrint()->CurPrintItem;
        ASSERT_TRUE(item);
        const std::array<Length, 4> before{item->Left(), item->Top(), item->Width(), item->Height()};
        step.act();
        // The current item is read again rather than kept, since act may leave a different object
        // current.
        item = w->LabelPrint()->CurPrintItem;
        // every step moves or sizes the item it works on
        EXPECT_NE((std::array<Length, 4>{item->Left(), item->Top(), item->Width(), item->Height()}), before);
        EXPECT_TRUE(shows());
    }
}
