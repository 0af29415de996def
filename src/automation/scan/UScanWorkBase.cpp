/*
 * Builds the common window of scan-and-print and search-and-print and holds their working state.
 * The constructor lays out the tool bar, the code edit and the log view. It creates the TCommScan
 * component and routes actions, Enter and serial events to virtual handlers that the derived
 * window implements. IsWorking drives the rest: the derived Start sets it, Stop and a serial
 * failure clear it, and UpdateState enables the actions from it. closeEvent and reject refuse to
 * close while it is set. OpenCommWhenEnabled, SelectCodeForNextScan and SaveAfterPrint are helpers
 * for the derived handlers.
 */
#include "automation/scan/UScanWorkBase.h"

#include "automation/scan/UCommScan.h"
#include "automation/kit/UMainLink.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

const QString kScanBatchLine = QString(49, u'-');
const QString kSearchLine = QString(50, u'-');

namespace {
// The view keeps the newest lines of a long shift, not all of them.
constexpr int kMemoLines = 10000;
} // namespace

TFmScanWorkBase::TFmScanWorkBase(QWidget *parent) : TVoskForm(parent)
{
    // No title-bar buttons: the window closes through its Close command.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(720, 520);

    FLayout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action gets an icon, an object name and a place in the tool bar, in creation order.
    auto action = [this](const char *name, const char *icon, const QString &text) {
        auto *a = new QAction(kit::Icon(QLatin1String(icon)), text, this);
        a->setObjectName(QLatin1String(name));
        ToolBar->addAction(a);
        return a;
    };
    ActionStart = action("ActionStart", "media-playback-start", QStringLiteral("开始"));
    ActionStop = action("ActionStop", "media-playback-stop", QStringLiteral("停止"));
    ActionSetting = action("ActionSetting", "configure", QStringLiteral("参数"));
    // The separator sets Close apart from the working commands.
    ToolBar->addSeparator();
    ActionExit = action("ActionExit", "window-close", QStringLiteral("关闭"));
    FLayout->addWidget(ToolBar);

    auto *row = new QHBoxLayout;
    lbBarcode = new QLabel(QStringLiteral("条码"), this);
    lbBarcode->setObjectName(QStringLiteral("lbBarcode"));
    txtBar = new QLineEdit(this);
    txtBar->setObjectName(QStringLiteral("txtBar"));
    QFont big = txtBar->font();
    // Example: a 9-point font becomes 13.5 points, shared by the label and the edit.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    txtBar->setFont(big);
    lbBarcode->setFont(big);
    lbBarcode->setBuddy(txtBar);
    row->addWidget(lbBarcode);
    row->addWidget(txtBar, 1);
    FLayout->addLayout(row);

    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setReadOnly(true);
    // Once 10000 lines are reached, each new line drops the oldest one.
    cxMemo1->setMaximumBlockCount(kMemoLines);
    // Click focus only, so Tab skips the log.
    cxMemo1->setFocusPolicy(Qt::ClickFocus);
    FLayout->addWidget(cxMemo1, 1);

    // A child of the window, so it is destroyed with the window.
    CommScan = new TCommScan(this);
    CommScan->setObjectName(QStringLiteral("CommScan"));

    connect(ActionStart, &QAction::triggered, this, kit::Guarded([this] { ActionStartExecute(); }));
    connect(ActionStop, &QAction::triggered, this, kit::Guarded([this] { ActionStopExecute(); }));
    connect(ActionSetting, &QAction::triggered, this, kit::Guarded([this] { ActionSettingExecute(); }));
    connect(ActionExit, &QAction::triggered, this, kit::Guarded([this] { ActionExitExecute(); }));
    // Enter in the edit ends a keyboard-wedge code.
    connect(txtBar, &QLineEdit::returnPressed, this, kit::Guarded([this] { txtBarEnter(); }));
    connect(CommScan, &TCommScan::ReceiveData, this,
            kit::Guarded([this](const QByteArray &block) { CommScanReceiveData(block); }));
    connect(CommScan, &TCommScan::CommFailed, this, kit::Guarded([this](const QString &why) {
                // the device went away while working: idle again, and say so
                ActionStopExecute();
                logMemo(msgErrOpenCom + QStringLiteral(": ") + why);
                // Thrown after the stop and the log line, so the window is already idle when
                // kit::Guarded handles the error.
                throw ESerialError(msgErrOpenCom + QStringLiteral("\n") + why);
            }));
}

TFmScanWorkBase::~TFmScanWorkBase() = default;

void TFmScanWorkBase::ActionStopExecute()
{
    // Closing only an open port lets Stop also run while serial scanning is off.
    if (CommScan->IsOpen())
        CommScan->StopComm();
    IsWorking = false;
    UpdateState();
}

void TFmScanWorkBase::ActionExitExecute() { close(); }

void TFmScanWorkBase::UpdateState()
{
    // Every idle command is disabled while working, and Stop is the reverse, so Settings and Close
    // cannot run in the middle of a batch.
    ActionStart->setEnabled(!IsWorking);
    ActionSetting->setEnabled(!IsWorking);
    ActionExit->setEnabled(!IsWorking);
    ActionStop->setEnabled(IsWorking);
}

void TFmScanWorkBase::logMemo(const QString &s) { cxMemo1->appendPlainText(s); }

bool TFmScanWorkBase::OpenCommWhenEnabled(int enableCom, int comPort, int comBaud)
{
    // With serial scanning off there is nothing to open, and the caller carries on with the edit
    // alone.
    if (enableCom != 1)
        return true;
    if (CommScan->IsOpen())
        CommScan->StopComm();
    QString why;
    // Example: port index 5 beyond the list with baud index 2 gives the reason COM 6, 2. The port
    // is counted from 1 and the rate is given as its index.
    if (comPort < 0 || comPort >= kComPortCount || comBaud < 0 || comBaud >= ComBaudRates().size()) {
        why = QStringLiteral("COM %1, %2").arg(comPort + 1).arg(comBaud);
    } else {
        CommScan->SetPortName(ComPortNames().at(comPort));
        CommScan->SetBaudRate(ComBaudRates().at(comBaud).toInt());
        try {
            // A failure raises an Exception, and its message becomes the reason shown below.
            CommScan->StartComm();
            return true;
        } catch (const Exception &e) {
            why = e.Message();
        }
    }
    // The failure also goes to the program log when one exists.
    if (TLog *log = GLog())
        log->WriteString(msgErrOpenCom, why);
    // The reason (no such device, no permission) is what a user can act on.
    ShowMsgLang(msgErrOpenCom + QStringLiteral("\n") + why, msgErr, GLang() ? int(GLang()->langID) : 2052);
    // False tells the caller to stay idle.
    return false;
}

void TFmScanWorkBase::UpdateCommonMsg(const TLangSection &sec, const QString &caption)
{
    // Also caches the three messages, so OpenCommWhenEnabled and the close refusal use the current
    // language.
    sec.Caption(this, "Caption", caption);
    sec.Caption(ActionStart, "ActionStart", QStringLiteral("开始"));
    sec.Caption(ActionStop, "ActionStop", QStringLiteral("停止"));
    sec.Caption(ActionSetting, "ActionSetting", QStringLiteral("参数"));
    sec.Caption(ActionExit, "ActionExit", QStringLiteral("关闭"));
    sec.Caption(lbBarcode, "Barcode", QStringLiteral("条码"));
    msgErr = sec.Text("msgErr", QStringLiteral("错误"));
    msgErrOpenCom = sec.Text("msgErrOpenCom", QStringLiteral("打开串口错误"));
    msgStopWork = sec.Text("msgStopWork", QStringLiteral("请先停止工作"));
}

void TFmScanWorkBase::SelectCodeForNextScan()
{
    txtBar->setFocus();
    txtBar->selectAll();
}

void TFmScanWorkBase::SaveAfterPrint()
{
    bool saved = false;
    TMainLink *main = MainLink();
    // the main window saves its own document, the one these windows print
    if (main && main->Document() == aLabel)
        plat::Guard([&] { saved = main->SaveLabelMute(); });
    if (!saved)
        aLabel->IsModified = true;
}

void TFmScanWorkBase::closeEvent(QCloseEvent *e)
{
    if (IsWorking) {
        // ignore() keeps the window open, and the refusal message is shown through plat::Guard.
        e->ignore();
        plat::Guard([this] { ShowStopWork(); });
        return;
    }
    TVoskForm::closeEvent(e);
}

void TFmScanWorkBase::reject()
{
    // Esc closes a dialog without a close event: the same refusal.
    if (IsWorking) {
        plat::Guard([this] { ShowStopWork(); });
        return;
    }
    TVoskForm::reject();
}
