#pragma once
// The row dialog of the expression list: name, function and the argument
// (a text with placeholders), with the resolved argument and the function's
// result computed on every change.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelRecords.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A fixed list of names with remarks beside them, in a drop-down that shows
// both (the names of the expression functions and of the check actions).
void FillNameRemarkCombo(QComboBox *combo, const QStringList &names, const QStringList &remarks);

class TFmLabelExpEdit : public TTemplateRowForm {
    Q_OBJECT
public:
    explicit TFmLabelExpEdit(QWidget *parent = nullptr);
    ~TFmLabelExpEdit() override;
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    // The functions: "CheckSum_Mod10", "KeskCheckSum", "KeskEncode",
    // "KeskDecode", "CheckSum_Mod34", and their remarks.
    static const QStringList &FunctionNames();
    static const QStringList &FunctionRemarks();

    void txtTextPropertiesChange() { Recompute(); }
    void cxDBLookupComboBox1Exit() { Recompute(); }
    void ButtonOKClick() { PostAndClose(); }
    void ButtonCancelClick() { reject(); }

    QLabel *LabelName;
    QLabel *LabelCacuAction;
    QLabel *LabelParaA;
    QLineEdit *txtName;
    QComboBox *cxDBLookupComboBox1;
    QLabel *labelExpValue;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    void TextChanged() override { Recompute(); }

private:
    // The function the row has now: the list's choice, or the stored name
    // when the list shows none.
    QString CurrentAction() const;
    void Recompute();

    std::unique_ptr<TLabelExp> mLabelExp;
};
