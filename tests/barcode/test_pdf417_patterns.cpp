// PDF417 bar-space table: derived again from libzint's symbols with other
// symbols than the generator read, it is the engine's table, and the engine
// paints libzint's very modules for the same bytes, size and level.

#include "barcode/bcBarcodePDF417.h"
#include "tools/Pdf417Oracle.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The whole table, every cluster and value, from a seed of its own.
TEST(Pdf417Patterns, DerivedTableIsTheEngineTable)
{
    const pdf417oracle::Derivation d = pdf417oracle::Derive(20261212);
    ASSERT_EQ(d.Error, "");
    int differ = 0;
    for (int cluster = 0; cluster < 3; ++cluster)
        for (int v = 0; v < pdf417oracle::KValues; ++v) {
            const int derived = d.Patterns[size_t(cluster)][size_t(v)];
            const int engine = pdf417::KBarSpace[cluster][v];
            if (derived != engine && ++differ <= 10)
                ADD_FAILURE() << "cluster " << 3 * cluster << " value " << v << ": derived " << derived << ", table "
                              << engine;
        }
    EXPECT_EQ(differ, 0);
}

// The derivation rests on libzint compacting these bytes as we do; module for
// module equality of whole symbols shows it, along with the row indicators,
// the error correction and the start and stop patterns.
TEST(Pdf417Patterns, EngineModulesAreLibzintModules)
{
    std::mt19937 rng(417);
    TbcBarcodePDF417 e;
    for (int n = 2; n <= 40; ++n) {
        const int columns = 1 + int(rng() % 30);
        const int level = int(rng() % 6);
        const QByteArray bytes = pdf417oracle::HighBytes(rng, n);
        zint_symbol *z = ZBarcode_Create();
        z->symbology = BARCODE_PDF417;
        z->option_1 = level;
        z->option_2 = columns;
        ASSERT_EQ(ZBarcode_Encode(z, reinterpret_cast<const unsigned char *>(bytes.constData()), n), 0) << z->errtxt;
        std::vector<int> cws = pdf417oracle::Codewords(bytes, columns, z->rows, level);
        ASSERT_EQ(cws.size(), size_t(columns * z->rows)) << n;
        cws.resize(cws.size() - size_t(2 << level));
        e.PaintCodewords(cws, columns, z->rows, level);
        ASSERT_EQ(e.ModuleRows(), z->rows);
        ASSERT_EQ(e.ModuleColumns(), z->width);
        int differ = 0;
        for (int r = 0; r < z->rows; ++r)
            for (int c = 0; c < z->width; ++c)
                differ += pdf417oracle::ModuleIsSet(*z, r, c) != e.IsDark(r, c);
        ZBarcode_Delete(z);
        EXPECT_EQ(differ, 0) << n << " bytes, " << columns << " columns, level " << level;
    }
}

} // namespace
