// The print server end to end: clients on 127.0.0.1 ask for one label each
// (a 50 x 30 mm packing label: a text with a parameter and a serial counter,
// a Code 128 and a QR Code), printed to the built-in "PDF" printer at 300
// dpi and saved back, with the settings re-read and the log written as in
// production. Reported: requests per second and the time from connect to
// reply (p50, p95, p99, max), for 1000 requests one after another and for
// 1000 requests from 10 clients at once; and how late a timer of the main
// thread comes while one request prints 20000 labels, and while the server
// window serves one request of 160,000 members.
//
// Beside it, the peer: the same 1000 labels printed by the engine alone
// (load, print, save in one process, no network), so the server's own cost
// shows against the work it has to do.
#include "automation/server/UPrintServer.h"
#include "automation/server/UPrintServerEngine.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "label/settings/ULog.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <vector>

namespace
{

constexpr Length mm = kLengthPerMm;
constexpr int kRequests = 1000;

std::unique_ptr<TLabelPrint> MakeLabel()
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetPaperWidth(50 * mm);
    doc->SetPaperHeight(30 * mm);
    doc->SetWidth(50 * mm);
    doc->SetHeight(30 * mm);
    doc->SetLeft(0);
    doc->SetTop(0);
    doc->SetDPI(300);
    doc->SetIsDefPrinter(false);
    // BARLABEL_BENCH_QUEUE names a CUPS queue to print to in place of "PDF"
    // (a stopped queue that accepts jobs measures the program's side alone)
    const QString queue = qEnvironmentVariable("BARLABEL_BENCH_QUEUE");
    doc->SetPrinterName(queue.isEmpty() ? kPdfPrinterName : queue);
    doc->Paras().push_back(std::make_unique<TLabelPara>(QStringLiteral("ITEM"), QStringLiteral("0000"), 0));
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->SNLen = 8;
    sn->ValueLast = QStringLiteral("99999999");
    doc->AddSN(std::move(sn));
    auto *text = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
    text->SetFontName(QStringLiteral("Arial"));
    text->SetFontHeight(3 * mm);
    text->SetText(QStringLiteral("Part [#%ITEM%#]  SN [#&SN1&#]"));
    text->OffsetTo(2 * mm, 2 * mm);
    text->ChangeSizeByFontSize();
    auto *bar = static_cast<TLabelBar1D *>(doc->AddItem(std::make_unique<TLabelBar1D>(doc.get())));
    bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
    bar->SetText(QStringLiteral("P[#%ITEM%#][#&SN1&#]"));
    bar->OffsetTo(2 * mm, 8 * mm);
    bar->SetWidth(28 * mm);
    bar->SetHeight(18 * mm);
    auto *qr = static_cast<TLabelBar2D *>(doc->AddItem(std::make_unique<TLabelBar2D>(doc.get())));
    qr->SetText(QStringLiteral("https://example.com/p/[#%ITEM%#]?sn=[#&SN1&#]"));
    qr->OffsetTo(32 * mm, 8 * mm);
    qr->SetWidth(16 * mm);
    qr->SetHeight(16 * mm);
    qr->StopSizing();
    return doc;
}

// One request on a blocking socket; the milliseconds from connect to the
// whole reply, or -1 when the reply is not "OK,".
double Ask(quint16 port, const QByteArray &request, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        return -1;
    s.write(request);
    QByteArray reply;
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < limitMs) {
        s.waitForReadyRead(1000);
        reply += s.readAll();
    }
    reply += s.readAll();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return reply.startsWith("OK,") ? ms : -1;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100 * double(v.size() - 1) + 0.5));
    return v[i];
}

// The data folder, settings, log, "PDF" folder and label of one run.
struct TBenchSetup {
    QTemporaryDir data, pdf;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TGSET> set;
    QString file;
    TBenchSetup()
    {
        plat::SetDataFolder(data.path());
        TPrinter::SetPdfOptions(pdf.path(), 300);
        log = std::make_unique<TLog>();
        set = std::make_unique<TGSET>(plat::DataPath(QStringLiteral("Setting.ini")));
        file = QDir(data.path()).filePath(QStringLiteral("label.mpt"));
        MakeLabel()->SaveToFile(file);
    }
    ~TBenchSetup() { TPrinter::SetPdfOptions(QString(), 300); }
    QByteArray Request(int i) const
    {
        return "{\"FILE_NAME\":\"" + file.toUtf8() + "\",\"P_ITEM\":\"" +
               QByteArray::number(4000 + i % 1000) + "\",\"PRINT_COUNT\":1}";
    }
};

void RunClients(benchmark::State &state, int clients)
{
    TBenchSetup setup;
    TPrintServerEngine engine;
    engine.Start(0, false);
    const quint16 port = engine.Port();
    std::vector<double> times;
    int failed = 0;
    double wall = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> per(static_cast<size_t>(clients));
        std::atomic<int> done{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                for (int i = c; i < kRequests; i += clients)
                    per[size_t(c)].push_back(Ask(port, setup.Request(i)));
                ++done;
            });
        // the server is served by this thread's event loop
        while (done < clients)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (auto &th : threads)
            th.join();
        wall = double(t.nsecsElapsed()) / 1e9;
        for (const auto &v : per)
            for (double ms : v) {
                if (ms < 0)
                    ++failed;
                else
                    times.push_back(ms);
            }
    }
    state.counters["req/s"] = double(kRequests) / wall;
    state.counters["p50_ms"] = Percentile(times, 50);
    state.counters["p95_ms"] = Percentile(times, 95);
    state.counters["p99_ms"] = Percentile(times, 99);
    state.counters["max_ms"] = Percentile(times, 100);
    state.counters["failed"] = failed;
}

void BM_ServerSequential(benchmark::State &state)
{
    RunClients(state, 1);
}
BENCHMARK(BM_ServerSequential)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Server10Clients(benchmark::State &state)
{
    RunClients(state, 10);
}
BENCHMARK(BM_Server10Clients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the main thread during a long request ----------------------------------------

// A port nothing listens on now.
quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// One request from a client thread while a 10 ms timer of the main thread
// (the designer's event loop) ticks: how late each tick came while the
// request was served (p50, p99, max), and the request's own time.
void MainThreadDuring(benchmark::State &state, TPrintServerEngine &engine, const QByteArray &request)
{
    const quint16 port = engine.Port();
    std::vector<double> late;
    double wall = 0;
    bool ok = false;
    for (auto _ : state) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QElapsedTimer since;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const double ms = double(since.nsecsElapsed()) / 1e6;
            since.restart();
            if (engine.IsServing())
                late.push_back(std::max(0.0, ms - 10));
        });
        since.start();
        timer.start();
        std::atomic<bool> done{false};
        QElapsedTimer t;
        t.start();
        std::thread client([&] {
            ok = Ask(port, request, 3600000) >= 0;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        client.join();
        wall = double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["request_s"] = wall;
    state.counters["late_p50_ms"] = Percentile(late, 50);
    state.counters["late_p99_ms"] = Percentile(late, 99);
    state.counters["late_max_ms"] = Percentile(late, 100);
    state.counters["failed"] = ok ? 0 : 1;
}

// 20000 labels in one request.
void BM_EventLoopDuringLongJob(benchmark::State &state)
{
    constexpr int kLabels = 20000;
    TBenchSetup setup;
    TPrintServerEngine engine;
    engine.Start(0, false);
    MainThreadDuring(state, engine,
                     "{\"FILE_NAME\":\"" + setup.file.toUtf8() + "\",\"PRINT_COUNT\":" + QByteArray::number(kLabels) +
                         "}");
    state.counters["labels/s"] = double(kLabels) / state.counters["request_s"];
}
BENCHMARK(BM_EventLoopDuringLongJob)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One label of a request of 160,000 members (960 KB), served by the server
// window, whose log view takes every member's line.
void BM_EventLoopDuringManyMembers(benchmark::State &state)
{
    constexpr int kMembers = 160000;
    TBenchSetup setup;
    TFmPrintServer fm;
    fm.txtPort->SetShown(QString::number(FreePort()));
    fm.ActStartExecute();
    QByteArray request = "{\"FILE_NAME\":\"" + setup.file.toUtf8() + '"';
    for (int i = 0; i < kMembers; ++i)
        request += ",\"X\":1";
    request += ",\"P_ITEM\":\"4711\"}";
    MainThreadDuring(state, fm.idServer(), request);
    state.counters["members/s"] = double(kMembers) / state.counters["request_s"];
}
BENCHMARK(BM_EventLoopDuringManyMembers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the peer: the engine alone -------------------------------------------------

void BM_PeerEngineLoadPrintSave(benchmark::State &state)
{
    TBenchSetup setup;
    std::vector<double> times;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kRequests; ++i) {
            QElapsedTimer one;
            one.start();
            TLabelPrint doc;
            doc.LoadFromFile(setup.file);
            doc.SetParaValue(QStringLiteral("ITEM"), QString::number(4000 + i % 1000));
            doc.Print(1, 1, true, 0, QDateTime::currentDateTime(), false);
            doc.SaveToFile(setup.file);
            times.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        wall = double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["req/s"] = double(kRequests) / wall;
    state.counters["p50_ms"] = Percentile(times, 50);
    state.counters["p95_ms"] = Percentile(times, 95);
    state.counters["p99_ms"] = Percentile(times, 99);
    state.counters["max_ms"] = Percentile(times, 100);
}
BENCHMARK(BM_PeerEngineLoadPrintSave)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
