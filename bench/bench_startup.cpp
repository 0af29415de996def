// Start-up of the program to the first painted design surface: with a label
// of 30 items (texts, barcodes, shapes, a table) and with none. Each run starts
// the real executable; the program reports its own time to the first paint
// and the wall time of the whole process (with its shut-down) is measured
// beside it.
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "label/items/ULabelText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString Executable()
{
    // bench/bench_startup sits one folder below the program.
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../barlabel")).absoluteFilePath();
}

QString ThirtyItemLabel(const QString &folder)
{
    TLabelPrint doc;
    doc.SetWidth(100 * kLengthPerMm);
    doc.SetHeight(70 * kLengthPerMm);
    for (int i = 0; i < 30; ++i) {
        std::unique_ptr<TLabelItem> item;
        switch (i % 6) {
        case 0:
        case 1: {
            auto t = std::make_unique<TLabelText>(&doc);
            t->SetText(QStringLiteral("Text %1 文字").arg(i));
            item = std::move(t);
            break;
        }
        case 2: {
            auto b = std::make_unique<TLabelBar1D>(&doc);
            b->SetText(QStringLiteral("12345678%1").arg(i, 2, 10, QLatin1Char('0')));
            item = std::move(b);
            break;
        }
        case 3: {
            auto q = std::make_unique<TLabelBar2D>(&doc);
            q->SetText(QStringLiteral("https://example.org/item/%1").arg(i));
            item = std::move(q);
            break;
        }
        case 4: item = std::make_unique<TLabelRect>(&doc); break;
        default: item = std::make_unique<TLabelLine>(&doc); break;
        }
        item->SetLeft((i % 5) * 18 * kLengthPerMm);
        item->SetTop((i / 5) * 11 * kLengthPerMm);
        doc.AddItem(std::move(item));
    }
    const QString path = folder + QStringLiteral("/thirty.mpt");
    doc.SaveToFile(path);
    return path;
}

void Run(benchmark::State &state, const QStringList &args)
{
    QTemporaryDir home;
    double paintMs = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BARLABEL_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(Executable(), args);
        if (!p.waitForFinished(30000)) {
            state.SkipWithError("the program did not end");
            return;
        }
        const QByteArray out = p.readAllStandardOutput();
        const int at = out.indexOf("first-paint-ms ");
        if (at < 0) {
            state.SkipWithError("no first paint reported");
            return;
        }
        paintMs += out.mid(at + 15).trimmed().split('\n').first().toDouble();
    }
    state.counters["first_paint_ms"] = paintMs / double(state.iterations());
}

void BM_StartupNoLabel(benchmark::State &state) { Run(state, {}); }

void BM_StartupThirtyItems(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString label = ThirtyItemLabel(dir.path());
    Run(state, {label});
}

BENCHMARK(BM_StartupNoLabel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StartupThirtyItems)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
