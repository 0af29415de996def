/*
 * Runs scan-and-print against a TLabelScanSet record and its label. Start opens the serial port
 * when the settings enable it and sets the working state. Enter in the edit and each serial block
 * both end in HandleBarcode, which checks the length, adds the code to listData and calls
 * PrintBatch once the batch is full. PrintBatch sets the parameter, prints, appends to the scan
 * log and saves the label through SaveAfterPrint. Settings runs TFmScanSet on the same record and
 * saves the label when accepted.
 */
#include "automation/scan/UScanWork.h"

#include "automation/scan/UCommScan.h"
#include "automation/kit/UMainLink.h"
#include "automation/scan/UScanSet.h"
#include "automation/kit/UWinKit.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

void AppendScanLog(const QString &fileName, const QString &line)
{
    QFile f(fileName);
    // Example: the line ABC becomes five bytes, the three letters followed by CR and LF.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // Append mode creates a missing file and writes after its end. The QFile closes when it goes
    // out of scope.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // A short write or a failed flush raises the same error type as a failed open.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw EFOpenError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, f.errorString()));
}

TFmScanWork::TFmScanWork(QWidget *parent) : TFmScanWorkBase(parent)
{
    setObjectName(QStringLiteral("FmScanWork"));
    setWindowTitle(QStringLiteral("扫描打印"));
    StatusBar_BatchCnt = new QStatusBar(this);
    StatusBar_BatchCnt->setObjectName(QStringLiteral("StatusBar_BatchCnt"));
    StatusBar_BatchCnt->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar_BatchCnt);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar_BatchCnt->addWidget(StatusPanel, 1);
    // Stays hidden until Start finds a batch size above 1.
    StatusBar_BatchCnt->setVisible(false);
    MainLayout()->addWidget(StatusBar_BatchCnt);
    UpdateState();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmScanWork::SetData(TLabelScanSet *aLabelScanSet, TLabelPrint *aLabelPrint)
{
    // Nothing is read here. Start and each code read the record when they run, so settings changed
    // while idle take effect from the next Start or code.
    aSet = aLabelScanSet;
    aLabel = aLabelPrint;
}

void TFmScanWork::ActionStartExecute()
{
    // When serial scanning is on and the port cannot be opened, the window stays idle; the error
    // has already been shown.
    if (!OpenCommWhenEnabled(aSet->EnableCom, aSet->ComPort, aSet->ComBaud))
        return;
    IsWorking = true;
    StatusBar_BatchCnt->setVisible(aSet->BatchCnt > 1);
    // codes collected before a Stop still count
    ShowBatchCount();
    UpdateState();
    // Focus goes to the edit so that a keyboard-wedge scanner types into it.
    txtBar->setFocus();
}

void TFmScanWork::ActionStopExecute()
{
    TFmScanWorkBase::ActionStopExecute();
    // listData is kept, so its count reappears on the next Start.
    StatusBar_BatchCnt->setVisible(false);
}

void TFmScanWork::ActionSettingExecute()
{
    // Reachable only while idle, because UpdateState disables Settings while working. The dialog
    // edits aSet in place.
    TFmScanSet dlg(this);
    dlg.SetData(aSet, aLabel);
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return;
    // Marks the label's settings as changed and has the main window, when there is one, save the
    // label.
    aLabel->SetSettingChanged(true);
    if (TMainLink *main = MainLink())
        main->SaveLabel();
}

void TFmScanWork::txtBarEnter()
{
    if (!IsWorking)
        return;
    // Blanks are trimmed and an empty entry is ignored; while idle, Enter does nothing at all.
    const QString code = TrimBlanks(txtBar->text());
    if (!code.isEmpty())
        HandleBarcode(code);
}

void TFmScanWork::CommScanReceiveData(const QByteArray &block)
{
    // Each serial block counts as one code after decoding and trimming.
    HandleBarcode(TrimBlanks(DecodeSerialBlock(block)));
}

void TFmScanWork::HandleBarcode(const QString &sBarcode)
{
    // Example: with Len 13, a 12-character code is refused, logged and left selected. Len 0
    // accepts any length.
    if (aSet->Len >= 1 && sBarcode.size() != aSet->Len) {
        logMemo(msgLengthCheckFail);
        SelectCodeForNextScan();
        return;
    }
    listData << sBarcode;
    logMemo(sBarcode);
    // Example: with BatchCnt 3, the first two codes only move the count to 1/3 and 2/3. The third
    // prints all three, adds the separator line and shows 0/3. If PrintBatch throws, the rest of
    // this method is skipped.
    if (listData.size() >= aSet->BatchCnt) {
        PrintBatch();
        logMemo(kScanBatchLine);
    }
    ShowBatchCount();
    txtBar->clear();
    txtBar->setFocus();
}

void TFmScanWork::PrintBatch()
{
    // True only for a 1 by 1 page; 2 columns by 1 row gives false.
    const bool oneLabelPerPage = aLabel->ColumnCount() * aLabel->RowCount() == 1;
    while (!listData.isEmpty()) {
        // A code leaves the batch before it goes to the printer, so no code
        // is printed twice; one that fails is named in the log view and the
        // codes after it wait for the next scan.
        const QString code = listData.takeFirst();
        // Example: prefix P-, code 123 and suffix -S give P-123-S. The scan log records this same
        // value.
        const QString value = aSet->Prefix + code + aSet->Suffix;
        try {
            aLabel->SetParaValue(aSet->ParaName, value);
            aLabel->Print(aSet->RepeatCnt, 1, oneLabelPerPage, 0, plat::Now(), false);
            // The log line is written only after a successful print, and only when saving is on
            // and a file name is set.
            if (aSet->IsSave == 1 && !aSet->FileName.isEmpty())
                AppendScanLog(aSet->FileName, value);
        } catch (...) {
            logMemo(msgCodeFailed + QStringLiteral(": ") + code);
            ShowBatchCount();
            SelectCodeForNextScan();
            // Earlier codes of the batch have already printed, so the label is saved before the
            // error goes on.
            SaveAfterPrint();
            // Rethrown so that the caller's kit::Guarded wrapper gets the error.
            throw;
        }
    }
    // One save per completed batch.
    SaveAfterPrint();
}

void TFmScanWork::ShowBatchCount()
{
    // Example: two codes collected with BatchCnt 5 show 2/5. With no record set yet, the total
    // shows as 1.
    StatusPanel->setText(QStringLiteral("%1/%2").arg(listData.size()).arg(aSet ? aSet->BatchCnt : 1));
}

void TFmScanWork::ShowStopWork() { ShowMsg(msgStopWork, QString()); }

void TFmScanWork::UpdateMsg()
{
    const TLangSection sec("FmScanWork");
    UpdateCommonMsg(sec, QStringLiteral("扫描打印"));
    msgLengthCheckFail = sec.Text("msgLengthCheckFail", QStringLiteral("长度校验失败"));
    msgCodeFailed = sec.Text("msgCodeFailed", QStringLiteral("处理失败"));
}
