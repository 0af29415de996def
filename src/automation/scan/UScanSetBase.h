#pragma once
// What the scan and search settings dialogs share: the explanation at the
// top, the copies, the serial port (switch, port name with its device, rate)
// and the Save and Cancel buttons. Each dialog adds its own rows to Grid().

#include "automation/kit/UVoskForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TLabelPrint;
class TLangSection;

class TFmScanSetBase : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmScanSetBase(QWidget *parent = nullptr);

    TLabelPrint *aLabel = nullptr;

    QPlainTextEdit *MemoInfo = nullptr;
    QLabel *lbCopies = nullptr;
    QSpinBox *txtCnt = nullptr;
    QCheckBox *ckEnableCom = nullptr;
    QLabel *lbSerialPort = nullptr;
    QComboBox *cmbCom = nullptr;
    QLabel *lbBaud = nullptr;
    QComboBox *cmbBaud = nullptr;
    QPushButton *ActionSave = nullptr;
    QPushButton *ActionCancel = nullptr;

    // Writes the controls into the record, then closes with OK.
    void ActionSaveExecute();
    // Closes without writing.
    void ActionCancelExecute();

protected:
    virtual void SaveSetting() = 0;
    // The grid the rows go into (caption, field, button), and its next free row.
    QGridLayout *Grid() const { return FGrid; }
    int TakeRow() { return FRow++; }
    // Adds the copies and serial rows at the next rows of the grid.
    void AddCopiesRow();
    void AddSerialRows();
    // The explanation: the section's "Item" lines when it has any, else the
    // built-in lines.
    void SetInfoLines(const TLangSection &sec, const QStringList &builtIn);
    void UpdateCommonMsg(const TLangSection &sec, const QString &caption);

private:
    QGridLayout *FGrid = nullptr;
    int FRow = 0;
};

// The two closing lines of both explanations: keyboard-wedge and serial scanners.
const QStringList &ScannerKindLines();
