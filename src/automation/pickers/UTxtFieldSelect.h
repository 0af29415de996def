#pragma once
// The text-file column picker: one of twenty columns, numbered from 0.

#include "automation/pickers/UPickers.h"
#include "automation/kit/UVoskForm.h"

class QLabel;
class QPushButton;
namespace kit {
class TCloseUpComboBox;
}

class TFmTxtFieldSelect : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmTxtFieldSelect(QWidget *parent = nullptr);
    void UpdateMsg();

    QLabel *labField = nullptr;
    kit::TCloseUpComboBox *cbFieldName = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    // The column index from 0 as decimal text, set by OK.
    QString FieldName;
};
