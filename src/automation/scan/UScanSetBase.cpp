/*
 * Builds the shared frame of the scan and search settings dialogs: an explanation box on top, a
 * grid that the derived dialog fills row by row, and a Save and Cancel row at the bottom. The
 * constructor creates the copies and serial controls but places none of them. AddCopiesRow and
 * AddSerialRows put them at the next free grid rows when the derived constructor calls them. Save
 * writes the controls through the derived SaveSetting and then accepts. The two message helpers
 * retitle the shared parts from a language section.
 */
#include "automation/scan/UScanSetBase.h"

#include "automation/scan/UCommScan.h"
#include "automation/kit/UWinKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

const QStringList &ScannerKindLines()
{
    // Built once, on the first call, and returned by reference, so every caller shares the same
    // list.
    static const QStringList lines{QStringLiteral("键盘口或USB转键盘口的枪，以回车符判断条码是否结束。"),
                                   QStringLiteral("如果扫描的内容含有多行数据(含有多个回车符)，则需要使用串口的扫描枪。")};
    return lines;
}

TFmScanSetBase::TFmScanSetBase(QWidget *parent) : TVoskForm(parent)
{
    auto *layout = new QVBoxLayout(this);
    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    MemoInfo->setFocusPolicy(Qt::NoFocus);
    // room for the whole explanation (eight lines, Chinese ones a little
    // taller) without scrolling
    MemoInfo->setFixedHeight(MemoInfo->fontMetrics().lineSpacing() * 9 + 2 * MemoInfo->frameWidth() + 12);
    resize(620, 0);
    layout->addWidget(MemoInfo);

    FGrid = new QGridLayout;
    // Column 1, the fields, takes all spare width, so the captions in column 0 and the buttons in
    // column 2 keep their natural size.
    FGrid->setColumnStretch(1, 1);
    layout->addLayout(FGrid);
    // The stretch after the grid takes the spare height, so the rows stay packed under the
    // explanation when the dialog grows.
    layout->addStretch(1);

    lbCopies = new QLabel(QStringLiteral("打印份数"), this);
    lbCopies->setObjectName(QStringLiteral("lbCopies"));
    txtCnt = new QSpinBox(this);
    txtCnt->setObjectName(QStringLiteral("txtCnt"));
    // The lower bound of 1 keeps RepeatCnt, which is passed to each Print call, from being 0.
    txtCnt->setRange(1, 999999);
    ckEnableCom = new QCheckBox(QStringLiteral("启用串口扫描"), this);
    ckEnableCom->setObjectName(QStringLiteral("ckEnableCom"));
    lbSerialPort = new QLabel(QStringLiteral("扫描串口"), this);
    lbSerialPort->setObjectName(QStringLiteral("lbSerialPort"));
    cmbCom = new QComboBox(this);
    cmbCom->setObjectName(QStringLiteral("cmbCom"));
    // each name with the device it stands for on this machine
    cmbCom->addItems(ComPortCaptions());
    lbBaud = new QLabel(QStringLiteral("串口速率"), this);
    lbBaud->setObjectName(QStringLiteral("lbBaud"));
    cmbBaud = new QComboBox(this);
    cmbBaud->setObjectName(QStringLiteral("cmbBaud"));
    // As with the ports, the setting stores the index into this list. OpenCommWhenEnabled turns
    // the chosen entry into a rate with toInt.
    cmbBaud->addItems(ComBaudRates());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ActionSave = new QPushButton(kit::Icon(QStringLiteral("document-save")), QStringLiteral("保存"), this);
    ActionSave->setObjectName(QStringLiteral("ActionSave"));
    // As the default button, Save answers Enter pressed in any field.
    ActionSave->setDefault(true);
    ActionCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    buttons->addWidget(ActionSave);
    buttons->addWidget(ActionCancel);
    layout->addLayout(buttons);

    connect(ActionSave, &QPushButton::clicked, this, kit::Guarded([this] { ActionSaveExecute(); }));
    connect(ActionCancel, &QPushButton::clicked, this, kit::Guarded([this] { ActionCancelExecute(); }));
}

void TFmScanSetBase::AddCopiesRow()
{
    // Uses one row: the caption in column 0 and the spin box in column 1.
    const int r = TakeRow();
    FGrid->addWidget(lbCopies, r, 0);
    FGrid->addWidget(txtCnt, r, 1);
}

void TFmScanSetBase::AddSerialRows()
{
    // Uses three rows: the switch spanning two columns, then the port, then the rate.
    FGrid->addWidget(ckEnableCom, TakeRow(), 0, 1, 2);
    int r = TakeRow();
    FGrid->addWidget(lbSerialPort, r, 0);
    FGrid->addWidget(cmbCom, r, 1);
    r = TakeRow();
    FGrid->addWidget(lbBaud, r, 0);
    FGrid->addWidget(cmbBaud, r, 1);
}

void TFmScanSetBase::ActionSaveExecute()
{
    // SaveSetting runs before accept(), so a caller that sees Accepted finds the record already
    // updated.
    SaveSetting();
    accept();
}

void TFmScanSetBase::ActionCancelExecute() { reject(); }

void TFmScanSetBase::SetInfoLines(const TLangSection &sec, const QStringList &builtIn)
{
    const QStringList fromFile = sec.Items("Item", {});
    // With no Item entries the built-in lines are used. Three Item entries become three lines
    // joined by newlines.
    MemoInfo->setPlainText((fromFile.isEmpty() ? builtIn : fromFile).join(u'\n'));
}

void TFmScanSetBase::UpdateCommonMsg(const TLangSection &sec, const QString &caption)
{
    // These captions are the same in both dialogs; each derived UpdateMsg passes its own section
    // and window title.
    sec.Caption(this, "Caption", caption);
    sec.Caption(ActionSave, "ActionSave", QStringLiteral("保存"));
    sec.Caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    sec.Caption(lbCopies, "Copies", QStringLiteral("打印份数"));
    sec.Caption(ckEnableCom, "EnableCom", QStringLiteral("启用串口扫描"));
    sec.Caption(lbSerialPort, "SerialPort", QStringLiteral("扫描串口"));
}
