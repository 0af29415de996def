#include "designer/UPanels.h"

#include "designer/UGridProp.h"
#include "designer/UPaperProp.h"
#include "designer/UPropBase.h"
#include "designer/UTextProp.h"

TDesignPanels CreatePanels(QWidget *owner)
{
    TDesignPanels p;
    // one line per panel, in the order of creation
    auto *paper = new TFmPaperProp(owner);
    paper->FillPrinters();
    p.FmPaper = paper;
    // p.FmBar: the one-dimensional barcode panel
    // p.FmBar2D: the two-dimensional barcode panel
    p.FmText = new TFmTextProp(owner);
    // p.FmPic: the picture panel
    // p.FmPdf: the PDF panel
    p.FmGrid = new TFmGridProp(owner);
    // p.FmLine: the line panel
    // p.FmRect: the shape panel
    // p.FmConvert: the inverted-block panel
    return p;
}

void DockPanels(const TDesignPanels &panels, TLabelDesign *designer, TPropHolder *holder)
{
    TFmPropBase *const order[] = {panels.FmPaper, panels.FmBar, panels.FmBar2D, panels.FmText,   panels.FmPic,
                                  panels.FmPdf,   panels.FmGrid, panels.FmLine, panels.FmRect, panels.FmConvert};
    for (TFmPropBase *panel : order) {
        if (!panel)
            continue;
        panel->SetOwnerDesigner(designer);
        if (holder)
            holder->AddPanel(panel);
    }
    if (designer)
        designer->SetPanels(panels);
}
