#pragma once
// The row dialog of the expression list: name, function and the argument
// (a text with placeholders), with the resolved argument and the function's
// result computed on every change.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"
#include "label/ULabelRecords.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TInsertButtons;
class TLabelPrint;
class TPreviewPanel;

// A fixed list of names with remarks beside them, in a drop-down that shows
// both (the names of the expression functions and of the check actions).
void FillNameRemarkCombo(QComboBox *combo, const QStringList &names, const QStringList &remarks);

class TFmLabelExpEdit : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmLabelExpEdit(QWidget *parent = nullptr);
    ~TFmLabelExpEdit() override;
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    // The functions: "CheckSum_Mod10", "KeskCheckSum", "KeskEncode",
    // "KeskDecode", "CheckSum_Mod34", and their remarks.
    static const QStringList &FunctionNames();
    static const QStringList &FunctionRemarks();

    void txtTextPropertiesChange();
    void cxDBLookupComboBox1Exit();
    void ButtonOKClick();
    void ButtonCancelClick();

    QLabel *LabelName;
    QLabel *LabelCacuAction;
    QLabel *LabelParaA;
    QLineEdit *txtName;
    QComboBox *cxDBLookupComboBox1;
    QPlainTextEdit *txtText;
    TPreviewPanel *panelValue;
    QLabel *labelExpValue;
    TInsertButtons *insertButtons;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    void done(int r) override;

private:
    // The function the row has now: the list's choice, or the stored name
    // when the list shows none.
    QString CurrentAction() const;
    void Recompute();

    std::unique_ptr<TLabelExp> mLabelExp;
    TLabelPrint *m_LabelPrint = nullptr;
    TMemData *m_DataSet = nullptr;
    TFieldBinder FBinder;
};
