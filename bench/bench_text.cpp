// Drawing a label of ten texts at 300 dpi, per label: the text items through
// the text engine (measuring, wrapping, shrinking, drawing in device dots),
// beside two peers that draw the same lines with plain QPainter calls and
// fonts built once: in device pixels, and through a millimetre transform.
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr Length mm = kLengthPerMm;
constexpr double kDotsPerMm = 300 / 25.4;

struct TSample {
    const char *text;
    const char *face;
    Length height;
    int dir;
    Length left, top;
};

// A 100 x 60 mm label: product texts in four directions, Latin and CJK faces.
const TSample kSamples[10] = {
    {"ACME Widget 2000", "Arial", 5 * mm, 0, 5 * mm, 4 * mm},
    {"Lot 20261212\r\nExp 2027-12", "Arial", 3 * mm, 0, 5 * mm, 12 * mm},
    {"净含量 500g", "微软雅黑", 4 * mm, 0, 5 * mm, 22 * mm},
    {"Made in somewhere far away", "Arial", 2 * mm, 0, 5 * mm, 30 * mm},
    {"SN 000123456", "Courier New", 3 * mm, 0, 5 * mm, 36 * mm},
    {"UP", "Arial", 6 * mm, 1, 80 * mm, 10 * mm},
    {"DOWN THIS SIDE", "Arial", 3 * mm, 3, 60 * mm, 5 * mm},
    {"Fragile", "Times New Roman", 4 * mm, 2, 50 * mm, 45 * mm},
    {"Keep dry\r\nKeep cool\r\nThis way up", "Arial", 2500, 0, 5 * mm, 44 * mm},
    {"价格 ¥ 12.50", "宋体", 5 * mm, 0, 50 * mm, 52 * mm},
};

std::unique_ptr<TLabelPrint> MakeLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetPaperWidth(100 * mm);
    doc->SetPaperHeight(60 * mm);
    doc->SetWidth(100 * mm);
    doc->SetHeight(60 * mm);
    doc->SetDPI(300);
    for (const TSample &s : kSamples) {
        auto t = std::make_unique<TLabelText>(doc.get());
        t->SetFontName(QString::fromUtf8(s.face));
        t->SetFontHeight(s.height);
        t->SetCharFace(s.dir);
        t->SetText(QString::fromUtf8(s.text));
        t->OffsetTo(s.left, s.top);
        t->ChangeSizeByFontSize();
        doc->AddItem(std::move(t));
    }
    // one text shrinks to fit its box
    auto *fit = static_cast<TLabelText *>(doc->Items()[3].get());
    fit->SetAutoWidth(false);
    fit->SetAutoHeight(false);
    fit->SetAutoSmall(true);
    fit->SetWidth(30 * mm);
    return doc;
}

QImage LabelImage()
{
    QImage img(RoundHalfEvenInt(100 * kDotsPerMm), RoundHalfEvenInt(60 * kDotsPerMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

void BM_LabelOfTenTexts(benchmark::State &state)
{
    const auto doc = MakeLabel();
    QImage img = LabelImage();
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        for (const auto &item : doc->Items())
            item->PrintSelf(&p, 0, 0, kDotsPerMm, kDotsPerMm);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("labels");
}
BENCHMARK(BM_LabelOfTenTexts)->Unit(benchmark::kMicrosecond);

// A peer's line: a font built once, its place, turn and line step.
struct TPeerLine {
    QFont font;
    QPointF at;
    double angle;
    QStringList lines;
    double step;
};

// Draws the peers' lines with plain QPainter calls, no measuring, no
// wrapping, no cell bands, under a painter scaled by scale.
void RunPeer(benchmark::State &state, const std::vector<TPeerLine> &lines, double scaleX, double scaleY)
{
    QImage img = LabelImage();
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        p.scale(scaleX, scaleY);
        for (const TPeerLine &l : lines) {
            p.save();
            p.translate(l.at);
            p.rotate(l.angle);
            p.setFont(l.font);
            double y = l.step;
            for (const QString &s : l.lines) {
                p.drawText(QPointF(0, y), s);
                y += l.step;
            }
            p.restore();
        }
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("labels");
}

// The floor: fonts sized in device pixels.
void BM_PeerPlainDrawText(benchmark::State &state)
{
    std::vector<TPeerLine> lines;
    for (const TSample &s : kSamples) {
        QFont f(plat::SubstituteFontFamily(QString::fromUtf8(s.face)));
        const double cell = LengthToMm(s.height) * kDotsPerMm;
        f.setPixelSize(std::max(1, RoundHalfEvenInt(cell / 1.15)));
        lines.push_back({f, QPointF(LengthToMm(s.left) * kDotsPerMm, LengthToMm(s.top) * kDotsPerMm),
                         -90.0 * s.dir, SplitTextLines(QString::fromUtf8(s.text)), cell});
    }
    RunPeer(state, lines, 1, 1);
}
BENCHMARK(BM_PeerPlainDrawText)->Unit(benchmark::kMicrosecond);

// Fonts sized in millimetres drawn through a painter scaled to dots.
void BM_PeerMillimetreTransform(benchmark::State &state)
{
    std::vector<TPeerLine> lines;
    for (const TSample &s : kSamples) {
        QFont f(plat::SubstituteFontFamily(QString::fromUtf8(s.face)));
        f.setPointSizeF(LengthToMm(s.height) / 1.15);
        lines.push_back({f, QPointF(LengthToMm(s.left), LengthToMm(s.top)), -90.0 * s.dir,
                         SplitTextLines(QString::fromUtf8(s.text)), LengthToMm(s.height)});
    }
    const QImage probe = LabelImage();
    RunPeer(state, lines, kDotsPerMm * 72 / probe.logicalDpiX(), kDotsPerMm * 72 / probe.logicalDpiY());
}
BENCHMARK(BM_PeerMillimetreTransform)->Unit(benchmark::kMicrosecond);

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
