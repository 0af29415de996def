// QR Code encoding rate, ours beside libzint's on the same text and level:
// a 37-character link and 960 characters of text, both at level M.

#include "barcode/UQRCodeGenerator.h"
#include "barcode/bcBarcodeQR.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QByteArray>
#include <QString>

namespace {

const QByteArray &Input(int length)
{
    static const QByteArray link = "https://example.com/label?id=A1B2C3D4";  // 37 characters
    static const QByteArray page = [] {
        QByteArray text;
        const QByteArray words = "Lot 4711, best before 2027-03-31; store cool and dry. ";
        while (text.size() < 960)
            text += words;
        return text.left(960);
    }();
    return length == 37 ? link : page;
}

void Ours(benchmark::State &state)
{
    const QString text = QString::fromLatin1(Input(int(state.range(0))));
    const TErrorCorrectionLevel level = TErrorCorrectionLevel::ForLevel(TQRErrorLevels::ecM);
    for (auto _ : state) {
        TQRMatrix m = GenerateQRCode(text, TQRCodeEncoding::qrAuto, level);
        benchmark::DoNotOptimize(m.Dark.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The engine as a label drives it: a new text, encoded and copied into the
// module bitmap.
void OursEngine(benchmark::State &state)
{
    const QString a = QString::fromLatin1(Input(int(state.range(0))));
    QString b = a;
    b[0] = QChar(u'#');
    TbcBarcodeQR qr;
    qr.SetErrorLevels(TQRErrorLevels::ecM);
    bool flip = false;
    for (auto _ : state) {
        qr.SetText((flip = !flip) ? a : b);
        benchmark::DoNotOptimize(qr.Image().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void Zint(benchmark::State &state)
{
    const QByteArray &text = Input(int(state.range(0)));
    zint_symbol *symbol = ZBarcode_Create();
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = 2;  // level M
        symbol->input_mode = DATA_MODE;
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(text.constData()), int(text.size())) >= 5)
            state.SkipWithError(symbol->errtxt);
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(Ours)->Arg(37)->Arg(960);
BENCHMARK(OursEngine)->Arg(37)->Arg(960);
BENCHMARK(Zint)->Arg(37)->Arg(960);

BENCHMARK_MAIN();
