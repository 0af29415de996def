#pragma once
// The data-table field picker: one of the twenty fields, whole or a part of it
// (from a position, optionally counted from the end, optionally of a length).

#include "automation/pickers/UPickers.h"
#include "automation/kit/UVoskForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TVecIntegerEdit;
namespace kit {
class TCloseUpComboBox;
}

class TFmTableFieldSelect : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmTableFieldSelect(QWidget *parent = nullptr);
    void UpdateMsg();
    // The placeholder of the choice; a partial read without a position raises
    // sMsgFromCannot0.
    QString Placeholder() const;

    QLabel *labField = nullptr;
    kit::TCloseUpComboBox *cbFieldName = nullptr;
    QCheckBox *ckPartRead = nullptr;
    QLabel *cxLabel2 = nullptr;
    TVecIntegerEdit *txtPos1 = nullptr;
    QLabel *cxLabel3 = nullptr;
    TVecIntegerEdit *txtLen1 = nullptr;
    QCheckBox *ckFromBack = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    // "Field1" ... "Field20", set by OK.
    QString FieldName;

private:
    void UpdateEnabled();
};
