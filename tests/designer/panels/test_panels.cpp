// The property panels in the main window: made once, docked, shown for the
// selection's class, captioned, cleared when the document is replaced.
#include "designer/surface/ULabelDesign.h"
#include "designer/MainWindowKit.h"
#include "designer/UMainDesign.h"
#include "designer/panels/UPaperProp.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UPropBase.h"
#include "designer/panels/UTextProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MainPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = testkit::ShowMainWindow(app.DataPath());
        w->StartUp({});
    }
    void TearDown() override { w.reset(); }
    void Trigger(const char *name) { w->Action(QString::fromLatin1(name))->trigger(); }
    TPropHolder *Holder() const { return w->findChild<TPropHolder *>(QStringLiteral("panelHoder")); }

    testkit::ScopedApp app;
    testkit::ScopedMessageBoxes boxes{plat::idNo};
    std::unique_ptr<TFmMainDesign> w;
};

} // namespace

TEST_F(MainPanels, ATextItemShowsTheTextPanelAndNewLetsGoOfIt)
{
    const TDesignPanels panels = w->Designer()->Panels();
    auto *text = qobject_cast<TFmTextProp *>(panels.FmText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->OwnerDesigner(), w->Designer());
    ASSERT_TRUE(Holder());
    EXPECT_TRUE(Holder()->PageOf(text));

    Trigger("ActionAddText");
    TLabelItem *item = w->LabelPrint()->CurPrintItem;
    ASSERT_TRUE(item);
    EXPECT_EQ(Holder()->CurrentPanel(), text);
    EXPECT_EQ(Holder()->windowTitle(), w->Designer()->sMsgPropText);
    EXPECT_EQ(text->OwnerObj(), item);
    w->LabelPrint()->IsModified = false;
    text->txtLeft->setFocus();
    text->txtLeft->selectAll();
    QTest::keyClicks(text->txtLeft, "7.5");
    QTest::keyClick(text->txtLeft, Qt::Key_Return);
    EXPECT_EQ(item->Left(), 75000);
    // the change counts: closing asks to save it
    EXPECT_TRUE(w->LabelPrint()->IsModified);

    // New replaces the document: the panel holds nothing of the old one, and
    // an edit that reaches it then touches nothing.
    text->txtTop->setFocus();
    QTest::keyClicks(text->txtTop, "3");
    Trigger("ActionNew");
    EXPECT_EQ(text->OwnerObj(), nullptr);
    QTest::keyClick(text->txtTop, Qt::Key_Return);
    text->btBold->click();
    text->UpdateShow();
    EXPECT_NE(Holder()->CurrentPanel(), text);
}

TEST_F(MainPanels, NothingCurrentShowsThePagePanelWithThePrinters)
{
    auto *page = qobject_cast<TFmPaperProp *>(w->Designer()->Panels().FmPaper);
    ASSERT_TRUE(page);
    EXPECT_EQ(Holder()->CurrentPanel(), page);
    EXPECT_EQ(Holder()->windowTitle(), w->Designer()->sMsgPropPaper);
    EXPECT_EQ(page->OwnerObj(), w->LabelPrint());
    // the default printer, then every installed one ("PDF" at least)
    ASSERT_GE(page->cbPrinter->count(), 2);
    EXPECT_EQ(page->cbPrinter->itemText(0), GLang()->sMsgDefaultPrinter);
    EXPECT_GE(page->cbPrinter->findText(kPdfPrinterName), 1);
    EXPECT_EQ(page->txtWidth->text(), PanelMm(w->LabelPrint()->Width()));
    // A margin typed there reaches the main window's zoom.
    page->txtLeft->setFocus();
    page->txtLeft->selectAll();
    QTest::keyClicks(page->txtLeft, "5");
    QTest::keyClick(page->txtLeft, Qt::Key_Return);
    QTest::qWait(1);
    EXPECT_EQ(w->LabelPrint()->Left(), 50000);
    // New keeps the page panel on the new document.
    Trigger("ActionNew");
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
    EXPECT_EQ(grid->OwnerItem(), w->LabelPrint()->CurPrintItem);
}

TEST_F(MainPanels, EveryPanelFitsTheDockInEveryLanguage)
{
    QTest::qWait(1);
    EXPECT_EQ(Holder()->width(), 346);
    const TDesignPanels panels = w->Designer()->Panels();
    // the room a panel has: the viewport of the page shown (the others are laid out alike)
    const int room = Holder()->PageOf(Holder()->CurrentPanel())->viewport()->width();
    EXPECT_GT(room, 300);
    for (const char *file : {"chinese.txt", "english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"}) {
        ASSERT_TRUE(GLang()->LoadFile(app.DataPath() + QStringLiteral("Language/") + QString::fromLatin1(file)));
        kit::UpdateAllForms();
        for (auto slot : kDesignPanelSlots) {
            TFmPropBase *panel = panels.*slot;
            if (!panel)
                continue;
            ASSERT_TRUE(Holder()->PageOf(panel));
            // nothing of the panel is cut off at the right
            EXPECT_LE(panel->minimumSizeHint().width(), room)
                << file << " " << panel->objectName().toStdString();
        }
    }
}
