// Reading workbooks saved by a spreadsheet program: a 200,000 x 20 ".xlsx" and
// a 65,536 x 20 ".xls" saved by LibreOffice Calc from a CSV file (shared
// strings, number and date styles), read by our readers (the sheet's values,
// and the whole import into the label's in-memory table) and, in the same
// run, by openpyxl in read-only mode and by xlrd, every value kept as ours
// are. Each reader runs in a process of its own: reported are the time from
// start to exit and the peak resident memory of that process (peak_MB).
//
// The workbooks are made once by LibreOffice (soffice on the PATH) and kept
// in the temporary folder ("barlabel-bench-workbooks") for later runs.
#include "automation/sheets/USelectSheet.h"
#include "automation/sheets/USelectSheetBook.h"
#include "label/document/UDataTable.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int kXlsxRows = 200000;
constexpr int kXlsRows = 65536;
constexpr int kCols = 20;

QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// A cell of the CSV: unique codes, a few repeated names, whole numbers,
// decimals and dates.
QString Value(int row, int col)
{
    static const QStringList names{QStringLiteral("批次甲"), QStringLiteral("Lot B"), QStringLiteral("바코드"),
                                   QStringLiteral("Étiquette"), QStringLiteral("條碼")};
    if (col == kCols - 1)
        return QDate(2024, 3, 5).addDays(row % 3650).toString(Qt::ISODate);
    switch (col % 4) {
    case 0: return QStringLiteral("P%1-%2").arg(row, 6, 10, QChar(u'0')).arg(col);
    case 1: return names[(row + col) % names.size()];
    case 2: return QString::number(int64_t(row) * 7 + col);
    default: return QString::number(row + col / 8.0, 'f', 3);
    }
}

// The workbook of that many rows, saved by LibreOffice, made when missing.
QString Workbook(int rows, const char *ext)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("barlabel-bench-workbooks"));
    QDir().mkpath(dir);
    const QString base = QStringLiteral("rows%1").arg(rows);
    const QString file = QDir(dir).filePath(base + u'.' + QLatin1String(ext));
    if (QFileInfo::exists(file))
        return file;
    const QString csv = QDir(dir).filePath(base + QStringLiteral(".csv"));
    if (!QFileInfo::exists(csv)) {
        QFile out(csv);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        QString line;
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c = 0; c < kCols; ++c) {
                if (c)
                    line += u',';
                line += Value(r, c);
            }
            line += u'\n';
            out.write(line.toUtf8());
        }
    }
    QProcess p;
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/profile"),
             QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"), QLatin1String(ext),
             QStringLiteral("--outdir"), dir, csv});
    p.waitForFinished(-1);
    return QFileInfo::exists(file) ? file : QString();
}

const QString &Xlsx()
{
    static const QString f = Workbook(kXlsxRows, "xlsx");
    return f;
}

const QString &Xls()
{
    static const QString f = Workbook(kXlsRows, "xls");
    return f;
}

// Runs a program to its end: its output, and its peak memory in the state.
QByteArray RunMeasured(benchmark::State &state, const QString &program, const QStringList &args, double &peakMb)
{
    std::vector<QByteArray> argv8{QFile::encodeName(program)};
    for (const QString &a : args)
        argv8.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        state.SkipWithError("no pipe");
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    QByteArray out;
    if (rc == 0) {
        char buf[4096];
        for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
            out.append(buf, n);
    }
    close(pipeFd[0]);
    if (rc != 0) {
        state.SkipWithError("the reader cannot start");
        return {};
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the reader failed");
    peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);
    return out;
}

void Measure(benchmark::State &state, const QString &file, int rows, const QString &program, const QStringList &args)
{
    if (file.isEmpty()) {
        state.SkipWithError("LibreOffice could not make the workbook (is soffice installed?)");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const QByteArray out = RunMeasured(state, program, args, peak);
        if (out.trimmed() != QByteArray::number(rows))
            state.SkipWithError(("wrong row count: " + out.trimmed()).constData());
    }
    state.counters["peak_MB"] = peak;
    state.counters["rows/s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1 << 20);
}

QString Self() { return QCoreApplication::applicationFilePath(); }

// ---- ours -------------------------------------------------------------------------------

void BM_OursSheetXlsx(benchmark::State &state)
{
    Measure(state, Xlsx(), kXlsxRows, Self(), {QStringLiteral("--sheet"), Xlsx()});
}
BENCHMARK(BM_OursSheetXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OursImportXlsx(benchmark::State &state)
{
    Measure(state, Xlsx(), kXlsxRows, Self(), {QStringLiteral("--import"), Xlsx()});
}
BENCHMARK(BM_OursImportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OursSheetXls(benchmark::State &state)
{
    Measure(state, Xls(), kXlsRows, Self(), {QStringLiteral("--sheet"), Xls()});
}
BENCHMARK(BM_OursSheetXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OursImportXls(benchmark::State &state)
{
    Measure(state, Xls(), kXlsRows, Self(), {QStringLiteral("--import"), Xls()});
}
BENCHMARK(BM_OursImportXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ---- peers ------------------------------------------------------------------------------

void BM_PeerOpenpyxlReadOnlyXlsx(benchmark::State &state)
{
    const QString script = QStringLiteral("import sys, openpyxl\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
                                          "rows = [r for r in wb.worksheets[0].iter_rows(values_only=True)]\n"
                                          "print(len(rows))\n");
    Measure(state, Xlsx(), kXlsxRows, Python(), {QStringLiteral("-c"), script, Xlsx()});
}
BENCHMARK(BM_PeerOpenpyxlReadOnlyXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PeerXlrdXls(benchmark::State &state)
{
    const QString script = QStringLiteral("import sys, xlrd\n"
                                          "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                          "print(s.nrows)\n");
    Measure(state, Xls(), kXlsRows, Python(), {QStringLiteral("-c"), script, Xls()});
}
BENCHMARK(BM_PeerXlrdXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PeerPythonStart(benchmark::State &state)
{
    double peak = 0;
    for (auto _ : state)
        RunMeasured(state, Python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlrd")}, peak);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PeerPythonStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The reader process: "--sheet FILE" reads the first sheet's values,
// "--import FILE" imports them into field1 ... field20 of a table; prints the rows.
int ReadOne(const QString &mode, const QString &file)
{
    if (mode == QLatin1String("--sheet")) {
        const TSheetData data = TWorkBook::Open(file)->ReadSheet(1);
        std::printf("%d\n", data.RowCount());
        return 0;
    }
    TDataTable table;
    ImportExcelFile(file, table, DataTextFields(), 0, 0, false, false);
    std::printf("%d\n", table.Count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--sheet") == 0 || std::strcmp(argv[1], "--import") == 0)) {
        QCoreApplication app(argc, argv);
        plat::SetMessageBoxHandler([](const QString &text, const QString &, int, int) {
            qWarning("%s", qPrintable(text));
            return int(plat::idOK);
        });
        return ReadOne(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Xlsx(); // the workbooks are made before the first measurement
    Xls();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
