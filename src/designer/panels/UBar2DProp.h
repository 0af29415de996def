#pragma once
// The panel of a two-dimensional barcode item: the symbology, rotation and
// GS1 flag, and one page with the settings of the symbology shown (PDF417,
// Data Matrix, QR Code); the code pages are chosen in the code-page picker.

#include "designer/panels/UItemPropBase.h"

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;

class TFmBar2DProp : public TFmItemPropBase {
    Q_OBJECT
public:
    explicit TFmBar2DProp(QWidget *parent = nullptr);

    void UpdateState() override;

    QGroupBox *grp2;
    kit::TCloseUpComboBox *cb1;
    QLabel *lab5;
    kit::TCloseUpComboBox *cbRotate;
    QCheckBox *Check_IsGS1;
    // One page per symbology, in the order of cb1; the tabs are hidden.
    QStackedWidget *cxPageControl1;
    QWidget *cxTabPDF417, *cxTabDataMatrix, *cxTabQR;
    // PDF417.
    QGroupBox *gP417;
    QLabel *labPDFErrorCorrection, *labPDFCodePage, *labPDFCompactionMode;
    kit::TCloseUpComboBox *cmbPDFErrorCorrection;
    QLineEdit *txtPDFCodePage;
    QToolButton *bt1;
    kit::TCloseUpComboBox *cmbPDFCompactionMode;
    // Data Matrix.
    QGroupBox *gpDM;
    QLabel *labDMCodePage, *labDMSymbolSize, *labDMEncoding;
    QLineEdit *txtDMCodePage;
    QToolButton *bt2;
    kit::TCloseUpComboBox *cmbDMSymbolSize;
    kit::TCloseUpComboBox *cmbDMEncoding;
    // QR Code.
    QGroupBox *GroupBox2;
    QLabel *labQREncoding, *labQRErrorLevels;
    kit::TCloseUpComboBox *cmbQREncoding;
    kit::TCloseUpComboBox *cmbQRErrorLevels;

protected:
    void ShowItem(TLabelItem &item) override;
    void MsgItem(const TLangSection &sec) override;

private:
    // The code-page buttons: the picker, then the setter with the page chosen.
    void PickCodePage(void (TLabelPrint::*set)(int));
};
