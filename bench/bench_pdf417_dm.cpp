// Encode rates of our PDF417 and Data Matrix engines beside libzint's, for
// texts of 100 and 960 characters (text to module matrix, both sides).

#include "barcode/bcBarcodeDataMatrix.h"
#include "barcode/bcBarcodePDF417.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QString>

namespace {

// Mixed text: capitals, small letters, digits and punctuation.
QByteArray Sample(int length, char last)
{
    static const char pattern[] = "Lot 4711-B, best before 2027-05-31; qty 0012 pcs. Serial ABCDEF0123456789 / ok ";
    QByteArray s;
    while (s.size() < length)
        s.append(pattern);
    s.truncate(length);
    s[length - 1] = last;
    return s;
}

// Two texts of the same length, alternated so every call encodes anew.
template <class Engine> void Ours(benchmark::State &state, Engine &engine)
{
    const int length = int(state.range(0));
    const QString texts[2] = {QString::fromLatin1(Sample(length, 'x')), QString::fromLatin1(Sample(length, 'y'))};
    int i = 0;
    for (auto _ : state) {
        engine.SetText(texts[i ^= 1]);
        benchmark::DoNotOptimize(engine.Image().constData());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["symbols/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Zint(benchmark::State &state, int symbology)
{
    const int length = int(state.range(0));
    const QByteArray texts[2] = {Sample(length, 'x'), Sample(length, 'y')};
    zint_symbol *symbol = ZBarcode_Create();
    int i = 0;
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = symbology;
        const QByteArray &t = texts[i ^= 1];
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(t.constData()), int(t.size())) >= 5)
            state.SkipWithError(symbol->errtxt);
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations());
    state.counters["symbols/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Pdf417_Ours(benchmark::State &state)
{
    TbcBarcodePDF417 engine;
    Ours(state, engine);
}
void BM_Pdf417_Zint(benchmark::State &state) { Zint(state, BARCODE_PDF417); }

void BM_DataMatrix_Ours(benchmark::State &state)
{
    TbcBarcodeDataMatrix engine;
    engine.SetCodePage(1252);
    Ours(state, engine);
}
void BM_DataMatrix_Zint(benchmark::State &state) { Zint(state, BARCODE_DATAMATRIX); }

} // namespace

BENCHMARK(BM_Pdf417_Ours)->Arg(100)->Arg(960);
BENCHMARK(BM_Pdf417_Zint)->Arg(100)->Arg(960);
BENCHMARK(BM_DataMatrix_Ours)->Arg(100)->Arg(960);
BENCHMARK(BM_DataMatrix_Zint)->Arg(100)->Arg(960);

BENCHMARK_MAIN();
