#pragma once
// The settings of scan-and-print: the parameter that receives each code, the
// copies, prefix and suffix, the serial port, the scan log, the required
// code length and the batch size. They are the label's TLabelScanSet.

#include "automation/scan/UScanSetBase.h"

class QLineEdit;
class TLabelScanSet;

class TFmScanSet : public TFmScanSetBase {
    Q_OBJECT
public:
    explicit TFmScanSet(QWidget *parent = nullptr);

    // Keeps both and fills the controls from the record.
    void SetData(TLabelScanSet *aLabelScanSet, TLabelPrint *aLabelPrint);
    void ReadSetting();
    void UpdateMsg();

    TLabelScanSet *aSet = nullptr;

    QLabel *lbParaName = nullptr;
    QLineEdit *txtParaName = nullptr;
    QPushButton *ActionSelectPara = nullptr;
    QLabel *lbPrefix = nullptr;
    QLineEdit *txtPrefix = nullptr;
    QLabel *lbSuffix = nullptr;
    QLineEdit *txtSuffix = nullptr;
    QCheckBox *ckIsSave = nullptr;
    QLabel *lbFileName = nullptr;
    QLineEdit *txtFileName = nullptr;
    QPushButton *ActionSelectFile = nullptr;
    QPushButton *ActionClearFile = nullptr;
    QLabel *lbLen = nullptr;
    QSpinBox *Edit_Len = nullptr;
    QLabel *Label_BatchCnt = nullptr;
    QSpinBox *Edit_BatchCnt = nullptr;

    void ActionSelectParaExecute();
    void ActionSelectFileExecute();
    void ActionClearFileExecute();

protected:
    void SaveSetting() override;

private:
    QString sMsgFileType;
};
