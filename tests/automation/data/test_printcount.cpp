// The print-count dialog: its counts clamped as its fields say, the copies
// field hidden by the setting, Enter and Escape, and the main window's call.
#include "automation/data/UPrintCountData.h"
#include "label/settings/UGSet.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types a text into a spin box's field without the spin box taking it yet.
void SetTyped(QSpinBox *box, const QString &text) { box->findChild<QLineEdit *>()->setText(text); }

} // namespace

// Each case types raw text into the line edit inside both spin boxes, so the dialog has to turn
// the text into counts itself. Tracing the rows: "0" becomes 1, and so do "abc" and an empty
// copies field. "100001" caps at 100000 records and "10000" caps at 9999 copies. "99999999999" is
// beyond int range and still gives 100000. "-4" gives 1, and " 42 " with blanks around it reads as
// 42.
TEST(PrintCount, CountsAreClampedToTheirFields)
{
    struct Case {
        const char *records;
        const char *copies;
        int recordCnt;
        int repeatCnt;
    };
    const Case cases[] = {
        {"5", "3", 5, 3},          {"0", "0", 1, 1},          {"abc", "", 1, 1},
        {"100000", "9999", 100000, 9999}, {"100001", "10000", 100000, 9999}, {"99999999999", "-4", 100000, 1},
        {" 42 ", "2", 42, 2},
    };
    // Every dialog below reads its settings from this Setting.ini in the scoped data folder, so
    // the settings this test sees come from that file.
    testkit::ScopedDataFolder folder;
    TGSET gset(folder.Path() + QStringLiteral("Setting.ini"));
    for (const Case &c : cases) {
        // A new dialog for each case means nothing typed in one case carries into the next.
        TFmPrintCountData dlg;
        SetTyped(dlg.txtRecordCount, QLatin1String(c.records));
        SetTyped(dlg.txtRepeatCount, QLatin1String(c.copies));
        // reject() closes with Cancel, so the checks after it show that the counts come from the
        // typed texts on Cancel as well as on OK.
        dlg.reject(); // Cancel reads them as well
        EXPECT_EQ(dlg.RecordCnt(), c.recordCnt) << c.records;
        EXPECT_EQ(dlg.RepeatCnt(), c.repeatCnt) << c.copies;
    }
    // A dialog with nothing typed reports one record and one copy. Its spin box maxima equal the
    // clamps the cases above reach.
    TFmPrintCountData fresh;
    EXPECT_EQ(fresh.RecordCnt(), 1);
    EXPECT_EQ(fresh.RepeatCnt(), 1);
    EXPECT_EQ(fresh.txtRecordCount->maximum(), 100000);
    EXPECT_EQ(fresh.txtRepeatCount->maximum(), 9999);
}

// HideRepeatCnt is set before the dialog is built. Once the dialog is shown, the copies field and
// its label lab2 stay hidden, and RepeatCnt answers 1 whatever value the hidden spin box holds.
TEST(PrintCount, HiddenCopiesFieldFollowsTheSettingAndCountsOne)
{
    testkit::ScopedDataFolder folder;
    const QString ini = folder.Path() + QStringLiteral("Setting.ini");
    TGSET gset(ini);
    gset.HideRepeatCnt = true;
    gset.IsPrintAll = true;
    TFmPrintCountData dlg;
    // isVisible is only true for a widget whose window is shown, so without show() the visibility
    // checks below would hold whatever the setting said.
    dlg.show();
    EXPECT_TRUE(dlg.cbPrintAll->isChecked());
    EXPECT_TRUE(dlg.ckHideRepeatCnt->isChecked());
    EXPECT_FALSE(dlg.txtRepeatCount->isVisible());
    EXPECT_FALSE(dlg.findChild<QLabel *>(QStringLiteral("lab2"))->isVisible());
    // Putting 7 into the hidden field shows that the hidden state, not the field's value, decides
    // the copy count.
    dlg.txtRepeatCount->setValue(7);
    EXPECT_EQ(dlg.RepeatCnt(), 1);
    // unticking shows it at once and writes the settings file
    dlg.ckHideRepeatCnt->click();
    EXPECT_TRUE(dlg.txtRepeatCount->isVisible());
    EXPECT_EQ(dlg.RepeatCnt(), 7);
    EXPECT_FALSE(gset.HideRepeatCnt);
    // A second TGSET on the same path reads the file again, so this checks that the change reached
    // the file on disk and not only the object in memory.
    TGSET reread(ini);
    EXPECT_FALSE(reread.HideRepeatCnt);
}

// Enter in the record field closes the dialog as OK, and Escape closes it as Cancel. Either way
// the dialog ends up hidden.
TEST(PrintCount, EnterClosesWithOkAndEscapeWithCancel)
{
    {
        TFmPrintCountData dlg;
        dlg.show();
        // The field gets focus first, so the Return key takes the same path a user's Enter would.
        dlg.txtRecordCount->setFocus();
        QTest::keyClick(dlg.txtRecordCount, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
    }
    TFmPrintCountData dlg;
    dlg.show();
    QTest::keyClick(dlg.txtRecordCount, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

// AskPrintCount shows the dialog through the dialog hook. The answer types 250000 records, sets 3
// copies, ticks print-all and accepts. The record clamp to 100000 holds on this path too, all
// three values come back through the references, and print-all is written to gset.
TEST(PrintCount, TheMainWindowsQuestionStoresPrintAll)
{
    testkit::ScopedDataFolder folder;
    TGSET gset(folder.Path() + QStringLiteral("Setting.ini"));
    int records = 0, copies = 0;
    bool all = false;
    {
        // The hook lives in its own block, so its answer no longer applies when the cancel hook is
        // installed below.
        testkit::ScopedDialogs answer([](QDialog &d) {
            auto &dlg = static_cast<TFmPrintCountData &>(d);
            SetTyped(dlg.txtRecordCount, QStringLiteral("250000"));
            dlg.txtRepeatCount->setValue(3);
            dlg.cbPrintAll->setChecked(true);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(AskPrintCount(nullptr, records, copies, all));
        // Shown holds the class name of each dialog the hook answered, here exactly one.
        EXPECT_EQ(answer.Shown, QStringList{QStringLiteral("TFmPrintCountData")});
    }
    EXPECT_EQ(records, 100000);
    EXPECT_EQ(copies, 3);
    EXPECT_TRUE(all);
    EXPECT_TRUE(gset.IsPrintAll);
    // Cancel prints nothing and keeps the setting
    testkit::ScopedDialogs cancel([](QDialog &d) {
        static_cast<TFmPrintCountData &>(d).cbPrintAll->setChecked(false);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(AskPrintCount(nullptr, records, copies, all));
    EXPECT_TRUE(gset.IsPrintAll);
}

// Callers holding the dialog as a QDialog work through properties. LockRepeat disables the copies
// field, and RecordCnt, RepeatCnt and PrintAll read back the answers; a typed "0" still comes back
// as 1 record.
TEST(PrintCount, AnswersAsPropertiesAndALockedCopiesField)
{
    // the main window holds the dialog as a QDialog made by a factory
    std::unique_ptr<QDialog> dlg = std::make_unique<TFmPrintCountData>();
    auto &form = static_cast<TFmPrintCountData &>(*dlg);
    // setProperty goes through Qt's property system, so it reaches the form's own LockRepeat
    // handling even though dlg is typed as QDialog; the disabled field proves it.
    dlg->setProperty("LockRepeat", true);
    EXPECT_FALSE(form.txtRepeatCount->isEnabled());
    SetTyped(form.txtRecordCount, QStringLiteral("0"));
    form.cbPrintAll->setChecked(true);
    EXPECT_EQ(dlg->property("RecordCnt").toInt(), 1);
    EXPECT_EQ(dlg->property("RepeatCnt").toInt(), 1);
    EXPECT_TRUE(dlg->property("PrintAll").toBool());
    EXPECT_TRUE(dlg->property("LockRepeat").toBool());
}
