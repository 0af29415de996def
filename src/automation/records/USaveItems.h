#pragma once
// The save items of a label (the fields of the record printing stores for
// every label) and the name of the record table: copied into a grid when the
// dialog opens and written back when it closes.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelPrint.h"

class QLabel;
class QLineEdit;

class TFmSaveItems : public TMemListForm {
    Q_OBJECT
public:
    explicit TFmSaveItems(QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *aLabelPrint);
    void SetList(TOwnList<TLabelSaveItem> *aList);
    void UpdateMsg();

    void ActionAddExecute() override;

    // Fixed text of the posting check.
    static const QString sMsgFieldNameEmpty; // "字段名不能为空"

    TMemData *memItem;
    QLabel *LabelTableName;
    QLineEdit *txtTableName;
    QAction *ActionExit;

protected:
    void OpenEdit() override;
    void FormClose() override;

private:

    TLabelPrint *m_LabelPrint = nullptr;
    TOwnList<TLabelSaveItem> *list = nullptr;
};
