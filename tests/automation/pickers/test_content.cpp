// The content editor: what the memo stores, inserting placeholders, the
// preview, OK and Cancel, and its language texts.
#include "automation/pickers/UContent.h"
#include "label/settings/UGLang.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Records what reaches the application-wide handler.
struct ScopedHandler {
    QStringList Seen;
    // Installs a handler that records each exception's message. Clearing it in the destructor
    // stops it from writing into this object once it is gone.
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

// A document with one data row and a text item, and the editor bound to it.
struct TEditor {
    // Members are destroyed in reverse order, so form goes before doc and never outlives the item
    // it is bound to.
    TLabelPrint doc;
    // doc owns the item through AddItem; this pointer only reaches it.
    TLabelText *text;
    TFmContent form;

    // Adds one data row whose field1 holds a value to resolve, adds a text item with the given
    // content, then binds the form to the item with SetObj, which fills the memo.
    explicit TEditor(const QString &content = QStringLiteral("旧内容"))
    {
        TDataTable &t = doc.MemTable();
        t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(QStringLiteral("值1")));
        // AddItem takes ownership and returns a base pointer; the cast is to the type just
        // created.
        text = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
        text->SetText(content);
        form.SetObj(text);
    }
    // keyClicks sends each character as its own key press, as a user typing would.
    void Type(const QString &keys) { QTest::keyClicks(form.txtText, keys); }
};

} // namespace

// StoredText writes each character below 32, and DEL (127), as [#{n}#], and turns a memo line
// break into CR LF as [#{13}#][#{10}#]. Characters from 128 up, and placeholders typed literally,
// pass through unchanged.
TEST(Content, StoredTextWritesControlCharactersAsPlaceholders)
{
    struct Case {
        QString memo;
        QString stored;
        const char *why;
    };
    const Case cases[] = {
        {QStringLiteral("A\nB"), QStringLiteral("A[#{13}#][#{10}#]B"), "a line break is CR LF"},
        {QStringLiteral("\n"), QStringLiteral("[#{13}#][#{10}#]"), "a lone line break"},
        {QStringLiteral("a\tb"), QStringLiteral("a[#{9}#]b"), "tab"},
        {QStringLiteral("x") + QChar(127), QStringLiteral("x[#{127}#]"), "DEL"},
        {QString(QChar(0)) + QChar(31), QStringLiteral("[#{0}#][#{31}#]"), "NUL and 31"},
        {QStringLiteral("é中\u00A0\u0080€") + QString::fromUtf8("\xF0\x9F\x93\xA6"),
         QStringLiteral("é中\u00A0\u0080€") + QString::fromUtf8("\xF0\x9F\x93\xA6"), "128 and up stay"},
        {QStringLiteral("[#{13}#]"), QStringLiteral("[#{13}#]"), "placeholders stay as typed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFmContent::StoredText(c.memo), c.stored) << c.why;
}

// In the memo, Return inserts a line break and Tab inserts a tab rather than moving focus. OK
// stores both as placeholders on one line, and TextValue resolves them back to "\r\n" and "\t".
TEST(Content, TwoTypedLinesAreStoredOnOneLine)
{
    TEditor e;
    e.form.txtText->clear();
    e.Type(QStringLiteral("A"));
    QTest::keyClick(e.form.txtText, Qt::Key_Return);
    e.Type(QStringLiteral("B"));
    QTest::keyClick(e.form.txtText, Qt::Key_Tab); // the memo takes the tab key
    e.form.btOK->click();
    EXPECT_EQ(e.text->Text(), QStringLiteral("A[#{13}#][#{10}#]B[#{9}#]"));
    EXPECT_EQ(e.text->TextValue(), QStringLiteral("A\r\nB\t"));
    EXPECT_EQ(e.form.result(), QDialog::Accepted);
}

TEST(Content, CharactersFromA128OnSurviveTheMemo)
{
    TEditor e;
    // a no-break space is not turned into a blank on its way through the memo
    const QString text = QStringLiteral("价格\u00A0€5") + QChar(127);
    // setPlainText loads the text directly, so the no-break space reaches the memo as it is, and
    // only DEL turns into a placeholder on OK.
    e.form.txtText->setPlainText(text);
    e.form.btOK->click();
    EXPECT_EQ(e.text->Text(), QStringLiteral("价格\u00A0€5[#{127}#]"));
}

// A stored CR LF and a lone CR each become one memo line break. On OK both are written back as CR
// LF placeholders.
TEST(Content, StoredLineBreaksComeBackAsMemoLines)
{
    TEditor e(QStringLiteral("A\r\nB\rC"));
    EXPECT_EQ(e.form.MemoText(), QStringLiteral("A\nB\nC"));
    e.form.btOK->click();
    EXPECT_EQ(e.text->Text(), QStringLiteral("A[#{13}#][#{10}#]B[#{13}#][#{10}#]C"));
}

// InsertTag puts the tag at the start of the selection and keeps the selected text after it. It
// leaves the caret right after the tag with nothing selected: with "BC" selected from 1 to 3, the
// caret ends at 1 plus the tag's length.
TEST(Content, InsertingKeepsTheSelectionAndPutsTheCaretAfterThePlaceholder)
{
    TEditor e(QStringLiteral("ABCD"));
    QTextCursor c = e.form.txtText->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor); // "BC" selected
    e.form.txtText->setTextCursor(c);
    const QString tag = QStringLiteral("[#(field1)#]");
    e.form.InsertTag(tag);
    EXPECT_EQ(e.form.MemoText(), QStringLiteral("A[#(field1)#]BCD"));
    const QTextCursor after = e.form.txtText->textCursor();
    EXPECT_FALSE(after.hasSelection());
    EXPECT_EQ(after.position(), 1 + tag.size());
    // selected backwards: still before the selection
    c = e.form.txtText->textCursor();
    // Setting the anchor after the caret makes a right-to-left selection, which checks that
    // insertion still uses the lower end.
    c.setPosition(after.position() + 3);
    c.setPosition(after.position() + 1, QTextCursor::KeepAnchor);
    e.form.txtText->setTextCursor(c);
    // RunPicker calls the given routine and inserts its text unless the result says Cancelled, as
    // the next call shows.
    e.form.RunPicker([] { return TPickResult{false, QStringLiteral("[#<PAGE>#]")}; });
    EXPECT_EQ(e.form.MemoText(), QStringLiteral("A[#(field1)#]B[#<PAGE>#]CD"));
    // a cancelled picker changes nothing
    e.form.RunPicker([] { return TPickResult{true, QStringLiteral("[#<X>#]")}; });
    EXPECT_EQ(e.form.MemoText(), QStringLiteral("A[#(field1)#]B[#<PAGE>#]CD"));
}

// Each button opens its picker. No answer is installed here, so the dialogs close as cancelled and
// every button must leave the memo at "XY".
TEST(Content, InsertButtonsWithCancelledPickersChangeNothing)
{
    TEditor e(QStringLiteral("XY"));
    for (QPushButton *b : {e.form.btSelectControlChar, e.form.btInsertDate, e.form.btInsertPara, e.form.btInsertSN,
                           e.form.btInsertExp, e.form.btInsertTableField, e.form.btInsertSqlField,
                           e.form.btInsertSysVar, e.form.btInsertTxt, e.form.btInsertGs1Tag}) {
        b->click();
        EXPECT_EQ(e.form.MemoText(), QStringLiteral("XY")) << b->objectName().toStdString();
    }
}

// Cancel throws away both the typed text and the inserted tag. The item keeps its old text and
// listPos does not move, so no undo point is added.
TEST(Content, CancelLeavesTheItemAndTheUndoList)
{
    TEditor e;
    const int undo = e.doc.listPos;
    e.form.txtText->setPlainText(QStringLiteral("新内容"));
    e.form.InsertTag(QStringLiteral("[#(field1)#]"));
    e.form.btCancel->click();
    EXPECT_EQ(e.form.result(), QDialog::Rejected);
    EXPECT_EQ(e.text->Text(), QStringLiteral("旧内容"));
    EXPECT_EQ(e.doc.listPos, undo);
}

// OK stores the template as typed, which resolves against the data row to the field's value, and
// adds exactly one undo point.
TEST(Content, OkStoresTheTemplateAndAnUndoPoint)
{
    TEditor e;
    const int undo = e.doc.listPos;
    e.form.txtText->setPlainText(QStringLiteral("编号 [#(field1)#]"));
    e.form.btOK->click();
    EXPECT_EQ(e.text->Text(), QStringLiteral("编号 [#(field1)#]"));
    EXPECT_EQ(e.text->TextValue(), QStringLiteral("编号 值1"));
    EXPECT_EQ(e.doc.listPos, undo + 1);
    EXPECT_TRUE(e.doc.CanUnDo());
}

// OK on an empty memo reports one message through the handler, leaves the item unchanged and does
// not accept.
TEST(Content, EmptyContentIsRefused)
{
    ScopedHandler handler;
    TEditor e;
    e.form.txtText->clear();
    e.form.btOK->click();
    EXPECT_EQ(handler.Seen, QStringList{QStringLiteral("内容不能为空")});
    EXPECT_EQ(e.text->Text(), QStringLiteral("旧内容"));
    EXPECT_NE(e.form.result(), QDialog::Accepted);
}

// The preview panel shows the resolved value. A template that cannot resolve shows a reason naming
// the missing field in the panel, with no exception reaching the handler and no message box.
TEST(Content, PreviewShowsTheValueAndWhyItCannotBeResolvedWithoutMessages)
{
    ScopedHandler handler;
    // ScopedMessageBoxes records the text of any message box, so the test can check that none was
    // shown.
    testkit::ScopedMessageBoxes boxes;
    TEditor e(QStringLiteral("[#(field1)#]"));
    EXPECT_EQ(e.form.panelValue->toPlainText(), QStringLiteral("值1"));
    // typing a field the table lacks, one key at a time
    e.form.txtText->clear();
    e.Type(QStringLiteral("[#(nofield)#]"));
    // Typing schedules the preview instead of recomputing it on each key, so the panel keeps the
    // old value until the pending update runs.
    EXPECT_TRUE(e.form.PreviewPending());
    EXPECT_EQ(e.form.panelValue->toPlainText(), QStringLiteral("值1")); // not yet
    EXPECT_EVENTUALLY(!e.form.PreviewPending());
    EXPECT_TRUE(e.form.PreviewFailed());
    EXPECT_TRUE(e.form.panelValue->toPlainText().contains(QStringLiteral("nofield")));
    EXPECT_TRUE(handler.Seen.isEmpty());
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // such a template can still be stored
    e.form.btOK->click();
    // A template whose preview failed is still stored on OK, and the dialog accepts.
    EXPECT_EQ(e.text->Text(), QStringLiteral("[#(nofield)#]"));
    EXPECT_EQ(e.form.result(), QDialog::Accepted);
    EXPECT_TRUE(handler.Seen.isEmpty());
    // and a good one shows its value again
    e.form.txtText->setPlainText(QStringLiteral("A[#{13}#]"));
    // UpdatePreview recomputes at once with no wait, and the [#{13}#] placeholder shows as a line
    // break.
    e.form.UpdatePreview();
    EXPECT_FALSE(e.form.PreviewFailed());
    EXPECT_EQ(e.form.panelValue->toPlainText(), QStringLiteral("A\n"));
}

// For a picture item the memo edits the path template: PathPara is shown, its preview resolves
// field1 to p7, and OK writes the new template back to PathPara.
TEST(Content, PictureItemsShowTheirPathTemplate)
{
    TLabelPrint doc;
    TDataTable &t = doc.MemTable();
    t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(QStringLiteral("p7")));
    auto *pic = static_cast<TLabelPic *>(doc.AddItem(std::make_unique<TLabelPic>(&doc)));
    pic->SetPathPara(QStringLiteral("/pics/[#(field1)#].png"));
    TFmContent form;
    form.SetObj(pic);
    EXPECT_EQ(form.MemoText(), QStringLiteral("/pics/[#(field1)#].png"));
    EXPECT_EQ(form.panelValue->toPlainText(), QStringLiteral("/pics/p7.png"));
    form.txtText->setPlainText(QStringLiteral("/other/[#(field1)#].jpg"));
    form.btOK->click();
    EXPECT_EQ(pic->PathPara(), QStringLiteral("/other/[#(field1)#].jpg"));
}

// Showing the form moves the caret past the last character, which is position 3 for "abc".
TEST(Content, ShowingPutsTheCaretAtTheEnd)
{
    TEditor e(QStringLiteral("abc"));
    e.form.show();
    EXPECT_EQ(e.form.txtText->textCursor().position(), 3);
    e.form.hide();
}

// Without a language file the buttons and title use their built-in texts. With one, a key the file
// holds takes the file's text, and a key it lacks falls back to a shorter built-in text than the
// plain form uses.
TEST(Content, InsertButtonsTakeTheShortTextsOfALanguageFile)
{
    TFmContent plain;
    EXPECT_EQ(plain.btInsertPara->text(), QStringLiteral("插入参数"));
    EXPECT_EQ(plain.btSelectControlChar->text(), QStringLiteral("插入特殊字符"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("内容"));
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language><FmContent>"
               "<btInsertSN>Serial number</btInsertSN></FmContent></Language>");
    file.close();
    TGLang lang;
    ASSERT_TRUE(lang.LoadFile(file.fileName()));
    TFmContent localised;
    EXPECT_EQ(localised.btInsertSN->text(), QStringLiteral("Serial number"));
    // a key the section lacks gives the short built-in text
    EXPECT_EQ(localised.btInsertPara->text(), QStringLiteral("参数"));
}
