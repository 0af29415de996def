// One-dimensional barcodes: our encoding rate beside libzint's on the same
// inputs, and our encode-and-draw rate at 300 dpi.
//
//   Encode/<symbology>/ours      TbcBarcode::MakeData
//   Encode/<symbology>/libzint   ZBarcode_Clear + ZBarcode_Encode
//   EncodeAndDraw300dpi/<symbology>/<turn>
//                                TbcBarcode::DrawBarcode of a 40 x 20 mm symbol
//                                onto a 300 dpi picture

#include "barcode/UbcBarcode.h"
#include "platform/PlatformUnits.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <zint.h>

namespace
{

struct Input {
    const char *Name;
    TbcBarcodeType Typ;
    int ZintSymbology;
    const char *Text;
};

// The same text goes to both encoders. libzint's EAN-13 adds the check digit
// to twelve digits as ours does with Checksum set.
const Input kInputs[] = {
    {"EAN13", TbcBarcodeType::bcCodeEAN13, BARCODE_EANX, "590123412345"},
    {"Code128_20", TbcBarcodeType::bcCode128, BARCODE_CODE128, "ABC-1234567890-abcde"},
    {"Code39", TbcBarcodeType::bcCode39, BARCODE_CODE39, "CODE39-TEST 123"},
    {"ITF", TbcBarcodeType::bcCode_2_5_interleaved, BARCODE_C25INTER, "12345678901234"},
};

void EncodeOurs(benchmark::State &state, const Input &in)
{
    TbcBarcode bc;
    bc.SetTyp(in.Typ);
    bc.SetChecksum(true);
    const QByteArray text(in.Text);
    for (auto _ : state) {
        bc.SetText(text); // some symbologies write a normalised text back
        benchmark::DoNotOptimize(bc.MakeData());
    }
    state.SetItemsProcessed(state.iterations());
}

void EncodeZint(benchmark::State &state, const Input &in)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    const int length = int(strlen(in.Text));
    for (auto _ : state) {
        ZBarcode_Clear(s.get());
        s->symbology = in.ZintSymbology;
        if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(in.Text), length) >=
            ZINT_ERROR) {
            state.SkipWithError(s->errtxt);
            break;
        }
        benchmark::DoNotOptimize(s->encoded_data);
    }
    state.SetItemsProcessed(state.iterations());
}

void EncodeAndDraw(benchmark::State &state, const Input &in, int angle)
{
    const int w = int(MmToDots(40, 300)), h = int(MmToDots(20, 300));
    const bool vertical = angle == 90 || angle == 270;
    QImage page(vertical ? h + 20 : w + 20, vertical ? w + 20 : h + 20, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    TbcBarcode bc;
    bc.SetTyp(in.Typ);
    bc.SetChecksum(true);
    bc.SetAngle(angle);
    const QByteArray text(in.Text);
    const QRect target(10, 10, vertical ? h : w, vertical ? w : h);
    for (auto _ : state) {
        bc.SetText(text);
        bc.DrawBarcode(p, target, false);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const Input &in : kInputs) {
        benchmark::RegisterBenchmark((std::string("Encode/") + in.Name + "/ours").c_str(), EncodeOurs, in);
        benchmark::RegisterBenchmark((std::string("Encode/") + in.Name + "/libzint").c_str(), EncodeZint, in);
    }
    for (const Input &in : kInputs)
        for (int angle : {0, 90})
            benchmark::RegisterBenchmark(
                (std::string("EncodeAndDraw300dpi/") + in.Name + "/" + std::to_string(angle)).c_str(),
                EncodeAndDraw, in, angle);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
