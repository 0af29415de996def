#pragma once
// The content editor: edits the template of one item (the text of a text or
// barcode item, the path template of a picture or PDF item) in a memo, shows
// what it resolves to now beneath it, inserts placeholders from the ten
// pickers at the caret, and on OK stores the template (control characters
// as their placeholders) and records an undo point.

#include "automation/pickers/UPickers.h"
#include "automation/kit/UVoskForm.h"

#include <QTimer>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class TLabelItem;

class TFmContent : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmContent(QWidget *parent = nullptr);

    // Binds the editor to an item and puts its template into the memo (items
    // of other classes leave the memo as it is); the preview runs at once.
    void SetObj(TLabelItem *aItem);
    TLabelItem *item() const { return FItem; }
    void UpdateMsg();

    // Inserts a placeholder into the memo at the caret, before any selected
    // text (which stays), and puts the caret just after it.
    void InsertTag(const QString &tag);
    // Runs a picker and inserts what it chose; nothing when it was cancelled.
    void RunPicker(const std::function<TPickResult()> &picker);
    // OK: an empty memo raises sMsgContentCannotEmpty; otherwise the template
    // goes into the item, the document records an undo point and the dialog
    // closes with OK.
    void btOKClick();

    // The memo's text: its line breaks as LF.
    QString MemoText() const;
    // A memo text as stored: every character 0 ... 31 and 127 as "[#{n}#]",
    // and a line break as the placeholders of CR and LF.
    static QString StoredText(const QString &memoText);
    // Resolves the memo's text now and shows the value, or why it cannot be
    // resolved, in the preview panel.
    void UpdatePreview();
    // The preview waits this long after the last keystroke.
    static constexpr int kPreviewDelayMs = 250;
    bool PreviewPending() const { return FPreviewTimer.isActive(); }
    // The last preview failed (the panel shows its message).
    bool PreviewFailed() const { return FPreviewFailed; }

    QPlainTextEdit *txtText = nullptr;
    QPlainTextEdit *panelValue = nullptr;
    QPushButton *btSelectControlChar = nullptr;
    QPushButton *btInsertDate = nullptr;
    QPushButton *btInsertPara = nullptr;
    QPushButton *btInsertSN = nullptr;
    QPushButton *btInsertExp = nullptr;
    QPushButton *btInsertTableField = nullptr;
    QPushButton *btInsertSqlField = nullptr;
    QPushButton *btInsertSysVar = nullptr;
    QPushButton *btInsertTxt = nullptr;
    QPushButton *btInsertGs1Tag = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    QString sMsgContentCannotEmpty;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowValue(const QString &text, bool failed);

    TLabelItem *FItem = nullptr;
    QTimer FPreviewTimer;
    bool FPreviewFailed = false;
};
