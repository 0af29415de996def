#pragma once
// The row dialog of the parameter list: the name (only while adding) and the
// value of the list's current row.

#include "automation/records/URecordEdit.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFmParaEdit : public TRowEditForm {
    Q_OBJECT
public:
    explicit TFmParaEdit(QWidget *parent = nullptr);
    // Shows the current row (or the row being added) of the grid.
    void SetData(TMemData *aDataSet, bool nameEnabled);
    void UpdateMsg();

    void ButtonOKClick() { PostAndClose(); }
    void ButtonCancelClick() { reject(); }

    QLabel *LabelName;
    QLabel *LabelValue;
    QLineEdit *txtName;
    QLineEdit *txtValue;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
};
