// One-dimensional barcode items printed at 203, 300 and 600 dpi at every
// label rotation and every item direction: zxing reads each symbology back,
// and with the module trim every module is the same whole number of dots.
#include "label/items/ULabelBar1D.h"
#include "label/document/ULabelPrint.h"

#include <gtest/gtest.h>

#include "label/items/test_bar1d_kit.h"

namespace
{
using namespace barkit;
using T = TbcBarcodeType;
using F = ZXing::BarcodeFormat;

// One symbology to print and read back. Bytes is what the decoder must return, which can be longer
// than Content, as when twelve EAN-13 digits come back as thirteen. SymbologyId is compared only
// when it is set. Extended is copied into the decode options as Code39Extended, and only the
// Code39Extended row sets it.
struct ReadCase {
    T Typ;
    QString Content;
    ZXing::BarcodeFormat Format;
    QByteArray Bytes;        // what zxing reads
    const char *SymbologyId; // nullptr: not checked
    bool Extended = false;
};

// clang-format off
const ReadCase kCases[] = {
    {T::bcCode_2_5_interleaved, "12345", F::ITF,           "123457",           nullptr},
    {T::bcCode39,               "CODE39", F::Code39,          "CODE39W",          nullptr},
    {T::bcCode39Extended,       "Hello", F::Code39,           "Hello3",            nullptr, true},
    {T::bcCode128,              "Label 1234", F::Code128,      "Label 1234",       "]C0"},
    {T::bcCode128A,             "LABEL-12", F::Code128,        "LABEL-12",         nullptr},
    {T::bcCode128B,             "label-12", F::Code128,        "label-12",         nullptr},
    {T::bcCode128C,             "123456", F::Code128,          "123456",           nullptr},
    {T::bcCode93,               "CODE 93", F::Code93,         "CODE 93",          nullptr},
    {T::bcCode93Extended,       "Code 93", F::Code93,         "Code 93",          nullptr},
    {T::bcCodeCodabar,          "40156", F::Codabar,           "40156",            nullptr},
    {T::bcCodeEAN8,             "1234567", F::EAN8,         "12345670",         nullptr},
    {T::bcCodeEAN13,            "590123412345", F::EAN13,    "5901234123457",    "]E0"},
    {T::bcCodeUPC_A,            "03600029145", F::UPCA,     "003600029143",     nullptr},
    {T::bcCodeUPC_E0,           "4252610", F::UPCE,         "04252614",         nullptr},
    {T::bcCodeEAN128,           "0112345678901231", F::Code128, "0112345678901231", "]C1"},
    {T::bcCodeEAN128C,          "0112345678901231&1;10123456", F::Code128, "0112345678901231\x1D" "10123456", "]C1"},
};
// clang-format on

} // namespace

TEST(Bar1DReadBack, EverySymbologyAtEveryResolutionAndRotation)
{
    int caseIndex = 0;
    for (const ReadCase &c : kCases) {
        // The item direction cycles through the table: case 0 gets 0, case 1 gets 1, case 4 gets 0
        // again. Each case still runs at all three resolutions and all four label rotations, so
        // every direction is covered without multiplying the runs by four.
        const int rot = caseIndex++ % 4;
        for (int dpi : {203, 300, 600}) {
            for (int angle = 0; angle < 4; ++angle) {
                SCOPED_TRACE(testing::Message() << BCdata[size_t(c.Typ)].Name << " dpi " << dpi << " label "
                                                << angle << " item " << rot);
                // A fresh document for every combination, so items never pile up on one paper.
                TLabelPrint doc;
                doc.SetPaperWidth(70 * mm);
                doc.SetPaperHeight(70 * mm);
                auto *b = static_cast<TLabelBar1D *>(doc.AddItem(std::make_unique<TLabelBar1D>(&doc)));
                b->SetBarcodeType(int(c.Typ));
                b->SetText(c.Content);
                b->SetRotation(rot);
                // Print-better is on for every case; the run checks below expect each module to
                // cover the same whole number of dots.
                b->SetPrintBetter(true);
                b->SetFontName("Arial");
                b->SetFontHeight(3 * mm);
                // A 60 × 25 mm box, or 25 × 60 mm for a quarter-turned item, so the bars always
                // lie along the 60 mm side.
                if (rot % 2 == 0)
                    SetBox(*b, 5 * mm, 10 * mm, 65 * mm, 35 * mm);
                else
                    SetBox(*b, 10 * mm, 5 * mm, 35 * mm, 65 * mm);
                // A true result lets the case go on; otherwise the case stops before anything is
                // printed.
                ASSERT_TRUE(doc.CheckBarcodeErr());

                const QImage img = PrintLabel(doc, dpi, angle);
                const TIntRect box = BoxOnPaper(doc, *b, dpi, angle);
                // The direction of the symbol on paper, label rotation and item rotation together;
                // an even value means the bars are read along a row.
                const int d = AddQuarterTurns(angle, rot);
                const bool horizontal = d % 2 == 0;
                // Dots per module n is the box length divided by w, floored and never below 1. At
                // 300 dpi the 60 mm side is about 709 dots, so a w of 100 would give n = 7.
                const int64_t w = b->Barcode().Width();
                ASSERT_GT(w, 0);
                const int64_t length = horizontal ? box.Width() : box.Height();
                const int n = int(std::max<int64_t>(1, length / w));

                // Turned upright and read as one clean symbol: zxing 1.4
                // trips over merging the results of many scan lines.
                const QImage cut = testkit::TurnQuarters(CutOut(img, box, 0, 12 * n + 10), d);
                // The cut above is turned upright with a white margin of 12 modules plus 10 dots.
                // Pure tells the decoder the picture holds one symbol.
                testkit::DecodeOptions o;
                o.Code39Extended = c.Extended;
                o.Formats = c.Format;
                o.Pure = true;
                const testkit::Decoded r = testkit::DecodeOne(cut, o);
                EXPECT_EQ(r.Bytes, c.Bytes);
                if (c.SymbologyId) {
                    EXPECT_EQ(r.SymbologyId, c.SymbologyId);
                }

                // A line across the bars away from the human-readable strip,
                // over the trimmed length from the symbol's start edge.
                int line = 0, from = 0, to = 0;
                // The trimmed length: n dots for each of the w modules, e.g. 7 × 100 = 700,
                // shorter than the box when the division leaves a rest.
                const int span = int(n * w);
                // The scan line lies one or two dots inside the box edge on the bars' side. Runs
                // always counts upward, so where the symbol starts at the right or bottom edge
                // (directions 1 and 2) the range ends at that edge instead of starting there.
                switch (d) {
                case 0:
                    line = int(box.Top) + 1, from = int(box.Left), to = from + span;
                    break;
                case 1:
                    line = int(box.Left) + 1, to = int(box.Bottom), from = to - span;
                    break;
                case 2:
                    line = int(box.Bottom) - 2, to = int(box.Right), from = to - span;
                    break;
                default:
                    line = int(box.Right) - 2, from = int(box.Top), to = from + span;
                    break;
                }
                const std::vector<int> runs = Runs(img, horizontal, line, from, to);
                ASSERT_FALSE(runs.empty());
                // Starting at span means that any run found is no longer than it.
                int narrowest = span;
                for (int run : runs) {
                    // Every bar and space must be a whole number of modules of n dots.
                    EXPECT_EQ(run % n, 0) << "a run of " << run << " dots with modules of " << n;
                    narrowest = std::min(narrowest, run);
                }
                // The narrowest run must be exactly one module, not a multiple of it.
                EXPECT_EQ(narrowest, n);
                // Past the trimmed end nothing of the symbol is drawn.
                const int after = (d == 0 || d == 3) ? to : from - 1;
                EXPECT_FALSE(horizontal ? Dark(img, after, line) : Dark(img, line, after));
            }
        }
    }
}
