#pragma once
// The serial-number picker: the document's counters with their settings and
// the end action shown through a two-row lookup.

#include "automation/pickers/UPickerForm.h"
#include "label/document/ULabelPrint.h"

class TFmSNSelect : public TFmGridPicker {
    Q_OBJECT
public:
    explicit TFmSNSelect(QWidget *parent = nullptr);
    void UpdateMsg();
    void SetList(TOwnList<TLabelSN> *aList);

    TOwnList<TLabelSN> *list = nullptr;
    QString SNName;
    // The end-action lookup: ActionEnd 0 "停止打印", 1 "重置为开始值".
    TMemDataSet *memAction = nullptr;

protected:
    void TakeResult(int row) override;

private:
    // The caption of an end action through the lookup; empty for an unknown one.
    QString ActionName(int actionEnd) const;
    void FillNames();
};
