/*
 * Builds the property panel for two-dimensional barcodes and ties each control to the TLabelPrint
 * setter that changes the selected items. The top group holds the symbology, rotation and GS1
 * flag. Below it, a stacked widget holds one group of settings per symbology, and UpdateState
 * picks the page whose index equals cb1's index. ShowItem copies a TLabelBar2D's stored ordinals
 * into the controls. MsgItem recaptions the panel and rebuilds the translatable lists for the
 * interface language. Code pages are not typed: PickCodePage runs the picker and commits the
 * number it returns.
 */
#include "designer/panels/UBar2DProp.h"

#include "automation/kit/UFieldText.h"
#include "automation/pickers/UPickers.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UBarPropTables.h"
#include "designer/panels/UPanelControls.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A read-only code-page field with its picker button beside it.
QWidget *CodePageRow(QWidget *parent, QLineEdit *field, QToolButton *button)
{
    // Zero margins keep the nested row level with the grid's other fields, and stretch factor 1
    // gives the spare width to the field while the button keeps its own size.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    h->addWidget(button);
    return row;
}

// A page of the symbology pages: one group box filling it.
QWidget *Page(const char *name, QStackedWidget *pages, QGroupBox *group)
{
    // Each call appends a page, so page indices follow the call order. That order (PDF417, Data
    // Matrix, QR) must match cb1's entries, which come from kBar2DSymbologies.
    auto *page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    group->setParent(page);
    v->addWidget(group);
    // The trailing stretch holds the group at the top of the page instead of stretching it to the
    // page's height.
    v->addStretch();
    pages->addWidget(page);
    return page;
}

} // namespace

TFmBar2DProp::TFmBar2DProp(QWidget *parent) : TFmItemPropBase("Property2D", parent)
{
    setObjectName(QStringLiteral("FmBar2DProp"));

    grp2 = NewPanelGroup("grp2", "条码", this);
    QGridLayout *g2 = NewPanelGrid(grp2);
    cb1 = panel::List("cb1", Bar2DTypeItems(), grp2);
    // The symbology list has no label, so the row passes nullptr in the label column.
    panel::AddRow(g2, nullptr, cb1);
    lab5 = NewPanelLabel("lab5", "旋转角度", grp2);
    cbRotate = panel::List("cbRotate", RotationItems(), grp2);
    panel::AddRow(g2, lab5, cbRotate);
    Check_IsGS1 = NewPanelBox("Check_IsGS1", "GS1", grp2);
    panel::AddRow(g2, nullptr, Check_IsGS1);
    PanelLayout()->addWidget(grp2);

    // The pages are added below in the same order as cb1's entries. UpdateState relies on this and
    // uses cb1's index directly as the page index.
    cxPageControl1 = new QStackedWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    gP417 = NewPanelGroup("gP417", "PDF417 属性", this);
    QGridLayout *gp = NewPanelGrid(gP417);
    labPDFErrorCorrection = NewPanelLabel("labPDFErrorCorrection", "纠错等级", gP417);
    // The lists start with the form's texts (TListTexts::Form). MsgItem, run through UpdateMsg at
    // the end of the constructor, replaces them with the texts of the interface language.
    cmbPDFErrorCorrection =
        panel::List("cmbPDFErrorCorrection", PdfErrorCorrectionItems(TListTexts::Form), gP417);
    panel::AddRow(gp, labPDFErrorCorrection, cmbPDFErrorCorrection);
    labPDFCodePage = NewPanelLabel("labPDFCodePage", "代码页", gP417);
    txtPDFCodePage = panel::ReadOnlyField("txtPDFCodePage", gP417);
    bt1 = panel::GlyphButton("bt1", kit::Icon(QStringLiteral("document-edit")), gP417);
    panel::AddRow(gp, labPDFCodePage, CodePageRow(gP417, txtPDFCodePage, bt1));
    labPDFCompactionMode = NewPanelLabel("labPDFCompactionMode", "压缩模式", gP417);
    cmbPDFCompactionMode = panel::List("cmbPDFCompactionMode", PdfCompactionItems(TListTexts::Form), gP417);
    panel::AddRow(gp, labPDFCompactionMode, cmbPDFCompactionMode);
    cxTabPDF417 = Page("cxTabPDF417", cxPageControl1, gP417);

    gpDM = NewPanelGroup("gpDM", "DataMatrix 属性", this);
    QGridLayout *gd = NewPanelGrid(gpDM);
    labDMCodePage = NewPanelLabel("labDMCodePage", "代码页", gpDM);
    txtDMCodePage = panel::ReadOnlyField("txtDMCodePage", gpDM);
    bt2 = panel::GlyphButton("bt2", kit::Icon(QStringLiteral("document-edit")), gpDM);
    panel::AddRow(gd, labDMCodePage, CodePageRow(gpDM, txtDMCodePage, bt2));
    // The same tooltip is set again through sec.Hint in MsgItem, so a language file can override
    // it.
    for (QToolButton *b : {bt1, bt2})
        b->setToolTip(QStringLiteral("选择代码页"));
    labDMSymbolSize = NewPanelLabel("labDMSymbolSize", "等级", gpDM);
    cmbDMSymbolSize = panel::List("cmbDMSymbolSize", DMSymbolSizeItems(TListTexts::Form), gpDM);
    panel::AddRow(gd, labDMSymbolSize, cmbDMSymbolSize);
    labDMEncoding = NewPanelLabel("labDMEncoding", "编码方式", gpDM);
    cmbDMEncoding = panel::List("cmbDMEncoding", DMEncodingItems(TListTexts::Form), gpDM);
    panel::AddRow(gd, labDMEncoding, cmbDMEncoding);
    cxTabDataMatrix = Page("cxTabDataMatrix", cxPageControl1, gpDM);

    GroupBox2 = NewPanelGroup("GroupBox2", "QR属性", this);
    QGridLayout *gq = NewPanelGrid(GroupBox2);
    labQREncoding = NewPanelLabel("labQREncoding", "编码方式", GroupBox2);
    cmbQREncoding = panel::List("cmbQREncoding", QREncodingItems(TListTexts::Form), GroupBox2);
    panel::AddRow(gq, labQREncoding, cmbQREncoding);
    labQRErrorLevels = NewPanelLabel("labQRErrorLevels", "纠错等级", GroupBox2);
    cmbQRErrorLevels = panel::List("cmbQRErrorLevels", QRErrorLevelItems(), GroupBox2);
    panel::AddRow(gq, labQRErrorLevels, cmbQRErrorLevels);
    cxTabQR = Page("cxTabQR", cxPageControl1, GroupBox2);
    PanelLayout()->addWidget(cxPageControl1);

    // Changing the type, the GS1 flag or the QR encoding commits with acRefill as well as
    // acRepaint. Rotation adds acRulers. The remaining settings only repaint.
    BindCloseUp(cb1, &TLabelPrint::SetSelectedItemBarcodeType2D, acRefill | acRepaint);
    BindCloseUp(cbRotate, &TLabelPrint::SetSelectedItemRotation2D, acRepaint | acRulers);
    BindCheck(Check_IsGS1, &TLabelPrint::SetSelectedItemIsGS1, acRepaint | acRefill);
    BindCloseUp(cmbPDFErrorCorrection, &TLabelPrint::SetSelectedItemPDFErrorCorrection, acRepaint);
    // The code-page buttons do not use a Bind helper because the picker has to run before anything
    // is committed. kit::Guarded wraps the handler.
    connect(bt1, &QToolButton::clicked, this,
            kit::Guarded([this] { PickCodePage(&TLabelPrint::SetSelectedItemPDFCodePage); }));
    BindCloseUp(cmbPDFCompactionMode, &TLabelPrint::SetSelectedItemPDFCompactionMode, acRepaint);
    connect(bt2, &QToolButton::clicked, this,
            kit::Guarded([this] { PickCodePage(&TLabelPrint::SetSelectedItemDMCodePage); }));
    BindCloseUp(cmbDMSymbolSize, &TLabelPrint::SetSelectedItemDMSymbolSize, acRepaint);
    BindCloseUp(cmbDMEncoding, &TLabelPrint::SetSelectedItemDMEncoding, acRepaint);
    BindCloseUp(cmbQREncoding, &TLabelPrint::SetSelectedItemQREncoding, acRefill | acRepaint);
    BindCloseUp(cmbQRErrorLevels, &TLabelPrint::SetSelectedItemQRErrorLevels, acRepaint);

    // The symbology pages, their code-page buttons and the GS1 flag stay
    // enabled on a locked label (their setters pass over locked items).
    AddLockable({cb1, cbRotate});
    // Runs last because MsgItem touches every label, group and list created above.
    UpdateMsg();
}

// Returns without doing anything when the panel has no document. A cancelled picker also commits
// nothing.
void TFmBar2DProp::PickCodePage(void (TLabelPrint::*set)(int))
{
    if (!OwnerObj())
        return;
    const TPickResult pick = SelectCodePage();
    if (pick.Cancelled)
        return;
    // A text that is no whole number is reported, not dropped.
    Commit(
        [&](TLabelPrint &doc, TLabelItem &) {
            bool ok = false;
            // The picked text is trimmed first, so " 936 " gives 936. Text such as "abc" fails the
            // conversion and throws EConvertError inside Commit, which TCommitErrors::Report turns
            // into a message. The setter is then called once with the page, followed by a refill
            // and repaint.
            const int page = kit::FieldInt(pick.Text.trimmed(), &ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(pick.Text));
            (doc.*set)(page);
        },
        acRefill | acRepaint, TCommitErrors::Report);
}

void TFmBar2DProp::ShowItem(TLabelItem &item)
{
    // Any item that is not a TLabelBar2D leaves every control as it was.
    auto *bar = dynamic_cast<TLabelBar2D *>(&item);
    if (!bar)
        return;
    // Each list index is the item's stored ordinal, so the list entries must stay in the order of
    // the item's values.
    cb1->setCurrentIndex(bar->BarcodeType());
    cbRotate->setCurrentIndex(bar->Rotation());
    cmbPDFErrorCorrection->setCurrentIndex(bar->PDFErrorCorrection());
    // The code pages appear as plain numbers in read-only fields and change only through the
    // picker buttons.
    txtPDFCodePage->setText(QString::number(bar->PDFCodePage()));
    cmbPDFCompactionMode->setCurrentIndex(bar->PDFCompactionMode());
    txtDMCodePage->setText(QString::number(bar->DMCodePage()));
    cmbDMSymbolSize->setCurrentIndex(bar->DMSymbolSize());
    cmbDMEncoding->setCurrentIndex(bar->DMEncoding());
    cmbQREncoding->setCurrentIndex(bar->QREncoding());
    cmbQRErrorLevels->setCurrentIndex(bar->QRErrorLevels());
    // The GS1 flag chooses the QR encoding itself.
    cmbQREncoding->setEnabled(!bar->IsGS1());
    Check_IsGS1->setChecked(bar->IsGS1());
}

void TFmBar2DProp::UpdateState()
{
    // The base state is updated first. The page switch and the GS1 visibility depend on the panel
    // having a document.
    TFmItemPropBase::UpdateState();
    if (!OwnerObj())
        return;
    const int type = cb1->currentIndex();
    // An empty or unselected cb1 gives -1, which fails the range check and keeps the page already
    // shown.
    if (type >= 0 && type < cxPageControl1->count())
        cxPageControl1->setCurrentIndex(type);
    // For example, type 0 (PDF417) hides the GS1 box, and type 2 (QRCode) shows it, following the
    // GS1 column of kBar2DSymbologies.
    Check_IsGS1->setVisible(Bar2DTakesGS1(type));
}

void TFmBar2DProp::MsgItem(const TLangSection &sec)
{
    // Each Caption call pairs a widget with its key in the language section and the Chinese text
    // written beside it.
    sec.Caption(grp2, "GroupBarcode", QStringLiteral("条码"));
    sec.Caption(lab5, "Rotate", QStringLiteral("旋转角度"));
    sec.Caption(GroupBox2, "QRProp", QStringLiteral("QR 属性"));
    sec.Caption(gP417, "PDF417Prop", QStringLiteral("PDF417 属性"));
    sec.Caption(gpDM, "DataMatrixProp", QStringLiteral("DataMatrix 属性"));
    sec.Caption(labPDFErrorCorrection, "PDF417ErrorLevel", QStringLiteral("纠错等级"));
    sec.Caption(labPDFCodePage, "PDF417CodePage", QStringLiteral("代码页"));
    sec.Caption(labPDFCompactionMode, "PDF417ZipMode", QStringLiteral("压缩模式"));
    sec.Caption(labDMCodePage, "DataMatrixCodePage", QStringLiteral("代码页"));
    sec.Caption(labDMSymbolSize, "DataMatrixLevel", QStringLiteral("等级"));
    sec.Caption(labDMEncoding, "DataMatrixCoding", QStringLiteral("编码方式"));
    sec.Caption(labQREncoding, "QRCoding", QStringLiteral("编码方式"));
    sec.Caption(labQRErrorLevels, "QRErrorLevel", QStringLiteral("纠错等级"));
    for (QToolButton *b : {bt1, bt2})
        sec.Hint(b, "HintCodePage", QStringLiteral("选择代码页"));
    // The list texts follow the interface language, not the file.
    const TListTexts texts = InterfaceListTexts();
    // Only the lists with language-dependent texts are rebuilt. cb1, cbRotate and cmbQRErrorLevels
    // hold Latin-1 texts that stay the same in every language.
    panel::ReplaceItems(cmbPDFErrorCorrection, PdfErrorCorrectionItems(texts));
    panel::ReplaceItems(cmbPDFCompactionMode, PdfCompactionItems(texts));
    panel::ReplaceItems(cmbDMSymbolSize, DMSymbolSizeItems(texts));
    panel::ReplaceItems(cmbDMEncoding, DMEncodingItems(texts));
    panel::ReplaceItems(cmbQREncoding, QREncodingItems(texts));
}
