#pragma once
// The serial-number counters of a label: copied into a grid when the dialog
// opens, added, edited and deleted there (every row checked before it is
// stored), and written back as a new list when it closes.

#include "automation/records/URecordEdit.h"
#include "label/document/ULabelPrint.h"


class TFmSNList : public TMemListForm {
    Q_OBJECT
public:
    explicit TFmSNList(QWidget *parent = nullptr);
    void SetList(TOwnList<TLabelSN> *alist, TLabelPrint *aLabelPrint);
    void UpdateMsg();

    void ActionAddExecute() override;
    void ActionDelExecute() override;
    void ActionCloseExecute() { ActionExitExecute(); }

    // The names of the end actions and of the styles (from the language file).
    const QStringList &EndActionNames() const { return FEndActions; }
    const QStringList &StyleNames() const { return FStyles; }
    // The posting checks of a counter row, in their order; the first that
    // fails raises its message. Empty ValueCur takes ValueFirst, and the
    // custom character set is sorted and reduced in the row.
    void memSNBeforePost(TMemData &data);

    TMemData *memSN;
    QAction *ActionClose;

    TOwnList<TLabelSN> *list = nullptr;
    TLabelPrint *m_LabelPrint = nullptr;

protected:
    void OpenEdit() override;
    void FormClose() override;

private:
    void OpenRow(bool adding);
    QString Msg(int n) const { return FMsg.value(n); }

    QStringList FEndActions;
    QStringList FStyles;
    QString FEndActionCaption;
    QString FNumberStyleCaption;
    QString FNewName; // "序号"
    QStringList FMsg; // sMsg1 .. sMsg20 at 1 .. 20
};
