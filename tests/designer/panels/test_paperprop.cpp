// The label page panel: fields in millimetres, dots and counts, the printer
// and its resolution, the page setup, the lock rule and the texts.
#include "designer/panels/PanelKit.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UPaperProp.h"
#include "designer/UPaperProperty.h"

#include "automation/kit/UMainLink.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The main window's side: counts the zoom requests.
struct TFakeMain : TMainLink {
    // Stands in for the main window. It has no document or widget and a zoom of 1.0, and it only
    // counts ApplyZoom and ZoomFit calls for the tests to read.
    TLabelPrint *Document() override { return nullptr; }
    double DesignZoom() const override { return 1.0; }
    QWidget *MainWidget() override { return nullptr; }
    void RefreshValues() override {}
    void SaveLabel() override {}
    void ApplyZoom() override { ++Applied; }
    void ZoomIn() override {}
    void ZoomOut() override {}
    void Zoom100() override {}
    void ZoomFit() override { ++Fitted; }
    void HideToTray() override {}
    void LabelFileChangedOutside(const QString &) override {}
    // Set back to zero by tests before the action they measure.
    int Applied = 0;
    int Fitted = 0;
};

// Handed to SetPdfOptions, so choosing the PDF printer is expected to give the document this
// resolution.
constexpr int kPdfDpi = 600;

struct PagePanel : ::testing::Test {
    // The stage is built with 203, the resolution the cases below expect the document to have when
    // a DPI field is left untouched.
    PagePanel() : stage(203)
    {
        // Set before FillPrinters, so the PDF printer is listed with its output folder and
        // resolution.
        TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), kPdfDpi);
        // The link must be in place before the panel exists, so its zoom and fit requests reach
        // the fake's counters.
        SetMainLink(&main);
        panel = new TFmPaperProp;
        panel->FillPrinters();
        TDesignPanels p;
        p.FmPaper = panel;
        // Only the page panel is docked, so SelectNone brings it forward with the stage's document
        // as owner.
        stage.Dock(p);
        stage.SelectNone();
    }
    // Unlinks the fake and reselects the PDF printer, because the printer test switches the
    // process-wide printer to the default.
    ~PagePanel() override
    {
        SetMainLink(nullptr);
        Printer().SelectPrinter(kPdfPrinterName);
    }
    // findChild by object name; a wrong name gives nullptr, which callers check with ASSERT_TRUE.
    template <class T = kit::TCommitEdit> T *Field(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // The posted zoom requests arrive.
    static void Settle() { QTest::qWait(1); }
    // A change made while the popup is open and then closed is a close-up, which commits.
    // setCurrentIndex on a closed list commits nothing.
    static void Choose(kit::TCloseUpComboBox *list, int index)
    {
        list->showPopup();
        list->setCurrentIndex(index);
        list->hidePopup();
    }

    testkit::ScopedApp app;
    testkit::ScopedMessageBoxes boxes{plat::idOK};
    TFakeMain main;
    testkit::TPanelStage stage;
    TFmPaperProp *panel;
};

} // namespace

TEST_F(PagePanel, FieldsStoreWhatWasTyped)
{
    using Get = std::function<int64_t(const TLabelPrint &)>;
    // Member-function pointers wrapped as std::function let each case name the document value to
    // read.
    const Get width = &TLabelPrint::Width, height = &TLabelPrint::Height, left = &TLabelPrint::Left;
    const Get paperWidth = &TLabelPrint::PaperWidth, rowMargin = &TLabelPrint::RowMargin;
    const Get cols = &TLabelPrint::ColumnCount, rows = &TLabelPrint::RowCount, dpi = &TLabelPrint::DPI;
    // Cases at 203 dpi. 406 dots is 2 inches, or 50.8 mm (508000). Tabbing through a 50 mm width
    // shows 400 dots and changes nothing. Counts are held to 1..1000, a dpi of 30 becomes 48 and
    // an empty one 200. A pasted "abc" stays in the field but stores nothing. Paper width, counts
    // and row margin commit without a new zoom.
    const struct Case {
        const char *field;
        const char *text; // none: tabbed through
        bool paste;       // put in as a paste would (the key filter lets no letter in)
        int key;
        Get get;
        int64_t value;
        const char *shownField;
        const char *shown;
        bool zoom; // the zoom is applied again
    } cases[] = {
        {"txtWidth1", "406", false, Qt::Key_Return, width, 508000, "txtWidth", "50.8", true},
        {"txtWidth1", nullptr, false, Qt::Key_Tab, width, 500000, "txtWidth1", "400", false},
        {"txtHeight1", "12.5", false, Qt::Key_Return, height, PanelDotsToLength(12, 203), "txtHeight1", "12", true},
        {"txtLeft1", "", false, Qt::Key_Return, left, 0, "txtLeft1", "0", true},
        {"txtColumnCount", "0", false, Qt::Key_Return, cols, 1, "txtColumnCount", "1", false},
        {"txtColumnCount", "-3", false, Qt::Key_Tab, cols, 1, "txtColumnCount", "1", false},
        {"txtColumnCount", "4", false, Qt::Key_Return, cols, 4, "txtColumnCount", "4", false},
        {"txtRowCount", "5000", false, Qt::Key_Return, rows, 1000, "txtRowCount", "1000", false},
        {"txtRowCount", "", false, Qt::Key_Return, rows, 1, "txtRowCount", "1", false},
        {"txtDPI", "30", false, Qt::Key_Return, dpi, 48, "txtDPI", "48", true},
        {"txtDPI", "", false, Qt::Key_Tab, dpi, 200, "txtDPI", "200", true},
        {"txtDPI", nullptr, false, Qt::Key_Tab, dpi, 203, "txtDPI", "203", false},
        {"txtLeft", "abc", true, Qt::Key_Tab, left, 0, "txtLeft", "abc", false},
        {"txtLeft", "2.5", false, Qt::Key_Return, left, 25000, "txtLeft", "2.5", true},
        {"txtPaperWidth", "100", false, Qt::Key_Tab, paperWidth, 1000000, "txtPaperWidth", "100", false},
        {"txtRowMargin", "", false, Qt::Key_Return, rowMargin, 0, "txtRowMargin", "", false},
        {"txtRowMargin", "1.5", false, Qt::Key_Return, rowMargin, 15000, "txtRowMargin", "1.5", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + (c.text ? c.text : "(tab)"));
        // The document is brought back to the same values before every case, so each case starts
        // from 50 x 24 mm, left 0, 2 columns and 3 rows.
        TLabelPrint &doc = stage.Doc;
        doc.SetDPI(203);
        doc.SetWidth(500000);
        doc.SetHeight(240000);
        doc.SetLeft(0);
        doc.SetColumnCount(2);
        doc.SetRowCount(3);
        doc.IsModified = false;
        // SelectNone reloads every field from the reset document.
        stage.SelectNone();
        // The zoom requests that the reset itself posts are drained before the counter is cleared,
        // so only the case's own request is counted.
        Settle();
        main.Applied = 0;
        kit::TCommitEdit *field = Field(c.field);
        ASSERT_TRUE(field);
        (c.paste ? testkit::PasteInto : testkit::TypeInto)(field, c.text, c.key);
        Settle();
        EXPECT_EQ(c.get(doc), c.value);
        // The field read back can differ from the one typed into; a dot entry is checked through
        // its millimetre twin.
        EXPECT_EQ(Field(c.shownField)->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(main.Applied > 0, c.zoom);
    }
    // None of the cases, bad input included, may raise a message box.
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(PagePanel, ThePrinterCommitsOnceOnCloseUp)
{
    kit::TCloseUpComboBox *list = panel->cbPrinter;
    // Index 0 is the default printer, so the PDF entry must sit after it.
    const int pdf = list->findText(kPdfPrinterName);
    ASSERT_GT(pdf, 0);
    EXPECT_TRUE(stage.Doc.IsDefPrinter());
    EXPECT_EQ(list->currentIndex(), 0);
    // Stepping the closed list commits nothing.
    list->setFocus();
    // Down on the closed list moves the selection without a close-up, so neither the document nor
    // the fit counter changes.
    QTest::keyClick(list, Qt::Key_Down);
    Settle();
    EXPECT_TRUE(stage.Doc.IsDefPrinter());
    EXPECT_EQ(main.Fitted, 0);

    // The close-up commits once: the document takes the printer's name and 600 dpi, the
    // process-wide printer is switched, and the label is fitted once.
    Choose(list, pdf);
    Settle();
    EXPECT_FALSE(stage.Doc.IsDefPrinter());
    EXPECT_EQ(stage.Doc.PrinterName(), kPdfPrinterName);
    EXPECT_EQ(stage.Doc.DPI(), kPdfDpi);
    EXPECT_EQ(panel->txtDPI->text(), QString::number(kPdfDpi));
    EXPECT_EQ(Printer().PrinterName(), kPdfPrinterName);
    EXPECT_EQ(main.Fitted, 1);
    // the dot fields follow the new resolution
    EXPECT_EQ(Field("txtWidth1")->text(), QString::number(TFmPaperProp::PageDots(stage.Doc.Width(), kPdfDpi)));

    // The default printer: no name, the flag, its resolution.
    Choose(list, 0);
    Settle();
    EXPECT_TRUE(stage.Doc.IsDefPrinter());
    EXPECT_TRUE(stage.Doc.PrinterName().isEmpty());
    // The default printer is selected here so its resolution can be read. The document holds that
    // resolution, raised to kMinDPI when lower.
    Printer().SelectDefault();
    EXPECT_EQ(stage.Doc.DPI(), std::max(Printer().DpiX(), TFmPaperProp::kMinDPI));
    EXPECT_EQ(main.Fitted, 2);

    // The resolution button takes the chosen printer's and applies the zoom.
    list->setCurrentIndex(pdf);
    stage.Doc.SetDPI(100);
    main.Applied = 0;
    panel->btSyncDPI->click();
    Settle();
    EXPECT_EQ(stage.Doc.DPI(), kPdfDpi);
    EXPECT_EQ(main.Applied, 1);

    // A printer not installed here shows no entry and stays the label's.
    stage.Doc.SetIsDefPrinter(false);
    stage.Doc.SetPrinterName(QStringLiteral("Elsewhere"));
    // The name matches no entry, so the list shows nothing selected while the document keeps the
    // name.
    stage.SelectNone();
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(stage.Doc.PrinterName(), QStringLiteral("Elsewhere"));
}

TEST_F(PagePanel, LockRule)
{
    // A document-wide lock disables the millimetre fields, the counts, the printer and the
    // resolution. The dot fields and the page-setup button stay usable.
    stage.Doc.SetIsLock(true);
    stage.SelectNone();
    for (const char *n : {"txtPaperWidth", "txtPaperHeight", "txtWidth", "txtHeight", "txtLeft", "txtTop", "txtRowCount",
                          "txtColumnCount", "txtRowMargin", "txtColumnMargin", "cbPrinter", "txtDPI", "btSyncDPI"})
        EXPECT_FALSE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    for (const char *n : {"txtWidth1", "txtHeight1", "txtLeft1", "txtTop1", "bt1"})
        EXPECT_TRUE(panel->findChild<QWidget *>(QString::fromLatin1(n))->isEnabled()) << n;
    // A locked document still takes a dot entry: 406 dots at 203 dpi gives 508000.
    testkit::TypeInto(Field("txtWidth1"), "406", Qt::Key_Return);
    EXPECT_EQ(stage.Doc.Width(), 508000);
    stage.Doc.SetIsLock(false);
    stage.SelectNone();
    EXPECT_TRUE(panel->txtWidth->isEnabled());
}

TEST_F(PagePanel, PageSetupButton)
{
    {
        // A rejected dialog leaves the width at 1000000; the stub records the class name of every
        // dialog it meets.
        testkit::ScopedDialogs cancel(QDialog::Rejected);
        panel->bt1->click();
        EXPECT_EQ(cancel.Shown, QStringList{QStringLiteral("TFmPaperProperty")});
    }
    EXPECT_EQ(stage.Doc.Width(), 1000000);
    main.Applied = 0;
    // The stub fills in 70 mm and runs the dialog's own OK handler, so the panel sees a width of
    // 700000, shows "70" and applies the zoom once.
    testkit::ScopedDialogs ok([](QDialog &d) {
        auto *dlg = qobject_cast<TFmPaperProperty *>(&d);
        dlg->Edit_Width->setText(QStringLiteral("70"));
        dlg->ActionOKExecute();
        return int(QDialog::Accepted);
    });
    panel->bt1->click();
    Settle();
    EXPECT_EQ(stage.Doc.Width(), 700000);
    EXPECT_EQ(panel->txtWidth->text(), QStringLiteral("70"));
    EXPECT_EQ(main.Applied, 1);
}

TEST_F(PagePanel, TextsAndADocumentThatWent)
{
    // Index 0 is set first, so the check below shows that a language reload keeps the selection.
    panel->cbPrinter->setCurrentIndex(0);
    ASSERT_TRUE(GLang()->LoadFile(app.DataPath() + QStringLiteral("Language/english.txt")));
    // UpdateMsg refreshes the message texts before the forms take the new captions.
    GLang()->UpdateMsg();
    kit::UpdateAllForms();
    EXPECT_EQ(panel->grpPrinter->title(), QStringLiteral("Printer"));
    EXPECT_EQ(panel->grpLabelSize->title(), QStringLiteral("Label size and position"));
    EXPECT_EQ(panel->cbPrinter->itemText(0), QStringLiteral("Default printer"));
    EXPECT_EQ(panel->cbPrinter->currentIndex(), 0);
    EXPECT_EQ(panel->bt1->text(), QStringLiteral("Page setup..."));

    // A document the surface no longer shows is not touched.
    auto old = std::make_unique<TLabelPrint>();
    // The panel is given a document that is freed right after, so OwnerObj is null and every later
    // edit has no target.
    panel->SetOwnerObj(nullptr, old.get());
    old.reset();
    EXPECT_EQ(panel->OwnerObj(), nullptr);
    testkit::TypeInto(Field("txtWidth1"), "100", Qt::Key_Return);
    testkit::TypeInto(Field("txtDPI"), "100", Qt::Key_Return);
    panel->bt1->click();
    Choose(panel->cbPrinter, 1);
    panel->UpdateShow();
    // None of the edits, the button, the printer choice or UpdateShow reached the stage's
    // document, whose width and resolution are unchanged.
    EXPECT_EQ(stage.Doc.Width(), 1000000);
    EXPECT_EQ(stage.Doc.DPI(), 203);
}
