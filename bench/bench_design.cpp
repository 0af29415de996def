// Dragging a selection on the design surface: a 150 x 100 mm label at 300 dpi
// with 200 items (texts, Code 128 and QR Code symbols, a picture), ten small
// texts selected and dragged, at zoom 1 and 4, in a 1200 x 900 view.
//
// BM_DragMove: one mouse move of the drag and the repaint it causes (the
// label is not drawn again; the outlines and marks are painted over the
// cached image). Beside it, BM_FullRender: the label drawn once and the view
// painted, what every mouse move would cost if the surface drew the label on
// each paint. BM_EditStep: the undo bookkeeping of one editing step on that
// label; BM_SaveAndLoad: the label saved to its bytes and loaded again.
#include "designer/surface/ULabelDesign.h"
#include "designer/surface/UVecScrollBox.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelPic.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

namespace {

constexpr Length mm = kLengthPerMm;

std::unique_ptr<TLabelPrint> MakeLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetDPI(300);
    doc->SetWidth(150 * mm);
    doc->SetHeight(100 * mm);
    doc->SetPaperWidth(150 * mm);
    doc->SetPaperHeight(100 * mm);
    doc->SetLeft(2 * mm);
    doc->SetTop(2 * mm);
    // the ten texts to drag, two rows of five in the top-left corner
    for (int i = 0; i < 10; ++i) {
        auto *t = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
        t->SetFontName(QStringLiteral("Arial"));
        t->SetFontHeight(2 * mm);
        t->SetText(QStringLiteral("T%1").arg(i));
        t->OffsetTo((1 + (i % 5) * 4) * mm, (1 + (i / 5) * 4) * mm);
        t->ChangeSizeByFontSize();
    }
    // 189 more: texts, Code 128 and QR Code symbols over the rest of the label
    for (int i = 0; i < 189; ++i) {
        const Length x = (25 + (i % 9) * 14) * mm, y = (2 + (i / 9) * 5) * mm;
        switch (i % 3) {
        case 0: {
            auto *t = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
            t->SetFontName(QStringLiteral("Arial"));
            t->SetFontHeight(2 * mm);
            t->SetText(QStringLiteral("Item %1").arg(i));
            t->OffsetTo(x, y);
            t->ChangeSizeByFontSize();
            break;
        }
        case 1: {
            auto *b = static_cast<TLabelBar1D *>(doc->AddItem(std::make_unique<TLabelBar1D>(doc.get())));
            b->SetBarcodeType(int(TbcBarcodeType::bcCode128));
            b->SetText(QStringLiteral("C%1").arg(100000 + i));
            b->OffsetTo(x, y);
            b->SetWidth(12 * mm);
            b->SetHeight(4 * mm);
            break;
        }
        default: {
            auto *q = static_cast<TLabelBar2D *>(doc->AddItem(std::make_unique<TLabelBar2D>(doc.get())));
            q->SetText(QStringLiteral("https://example.com/%1").arg(i));
            q->OffsetTo(x, y);
            q->SetWidth(4 * mm);
            q->SetHeight(4 * mm);
            q->StopSizing();
            break;
        }
        }
    }
    QImage picture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    auto pic = std::make_unique<TLabelPic>(doc.get());
    pic->SetPicture(picture);
    auto *p = static_cast<TLabelPic *>(doc->AddItem(std::move(pic)));
    p->OffsetTo(100 * mm, 60 * mm);
    p->SetWidth(40 * mm);
    p->SetHeight(30 * mm);
    p->UpdateBits();
    return doc;
}

// The surface in its scroll box, as the main window holds it.
struct TView {
    explicit TView(double zoom) : Doc(MakeLabel())
    {
        Designer = new TLabelDesign;
        Box.setWidget(Designer);
        Box.resize(1200, 900);
        Box.show();
        Designer->SetLabelPrint(Doc.get());
        Designer->SetZoom(zoom);
        const double k = Designer->PixelsPerMm();
        Designer->resize(int(LengthToMm(Doc->Left() + Doc->Width() + 50 * mm) * k),
                         int(LengthToMm(Doc->Top() + Doc->Height() + 50 * mm) * k));
        QApplication::processEvents();
        Doc->SelectNo();
        for (int i = 0; i < 10; ++i)
            Doc->Items()[size_t(i)]->SetSelected(true);
        Doc->CurPrintItem = Doc->Items()[0].get();
        QApplication::processEvents();
    }
    ~TView() { Designer->SetLabelPrint(nullptr); }

    QPointF At(double xMm, double yMm) const
    {
        const double k = Designer->PixelsPerMm();
        return {(xMm + LengthToMm(Doc->Left())) * k, (yMm + LengthToMm(Doc->Top())) * k};
    }
    void Send(QEvent::Type type, const QPointF &pt, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, pt, Designer->mapToGlobal(pt), button, held, Qt::NoModifier);
        QApplication::sendEvent(Designer, &e);
    }

    std::unique_ptr<TLabelPrint> Doc;
    TVecScrollBox Box;
    TLabelDesign *Designer;
};

void BM_DragMove(benchmark::State &state)
{
    const double zoom = double(state.range(0));
    TView view(zoom);
    const TLabelItem *first = view.Doc->Items()[0].get();
    const QPointF start = view.At(LengthToMm(first->Left()) + 0.5, LengthToMm(first->Top()) + 0.5);
    view.Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const int renders = view.Designer->RenderCount();
    int step = 0;
    for (auto _ : state) {
        // back and forth over 3 mm, so the selection stays in view
        const double dx = 0.1 * (step % 60 < 30 ? step % 30 : 30 - step % 30);
        ++step;
        view.Send(QEvent::MouseMove, start + QPointF(dx * view.Designer->PixelsPerMm(), 0), Qt::NoButton,
                  Qt::LeftButton);
        QApplication::processEvents();
    }
    view.Send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    if (view.Designer->RenderCount() != renders)
        state.SkipWithError("a mouse move drew the label");
    state.counters["zoom"] = zoom;
}

void BM_FullRender(benchmark::State &state)
{
    const double zoom = double(state.range(0));
    TView view(zoom);
    for (auto _ : state) {
        view.Designer->Invalidate();
        QApplication::processEvents();
    }
    state.counters["zoom"] = zoom;
}

// One editing step of the designer on the same label, as the document sees
// it: the mark taken before the step, one item moved, the undo point taken
// after it.
void BM_EditStep(benchmark::State &state)
{
    const std::unique_ptr<TLabelPrint> doc = MakeLabel();
    doc->SaveCurState();
    TLabelItem *item = doc->Items()[0].get();
    int step = 0;
    for (auto _ : state) {
        const TLabelPrint::TEditMark mark = doc->EditMark();
        item->Offset((step++ % 2 ? -1 : 1) * mm, 0);
        if (!doc->SaveCurStateSince(mark))
            state.SkipWithError("the step took no undo point");
    }
}

// The label saved to its bytes and loaded again from them.
void BM_SaveAndLoad(benchmark::State &state)
{
    const std::unique_ptr<TLabelPrint> doc = MakeLabel();
    TLabelPrint again;
    for (auto _ : state)
        again.LoadFromStream(doc->SaveToBytes());
    state.counters["file_kB"] = double(doc->SaveToBytes().size()) / 1e3;
}

BENCHMARK(BM_EditStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DragMove)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRender)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
