// The item panels' shared part: units, parse rules, the position-and-size
// group's commits, the lock rule, captions and items of replaced documents.
#include "designer/panels/PanelKit.h"
#include "designer/panels/UItemPropBase.h"

#include "automation/kit/UFieldText.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "label/items/ULabelItemFactory.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"
#include "support/AppKit.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// An item panel with only the shared part and one lockable box of its own.
class TPosPanel : public TFmItemPropBase {
public:
    // The panel reads its captions from the "PropertyTest" language section and is docked as the
    // rectangle panel.
    explicit TPosPanel(QWidget *parent = nullptr) : TFmItemPropBase("PropertyTest", parent)
    {
        setObjectName(QStringLiteral("FmRect"));
        Extra = new QCheckBox(QStringLiteral("extra"), this);
        PanelLayout()->addWidget(Extra);
        // Extra is registered as lockable, so selecting a locked item disables it like the shared
        // position fields.
        AddLockable({Extra});
        // Two fields whose setter fails after moving the selection by 1 mm.
        for (TCommitErrors errors : {TCommitErrors::Drop, TCommitErrors::Report}) {
            auto *field = new kit::TCommitEdit(this);
            field->setObjectName(errors == TCommitErrors::Drop ? QStringLiteral("Drops") : QStringLiteral("Reports"));
            PanelLayout()->addWidget(field);
            BindText(
                field,
                [](TLabelPrint &doc, const QString &text) {
                    doc.SetSelectedItemLeft(kit::FieldLength(text));
                    throw EConvertError(QStringLiteral("bad: ") + text);
                },
                acAll, errors);
        }
        // Texts are loaded once here, so Message already holds the built-in text before any
        // language file exists.
        UpdateMsg();
    }
    QCheckBox *Extra;
    int Shows = 0;
    // Section receives the "Own" text, and stays empty until a language section supplies it.
    QString Section;

protected:
    void ShowItem(TLabelItem &) override { ++Shows; }
    void MsgItem(const TLangSection &sec) override { Section = sec.Text("Own", QStringLiteral("own")); }
    void MsgTexts(const TLangSection &sec) override { Message = sec.Text("Msg", QStringLiteral("built-in")); }

public:
    QString Message;
};

// Restoring the separator in the destructor keeps a failed assertion from leaving a comma
// separator for later cases.
struct ScopedSeparator {
    explicit ScopedSeparator(QChar c) { plat::SetDecimalSeparator(c); }
    ~ScopedSeparator() { plat::ResetDecimalSeparator(); }
};

// Converts millimetres to 1/10000 mm, rounding half away from zero before the integer conversion.
// mm(12.3456) is 123456, and mm(4.92) stays 49200 even if the product comes out just below it.
constexpr Length mm(double v) { return Length(v * 10000 + (v < 0 ? -0.5 : 0.5)); }

struct Box {
    Length L, T, W, H;
};
void Place(TLabelItem *item, const Box &b)
{
    item->SetLeft(b.L);
    item->SetTop(b.T);
    item->SetWidth(b.W);
    item->SetHeight(b.H);
}
Box BoxOf(const TLabelItem *item) { return {item->Left(), item->Top(), item->Width(), item->Height()}; }

struct ItemPanelBase : ::testing::Test {
    ItemPanelBase()
    {
        panel = new TPosPanel;
        TDesignPanels p;
        p.FmRect = panel;
        stage.Dock(p);
        a = stage.Add("TLabelRect");
        b = stage.Add("TLabelRect");
        Place(a, kA);
        Place(b, kB);
        stage.Select({a, b});
    }
    TVecCurrenceEdit *Field(const char *name) const { return panel->findChild<TVecCurrenceEdit *>(QString::fromLatin1(name)); }

    // Left of 12.3456 mm is not a multiple of 0.01 mm, so the field shows "12.35" while the item
    // keeps 123456. This is why tabbing through must not commit.
    static constexpr Box kA{mm(12.3456), mm(5), mm(20), mm(10)};
    static constexpr Box kB{mm(30), mm(6), mm(50), mm(15)};
    testkit::ScopedApp app;
    testkit::TPanelStage stage;
    TPosPanel *panel;
    TLabelItem *a;
    TLabelItem *b;
};

} // namespace

TEST(ItemPropBase, UnitsAndParseRules)
{
    const struct {
        Length v;
        const char *dot, *comma;
    } fixed[] = {
        {mm(12.5), "12.50", "12,50"},  {123456, "12.35", "12,35"}, {123450, "12.34", "12,34"},
        {123550, "12.36", "12,36"},    {0, "0.00", "0,00"},        {-49, "0.00", "0,00"},
        {-123456, "-12.35", "-12,35"}, {mm(1234.999), "1235.00", "1235,00"},
    };
    for (const auto &c : fixed) {
        EXPECT_EQ(PanelMm2(c.v), QString::fromLatin1(c.dot)) << c.v;
        ScopedSeparator comma(QLatin1Char(','));
        EXPECT_EQ(PanelMm2(c.v), QString::fromLatin1(c.comma)) << c.v;
    }
    // PanelMm keeps only the needed decimals, so 5 mm shows "5".
    EXPECT_EQ(PanelMm(mm(4.92)), QStringLiteral("4.92"));
    EXPECT_EQ(PanelMm(mm(5)), QStringLiteral("5"));

    // dots shown and entered
    EXPECT_EQ(PanelLengthToDots(mm(10), 300), 118);
    EXPECT_EQ(PanelDotsToLength(118, 300), 99907);
    EXPECT_EQ(PanelLengthToDots(mm(50), 203), 400);
    EXPECT_EQ(PanelDotsToLength(400, 203), 500493);
    EXPECT_EQ(PanelLengthToDots(mm(10), 0), 0);

    const struct {
        const char *text;
        TParseRule rule;
        int dpi;
        bool commits;
        Length value;
    } parse[] = {
        {"12.3456", TParseRule::Strict, 300, true, 123456},
        {"", TParseRule::Strict, 300, false, 0},
        {"-", TParseRule::Strict, 300, false, 0},
        {"1.2.3", TParseRule::Strict, 300, false, 0},
        {"abc", TParseRule::Strict, 300, false, 0},
        {"", TParseRule::DecimalOrZero, 300, true, 0},
        {"abc", TParseRule::DecimalOrZero, 300, true, 0},
        {"4.5", TParseRule::DecimalOrZero, 300, true, mm(4.5)},
        {"118", TParseRule::Dots, 300, true, 99907},
        {"", TParseRule::Dots, 300, true, 0},
        {"x", TParseRule::Dots, 300, true, 0},
        {"12.5", TParseRule::Dots, 300, true, PanelDotsToLength(12, 300)}, // halves go to even
        {"12.6", TParseRule::Dots, 300, true, PanelDotsToLength(13, 300)},
        {"-3", TParseRule::Dots, 300, true, PanelDotsToLength(-3, 300)},
        {"10", TParseRule::Dots, 0, false, 0},
    };
    for (const auto &c : parse) {
        // v starts at -1 so a commit that never writes the value would show up.
        Length v = -1;
        EXPECT_EQ(ParsePanelField(QString::fromLatin1(c.text), c.rule, c.dpi, v), c.commits) << c.text;
        if (c.commits) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // the user's separator and "." both
    ScopedSeparator comma(QLatin1Char(','));
    Length v = 0;
    // With a comma separator, both "2,5" and "2.25" parse.
    ASSERT_TRUE(ParsePanelField(QStringLiteral("2,5"), TParseRule::Strict, 300, v));
    EXPECT_EQ(v, mm(2.5));
    ASSERT_TRUE(ParsePanelField(QStringLiteral("2.25"), TParseRule::Strict, 300, v));
    EXPECT_EQ(v, mm(2.25));
}

TEST_F(ItemPanelBase, PositionFieldsCommitWhatWasTypedOnEverySelectedItem)
{
    // The enumerators index slot in Box order L, T, W, H; None leaves every value as placed.
    enum Prop { None = -1, Left, Top, Width, Height };
    const struct Case {
        const char *field;
        const char *text; // none: tabbed through without typing
        int key;
        int dpi;
        Prop prop;
        Length value; // on every selected item
        const char *shown;
        const char *why;
    } cases[] = {
        {"txtLeft", nullptr, Qt::Key_Tab, 300, None, 0, "12.35", "tabbing through a rounded value changes nothing"},
        {"txtWidth1", nullptr, Qt::Key_Tab, 203, None, 0, "160", "tabbing through a dot field changes nothing"},
        {"txtLeft", "12.3456", Qt::Key_Return, 300, Left, 123456, "12.35", "Enter commits, shown with two decimals"},
        {"txtTop", "3.5", Qt::Key_Tab, 300, Top, mm(3.5), "3.50", "an edited field commits when left"},
        {"txtWidth", "", Qt::Key_Tab, 300, None, 0, "", "an empty millimetre field commits nothing and stays empty"},
        {"txtHeight", "-", Qt::Key_Return, 300, None, 0, "-", "a lone minus sign commits nothing"},
        {"txtHeight", "0", Qt::Key_Return, 300, Height, 0, "0.00", "zero is a value"},
        {"txtLeft1", "", Qt::Key_Return, 300, Left, 0, "0", "an empty dot field is 0"},
        {"txtLeft1", "118", Qt::Key_Return, 300, Left, 99907, "118", "118 dots at 300 dpi"},
        {"txtWidth1", "12.5", Qt::Key_Return, 300, Width, PanelDotsToLength(12, 300), "12", "dots round what they are given"},
        {"txtHeight1", "406", Qt::Key_Tab, 203, Height, mm(50.8), "406", "406 dots at 203 dpi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        stage.Doc.SetDPI(c.dpi);
        Place(a, kA);
        Place(b, kB);
        stage.Select({a, b});
        // The modified flag is cleared so that only a real commit sets it again, as checked at the
        // end of each case.
        stage.Doc.IsModified = false;
        TVecCurrenceEdit *field = Field(c.field);
        ASSERT_TRUE(field);
        testkit::TypeInto(field, c.text, c.key);
        for (TLabelItem *item : {a, b}) {
            Box want = item == a ? kA : kB;
            // Pointers into want let a case overwrite just the one property it commits on both
            // items.
            Length *slot[] = {&want.L, &want.T, &want.W, &want.H};
            if (c.prop != None)
                *slot[c.prop] = c.value;
            const Box got = BoxOf(item);
            EXPECT_EQ(got.L, want.L) << (item == a ? "a" : "b");
            EXPECT_EQ(got.T, want.T) << (item == a ? "a" : "b");
            EXPECT_EQ(got.W, want.W) << (item == a ? "a" : "b");
            EXPECT_EQ(got.H, want.H) << (item == a ? "a" : "b");
        }
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(stage.Doc.IsModified, c.prop != None);
    }
    // After a dot entry the millimetre field follows.
    stage.Doc.SetDPI(300);
    stage.Select({a, b});
    testkit::TypeInto(Field("txtLeft1"), "118", Qt::Key_Return);
    // 99907 is 9.9907 mm, so the millimetre field shows "9.99".
    EXPECT_EQ(Field("txtLeft")->text(), QStringLiteral("9.99"));
}

TEST_F(ItemPanelBase, LockRuleAndTheLockBox)
{
    a->SetIsLock(true);
    stage.Select({a});
    // A locked item disables the millimetre fields while the dot fields stay enabled.
    for (const char *name : {"txtLeft", "txtTop", "txtWidth", "txtHeight"})
        EXPECT_FALSE(Field(name)->isEnabled()) << name;
    for (const char *name : {"txtLeft1", "txtTop1", "txtWidth1", "txtHeight1"})
        EXPECT_TRUE(Field(name)->isEnabled()) << name;
    EXPECT_TRUE(panel->Check_IsLock->isEnabled());
    EXPECT_TRUE(panel->Check_IsLock->isChecked());
    // The lockable box registered in the constructor is disabled along with the shared fields.
    EXPECT_FALSE(panel->Extra->isEnabled());
    // A dot entry passes over the locked item.
    testkit::TypeInto(Field("txtLeft1"), "10", Qt::Key_Return);
    EXPECT_EQ(a->Left(), kA.L);

    // Only the label locked: the dot fields still move the selected items.
    a->SetIsLock(false);
    // With only the document locked, the millimetre field is disabled but dot entries still move
    // every selected item.
    stage.Doc.SetIsLock(true);
    stage.Select({a, b});
    EXPECT_FALSE(Field("txtLeft")->isEnabled());
    testkit::TypeInto(Field("txtLeft1"), "118", Qt::Key_Return);
    EXPECT_EQ(a->Left(), 99907);
    EXPECT_EQ(b->Left(), 99907);
    stage.Doc.SetIsLock(false);

    // The box locks every selected item and the panel follows.
    stage.Select({a, b});
    EXPECT_TRUE(Field("txtLeft")->isEnabled());
    // One click locks every selected item and disables the fields, and a second click undoes both.
    panel->Check_IsLock->click();
    EXPECT_TRUE(a->IsLock());
    EXPECT_TRUE(b->IsLock());
    EXPECT_FALSE(Field("txtLeft")->isEnabled());
    panel->Check_IsLock->click();
    EXPECT_FALSE(a->IsLock());
    EXPECT_FALSE(b->IsLock());
    EXPECT_TRUE(Field("txtLeft")->isEnabled());

    // Showing another item never commits its flags.
    a->SetIsLock(true);
    // Showing a first and then b as front item must not copy a's lock flag to b.
    stage.Select({b, a});
    stage.Select({a, b});
    EXPECT_TRUE(a->IsLock());
    EXPECT_FALSE(b->IsLock());
}

TEST_F(ItemPanelBase, AnItemOfAReplacedDocumentIsNeverTouched)
{
    auto old = std::make_unique<TLabelPrint>();
    // The old document owns one rectangle, which the panel is made to show before that document
    // goes away.
    TLabelItem *gone = old->AddItem(CreateLabelItem("TLabelRect", old.get()));
    stage.Host.Show(old.get());
    stage.Host.Designer->UpdateEditor();
    ASSERT_EQ(stage.Front(), panel);
    ASSERT_EQ(panel->OwnerObj(), gone);

    // New or Open: the surface moves to another document and the old one goes.
    stage.Host.Show(&stage.Doc);
    EXPECT_EQ(panel->OwnerObj(), stage.Doc.CurPrintItem);
    // Even a panel told to show the old item again lets it be.
    panel->SetOwnerObj(gone, old.get());
    // When the old document is destroyed, the panel must drop its owner rather than keep a pointer
    // to the freed item.
    old.reset();
    EXPECT_EQ(panel->OwnerObj(), nullptr);
    // Typing, clicking and refreshing after that must leave the current document's items as they
    // were placed.
    testkit::TypeInto(Field("txtLeft"), "5", Qt::Key_Return);
    testkit::TypeInto(Field("txtWidth1"), "5", Qt::Key_Tab);
    panel->Check_IsLock->click();
    panel->UpdateShow();
    panel->UpdateState();
    EXPECT_EQ(BoxOf(a).L, kA.L);
}

TEST_F(ItemPanelBase, CaptionsOfTheLanguageSection)
{
    EXPECT_EQ(panel->grp1->title(), QString::fromUtf8("位置大小"));
    // no section: messages take their built-in texts, captions stay
    EXPECT_EQ(panel->Message, QStringLiteral("built-in"));
    EXPECT_TRUE(panel->Section.isEmpty());
    const QString path = app.DataPath() + QStringLiteral("test-lang.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file gives the panel's "PropertyTest" section some keys, including the key spelled
    // "GroupPositon". Keys it lacks, such as the one for lab2 and the millimetre unit, keep their
    // built-in texts.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>\n"
            "<PropertyTest><GroupPositon>Position</GroupPositon><MarginLeft>Left</MarginLeft>"
            "<Check_IsLock>Locked</Check_IsLock><Own>mine</Own><Msg>said</Msg></PropertyTest>\n"
            "<PropertyUnits><UnitDots>dots</UnitDots></PropertyUnits>\n</Language>\n");
    f.close();
    ASSERT_TRUE(GLang()->LoadFile(path));
    // Captions change only after UpdateAllForms re-reads them from the loaded file.
    kit::UpdateAllForms();
    EXPECT_EQ(panel->grp1->title(), QStringLiteral("Position"));
    EXPECT_EQ(panel->lab1->text(), QStringLiteral("Left"));
    EXPECT_EQ(panel->lab2->text(), QString::fromUtf8("顶边距")); // key missing: built-in
    EXPECT_EQ(panel->Check_IsLock->text(), QStringLiteral("Locked"));
    EXPECT_EQ(panel->Section, QStringLiteral("mine"));
    EXPECT_EQ(panel->Message, QStringLiteral("said"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("labUnitDots"))->text(), QStringLiteral("dots"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("labUnitMm"))->text(), QString::fromUtf8("毫米"));
}

TEST_F(ItemPanelBase, FailingSettersAreDroppedOrReported)
{
    QStringList seen;
    plat::SetExceptionHandler([&](const Exception &e) { seen << e.Message(); });
    auto *drops = panel->findChild<kit::TCommitEdit *>(QStringLiteral("Drops"));
    auto *reports = panel->findChild<kit::TCommitEdit *>(QStringLiteral("Reports"));
    // The dropped error reports nothing, yet the Left move done before the throw stays on the item
    // and is shown as "7.00". The typed text stays in the field.
    testkit::TypeInto(drops, "7", Qt::Key_Return);
    EXPECT_TRUE(seen.isEmpty());
    // What the setter did before it failed is drawn and shown; the typed
    // text stays.
    EXPECT_EQ(a->Left(), mm(7));
    EXPECT_EQ(drops->text(), QStringLiteral("7"));
    EXPECT_EQ(panel->txtLeft->text(), QStringLiteral("7.00"));
    testkit::TypeInto(reports, "8", Qt::Key_Return);
    // The reported error reaches the handler once with its message, and its Left move of 8 mm also
    // stays.
    EXPECT_EQ(seen, QStringList{QStringLiteral("bad: 8")});
    EXPECT_EQ(b->Left(), mm(8));
    EXPECT_EQ(reports->text(), QStringLiteral("8"));
    // The handler is reset so later tests report errors normally.
    plat::SetExceptionHandler(nullptr);
}
