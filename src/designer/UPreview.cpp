/*
 * Shows a label document as preview pages at a chosen zoom and can print from there. SetLabel
 * loads the label's data and works out how many records and pages there are. With a label set,
 * showEvent picks the label's printer or the default one, enables the paging buttons and fits the
 * page to the window. DrawPaper renders the current page through the label's Preview with the
 * printer canvas locked, then sizes the image inside the scroll box. Zoom steps, presets, the
 * wheel and page moves all end in DrawPaper, and the destructor restores the printer chosen before
 * the preview unless something was printed.
 */
#include "designer/UPreview.h"

#include "automation/kit/UWinKit.h"
#include "designer/surface/UVecScrollBox.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Zoom menu entries: object name, untranslated caption and percent. A percent of 0 runs the
// fit-to-window action instead of setting a fixed scale.
const struct {
    const char *name;
    const char *caption;
    int percent; // 0: automatic
} kPresets[] = {{"Action_Auto", "自动", 0},   {"Action_500", "500%", 500}, {"Action_200", "200%", 200},
                {"Action_150", "150%", 150}, {"Action_100", "100%", 100}, {"Action_75", "75%", 75},
                {"Action_50", "50%", 50},    {"Action_25", "25%", 25},    {"Action_10", "10%", 10}};
} // namespace

TFmPreview::TFmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmPreview"));
    setWindowTitle(QString::fromUtf8("预览"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(726, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Each action is parented to and added on the dialog, which is also how Action() later finds
    // it by object name through findChild.
    auto makeAction = [this](const char *name, const char *caption, const char *icon) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (icon)
            a->setIcon(kit::Icon(QString::fromLatin1(icon)));
        addAction(a);
        return a;
    };
    Action_Print = makeAction("Action_Print", "打印", "document-print");
    Action_Close = makeAction("Action_Close", "关闭", "document-close");
    Action_Large = makeAction("Action_Large", "放大", "zoom-in");
    Action_Small = makeAction("Action_Small", "缩小", "zoom-out");
    Action_Prev = makeAction("Action_Prev", "上一页", "go-previous");
    Action_Next = makeAction("Action_Next", "下一页", "go-next");
    connect(Action_Print, &QAction::triggered, this, kit::Guarded([this] { Action_PrintExecute(); }));
    connect(Action_Close, &QAction::triggered, this, kit::Guarded([this] { reject(); }));
    connect(Action_Large, &QAction::triggered, this, kit::Guarded([this] { Action_LargeExecute(); }));
    connect(Action_Small, &QAction::triggered, this, kit::Guarded([this] { Action_SmallExecute(); }));
    connect(Action_Prev, &QAction::triggered, this, kit::Guarded([this] { Action_PrevExecute(); }));
    connect(Action_Next, &QAction::triggered, this, kit::Guarded([this] { Action_NextExecute(); }));

    Panel_Top = new QWidget(this);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    Panel_Top->setFixedHeight(50);
    auto *top = new QHBoxLayout(Panel_Top);
    auto addButton = [](QWidget *parent, QBoxLayout *box, QAction *a) {
        auto *b = new QToolButton(parent);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        box->addWidget(b);
        return b;
    };
    for (QAction *a : {Action_Print, Action_Close, Action_Large, Action_Small})
        addButton(Panel_Top, top, a);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry gets its own action, and percent is captured by value so every lambda keeps its
    // own preset. The entry with 0 is kept as Action_Auto so UpdateMsg can retranslate it.
    for (const auto &p : kPresets) {
        QAction *a = makeAction(p.name, p.caption, nullptr);
        PopupMenu1->addAction(a);
        const int percent = p.percent;
        if (percent == 0)
            Action_Auto = a;
        connect(a, &QAction::triggered, this, kit::Guarded([this, percent] {
                    if (percent == 0)
                        Action_AutoExecute();
                    else
                        SetPreset(percent);
                }));
    }
    cxButton7 = new QToolButton(Panel_Top);
    cxButton7->setObjectName(QStringLiteral("cxButton7"));
    cxButton7->setIcon(kit::Icon(QStringLiteral("zoom-fit-best")));
    cxButton7->setText(QStringLiteral("%"));
    cxButton7->setMenu(PopupMenu1);
    cxButton7->setPopupMode(QToolButton::InstantPopup);
    top->addWidget(cxButton7);
    top->addStretch();

    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName(QStringLiteral("Panel_Client"));
    auto *client = new QVBoxLayout(Panel_Client);
    client->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new TVecScrollBox(Panel_Client);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the holder keeps the size DrawPaper gives it and scroll bars appear once
    // the zoomed page is larger than the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The image lives inside a plain holder rather than being the scroll widget itself. DrawPaper
    // can then place it with setGeometry, centring it, while the holder sets the scrollable area.
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    auto *holder = new QWidget;
    Image1->setParent(holder);
    ScrollBox1->setWidget(holder);
    client->addWidget(ScrollBox1);
    // The filter sits on the image, the viewport and the holder, so wheel and middle-click are
    // caught wherever the pointer is over the page area.
    for (QWidget *w : {static_cast<QWidget *>(Image1), ScrollBox1->viewport(), holder})
        w->installEventFilter(this);

    Panel_Bottom = new QWidget(this);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    Panel_Bottom->setFixedHeight(41);
    auto *bottom = new QHBoxLayout(Panel_Bottom);
    addButton(Panel_Bottom, bottom, Action_Prev);
    bottom->addStretch();
    Label_PageIdx = new QLabel(Panel_Bottom);
    Label_PageIdx->setObjectName(QStringLiteral("Label_PageIdx"));
    bottom->addWidget(Label_PageIdx);
    bottom->addStretch();
    addButton(Panel_Bottom, bottom, Action_Next);
    Label_Scale = new QLabel(Panel_Bottom);
    Label_Scale->setObjectName(QStringLiteral("Label_Scale"));
    Label_Scale->setMinimumWidth(50);
    Label_Scale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(Label_Scale);

    layout->addWidget(Panel_Top);
    layout->addWidget(Panel_Client, 1);
    layout->addWidget(Panel_Bottom);

    // The printer selected when the dialog opens, restored by the destructor if nothing gets
    // printed.
    FPrinterBefore = Printer().PrinterName();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TFmPreview::~TFmPreview()
{
    // Looking at pages chooses no printer for the rest of the program.
    if (!FPrinted && !FPrinterBefore.isEmpty() && Printer().PrinterName() != FPrinterBefore)
        plat::Guard([this] { Printer().SelectPrinter(FPrinterBefore); });
}

QAction *TFmPreview::Action(const QString &name) const { return findChild<QAction *>(name); }

// With no language section, the built-in Chinese captions stay. TrackLanguage reruns this on each
// language change.
void TFmPreview::UpdateMsg()
{
    const TLangSection sec("FmPreview");
    if (!sec.Exists())
        return;
    sec.Caption(this, "Caption", QString::fromUtf8("预览"));
    sec.Caption(Action_Print, "Action_Print", QString::fromUtf8("打印"));
    sec.Caption(Action_Close, "Action_Close", QString::fromUtf8("关闭"));
    sec.Caption(Action_Prev, "Action_Prev", QString::fromUtf8("上一页"));
    sec.Caption(Action_Next, "Action_Next", QString::fromUtf8("下一页"));
    sec.Caption(Action_Large, "Action_Large", QString::fromUtf8("放大"));
    sec.Caption(Action_Small, "Action_Small", QString::fromUtf8("缩小"));
    sec.Caption(Action_Auto, "Action_Auto", QString::fromUtf8("自动"));
}

// Repeat is at least 1. With an active data source the count is capped at the record count, or
// replaced by every row under print-all, then raised to at least 1. Pages are the ceiling of
// repeat times count over labels per sheet: repeat 2, count 5, 3 rows by 2 columns gives (10+5)/6
// = 2 pages.
void TFmPreview::SetLabel(TLabelPrint *label, int nRepeat, int nCnt)
{
    aLabel = label;
    FRepeat = std::max(1, nRepeat);
    FCnt = nCnt;
    if (!aLabel)
        return;
    bool IsData = false, IsSqlData = false, IsTxtData = false;
    aLabel->LoadAllData(IsData, IsSqlData, IsTxtData);
    bool active = false;
    const int64_t max = aLabel->GetMaxRecordCnt(IsData, IsSqlData, IsTxtData, active);
    // A negative count skips this cap and is raised to 1 below.
    if (active && FCnt >= 0 && FCnt > max)
        FCnt = int(max);
    // "Print all" shows what printing it would print: every row left.
    if (active && GSet() && GSet()->IsPrintAll && max > 0)
        FCnt = int(std::min<int64_t>(max, INT32_MAX));
    FCnt = std::max(1, FCnt);
    const int64_t perPage = int64_t(std::max(1, aLabel->RowCount())) * std::max(1, aLabel->ColumnCount());
    const int64_t total = int64_t(FRepeat) * FCnt;
    // The clamp keeps the page count between 1 and what fits in an int, since the product is
    // computed in 64 bits.
    FPageCnt = int(std::clamp<int64_t>((total + perPage - 1) / perPage, 1, INT32_MAX));
    FIdxPage = 0;
}

// Done at show time rather than in the constructor, so the label is known and the client panel has
// its real size for the fit. The default printer is used when the label asks for it, names none,
// or its printer cannot be selected.
void TFmPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    plat::Guard([this] {
        TPrinter &printer = Printer();
        printer.Refresh();
        if (aLabel) {
            if (aLabel->IsDefPrinter() || aLabel->PrinterName().isEmpty() ||
                !printer.SelectPrinter(aLabel->PrinterName()))
                printer.SelectDefault();
        }
        UpdatePaging();
        Action_AutoExecute();
    });
}

void TFmPreview::UpdatePaging()
{
    // Keeps FIdxPage within 0 to FPageCnt-1 by disabling the move that would leave that range.
    Action_Next->setEnabled(FIdxPage < FPageCnt - 1);
    Action_Prev->setEnabled(FIdxPage > 0);
}

void TFmPreview::DrawPaper()
{
    if (!aLabel)
        return;
    Label_PageIdx->setText(QStringLiteral("%1/%2").arg(FIdxPage + 1).arg(FPageCnt));
    Label_Scale->setText(QStringLiteral("%1%").arg(FScale));
    QImage bitmap;
    const int locks = Printer().LockCanvas();
    (void)locks;
    // The canvas is unlocked on both the normal and the exception path, so a failed render does
    // not leave it locked; the exception is then rethrown.
    try {
        aLabel->Preview(FRepeat, FCnt, bitmap, FIdxPage);
    } catch (...) {
        Printer().UnlockCanvas();
        throw;
    }
    Printer().UnlockCanvas();
    Image1->setPixmap(QPixmap::fromImage(bitmap));
    // The image is scaled to FScale percent of the bitmap: an 800 px page at 150% is shown 1200 px
    // wide.
    const int w = int(std::nearbyint(bitmap.width() * FScale / 100.0));
    const int h = int(std::nearbyint(bitmap.height() * FScale / 100.0));
    const int viewW = ScrollBox1->viewport()->width();
    // A page narrower than the viewport is centred. The holder covers the image plus that offset
    // and is at least 1 by 1.
    const int left = w < viewW ? (viewW - w) / 2 : 0;
    Image1->setGeometry(left, 0, w, h);
    if (QWidget *holder = ScrollBox1->widget())
        holder->resize(std::max(w + left, 1), std::max(h, 1));
}

void TFmPreview::Action_AutoExecute()
{
    if (!aLabel)
        return;
    // Pixels per millimetre from the printer's horizontal DPI. Rotations 1 and 3 swap paper width
    // and height. At 300 dpi a 100 mm wide page is about 1181 px, so a 620 px wide panel gives
    // 600/1181, about 51%. The smaller of the width and height ratios wins, with 20 px of margin.
    const double t = PrinterDpiX() / 25.4;
    const bool turned = aLabel->RotateAngle() == 1 || aLabel->RotateAngle() == 3;
    const double pw = (turned ? aLabel->PaperHeight() : aLabel->PaperWidth()) / double(kLengthPerMm);
    const double ph = (turned ? aLabel->PaperWidth() : aLabel->PaperHeight()) / double(kLengthPerMm);
    const double w = std::max(1.0, std::nearbyint(pw * t));
    const double h = std::max(1.0, std::nearbyint(ph * t));
    const double fit = std::min((Panel_Client->height() - 20) / h, (Panel_Client->width() - 20) / w);
    // However small the window, the page stays visible and can be zoomed.
    FScale = std::max(kMinAutoScale, int(std::nearbyint(100 * fit)));
    // Stays true so resizeEvent refits the page.
    FAutoScale = true;
    DrawPaper();
}

void TFmPreview::SetPreset(int percent)
{
    FScale = percent;
    FAutoScale = false;
    DrawPaper();
}

void TFmPreview::Action_LargeExecute()
{
    // Steps of 10 below 200 and 20 from 200 up, capped at 400: 190 becomes 200, then 220.
    FScale += FScale >= 200 ? 20 : 10;
    FScale = std::min(FScale, 400);
    FAutoScale = false;
    DrawPaper();
}

void TFmPreview::Action_SmallExecute()
{
    // Steps of 10 below 200 and 20 from 200 up, with a floor of 20. Results from 96 to 104 snap to
    // 100, so a fitted 106 steps to exactly 100%.
    FScale -= FScale < 200 ? 10 : 20;
    FScale = std::max(FScale, 20);
    if (FScale >= 96 && FScale <= 104)
        FScale = 100;
    FAutoScale = false;
    DrawPaper();
}

void TFmPreview::Action_NextExecute()
{
    if (FIdxPage < FPageCnt - 1) {
        ++FIdxPage;
        UpdatePaging();
        DrawPaper();
    }
}

void TFmPreview::Action_PrevExecute()
{
    if (FIdxPage >= 1) {
        --FIdxPage;
        UpdatePaging();
        DrawPaper();
    }
}

void TFmPreview::Action_PrintExecute()
{
    if (!aLabel)
        return;
    // Passes true only when the sheet holds a single label. FPrinted then stops the destructor
    // from restoring the earlier printer.
    const bool systemCopy = aLabel->RowCount() == 1 && aLabel->ColumnCount() == 1;
    aLabel->Print(FRepeat, FCnt, systemCopy, 0, plat::Now(), GSet() ? GSet()->IsPrintAll : false);
    FPrinted = true;
    accept();
}

// Only auto mode refits. A fixed zoom is kept as the window changes size.
void TFmPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (FAutoScale && isVisible())
        plat::Guard([this] { Action_AutoExecute(); });
}

void TFmPreview::ToggleWheelMode()
{
    // Mode 1 scrolls and mode 0 zooms. Any value other than 1 becomes 1. The size-all cursor marks
    // zoom mode.
    FWheelMode = FWheelMode == 1 ? 0 : 1;
    const Qt::CursorShape shape = FWheelMode == 0 ? Qt::SizeAllCursor : Qt::ArrowCursor;
    ScrollBox1->viewport()->setCursor(shape);
    Image1->setCursor(shape);
}

bool TFmPreview::eventFilter(QObject *watched, QEvent *e)
{
    // Middle-click toggles the wheel mode and is consumed.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::MiddleButton) {
        ToggleWheelMode();
        return true;
    }
    if (e->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(e);
        // A negative vertical angle delta means wheel down. In scroll mode, Shift picks the
        // horizontal bar and each notch moves one single step. In zoom mode, down zooms out and up
        // zooms in. Returning true stops the scroll area from also scrolling.
        const bool down = wheel->angleDelta().y() < 0;
        if (FWheelMode == 1) {
            QScrollBar *bar = wheel->modifiers() == Qt::ShiftModifier ? ScrollBox1->horizontalScrollBar()
                                                                       : ScrollBox1->verticalScrollBar();
            bar->setValue(bar->value() + (down ? bar->singleStep() : -bar->singleStep()));
        } else {
            plat::Guard([&] { down ? Action_SmallExecute() : Action_LargeExecute(); });
        }
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
