/*
 * Builds and runs the label page panel. The constructor lays out four groups and connects each
 * field's Committed signal, the printer list's CloseUp and both buttons to handlers. UpdateShow
 * writes the document's values into the fields, UpdateState ties the enabled state to the
 * document's lock, and UpdateMsg applies language texts. Every handler first asks OwnerObj for the
 * document and stops without one. Each change is then made inside EditStep, marks the document
 * modified and redraws the surface; zoom changes are posted to the event loop.
 */
#include "designer/panels/UPaperProp.h"

#include "automation/kit/UFieldText.h"
#include "automation/kit/UMainLink.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/UPaperProperty.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Section of the language file that holds this panel's captions and the sync button's hint.
const char kSection[] = "PropertyPaper";

// Integer field for the counts and the resolution, given its object name and a minimum width of
// 60.
TVecIntegerEdit *NewIntField(const char *name, QWidget *parent)
{
    auto *e = new TVecIntegerEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(60);
    return e;
}

QString DefaultPrinterText()
{
    // Falls back to the built-in text when no language is loaded. It is used for entry 0 of the
    // printer list when the list is filled, in the constructor, and again in UpdateMsg.
    return GLang() ? GLang()->sMsgDefaultPrinter : QString::fromUtf8("默认打印机");
}
} // namespace

TFmPaperProp::TFmPaperProp(QWidget *parent) : TFmPropBase(parent)
{
    setObjectName(QStringLiteral("FmPaperProp"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(4, 4, 4, 4);

    // paper
    grpPaperSize = NewPanelGroup("grpPaperSize", "纸张大小", this);
    QGridLayout *g = NewPanelGrid(grpPaperSize);
    labPaperWidth = NewPanelLabel("labPaperWidth", "纸张宽度", grpPaperSize);
    labPaperHeight = NewPanelLabel("labPaperHeight", "纸张高度", grpPaperSize);
    txtPaperWidth = NewPanelField("txtPaperWidth", grpPaperSize);
    txtPaperHeight = NewPanelField("txtPaperHeight", grpPaperSize);
    g->addWidget(labPaperWidth, 0, 0);
    g->addWidget(txtPaperWidth, 0, 1);
    g->addWidget(labPaperHeight, 1, 0);
    g->addWidget(txtPaperHeight, 1, 1);
    layout->addWidget(grpPaperSize);

    // label size and margins, in millimetres and dots
    grpLabelSize = NewPanelGroup("grpLabelSize", "标签大小和位置", this);
    g = NewPanelGrid(grpLabelSize);
    labLabelWidth = NewPanelLabel("labLabelWidth", "标签宽度", grpLabelSize);
    labLabelHeight = NewPanelLabel("labLabelHeight", "标签高度", grpLabelSize);
    labLeft = NewPanelLabel("labLeft", "左边距", grpLabelSize);
    labTop = NewPanelLabel("labTop", "顶边距", grpLabelSize);
    txtWidth = NewPanelField("txtWidth", grpLabelSize);
    txtHeight = NewPanelField("txtHeight", grpLabelSize);
    txtLeft = NewPanelField("txtLeft", grpLabelSize);
    txtTop = NewPanelField("txtTop", grpLabelSize);
    txtWidth1 = NewPanelField("txtWidth1", grpLabelSize);
    txtHeight1 = NewPanelField("txtHeight1", grpLabelSize);
    txtLeft1 = NewPanelField("txtLeft1", grpLabelSize);
    txtTop1 = NewPanelField("txtTop1", grpLabelSize);
    // Each row holds a label, a millimetre field and a dot field. The fields whose names end in 1
    // show the same length in dots at the document's resolution.
    AddMmDotRows(g, grpLabelSize,
                 {{labLabelWidth, txtWidth, txtWidth1},
                  {labLabelHeight, txtHeight, txtHeight1},
                  {labLeft, txtLeft, txtLeft1},
                  {labTop, txtTop, txtTop1}});
    layout->addWidget(grpLabelSize);

    // labels across and down
    grpLayout = NewPanelGroup("grpLayout", "标签布局", this);
    g = NewPanelGrid(grpLayout);
    labRow = NewPanelLabel("labRow", "行数", grpLayout);
    labCol = NewPanelLabel("labCol", "列数", grpLayout);
    labGapR = NewPanelLabel("labGapR", "行距", grpLayout);
    labGapC = NewPanelLabel("labGapC", "列距", grpLayout);
    txtRowCount = NewIntField("txtRowCount", grpLayout);
    txtColumnCount = NewIntField("txtColumnCount", grpLayout);
    txtRowMargin = NewPanelField("txtRowMargin", grpLayout);
    txtColumnMargin = NewPanelField("txtColumnMargin", grpLayout);
    g->addWidget(labRow, 0, 0);
    g->addWidget(txtRowCount, 0, 1);
    g->addWidget(labCol, 1, 0);
    g->addWidget(txtColumnCount, 1, 1);
    g->addWidget(labGapR, 2, 0);
    g->addWidget(txtRowMargin, 2, 1);
    g->addWidget(labGapC, 3, 0);
    g->addWidget(txtColumnMargin, 3, 1);
    layout->addWidget(grpLayout);

    // printer
    grpPrinter = NewPanelGroup("grpPrinter", "打印机", this);
    g = NewPanelGrid(grpPrinter);
    cbPrinter = new kit::TCloseUpComboBox(grpPrinter);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbPrinter->setMinimumContentsLength(8);
    labDPI = NewPanelLabel("labDPI", "DPI", grpPrinter);
    txtDPI = NewIntField("txtDPI", grpPrinter);
    btSyncDPI = new QPushButton(kit::Icon(QStringLiteral("view-refresh")), QString(), grpPrinter);
    btSyncDPI->setObjectName(QStringLiteral("btSyncDPI"));
    bt1 = new QPushButton(QString::fromUtf8("页面设置..."), grpPrinter);
    bt1->setObjectName(QStringLiteral("bt1"));
    // The DPI field takes the spare width of its cell, and the sync button keeps its own size
    // beside it.
    auto *dpiRow = new QHBoxLayout;
    dpiRow->addWidget(txtDPI, 1);
    dpiRow->addWidget(btSyncDPI);
    g->addWidget(cbPrinter, 0, 0, 1, 3);
    g->addWidget(labDPI, 1, 0);
    g->addLayout(dpiRow, 1, 1);
    g->addWidget(bt1, 2, 0, 1, 3);
    layout->addWidget(grpPrinter);

    // ---- commits ----
    const struct {
        kit::TCommitEdit *field;
        void (TFmPaperProp::*commit)();
    } fields[] = {
        {txtPaperWidth, &TFmPaperProp::txtPaperWidthCommit},   {txtPaperHeight, &TFmPaperProp::txtPaperHeightCommit},
        {txtWidth, &TFmPaperProp::txtWidthCommit},             {txtHeight, &TFmPaperProp::txtHeightCommit},
        {txtLeft, &TFmPaperProp::txtLeftCommit},               {txtTop, &TFmPaperProp::txtTopCommit},
        {txtColumnMargin, &TFmPaperProp::txtColumnMarginCommit}, {txtRowMargin, &TFmPaperProp::txtRowMarginCommit},
        {txtColumnCount, &TFmPaperProp::txtColumnCountCommit}, {txtRowCount, &TFmPaperProp::txtRowCountCommit},
        {txtWidth1, &TFmPaperProp::txtWidth1Commit},           {txtHeight1, &TFmPaperProp::txtHeight1Commit},
        {txtLeft1, &TFmPaperProp::txtLeft1Commit},             {txtTop1, &TFmPaperProp::txtTop1Commit},
        {txtDPI, &TFmPaperProp::txtDPICommit},
    };
    // Each entry's member pointer is captured by value, so every field calls its own commit when
    // it emits Committed.
    for (const auto &f : fields)
        connect(f.field, &kit::TCommitEdit::Committed, this, kit::Guarded([this, c = f.commit] { (this->*c)(); }));
    connect(cbPrinter, &kit::TCloseUpComboBox::CloseUp, this, kit::Guarded([this](int index) { cbPrinterCloseUp(index); }));
    connect(btSyncDPI, &QPushButton::clicked, this, kit::Guarded([this] { btSyncDPIClick(); }));
    connect(bt1, &QPushButton::clicked, this, kit::Guarded([this] { bt1Click(); }));

    // The installed printers follow when the main window fills the list.
    cbPrinter->addItem(DefaultPrinterText());
    UpdateMsg();
    // Texts are applied now and again each time the language changes.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

int64_t TFmPaperProp::PageDots(Length v, int dpi)
{
    // Length is turned into millimetres, then into dots with dpi/25.4 dots per millimetre. For
    // example, 50 mm at 203 dpi gives 50 × 7.992 = 399.6, which rounds to 400; exact halves round
    // to the even neighbour.
    return RoundHalfEven(double(v) / double(kLengthPerMm) * (double(dpi) / 25.4));
}

TLabelPrint *TFmPaperProp::OwnerObj() const
{
    // The document is returned as is when there is no designer. With a designer, it is returned
    // only while that designer shows it.
    TLabelPrint *doc = OwnerDocument();
    if (!doc)
        return nullptr;
    // A document the surface no longer shows may be gone: not touched.
    if (TLabelDesign *designer = OwnerDesigner(); designer && designer->LabelPrint() != doc)
        return nullptr;
    return doc;
}

void TFmPaperProp::FillPrinters()
{
    // Entry 0 is always the default printer and installed names start at index 1. UpdateShow,
    // UpdateMsg and cbPrinterCloseUp depend on this layout.
    cbPrinter->clear();
    cbPrinter->addItem(DefaultPrinterText());
    plat::Guard([this] {
        Printer().Refresh();
        // The installed printers are refreshed and appended inside plat::Guard, after the default
        // entry.
        cbPrinter->addItems(Printer().Printers());
    });
}

// ---- showing ---------------------------------------------------------------------

void TFmPaperProp::UpdateShow()
{
    // With no shown document, the fields keep whatever they showed before.
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return;
    // The resolution is read once and used for all four dot fields.
    const int dpi = doc->DPI();
    txtPaperWidth->SetShown(PanelMm(doc->PaperWidth()));
    txtPaperHeight->SetShown(PanelMm(doc->PaperHeight()));
    txtWidth->SetShown(PanelMm(doc->Width()));
    txtHeight->SetShown(PanelMm(doc->Height()));
    txtLeft->SetShown(PanelMm(doc->Left()));
    txtTop->SetShown(PanelMm(doc->Top()));
    txtWidth1->SetShown(QString::number(PageDots(doc->Width(), dpi)));
    txtHeight1->SetShown(QString::number(PageDots(doc->Height(), dpi)));
    txtLeft1->SetShown(QString::number(PageDots(doc->Left(), dpi)));
    txtTop1->SetShown(QString::number(PageDots(doc->Top(), dpi)));
    txtRowCount->SetShown(QString::number(doc->RowCount()));
    txtColumnCount->SetShown(QString::number(doc->ColumnCount()));
    txtRowMargin->SetShown(PanelMm(doc->RowMargin()));
    txtColumnMargin->SetShown(PanelMm(doc->ColumnMargin()));
    // An installed printer by its place in the list; one that is not
    // installed here shows no entry and stays the label's.
    int index = doc->IsDefPrinter() ? 0 : -1;
    for (int i = 1; index < 0 && i < cbPrinter->count() && !doc->PrinterName().isEmpty(); ++i)
        if (cbPrinter->itemText(i).compare(doc->PrinterName(), Qt::CaseInsensitive) == 0)
            index = i;
    cbPrinter->setCurrentIndex(index);
    txtDPI->SetShown(QString::number(dpi));
    // The enabled state is applied after every show, so it follows the document's current lock.
    UpdateState();
}

void TFmPaperProp::UpdateState()
{
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return;
    // Each listed control is enabled exactly when the document is not locked.
    const bool enabled = !doc->IsLock();
    for (QWidget *w : std::initializer_list<QWidget *>{txtPaperWidth, txtPaperHeight, txtWidth, txtHeight, txtLeft,
                                                       txtTop, txtRowCount, txtColumnCount, txtRowMargin,
                                                       txtColumnMargin, cbPrinter, txtDPI, btSyncDPI})
        w->setEnabled(enabled);
}

void TFmPaperProp::UpdateMsg()
{
    // Unit captions are updated even when the language section is missing.
    UpdateUnitCaptions(this);
    const TLangSection sec(kSection);
    // Without the section, the built-in captions set by the constructor stay.
    if (sec.Exists()) {
        static const struct {
            const char *control, *key, *builtIn;
        } kTexts[] = {
            {"grpPaperSize", "GroupPaperSize", "纸张大小"}, {"labPaperWidth", "PaperWidth", "纸张宽度"},
            {"labPaperHeight", "PaperHeight", "纸张高度"},  {"grpLabelSize", "GroupLabelSize", "标签大小和位置"},
            {"labLabelWidth", "LabelWidth", "标签宽度"},    {"labLabelHeight", "LabelHeight", "标签高度"},
            {"labLeft", "Left", "左边距"},                  {"labTop", "Top", "顶边距"},
            {"grpLayout", "GroupLayout", "标签布局"},       {"labRow", "Row", "行数"},
            {"labCol", "Col", "列数"},                      {"labGapR", "GapR", "行距"},
            {"labGapC", "GapC", "列距"},                    {"grpPrinter", "GroupPrinter", "打印机"},
            {"bt1", "PageSetup", "页面设置..."},
        };
        for (const auto &t : kTexts)
            sec.Caption(findChild<QObject *>(QString::fromLatin1(t.control)), t.key, QString::fromUtf8(t.builtIn));
        sec.Hint(btSyncDPI, "SyncDPI", QString::fromUtf8("读取打印机的分辨率"));
    }
    // The default printer's entry in the new language; the choice stays.
    if (cbPrinter->count() > 0)
        cbPrinter->setItemText(0, DefaultPrinterText());
}

// ---- commits -----------------------------------------------------------------------

void TFmPaperProp::Refresh()
{
    if (TLabelDesign *designer = OwnerDesigner()) {
        // After any stored change the label is drawn again and the rulers are updated.
        designer->Invalidate();
        designer->UpdateRuler();
    }
}

void TFmPaperProp::PostApplyZoom()
{
    // The zoom is applied on a later pass of the event loop, after the commit has returned. If
    // MainLink returns null, nothing happens.
    QTimer::singleShot(0, this, kit::Guarded([] {
                           if (TMainLink *link = MainLink())
                               link->ApplyZoom();
                       }));
}

bool TFmPaperProp::CommitMm(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length))
{
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return false;
    bool ok = false;
    // The field's text is parsed as a millimetre length; ok tells whether it held a number.
    const Length v = kit::FieldLength(field->text(), &ok);
    // No number: nothing changes and nothing is said; the text stays.
    if (!ok)
        return false;
    // The setter runs inside one EditStep, then the document is marked modified and the surface is
    // refreshed.
    doc->EditStep([&] { (doc->*set)(v); });
    doc->IsModified = true;
    Refresh();
    return true;
}

void TFmPaperProp::txtPaperWidthCommit() { CommitMm(txtPaperWidth, &TLabelPrint::SetPaperWidth); }
void TFmPaperProp::txtPaperHeightCommit() { CommitMm(txtPaperHeight, &TLabelPrint::SetPaperHeight); }
void TFmPaperProp::txtColumnMarginCommit() { CommitMm(txtColumnMargin, &TLabelPrint::SetColumnMargin); }
void TFmPaperProp::txtRowMarginCommit() { CommitMm(txtRowMargin, &TLabelPrint::SetRowMargin); }

void TFmPaperProp::CommitSize(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length))
{
    // Nothing else runs unless CommitMm stored a value, so unparsable text neither resizes the
    // surface nor moves the rulers.
    if (!CommitMm(field, set))
        return;
    if (TLabelDesign *designer = OwnerDesigner())
        designer->UpdateSize();
}

void TFmPaperProp::CommitMargin(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length))
{
    if (!CommitMm(field, set))
        return;
    // Margins move the rulers' origin and then the zoom is applied again; the surface is not
    // resized.
    if (TLabelDesign *designer = OwnerDesigner())
        designer->UpdateRulerPos();
    PostApplyZoom();
}

void TFmPaperProp::txtWidthCommit() { CommitSize(txtWidth, &TLabelPrint::SetWidth); }
void TFmPaperProp::txtHeightCommit() { CommitSize(txtHeight, &TLabelPrint::SetHeight); }
void TFmPaperProp::txtLeftCommit() { CommitMargin(txtLeft, &TLabelPrint::SetLeft); }
void TFmPaperProp::txtTopCommit() { CommitMargin(txtTop, &TLabelPrint::SetTop); }

void TFmPaperProp::CommitCount(TVecIntegerEdit *field, void (TLabelPrint::*set)(int))
{
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return;
    bool ok = false;
    // No number stands for kDefCount. The result is then clamped to 1..1000, so typing 0 stores 1
    // and typing 5000 stores 1000.
    int n = kit::FieldInt(field->text(), &ok);
    if (!ok)
        n = kDefCount;
    n = std::clamp(n, kMinCount, kMaxCount);
    doc->EditStep([&] { (doc->*set)(n); });
    doc->IsModified = true;
    // The field is rewritten with the stored count, so a clamped or defaulted value shows at once.
    field->SetShown(QString::number(n));
    Refresh();
}

void TFmPaperProp::txtColumnCountCommit() { CommitCount(txtColumnCount, &TLabelPrint::SetColumnCount); }
void TFmPaperProp::txtRowCountCommit() { CommitCount(txtRowCount, &TLabelPrint::SetRowCount); }

void TFmPaperProp::CommitDots(TVecCurrenceEdit *field, void (TLabelPrint::*set)(Length))
{
    TLabelPrint *doc = OwnerObj();
    // With a resolution below 1, no dots are converted and nothing is stored.
    if (!doc || doc->DPI() < 1)
        return;
    // Whole dots (what is typed is rounded), 0 for no number.
    doc->EditStep([&] { (doc->*set)(PanelDotsToLength(ParsePanelDots(field->text()), doc->DPI())); });
    doc->IsModified = true;
    Refresh();
    if (TLabelDesign *designer = OwnerDesigner())
        designer->UpdateRulerPos();
    // UpdateShow rewrites every field, so the millimetre field also shows the size that the whole
    // dots convert back to.
    UpdateShow();
    PostApplyZoom();
}

void TFmPaperProp::txtWidth1Commit() { CommitDots(txtWidth1, &TLabelPrint::SetWidth); }
void TFmPaperProp::txtHeight1Commit() { CommitDots(txtHeight1, &TLabelPrint::SetHeight); }
void TFmPaperProp::txtLeft1Commit() { CommitDots(txtLeft1, &TLabelPrint::SetLeft); }
void TFmPaperProp::txtTop1Commit() { CommitDots(txtTop1, &TLabelPrint::SetTop); }

void TFmPaperProp::txtDPICommit()
{
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return;
    bool ok = false;
    // No number stands for 200. Values below 48 become 48, so 0 or a negative value stores 48;
    // there is no upper limit.
    int dpi = kit::FieldInt(txtDPI->text(), &ok);
    if (!ok)
        dpi = kDefDPI;
    dpi = std::max(dpi, kMinDPI);
    doc->EditStep([&] { doc->SetDPI(dpi); });
    doc->IsModified = true;
    // The dot fields follow the new resolution.
    UpdateShow();
    PostApplyZoom();
}

// Refreshes the printer list of the program and then selects the printer named by the current
// entry.
int TFmPaperProp::SelectListPrinter()
{
    TPrinter &printer = Printer();
    printer.Refresh();
    // Entry 0, no entry (-1), or a name that can no longer be selected falls back to the default
    // printer; its horizontal resolution is returned.
    if (cbPrinter->currentIndex() <= 0 || !printer.SelectPrinter(cbPrinter->currentText()))
        printer.SelectDefault();
    return printer.DpiX();
}

void TFmPaperProp::cbPrinterCloseUp(int index)
{
    TLabelPrint *doc = OwnerObj();
    // A CloseUp with no entry chosen changes nothing.
    if (!doc || index < 0)
        return;
    // Entry 0 sets the default-printer flag with an empty name; any other entry stores its own
    // text as the name.
    doc->SetIsDefPrinter(index == 0);
    doc->SetPrinterName(index == 0 ? QString() : cbPrinter->itemText(index));
    doc->IsModified = true;
    UpdateState();
    // The selected printer's horizontal resolution, raised to at least 48, is shown and stored.
    // The panel is then shown again so the dot fields follow, and the zoom is fitted on a later
    // pass of the event loop.
    const int dpi = std::max(SelectListPrinter(), kMinDPI);
    txtDPI->SetShown(QString::number(dpi));
    doc->EditStep([&] { doc->SetDPI(dpi); });
    UpdateShow();
    QTimer::singleShot(0, this, kit::Guarded([] {
                           if (TMainLink *link = MainLink())
                               link->ZoomFit();
                       }));
}

void TFmPaperProp::btSyncDPIClick()
{
    if (!OwnerObj())
        return;
    // The printer's resolution is written into the field and then committed through txtDPICommit,
    // so the same default and minimum apply as for typed text.
    txtDPI->SetShown(QString::number(SelectListPrinter()));
    txtDPICommit();
}

void TFmPaperProp::bt1Click()
{
    TLabelPrint *doc = OwnerObj();
    if (!doc)
        return;
    // The dialog runs modally inside one EditStep. Only when it is accepted is the panel shown
    // again, the surface redrawn and resized, and the zoom applied again.
    TFmPaperProperty dlg(window());
    dlg.SetLabel(doc);
    int result = QDialog::Rejected;
    doc->EditStep([&] { result = kit::ExecDialog(dlg); });
    if (result != QDialog::Accepted)
        return;
    UpdateShow();
    if (TLabelDesign *designer = OwnerDesigner()) {
        designer->Invalidate();
        designer->UpdateSize();
    }
    PostApplyZoom();
}
