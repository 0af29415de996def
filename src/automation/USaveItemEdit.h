#pragma once
// The row dialog of the save items: the record field, its caption and the
// content with placeholders, with a live preview and the insert buttons.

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

class TFmSaveItemEdit : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmSaveItemEdit(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    void txtTextPropertiesChange();
    void ButtonOKClick();
    void ButtonCancelClick();

    // The value columns of the record table a save item may fill.
    static QStringList FieldNames();

    QLabel *LabelFieldName;
    QLabel *LabelCaption;
    QLabel *LabelText;
    QComboBox *cbFieldName;
    QLineEdit *txtCaption;
    QPlainTextEdit *txtText;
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
