// Scan-and-print end to end: 1,000 codes sent one after another through a
// serial pair (socat pseudo-terminals) into the scan window, each printing
// one 63 x 27 mm label (text, Code 128 and QR Code of the code) to the "PDF"
// printer at 300 dpi. A scanner sends the next code once the label of the
// last one is out, as an operator scans the next box. Reported: codes per
// second and the time from the last byte of a code to its finished job
// (median, 95th percentile, worst).
//
// Beside it, the peer: the same 1,000 labels printed by setting the
// parameter and calling the print engine directly, without a port, a window
// or the 100 ms that end a serial block: what the scan path adds.
#include "automation/scan/UScanWork.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/Platform.h"
#include "support/SerialKit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr Length mm = kLengthPerMm;
constexpr int kCodes = 1000;

std::unique_ptr<TLabelPrint> MakeLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetPaperWidth(63 * mm);
    doc->SetPaperHeight(27 * mm);
    doc->SetWidth(63 * mm);
    doc->SetHeight(27 * mm);
    doc->SetIsDefPrinter(false);
    doc->SetPrinterName(kPdfPrinterName);
    doc->AddPara(std::make_unique<TLabelPara>(QStringLiteral("CODE"), QString(), 0));
    auto *text = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
    text->SetFontName(QStringLiteral("Arial"));
    text->SetFontHeight(3 * mm);
    text->SetText(QStringLiteral("Box [#%CODE%#]"));
    text->OffsetTo(2 * mm, 2 * mm);
    text->ChangeSizeByFontSize();
    auto *bar = static_cast<TLabelBar1D *>(doc->AddItem(std::make_unique<TLabelBar1D>(doc.get())));
    bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
    bar->SetText(QStringLiteral("[#%CODE%#]"));
    bar->OffsetTo(2 * mm, 8 * mm);
    bar->SetWidth(38 * mm);
    bar->SetHeight(16 * mm);
    auto *qr = static_cast<TLabelBar2D *>(doc->AddItem(std::make_unique<TLabelBar2D>(doc.get())));
    qr->SetText(QStringLiteral("[#%CODE%#]"));
    qr->OffsetTo(43 * mm, 4 * mm);
    qr->SetWidth(18 * mm);
    qr->SetHeight(18 * mm);
    qr->StopSizing();
    doc->LabelScanSet().ParaName = QStringLiteral("CODE");
    return doc;
}

QByteArray Code(int i) { return QByteArray::number(40063810000000LL + i); }

void Report(benchmark::State &state, std::vector<double> ms, double seconds)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["codes/s"] = seconds > 0 ? double(ms.size()) / seconds : 0;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
}

// Folders of its own: settings (the port pin) and the printer's output.
struct TBenchGround {
    QTemporaryDir data, pdf;
    std::unique_ptr<TGSET> settings;
    TBenchGround()
    {
        plat::SetDataFolder(data.path());
        settings = std::make_unique<TGSET>(plat::DataPath(QStringLiteral("Setting.ini")));
        TPrinter::SetPdfOptions(pdf.path(), 300);
    }
    ~TBenchGround() { TPrinter::SetPdfOptions(QString(), 300); }
};

void BM_ScanSerialToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBenchGround ground;
        testkit::SerialPair pair;
        if (!pair.Ok()) {
            state.SkipWithError(pair.Error().toUtf8().constData());
            return;
        }
        ground.settings->ComPorts = {TComPortItem(QStringLiteral("COM1"), pair.PortPath())};
        auto doc = MakeLabel();
        TLabelScanSet &set = doc->LabelScanSet();
        set.EnableCom = 1;
        TFmScanWork fm;
        fm.SetData(&set, doc.get());
        fm.ActionStart->trigger();
        if (!fm.IsWorking) {
            state.SkipWithError("the serial port did not open");
            return;
        }
        const QTextDocument *log = fm.cxMemo1->document();
        std::vector<double> ms;
        ms.reserve(kCodes);
        QElapsedTimer total, one;
        QTimer tick; // wakes the wait below should a code never come back
        tick.start(250);
        state.ResumeTiming();
        total.start();
        for (int i = 0; i < kCodes; ++i) {
            one.start();
            pair.Write(Code(i) + "\r\n");
            // each code adds its line and, once printed, the batch line
            while (log->blockCount() < 2 * (i + 1) && one.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        const double seconds = double(total.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        fm.ActionStop->trigger();
        Report(state, ms, seconds);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanSerialToPdf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerDirectPrintToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBenchGround ground;
        auto doc = MakeLabel();
        std::vector<double> ms;
        ms.reserve(kCodes);
        QElapsedTimer total, one;
        state.ResumeTiming();
        total.start();
        for (int i = 0; i < kCodes; ++i) {
            one.start();
            doc->SetParaValue(QStringLiteral("CODE"), QString::fromLatin1(Code(i)));
            doc->Print(1, 1, true, 0, plat::Now(), false);
            ms.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        const double seconds = double(total.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        Report(state, ms, seconds);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PeerDirectPrintToPdf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::SetMessageBoxHandler([](const QString &text, const QString &, int, int) {
        qWarning("%s", qPrintable(text));
        return int(plat::idOK);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
