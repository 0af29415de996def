#pragma once
// The value checks of a label: copied into a grid when the dialog opens and
// written back when it closes.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"
#include "label/ULabelPrint.h"

class QAction;
class QToolBar;

class TFmLabelCheckList : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmLabelCheckList(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    void SetList(TOwnList<TLabelCheck> *aList);
    void UpdateMsg();

    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDelExecute();
    void ActionExitExecute();
    void UpdateState();

    // The check actions: "Check_Length", "Check_Value", "Check_IsDigit",
    // "Check_IsLetter", "Check_IsLetterOrDigit", "Check_Mod10".
    static const QStringList &ActionNames();
    static const QStringList &BuiltInRemarks();
    // The remarks shown beside the actions (the language file's lines when
    // its section has them).
    const QStringList &ActionRemarks() const { return FRemarks; }

    // Fixed texts of the posting check.
    static const QString sMsgNameEmpty; // "名称不能为空"
    static const QString sMsgParaEmpty; // "参数不能为空"

    TMemData *memItem;
    TMemGrid *grid;
    QToolBar *toolBar;
    QAction *ActionAdd;
    QAction *ActionEdit;
    QAction *ActionDel;
    QAction *ActionExit;

protected:
    void done(int r) override;

private:
    void OpenEdit();
    void FormClose();

    TLabelPrint *m_LabelPrint = nullptr;
    TOwnList<TLabelCheck> *list = nullptr;
    QStringList FRemarks;
};
