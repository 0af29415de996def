/*
 * Builds the settings dialog of scan-and-print and moves values between its controls and a
 * TLabelScanSet record. The constructor creates the dialog's own controls and puts them in the
 * base's grid, mixed with the rows the base adds; TakeRow hands out the grid rows in call order.
 * SetData must come first. It stores the record and the label and copies the record into the
 * controls through ReadSetting. Only Save writes the controls back, through SaveSetting, which the
 * base's Save button calls. UpdateMsg retitles everything from the FmScanSet language section and
 * runs again whenever the language changes.
 */
#include "automation/scan/UScanSet.h"

#include "automation/scan/UCommScan.h"
#include "automation/pickers/UPickers.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The steps of scan-and-print, then an empty QString that becomes a blank line once joined with
// newlines, then the shared ScannerKindLines.
QStringList ScanInfoLines()
{
    return QStringList{QStringLiteral("扫描打印工作机制："), QStringLiteral("1. 将扫描到的条码内容赋值给一个参数"),
                       QStringLiteral("2. 所有引用该参数的打印元素的内容会同时改变"), QStringLiteral("3. 触发打印动作"),
                       QString()} +
           ScannerKindLines();
}
} // namespace

TFmScanSet::TFmScanSet(QWidget *parent) : TFmScanSetBase(parent)
{
    setObjectName(QStringLiteral("FmScanSet"));
    setWindowTitle(QStringLiteral("扫描打印参数"));
    // Each helper only creates a named child of the dialog. The buttons turn off auto-default, so
    // a focused button never takes over Enter from the base's default Save button.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    lbParaName = label("lbParaName", QStringLiteral("参数名称"));
    // The parameter name is read-only; only the Select parameter picker changes it.
    txtParaName = edit("txtParaName", true);
    ActionSelectPara = button("ActionSelectPara", QStringLiteral("选择参数"));
    lbPrefix = label("lbPrefix", QStringLiteral("添加前缀"));
    txtPrefix = edit("txtPrefix", false);
    lbSuffix = label("lbSuffix", QStringLiteral("添加后缀"));
    txtSuffix = edit("txtSuffix", false);
    ckIsSave = new QCheckBox(QStringLiteral("保存扫描记录到文件"), this);
    ckIsSave->setObjectName(QStringLiteral("ckIsSave"));
    lbFileName = label("lbFileName", QStringLiteral("文件名"));
    // Read-only as well; only Select file and Clear change it.
    txtFileName = edit("txtFileName", true);
    ActionSelectFile = button("ActionSelectFile", QStringLiteral("选择文件"));
    ActionClearFile = button("ActionClearFile", QStringLiteral("清空"));
    lbLen = label("lbLen", QStringLiteral("条码长度"));
    Edit_Len = new QSpinBox(this);
    Edit_Len->setObjectName(QStringLiteral("Edit_Len"));
    // A value of 0 turns the length check off, because HandleBarcode tests only lengths of 1 and
    // more. With 13, only 13-character codes are accepted.
    Edit_Len->setRange(0, 9999);
    Label_BatchCnt = label("Label_BatchCnt", QStringLiteral("批次数量"));
    Edit_BatchCnt = new QSpinBox(this);
    Edit_BatchCnt->setObjectName(QStringLiteral("Edit_BatchCnt"));
    // The batch size starts at 1, where each accepted code prints at once. With 3, the third code
    // prints all three.
    Edit_BatchCnt->setRange(1, 9999);

    QGridLayout *g = Grid();
    // Rows come out in call order from 0: parameter 0, copies 1, prefix 2, suffix 3, the serial
    // rows 4 to 6, the save box 7, file 8, Clear 9 under Select file, length 10 and batch 11.
    int r = TakeRow();
    g->addWidget(lbParaName, r, 0);
    g->addWidget(txtParaName, r, 1);
    g->addWidget(ActionSelectPara, r, 2);
    AddCopiesRow();
    r = TakeRow();
    g->addWidget(lbPrefix, r, 0);
    g->addWidget(txtPrefix, r, 1);
    r = TakeRow();
    g->addWidget(lbSuffix, r, 0);
    g->addWidget(txtSuffix, r, 1);
    AddSerialRows();
    g->addWidget(ckIsSave, TakeRow(), 0, 1, 2);
    r = TakeRow();
    g->addWidget(lbFileName, r, 0);
    g->addWidget(txtFileName, r, 1);
    g->addWidget(ActionSelectFile, r, 2);
    g->addWidget(ActionClearFile, TakeRow(), 2);
    r = TakeRow();
    g->addWidget(lbLen, r, 0);
    g->addWidget(Edit_Len, r, 1);
    r = TakeRow();
    g->addWidget(Label_BatchCnt, r, 0);
    g->addWidget(Edit_BatchCnt, r, 1);

    // Each handler runs inside kit::Guarded, so an exception it throws goes to that wrapper.
    connect(ActionSelectPara, &QPushButton::clicked, this, kit::Guarded([this] { ActionSelectParaExecute(); }));
    connect(ActionSelectFile, &QPushButton::clicked, this, kit::Guarded([this] { ActionSelectFileExecute(); }));
    connect(ActionClearFile, &QPushButton::clicked, this, kit::Guarded([this] { ActionClearFileExecute(); }));

    // This built-in text comes first. UpdateMsg below replaces it with the section's Item lines
    // when the section has some.
    MemoInfo->setPlainText(ScanInfoLines().join(u'\n'));
    sMsgFileType = QStringLiteral("文本文件");
    UpdateMsg();
    // UpdateMsg reruns on each language change, so the captions, the explanation and the file
    // filter's type name follow the language.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

// Must run before the dialog is shown, because ReadSetting and SaveSetting use aSet without a null
// check.
void TFmScanSet::SetData(TLabelScanSet *aLabelScanSet, TLabelPrint *aLabelPrint)
{
    aSet = aLabelScanSet;
    aLabel = aLabelPrint;
    ReadSetting();
}

void TFmScanSet::ReadSetting()
{
    txtParaName->setText(aSet->ParaName);
    // The combos are set by index: the record stores positions in the base's port and rate lists,
    // not names or rates.
    txtCnt->setValue(aSet->RepeatCnt);
    txtPrefix->setText(aSet->Prefix);
    txtSuffix->setText(aSet->Suffix);
    // Only the stored value 1 checks a box; any other value reads as unchecked.
    ckEnableCom->setChecked(aSet->EnableCom == 1);
    cmbCom->setCurrentIndex(aSet->ComPort);
    cmbBaud->setCurrentIndex(aSet->ComBaud);
    ckIsSave->setChecked(aSet->IsSave == 1);
    txtFileName->setText(aSet->FileName);
    Edit_Len->setValue(aSet->Len);
    Edit_BatchCnt->setValue(aSet->BatchCnt);
}

// Called by the base's Save before accept(), so the record changes only when the dialog is
// accepted. Cancel leaves it as ReadSetting found it.
void TFmScanSet::SaveSetting()
{
    aSet->ParaName = txtParaName->text();
    aSet->RepeatCnt = txtCnt->value();
    aSet->EnableCom = ckEnableCom->isChecked() ? 1 : 0;
    aSet->ComPort = cmbCom->currentIndex();
    aSet->ComBaud = cmbBaud->currentIndex();
    // Prefix, suffix and file name are stored after TrimBlanks.
    aSet->Prefix = TrimBlanks(txtPrefix->text());
    aSet->Suffix = TrimBlanks(txtSuffix->text());
    aSet->IsSave = ckIsSave->isChecked() ? 1 : 0;
    aSet->FileName = TrimBlanks(txtFileName->text());
    aSet->Len = Edit_Len->value();
    aSet->BatchCnt = Edit_BatchCnt->value();
}

void TFmScanSet::ActionSelectParaExecute()
{
    // A cancelled pick keeps the current name; otherwise the picked text replaces it.
    const TPickResult pick = SelectParaName(aLabel);
    if (!pick.Cancelled)
        txtParaName->setText(pick.Text);
}

void TFmScanSet::ActionSelectFileExecute()
{
    // The button caption is the title and the current name is the starting file. The filter joins
    // the translated type name with *.txt. An empty answer, as from cancelling, keeps the old
    // name.
    const QString file = kit::GetSaveFileName(this, ActionSelectFile->text(), txtFileName->text(),
                                              sMsgFileType + QStringLiteral("(*.txt)"));
    if (!file.isEmpty())
        txtFileName->setText(file);
}

// An empty file name turns the scan log off at print time even when the save box is checked,
// because PrintBatch writes only to a non-empty FileName.
void TFmScanSet::ActionClearFileExecute() { txtFileName->clear(); }

void TFmScanSet::UpdateMsg()
{
    // Each call gives its key and the built-in text for that control.
    const TLangSection sec("FmScanSet");
    UpdateCommonMsg(sec, QStringLiteral("扫描打印参数"));
    sec.Caption(lbBaud, "Baud", QStringLiteral("串口速率"));
    sec.Caption(lbParaName, "ParaName", QStringLiteral("参数名称"));
    sec.Caption(ActionSelectPara, "SelectPara", QStringLiteral("选择参数"));
    sec.Caption(lbPrefix, "AddPrefix", QStringLiteral("添加前缀"));
    sec.Caption(lbSuffix, "AddSuffix", QStringLiteral("添加后缀"));
    sec.Caption(ckIsSave, "SaveToFile", QStringLiteral("保存扫描记录到文件"));
    sec.Caption(lbFileName, "FileName", QStringLiteral("文件名"));
    sec.Caption(ActionSelectFile, "SelectFile", QStringLiteral("选择文件"));
    sec.Caption(Label_BatchCnt, "Label_BatchCnt", QStringLiteral("批次数量"));
    // The type name is kept in a field because it is only used later, when Select file builds its
    // filter.
    sMsgFileType = sec.Text("MsgFileType", QStringLiteral("文本文件"));
    // Without a section the window keeps its own captions ("清空", "条码长度").
    if (sec.Exists()) {
        sec.Caption(ActionClearFile, "ClearFile", QStringLiteral("清空文件"));
        sec.Caption(lbLen, "Len", QStringLiteral("长度"));
    }
    SetInfoLines(sec, ScanInfoLines());
}
