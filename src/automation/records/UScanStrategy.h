#pragma once
// How a scanned code is split into parameters: the switch, the number of
// parts, the split by separator or by lengths, and the parts (length and the
// parameter receiving each), edited in place. Written to the label's strategy
// only on Save.

#include "automation/kit/UMemData.h"
#include "automation/kit/UVoskForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolBar;
class TLabelPrint;
class TLabelScanStrategy;
class TVecIntegerEdit;

class TFmScanStrategy : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmScanStrategy(QWidget *parent = nullptr);
    void SetData(TLabelScanStrategy *aaLabelScanStrategy, TLabelPrint *aaLabelPrint);
    void UpdateMsg();

    void ReadSetting();
    void SaveSetting();
    void ActionAddExecute();
    void ActionDeleteExecute();
    void ActionSaveExecute();
    void ActionCancelExecute();

    QCheckBox *Check_Enable;
    QLabel *Label_DivideCnt;
    QLabel *Label_DivideStyle;
    QLabel *Label_DivideSeparator;
    TVecIntegerEdit *Edit_DivideCnt;
    QComboBox *Combo_DivideStyle;
    QComboBox *Combo_DivideSeparator;
    TMemData *memItem;
    TMemGrid *grid;
    QAction *ActionAdd;
    QAction *ActionDelete;
    QAction *ActionSave;
    QAction *ActionCancel;

private:
    TLabelScanStrategy *m_LabelScanStrategy = nullptr;
    TLabelPrint *m_LabelPrint = nullptr;
    QStringList FParaNames;
};
