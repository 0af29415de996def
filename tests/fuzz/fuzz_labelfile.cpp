// Fuzz target for label files from outside: the bytes are read as a label
// file; a label that loads is saved and read back, drawn for the design view,
// previewed and printed one label on the "PDF" printer. Failures the program
// reports (its exceptions) are fine; a crash, a sanitizer report, a hang or
// runaway memory is what the fuzzer looks for.
#include "label/UHelperPrint.h"
#include "label/ULabelPrint.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> gDir;

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // no CUPS server: the printer list holds the "PDF" printer alone
    qputenv("CUPS_SERVER", "/nonexistent/barlabel-fuzz.sock");
    static int argc = 1;
    static char name[] = "fuzz_labelfile";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    plat::SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    plat::SetDecimalSeparator('.');
    gDir = std::make_unique<QTemporaryDir>();
    plat::SetDataFolder(gDir->path());
    plat::SetMessageBoxHandler([](const QString &, const QString &, int, int) { return int(plat::idOK); });
    plat::SetOpenHandler([](const QString &) { return true; });
    plat::SetClock([] { return QDateTime(QDate(2024, 6, 3), QTime(10, 30, 15)); });
    TPrinter::SetPdfOptions(gDir->path() + QStringLiteral("/PDF"), 96);
}

// Runs one step; the program's own failures end the input quietly.
template <class F> bool Step(F f)
{
    try {
        f();
        return true;
    } catch (const Exception &e) {
        if (qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
            std::fprintf(stderr, "  %s\n", qPrintable(e.Message()));
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Setup();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TLabelPrint doc;
    if (!Step([&] { doc.LoadFromStream(bytes); }))
        return 0;

    // what was saved reads back
    const QByteArray saved = doc.SaveToBytes();
    TLabelPrint again;
    if (!Step([&] { again.LoadFromStream(saved); })) {
        std::fprintf(stderr, "a saved label does not read back\n");
        std::abort();
    }

    // the design view
    QImage view(200, 150, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        QPainter p(&view);
        Step([&] { doc.DrawSelf(&p, 1.0, 0, 0); });
        Step([&] { doc.DrawSelf2Bit(&p, 0.5); });
    }

    // one label previewed and printed on the "PDF" printer
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(kPdfPrinterName);
    QImage page;
    Step([&] { doc.Preview(1, 1, page, 0); });
    Step([&] { doc.Print(1, 1, false, 0, plat::Now(), false); });
    const QString pdf = Printer().LastPdfFile();
    if (!pdf.isEmpty()) {
        if (qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
            std::fprintf(stderr, "  printed %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
        QFile::remove(pdf);
    }
    return 0;
}
