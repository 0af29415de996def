#pragma once
// The row dialog of the serial-number list: every field of the list's current
// counter row; OK posts the row through the list's checks.

#include "automation/records/URecordEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVecIntegerEdit;

class TFmSNEdit : public TRowEditForm {
    Q_OBJECT
public:
    explicit TFmSNEdit(QWidget *parent = nullptr);
    // Shows the current row (or the row being added); the two lists take
    // the names of the end actions and the styles, with their captions.
    void SetData(TMemData *aDataSet, bool nameEnabled, const QStringList &endActions, const QStringList &styles,
                 const QString &endActionCaption = QString(), const QString &styleCaption = QString());
    void UpdateMsg();

    void btOKClick() { PostAndClose(); }
    void btCancelClick() { reject(); }

    QLineEdit *txtName;
    QLineEdit *txtPrefix;
    QLineEdit *txtSuffix;
    TVecIntegerEdit *txtSNLen;
    QLineEdit *txtValueFirst;
    QLineEdit *txtValueLast;
    TVecIntegerEdit *txtValueStep;
    QLineEdit *txtValueCur;
    QComboBox *cbActionEnd;
    QCheckBox *chkLastJump4;
    QComboBox *cbStyle;
    QLineEdit *txtCharUsed;
    QPushButton *btOK;
    QPushButton *btCancel;

private:
    // The character set is for the custom style only.
    void StyleChanged();

    QLabel *lbName, *lbPrefix, *lbSuffix, *lbSNLen, *lbValueFirst, *lbValueStep, *lbValueLast, *lbValueCur,
        *lbActionEnd, *lbStyle, *lbCharUsed;
};
