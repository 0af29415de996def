// The text panel: every field, list, button and box against two selected
// text items, the lock rule and the captions.
#include "designer/panels/PanelKit.h"
#include "designer/panels/UTextProp.h"

#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "support/AppKit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The fixture docks a TFmTextProp in the stage, adds two text items and selects both. b's top is
// set to 200000 so the two items do not share a place. The order given to Select matters: later
// tests expect the panel to show the first item and to write to every selected item.
struct TextPanel : ::testing::Test {
    TextPanel()
    {
        panel = new TFmTextProp;
        TDesignPanels p;
        p.FmText = panel;
        stage.Dock(p);
        // Add returns the base item type, so the cast relies on the class name passed in.
        a = static_cast<TLabelText *>(stage.Add("TLabelText"));
        b = static_cast<TLabelText *>(stage.Add("TLabelText"));
        b->SetTop(200000);
        stage.Select({a, b});
    }
    TVecCurrenceEdit *Field(const char *name) const
    {
        // findChild returns null for an unknown name, so a misspelt field name crashes the test
        // instead of failing it.
        return panel->findChild<TVecCurrenceEdit *>(QString::fromLatin1(name));
    }
    // The list closes on an entry as a mouse choice leaves it.
    static void Choose(kit::TCloseUpComboBox *list, int index)
    {
        // Setting the index with the popup closed acts like the arrow keys, which the font-name
        // test expects not to commit. Opening the popup first makes hidePopup end in a close-up.
        list->showPopup();
        list->setCurrentIndex(index);
        list->hidePopup();
    }

    // The application is declared first because members are built in declaration order, so it
    // exists before the stage creates any widget, and it outlives them on teardown.
    testkit::ScopedApp app;
    testkit::TPanelStage stage;
    TFmTextProp *panel;
    TLabelText *a;
    TLabelText *b;
};

} // namespace

TEST_F(TextPanel, FieldsCommitOnEverySelectedTextItem)
{
    using Get = std::function<Length(const TLabelText &)>;
    const Get height = [](const TLabelText &t) { return t.FontHeight(); };
    const Get width = [](const TLabelText &t) { return t.FontWidth(); };
    const Get chars = [](const TLabelText &t) { return t.CharSpace(); };
    const Get lines = [](const TLabelText &t) { return t.LineSpace(); };
    // Each case names a field, the text typed (null sends only the key) and the key that ends the
    // entry. It also gives the property read back, whether both items must take value, and the
    // text the field must show afterwards. Examples: tabbing through txtFontHeight must leave a at
    // 42333 and b at 30000 and show a's "4.2333". An empty entry commits 0, but the dot field then
    // shows "0".
    const struct Case {
        const char *field;
        const char *text; // none: tabbed through
        int key;
        Get get;
        bool changes;
        Length value;
        const char *shown;
    } cases[] = {
        {"txtFontHeight", nullptr, Qt::Key_Tab, height, false, 0, "4.2333"},
        {"txtFontHeight", "", Qt::Key_Return, height, true, 0, ""},
        {"txtFontHeight", "4.5", Qt::Key_Tab, height, true, 45000, "4.5"},
        {"txtFontHeight1", "59", Qt::Key_Return, height, true, 49953, "59"},
        {"txtFontHeight1", "", Qt::Key_Return, height, true, 0, "0"},
        {"txtFontWidth", "", Qt::Key_Return, width, true, 0, ""},
        {"txtFontWidth", "2", Qt::Key_Return, width, true, 20000, "2"},
        {"txtCharSpace", "0.5", Qt::Key_Return, chars, true, 5000, "0.5"},
        {"txtLineSpace", "1", Qt::Key_Tab, lines, true, 10000, "1"},
        {"txtLineSpace", "-", Qt::Key_Return, lines, true, 0, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.text ? c.text : "(tab)"));
        // Heights differ per item, so a case that commits nothing is checked against each item's
        // own earlier value. The other three properties start equal on both items.
        a->SetFontHeight(42333);
        b->SetFontHeight(30000);
        for (TLabelText *t : {a, b}) {
            t->SetFontWidth(7000);
            t->SetCharSpace(3000);
            t->SetLineSpace(4000);
        }
        const Length before[] = {c.get(*a), c.get(*b)};
        // Reselecting refills the fields from the values just set, with a as the shown item.
        stage.Select({a, b});
        testkit::TypeInto(Field(c.field), c.text, c.key);
        EXPECT_EQ(c.get(*a), c.changes ? c.value : before[0]);
        EXPECT_EQ(c.get(*b), c.changes ? c.value : before[1]);
        EXPECT_EQ(Field(c.field)->text(), QString::fromLatin1(c.shown));
    }
    // Only the dot field fills the panel again: the millimetre field follows it.
    stage.Select({a, b});
    testkit::TypeInto(Field("txtFontHeight1"), "59", Qt::Key_Return);
    // 59 dots are expected to store 49953 units, which the millimetre field shows as 4.9953. The
    // earlier rows imply 10000 units a millimetre (4.5 gives 45000).
    EXPECT_EQ(Field("txtFontHeight")->text(), QStringLiteral("4.9953"));
}

TEST_F(TextPanel, TheFontNameChangesTheShownItemOnlyAndOnlyOnEnterOrCloseUp)
{
    const QStringList families = QFontDatabase::families();
    // Two families are needed because the test commits index 0 and then index 1.
    ASSERT_GE(families.size(), 2);
    const QString before = a->FontName();
    // Both items start with the same name, so b keeping it proves the commit reached only the
    // shown item.
    ASSERT_EQ(b->FontName(), before);
    QLineEdit *edit = panel->txtFontName->lineEdit();
    // The spy checks that Return counts as exactly one close-up.
    QSignalSpy commits(panel->txtFontName, &kit::TCloseUpComboBox::CloseUp);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, families.at(0));
    // typing alone changes nothing
    EXPECT_EQ(a->FontName(), before);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(commits.count(), 1);
    EXPECT_EQ(a->FontName(), families.at(0));
    EXPECT_EQ(b->FontName(), before);
    // the arrow keys step the list without committing
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(a->FontName(), families.at(0));
    Choose(panel->txtFontName, 1);
    EXPECT_EQ(a->FontName(), families.at(1));
    EXPECT_EQ(b->FontName(), before);
    // an empty name is not taken
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(a->FontName(), families.at(1));
    // Showing an item never commits its name.
    stage.Select({b, a});
    EXPECT_EQ(panel->txtFontName->currentText(), before);
    EXPECT_EQ(a->FontName(), families.at(1));
}

TEST_F(TextPanel, TheFontSizeListCommitsOnCloseUp)
{
    // The arrow key must not move the item off its starting index of 10.
    QTest::keyClick(panel->ckFontSize, Qt::Key_Down);
    EXPECT_EQ(a->FontSizeIndex(), 10);
    Choose(panel->ckFontSize, 3); // "初号   42"
    for (TLabelText *t : {a, b}) {
        EXPECT_EQ(t->FontSizeIndex(), 3);
        // The height is taken from the size table entry in millimetres, converted to units with
        // half-even rounding.
        EXPECT_EQ(t->FontHeight(), RoundHalfEven(kFontSizeTable[3] * kLengthPerMm));
    }
    EXPECT_EQ(panel->ckFontSize->currentIndex(), 3);
    EXPECT_EQ(panel->txtFontHeight->text(), PanelMm(a->FontHeight()));
    // A typed height leaves the list on the entry picked.
    testkit::TypeInto(Field("txtFontHeight"), "3", Qt::Key_Return);
    EXPECT_EQ(a->FontHeight(), 30000);
    stage.Select({a, b});
    // After a typed height and a reselect, the list still shows entry 3, and it keeps all 18
    // entries.
    EXPECT_EQ(panel->ckFontSize->currentText(), QString::fromUtf8("初号   42"));
    EXPECT_EQ(panel->ckFontSize->count(), 18);
}

TEST_F(TextPanel, ButtonsSetDirectionAlignmentAndStyle)
{
    const struct {
        QToolButton *button;
        std::function<int(const TLabelText &)> get;
        int value;
    } rows[] = {
        {panel->btFontD_down, &TLabelText::CharFace, 2},   {panel->btFontD_left, &TLabelText::CharFace, 1},
        {panel->btFontD_right, &TLabelText::CharFace, 3},  {panel->btFontD_up, &TLabelText::CharFace, 0},
        {panel->btHAlign_right, &TLabelText::HAlign, 2},   {panel->btHAlign_center, &TLabelText::HAlign, 1},
        {panel->btHAlign_left, &TLabelText::HAlign, 0},    {panel->btVAlign_bottom, &TLabelText::VAlign, 2},
        {panel->btVAlign_center, &TLabelText::VAlign, 1},  {panel->btVAlign_top, &TLabelText::VAlign, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        // The rows are clicked in table order, so up is the last direction clicked and the last of
        // each alignment group.
        r.button->click();
        EXPECT_EQ(r.get(*a), r.value);
        EXPECT_EQ(r.get(*b), r.value);
        EXPECT_TRUE(r.button->isChecked());
    }
    // Down is unchecked after up was clicked, so the direction buttons exclude one another.
    EXPECT_FALSE(panel->btFontD_down->isChecked());
    // A turned text swaps its width and height.
    const Length w = a->Width(), h = a->Height();
    // Here the face is 0 (up), and turning it to 1 must swap the box sides.
    panel->btFontD_left->click();
    EXPECT_EQ(a->Width(), h);
    EXPECT_EQ(a->Height(), w);

    // Styles: each click sends the reverse of the style shown.
    a->SetFontWeight(800);
    b->SetFontWeight(400);
    stage.Select({a, b});
    // Bold is shown from the first item, a at 800, even though b is at 400.
    EXPECT_TRUE(panel->btBold->isChecked());
    // The click sends the unchecked state, 400, to both items. The next click sends 800 to both.
    panel->btBold->click();
    EXPECT_EQ(a->FontWeight(), 400);
    EXPECT_EQ(b->FontWeight(), 400);
    EXPECT_FALSE(panel->btBold->isChecked());
    panel->btBold->click();
    EXPECT_EQ(a->FontWeight(), 800);
    EXPECT_EQ(b->FontWeight(), 800);
    a->SetFontWeight(700); // bold only at 800
    stage.Select({a, b});
    EXPECT_FALSE(panel->btBold->isChecked());
    for (QToolButton *button : {panel->btItalic, panel->btUnderLine}) {
        button->click();
        EXPECT_TRUE(button->isChecked());
    }
    EXPECT_TRUE(a->Italic() && b->Italic() && a->UnderLine() && b->UnderLine());
    panel->btItalic->click();
    EXPECT_FALSE(a->Italic() || b->Italic());
}

TEST_F(TextPanel, BoxesCommitOnClickAndShowingNeverCommits)
{
    const struct {
        QCheckBox *box;
        std::function<bool(const TLabelText &)> get;
    } boxes[] = {
        {panel->ckWordWrap, &TLabelText::WordWrap},   {panel->cbAutoSmall, &TLabelText::AutoSmall},
        {panel->cbAutoHeight, &TLabelText::AutoHeight}, {panel->cbAutoWidth, &TLabelText::AutoWidth},
        {panel->cbIsConvert, &TLabelText::IsConvert},
    };
    for (const auto &r : boxes) {
        SCOPED_TRACE(r.box->objectName().toStdString());
        stage.Select({a, b});
        // The expected value is the reverse of what the shown item displays, so the test works
        // whatever the defaults are.
        const bool want = !r.box->isChecked();
        r.box->click();
        EXPECT_EQ(r.get(*a), want);
        EXPECT_EQ(r.get(*b), want);
        EXPECT_EQ(r.box->isChecked(), want);
    }
    // Items that differ keep their own flags when either is shown.
    a->SetWordWrap(true);
    b->SetWordWrap(false);
    a->SetAutoWidth(false);
    b->SetAutoWidth(true);
    a->SetIsConvert(true);
    b->SetIsConvert(false);
    // b is locked here only to check below that showing it does not unlock it or copy its flags to
    // a.
    b->SetIsLock(true);
    // Two rounds check that showing one item and then the other never writes a flag back.
    for (int i = 0; i < 2; ++i) {
        stage.Select({b, a});
        EXPECT_FALSE(panel->ckWordWrap->isChecked());
        EXPECT_FALSE(panel->cbIsConvert->isChecked());
        stage.Select({a, b});
        EXPECT_TRUE(panel->ckWordWrap->isChecked());
        EXPECT_TRUE(panel->cbIsConvert->isChecked());
    }
    EXPECT_TRUE(a->WordWrap());
    EXPECT_FALSE(b->WordWrap());
    EXPECT_FALSE(a->AutoWidth());
    EXPECT_TRUE(b->AutoWidth());
    EXPECT_FALSE(a->IsLock());
    EXPECT_TRUE(b->IsLock());
}

TEST_F(TextPanel, LockRule)
{
    a->SetIsLock(true);
    stage.Select({a});
    // Every position, font and layout control must be disabled for a locked item.
    const char *disabled[] = {"txtLeft",       "txtTop",          "txtWidth",       "txtHeight",     "txtFontName",
                              "txtFontHeight", "txtFontWidth",    "txtCharSpace",   "txtLineSpace",  "ckFontSize",
                              "ckWordWrap",    "btFontD_up",      "btFontD_left",   "btFontD_down",  "btFontD_right",
                              "btHAlign_left", "btHAlign_center", "btHAlign_right", "btVAlign_top",  "btVAlign_center",
                              "btVAlign_bottom", "btBold",        "btItalic",       "btUnderLine",   "cbAutoWidth",
                              "cbAutoHeight",  "cbAutoSmall"};
    // The dot fields, the lock box and the inversion box stay usable while locked.
    const char *enabled[] = {"txtLeft1", "txtTop1", "txtWidth1", "txtHeight1", "txtFontHeight1", "Check_IsLock",
                             "cbIsConvert"};
    for (const char *n : disabled)
        EXPECT_FALSE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    for (const char *n : enabled)
        EXPECT_TRUE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    // The inversion changes a locked item too; the font height passes over it.
    panel->cbIsConvert->click();
    EXPECT_TRUE(a->IsConvert());
    const Length h = a->FontHeight();
    // The dot field is enabled, yet the entry must leave the locked item's height unchanged.
    testkit::TypeInto(Field("txtFontHeight1"), "100", Qt::Key_Return);
    EXPECT_EQ(a->FontHeight(), h);
    a->SetIsLock(false);
    stage.Select({a});
    for (const char *n : disabled)
        EXPECT_TRUE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    // The label's lock disables the size list, which chooses no size.
    a->SetFontHeight(33333);
    stage.Doc.SetIsLock(true);
    stage.Select({a});
    EXPECT_FALSE(panel->ckFontSize->isEnabled());
    EXPECT_EQ(a->FontHeight(), 33333);
    // The index stays at its start of 10 even though 33333 matches no chosen size.
    EXPECT_EQ(a->FontSizeIndex(), 10);
}

TEST_F(TextPanel, CaptionsFollowTheLanguage)
{
    // The Chinese file names the character spacing without its unit.
    EXPECT_EQ(panel->labFontGap->text(), QString::fromUtf8("字符间隔"));
    GSet()->Language = QStringLiteral("ENGLISH");
    // The language file is loaded from the application's data path. UpdateAllForms then has to
    // recaption forms that are already open.
    ASSERT_TRUE(GLang()->LoadFile(app.DataPath() + QStringLiteral("Language/english.txt")));
    kit::UpdateAllForms();
    EXPECT_EQ(panel->grp1->title(), QStringLiteral("Position and size"));
    EXPECT_EQ(panel->grp2->title(), QStringLiteral("Font"));
    EXPECT_EQ(panel->labFontHeight->text(), QStringLiteral("Font height (mm)"));
    EXPECT_EQ(panel->cbAutoSmall->text(), QStringLiteral("Shrink the font to fit"));
    EXPECT_EQ(panel->Check_IsLock->text(), QStringLiteral("Lock position"));
    EXPECT_EQ(panel->ckFontSize->itemText(0), QStringLiteral("72"));
    // This label is not a panel member, so it is found by object name.
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("labUnitDots"))->text(), QStringLiteral("dots"));
}
