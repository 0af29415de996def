#pragma once
// Scan-and-print: every scanned code, with the settings' prefix and suffix,
// becomes the value of one parameter of the label and the label prints.
// Codes come typed into the edit by a keyboard-wedge scanner (ended by Enter)
// or as blocks from a serial scanner; they may be checked for length,
// collected into batches and written to a scan log.
//
// The main window opens it modally on its document:
//   TFmScanWork fm(mainWidget);
//   fm.SetData(&doc->LabelScanSet(), doc);
//   kit::ExecDialog(fm);

#include "automation/scan/UScanWorkBase.h"

#include <QStringList>

class QStatusBar;
class TLabelScanSet;

class TFmScanWork : public TFmScanWorkBase {
    Q_OBJECT
public:
    explicit TFmScanWork(QWidget *parent = nullptr);

    void SetData(TLabelScanSet *aLabelScanSet, TLabelPrint *aLabelPrint);

    TLabelScanSet *aSet = nullptr;
    // The codes of the batch being collected, in scan order.
    QStringList listData;
    // Shown while working with batches of more than one code: "%d/%d".
    QStatusBar *StatusBar_BatchCnt = nullptr;
    QLabel *StatusPanel = nullptr;

    void ActionStartExecute() override;
    void ActionStopExecute() override;
    void ActionSettingExecute() override;
    void HandleBarcode(const QString &sBarcode);
    void UpdateMsg();

private:
    void txtBarEnter() override;
    void CommScanReceiveData(const QByteArray &block) override;
    void ShowStopWork() override;
    // Prints the collected codes in order; each leaves the batch once it is
    // printed, and a failing one leaves it too, named in the log view.
    void PrintBatch();
    void ShowBatchCount();

    QString msgLengthCheckFail;
    QString msgCodeFailed;
};

// Appends one line (the text, CR LF) in UTF-8 without byte-order mark to the
// scan log, creating the file when missing; a file that cannot be written
// raises EFOpenError.
void AppendScanLog(const QString &fileName, const QString &line);
