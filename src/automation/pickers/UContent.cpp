/*
 * Edits one label item's template in a memo, previews its resolved value after a pause in typing,
 * and stores it back on OK. kInsertButtons drives the ten insert buttons: each entry names the
 * member to fill, its captions and the picker whose result InsertTag places at the caret. The memo
 * holds real line breaks and control characters, and StoredText turns them into placeholders for
 * both preview and storage. SetObj turns stored CR/LF back into memo lines and binds the item.
 * Until an item is bound, the panel only echoes the memo.
 */
#include "automation/pickers/UContent.h"

#include "automation/kit/UWinKit.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The insert buttons: object name, design caption, language key, the
// language's built-in caption, and the picker (with the document where it
// needs one).
struct TInsertButton {
    // This member pointer lets one loop assign each created button to its named field, such as
    // btInsertDate.
    QPushButton *TFmContent::*Button;
    const char *Name;
    const char16_t *Design;
    const char *Key;
    const char16_t *Short;
    // Each entry sets exactly one of Plain and WithDoc, and the click handler tests WithDoc first.
    TPickResult (*Plain)();
    TPickResult (*WithDoc)(TLabelPrint *);
};

const TInsertButton kInsertButtons[] = {
    {&TFmContent::btSelectControlChar, "btSelectControlChar", u"插入特殊字符", "btSelectControlChar", u"特殊字符",
     &SelectControlCharTag, nullptr},
    {&TFmContent::btInsertDate, "btInsertDate", u"日期/时间", "btInsertDate", u"日期/时间", &SelectDateTimeTag,
     nullptr},
    {&TFmContent::btInsertPara, "btInsertPara", u"插入参数", "btInsertPara", u"参数", nullptr, &SelectParaTag},
    {&TFmContent::btInsertSN, "btInsertSN", u"插入序列号", "btInsertSN", u"序列号", nullptr, &SelectSNTag},
    {&TFmContent::btInsertExp, "btInsertExp", u"插入表达式", "btInsertExp", u"表达式", nullptr, &SelectExpTag},
    {&TFmContent::btInsertTableField, "btInsertTableField", u"插入数据字段", "btInsertTableField", u"数据字段",
     &SelectTableFieldTag, nullptr},
    {&TFmContent::btInsertSqlField, "btInsertSqlField", u"插入SQL字段", "btInsertSqlField", u"SQL字段", nullptr,
     &SelectSqlFieldTag},
    {&TFmContent::btInsertSysVar, "btInsertSysVar", u"插入系统变量", "btInsertSysVar", u"系统变量",
     &SelectSysVarTag, nullptr},
    {&TFmContent::btInsertTxt, "btInsertTxt", u"插入记事本", "btInsertTxt", u"记事本", &SelectTxtFieldTag, nullptr},
    {&TFmContent::btInsertGs1Tag, "btInsertGs1Tag", u"插入GS1标识", "btInsertGs1Tag", u"GS1标识", &SelectGs1AITag,
     nullptr},
};

// These are the classes whose template is their Text(). Picture items are handled separately
// through PathPara.
bool HoldsText(const TLabelItem *item)
{
    return dynamic_cast<const TLabelText *>(item) || dynamic_cast<const TLabelBar1D *>(item) ||
           dynamic_cast<const TLabelBar2D *>(item);
}

} // namespace

TFmContent::TFmContent(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmContent"));
    auto *root = new QGridLayout(this);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setTabChangesFocus(false);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    panelValue = new QPlainTextEdit(this);
    panelValue->setObjectName(QStringLiteral("panelValue"));
    panelValue->setReadOnly(true);
    panelValue->setFocusPolicy(Qt::NoFocus);
    panelValue->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    panelValue->setBackgroundRole(QPalette::Window);
    panelValue->setMaximumHeight(110);
    root->addWidget(txtText, 0, 0);
    root->addWidget(panelValue, 1, 0);

    auto *side = new QVBoxLayout;
    for (const TInsertButton &b : kInsertButtons) {
        auto *button = new QPushButton(QString::fromUtf16(b.Design), this);
        button->setObjectName(QLatin1String(b.Name));
        button->setAutoDefault(false);
        this->*(b.Button) = button;
        side->addWidget(button);
        // b refers into the static kInsertButtons array, so the captured reference outlives the
        // loop. WithDoc pickers get the bound item's document, or null when no item is bound.
        connect(button, &QPushButton::clicked, this, kit::Guarded([this, &b] {
                    if (b.WithDoc)
                        RunPicker([this, &b] { return b.WithDoc(FItem ? FItem->Owner() : nullptr); });
                    else
                        RunPicker(b.Plain);
                }));
    }
    side->addStretch(1);
    root->addLayout(side, 0, 1, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setAutoDefault(false);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    root->addLayout(buttons, 2, 0, 1, 2);
    root->setRowStretch(0, 1);
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { btOKClick(); }));
    // Cancel rejects without touching the item, so nothing is stored and no undo point is
    // recorded.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // the preview waits for a pause in typing
    FPreviewTimer.setSingleShot(true);
    FPreviewTimer.setInterval(kPreviewDelayMs);
    connect(&FPreviewTimer, &QTimer::timeout, this, kit::Guarded([this] { UpdatePreview(); }));
    // Each edit restarts the single-shot timer, so only the last keystroke of a burst triggers
    // UpdatePreview, 250 ms later.
    connect(txtText, &QPlainTextEdit::textChanged, this, kit::Guarded([this] { FPreviewTimer.start(); }));

    resize(640, 400);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmContent::UpdateMsg()
{
    const TLangSection sec("FmContent");
    sec.Caption(this, "Caption", QStringLiteral("内容"));
    // the buttons keep their longer design captions unless the language file has the section
    if (sec.Exists())
        for (const TInsertButton &b : kInsertButtons)
            sec.Caption(this->*(b.Button), b.Key, QString::fromUtf16(b.Short));
    sec.Caption(btOK, "btOK", QStringLiteral("确定"));
    sec.Caption(btCancel, "btCancel", QStringLiteral("取消"));
    sMsgContentCannotEmpty = sec.Text("sMsgContentCannotEmpty", QStringLiteral("内容不能为空"));
}

void TFmContent::SetObj(TLabelItem *aItem)
{
    // The item is bound before the class check, so OK writes to, and records an undo point for,
    // this item even when the memo was left as it was.
    FItem = aItem;
    QString text;
    if (HoldsText(aItem))
        text = aItem->Text();
    else if (auto *pic = dynamic_cast<TLabelPicItem *>(aItem))
        text = pic->PathPara();
    else
        return;
    // a stored line break (CR LF, a lone CR or LF) is one line break of the memo
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    txtText->setPlainText(text);
    // setPlainText emits textChanged, which starts the timer. The preview runs at once instead of
    // after the delay.
    FPreviewTimer.stop();
    UpdatePreview();
}

QString TFmContent::MemoText() const
{
    // the raw text: toPlainText would turn a no-break space into a space
    QString s = txtText->document()->toRawText();
    // Both separators become LF, so StoredText sees a single kind of line break.
    s.replace(QChar::ParagraphSeparator, u'\n');
    s.replace(QChar::LineSeparator, u'\n');
    return s;
}

QString TFmContent::StoredText(const QString &memoText)
{
    QString out;
    out.reserve(memoText.size());
    for (const QChar ch : memoText) {
        const char16_t c = ch.unicode();
        if (c == u'\n')
            // the memo's line break stands for CR LF
            out += QStringLiteral("[#{13}#][#{10}#]");
        else if (c < 32 || c == 127)
            out += QStringLiteral("[#{%1}#]").arg(int(c));
        else
            out += ch;
    }
    return out;
}

void TFmContent::ShowValue(const QString &text, bool failed)
{
    FPreviewFailed = failed;
    QPalette pal = panelValue->palette();
    // The normal colour is taken from the form's own palette, which restores it after a failed
    // preview.
    pal.setColor(QPalette::Text, failed ? QColor(Qt::red) : palette().color(QPalette::Text));
    panelValue->setPalette(pal);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    panelValue->setPlainText(shown);
}

void TFmContent::UpdatePreview()
{
    FPreviewTimer.stop();
    // The document resolves the placeholder form. Without a document, the raw memo is shown as it
    // is.
    const QString stored = StoredText(MemoText());
    TLabelPrint *doc = FItem ? FItem->Owner() : nullptr;
    if (!doc) {
        ShowValue(MemoText(), false);
        return;
    }
    // a template that cannot be resolved yet is shown with the reason, not a
    // message per keystroke; it can still be stored
    try {
        // The item's GS1 flag is passed so the value resolves as that item would resolve it.
        ShowValue(doc->GetTextValue(stored, FItem->IsGS1()), false);
    } catch (const Exception &e) {
        ShowValue(e.Message(), true);
    } catch (const std::exception &e) {
        ShowValue(QString::fromUtf8(e.what()), true);
    }
}

void TFmContent::InsertTag(const QString &tag)
{
    QTextCursor c = txtText->textCursor();
    // at the caret, before a selection, which stays
    const int at = c.selectionStart();
    c.clearSelection();
    c.setPosition(at);
    c.insertText(tag);
    c.setPosition(at + int(tag.size()));
    txtText->setTextCursor(c);
    txtText->setFocus();
}

void TFmContent::RunPicker(const std::function<TPickResult()> &picker)
{
    const TPickResult r = picker();
    if (r.Cancelled)
        return;
    InsertTag(r.Text);
}

void TFmContent::btOKClick()
{
    const QString memo = MemoText();
    if (memo.isEmpty())
        throw Exception(sMsgContentCannotEmpty);
    if (!FItem)
        return;
    const QString stored = StoredText(memo);
    if (HoldsText(FItem)) {
        try {
            FItem->SetText(stored);
        } catch (const Exception &) {
            // the template is stored; what it cannot resolve to yet shows on the
            // label and stops a print, as the preview said
        }
    } else if (auto *pic = dynamic_cast<TLabelPicItem *>(FItem)) {
        pic->SetPathPara(stored);
    }
    // An undo point is recorded only when the item has a document.
    if (TLabelPrint *doc = FItem->Owner())
        doc->SaveCurState();
    accept();
}

void TFmContent::showEvent(QShowEvent *e)
{
    TVoskForm::showEvent(e);
    // Only a show requested by the application moves the focus and the caret to the end of the
    // text. A spontaneous show from the window system, such as restoring a minimized window,
    // leaves the caret where it was.
    if (e->spontaneous())
        return;
    txtText->setFocus();
    QTextCursor c = txtText->textCursor();
    c.movePosition(QTextCursor::End);
    txtText->setTextCursor(c);
}
