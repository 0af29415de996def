#pragma once
// The row dialog of the save items: the record field, its caption and the
// content with placeholders, with a live preview and the insert buttons.

#include "automation/records/URecordEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFmSaveItemEdit : public TTemplateRowForm {
    Q_OBJECT
public:
    explicit TFmSaveItemEdit(QWidget *parent = nullptr);
    // Shows the current row (or the row being added).
    void SetData(TMemData *aDataSet);
    void UpdateMsg();

    void txtTextPropertiesChange() { TextChanged(); }
    void ButtonOKClick() { PostAndClose(); }
    void ButtonCancelClick() { reject(); }

    // The value columns of the record table a save item may fill.
    static QStringList FieldNames();

    QLabel *LabelFieldName;
    QLabel *LabelCaption;
    QLabel *LabelText;
    QComboBox *cbFieldName;
    QLineEdit *txtCaption;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
};
