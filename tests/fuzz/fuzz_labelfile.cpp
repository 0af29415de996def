// Fuzz target for label files from outside: the bytes are read as a label
// file; a label that loads is saved and read back, drawn for the design view,
// previewed and printed one label on the "PDF" printer. Failures the program
// reports (its exceptions) are fine; a crash, a sanitizer report, a hang or
// runaway memory is what the fuzzer looks for.
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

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

// Runs one step; the program's own failures end the input quietly. With
// FUZZ_VERBOSE set, each step's time and failure are printed.
template <class F> bool Step(const char *what, F f)
{
    const bool verbose = qEnvironmentVariableIsSet("FUZZ_VERBOSE");
    QElapsedTimer timer;
    timer.start();
    try {
        f();
        if (verbose)
            std::fprintf(stderr, "  %-8s %6lld ms\n", what, static_cast<long long>(timer.elapsed()));
        return true;
    } catch (const Exception &e) {
        if (verbose)
            std::fprintf(stderr, "  %-8s %6lld ms  %s\n", what, static_cast<long long>(timer.elapsed()),
                         qPrintable(e.Message()));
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
    if (!Step("load", [&] { doc.LoadFromStream(bytes); }))
        return 0;

    // what was saved reads back
    const QByteArray saved = doc.SaveToBytes();
    TLabelPrint again;
    if (!Step("reload", [&] { again.LoadFromStream(saved); })) {
        std::fprintf(stderr, "a saved label does not read back\n");
        std::abort();
    }

    // the design view
    QImage view(200, 150, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        QPainter p(&view);
        Step("draw", [&] { doc.DrawSelf(&p, 1.0, 0, 0); });
        Step("draw2bit", [&] { doc.DrawSelf2Bit(&p, 0.5); });
    }

    // one label previewed and printed on the "PDF" printer
    doc.SetIsDefPrinter(false);
    doc.SetPrinterName(kPdfPrinterName);
    QImage page;
    Step("preview", [&] { doc.Preview(1, 1, page, 0); });
    Step("print", [&] { doc.Print(1, 1, false, 0, plat::Now(), false); });
    const QString pdf = Printer().LastPdfFile();
    if (!pdf.isEmpty()) {
        if (qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
            std::fprintf(stderr, "  printed %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
        QFile::remove(pdf);
    }
    // the program runs its event loop between prints: caches that tidy up
    // on timers (fonts) get their turn
    QCoreApplication::processEvents();
    return 0;
}

#ifdef BARLABEL_LIBFUZZER
// Besides libFuzzer's own byte-level changes, changes that know what label
// files hold: a number becomes one at the ends of its range, an element is
// repeated, a placeholder is repeated or nested many times.
extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

const char *const kExtremes[] = {"-2147483648", "2147483647", "4294967296", "-1", "0", "65535", "-65535",
                                 "100000", "300000", "999999999999", "9223372036854775807", "1E308",
                                 "-1E308", "1.79769313486232E308", "0.0001", "NAN"};
const char *const kPlaceholders[] = {"[#%P%#]", "[#?E?#]", "[#&SN1&#]", "[#(field1)#]", "[#<PageIdx>#]",
                                     "[#@yyyymmdd@#]", "[#{65}#]", "[#A01A#]", "[#T0T#]", "[#$F$#]"};

size_t Put(const QByteArray &out, uint8_t *data, size_t maxSize)
{
    const size_t n = std::min(size_t(out.size()), maxSize);
    std::memcpy(data, out.constData(), n);
    return n;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return size_t(random() % (n ? n : 1)); };
    if (size == 0 || pick(3) == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // numbers most often; the large changes (slow to run) less
    const size_t kind = pick(10);
    switch (kind < 5 ? 0 : kind < 7 ? 1 : kind < 9 ? 2 : 3) {
    case 0: {
        // a number at the ends of its range
        std::vector<std::pair<qsizetype, qsizetype>> numbers;
        for (qsizetype i = 0; i < text.size();) {
            if (std::isdigit(uchar(text[i]))) {
                qsizetype j = i;
                while (j < text.size() && (std::isdigit(uchar(text[j])) || text[j] == '.'))
                    ++j;
                numbers.emplace_back(i, j - i);
                i = j;
            } else {
                ++i;
            }
        }
        if (numbers.empty())
            break;
        const auto [at, len] = numbers[pick(numbers.size())];
        text.replace(at, len, kExtremes[pick(std::size(kExtremes))]);
        return Put(text, data, maxSize);
    }
    case 1: {
        // an element repeated
        const qsizetype open = text.indexOf('<', qsizetype(pick(size_t(text.size()))));
        if (open < 0 || open + 1 >= text.size() || text[open + 1] == '/' || text[open + 1] == '?')
            break;
        qsizetype nameEnd = open + 1;
        while (nameEnd < text.size() && (std::isalnum(uchar(text[nameEnd])) || text[nameEnd] == '_'))
            ++nameEnd;
        const QByteArray name = text.mid(open + 1, nameEnd - open - 1);
        const qsizetype close = text.indexOf("</" + name + ">", nameEnd);
        if (name.isEmpty() || close < 0)
            break;
        const QByteArray element = text.mid(open, close + name.size() + 3 - open);
        text.insert(open, element.repeated(int(1 + pick(64))));
        return Put(text, data, maxSize);
    }
    case 2: {
        // a placeholder many times over, side by side or nested
        const QByteArray ph = kPlaceholders[pick(std::size(kPlaceholders))];
        const int n = int(1 + pick(2000));
        QByteArray many;
        if (pick(2)) {
            many = ph.repeated(n);
        } else {
            many = ph.left(3).repeated(n) + ph.mid(3, ph.size() - 6) + ph.right(3).repeated(n);
        }
        text.insert(qsizetype(pick(size_t(text.size()) + 1)), many);
        return Put(text, data, maxSize);
    }
    default: {
        // elements nested deep
        const int n = int(1 + pick(20000));
        text.insert(qsizetype(pick(size_t(text.size()) + 1)), QByteArray("<a>").repeated(n) + QByteArray("</a>").repeated(n));
        return Put(text, data, maxSize);
    }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
#endif
