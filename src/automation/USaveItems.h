#pragma once
// The save items of a label (the fields of the record printing stores for
// every label) and the name of the record table: copied into a grid when the
// dialog opens and written back when it closes.

#include "automation/UMemData.h"
#include "automation/UVoskForm.h"
#include "label/ULabelPrint.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

class TFmSaveItems : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmSaveItems(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    void SetList(TOwnList<TLabelSaveItem> *aList);
    void UpdateMsg();

    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDelExecute();
    void ActionExitExecute();
    void UpdateState();

    // Fixed text of the posting check.
    static const QString sMsgFieldNameEmpty; // "字段名不能为空"

    TMemData *memItem;
    TMemGrid *grid;
    QToolBar *toolBar;
    QLabel *LabelTableName;
    QLineEdit *txtTableName;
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
    TOwnList<TLabelSaveItem> *list = nullptr;
};
