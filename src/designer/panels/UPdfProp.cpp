/*
 * Extends the picture panel with two glyph buttons for a PDF item. ButtonFull goes into the
 * position group, and ButtonResetSize sits in a row of its own inserted into the panel layout.
 * Each button runs Commit with a lambda that acts only on a TLabelPdf. Both buttons are passed to
 * AddLockable.
 */
#include "designer/panels/UPdfProp.h"

#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/panels/UPanelControls.h"
#include "label/items/ULabelPdf.h"
#include "label/document/ULabelPrint.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFmPdfProp::TFmPdfProp(QWidget *parent) : TFmPicItemProp(parent)
{
    setObjectName(QStringLiteral("FmPdfProp"));
    // Created with grp1 as parent and then handed to AddToPositionGroup.
    ButtonFull = panel::GlyphButton("ButtonFull", kit::Icon(QStringLiteral("view-fullscreen")), grp1);
    ButtonFull->setToolTip(QStringLiteral("标签大小取PDF页面大小"));
    AddToPositionGroup(ButtonFull);
    ButtonResetSize = panel::GlyphButton("ButtonResetSize", kit::Icon(QStringLiteral("view-refresh")), this);
    ButtonResetSize->setToolTip(QStringLiteral("恢复PDF页面大小"));
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Moved into its own row widget so a stretch can hold it at the row's left edge.
    ButtonResetSize->setParent(row);
    h->addWidget(ButtonResetSize);
    h->addStretch();
    // Index 1 places the row second in the panel's layout.
    PanelLayout()->insertWidget(1, row);

    // The label becomes the page: one undo step that gives the label its old
    // size back with the item's place; the surface takes the new size.
    connect(ButtonFull, &QToolButton::clicked, this, kit::Guarded([this] {
                Commit(
                    [](TLabelPrint &doc, TLabelItem &item) {
                        // An item that is not a TLabelPdf, or a PDF without a page, leaves the
                        // document untouched.
                        auto *pdf = dynamic_cast<TLabelPdf *>(&item);
                        if (!pdf || !pdf->HasPage())
                            return;
                        // The size must be read before FitLabelToPage changes it, so SaveCurState
                        // receives the old size.
                        const TLabelPrint::TPageSize before = doc.PageSizeNow();
                        pdf->FitLabelToPage();
                        doc.SaveCurState(before);
                    },
                    acRefill | acRepaint);
                // The page panel is shown again after the commit, because its size fields still
                // hold the label's old size.
                if (TLabelDesign *designer = OwnerDesigner())
                    if (TFmPropBase *page = designer->Panels().FmPaper)
                        page->UpdateShow();
            }));
    connect(ButtonResetSize, &QToolButton::clicked, this, kit::Guarded([this] {
                Commit(
                    [](TLabelPrint &, TLabelItem &item) {
                        if (auto *pdf = dynamic_cast<TLabelPdf *>(&item))
                            pdf->ResetSizeToPage();
                    },
                    acRepaint);
            }));

    AddLockable({ButtonFull, ButtonResetSize});
    UpdateMsg();
}

void TFmPdfProp::MsgItem(const TLangSection &sec)
{
    // The base class's captions and hints are applied first, then the two hints of this panel.
    TFmPicItemProp::MsgItem(sec);
    sec.Hint(ButtonFull, "HintFitLabel", QStringLiteral("标签大小取PDF页面大小"));
    sec.Hint(ButtonResetSize, "HintResetSize", QStringLiteral("恢复PDF页面大小"));
}
