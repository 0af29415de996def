// The barcode panels: the module-width line, the font sizes by language, the
// symbology pages and GS1, the code-page picker, the lock rule, and every
// symbology chosen in a panel read back from the drawn label.
#include "designer/ListKit.h"
#include "designer/panels/PanelKit.h"
#include "designer/panels/UBar1DProp.h"
#include "designer/panels/UBar2DProp.h"
#include "designer/panels/UBarPropTables.h"
#include "designer/panels/UTextProp.h"

#include "automation/pickers/UCodePageSelect.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "barcode/UbcBarcode.h"
#include "barcode/bcBarcode2D.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"
#include "support/AppKit.h"
#include "support/BarcodeKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr Length mm = kLengthPerMm;

using testkit::Choose;
using testkit::Entries;

struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

// The item as the printer draws it at the label's resolution, cut out of
// the label with its box.
QImage Render(TLabelPrint &doc, TLabelItem &item)
{
    const double dpm = doc.DPI() / 25.4;
    QImage image(int(std::ceil(LengthToMm(item.Width()) * dpm)), int(std::ceil(LengthToMm(item.Height()) * dpm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    item.PrintSelf(&p, -item.Left(), -item.Top(), dpm, dpm);
    p.end();
    return image;
}

struct BarPanels : ::testing::Test {
    explicit BarPanels(const char *language = "CHINESE") : app(QString::fromLatin1(language))
    {
        bar1 = new TFmBar1DProp;
        bar2 = new TFmBar2DProp;
        textPanel = new TFmTextProp;
        TDesignPanels p;
        p.FmBar = bar1;
        p.FmBar2D = bar2;
        p.FmText = textPanel;
        stage.Dock(p);
    }
    TLabelBar1D *Add1D(Length width = 40 * mm)
    {
        auto *b = static_cast<TLabelBar1D *>(stage.Add("TLabelBar1D"));
        b->SetWidth(width);
        stage.Select({b});
        return b;
    }
    TLabelBar2D *Add2D(int type)
    {
        auto *b = static_cast<TLabelBar2D *>(stage.Add("TLabelBar2D"));
        stage.Select({b});
        Choose(bar2->cb1, type);
        return b;
    }

    testkit::ScopedApp app;
    testkit::TPanelStage stage;
    TFmBar1DProp *bar1;
    TFmBar2DProp *bar2;
    TFmTextProp *textPanel;
};

struct BarPanelsEnglish : BarPanels {
    BarPanelsEnglish() : BarPanels("ENGLISH") {}
};

} // namespace

// ---- one-dimensional panel --------------------------------------------------------------

TEST(BarPropTables, ModuleWidthLine)
{
    const struct {
        int modules;
        Length width;
        int dpi;
        bool printBetter;
        const char *line;
    } cases[] = {
        {120, 40 * mm, 300, false, "X: 0.333mm 13.1mil"},
        {120, 40 * mm, 300, true, "X: 0.254mm 10.0mil"}, // 3.937 dots become 3
        {1000, 10 * mm, 300, true, "X: 0.085mm 3.3mil"}, // less than a dot becomes one
        {1000, 10 * mm, 300, false, "X: 0.010mm 0.4mil"},
        {95, 30 * mm, 203, true, "X: 0.250mm 9.9mil"},
        // a symbol without modules has no width (it divided by zero)
        {0, 40 * mm, 300, false, ""},
        {0, 40 * mm, 300, true, ""},
        {120, 40 * mm, 0, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModuleWidthLine(c.modules, c.width, c.dpi, c.printBetter), QString::fromLatin1(c.line))
            << c.modules << " modules, " << c.width << ", " << c.dpi << " dpi, " << c.printBetter;
    plat::SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(ModuleWidthLine(120, 40 * mm, 300, false), QStringLiteral("X: 0,333mm 13,1mil"));
    plat::ResetDecimalSeparator();
}

TEST(BarPropTables, ListsInStoredOrder)
{
    const QStringList types = Bar1DTypeItems();
    ASSERT_EQ(types.size(), kBarcodeTypeCount);
    EXPECT_EQ(types[int(TbcBarcodeType::bcCode39Extended)], QStringLiteral("Full ASCII Code39"));
    EXPECT_EQ(types[int(TbcBarcodeType::bcCodeUPC_E1)], QStringLiteral("UPC_E1"));
    EXPECT_EQ(types[int(TbcBarcodeType::bcCodeEAN128C)], QStringLiteral("GS1 128C"));
    EXPECT_EQ(FontSizeItems().size(), 18);
    EXPECT_EQ(FontSizeItems(TListTexts::Other),
              QStringList({"72", "63", "54", "42", "36", "31.5", "28", "21", "18", "16", "14", "12", "10.5", "9", "8",
                           "6.875", "5.25", "4.5"}));
    EXPECT_EQ(Bar2DTypeItems(), QStringList({"PDF417", "DataMatrix", "QRCode"}));
    EXPECT_EQ(DMSymbolSizeItems(TListTexts::Other).size(), 31);
    EXPECT_EQ(DMSymbolSizeItems(TListTexts::Other).last(), QStringLiteral("144x144"));
    EXPECT_EQ(DMEncodingItems(TListTexts::Chinese).size(), 7);
    EXPECT_EQ(PdfErrorCorrectionItems(TListTexts::Chinese).at(9), QStringLiteral("8级"));
    EXPECT_EQ(PdfCompactionItems(TListTexts::Form).at(1), QStringLiteral("字符模式,"));
    EXPECT_EQ(PdfCompactionItems(TListTexts::Chinese).at(1), QStringLiteral("字符模式"));
    EXPECT_EQ(QREncodingItems(TListTexts::Other).at(7), QStringLiteral("GS1_QR"));
    EXPECT_EQ(ListTextsOf(QStringLiteral("TRADITIONAL")), TListTexts::Other);
    EXPECT_FALSE(Bar2DTakesGS1(bcCodePDF417));
    EXPECT_TRUE(Bar2DTakesGS1(bcCodeDataMatrix));
    EXPECT_TRUE(Bar2DTakesGS1(bcCodeQR));
    EXPECT_FALSE(Bar2DTakesGS1(3));
}

TEST_F(BarPanels, ModuleWidthLineOfTheShownBarcode)
{
    // "1234567890" in Code 128 takes 90 modules, 40 mm wide at 300 dpi
    TLabelBar1D *b = Add1D(40 * mm);
    stage.Select({b});
    EXPECT_EQ(bar1->Label_mil->text(), QStringLiteral("X: 0.444mm 17.5mil"));
    // print optimisation refills the panel: whole-dot modules (5 dots)
    bar1->ckPrintBetter->click();
    EXPECT_TRUE(b->PrintBetter());
    EXPECT_EQ(bar1->Label_mil->text(), QStringLiteral("X: 0.423mm 16.7mil"));
    // a content that cannot be encoded has no module count: no width
    b->SetText(QStringLiteral("条码"));
    stage.Select({b});
    EXPECT_EQ(bar1->Label_mil->text(), QString());
}

TEST_F(BarPanels, ControlsCommitOnTheSelectedItems)
{
    TLabelBar1D *a = Add1D(40 * mm);
    TLabelBar1D *b = Add1D(50 * mm);
    auto *text = static_cast<TLabelText *>(stage.Add("TLabelText"));
    TLabelBar1D *locked = Add1D(30 * mm);
    locked->SetIsLock(true);
    stage.Select({a, b, text, locked});
    ASSERT_EQ(stage.Front(), bar1);

    // the symbology: every selected unlocked barcode; the module line follows
    // at once (Code 39 of the same content is wider in modules)
    stage.Select({a, b, text, locked});
    EXPECT_EQ(bar1->Label_mil->text(), QStringLiteral("X: 0.444mm 17.5mil"));
    Choose(bar1->cb1, int(TbcBarcodeType::bcCode39));
    EXPECT_EQ(a->BarcodeType(), int(TbcBarcodeType::bcCode39));
    EXPECT_EQ(b->BarcodeType(), int(TbcBarcodeType::bcCode39));
    EXPECT_EQ(locked->BarcodeType(), int(TbcBarcodeType::bcCode128));
    EXPECT_EQ(bar1->Label_mil->text(), QStringLiteral("X: 0.238mm 9.4mil"));

    // a quarter turn swaps width and height, and the size fields with them
    const Length w = a->Width(), h = a->Height();
    Choose(bar1->cbRotate, 1);
    EXPECT_EQ(a->Rotation(), 1);
    EXPECT_EQ(a->Width(), h);
    EXPECT_EQ(a->Height(), w);
    EXPECT_EQ(bar1->txtWidth->text(), QStringLiteral("10.00"));
    EXPECT_EQ(bar1->txtHeight->text(), QStringLiteral("40.00"));

    // the font controls change the selected texts too
    testkit::TypeInto(bar1->txtFontHeight, "", Qt::Key_Return);
    EXPECT_EQ(b->FontHeight(), 0);
    EXPECT_EQ(text->FontHeight(), 0);
    testkit::TypeInto(bar1->txtFontWidth, "1.5", Qt::Key_Return);
    EXPECT_EQ(b->FontWidth(), 15000);
    EXPECT_EQ(text->FontWidth(), 15000);
    testkit::TypeInto(bar1->txtCharSpace, "0.25", Qt::Key_Return);
    EXPECT_EQ(a->CharSpace(), 2500);
    Choose(bar1->ckFontSize, 17);
    EXPECT_EQ(a->FontSizeIndex(), 17);
    EXPECT_EQ(text->FontSizeIndex(), 17);
    EXPECT_EQ(a->FontHeight(), RoundHalfEven(kFontSizeTable[17] * kLengthPerMm));
    EXPECT_EQ(bar1->txtFontHeight->text(), QStringLiteral("1.581")) << "the list refills the panel";
    EXPECT_EQ(locked->FontSizeIndex(), 13);

    bar1->btHAlign_right->click();
    EXPECT_EQ(a->HAlign(), 2);
    EXPECT_EQ(text->HAlign(), 2);
    EXPECT_TRUE(bar1->btHAlign_right->isChecked());
    EXPECT_FALSE(bar1->btHAlign_center->isChecked());
    bar1->btBold->click();
    EXPECT_EQ(a->FontWeight(), 800);
    EXPECT_TRUE(bar1->btBold->isChecked());
    bar1->btBold->click();
    EXPECT_EQ(a->FontWeight(), 400);
    EXPECT_EQ(text->FontWeight(), 400);
    EXPECT_FALSE(bar1->btBold->isChecked());

    bar1->ckShowText->click();
    EXPECT_FALSE(a->ShowText());
    EXPECT_FALSE(b->ShowText());
    EXPECT_TRUE(locked->ShowText());

    testkit::TypeInto(bar1->txtFontName->lineEdit(), "Arial", Qt::Key_Return);
    EXPECT_EQ(a->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(text->FontName(), QStringLiteral("Arial"));
    EXPECT_NE(locked->FontName(), QStringLiteral("Arial"));

    // filling the panel for another item commits nothing
    a->SetPrintBetter(true);
    stage.Select({b, a});
    EXPECT_FALSE(b->PrintBetter());
    EXPECT_FALSE(bar1->ckPrintBetter->isChecked());
    EXPECT_EQ(bar1->txtFontName->currentText(), QStringLiteral("Arial"));
}

TEST_F(BarPanels, LockRuleOfTheOneDimensionalPanel)
{
    TLabelBar1D *b = Add1D();
    b->SetIsLock(true);
    stage.Select({b});
    for (QWidget *w : std::initializer_list<QWidget *>{
             bar1->txtLeft, bar1->txtWidth, bar1->ckShowText, bar1->ckPrintBetter, bar1->cb1, bar1->cbRotate,
             bar1->txtFontName, bar1->ckFontSize, bar1->txtFontHeight, bar1->txtFontWidth, bar1->txtCharSpace,
             bar1->btHAlign_left, bar1->btHAlign_center, bar1->btHAlign_right, bar1->btBold})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{bar1->txtLeft1, bar1->txtHeight1, bar1->Check_IsLock})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    b->SetIsLock(false);
    stage.Select({b});
    EXPECT_TRUE(bar1->cb1->isEnabled());
}

TEST_F(BarPanelsEnglish, FontSizesArePointsOutsideChinese)
{
    TLabelBar1D *b = Add1D();
    b->SetFontSizeIndex(5);
    stage.Select({b});
    EXPECT_EQ(Entries(bar1->ckFontSize), FontSizeItems(TListTexts::Other));
    EXPECT_EQ(bar1->ckFontSize->currentText(), QStringLiteral("31.5"));
    EXPECT_EQ(bar1->labFontSize->text(), QStringLiteral("Font size"));
    EXPECT_EQ(bar1->GroupBox2->title(), QStringLiteral("Text"));
    // the text panel's sizes alike
    stage.Select({stage.Add("TLabelText")});
    ASSERT_EQ(stage.Front(), textPanel);
    EXPECT_EQ(Entries(textPanel->ckFontSize), FontSizeItems(TListTexts::Other));
    stage.Select({b});
    EXPECT_EQ(bar1->ckFontSize->itemText(17), QStringLiteral("4.5"));

    // back to Chinese: the type-size names, the entry chosen kept
    GSet()->Language = QStringLiteral("CHINESE");
    GLang()->SetLanguage(GSet()->Language);
    kit::UpdateAllForms();
    EXPECT_EQ(Entries(bar1->ckFontSize), FontSizeItems());
    EXPECT_EQ(bar1->ckFontSize->currentIndex(), 5);
    EXPECT_EQ(bar1->labAlign->text(), QStringLiteral("对齐方式"));
}

TEST_F(BarPanels, CaptionsWithoutTheSectionStayTheFormsOwn)
{
    const QString path = app.DataPath() + QStringLiteral("bare.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>\n<Property2D><Rotate>R</Rotate></Property2D>\n"
            "<PropertyBarcode><Rotate>R</Rotate></PropertyBarcode>\n</Language>\n");
    f.close();
    ASSERT_TRUE(GLang()->LoadFile(path));
    kit::UpdateAllForms();
    // a section without the key: the key's own default
    EXPECT_EQ(bar1->labAlign->text(), QStringLiteral("对方方式"));
    EXPECT_EQ(bar1->labCharSpace->text(), QStringLiteral("字符间隔"));
    EXPECT_EQ(bar2->GroupBox2->title(), QStringLiteral("QR 属性"));
    EXPECT_EQ(bar2->cmbPDFCompactionMode->itemText(1), QStringLiteral("字符模式"));
    EXPECT_EQ(bar1->lab5->text(), QStringLiteral("R"));

    // no language file: the form's own captions
    GLang()->xml.reset();
    TFmBar1DProp bare1;
    TFmBar2DProp bare2;
    EXPECT_EQ(bare1.labAlign->text(), QStringLiteral("对齐方式"));
    EXPECT_EQ(bare1.labCharSpace->text(), QStringLiteral("字符间隔(mm)"));
    EXPECT_EQ(bare2.GroupBox2->title(), QStringLiteral("QR属性"));
    EXPECT_EQ(bare2.cmbPDFCompactionMode->itemText(1), QStringLiteral("字符模式,"));
    EXPECT_EQ(bare1.ckFontSize->itemText(0), QStringLiteral("一英寸 72"));
}

// ---- two-dimensional panel --------------------------------------------------------------

TEST_F(BarPanels, SymbologyPagesAndGS1)
{
    TLabelBar2D *pdf = Add2D(bcCodePDF417);
    EXPECT_EQ(pdf->BarcodeType(), int(bcCodePDF417));
    EXPECT_EQ(bar2->cxPageControl1->currentWidget(), bar2->cxTabPDF417);
    EXPECT_TRUE(bar2->Check_IsGS1->isHidden());

    TLabelBar2D *dm = Add2D(bcCodeDataMatrix);
    EXPECT_EQ(bar2->cxPageControl1->currentWidget(), bar2->cxTabDataMatrix);
    EXPECT_FALSE(bar2->Check_IsGS1->isHidden());

    TLabelBar2D *qr = Add2D(bcCodeQR);
    EXPECT_EQ(bar2->cxPageControl1->currentWidget(), bar2->cxTabQR);
    Choose(bar2->cmbQREncoding, 5);
    EXPECT_EQ(qr->QREncoding(), 5);
    // GS1 on: the encoding is GS1's and the list is shut
    bar2->Check_IsGS1->click();
    EXPECT_TRUE(qr->IsGS1());
    EXPECT_EQ(qr->QREncoding(), 7);
    EXPECT_EQ(bar2->cmbQREncoding->currentText(), QStringLiteral("GS1_QR"));
    EXPECT_FALSE(bar2->cmbQREncoding->isEnabled());
    // another item and back: the item's own state
    stage.Select({dm});
    EXPECT_FALSE(bar2->Check_IsGS1->isChecked());
    EXPECT_TRUE(bar2->cmbQREncoding->isEnabled());
    stage.Select({qr});
    EXPECT_TRUE(bar2->Check_IsGS1->isChecked());
    EXPECT_FALSE(bar2->cmbQREncoding->isEnabled());
    // GS1 off gives the automatic encoding
    bar2->Check_IsGS1->click();
    EXPECT_FALSE(qr->IsGS1());
    EXPECT_EQ(qr->QREncoding(), 0);
    EXPECT_EQ(bar2->cmbQREncoding->currentText(), QStringLiteral("自动"));
    EXPECT_TRUE(bar2->cmbQREncoding->isEnabled());
    // choosing "GS1_QR" itself changes nothing
    Choose(bar2->cmbQREncoding, 7);
    EXPECT_EQ(qr->QREncoding(), 0);
    EXPECT_EQ(bar2->cmbQREncoding->currentIndex(), 0);

    // the symbology: the page follows at once
    Choose(bar2->cb1, bcCodePDF417);
    EXPECT_EQ(qr->BarcodeType(), int(bcCodePDF417));
    EXPECT_EQ(bar2->cxPageControl1->currentWidget(), bar2->cxTabPDF417);
    EXPECT_TRUE(bar2->Check_IsGS1->isHidden());

    // the PDF417 and Data Matrix settings
    Choose(bar2->cmbPDFErrorCorrection, 4);
    Choose(bar2->cmbPDFCompactionMode, 3);
    EXPECT_EQ(qr->PDFErrorCorrection(), 4);
    EXPECT_EQ(qr->PDFCompactionMode(), 3);
    stage.Select({dm});
    Choose(bar2->cmbDMSymbolSize, 16);
    Choose(bar2->cmbDMEncoding, 2);
    Choose(bar2->cbRotate, 3);
    EXPECT_EQ(dm->DMSymbolSize(), 16);
    EXPECT_EQ(dm->DMEncoding(), 2);
    EXPECT_EQ(dm->Rotation(), 3);
    EXPECT_EQ(pdf->Rotation(), 0);
}

TEST_F(BarPanels, CodePagesFromThePicker)
{
    TLabelBar2D *pdf = Add2D(bcCodePDF417);
    const QString before = bar2->txtPDFCodePage->text();
    EXPECT_EQ(before, QString::number(pdf->PDFCodePage()));
    {
        testkit::ScopedDialogs cancel(QDialog::Rejected);
        bar2->bt1->click();
        EXPECT_EQ(cancel.Shown, QStringList{"TFmCodePageSelect"});
    }
    EXPECT_EQ(bar2->txtPDFCodePage->text(), before);

    auto answer = [](const char *page) {
        return [page](QDialog &d) {
            dynamic_cast<TFmCodePageSelect &>(d).CodePage = QString::fromLatin1(page);
            return int(QDialog::Accepted);
        };
    };
    {
        testkit::ScopedDialogs ok(answer("936"));
        bar2->bt1->click();
    }
    EXPECT_EQ(pdf->PDFCodePage(), 936);
    EXPECT_EQ(bar2->txtPDFCodePage->text(), QStringLiteral("936"));
    EXPECT_TRUE(bar2->txtPDFCodePage->isReadOnly());

    TLabelBar2D *dm = Add2D(bcCodeDataMatrix);
    {
        testkit::ScopedDialogs ok(answer("65001"));
        bar2->bt2->click();
    }
    EXPECT_EQ(dm->DMCodePage(), 65001);
    EXPECT_EQ(bar2->txtDMCodePage->text(), QStringLiteral("65001"));

    // a text that is no whole number is reported, and nothing changes
    ScopedHandler handler;
    {
        testkit::ScopedDialogs ok(answer("utf-8"));
        bar2->bt2->click();
    }
    EXPECT_EQ(handler.Seen, QStringList{QStringLiteral("'utf-8' is not a valid integer value")});
    EXPECT_EQ(dm->DMCodePage(), 65001);
}

TEST_F(BarPanels, LockRuleOfTheTwoDimensionalPanel)
{
    TLabelBar2D *pdf = Add2D(bcCodePDF417);
    stage.Doc.SetIsLock(true);
    stage.Select({pdf});
    EXPECT_FALSE(bar2->cb1->isEnabled());
    EXPECT_FALSE(bar2->cbRotate->isEnabled());
    EXPECT_FALSE(bar2->txtLeft->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{bar2->cmbPDFErrorCorrection, bar2->bt1, bar2->cmbPDFCompactionMode,
                                                        bar2->Check_IsGS1, bar2->txtLeft1})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // the list stays open, but a locked item keeps its setting
    stage.Doc.SetIsLock(false);
    pdf->SetIsLock(true);
    stage.Select({pdf});
    EXPECT_TRUE(bar2->cmbPDFErrorCorrection->isEnabled());
    Choose(bar2->cmbPDFErrorCorrection, 5);
    EXPECT_EQ(pdf->PDFErrorCorrection(), 0);
    EXPECT_EQ(bar2->cmbPDFErrorCorrection->currentIndex(), 5) << "no refill after this list";
}

TEST_F(BarPanelsEnglish, ListTextsFollowTheInterfaceLanguage)
{
    TLabelBar2D *pdf = Add2D(bcCodePDF417);
    Choose(bar2->cmbPDFCompactionMode, 2);
    EXPECT_EQ(Entries(bar2->cmbPDFErrorCorrection).mid(0, 3), QStringList({"Auto", "Level 0", "Level 1"}));
    EXPECT_EQ(Entries(bar2->cmbPDFCompactionMode), QStringList({"Auto", "Character", "Number", "Binary"}));
    EXPECT_EQ(bar2->cmbDMSymbolSize->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(bar2->cmbDMEncoding->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(Entries(bar2->cmbQREncoding).mid(0, 3), QStringList({"Auto", "Number", "Character"}));
    EXPECT_EQ(bar2->gP417->title(), QStringLiteral("PDF417 properties"));
    for (const char *language : {"CHINESE", "KOREAN"}) {
        GSet()->Language = QString::fromLatin1(language);
        GLang()->SetLanguage(GSet()->Language);
        kit::UpdateAllForms();
        const bool chinese = GSet()->Language == QLatin1String("CHINESE");
        EXPECT_EQ(bar2->cmbPDFCompactionMode->itemText(1), chinese ? QStringLiteral("字符模式") : QStringLiteral("Character"));
        EXPECT_EQ(bar2->cmbPDFErrorCorrection->itemText(1), chinese ? QStringLiteral("0级") : QStringLiteral("Level 0"));
        EXPECT_EQ(bar2->cmbQREncoding->itemText(2), chinese ? QStringLiteral("字母") : QStringLiteral("Character"));
        EXPECT_EQ(bar2->cmbPDFCompactionMode->currentIndex(), 2) << language;
        EXPECT_EQ(pdf->PDFCompactionMode(), 2);
    }
}

// ---- every symbology chosen in a panel, read back ---------------------------------------------

namespace {

using T = TbcBarcodeType;
using F = ZXing::BarcodeFormat;

struct TChosen1D {
    T Typ;
    const char *Content;
    F Format;             // None: no decoder of ours reads it
    QByteArray Read = {}; // what the decoder reads
};

// clang-format off
const TChosen1D kChosen1D[] = {
    {T::bcCode_2_5_interleaved, "12345", F::ITF, "123457"},
    {T::bcCode_2_5_industrial, "123456", F::None},
    {T::bcCode_2_5_matrix, "123456", F::None},
    {T::bcCode39, "PANEL39", F::Code39, "PANEL39J"},         // with its check character
    {T::bcCode39Extended, "Panel1", F::Code39, "Panel10"},
    {T::bcCode128, "Panel 128", F::Code128, "Panel 128"},
    {T::bcCode128A, "PANEL-A", F::Code128, "PANEL-A"},
    {T::bcCode128B, "panel-b", F::Code128, "panel-b"},
    {T::bcCode128C, "12345678", F::Code128, "12345678"},
    {T::bcCode93, "PANEL 93", F::Code93, "PANEL 93"},
    {T::bcCode93Extended, "Panel 93", F::Code93, "Panel 93"},
    {T::bcCodeMSI, "1234567", F::None},
    {T::bcCodePostNet, "12345", F::None},
    {T::bcCodeCodabar, "40156", F::Codabar, "40156"},
    {T::bcCodeEAN8, "1234567", F::EAN8, "12345670"},
    {T::bcCodeEAN13, "590123412345", F::EAN13, "5901234123457"},
    {T::bcCodeUPC_A, "03600029145", F::UPCA, "003600029143"},
    {T::bcCodeUPC_E0, "4252610", F::UPCE, "04252614"},
    {T::bcCodeUPC_E1, "4252610", F::UPCE, "14252611"},
    {T::bcCodeUPC_Supp2, "12", F::None, "EAN-2:12"},     // zbar
    {T::bcCodeUPC_Supp5, "52495", F::None, "EAN-5:52495"}, // zbar
    {T::bcCodeEAN128, "0112345678901231", F::Code128, "0112345678901231"},
    {T::bcCodeEAN128A, "10ABC", F::Code128, "10ABC"},
    {T::bcCodeEAN128B, "10abc", F::Code128, "10abc"},
    {T::bcCodeEAN128C, "0112345678901231", F::Code128, "0112345678901231"},
};
// clang-format on

} // namespace

TEST_F(BarPanels, EverySymbologyChosenInThePanelReadsBack)
{
    ASSERT_EQ(std::size(kChosen1D), size_t(kBarcodeTypeCount));
    for (const TChosen1D &c : kChosen1D) {
        SCOPED_TRACE(Bar1DTypeItems().at(int(c.Typ)).toStdString());
        TLabelBar1D *b = Add1D(60 * mm);
        b->SetHeight(15 * mm);
        b->SetText(QString::fromLatin1(c.Content));
        stage.Select({b});
        Choose(bar1->cb1, int(c.Typ));
        ASSERT_EQ(b->BarcodeType(), int(c.Typ));
        bar1->ckPrintBetter->click();
        ASSERT_TRUE(b->PrintBetter());
        // the bars alone, for a decoder that looks for one clean symbol
        bar1->ckShowText->click();
        ASSERT_FALSE(b->ShowText());
        ASSERT_TRUE(b->CheckContent());
        const QImage label = testkit::WithQuietZone(Render(stage.Doc, *b), 40);
        if (c.Typ == T::bcCodeUPC_Supp2 || c.Typ == T::bcCodeUPC_Supp5) {
            const QString enable = c.Typ == T::bcCodeUPC_Supp2 ? QStringLiteral("-Sean2.enable=1")
                                                               : QStringLiteral("-Sean5.enable=1");
            EXPECT_EQ(testkit::ZbarDecode(label, {enable}), QStringList{QString::fromLatin1(c.Read)});
        } else if (c.Format != F::None) {
            testkit::DecodeOptions o;
            o.Formats = c.Format;
            o.Code39Extended = c.Typ == T::bcCode39Extended;
            o.Pure = true;
            testkit::Decoded d = testkit::DecodeOne(label, o);
            if (d.Format.isEmpty()) {
                o.Pure = false;
                d = testkit::DecodeOne(label, o);
            }
            EXPECT_EQ(d.Bytes, c.Read) << d.Format.toStdString();
            const bool gs1 = int(c.Typ) >= int(T::bcCodeEAN128);
            if (c.Format == F::Code128) {
                EXPECT_EQ(d.SymbologyId, gs1 ? QStringLiteral("]C1") : QStringLiteral("]C0"));
            }
        } else {
            // no decoder reads these: the symbol was drawn at all, in whole-dot modules
            EXPECT_GT(b->BarWidth, 0);
        }
        // the module line shows the symbol the panel chose
        stage.Select({b});
        EXPECT_EQ(bar1->Label_mil->text(),
                  ModuleWidthLine(b->BarWidth, b->Width(), stage.Doc.DPI(), true));
    }
}

TEST_F(BarPanels, EveryTwoDimensionalSymbologyChosenInThePanelReadsBack)
{
    const struct {
        int Type;
        F Format;
    } cases[] = {{bcCodePDF417, F::PDF417}, {bcCodeDataMatrix, F::DataMatrix}, {bcCodeQR, F::QRCode}};
    for (const auto &c : cases) {
        SCOPED_TRACE(Bar2DTypeItems().at(c.Type).toStdString());
        TLabelBar2D *b = Add2D(bcCodeQR);
        b->SetWidth(30 * mm);
        b->SetHeight(30 * mm);
        b->SetText(QStringLiteral("Panel 2D 0123"));
        stage.Select({b});
        Choose(bar2->cb1, c.Type);
        ASSERT_EQ(b->BarcodeType(), c.Type);
        testkit::DecodeOptions o;
        o.Formats = c.Format;
        const testkit::Decoded d = testkit::DecodeOne(testkit::WithQuietZone(Render(stage.Doc, *b), 40), o);
        EXPECT_EQ(d.Text, QStringLiteral("Panel 2D 0123")) << d.Format.toStdString();
        // GS1 Data Matrix and QR Code through the panel's box
        if (Bar2DTakesGS1(c.Type)) {
            b->SetText(QStringLiteral("0109501101530003&1;10ABC"));
            bar2->Check_IsGS1->click();
            ASSERT_TRUE(b->IsGS1());
            const testkit::Decoded g = testkit::DecodeOne(testkit::WithQuietZone(Render(stage.Doc, *b), 40), o);
            EXPECT_EQ(g.Bytes, QByteArray("0109501101530003\x1D" "10ABC")) << g.Format.toStdString();
            EXPECT_EQ(g.SymbologyId, c.Type == bcCodeQR ? QStringLiteral("]Q3") : QStringLiteral("]d2"));
        }
    }
}
