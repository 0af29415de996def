// The window kit: guard, dialog hooks, language sections, live forms, the
// update timer, the close-up combo box, the commit rule of fields, the
// number filters and the icons.
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UVoskForm.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Records what reaches the application-wide handler.
struct ScopedHandler {
    QStringList Seen;
    // Installs a handler that appends each exception's message to Seen. The destructor passes
    // nullptr so the handler no longer writes into this object once it is gone.
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

} // namespace

// Guarded wraps the lambda so an exception thrown inside a slot goes to the application handler.
// button.click() returns normally, and the handler sees exactly the thrown message.
TEST(WinKit, GuardedSlotHandsExceptionsToTheHandler)
{
    ScopedHandler handler;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     kit::Guarded([] { throw Exception(QStringLiteral("坏了")); }));
    button.click();
    EXPECT_EQ(handler.Seen, QStringList{QStringLiteral("坏了")});
}

// ExecDialog runs the form through the dialog hook without a modal loop. The answer edits the
// form's children, and its return value becomes ExecDialog's result.
TEST(WinKit, DialogHookAnswersWithoutBlocking)
{
    TVoskForm form;
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("txtName"));
    {
        testkit::ScopedDialogs answer([](QDialog &dlg) {
            // The answer finds the edit by its object name, which is how an answer reaches a
            // form's fields without knowing the form's type.
            dlg.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("A"));
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(kit::ExecDialog(form), QDialog::Accepted);
        EXPECT_EQ(edit->text(), QStringLiteral("A"));
        EXPECT_EQ(answer.Shown, QStringList{QStringLiteral("TVoskForm")});
    }
    // Without an answer a test's dialog is rejected, and file dialogs cancelled.
    EXPECT_EQ(kit::ExecDialog(form), QDialog::Rejected);
    // With no file-dialog answer installed, the open-file call returns an empty name, as a
    // cancelled dialog would.
    EXPECT_TRUE(kit::GetOpenFileName(nullptr, QStringLiteral("x")).isEmpty());
    // ScopedFileDialogs answers with the given paths and records each request's kind and filter,
    // so the test can check what the caller asked for.
    testkit::ScopedFileDialogs files({QStringLiteral("/tmp/a.mpt")});
    EXPECT_EQ(kit::GetSaveFileName(nullptr, QStringLiteral("保存"), QString(), QStringLiteral("*.mpt")),
              QStringLiteral("/tmp/a.mpt"));
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(files.Requests[0].Kind, kit::FileDialogKind::Save);
    EXPECT_EQ(files.Requests[0].Filter, QStringLiteral("*.mpt"));
}

// TLangSection reads its section of the loaded language file. A missing file or a missing key
// gives the built-in text passed in, while a key whose element is empty gives an empty string
// rather than the built-in text.
TEST(WinKit, LanguageSectionsFallBackToBuiltInTexts)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The sample file holds a caption, an OK key, an empty element and two CapItem entries, so the
    // list fallback for a third item can be checked.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language><FmTest>"
               "<Caption>Test</Caption><btOK>OK</btOK><Empty></Empty>"
               "<CapItem>one</CapItem><CapItem>two</CapItem></FmTest></Language>");
    file.close();
    TGLang lang;
    // This section is built before any file is loaded, so Exists is false and Text returns the
    // built-in text.
    TLangSection missingFile("FmTest");
    EXPECT_FALSE(missingFile.Exists());
    EXPECT_EQ(missingFile.Text("btOK", QStringLiteral("确定")), QStringLiteral("确定"));
    ASSERT_TRUE(lang.LoadFile(file.fileName()));

    // Section and key names match without regard to case: "fmtest" finds FmTest, and "BTOK" finds
    // btOK.
    TLangSection section("fmtest");
    EXPECT_TRUE(section.Exists());
    EXPECT_EQ(section.Text("BTOK", QStringLiteral("确定")), QStringLiteral("OK"));
    EXPECT_EQ(section.Text("btCancel", QStringLiteral("取消")), QStringLiteral("取消"));
    EXPECT_EQ(section.Text("Empty", QStringLiteral("空")), QString());
    // Items takes the file's CapItem entries in order and the built-in text for each position past
    // them, so two items come from the file and the third is built in.
    EXPECT_EQ(section.Items("CapItem", {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("三")}));
    EXPECT_FALSE(TLangSection("Other").Exists());

    QDialog dlg;
    QPushButton ok(&dlg);
    QLabel label(&dlg);
    // Caption sets a dialog's window title or a widget's text, and Hint sets the tool tip. The
    // label's key is missing, so it gets its built-in text.
    section.Caption(&dlg, "Caption", QStringLiteral("测试"));
    section.Caption(&ok, "btOK", QStringLiteral("确定"));
    section.Caption(&label, "lbMissing", QStringLiteral("标签"));
    section.Hint(&ok, "hintOK", QStringLiteral("提示"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(ok.text(), QStringLiteral("OK"));
    EXPECT_EQ(label.text(), QStringLiteral("标签"));
    EXPECT_EQ(ok.toolTip(), QStringLiteral("提示"));
}

// TrackLanguage registers a callback for each object. UpdateAllForms calls the callbacks in
// registration order and leaves out any whose object has been deleted.
TEST(WinKit, LanguageSwitchReachesLiveFormsOnly)
{
    QStringList calls;
    auto *a = new QObject;
    QObject b;
    kit::TrackLanguage(a, [&] { calls << "a"; });
    kit::TrackLanguage(&b, [&] { calls << "b"; });
    kit::UpdateAllForms();
    EXPECT_EQ(calls, (QStringList{"a", "b"}));
    // Deleting the object is all it takes to drop its callback; there is no separate untrack call.
    delete a;
    calls.clear();
    kit::UpdateAllForms();
    EXPECT_EQ(calls, QStringList{"b"});
}

// TUpdateTimer merges any number of Request calls made before it fires into one run of its
// callback. Flush runs a pending request at once and clears Pending.
TEST(WinKit, UpdateTimerCoalescesRequests)
{
    int runs = 0;
    kit::TUpdateTimer timer([&] { ++runs; });
    timer.Request();
    timer.Request();
    timer.Request();
    // Requests never run synchronously; the callback waits for the event loop.
    EXPECT_EQ(runs, 0);
    // EXPECT_EVENTUALLY lets events run until the condition holds. The check after it proves that
    // three requests produced exactly one run.
    EXPECT_EVENTUALLY(runs > 0);
    EXPECT_EQ(runs, 1);
    timer.Request();
    timer.Flush();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(timer.Pending());
}

// TCloseUpComboBox emits CloseUp with the current index only when the user commits, either with
// Enter or by closing a popup they opened. Arrow keys change the index without committing.
TEST(WinKit, ComboCommitsOnCloseUpAndEnterOnly)
{
    QWidget host;
    auto *combo = new kit::TCloseUpComboBox(&host);
    combo->addItems({"a", "b", "c"});
    host.show();
    combo->setFocus();
    QSignalSpy spy(combo, &kit::TCloseUpComboBox::CloseUp);
    // Down moves the current index from 0 to 1, and no CloseUp is emitted.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    // The signal's first argument is the committed index.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    // Opening and then closing the popup counts as a commit, which takes the count to 2.
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(spy.count(), 2);
    // Disabling or hiding the box closes no list the user opened: no commit.
    combo->setEnabled(false);
    combo->setEnabled(true);
    combo->hidePopup();
    combo->hide();
    EXPECT_EQ(spy.count(), 2);
}

// A wheel turn over the combo box, or over a spin box given to PassWheelToParent, scrolls the
// surrounding area instead of changing the widget's value.
TEST(WinKit, WheelOverComboAndSpinBoxScrollsThePanel)
{
    QScrollArea area;
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    auto *combo = new kit::TCloseUpComboBox;
    combo->addItems({"a", "b", "c"});
    auto *spin = new QSpinBox;
    kit::PassWheelToParent(spin);
    layout->addWidget(combo);
    layout->addWidget(spin);
    // The 2000-pixel spacing makes the content taller than the 200-pixel area, so the scroll bar
    // has a range; the ASSERT_GT checks that.
    layout->addSpacing(2000);
    area.setWidget(inner);
    area.resize(200, 200);
    area.show();
    // Waiting for exposure lets the layout settle and the scroll range be set before any wheel
    // event is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    for (QWidget *w : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin)}) {
        const int before = area.verticalScrollBar()->value();
        const QPoint at = w->rect().center();
        // An angle delta of (0, -120) is one notch toward the user, so the vertical scroll value
        // must grow.
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        EXPECT_GT(area.verticalScrollBar()->value(), before) << w->metaObject()->className();
    }
    // Both widgets keep their starting values, so the wheel changed nothing inside them.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 0);
}

// TCommitEdit emits Committed on Enter, or when focus leaves after the text was edited. Passing
// through without an edit commits nothing.
TEST(WinKit, FieldsCommitOnEnterOrWhenEdited)
{
    QWidget host;
    auto *field = new kit::TCommitEdit(&host);
    auto *other = new QLineEdit(&host);
    host.show();
    // Activating the window makes the focus changes real, so focus-out events reach the field.
    QApplication::setActiveWindow(&host);
    QSignalSpy spy(field, &kit::TCommitEdit::Committed);
    // SetShown sets the displayed text without marking it edited, so the first focus round trip
    // leaves the count at 0.
    field->SetShown(QStringLiteral("12.35"));
    field->setFocus();
    other->setFocus(); // tabbing through
    EXPECT_EQ(spy.count(), 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
    // Typing "1" marks the field edited, so leaving it commits once, for a count of 2. The next
    // round trip without typing stays at 2.
    QTest::keyClicks(field, "1");
    other->setFocus();
    EXPECT_EQ(spy.count(), 2);
    field->setFocus();
    other->setFocus();
    EXPECT_EQ(spy.count(), 2);
}

// Each case sets a starting text and caret, types its keys one at a time and checks the result.
// The decimal field takes digits, one separator (not on empty text) and a minus only at the front;
// other keys are dropped. For example, "12" with the caret at 0 plus "-" gives "-12", "1" with the
// caret at 1 plus "-" stays "1", and a second zero after a lone "0" or "-0" is refused.
TEST(WinKit, NumberFiltersFollowTheirTables)
{
    struct Case {
        const char *start;
        int caret;
        const char *typed;
        const char *result;
    };
    const Case decimals[] = {
        {"", 0, "0", "0"},      {"0", 1, "0", "0"},       {"0", 1, ".", "0."},   {"", 0, ".", ""},
        {"1", 1, "-", "1"},     {"12", 0, "-", "-12"},    {"-0", 2, "0", "-0"},  {"1.5", 3, ".", "1.5"},
        {"12", 2, "ab", "12"},  {"", 0, "-1.25", "-1.25"}, {"3", 1, " ", "3"},   {"1", 1, "9", "19"},
    };
    for (const Case &c : decimals) {
        // A new edit for each case, so no text or caret carries over.
        TVecCurrenceEdit edit;
        edit.setText(QString::fromUtf8(c.start));
        edit.setCursorPosition(c.caret);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.result)) << c.start << " + " << c.typed;
    }
    {
        // The user's decimal separator is taken as "." is.
        testkit::ScopedDecimalSeparator comma(',');
        // With a comma as the decimal separator, "1,5." keeps "1,5": the comma is taken as the
        // separator, so the later "." counts as a second one and is dropped.
        TVecCurrenceEdit edit;
        QTest::keyClicks(&edit, "1,5.");
        EXPECT_EQ(edit.text(), QStringLiteral("1,5"));
    }
    // The integer field keeps the leading minus and the digits and drops letters, the dot and the
    // blank: "-1a2.3 x" gives "-123".
    TVecIntegerEdit integer;
    QTest::keyClicks(&integer, "-1a2.3 x");
    EXPECT_EQ(integer.text(), QStringLiteral("-123"));
    // Editing keys and shortcuts pass: Backspace, select all and paste.
    QTest::keyClick(&integer, Qt::Key_Backspace);
    EXPECT_EQ(integer.text(), QStringLiteral("-12"));
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(&integer, Qt::Key_A, Qt::ControlModifier);
    // Select-all then paste puts "abc" in unchanged, so the filter applies to typed characters,
    // not to pasted text.
    QTest::keyClick(&integer, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(integer.text(), QStringLiteral("abc"));
}

// Known names give icons that draw at the asked size; an unknown name gives a null icon.
TEST(WinKit, IconsComeFromTheResource)
{
    EXPECT_FALSE(kit::Icon(QStringLiteral("document-save")).pixmap(22, 22).isNull());
    EXPECT_FALSE(kit::Icon(QStringLiteral("bl-program")).pixmap(32, 32).isNull());
    EXPECT_TRUE(kit::Icon(QStringLiteral("no-such-icon")).isNull());
}

// MaximisedGeometry starts at the primary screen's top-left corner and spans its full width, but
// takes the height of the available area rather than the whole screen.
TEST(WinKit, MaximisedFormsLeaveTheWorkAreaHeight)
{
    TVoskForm form;
    const QRect r = TVoskForm::MaximisedGeometry(&form);
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(r.topLeft(), screen->geometry().topLeft());
    EXPECT_EQ(r.width(), screen->geometry().width());
    EXPECT_EQ(r.height(), screen->availableGeometry().height());
}
