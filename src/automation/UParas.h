#pragma once
// The parameter list of a label: the document's parameters copied into a grid
// when the dialog opens, added, edited, deleted, reordered and renamed there,
// and written back as a new list when it closes.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"
#include "label/ULabelPrint.h"

class QAction;
class QToolBar;

class TFmParas : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmParas(QWidget *parent = nullptr);
    void SetList(TLabelPrint *aLabelPrint, TOwnList<TLabelPara> *alist);
    void UpdateMsg();

    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDelExecute();
    void ActionUpExecute();
    void ActionDownExecute();
    void ActionRenameExecute();
    void ActionExitExecute();
    void UpdateState();

    // Set by the main window from the label's lock.
    bool FIsLock = false;

    TMemData *memPara;
    TMemGrid *grid;
    QToolBar *toolBar;
    QAction *ActionAdd;
    QAction *ActionEdit;
    QAction *ActionDel;
    QAction *ActionUp;
    QAction *ActionDown;
    QAction *ActionRename;
    QAction *ActionExit;

    TOwnList<TLabelPara> *list = nullptr;
    TLabelPrint *m_LabelPrint = nullptr;

protected:
    void done(int r) override;

private:
    void memParaBeforePost(TMemData &data);
    // Swaps the display number of the current row with its neighbour's.
    void MoveRow(int delta);
    void FormClose();

    QString sMsgParaIsUsed;
    QString sMsgPara;
    QString sMsgCannotEmpty;
};
