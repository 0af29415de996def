#pragma once
// The row dialog of the check list: name, check action, the argument (a text
// with placeholders) with its resolved value, and the two bounds.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TInsertButtons;
class TLabelPrint;
class TPreviewPanel;

class TFmLabelCheckEdit : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmLabelCheckEdit(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    // The check actions with their remarks (the list dialog's, which the
    // language file may change).
    void SetActions(const QStringList &names, const QStringList &remarks);
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    void txtTextPropertiesChange();
    void ButtonOKClick();
    void ButtonCancelClick();

    QLabel *Label_Name;
    QLabel *Label_CheckAction;
    QLabel *Label_ParaA;
    QLabel *Label_MinV;
    QLabel *Label_MaxV;
    QLineEdit *txtName;
    QComboBox *cbCheckAction;
    QPlainTextEdit *txtText;
    QLineEdit *txtMinV;
    QLineEdit *txtMaxV;
    TPreviewPanel *panelValue;
    TInsertButtons *insertButtons;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    void done(int r) override;

private:
    TLabelPrint *m_LabelPrint = nullptr;
    TMemData *m_DataSet = nullptr;
    TFieldBinder FBinder;
};
