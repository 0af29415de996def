/*
 * Implements the print-count dialog, which asks for the number of records to print, the copies of
 * each record, and two options: print everything, and hide the copies count. The constructor loads
 * both options from the global settings. A click on the hide option writes that setting at once,
 * while print-all is saved only when AskPrintCount ends with OK. Counts are read from the typed
 * text and clamped to between 1 and their maximum, and a hidden copies count reads as 1.
 * AskPrintCount runs the dialog modally and fills its out-parameters only when the dialog is
 * accepted.
 */
#include "automation/data/UPrintCountData.h"

#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

TFmPrintCountData::TFmPrintCountData(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmPrintCountData"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    lab1 = new QLabel(this);
    lab1->setObjectName(QStringLiteral("lab1"));
    lab2 = new QLabel(this);
    lab2->setObjectName(QStringLiteral("lab2"));
    // Each spin box runs from 1 to its maximum and starts at 1; acceleration speeds up stepping
    // while an arrow is held.
    auto spin = [this](QSpinBox *&box, const char *name, int max) {
        box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(1, max);
        box->setValue(1);
        box->setAccelerated(true);
        box->setMinimumWidth(120);
    };
    spin(txtRecordCount, "txtRecordCount", kMaxRecordCnt);
    spin(txtRepeatCount, "txtRepeatCount", kMaxRepeatCnt);
    lab1->setBuddy(txtRecordCount);
    lab2->setBuddy(txtRepeatCount);
    cbPrintAll = new QCheckBox(this);
    cbPrintAll->setObjectName(QStringLiteral("cbPrintAll"));
    ckHideRepeatCnt = new QCheckBox(this);
    ckHideRepeatCnt->setObjectName(QStringLiteral("ckHideRepeatCnt"));
    grid->addWidget(lab1, 0, 0);
    grid->addWidget(txtRecordCount, 0, 1);
    grid->addWidget(lab2, 1, 0);
    grid->addWidget(txtRepeatCount, 1, 1);
    grid->addWidget(cbPrintAll, 2, 0, 1, 2);
    grid->addWidget(ckHideRepeatCnt, 3, 0, 1, 2);
    root->addLayout(grid);
    auto *buttons = new QDialogButtonBox(this);
    // The buttons are created without text; UpdateMsg supplies their captions.
    btOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // Enter closes with OK, Escape with Cancel
    btOK->setDefault(true);
    btOK->setAutoDefault(true);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ckHideRepeatCnt, &QCheckBox::clicked, this, kit::Guarded([this] { ckHideRepeatCntClick(); }));

    // With no settings object, both checkboxes stay unchecked, so the copies row is shown.
    if (const TGSET *gset = GSet()) {
        cbPrintAll->setChecked(gset->IsPrintAll);
        ckHideRepeatCnt->setChecked(gset->HideRepeatCnt);
    }
    lab2->setVisible(!ckHideRepeatCnt->isChecked());
    txtRepeatCount->setVisible(!ckHideRepeatCnt->isChecked());
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    // Selecting the initial "1" lets the first keystroke replace it.
    txtRecordCount->setFocus();
    txtRecordCount->selectAll();
}

void TFmPrintCountData::UpdateMsg()
{
    const TLangSection sec("FmPrintCountData");
    sec.Caption(this, "Caption", QStringLiteral("设置打印数量"));
    sec.Caption(lab1, "PrintCount", QStringLiteral("打印数据笔数"));
    sec.Caption(lab2, "RepeatCount", QStringLiteral("每笔打印份数"));
    sec.Caption(cbPrintAll, "PrintAll", QStringLiteral("打印全部"));
    sec.Caption(btOK, "OK", QStringLiteral("确定"));
    sec.Caption(btCancel, "Cancel", QStringLiteral("取消"));
    sec.Caption(ckHideRepeatCnt, "ckHideRepeatCnt", QStringLiteral("隐藏每笔打印份数"));
}

bool TFmPrintCountData::PrintAll() const { return cbPrintAll->isChecked(); }

// Locking disables the copies box without hiding it, and RepeatCnt still reads a locked box's
// text.
bool TFmPrintCountData::LockRepeat() const { return !txtRepeatCount->isEnabled(); }

void TFmPrintCountData::SetLockRepeat(bool lock) { txtRepeatCount->setEnabled(!lock); }

void TFmPrintCountData::ckHideRepeatCntClick()
{
    const bool hide = ckHideRepeatCnt->isChecked();
    lab2->setVisible(!hide);
    txtRepeatCount->setVisible(!hide);
    // The setting is saved immediately, even if the dialog is later cancelled.
    if (TGSET *gset = GSet()) {
        gset->HideRepeatCnt = hide;
        gset->WriteSetting();
    }
}

int TFmPrintCountData::ReadCount(const QSpinBox *box, int max)
{
    // the text as typed: a value not yet taken by the spin box counts too
    bool ok = false;
    // cleanText drops any prefix or suffix. For example, "12 " reads as 12; empty text or "abc"
    // fails to parse, becomes 0 and is clamped to 1; "999999999999" is clamped to max.
    const qlonglong typed = box->cleanText().trimmed().toLongLong(&ok);
    const qlonglong n = ok ? typed : 0;
    return int(std::clamp<qlonglong>(n, 1, max));
}

int TFmPrintCountData::RecordCnt() const { return ReadCount(txtRecordCount, kMaxRecordCnt); }

int TFmPrintCountData::RepeatCnt() const
{
    // When the copies row is hidden, each record prints once, whatever the box holds.
    return ckHideRepeatCnt->isChecked() ? 1 : ReadCount(txtRepeatCount, kMaxRepeatCnt);
}

bool AskPrintCount(QWidget *parent, int &recordCnt, int &repeatCnt, bool &printAll, bool lockRepeat)
{
    TFmPrintCountData dlg(parent);
    dlg.SetLockRepeat(lockRepeat);
    // On Cancel, the out-parameters keep the values the caller passed in.
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return false;
    recordCnt = dlg.RecordCnt();
    repeatCnt = dlg.RepeatCnt();
    printAll = dlg.PrintAll();
    // Print-all is remembered only after OK, taken from the checkbox as it was when the dialog
    // closed.
    if (TGSET *gset = GSet()) {
        gset->IsPrintAll = printAll;
        gset->WriteSetting();
    }
    return true;
}
