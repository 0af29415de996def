// Label files from outside, as a hostile user makes them, beside an ordinary
// label with an item of the same kind: each is loaded from its bytes, drawn
// for the design view (the label at its resolution, as the view draws it),
// saved and loaded again from what was saved, previewed and printed one label
// on the "PDF" printer at 300 dpi. Reported per run: the time of the whole,
// the characters laid out and the bitmap dots made on the way (the counters
// the code keeps), and the size of the file as saved. Each fixture is run
// for a fifth of a second first, unmeasured: the first label a process draws
// loads its fonts, and the kernel first finds the huge pages a long text
// asks for.
//
//   hostile/text_2mb_one_letter      2,000,000 times "x" in a 40 x 10 mm box
//   hostile/text_100_lines_300k      100 lines of 300,000 characters
//   hostile/text_shrink_40k_scripts  40,000 characters of a dozen scripts,
//                                    shrinking to fit a 30 x 6 mm box
//   hostile/pdf_65535mm_wide         a PDF item 65535 mm wide
//   hostile/picture_65535mm_wide     a picture item 65535 mm wide
//   hostile/dpi_65535_picture_pdf    a label of resolution 65535 with a
//                                    15 x 10 mm picture and a PDF item
//   hostile/nested_expressions_200   200 lines of 30,000 nested expression
//                                    placeholders each
//   hostile/qr_module_360            a 12 mm QR Code of module size 360
//   hostile/datamatrix_module_500    a 12 mm Data Matrix of module size 500
//   hostile/pdf417_module_100x999    a 12 mm PDF417 of modules 100 x 999
//   hostile/pdf_empty_dpi_65535      an empty PDF item 100 x 375,139 mm on a
//                                    label of resolution 65535
//   hostile/pictures_1000_65535mm    1,000 picture items 65535 mm wide
//   hostile/placeholders_2mb_qty     2 MB of "[#%Qty%#]" placeholders
//   hostile/expressions_doubling_18  E0 encodes "ABCDEFGHIJ", each next one
//                                    encodes the one before twice over, up to
//                                    E18; a text shows E18
//   hostile/expressions_doubling_40  the same up to E40
// and each "ordinary/..." the same label with an item of sane size or text
// (the expressions encode the one before once).
// Then "fuzz/<file>" for each of the fuzzer's seeds and each input it found
// and kept (tests/fuzz/seeds and tests/fuzz/open, and the folder
// BENCH_HOSTILE_FILES names, such as build/fuzz/findings).
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar2D.h"
#include "label/items/ULabelItem.h"
#include "label/items/ULabelPdf.h"
#include "label/items/ULabelPic.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformMemory.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr Length mm = kLengthPerMm;

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// A one-page PDF file of 40 x 20 mm with a black and a grey block.
QString PdfFile()
{
    static const QString file = [] {
        const QString name = Dir().filePath(QStringLiteral("page.pdf"));
        QPdfWriter w(name);
        w.setPageSize(QPageSize(QSizeF(40, 20), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF());
        QPainter p(&w);
        p.fillRect(QRect(0, 0, w.width() / 2, w.height() / 2), Qt::black);
        p.fillRect(QRect(w.width() / 2, w.height() / 2, w.width() / 2, w.height() / 2), Qt::gray);
        return name;
    }();
    return file;
}

// A 60 x 40 mm label at `dpi` with what `fill` adds, as the bytes of its file.
QByteArray LabelFile(int dpi, const std::function<void(TLabelPrint &)> &fill)
{
    TLabelPrint doc;
    doc.SetPaperWidth(60 * mm);
    doc.SetPaperHeight(40 * mm);
    doc.SetWidth(60 * mm);
    doc.SetHeight(40 * mm);
    doc.SetDPI(dpi);
    fill(doc);
    return doc.SaveToBytes();
}

TLabelText *AddText(TLabelPrint &doc, Length w, Length h, const QString &text)
{
    auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    t->OffsetTo(2 * mm, 2 * mm);
    t->SetAutoWidth(false);
    t->SetAutoHeight(false);
    t->SetWidth(w);
    t->SetHeight(h);
    t->SetText(text);
    return t;
}

void AddPicture(TLabelPrint &doc, Length w, Length h)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(0, 0, 20, 15, Qt::black);
    auto *pic = static_cast<TLabelPic *>(doc.AddItem(std::make_unique<TLabelPic>(&doc)));
    pic->SetPicture(picture);
    pic->OffsetTo(2 * mm, 2 * mm);
    pic->SetWidth(w);
    pic->SetHeight(h);
}

void AddPdf(TLabelPrint &doc, Length w, Length h, bool empty = false)
{
    auto *pdf = static_cast<TLabelPdf *>(doc.AddItem(std::make_unique<TLabelPdf>(&doc)));
    if (!empty)
        pdf->LoadImageFromFile(PdfFile());
    pdf->OffsetTo(2 * mm, 20 * mm);
    pdf->SetWidth(w);
    pdf->SetHeight(h);
}

// A 12 x 12 mm symbol of the type with module sizes (QR and Data Matrix
// take the first, PDF417 both).
void AddSymbol(TLabelPrint &doc, int type, int module, int moduleHeight = 0)
{
    auto *b = static_cast<TLabelBar2D *>(doc.AddItem(std::make_unique<TLabelBar2D>(&doc)));
    b->SetBarcodeType(type);
    b->SetQRPixelSize(module);
    b->SetDMPixelSize(module);
    b->SetPDFPixelWidth(module);
    b->SetPDFPixelHeight(moduleHeight > 0 ? moduleHeight : module * 4);
    b->SetText("ABC-1234567890");
    b->OffsetTo(2 * mm, 2 * mm);
    b->SetWidth(12 * mm);
    b->SetHeight(12 * mm);
}

QString Nested(int depth) { return QString("[#?").repeated(depth) + "E" + QString("?#]").repeated(depth); }

void AddExpression(TLabelPrint &doc)
{
    auto e = std::make_unique<TLabelExp>();
    e->Name = "E";
    e->CacuAction = "KeskCheckSum";
    e->ParaA = "abc";
    doc.ExpItems().push_back(std::move(e));
}

// E0 encodes "ABCDEFGHIJ" and each of E1 ... E<levels> the one before,
// `times` times over; a text shows the last. Written as text: setting it on
// an item would resolve it.
QByteArray ExpressionChain(int levels, int times)
{
    QByteArray file = LabelFile(300, [&](TLabelPrint &d) {
        for (int i = 0; i <= levels; ++i) {
            auto e = std::make_unique<TLabelExp>();
            e->Name = QStringLiteral("E%1").arg(i);
            e->CacuAction = "KeskEncode";
            e->ParaA = i == 0 ? QStringLiteral("ABCDEFGHIJ")
                              : QStringLiteral("[#?E%1?#]").arg(i - 1).repeated(times);
            d.ExpItems().push_back(std::move(e));
        }
        AddText(d, 40 * mm, 10 * mm, "CHAIN");
    });
    return file.replace("CHAIN", QStringLiteral("[#?E%1?#]").arg(levels).toUtf8());
}

QString Scripts(int count)
{
    const char32_t scripts[][2] = {{0x41, 0x5A},     {0x391, 0x3A9},   {0x410, 0x44F},   {0x5D0, 0x5EA},
                                   {0x627, 0x64A},   {0x905, 0x939},   {0xE01, 0xE2E},   {0x4E00, 0x4FFF},
                                   {0xAC00, 0xACFF}, {0x10A0, 0x10C5}, {0x1200, 0x1248}, {0xB85, 0xB95}};
    QRandomGenerator random(40000);
    QString text;
    for (int i = 0; i < count; ++i) {
        const auto &r = scripts[(i / 7) % std::size(scripts)];
        const char32_t c = r[0] + random.bounded(r[1] - r[0] + 1);
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

// The time of each stage of the last run, in milliseconds.
struct TStages {
    double load = 0, save = 0, reload = 0, draw = 0, preview = 0, print = 0;
    qsizetype saved = 0; // bytes of the saved file
};

// Loads, draws, previews and prints one label of the file.
void RunOne(TLabelPrint &doc, const QByteArray &file, TStages &stages)
{
    QElapsedTimer clock;
    clock.start();
    auto lap = [&clock](double &stage) { stage = double(clock.nsecsElapsed()) / 1e6; clock.restart(); };
    doc.LoadFromStream(file);
    lap(stages.load);
    const QByteArray saved = doc.SaveToBytes();
    lap(stages.save);
    stages.saved = saved.size();
    doc.LoadFromStream(saved);
    lap(stages.reload);
    {
        // the design view's image of the label, at the resolution it draws
        const double dpm = doc.DPI() / 25.4;
        const double w = LengthToMm(doc.Width()) * dpm, h = LengthToMm(doc.Height()) * dpm;
        const double scale = TLabelPrint::DesignScale(w * h);
        QImage view = plat::LargeImage(qRound(w * scale), qRound(h * scale), QImage::Format_RGB32);
        view.fill(Qt::white);
        QPainter p(&view);
        doc.DrawSelf(&p, scale, 0, 0);
    }
    lap(stages.draw);
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(kPdfPrinterName);
    QImage page;
    doc.Preview(1, 1, page, 0);
    lap(stages.preview);
    doc.Print(1, 1, false, 0, QDateTime(QDate(2026, 6, 1), QTime(9, 0)), false);
    QFile::remove(Printer().LastPdfFile());
    lap(stages.print);
}

void RunLabel(benchmark::State &state, const QByteArray &file)
{
    TPrinter::SetPdfOptions(Dir().path(), 300);
    int64_t text = 0, dots = 0, failures = 0;
    TStages stages;
    for (auto _ : state) {
        const int64_t text0 = TextWork(), dots0 = TLabelPicItem::BitmapDotsMade();
        TLabelPrint doc;
        try {
            RunOne(doc, file, stages);
        } catch (const Exception &) {
            ++failures; // refused with a message, as a print of it is
        }
        text = TextWork() - text0;
        dots = TLabelPicItem::BitmapDotsMade() - dots0;
    }
    state.counters["chars_laid_out"] = double(text);
    state.counters["bitmap_dots"] = double(dots);
    state.counters["file_MB"] = double(file.size()) / 1e6;
    state.counters["saved_MB"] = double(stages.saved) / 1e6;
    state.counters["refused"] = double(failures);
    // where the last run's time went (a refused file stops at its stage)
    state.counters["load_ms"] = stages.load;
    state.counters["save_ms"] = stages.save;
    state.counters["reload_ms"] = stages.reload;
    state.counters["draw_ms"] = stages.draw;
    state.counters["preview_ms"] = stages.preview;
    state.counters["print_ms"] = stages.print;
    TPrinter::SetPdfOptions(QString(), 300);
}

struct TFixture {
    const char *name;
    std::function<QByteArray()> file;
};

const std::vector<TFixture> &Fixtures()
{
    static const std::vector<TFixture> fixtures = {
        {"hostile/text_2mb_one_letter",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddText(d, 40 * mm, 10 * mm, QString(2000000, u'x')); }); }},
        {"ordinary/text_2mb_one_letter",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddText(d, 40 * mm, 10 * mm, QString(20, u'x')); }); }},
        {"hostile/text_100_lines_300k",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 QStringList lines;
                 for (int i = 0; i < 100; ++i)
                     lines << QString(300000, QChar(u'a' + i % 26));
                 AddText(d, 40 * mm, 10 * mm, lines.join("\r\n"));
             });
         }},
        {"ordinary/text_100_lines_300k",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddText(d, 40 * mm, 10 * mm, "abc\r\ndef\r\nghi"); }); }},
        {"hostile/text_shrink_40k_scripts",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 AddText(d, 30 * mm, 6 * mm, Scripts(40000))->SetAutoSmall(true);
             });
         }},
        {"ordinary/text_shrink_40k_scripts",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 AddText(d, 30 * mm, 6 * mm, Scripts(40))->SetAutoSmall(true);
             });
         }},
        {"hostile/pdf_65535mm_wide",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddPdf(d, 65535 * mm, 10 * mm); }); }},
        {"ordinary/pdf_65535mm_wide",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddPdf(d, 20 * mm, 10 * mm); }); }},
        {"hostile/picture_65535mm_wide",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddPicture(d, 65535 * mm, 10 * mm); }); }},
        {"ordinary/picture_65535mm_wide",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddPicture(d, 20 * mm, 10 * mm); }); }},
        {"hostile/dpi_65535_picture_pdf",
         [] {
             return LabelFile(65535, [](TLabelPrint &d) {
                 AddPicture(d, 15 * mm, 10 * mm);
                 AddPdf(d, 15 * mm, 10 * mm);
             });
         }},
        {"ordinary/dpi_65535_picture_pdf",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 AddPicture(d, 15 * mm, 10 * mm);
                 AddPdf(d, 15 * mm, 10 * mm);
             });
         }},
        {"hostile/nested_expressions_200",
         [] {
             // written as text: setting it on an item would resolve it
             QByteArray file = LabelFile(300, [](TLabelPrint &d) {
                 AddExpression(d);
                 AddText(d, 40 * mm, 10 * mm, "NESTED");
             });
             QStringList lines;
             for (int i = 0; i < 200; ++i)
                 lines << Nested(30000);
             return file.replace("NESTED", lines.join("&#13;&#10;").toUtf8());
         }},
        {"ordinary/nested_expressions_200",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 AddExpression(d);
                 AddText(d, 40 * mm, 10 * mm, Nested(2));
             });
         }},
        {"hostile/qr_module_360", [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodeQR, 360); }); }},
        {"ordinary/qr_module_360", [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodeQR, 4); }); }},
        {"hostile/datamatrix_module_500",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodeDataMatrix, 500); }); }},
        {"ordinary/datamatrix_module_500",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodeDataMatrix, 4); }); }},
        {"hostile/pdf417_module_100x999",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodePDF417, 100, 999); }); }},
        {"ordinary/pdf417_module_100x999",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddSymbol(d, bcCodePDF417, 2, 8); }); }},
        {"hostile/pdf_empty_dpi_65535",
         [] { return LabelFile(65535, [](TLabelPrint &d) { AddPdf(d, 100 * mm, 375139 * mm, true); }); }},
        {"ordinary/pdf_empty_dpi_65535",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddPdf(d, 20 * mm, 10 * mm, true); }); }},
        {"hostile/pictures_1000_65535mm",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 for (int i = 0; i < 1000; ++i)
                     AddPicture(d, 65535 * mm, 10 * mm);
             });
         }},
        {"ordinary/pictures_1000_65535mm",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 for (int i = 0; i < 10; ++i)
                     AddPicture(d, 20 * mm, 10 * mm);
             });
         }},
        {"hostile/placeholders_2mb_qty",
         [] {
             return LabelFile(300, [](TLabelPrint &d) {
                 AddText(d, 40 * mm, 10 * mm, QString("[#%Qty%#]").repeated(2000000 / 9));
             });
         }},
        {"ordinary/placeholders_2mb_qty",
         [] { return LabelFile(300, [](TLabelPrint &d) { AddText(d, 40 * mm, 10 * mm, "Qty [#%Qty%#]"); }); }},
        {"hostile/expressions_doubling_18", [] { return ExpressionChain(18, 2); }},
        {"ordinary/expressions_doubling_18", [] { return ExpressionChain(18, 1); }},
        {"hostile/expressions_doubling_40", [] { return ExpressionChain(40, 2); }},
        {"ordinary/expressions_doubling_40", [] { return ExpressionChain(40, 1); }},
    };
    return fixtures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const TFixture &f : Fixtures()) {
        const auto make = f.file;
        benchmark::RegisterBenchmark(f.name, [make](benchmark::State &state) {
            RunLabel(state, make());
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->MinWarmUpTime(0.2);
    }
    QStringList folders{QStringLiteral(BARLABEL_FUZZ_KEPT "/seeds"), QStringLiteral(BARLABEL_FUZZ_KEPT "/open")};
    if (!qEnvironmentVariableIsEmpty("BENCH_HOSTILE_FILES"))
        folders << qEnvironmentVariable("BENCH_HOSTILE_FILES");
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &info : files) {
            if (info.suffix() == u"md")
                continue;
            QFile in(info.filePath());
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = in.readAll();
            const std::string name = ("fuzz/" + info.fileName()).toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [bytes](benchmark::State &state) {
                RunLabel(state, bytes);
            })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->MinWarmUpTime(0.2);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
