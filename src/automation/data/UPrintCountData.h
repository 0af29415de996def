#pragma once
// The print-count dialog: before a print from the main window it asks how
// many data rows to print and how many copies of each, whether to print all
// rows, and keeps whether the copies field is shown in the settings.

#include "automation/kit/UVoskForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFmPrintCountData : public TVoskForm {
    Q_OBJECT
    // The answers as properties, for callers that hold the dialog as a QDialog.
    Q_PROPERTY(int RecordCnt READ RecordCnt)
    Q_PROPERTY(int RepeatCnt READ RepeatCnt)
    Q_PROPERTY(bool PrintAll READ PrintAll)
    Q_PROPERTY(bool LockRepeat READ LockRepeat WRITE SetLockRepeat)
public:
    static constexpr int kMaxRecordCnt = 100000;
    static constexpr int kMaxRepeatCnt = 9999;

    // Takes "打印全部" and the hidden copies field from the settings.
    explicit TFmPrintCountData(QWidget *parent = nullptr);

    // Read after the dialog closed (by OK or Cancel): the rows to print,
    // 1 ... 100000, and the copies of each, 1 ... 9999 (1 while the copies
    // field is hidden). An unreadable field counts as 0, so as 1.
    int RecordCnt() const;
    int RepeatCnt() const;
    bool PrintAll() const;
    // The label locks its copies: the copies field is disabled.
    bool LockRepeat() const;
    void SetLockRepeat(bool lock);
    void UpdateMsg();

    QSpinBox *txtRecordCount = nullptr;
    QSpinBox *txtRepeatCount = nullptr;
    QCheckBox *cbPrintAll = nullptr;
    QCheckBox *ckHideRepeatCnt = nullptr;

private:
    void ckHideRepeatCntClick();
    // A spin box's text read as an integer (0 when unreadable), clamped.
    static int ReadCount(const QSpinBox *box, int max);

    QLabel *lab1 = nullptr;
    QLabel *lab2 = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
};

// The question before a print: shows the dialog (its copies field disabled
// when lockRepeat) and, on OK, stores "打印全部" in the settings and answers
// the rows, copies and whether to print all; false on Cancel.
bool AskPrintCount(QWidget *parent, int &recordCnt, int &repeatCnt, bool &printAll, bool lockRepeat = false);
