// A whole print job to the built-in "PDF" printer at 300 dpi: a 3 x 10 sheet
// of 63 x 27 mm labels on A4, each label a text with a serial counter, a
// Code 128 and a QR Code carrying the counter, for 100, 1000 and 10000
// records. Reported per job: labels per second, the process's peak resident
// memory during the job (VmHWM, reset before each job through
// /proc/self/clear_refs) and its growth over the resident memory before the
// job, and the size of the PDF file written.
//
// Beside it, a peer job: the same sheet drawn with plain QPainter calls into a
// QPdfWriter, the text with a font built once and the symbols from libzint's
// vector output, so the engine's own cost shows against what Qt and a
// barcode library need for the same page.
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelBar2D.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zint.h>

namespace {

constexpr Length mm = kLengthPerMm;
constexpr int kDpi = 300;

// One field of /proc/self/status in kB ("VmHWM", "VmRSS"), 0 when absent.
qint64 StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Lets VmHWM start again from the current resident size.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A document printing to the "PDF" printer: paper and labels of these sizes
// in mm, columns x rows of labels.
std::unique_ptr<TLabelPrint> MakeDocument(int paperW, int paperH, int w, int h, int columns, int rows)
{
    auto doc = std::make_unique<TLabelPrint>();
    doc->SetPaperWidth(paperW * mm);
    doc->SetPaperHeight(paperH * mm);
    doc->SetWidth(w * mm);
    doc->SetHeight(h * mm);
    doc->SetColumnCount(columns);
    doc->SetRowCount(rows);
    doc->SetDPI(kDpi);
    doc->SetIsDefPrinter(false);
    doc->SetPrinterName(kPdfPrinterName);
    return doc;
}

// The A4 sheet of 3 x 10 labels, 63 x 27 mm each, with its three items.
std::unique_ptr<TLabelPrint> MakeSheet()
{
    auto doc = MakeDocument(210, 297, 63, 27, 3, 10);
    doc->SetLeft(7 * mm);
    doc->SetTop(13 * mm + 5000);
    doc->SetColumnMargin(2 * mm + 5000);
    doc->SetRowMargin(0);
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->SNLen = 8;
    sn->ValueLast = QStringLiteral("99999999");
    doc->AddSN(std::move(sn));

    // placed after they are added: adding an item gives it the document's
    // next free place
    auto *text = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
    text->SetFontName(QStringLiteral("Arial"));
    text->SetFontHeight(3 * mm);
    text->SetText(QStringLiteral("Part 4711-B  SN [#&SN1&#]"));
    text->OffsetTo(2 * mm, 2 * mm);
    text->ChangeSizeByFontSize();

    auto *bar = static_cast<TLabelBar1D *>(doc->AddItem(std::make_unique<TLabelBar1D>(doc.get())));
    bar->SetBarcodeType(int(TbcBarcodeType::bcCode128));
    bar->SetText(QStringLiteral("P4711B[#&SN1&#]"));
    bar->OffsetTo(2 * mm, 8 * mm);
    bar->SetWidth(38 * mm);
    bar->SetHeight(16 * mm);

    auto *qr = static_cast<TLabelBar2D *>(doc->AddItem(std::make_unique<TLabelBar2D>(doc.get())));
    qr->SetText(QStringLiteral("https://example.com/p/4711-B?sn=[#&SN1&#]"));
    qr->OffsetTo(43 * mm, 4 * mm);
    qr->SetWidth(18 * mm);
    qr->SetHeight(18 * mm);
    qr->StopSizing();
    return doc;
}

// With BARLABEL_BENCH_KEEP set to a folder, the last file of each kind of
// job is copied there to be looked at.
void Keep(const QString &file, const QString &name)
{
    const QString dir = qEnvironmentVariable("BARLABEL_BENCH_KEEP");
    if (dir.isEmpty())
        return;
    const QString to = QDir(dir).filePath(name);
    QFile::remove(to);
    QFile::copy(file, to);
}

// The size of the job's file, kept as name where asked, then removed.
qint64 TakeLastPdf(const QString &name)
{
    const QString file = Printer().LastPdfFile();
    const qint64 bytes = QFileInfo(file).size();
    Keep(file, name);
    QFile::remove(file);
    return bytes;
}

// labels: all labels of all iterations; pdfBytes: the file of one job of records labels.
void Report(benchmark::State &state, qint64 labels, int records, qint64 rssBefore, qint64 peak,
            qint64 pdfBytes)
{
    state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["grow_MB"] = double(peak - rssBefore) / 1024;
    state.counters["pdf_kB/label"] = double(pdfBytes) / 1024 / std::max(1, records);
}

void BM_PrintJobToPdf(benchmark::State &state)
{
    const int records = int(state.range(0));
    QTemporaryDir data, out;
    plat::SetDataFolder(data.path());
    TPrinter::SetPdfOptions(out.path(), kDpi);
    const auto doc = MakeSheet();
    qint64 labels = 0, peak = 0, before = 0, pdfBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc->SNs()[0]->ValueCur = QStringLiteral("1");
        before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        doc->Print(1, records, false, 0, QDateTime::currentDateTime(), false);
        state.PauseTiming();
        peak = std::max(peak, StatusKb("VmHWM"));
        pdfBytes = TakeLastPdf(QStringLiteral("engine_%1.pdf").arg(records));
        labels += records;
        state.ResumeTiming();
    }
    Report(state, labels, records, before, peak, pdfBytes);
    TPrinter::SetPdfOptions(QString(), 300);
}
BENCHMARK(BM_PrintJobToPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintJobToPdf)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 200 x 200 mm label of 1,000 small texts "w0000" ... "w0999", each in
// its own 8 x 5 mm box, printed in 1, 2 and 10 copies: every word comes
// again on each copy, so what a word drawn again costs shows against what
// the first copy costs. Reported per job: the file and its kB per copy.
std::unique_ptr<TLabelPrint> MakeManyWords()
{
    auto doc = MakeDocument(200, 200, 200, 200, 1, 1);
    for (int i = 0; i < 1000; ++i) {
        auto *text = static_cast<TLabelText *>(doc->AddItem(std::make_unique<TLabelText>(doc.get())));
        text->SetFontHeight(3 * mm);
        text->SetText(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
        text->SetAutoWidth(false);
        text->SetAutoHeight(false);
        text->OffsetTo((i % 25) * 8 * mm, (i / 25) * 5 * mm);
        text->SetWidth(8 * mm);
        text->SetHeight(5 * mm);
    }
    return doc;
}

void BM_PrintManyWordsToPdf(benchmark::State &state)
{
    const int copies = int(state.range(0));
    QTemporaryDir data, out;
    plat::SetDataFolder(data.path());
    TPrinter::SetPdfOptions(out.path(), kDpi);
    const auto doc = MakeManyWords();
    qint64 pdfBytes = 0;
    for (auto _ : state) {
        doc->Print(copies, 1, false, 0, QDateTime::currentDateTime(), false);
        state.PauseTiming();
        pdfBytes = TakeLastPdf(QStringLiteral("words_%1.pdf").arg(copies));
        state.ResumeTiming();
    }
    state.counters["pdf_kB"] = double(pdfBytes) / 1024;
    state.counters["pdf_kB/copy"] = double(pdfBytes) / 1024 / copies;
    TPrinter::SetPdfOptions(QString(), 300);
}
BENCHMARK(BM_PrintManyWordsToPdf)->Arg(1)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the peer: the same sheet with plain QPainter calls and libzint --------

// libzint's vector output of one symbol drawn as filled boxes into the box
// (x, y, w, h) in dots, stretched to it as the label items stretch theirs.
void DrawZint(QPainter &p, int symbology, const QByteArray &data, const QRectF &box)
{
    zint_symbol *sym = ZBarcode_Create();
    sym->symbology = symbology;
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    sym->border_width = 0;
    if (ZBarcode_Encode_and_Buffer_Vector(sym, reinterpret_cast<const unsigned char *>(data.constData()),
                                          int(data.size()), 0) < ZINT_ERROR &&
        sym->vector) {
        const double sx = box.width() / sym->vector->width, sy = box.height() / sym->vector->height;
        for (const zint_vector_rect *r = sym->vector->rectangles; r; r = r->next)
            p.fillRect(QRectF(box.x() + r->x * sx, box.y() + r->y * sy, r->width * sx, r->height * sy),
                       Qt::black);
    }
    ZBarcode_Delete(sym);
}

void BM_PeerQPdfWriterAndZint(benchmark::State &state)
{
    const int records = int(state.range(0));
    QTemporaryDir out;
    const double d = kDpi / 25.4;
    QFont font(plat::SubstituteFontFamily(QStringLiteral("Arial")));
    font.setPixelSize(int(3 * d / 1.15));
    qint64 labels = 0, peak = 0, before = 0, pdfBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = StatusKb("VmRSS");
        ResetPeak();
        const QString file = QDir(out.path()).filePath(QStringLiteral("peer.pdf"));
        state.ResumeTiming();
        {
            QPdfWriter w(file);
            w.setResolution(kDpi);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&w);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setFont(font);
            p.setPen(Qt::black);
            for (int i = 0; i < records; ++i) {
                const int onPage = i % 30;
                if (i > 0 && onPage == 0)
                    w.newPage();
                const double x = (7 + (63 + 2.5) * (onPage % 3)) * d, y = (13.5 + 27 * (onPage / 3)) * d;
                const QString sn = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
                p.drawText(QPointF(x + 2 * d, y + 2 * d + font.pixelSize()),
                           QStringLiteral("Part 4711-B  SN ") + sn);
                DrawZint(p, BARCODE_CODE128, ("P4711B" + sn).toLatin1(),
                         QRectF(x + 2 * d, y + 8 * d, 38 * d, 16 * d));
                DrawZint(p, BARCODE_QRCODE, ("https://example.com/p/4711-B?sn=" + sn).toLatin1(),
                         QRectF(x + 43 * d, y + 4 * d, 18 * d, 18 * d));
            }
        }
        state.PauseTiming();
        peak = std::max(peak, StatusKb("VmHWM"));
        pdfBytes = QFileInfo(file).size();
        Keep(file, QStringLiteral("peer_%1.pdf").arg(records));
        QFile::remove(file);
        labels += records;
        state.ResumeTiming();
    }
    Report(state, labels, records, before, peak, pdfBytes);
}
BENCHMARK(BM_PeerQPdfWriterAndZint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerQPdfWriterAndZint)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
