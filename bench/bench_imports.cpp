// Imports and exports of the data table: 100,000 rows of 20 fields from a CSV
// file, a tab-separated text file and an ".xlsx" workbook, and 65,535 rows
// (the most an Excel 97-2003 sheet holds under its header row) from an ".xls"
// workbook, into the label's in-memory table; the same tables exported as
// text and as workbooks; and batch generation of 100,000 unique rows into the
// in-memory table and into the shared table of "vosk.db3". Reported: rows per
// second.
//
// Beside them, in the same run, the peers on the same files: sqlite3's
// ".import" of the CSV file into a table (the sqlite3 shell, started per
// iteration) and openpyxl reading the ".xlsx" workbook in read-only mode
// (Python, started per iteration). Both are timed from start to exit, as a
// user waits for them; a run of the shell or of Python doing nothing is
// measured too, so the start-up cost can be taken off by hand.
#include "automation/data/UBatchGenNoRepeat.h"
#include "automation/sheets/USelectSheet.h"
#include "label/store/UDMBar.h"
#include "label/document/UDataTable.h"
#include "label/document/ULabelRecords.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kXlsRows = 65535;
constexpr int kFields = 20;

QString Value(int row, int field)
{
    // a product code, a serial and a name in Chinese; every fifth field holds
    // a comma, which the CSV file quotes
    QString v = QStringLiteral("%1-%2-条码").arg(row, 6, 10, QChar(u'0')).arg(field + 1);
    if (field % 5 == 4)
        v += QStringLiteral(",批次");
    return v;
}

struct TFiles {
    QTemporaryDir Dir;
    QString Csv, Text, Xlsx, Xls;
    std::unique_ptr<TDataTable> Table;    // kRows rows
    std::unique_ptr<TDataTable> XlsTable; // kXlsRows rows

    TFiles()
    {
        Table = std::make_unique<TDataTable>();
        XlsTable = std::make_unique<TDataTable>();
        for (int r = 0; r < kRows; ++r) {
            Table->Append();
            if (r < kXlsRows)
                XlsTable->Append();
            for (int f = 0; f < kFields; ++f) {
                Table->SetValue(r, f + 1, Value(r, f));
                if (r < kXlsRows)
                    XlsTable->SetValue(r, f + 1, Value(r, f));
            }
        }
        Csv = Dir.filePath(QStringLiteral("rows.csv"));
        Text = Dir.filePath(QStringLiteral("rows.txt"));
        Xlsx = Dir.filePath(QStringLiteral("rows.xlsx"));
        Xls = Dir.filePath(QStringLiteral("rows.xls"));
        QString csv;
        for (int r = 0; r < kRows; ++r) {
            for (int f = 0; f < kFields; ++f) {
                if (f)
                    csv += u',';
                const QString v = Value(r, f);
                csv += v.contains(u',') ? u'"' + v + u'"' : v;
            }
            csv += QStringLiteral("\r\n");
        }
        QFile out(Csv);
        out.open(QIODevice::WriteOnly);
        out.write(csv.toUtf8());
        out.close();
        ExportDataText(Text, *Table);
        ExportExcelFile(Xlsx, QString(), *Table, DataTextFields());
        ExportExcelFile(Xls, QString(), *XlsTable, DataTextFields());
    }
};

TFiles &Files()
{
    static TFiles files;
    return files;
}

void Rate(benchmark::State &state, int64_t rows)
{
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// ---- imports --------------------------------------------------------------------------

void BM_ImportCsv(benchmark::State &state)
{
    const QString file = Files().Csv;
    int64_t rows = 0;
    for (auto _ : state) {
        TDataTable table;
        ImportDataFile(file, TDataFileKind::Csv, table, false, false);
        rows += table.Count();
        if (table.Count() != kRows)
            state.SkipWithError("wrong row count");
    }
    Rate(state, rows);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportText(benchmark::State &state)
{
    const QString file = Files().Text;
    int64_t rows = 0;
    for (auto _ : state) {
        TDataTable table;
        ImportDataFile(file, TDataFileKind::Text, table, false, false);
        rows += table.Count();
    }
    Rate(state, rows);
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportWorkbook(benchmark::State &state, const QString &file, int expected)
{
    int64_t rows = 0;
    for (auto _ : state) {
        TDataTable table;
        // the header row is skipped, as "跳过首行" does
        ImportDataFile(file, TDataFileKind::Workbook, table, true, false);
        rows += table.Count();
        if (table.Count() != expected)
            state.SkipWithError("wrong row count");
    }
    Rate(state, rows);
}

void BM_ImportXlsx(benchmark::State &state) { ImportWorkbook(state, Files().Xlsx, kRows); }
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportXls(benchmark::State &state) { ImportWorkbook(state, Files().Xls, kXlsRows); }
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- exports --------------------------------------------------------------------------

void BM_ExportText(benchmark::State &state)
{
    const QString file = Files().Dir.filePath(QStringLiteral("out.txt"));
    for (auto _ : state)
        ExportDataText(file, *Files().Table);
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportXlsx(benchmark::State &state)
{
    const QString file = Files().Dir.filePath(QStringLiteral("out.xlsx"));
    for (auto _ : state)
        ExportExcelFile(file, QString(), *Files().Table, DataTextFields());
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportXls(benchmark::State &state)
{
    const QString file = Files().Dir.filePath(QStringLiteral("out.xls"));
    for (auto _ : state)
        ExportExcelFile(file, QString(), *Files().XlsTable, DataTextFields());
    Rate(state, int64_t(state.iterations()) * kXlsRows);
}
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- batch generation -----------------------------------------------------------------

TLabelBatchGenNoRepeat BatchSet()
{
    TLabelBatchGenNoRepeat set;
    set.Prefix1 = QStringLiteral("SN");
    set.ValueFirst = QStringLiteral("1");
    set.SNLen = 8;
    set.Count = kRows;
    return set;
}

void BM_BatchGenMemory(benchmark::State &state)
{
    for (auto _ : state) {
        TDataTable table;
        TLabelBatchGenNoRepeat set = BatchSet();
        BatchGenerate(set, table);
    }
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BatchGenMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BatchGenVoskDb3(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        SetDmBarSettingsProvider([] { return TdmBarSettings{true}; });
        auto dm = std::make_unique<TdmBar>(dir.filePath(QStringLiteral("vosk.db3")));
        TLabelBatchGenNoRepeat set = BatchSet();
        state.ResumeTiming();
        const TBatchGenResult r = BatchGenerate(set, *dm->qrS());
        state.PauseTiming();
        if (!r.Message.isEmpty() || dm->qrS()->Count() != kRows)
            state.SkipWithError("the run failed");
        dm.reset();
        SetDmBarSettingsProvider(nullptr);
        state.ResumeTiming();
    }
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BatchGenVoskDb3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- peers ------------------------------------------------------------------------------

QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// Runs a program to its end; its standard output, or an error in the state.
QByteArray Run(benchmark::State &state, const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted()) {
        state.SkipWithError("the peer cannot start");
        return {};
    }
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        state.SkipWithError(p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

QByteArray SqliteImportScript(const QString &file)
{
    QStringList cols;
    for (int f = 1; f <= kFields; ++f)
        cols << QStringLiteral("field%1 text").arg(f);
    return (QStringLiteral("create table t (") + cols.join(QStringLiteral(", ")) +
            QStringLiteral(");\n.mode csv\n.import '") + file + QStringLiteral("' t\nselect count(*) from t;\n"))
        .toUtf8();
}

void BM_PeerSqlite3ImportCsv(benchmark::State &state)
{
    const QByteArray script = SqliteImportScript(Files().Csv);
    for (auto _ : state) {
        const QByteArray out = Run(state, QStringLiteral("sqlite3"), {QStringLiteral(":memory:")}, script);
        if (out.trimmed() != QByteArray::number(kRows))
            state.SkipWithError("wrong row count");
    }
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_PeerSqlite3ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerSqlite3Start(benchmark::State &state)
{
    for (auto _ : state)
        Run(state, QStringLiteral("sqlite3"), {QStringLiteral(":memory:")}, "select 1;\n");
}
BENCHMARK(BM_PeerSqlite3Start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerOpenpyxlReadOnlyXlsx(benchmark::State &state)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = 0\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
        "    n += 1\n"
        "print(n - 1)\n");
    for (auto _ : state) {
        const QByteArray out = Run(state, Python(), {QStringLiteral("-c"), script, Files().Xlsx});
        if (out.trimmed() != QByteArray::number(kRows))
            state.SkipWithError("wrong row count");
    }
    Rate(state, int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_PeerOpenpyxlReadOnlyXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PeerPythonStart(benchmark::State &state)
{
    for (auto _ : state)
        Run(state, Python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
}
BENCHMARK(BM_PeerPythonStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
    Files(); // the files are made before the first measurement
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
