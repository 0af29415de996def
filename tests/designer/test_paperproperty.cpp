// Page setup: the preset lists, user presets, the special printer, OK and
// Cancel.
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/UPaperProperty.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "support/AppKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PaperProperty : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 203);
        Printer().SelectPrinter(kPdfPrinterName);
        TPaperItem a, b;
        a.Name = QStringLiteral("mine A");
        b.Name = QStringLiteral("mine B");
        GPaper()->PaperItems = {a, b};
    }
    int IndexOfText(TFmPaperProperty &dlg, const QString &text)
    {
        return dlg.ComboPaper->findText(text);
    }
    void Choose(TFmPaperProperty &dlg, int index)
    {
        dlg.ComboPaper->setCurrentIndex(index);
        dlg.ComboPaperChange();
    }

    testkit::ScopedApp app;
    TLabelPrint doc;
};

} // namespace

TEST_F(PaperProperty, UserPresetsComeBeforeTheBuiltInListInTheLanguage)
{
    {
        TFmPaperProperty dlg;
        dlg.SetLabel(&doc);
        EXPECT_EQ(dlg.ComboPaper->count(), 29);
        EXPECT_EQ(dlg.ComboPaper->itemText(2), QString::fromUtf8("选择标签规格"));
        EXPECT_EQ(dlg.ComboPaper->itemText(28), QString::fromUtf8("自定义"));
    }
    // Other languages name the presets from their language file.
    app.Set().Language = QStringLiteral("GERMAN");
    GLang()->SetLanguage(app.Set().Language);
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    EXPECT_EQ(dlg.ComboPaper->itemText(2), QString::fromUtf8("Auswählen"));
    EXPECT_EQ(dlg.ComboPaper->itemText(6), QStringLiteral("Rollenetikett - 30*20 2 nebeneinander"));
    EXPECT_EQ(dlg.ComboPaper->itemText(25), QStringLiteral("A4 3*7 - 65*40"));
    GLang()->SetLanguage(QStringLiteral("CHINESE"));
}

// Opening a list and dismissing it leaves what was typed; a choice with the
// keys (in the list or on the closed box) is applied at once.
TEST_F(PaperProperty, OnlyAChangedChoiceAppliesAPresetOrAPrinter)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    dlg.show();
    dlg.Edit_Width->setText(QStringLiteral("77"));
    dlg.Edit_DPI->setText(QStringLiteral("600"));
    for (kit::TCloseUpComboBox *list : {dlg.ComboPaper, dlg.ComboPrinter}) {
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        list->hidePopup();
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_VERIFY(!list->view()->isVisible());
    }
    EXPECT_EQ(dlg.Edit_Width->text(), QStringLiteral("77"));
    EXPECT_EQ(dlg.Edit_DPI->text(), QStringLiteral("600"));

    const int roll50 = IndexOfText(dlg, QString::fromUtf8("卷筒标签 - 50*50"));
    const int roll90 = IndexOfText(dlg, QString::fromUtf8("卷筒标签 - 90*60"));
    ASSERT_EQ(roll90, roll50 + 1);
    // A key on the closed box.
    dlg.ComboPaper->setCurrentIndex(roll50 - 1);
    dlg.ComboPaper->setFocus();
    QTest::keyClick(dlg.ComboPaper, Qt::Key_Down);
    EXPECT_EQ(dlg.ComboPaper->currentIndex(), roll50);
    EXPECT_EQ(dlg.Edit_Width->text(), QStringLiteral("50"));
    // Keys in the open list.
    dlg.ComboPaper->showPopup();
    QTRY_VERIFY(dlg.ComboPaper->view()->isVisible());
    QTest::keyClick(dlg.ComboPaper->view(), Qt::Key_Down);
    QTest::keyClick(dlg.ComboPaper->view(), Qt::Key_Return);
    EXPECT_EQ(dlg.ComboPaper->currentIndex(), roll90);
    EXPECT_EQ(dlg.Edit_Width->text(), QStringLiteral("90"));
    // The same entry chosen again is no change: the typed width stays.
    dlg.Edit_Width->setText(QStringLiteral("91"));
    dlg.ComboPaper->showPopup();
    QTRY_VERIFY(dlg.ComboPaper->view()->isVisible());
    QTest::keyClick(dlg.ComboPaper->view(), Qt::Key_Return);
    EXPECT_EQ(dlg.Edit_Width->text(), QStringLiteral("91"));
    // The printer list: the default printer chosen with a key takes its resolution.
    dlg.ComboPrinter->setCurrentIndex(dlg.ComboPrinter->findText(kPdfPrinterName));
    dlg.ComboPrinter->setFocus();
    QTest::keyClick(dlg.ComboPrinter, Qt::Key_Home);
    EXPECT_EQ(dlg.ComboPrinter->currentIndex(), 0);
    EXPECT_EQ(dlg.Edit_DPI->text(), QString::number(Printer().DpiX()));
    dlg.ActionOKExecute();
    EXPECT_EQ(doc.Width(), 91 * kLengthPerMm);
    EXPECT_EQ(doc.PaperIndex(), roll90);
}

TEST_F(PaperProperty, TheSpecialPrinterHasItsOwnListAndBack)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    dlg.ComboPrinter->addItem(QString::fromLatin1(kBrindlePrinter));
    dlg.ComboPrinter->setCurrentIndex(dlg.ComboPrinter->count() - 1);
    dlg.ComboPrinterChange();
    EXPECT_EQ(dlg.ComboPaper->count(), 2 + 12);
    EXPECT_EQ(dlg.ComboPaper->currentIndex(), 0);
    dlg.ComboPaper->setCurrentIndex(5);
    dlg.ComboPrinterChange(); // chosen again: the list stays
    EXPECT_EQ(dlg.ComboPaper->currentIndex(), 5);
    dlg.ComboPrinter->setCurrentIndex(0);
    dlg.ComboPrinterChange();
    EXPECT_EQ(dlg.ComboPaper->count(), 29);
    // Brindle's "25.4 mm" preset is 20 x 25.4 with automatic width.
    dlg.ComboPrinter->setCurrentIndex(dlg.ComboPrinter->count() - 1);
    dlg.ComboPrinterChange();
    Choose(dlg, 2 + 6);
    EXPECT_EQ(dlg.Edit_Height->text(), QStringLiteral("25.4"));
    EXPECT_TRUE(dlg.Check_AutoWidth->isChecked());
}

TEST_F(PaperProperty, APresetFillsTheFieldsAndOkWritesThePage)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    const int a4 = IndexOfText(dlg, QString::fromUtf8("A4纸6枚标签 - 100*90"));
    ASSERT_GE(a4, 0);
    Choose(dlg, a4);
    EXPECT_EQ(dlg.Edit_PaperSize->text(), QStringLiteral("210.00 mm x 297.00 mm"));
    EXPECT_FALSE(dlg.Image1->pixmap().isNull());
    dlg.ActionOKExecute();
    EXPECT_EQ(doc.Width(), 100 * kLengthPerMm);
    EXPECT_EQ(doc.Height(), 90 * kLengthPerMm);
    EXPECT_EQ(doc.ColumnCount(), 2);
    EXPECT_EQ(doc.RowCount(), 3);
    EXPECT_EQ(doc.Left(), 4 * kLengthPerMm);
    EXPECT_EQ(doc.Top(), 115000);
    EXPECT_EQ(doc.ColumnMargin(), 2 * kLengthPerMm);
    EXPECT_EQ(doc.PaperIndex(), a4);
    // The sheet preview: 2 x 3 white labels on the silver sheet.
    const QImage sheet = dlg.Image1->pixmap().toImage();
    const double s = std::min(260 / 210.0, 300 / 297.0);
    EXPECT_EQ(sheet.pixelColor(int((4 + 50) * s), int((11.5 + 45) * s)), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(int(2 * s), int(5 * s)), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(PaperProperty, ThePresetWithTheOddHeightIsKept)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    Choose(dlg, IndexOfText(dlg, QString::fromUtf8("卷筒标签 - 50*30")));
    EXPECT_EQ(dlg.Edit_Height->text(), QStringLiteral("50"));
}

TEST_F(PaperProperty, AnEmptyResolutionStores200)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    dlg.Edit_DPI->setText(QString());
    dlg.ActionOKExecute();
    EXPECT_EQ(doc.DPI(), 200);
}

TEST_F(PaperProperty, ADuplicateUserPresetIsReplacedAtTheEndAndStaysChosen)
{
    TFmPaperProperty dlg;
    dlg.SetLabel(&doc);
    dlg.Edit_Width->setText(QStringLiteral("33.3"));
    testkit::ScopedDialogs names([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit_Name"))->setText(QStringLiteral("  mine A "));
        return int(QDialog::Accepted);
    });
    dlg.ActionAdd2UserPaperExecute();
    ASSERT_EQ(GPaper()->PaperItems.size(), 2u);
    EXPECT_EQ(GPaper()->PaperItems[1].Name, QStringLiteral("mine A"));
    EXPECT_EQ(GPaper()->PaperItems[1].Width, 333000);
    EXPECT_EQ(dlg.ComboPaper->currentIndex(), 1);
    dlg.ActionOKExecute();
    EXPECT_EQ(doc.PaperIndex(), 1);
    TGPaper reread(app.DataPath() + QStringLiteral("Paper.ini"));
    ASSERT_EQ(reread.PaperItems.size(), 2u);
    EXPECT_EQ(reread.PaperItems[1].Name, QStringLiteral("mine A"));
}

TEST_F(PaperProperty, ABlankPresetNameIsRefused)
{
    plat::SetExceptionHandler([](const Exception &) {});
    TFmPaperName dlg;
    dlg.Edit_Name->setText(QStringLiteral("   "));
    dlg.btOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    plat::SetExceptionHandler(nullptr);
}

TEST_F(PaperProperty, AnUninstalledPrinterIsKeptAndCancelKeepsTheProgramsPrinter)
{
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(QStringLiteral("Zebra on the other desk"));
    {
        TFmPaperProperty dlg;
        dlg.SetLabel(&doc);
        dlg.ActionOKExecute();
    }
    EXPECT_FALSE(doc.IsDefPrinter());
    EXPECT_EQ(doc.PrinterName(), QStringLiteral("Zebra on the other desk"));

    Printer().SelectPrinter(kPdfPrinterName);
    {
        TFmPaperProperty dlg;
        dlg.SetLabel(&doc);
        dlg.ComboPrinter->setCurrentIndex(0);
        dlg.ComboPrinterChange();
        dlg.reject();
    }
    EXPECT_EQ(Printer().PrinterName(), kPdfPrinterName);
}
