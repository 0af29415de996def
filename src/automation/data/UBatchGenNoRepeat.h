#pragma once
// Batch generation of unique rows: a run of new rows of the data table, each
// holding in one field three prefixes, a counting part and three suffixes;
// the counting part starts at a start value and advances by a step in an
// alphabet. The generator is a plain function; TFmBatchGenNoRepeat is the
// dialog that edits the document's settings (TLabelBatchGenNoRepeat) and runs
// it. After a run the settings' start value follows the last value used, so
// the next run continues the sequence.

#include "automation/data/UTransferDataSet.h"
#include "automation/kit/UVoskForm.h"

#include <QDateTime>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDataCursor;
class TLabelBatchGenNoRepeat;
class TLabelPrint;
class TVecIntegerEdit;
namespace kit {
class TCloseUpComboBox;
}

// The alphabet of a style: 0 "0123456789", 1 hexadecimal, 2 the 36 digits and
// letters, 3 the 34 without I and O, 4 the distinct characters of the custom
// text sorted by character code; any other style the empty text.
QString BatchGenAlphabet(int style, const QString &charsUsed);

// The message texts of the checks (built-in Chinese; the dialog takes its
// language's).
struct TBatchGenMessages {
    QString CharacterCannotEmpty = QStringLiteral("字符序列不能为空");
    QString CharacterNum2 = QStringLiteral("字符序列字符数量不能小于2");
    QString CurValueCannotEmpty = QStringLiteral("当前值不能为空");
    QString CurValueError = QStringLiteral("当前值存在不合法字符");
    QString StepCannotEmpty = QStringLiteral("变化增量不能为0");
    QString LengthError = QStringLiteral("当前值长度不能<序列号长度");
};

// The texts of the controls the checks read.
struct TBatchGenInput {
    int Style = 0;
    QString CharsUsed; // the character box
    QString Start;     // the start value
    QString Step;      // the step
    QString Len;       // the length
};

// The checks before a run, in order; the first that fails raises its message
// (an Exception) and nothing is generated. charsShown receives the text the
// character box shows when the checks end: for style 4 the sorted custom text
// or, once formed, the custom alphabet; for others the text as given.
void BatchGenCheck(const TBatchGenInput &input, const TBatchGenMessages &messages = {},
                   QString *charsShown = nullptr);
// The same checks on the settings as stored; for style 4 set.CharsUsed
// becomes the alphabet.
void BatchGenCheck(TLabelBatchGenNoRepeat &set, const TBatchGenMessages &messages = {});

// The outcome of a run.
struct TBatchGenResult {
    int Appended = 0;
    // Empty when the run went through; else the message a refused row gave
    // and its caption ("错误" for a duplicate, else none).
    QString Message;
    QString Caption;
};

// Appends set.Count rows to the table, each holding its value in field
// "field" + (set.FieldIndex + 1), and leaves in set.ValueFirst the value after
// the last one used (after a refused row, the one after the refused value).
// The rows go in one run: into the shared table of "vosk.db3" as one
// transaction, committed with the rows before a refused one. The settings
// must have passed BatchGenCheck.
TBatchGenResult BatchGenerate(TLabelBatchGenNoRepeat &set, TDataSetRef table);

// The texts of the date formats of the dialog's lists, in order.
QStringList BatchGenDateFormats();
// The date part for a format: "week" gives the ISO 8601 week with two digits,
// any other format the date and time written with it ("yymmdd" ...).
QString BatchGenDateText(const QString &format, const QDateTime &now);

class TFmBatchGenNoRepeat : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmBatchGenNoRepeat(QWidget *parent = nullptr);

    // Binds the dialog to the settings and the document and loads the controls.
    void SetData(TLabelBatchGenNoRepeat *aLabelBatchGenNoRepeat, TLabelPrint *aLabelPrint);
    // The table the run appends to; without one the data module's table in use.
    void SetTable(TDataCursor *table) { FTable = table; }

    void ReadSetting();
    void SaveSetting();
    void UpdateMsg();

    TLabelBatchGenNoRepeat *aSet = nullptr;
    TLabelPrint *aLabel = nullptr;
    QString sMsgCharacterCannotEmpty, sMsgCharacterNum2, sMsgCurValueCannotEmpty, sMsgCurValueError,
        sMsgStepCannotEmpty, sMsgLengthError;

    kit::TCloseUpComboBox *cmbFieldName;
    QLineEdit *txtPrefix1, *txtPrefix2, *txtPrefix3;
    QLineEdit *txtSuffix1, *txtSuffix2, *txtSuffix3;
    QCheckBox *ckIsDate1, *ckIsDate2;
    kit::TCloseUpComboBox *cmbDateFmt1, *cmbDateFmt2;
    QPushButton *btGetDate1, *btGetDate2;
    TVecIntegerEdit *txtLen;
    QLineEdit *txtStart;
    QSpinBox *txtStep, *txtCnt;
    kit::TCloseUpComboBox *cmbStyle;
    QLineEdit *txtCharsUsed;
    QAction *ActionOK, *ActionCancel;

protected:
    void done(int result) override;

private:
    void GetDate(QCheckBox *check, kit::TCloseUpComboBox *format, QLineEdit *target);
    void ActionOKExecute();
    void FillStyles();
    TBatchGenMessages Messages() const;

    QLabel *LabelField, *LabelPrefix1, *LabelPrefix2, *LabelPrefix3, *LabelSuffix1, *LabelSuffix2, *LabelSuffix3,
        *LabelLen, *LabelInitValue, *LabelStep, *LabelRadix, *LabelChars, *LabelNum;
    TDataCursor *FTable = nullptr;
};

// Shows the batch generator modally for the settings (the data window's
// command); the dialog frees itself when it closes. Returns its result.
int ShowBatchGenNoRepeat(TLabelBatchGenNoRepeat &aSet, TLabelPrint *aLabel, TDataCursor *table = nullptr);
