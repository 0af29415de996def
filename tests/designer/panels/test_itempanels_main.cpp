// The barcode, shape, picture and PDF panels in the main window: each item
// class brings its own panel to the dock with its caption, filled for the item,
// and the panel fits the dock.
#include "designer/panels/UBar1DProp.h"
#include "designer/panels/UBar2DProp.h"
#include "designer/panels/UConvertProp.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/panels/ULineProp.h"
#include "designer/UMainDesign.h"
#include "designer/panels/UPdfProp.h"
#include "designer/panels/UPicProp.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UPropBase.h"
#include "designer/panels/URectProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/test_pic_kit.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

TEST(MainItemPanels, EachItemShowsItsPanelInTheDock)
{
    // Under xvfb-run with BARLABEL_PANEL_SHOTS=<folder> the main window is
    // saved with each kind of item selected.
    testkit::ScopedApp app;
    // Message boxes are set up with plat::idNo as their answer for the whole test.
    testkit::ScopedMessageBoxes boxes{plat::idNo};
    // PDF output goes to the data path at 300 dpi, and the PDF printer is selected before the
    // window starts.
    TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 300);
    Printer().SelectPrinter(kPdfPrinterName);
    TFmMainDesign w;
    // A fixed window size keeps the dock width, checked below as 346, the same from run to run.
    w.resize(1264, 781);
    w.show();
    QApplication::setActiveWindow(&w);
    w.StartUp({});
    // The holder is looked up by its object name exactly as spelled.
    auto *holder = w.findChild<TPropHolder *>(QStringLiteral("panelHoder"));
    ASSERT_TRUE(holder);
    TLabelDesign *surface = w.Designer();
    const TDesignPanels panels = surface->Panels();
    TLabelPrint *doc = w.LabelPrint();

    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("p.pdf"));
    // The PDF item needs a real file: a 40 by 20 page written into a temporary folder that
    // QTemporaryDir removes at the end of the test.
    pickit::WriteFile(pdfFile, pickit::CornerPdf(40, 20));

    // Action names the window action that adds the item. When it is null, the item is built and
    // added by the loop itself. Caption refers to the designer's own message string, which is
    // compared with the dock title.
    const struct {
        const char *Action; // none: the item is added here
        const char *Class;
        TFmPropBase *Panel;
        const QString &Caption;
    } cases[] = {
        {"ActionAddBar", "TLabelBar1D", panels.FmBar, surface->sMsgPropBarcode},
        {"ActionAdd2D", "TLabelBar2D", panels.FmBar2D, surface->sMsgProp2D},
        {"ActionAddLine", "TLabelLine", panels.FmLine, surface->sMsgPropLine},
        {"ActionAddRect", "TLabelRect", panels.FmRect, surface->sMsgPropShape},
        {"ActionAddCovert", "TLabelConvert", panels.FmConvert, surface->sMsgPropReverse},
        {nullptr, "TLabelPic", panels.FmPic, surface->sMsgPropImage},
        {nullptr, "TLabelPdf", panels.FmPdf, surface->sMsgPropPdf},
    };
    const QString shots = qEnvironmentVariable("BARLABEL_PANEL_SHOTS");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Class);
        ASSERT_TRUE(c.Panel);
        if (c.Action) {
            w.Action(QString::fromLatin1(c.Action))->trigger();
        } else if (QLatin1String(c.Class) == QLatin1String("TLabelPic")) {
            // The picture is given a 400 by 200 image, and SyncWidth is called before the document
            // takes ownership of the item.
            auto pic = std::make_unique<TLabelPic>(doc);
            pic->SetPicture(pickit::CornerImage(400, 200));
            pic->SyncWidth();
            doc->AddItem(std::move(pic));
        } else {
            auto pdf = std::make_unique<TLabelPdf>(doc);
            pdf->LoadImageFromFile(pdfFile);
            pdf->SyncWidth();
            doc->AddItem(std::move(pdf));
        }
        // Redrawing and updating the editor makes the dock pick the panel for the document's
        // current item.
        surface->Invalidate();
        surface->UpdateEditor();
        // The newly added item must be the current one, and the panel must be shown in the dock
        // and filled for it.
        TLabelItem *item = doc->CurPrintItem;
        ASSERT_TRUE(item);
        EXPECT_STREQ(item->ClassName(), c.Class);
        EXPECT_EQ(holder->CurrentPanel(), c.Panel);
        EXPECT_EQ(holder->windowTitle(), c.Caption);
        EXPECT_EQ(c.Panel->OwnerItem(), item);
        auto *left = c.Panel->findChild<TVecCurrenceEdit *>(QStringLiteral("txtLeft"));
        ASSERT_TRUE(left);
        // The panel's Left field shows the item's position in the two-decimal millimetre format.
        EXPECT_EQ(left->text(), PanelMm2(item->Left()));
        // nothing of the panel is cut off at the right of the dock
        QApplication::processEvents();
        EXPECT_EQ(holder->width(), 346);
        // The panel's smallest useful width must fit inside the viewport of its page in the
        // holder.
        EXPECT_LE(c.Panel->minimumSizeHint().width(), holder->PageOf(c.Panel)->viewport()->width());
        if (!shots.isEmpty()) {
            // The short wait lets the window repaint before it is grabbed into one PNG per item
            // class.
            QTest::qWait(50);
            w.grab().save(QDir(shots).filePath(QString::fromLatin1(c.Class) + QStringLiteral(".png")));
        }
    }
}
