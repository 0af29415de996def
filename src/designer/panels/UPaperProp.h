#pragma once
// The label page panel, shown in the dock while no item is current: the open
// document's paper size, label size and margins in millimetres and printer
// dots, the labels across and down with their gaps, the printer and its
// resolution, each taking effect when its field commits (Enter, or leaving it
// after an edit), and a button to the full page setup.

#include "designer/panels/UPropBase.h"
#include "platform/PlatformUnits.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TLangSection;
class TVecCurrenceEdit;
class TVecIntegerEdit;
namespace kit {
class TCloseUpComboBox;
class TCommitEdit;
} // namespace kit

class TFmPaperProp : public TFmPropBase {
    Q_OBJECT
public:
    explicit TFmPaperProp(QWidget *parent = nullptr);

    // The document shown while the surface shows it, else none.
    TLabelPrint *OwnerObj() const;

    // The printer list: the default printer first, then every installed one
    // (until then it holds the default printer alone).
    void FillPrinters();

    void UpdateShow() override;
    void UpdateState() override;
    void UpdateMsg() override;

    // Dots of a Length at the document's resolution (Length / 10000 x dpi / 25.4, rounded).
    static int64_t PageDots(Length v, int dpi);

    // The commits (what Enter or leaving an edited field runs).
    void txtPaperWidthCommit();
    void txtPaperHeightCommit();
    void txtWidthCommit();
    void txtHeightCommit();
    void txtLeftCommit();
    void txtTopCommit();
    void txtColumnMarginCommit();
    void txtRowMarginCommit();
    void txtColumnCountCommit();
    void txtRowCountCommit();
    void txtWidth1Commit();
    void txtHeight1Commit();
    void txtLeft1Commit();
    void txtTop1Commit();
    void txtDPICommit();
    void cbPrinterCloseUp(int index);
    void btSyncDPIClick();
    void bt1Click();

    QGroupBox *grpPaperSize, *grpLabelSize, *grpLayout, *grpPrinter;
    QLabel *labPaperWidth, *labPaperHeight, *labLabelWidth, *labLabelHeight, *labLeft, *labTop, *labRow, *labCol,
        *labGapR, *labGapC, *labDPI;
    TVecCurrenceEdit *txtPaperWidth, *txtPaperHeight, *txtWidth, *txtHeight, *txtLeft, *txtTop;
    TVecCurrenceEdit *txtWidth1, *txtHeight1, *txtLeft1, *txtTop1;
    TVecIntegerEdit *txtRowCount, *txtColumnCount;
    TVecCurrenceEdit *txtRowMargin, *txtColumnMargin;
    kit::TCloseUpComboBox *cbPrinter;
    TVecIntegerEdit *txtDPI;
    QPushButton *btSyncDPI;
    QPushButton *bt1;

    // The fewest and most labels across or down, and the lowest resolution.
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 1000;
    static constexpr int kMinDPI = 48;
    // What a count or resolution field that holds no number stands for.
    static constexpr int kDefCount = 1;
    static constexpr int kDefDPI = 200;

private:
    // A millimetre field: a number is stored, anything else changes nothing;
    // whether it was stored.
    bool CommitMm(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length));
    // The label's size (the surface resizes) and its margins (the rulers move
    // and the zoom is applied again).
    void CommitSize(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length));
    void CommitMargin(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length));
    void CommitCount(TVecIntegerEdit *field, void (TLabelPrint::*set)(int));
    void CommitDots(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length));
    // The surface draws the label again and marks its rulers.
    void Refresh();
    void PostApplyZoom();
    // The printer of the list's entry becomes the program's; its resolution.
    int SelectListPrinter();
};
