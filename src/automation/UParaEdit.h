#pragma once
// The row dialog of the parameter list: the name (only while adding) and the
// value of the list's current row.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFmParaEdit : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmParaEdit(QWidget *parent = nullptr);
    // Shows the current row (or the row being added) of the grid.
    void SetData(TMemData *aDataSet, bool nameEnabled);
    void UpdateMsg();

    void ButtonOKClick();
    void ButtonCancelClick();

    QLabel *LabelName;
    QLabel *LabelValue;
    QLineEdit *txtName;
    QLineEdit *txtValue;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    void done(int r) override;

private:
    TMemData *m_DataSet = nullptr;
    TFieldBinder FBinder;
};
