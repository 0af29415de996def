#pragma once
// The parameter list of a label: the document's parameters copied into a grid
// when the dialog opens, added, edited, deleted, reordered and renamed there,
// and written back as a new list when it closes.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelPrint.h"

class TFmParas : public TMemListForm {
    Q_OBJECT
public:
    explicit TFmParas(QWidget *parent = nullptr);
    void SetList(TLabelPrint *aLabelPrint, TOwnList<TLabelPara> *alist);
    void UpdateMsg();

    void ActionAddExecute() override;
    void ActionDelExecute() override;
    void ActionUpExecute();
    void ActionDownExecute();
    void ActionRenameExecute();

    // Set by the main window from the label's lock.
    bool FIsLock = false;

    TMemData *memPara;
    QAction *ActionUp;
    QAction *ActionDown;
    QAction *ActionRename;
    QAction *ActionExit;

    TOwnList<TLabelPara> *list = nullptr;
    TLabelPrint *m_LabelPrint = nullptr;

protected:
    void OpenEdit() override;
    void FormClose() override;

private:
    void memParaBeforePost(TMemData &data);
    // Swaps the display number of the current row with its neighbour's.
    void MoveRow(int delta);

    QString sMsgParaIsUsed;
    QString sMsgPara;
    QString sMsgCannotEmpty;
};
