#pragma once
// The value checks of a label: copied into a grid when the dialog opens and
// written back when it closes.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelPrint.h"


class TFmLabelCheckList : public TMemListForm {
    Q_OBJECT
public:
    explicit TFmLabelCheckList(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    void SetList(TOwnList<TLabelCheck> *aList);
    void UpdateMsg();

    void ActionAddExecute() override;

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
    QAction *ActionExit;

protected:
    void OpenEdit() override;
    void FormClose() override;

private:

    TLabelPrint *m_LabelPrint = nullptr;
    TOwnList<TLabelCheck> *list = nullptr;
    QStringList FRemarks;
};
