/*
 * Makes the property panels and wires them up. CreatePanels fills a TDesignPanels with ten new
 * panels parented to owner. DockPanels walks the same ten pointers in a fixed order, giving each
 * the design surface and adding it to the holder, and then hands the whole set to the surface.
 * DockPanels uses only the pointers it is given.
 */
#include "designer/panels/UPanels.h"

#include "designer/panels/UBar1DProp.h"
#include "designer/panels/UBar2DProp.h"
#include "designer/panels/UConvertProp.h"
#include "designer/panels/UGridProp.h"
#include "designer/panels/ULineProp.h"
#include "designer/panels/UPaperProp.h"
#include "designer/panels/UPdfProp.h"
#include "designer/panels/UPicProp.h"
#include "designer/panels/UPropBase.h"
#include "designer/panels/URectProp.h"
#include "designer/panels/UTextProp.h"

TDesignPanels CreatePanels(QWidget *owner)
{
    TDesignPanels p;
    // one line per panel, in the order of creation
    auto *paper = new TFmPaperProp(owner);
    // The page panel's printer list is filled as soon as the panel exists, before any docking.
    paper->FillPrinters();
    p.FmPaper = paper;
    p.FmBar = new TFmBar1DProp(owner);
    p.FmBar2D = new TFmBar2DProp(owner);
    p.FmText = new TFmTextProp(owner);
    p.FmPic = new TFmPicProp(owner);
    p.FmPdf = new TFmPdfProp(owner);
    p.FmGrid = new TFmGridProp(owner);
    p.FmLine = new TFmLineProp(owner);
    p.FmRect = new TFmRectProp(owner);
    p.FmConvert = new TFmConvertProp(owner);
    return p;
}

void DockPanels(const TDesignPanels &panels, TLabelDesign *designer, TPropHolder *holder)
{
    TFmPropBase *const order[] = {panels.FmPaper, panels.FmBar, panels.FmBar2D, panels.FmText,   panels.FmPic,
                                  panels.FmPdf,   panels.FmGrid, panels.FmLine, panels.FmRect, panels.FmConvert};
    for (TFmPropBase *panel : order) {
        // A null panel is skipped. With a null holder the panels still get the surface but are not
        // added, and with a null designer SetPanels is not called.
        if (!panel)
            continue;
        panel->SetOwnerDesigner(designer);
        if (holder)
            holder->AddPanel(panel);
    }
    if (designer)
        designer->SetPanels(panels);
}
