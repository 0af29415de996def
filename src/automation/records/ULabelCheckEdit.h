#pragma once
// The row dialog of the check list: name, check action, the argument (a text
// with placeholders) with its resolved value, and the two bounds.

#include "automation/records/URecordEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFmLabelCheckEdit : public TTemplateRowForm {
    Q_OBJECT
public:
    explicit TFmLabelCheckEdit(QWidget *parent = nullptr);
    // The check actions with their remarks (the list dialog's, which the
    // language file may change).
    void SetActions(const QStringList &names, const QStringList &remarks);
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    void txtTextPropertiesChange() { TextChanged(); }
    void ButtonOKClick() { PostAndClose(); }
    void ButtonCancelClick() { reject(); }

    QLabel *Label_Name;
    QLabel *Label_CheckAction;
    QLabel *Label_ParaA;
    QLabel *Label_MinV;
    QLabel *Label_MaxV;
    QLineEdit *txtName;
    QComboBox *cbCheckAction;
    QLineEdit *txtMinV;
    QLineEdit *txtMaxV;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
};
