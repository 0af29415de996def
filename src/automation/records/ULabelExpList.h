#pragma once
// The expressions of a label: copied into a grid when the dialog opens; each
// row dialog's changes go back to the document at once (so the grid shows
// current results), and the list is written back when the dialog closes. A
// row that would make an expression depend on itself is refused.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelPrint.h"


class TFmLabelExpList : public TMemListForm {
    Q_OBJECT
public:
    explicit TFmLabelExpList(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    void SetList(TOwnList<TLabelExp> *aList);
    void UpdateMsg();

    void ActionAddExecute() override;
    // Writes the grid into the document's list.
    void SaveList();
    // Refuses an empty name and a circular reference; stores the names the
    // row depends on (those reached through others first) in SonExps.
    void memItemBeforePost(TMemData &data);

    // Fixed texts of the posting check.
    static const QString sMsgNameEmpty; // "名称不能为空"
    static const QString sMsgCircular;  // "不能回环引用"

    TMemData *memItem;
    QAction *ActionExit;

protected:
    void OpenEdit() override;
    void FormClose() override;

private:
    // Fills the grid from the document's list.
    void LoadGrid();

    TLabelPrint *m_LabelPrint = nullptr;
    TOwnList<TLabelExp> *list = nullptr;
    QByteArray FOpened; // the list as the dialog found it
};
