#pragma once
// Renames the parameter of the list's current row: the new name is checked,
// every placeholder of the old name in the document's items, save items and
// expressions is rewritten at once, and the row takes the new name.

#include "automation/kit/UVoskForm.h"

#include <QString>

class QAction;
class QLineEdit;
class QToolButton;
class TLabelPrint;
class TMemData;

class TFmParaRename : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmParaRename(QWidget *parent = nullptr);
    void SetPara(TLabelPrint *aLabelPrint, const QString &sOldName, TMemData *aDataSet);
    void UpdateMsg();

    void ActionOKExecute();
    void ActionCancelExecute();

    // The refusals, in the order they are tested (fixed texts).
    static const QString sMsgNameEmpty;    // "参数名不能为空"
    static const QString sMsgNameSame;     // "新旧参数名相同"
    static const QString sMsgNameExists;   // "该参数名已存在"
    static const QString sMsgNameIllegal;  // "参数名含非法字符"
    // The characters a parameter name may not hold.
    static const QString kIllegalChars;

    QLineEdit *txtNewName;
    QAction *ActionOK;
    QAction *ActionCancel;

private:
    TLabelPrint *m_LabelPrint = nullptr;
    QString m_OldName;
    TMemData *m_DataSet = nullptr;
};

// Trims blanks and control characters at both ends.
QString TrimControl(const QString &s);
