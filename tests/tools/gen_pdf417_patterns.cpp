// Prints src/barcode/bcBarcodePDF417Tables.cpp: the bar-space sequences of the
// PDF417 symbol characters, derived from libzint's symbols (see
// Pdf417Oracle.h). Not a test; run by hand when the table is to be made again:
//
//   gen_pdf417_patterns [seed] > src/barcode/bcBarcodePDF417Tables.cpp
//
// Any seed gives the same table; a seed only picks other symbols to read.

#include "tools/Pdf417Oracle.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void PrintTable(const pdf417oracle::Table &t)
{
    const int first = t[0][0];
    std::string widths;
    const char *kinds[2] = {"bar", "space"};
    for (int i = 0, p = first, div = 10000000; i < 8; ++i, p %= div, div /= 10)
        widths += std::string(i ? ", " : "") + kinds[i % 2] + " " + std::to_string(p / div);

    std::printf("// Bar-space sequences of the PDF417 symbol characters.\n"
                "//\n"
                "// The symbol character bar-space sequences of ISO/IEC 15438, clusters 0, 3\n"
                "// and 6: for each cluster and each codeword value 0 to 928, the widths in\n"
                "// modules of bar, space, bar, space, bar, space, bar, space, written as one\n"
                "// eight-digit decimal number. Value 0 of cluster 0 is %d:\n"
                "// %s.\n"
                "// Every sequence spans 17 modules.\n"
                "//\n"
                "// Produced by tests/tools/gen_pdf417_patterns.cpp from the symbols of a\n"
                "// conforming encoder, each cell's codeword known from the row indicator rule,\n"
                "// our byte compaction and our error correction; checked by a decoder in the\n"
                "// tests, which reads every value of every cluster, and by a test that derives\n"
                "// the table again. Regenerate it rather than edit it.\n"
                "\n"
                "#include \"barcode/bcBarcodePDF417.h\"\n"
                "\n"
                "namespace pdf417 {\n"
                "\n"
                "// clang-format off\n"
                "const int KBarSpace[3][929] = {\n",
                first, widths.c_str());
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::printf("    { // cluster %d\n", 3 * cluster);
        for (int v = 0; v < pdf417oracle::KValues; v += 10) {
            std::printf("       ");
            for (int k = v; k < std::min(v + 10, pdf417oracle::KValues); ++k)
                std::printf(" %d,", t[size_t(cluster)][size_t(k)]);
            std::printf(" // %d\n", v);
        }
        std::printf("    },\n");
    }
    std::printf("};\n"
                "// clang-format on\n"
                "\n"
                "} // namespace pdf417\n");
}

} // namespace

int main(int argc, char **argv)
{
    const uint32_t seed = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1;
    const pdf417oracle::Derivation d = pdf417oracle::Derive(seed);
    if (!d.Error.empty()) {
        std::fprintf(stderr, "gen_pdf417_patterns: %s\n", d.Error.c_str());
        return 1;
    }
    std::fprintf(stderr, "gen_pdf417_patterns: %d pairs from %d cells of %d symbols\n", pdf417oracle::KPairs, d.Cells,
                 d.Symbols);
    PrintTable(d.Patterns);
    return 0;
}
