// Writing Excel 97-2003 workbooks: a BIFF8 record stream (one sheet of
// texts, numbers and blank formatted cells, with fonts, cell formats, a
// palette entry per fill colour, row heights, column widths and merged
// ranges) in a compound file of 512-byte sectors. Record layouts follow the
// "[MS-XLS] Excel Binary File Format" specification, the container
// "[MS-CFB] Compound File Binary File Format".
#include "automation/sheets/USelectSheetInternal.h"

#include "label/UHelperPub.h"

#include "platform/PlatformPaths.h"

#include <QHash>
#include <atomic>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// ---- little-endian bytes ------------------------------------------------------------------

class TBytes {
public:
    // Bytes appended so far; every writer appends at the end, and the Patch methods overwrite
    // bytes already written in place.
    QByteArray Data;
    void U8(unsigned v) { Data.append(char(v & 0xFF)); }
    // Only the low 16 bits of v are kept, so any length written through this wraps above 65535.
    void U16(unsigned v)
    {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        Data.append(b, 2);
    }
    void U32(uint32_t v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        Data.append(b, 4);
    }
    void F64(double v)
    {
        // The double's IEEE bit pattern is copied out with memcpy and then stored little-endian,
        // as a BIFF8 NUMBER record holds it.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian<quint64>(bits, b);
        Data.append(b, 8);
    }
    void Zeros(int n) { Data.append(QByteArray(n, '\0')); }
    qsizetype Size() const { return Data.size(); }
    // Overwrites two bytes at offset at, which must already lie inside Data; PatchU32 likewise
    // needs four bytes there.
    void PatchU16(qsizetype at, unsigned v) { qToLittleEndian<quint16>(quint16(v), Data.data() + at); }
    void PatchU32(qsizetype at, uint32_t v) { qToLittleEndian<quint32>(v, Data.data() + at); }
};

// True when any UTF-16 code unit is above 0xFF, so the string cannot be stored one byte per
// character; surrogate halves always count.
bool NeedsHighBytes(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Characters of a BIFF8 string: one byte each when all fit, else UTF-16LE.
void StringChars(TBytes &b, QStringView s, bool high)
{
    // Two bytes per UTF-16 code unit, so the byte count is twice s.size().
    if (high) {
        const qsizetype at = b.Data.size();
        b.Data.resize(at + 2 * s.size());
        qToLittleEndian<quint16>(s.utf16(), s.size(), b.Data.data() + at);
    } else {
        const qsizetype at = b.Data.size();
        b.Data.resize(at + s.size());
        char *out = b.Data.data() + at;
        // The low byte of each character, which is exact only when NeedsHighBytes returned false
        // for the text; "Ab" becomes 0x41 0x62.
        for (qsizetype i = 0; i < s.size(); ++i)
            out[i] = char(s[i].unicode());
    }
}

// ---- records ---------------------------------------------------------------------------------

// [MS-XLS] 2.3 record types
enum : unsigned {
    rtBOF = 0x0809, rtEOF = 0x000A, rtCodePage = 0x0042, rtWindow1 = 0x003D, rtFont = 0x0031,
    rtFormat = 0x041E, rtXF = 0x00E0, rtStyle = 0x0293, rtPalette = 0x0092, rtBoundSheet = 0x0085,
    rtSST = 0x00FC, rtContinue = 0x003C, rtExtSST = 0x00FF, rtDimensions = 0x0200, rtColInfo = 0x007D,
    rtRow = 0x0208, rtLabelSst = 0x00FD, rtBlank = 0x0201, rtNumber = 0x0203, rtWindow2 = 0x023E,
    rtMergeCells = 0x00E5, rtDefaultRowHeight = 0x0225, rtLabel = 0x0204,
};
// Readers refuse a string table of more than 2^20 strings; texts past it go
// into their cells, as long as one record holds them.
constexpr size_t kMaxSharedStrings = size_t(1) << 20;
// Texts longer than this still go into the shared table past the limit, so an inline LABEL record
// stays within one record.
constexpr qsizetype kMaxInlineText = 4000;
// Read on every WriteText call and set by SetXlsSharedStringLimit, so a change applies to texts
// written afterwards.
std::atomic<size_t> gSharedStringLimit{kMaxSharedStrings};
// The most data bytes one record may carry after its 4-byte header; the SST is split into CONTINUE
// records to keep within it.
constexpr int kMaxRecordData = 8224;

// Writes the 4-byte header (type, data length) and then the body; the length keeps only 16 bits,
// so callers keep bodies below kMaxRecordData.
void Record(TBytes &out, unsigned type, const TBytes &body)
{
    out.U16(type);
    out.U16(unsigned(body.Size()));
    out.Data.append(body.Data);
}

// dt picks the substream: WriteGlobals passes 0x0005 for the workbook globals, WriteSheet 0x0010
// for the worksheet.
void Bof(TBytes &out, unsigned dt)
{
    TBytes b;
    b.U16(0x0600); // BIFF8
    b.U16(dt);
    b.U16(0x0DBB); // build
    b.U16(0x07CC); // year
    b.U32(0);
    b.U32(0x00000006);
    Record(out, rtBOF, b);
}

// The default colours of palette indexes 8 ... 63 ([MS-XLS] 2.5.161 IcvXF defaults).
const QRgb kDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};
// Used both for border colours and for the automatic fill foreground; 65 is used as the automatic
// background.
constexpr unsigned kIcvAuto = 64; // the automatic (window text) colour
// The XF index of the first format from AddFormat: WriteGlobals writes 15 style XFs (0 to 14) and
// the default cell XF (15) before them.
constexpr unsigned kFirstUserXf = 16;
constexpr unsigned kDefaultXf = 15;

// One cell: Sst indexes FSst for Text and FInline for Inline, Value is used only for Number, and
// Xf is the absolute XF index.
struct TXlsCell {
    int Col;
    enum { Text, Number, Blank, Inline } Kind;
    uint32_t Sst;
    double Value;
    unsigned Xf;
};

struct TXlsRow {
    double Height = -1; // points; below 0 the default
    std::vector<TXlsCell> Cells;
};

// Keeps the whole sheet in memory; AddFormat hands out the format numbers the Write calls take,
// and Save serialises everything at the end.
class TXlsWriter final : public TWorkBookWriter {
public:
    TXlsWriter(QString fileName, QString sheetName) : FFileName(std::move(fileName)), FSheetName(std::move(sheetName))
    {
        // The working palette starts as the defaults; custom fill colours overwrite slots from the
        // end.
        std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), FPalette);
        // FFonts[0] is written four times as records 0 to 3; later entries become records 5
        // onward.
        FFonts.push_back({QStringLiteral("Arial"), 10}); // fonts 0 to 3 are the defaults; 4 is never used
    }

    // The font, fill colour and number format are registered here so that WriteGlobals finds them
    // already listed and writes a record for each one before the XFs refer to it.
    int AddFormat(const TCellFormat &format) override
    {
        FFormats.push_back(format);
        FontIndex(format.FontName, format.FontSize);
        if (format.Fill)
            PaletteIndex(format.Fill);
        NumberFormatId(format.NumberFormat);
        return int(FFormats.size()) - 1;
    }

    // A later call for the same column replaces the earlier width; CheckCell with row 0 checks
    // only the column.
    void SetColumnWidth(int col, double characters) override
    {
        CheckCell(0, col);
        FColWidths[col] = characters;
    }

    // Creates the row entry even with no cells, so the row gets a ROW record, though DIMENSIONS
    // ignores it.
    void SetRowHeight(int row, double points) override
    {
        CheckCell(row, 0);
        FRows[row].Height = points;
    }

    // The text goes in the first cell and blank cells with the same format fill the rest, so
    // borders and fill span the merged range.
    void MergeText(int row, int firstCol, int lastCol, const QString &text, int format) override
    {
        CheckCell(row, lastCol);
        WriteText(row, firstCol, text, format);
        for (int c = firstCol + 1; c <= lastCol; ++c)
            Put(row, {c, TXlsCell::Blank, 0, 0, Xf(format)});
        FMerges.push_back({row, firstCol, lastCol});
    }

    // An empty text becomes a blank cell that keeps its format; other texts are shared through
    // FSstIndex, so a repeated text reuses its index.
    void WriteText(int row, int col, const QString &text, int format) override
    {
        CheckCell(row, col);
        if (CodePointCount(text) > kMaxCellText)
            throw Exception(QStringLiteral("A cell text holds at most %1 characters").arg(kMaxCellText));
        if (text.isEmpty()) {
            Put(row, {col, TXlsCell::Blank, 0, 0, Xf(format)});
            return;
        }
        auto it = FSstIndex.constFind(text);
        uint32_t index;
        // Inline only when the text is new, the table has reached the limit and the text is short
        // enough; texts already in the table keep referring to it.
        if (it == FSstIndex.constEnd() && FSst.size() >= gSharedStringLimit.load() && text.size() <= kMaxInlineText) {
            // past a million shared strings some readers give up:
            // the cell holds its text itself
            Put(row, {col, TXlsCell::Inline, uint32_t(FInline.size()), 0, Xf(format)});
            FInline.push_back(text);
            return;
        }
        if (it == FSstIndex.constEnd()) {
            index = uint32_t(FSst.size());
            FSstIndex.insert(text, index);
            FSst.push_back(text);
        } else {
            index = it.value();
        }
        // Counts every LABELSST reference, repeats included; WriteSst writes it as the total count
        // in the SST header.
        ++FSstTotal;
        Put(row, {col, TXlsCell::Text, index, 0, Xf(format)});
    }

    void WriteNumber(int row, int col, double value, int format) override
    {
        CheckCell(row, col);
        Put(row, {col, TXlsCell::Number, 0, value, Xf(format)});
    }

    // Writes the globals, then patches BOUNDSHEET with the sheet's byte offset, writes the sheet,
    // and stores the stream as "Workbook" in a compound file written atomically.
    void Save() override
    {
        TBytes stream;
        qsizetype textBytes = 0;
        for (const QString &t : FSst)
            textBytes += 3 + 2 * t.size();
        // A size estimate: about 14 bytes per label cell, 20 per row record, the text bytes, plus
        // 64 KiB for the globals.
        stream.Data.reserve(qsizetype(FSstTotal) * 14 + qsizetype(FRows.size()) * 20 + textBytes + (1 << 16));
        WriteGlobals(stream);
        const qsizetype sheetPos = stream.Size();
        // The offset counts from the start of the stream, where the globals BOF sits, which is
        // where BOUNDSHEET positions count from.
        stream.PatchU32(FBoundSheetPos, uint32_t(sheetPos));
        WriteSheet(stream);
        plat::WriteFileAtomic(FFileName, wbook::CompoundFile(stream.Data, QStringLiteral("Workbook")));
    }

private:
    struct TFont {
        QString Name;
        double Size;
    };
    struct TMerge {
        int Row, First, Last;
    };

    static void CheckCell(int row, int col)
    {
        // Rows and columns are checked against the Xls limits from MaxRows and MaxCols; either
        // failure throws with a hint to use .xlsx.
        if (row < 0 || row >= MaxRows(TWorkBookFormat::Xls))
            throw Exception(QStringLiteral("An Excel 97-2003 sheet holds at most %1 rows; save as .xlsx")
                                .arg(MaxRows(TWorkBookFormat::Xls)));
        if (col < 0 || col >= MaxCols(TWorkBookFormat::Xls))
            throw Exception(QStringLiteral("An Excel 97-2003 sheet holds at most %1 columns; save as .xlsx")
                                .arg(MaxCols(TWorkBookFormat::Xls)));
    }

    unsigned Xf(int format) const
    {
        // Any unknown format number, -1 included, falls back to the default cell XF 15; format k
        // maps to XF 16 + k.
        if (format < 0 || size_t(format) >= FFormats.size())
            return kDefaultXf;
        return kFirstUserXf + unsigned(format);
    }

    void Put(int row, TXlsCell cell)
    {
        // Keeps each row's cells sorted by column with one cell per column: columns 3 and 7 plus 5
        // give 3, 5, 7, and a second write to 5 replaces it. WriteRow and WriteSheet take the
        // column span from the front and back.
        std::vector<TXlsCell> &cells = FRows[row].Cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), cell.Col,
                                   [](const TXlsCell &c, int col) { return c.Col < col; });
        if (it != cells.end() && it->Col == cell.Col)
            *it = cell;
        else
            cells.insert(it, cell);
    }

    // Font records are numbered 0, 1, 2, 3, 5, 6 ...: index 4 does not exist.
    unsigned FontIndex(const QString &name, double size)
    {
        // Vector position i is record i + 4 for i of 1 and up, because records 1 to 3 are copies
        // of the default and 4 is skipped: FFonts[1] is font 5.
        for (size_t i = 0; i < FFonts.size(); ++i)
            if (FFonts[i].Name == name && FFonts[i].Size == size)
                return i == 0 ? 0 : unsigned(i) + 4;
        FFonts.push_back({name, size});
        return unsigned(FFonts.size()) - 1 + 4;
    }

    // A palette index holding the colour: a default entry that has it, else
    // one taken over from the end of the palette.
    unsigned PaletteIndex(QRgb colour)
    {
        // Drops the alpha byte, so only red, green and blue are compared.
        colour &= 0xFFFFFF;
        // Returns the first slot holding the colour as palette index 8 + slot: pure red, slot 2,
        // is index 10.
        for (int i = 0; i < 56; ++i)
            if (FPalette[i] == colour && (i >= FNextCustom || kDefaultPalette[i] == colour))
                return 8 + unsigned(i);
        // All 56 slots already hold custom colours.
        if (FNextCustom <= 0)
            throw Exception(QStringLiteral("Too many fill colours for an Excel 97-2003 workbook"));
        // Custom colours take slots from the end: the first one goes to slot 55, index 63, the
        // next to 54.
        --FNextCustom;
        FPalette[FNextCustom] = colour;
        // Makes WriteGlobals write a PALETTE record.
        FPaletteChanged = true;
        return 8 + unsigned(FNextCustom);
    }

    unsigned NumberFormatId(const QString &code)
    {
        // Index 0 is the built-in General format.
        if (code.isEmpty())
            return 0;
        // Custom codes are numbered from 164 in the order first seen, and a repeated code gets its
        // earlier number.
        for (size_t i = 0; i < FNumFormats.size(); ++i)
            if (FNumFormats[i] == code)
                return 164 + unsigned(i);
        FNumFormats.push_back(code);
        return 164 + unsigned(FNumFormats.size()) - 1;
    }

    void WriteFont(TBytes &out, const TFont &f)
    {
        TBytes b;
        // Font height is in twentieths of a point: size 10 gives 200.
        b.U16(unsigned(std::lround(f.Size * 20))); // twips
        b.U16(0);
        b.U16(0x7FFF); // automatic colour
        b.U16(400);    // normal weight
        b.U16(0);
        b.U8(0);
        b.U8(0);
        b.U8(0);
        b.U8(0);
        const bool high = NeedsHighBytes(f.Name);
        // The name's length is an 8-bit character count.
        b.U8(unsigned(f.Name.size()));
        b.U8(high ? 1 : 0);
        StringChars(b, f.Name, high);
        Record(out, rtFont, b);
    }

    // [MS-XLS] 2.4.353 XF: font, number format, style or cell, alignment,
    // borders and fill.
    void WriteXf(TBytes &out, unsigned font, unsigned numFmt, bool style, const TCellFormat *fmt)
    {
        TBytes b;
        b.U16(font);
        b.U16(numFmt);
        b.U16(style ? 0xFFF5 : 0x0001); // locked; a style's parent is none, a cell's the Normal style
        const bool centre = fmt && fmt->Centre;
        // Horizontal alignment sits in the low bits and vertical in bits 4 to 6: centred gives
        // 0x12, otherwise 0x20.
        b.U8(centre ? (2 | (1 << 4)) : (2 << 4)); // horizontal centre and vertical centre, or general and bottom
        b.U8(0);                                   // rotation
        b.U8(0);                                   // indent, shrink, reading order
        b.U8(style ? 0 : 0xFC);                    // the attributes this cell sets itself
        const bool borders = fmt && fmt->Borders;
        const unsigned line = borders ? 1 : 0; // thin
        const unsigned icv = borders ? kIcvAuto : 0;
        // Four 4-bit line styles followed by two 7-bit colour indexes at bits 16 and 23: with
        // borders 0x20401111, without 0.
        b.U32(line | (line << 4) | (line << 8) | (line << 12) | (icv << 16) | (icv << 23));
        const unsigned fill = fmt && fmt->Fill ? 1 : 0; // solid
        const unsigned fore = fill ? PaletteOf(fmt->Fill) : kIcvAuto;
        // Two more 7-bit border colour indexes, then the fill pattern at bit 26, 1 meaning solid.
        b.U32(icv | (icv << 7) | (fill << 26));
        // The fill's foreground colour sits in the low 7 bits, and the automatic background, 65,
        // in the next field.
        b.U16(fore | ((kIcvAuto + 1) << 7)); // background: the automatic window background
        Record(out, rtXF, b);
    }

    // A read-only lookup used while writing: custom slots are searched first, then the whole
    // palette, and the automatic colour is returned when nothing matches.
    unsigned PaletteOf(QRgb colour) const
    {
        colour &= 0xFFFFFF;
        for (int i = FNextCustom; i < 56; ++i)
            if (FPalette[i] == colour)
                return 8 + unsigned(i);
        for (int i = 0; i < 56; ++i)
            if (FPalette[i] == colour)
                return 8 + unsigned(i);
        return kIcvAuto;
    }

    // The record order fixes the numbering: fonts before XFs, XF 0 to 14 styles, 15 the default
    // cell, 16 onward the added formats, then STYLE, PALETTE, BOUNDSHEET, SST and EOF.
    void WriteGlobals(TBytes &out)
    {
        Bof(out, 0x0005);
        {
            TBytes b;
            b.U16(1200); // UTF-16
            Record(out, rtCodePage, b);
        }
        {
            TBytes b;
            b.U16(0);
            b.U16(0);
            b.U16(0x3A5C);
            b.U16(0x2328);
            b.U16(0x0038);
            b.U16(0);
            b.U16(0);
            b.U16(1);
            b.U16(0x0258);
            Record(out, rtWindow1, b);
        }
        // Four copies of the default font fill records 0 to 3.
        for (int i = 0; i < 4; ++i)
            WriteFont(out, FFonts[0]);
        for (size_t i = 1; i < FFonts.size(); ++i)
            WriteFont(out, FFonts[i]);
        // Each FORMAT record: the format number, a 16-bit character count, the option byte, then
        // the characters.
        for (size_t i = 0; i < FNumFormats.size(); ++i) {
            TBytes b;
            b.U16(164 + unsigned(i));
            const QString &code = FNumFormats[i];
            const bool high = NeedsHighBytes(code);
            b.U16(unsigned(code.size()));
            b.U8(high ? 1 : 0);
            StringChars(b, code, high);
            Record(out, rtFormat, b);
        }
        // fifteen style formats, the default cell format, then ours
        for (unsigned i = 0; i < 15; ++i)
            WriteXf(out, 0, 0, true, nullptr);
        WriteXf(out, 0, 0, false, nullptr);
        // FontIndex and NumberFormatId only find entries here, since AddFormat registered them;
        // nothing new is appended after the fonts and formats are written.
        for (const TCellFormat &f : FFormats)
            WriteXf(out, FontIndex(f.FontName, f.FontSize), NumberFormatId(f.NumberFormat), false, &f);
        {
            TBytes b;
            // 0x8000 marks a built-in style, pointing at XF 0.
            b.U16(0x8000); // built-in style on format 0
            b.U8(0);       // Normal
            b.U8(0xFF);
            Record(out, rtStyle, b);
        }
        // A PALETTE record only when a custom colour was added: 56 entries of red, green, blue and
        // a zero byte.
        if (FPaletteChanged) {
            TBytes b;
            b.U16(56);
            for (QRgb c : FPalette) {
                b.U8(qRed(c));
                b.U8(qGreen(c));
                b.U8(qBlue(c));
                b.U8(0);
            }
            Record(out, rtPalette, b);
        }
        {
            TBytes b;
            // The position field sits just after the 4-byte record header; Save patches it once
            // the sheet's offset is known.
            FBoundSheetPos = out.Size() + 4;
            b.U32(0); // the sheet's position, patched
            b.U8(0);  // visible
            b.U8(0);  // worksheet
            const bool high = NeedsHighBytes(FSheetName);
            b.U8(unsigned(FSheetName.size()));
            b.U8(high ? 1 : 0);
            StringChars(b, FSheetName, high);
            Record(out, rtBoundSheet, b);
        }
        // Written even when no string was stored, with zero counts.
        WriteSst(out);
        Record(out, rtEOF, TBytes());
    }

    // The shared strings in an SST record and its CONTINUE records, a string's
    // characters split over records with the option byte repeated; EXTSST
    // points at every dsst-th string.
    void WriteSst(TBytes &out)
    {
        const uint32_t unique = uint32_t(FSst.size());
        // Strings per EXTSST bucket, at least 8: 2000 strings give 2000 / 128 + 1 = 16. Because
        // unique is then below 128 * dsst, there are at most 128 buckets.
        const uint32_t dsst = std::max<uint32_t>(8, unique / 128 + 1);
        struct TBucket {
            uint32_t Pos;
            unsigned Offset;
        };
        std::vector<TBucket> buckets;
        // Offset of the current record's header; its length field at recStart + 2 is patched when
        // the record is closed.
        qsizetype recStart = out.Size();
        out.U16(rtSST);
        out.U16(0);
        out.U32(FSstTotal);
        out.U32(unique);
        // Data bytes in the current record so far, its header excluded.
        auto used = [&] { return int(out.Size() - recStart - 4); };
        // Closes the current record by patching its length and opens a CONTINUE record with a
        // placeholder length.
        auto next = [&] {
            out.PatchU16(recStart + 2, unsigned(used()));
            recStart = out.Size();
            out.U16(rtContinue);
            out.U16(0);
        };
        for (uint32_t i = 0; i < unique; ++i) {
            const QString &s = FSst[i];
            const bool high = NeedsHighBytes(s);
            const int charBytes = high ? 2 : 1;
            // The 3-byte string header and at least one character must fit, so a header never ends
            // a record by itself.
            if (used() + 3 + charBytes > kMaxRecordData)
                next();
            // A bucket holds the string header's offset in the stream and its offset within the
            // current record, counted from that record's header.
            if (i % dsst == 0)
                buckets.push_back({uint32_t(out.Size()), unsigned(out.Size() - recStart)});
            // The count is in UTF-16 code units.
            out.U16(unsigned(s.size()));
            out.U8(high ? 1 : 0);
            qsizetype done = 0;
            while (done < s.size()) {
                // Characters that still fit; integer division keeps two-byte characters whole, so
                // 8220 bytes used with two-byte characters leaves room for 2.
                const qsizetype room = (kMaxRecordData - used()) / charBytes;
                const qsizetype n = std::min(room, s.size() - done);
                StringChars(out, QStringView(s).mid(done, n), high);
                done += n;
                if (done < s.size()) {
                    next();
                    // A string continued in a new record starts it with the option byte again.
                    out.U8(high ? 1 : 0);
                }
            }
        }
        // Closes the last SST or CONTINUE record.
        out.PatchU16(recStart + 2, unsigned(used()));
        TBytes ext;
        ext.U16(dsst);
        for (const TBucket &bk : buckets) {
            ext.U32(bk.Pos);
            ext.U16(bk.Offset);
            ext.U16(0);
        }
        Record(out, rtExtSST, ext);
    }

    void WriteSheet(TBytes &out)
    {
        Bof(out, 0x0010);
        // Bounds over the rows that have cells; FRows is ordered, so the first such row is the
        // lowest.
        int firstRow = -1, lastRow = -1, firstCol = 0x7FFFFFFF, lastCol = -1;
        for (const auto &[r, row] : FRows) {
            if (row.Cells.empty())
                continue;
            if (firstRow < 0)
                firstRow = r;
            lastRow = std::max(lastRow, r);
            firstCol = std::min(firstCol, row.Cells.front().Col);
            lastCol = std::max(lastCol, row.Cells.back().Col);
        }
        {
            TBytes b;
            const bool any = lastRow >= 0;
            b.U32(any ? uint32_t(firstRow) : 0);
            // DIMENSIONS stores the last row and column as one past the last used; an empty sheet
            // writes all zeros.
            b.U32(any ? uint32_t(lastRow + 1) : 0);
            b.U16(any ? unsigned(firstCol) : 0);
            b.U16(any ? unsigned(lastCol + 1) : 0);
            b.U16(0);
            Record(out, rtDimensions, b);
        }
        {
            TBytes b;
            b.U16(0);
            b.U16(255); // 12.75 points
            Record(out, rtDefaultRowHeight, b);
        }
        // One COLINFO per column set; width is in 1/256 of a character, so 12.5 gives 3200,
        // clamped to 16 bits.
        for (const auto &[col, width] : FColWidths) {
            TBytes b;
            b.U16(unsigned(col));
            b.U16(unsigned(col));
            b.U16(unsigned(std::clamp<long>(std::lround(width * 256), 0, 0xFFFF)));
            b.U16(kDefaultXf);
            b.U16(0);
            b.U16(0);
            Record(out, rtColInfo, b);
        }
        // rows in blocks of 32: the block's ROW records, then its cells
        auto it = FRows.begin();
        while (it != FRows.end()) {
            // Rows share a block when they lie in the same 32-row band: rows 5, 40 and 63 give
            // block 0 to 31 with row 5, and block 32 to 63 with 40 and 63.
            const int blockEnd = (it->first / 32 + 1) * 32;
            auto stop = it;
            for (; stop != FRows.end() && stop->first < blockEnd; ++stop)
                WriteRow(out, stop->first, stop->second);
            for (; it != stop; ++it)
                for (const TXlsCell &c : it->second.Cells)
                    WriteCell(out, it->first, c);
        }
        {
            TBytes b;
            b.U16(0x06B6); // gridlines, headings, zeros, default colours, outline symbols, selected tab
            b.U16(0);
            b.U16(0);
            b.U32(kIcvAuto);
            b.U16(0);
            b.U16(0);
            b.U32(0);
            Record(out, rtWindow2, b);
        }
        // At most 1026 ranges per MERGECELLS record: 2 + 1026 * 8 = 8210 bytes, within
        // kMaxRecordData.
        for (size_t i = 0; i < FMerges.size(); i += 1026) {
            TBytes b;
            const size_t n = std::min<size_t>(1026, FMerges.size() - i);
            b.U16(unsigned(n));
            for (size_t k = i; k < i + n; ++k) {
                // Each merge spans one row, so the first and last row are the same.
                b.U16(unsigned(FMerges[k].Row));
                b.U16(unsigned(FMerges[k].Row));
                b.U16(unsigned(FMerges[k].First));
                b.U16(unsigned(FMerges[k].Last));
            }
            Record(out, rtMergeCells, b);
        }
        Record(out, rtEOF, TBytes());
    }

    void WriteRow(TBytes &out, int r, const TXlsRow &row)
    {
        TBytes b;
        b.U16(unsigned(r));
        // The column span comes from the sorted cells, its end one past the last column; a row
        // with no cells gives 0 to 0.
        b.U16(row.Cells.empty() ? 0 : unsigned(row.Cells.front().Col));
        b.U16(row.Cells.empty() ? 0 : unsigned(row.Cells.back().Col + 1));
        const bool custom = row.Height >= 0;
        // A custom height is in twips, 15 points giving 300, clamped to 8192; otherwise 255, as in
        // DEFAULTROWHEIGHT.
        b.U16(custom ? unsigned(std::clamp<long>(std::lround(row.Height * 20), 0, 8192)) : 255);
        b.U16(0);
        b.U16(0);
        // 0x0040 is set only for a custom height.
        b.U16(0x0100 | (custom ? 0x0040 : 0));
        b.U16(kDefaultXf);
        Record(out, rtRow, b);
    }

    // A cell record written straight into the stream.
    void WriteCell(TBytes &out, int r, const TXlsCell &c) const
    {
        // Writes the record header with len as the data length, then row, column and XF, which
        // take 6 of those bytes.
        auto head = [&](unsigned type, unsigned len) {
            out.U16(type);
            out.U16(len);
            out.U16(unsigned(r));
            out.U16(unsigned(c.Col));
            out.U16(c.Xf);
        };
        switch (c.Kind) {
        case TXlsCell::Text:
            // 6 bytes of cell header plus the 4-byte string index.
            head(rtLabelSst, 10);
            out.U32(c.Sst);
            break;
        case TXlsCell::Number:
            // 6 bytes of cell header plus the 8-byte double.
            head(rtNumber, 14);
            out.F64(c.Value);
            break;
        case TXlsCell::Blank:
            head(rtBlank, 6);
            break;
        case TXlsCell::Inline: {
            const QString &text = FInline[c.Sst];
            const bool high = NeedsHighBytes(text);
            // 6 bytes of cell header, a 2-byte count and the option byte, then the characters;
            // kMaxInlineText keeps this to at most 8009 bytes.
            head(rtLabel, unsigned(9 + text.size() * (high ? 2 : 1)));
            out.U16(unsigned(text.size()));
            out.U8(high ? 1 : 0);
            StringChars(out, text, high);
            break;
        }
        }
    }

    QString FFileName, FSheetName;
    std::vector<TCellFormat> FFormats;
    std::vector<TFont> FFonts;
    std::vector<QString> FNumFormats;
    QRgb FPalette[56];
    // Lowest palette slot taken by a custom colour; 56 means none, and it only decreases.
    int FNextCustom = 56;
    bool FPaletteChanged = false;
    std::map<int, double> FColWidths;
    // Rows by number; an entry may have a height and no cells.
    std::map<int, TXlsRow> FRows;
    std::vector<TMerge> FMerges;
    // Maps each shared text to its position in FSst.
    QHash<QString, uint32_t> FSstIndex;
    std::vector<QString> FSst;
    // Inline texts, indexed by the Sst field of Inline cells.
    std::vector<QString> FInline;
    uint32_t FSstTotal = 0;
    // Offset of the BOUNDSHEET position field that Save patches.
    qsizetype FBoundSheetPos = 0;
};

} // namespace

// [MS-CFB]: version 3, 512-byte sectors; the stream, its directory
// sector, the FAT sectors and (past 109 FAT sectors) DIFAT sectors.
QByteArray wbook::CompoundFile(QByteArray stream, const QString &streamName)
{
    // Special FAT entries: free, end of chain, a FAT sector, a DIFAT sector.
    constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
    // a stream below the 4096-byte cut-off would belong in the mini stream:
    // records end at their EOF, so zeros after it pad the stream to the cut-off
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // The size stored in the directory is the length after the 4096-byte padding but before
    // rounding up to whole sectors: 5000 bytes gives 10 sectors, padded to 5120.
    const uint32_t streamSize = uint32_t(stream.size());
    const uint32_t streamSectors = uint32_t((stream.size() + 511) / 512);
    stream.append(QByteArray(qsizetype(streamSectors) * 512 - stream.size(), '\0'));
    // Repeated until stable, because the FAT must also list its own sectors and the DIFAT's. Each
    // FAT sector holds 128 entries, the header lists 109 FAT sectors, and each DIFAT sector lists
    // 127 more. Ten stream sectors give a total of 12 and one FAT sector.
    uint32_t fat = 1, difat = 0;
    for (;;) {
        const uint32_t total = streamSectors + 1 + fat + difat;
        const uint32_t needFat = (total + 127) / 128;
        const uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    // Sector layout: the stream in sectors 0 to n-1, the directory in n, then the FAT sectors and
    // the DIFAT sectors.
    const uint32_t dirSector = streamSectors;
    const uint32_t firstFat = dirSector + 1;
    const uint32_t firstDifat = firstFat + fat;
    std::vector<uint32_t> table(size_t(fat) * 128, kFree);
    // The stream's chain runs through consecutive sectors and ends at its last one.
    for (uint32_t i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? i + 1 : kEnd;
    table[dirSector] = kEnd;
    for (uint32_t i = 0; i < fat; ++i)
        table[firstFat + i] = kFatSect;
    for (uint32_t i = 0; i < difat; ++i)
        table[firstDifat + i] = kDifSect;

    TBytes header;
    // The compound file signature.
    header.Data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.Zeros(16);   // class id
    header.U16(0x003E); // minor version
    header.U16(0x0003); // major version
    header.U16(0xFFFE); // little-endian
    header.U16(9);      // 512-byte sectors
    header.U16(6);      // 64-byte mini sectors
    header.Zeros(6);
    header.U32(0); // directory sectors (version 3)
    header.U32(fat);
    header.U32(dirSector);
    header.U32(0);    // transactions
    header.U32(4096); // mini stream cut-off
    header.U32(kEnd); // no mini FAT
    header.U32(0);
    // First DIFAT sector, or end of chain when there is none.
    header.U32(difat ? firstDifat : kEnd);
    header.U32(difat);
    // The header lists the first 109 FAT sector locations; unused slots are free.
    for (uint32_t i = 0; i < 109; ++i)
        header.U32(i < fat ? firstFat + i : kFree);

    TBytes dir;
    // A 128-byte directory entry: the name in UTF-16 with its terminator, which must fit in 64
    // bytes, its byte length including the terminator, type, colour, siblings, child, start sector
    // and size.
    auto entry = [&](const QString &name, unsigned type, uint32_t child, uint32_t start, uint32_t size) {
        const qsizetype at = dir.Size();
        for (QChar c : name)
            dir.U16(c.unicode());
        dir.U16(0);
        dir.Zeros(int(64 - (dir.Size() - at)));
        dir.U16(name.isEmpty() ? 0 : unsigned(name.size() + 1) * 2);
        dir.U8(type);
        dir.U8(1); // black
        dir.U32(kFree); // left sibling
        dir.U32(kFree); // right sibling
        dir.U32(child);
        dir.Zeros(16 + 4 + 16); // class id, state bits, creation and modification times
        dir.U32(start);
        dir.U32(size);
        dir.U32(0);
    };
    // The root (type 5) has the stream entry, index 1, as its only child and no mini stream, so
    // its start is end of chain.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    // The stream entry (type 2) starts at sector 0.
    entry(streamName, 2, kFree, 0, streamSize);
    // Two empty entries fill the 512-byte directory sector, four entries of 128 bytes.
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    QByteArray file;
    // The 512-byte header is not a sector, so stream sector 0 starts right after it, followed by
    // the directory, FAT and DIFAT sectors in sector order.
    file.reserve(512 + stream.size() + 512 * qsizetype(1 + fat + difat));
    file.append(header.Data);
    file.append(stream);
    file.append(dir.Data);
    TBytes fatBytes;
    for (uint32_t v : table)
        fatBytes.U32(v);
    file.append(fatBytes.Data);
    TBytes difatBytes;
    // Each DIFAT sector lists 127 FAT locations after the header's 109, then the next DIFAT
    // sector, or end of chain for the last.
    for (uint32_t d = 0; d < difat; ++d) {
        for (uint32_t k = 0; k < 127; ++k) {
            const uint32_t index = 109 + d * 127 + k;
            difatBytes.U32(index < fat ? firstFat + index : kFree);
        }
        difatBytes.U32(d + 1 < difat ? firstDifat + d + 1 : kEnd);
    }
    file.append(difatBytes.Data);
    return file;
}

// A count of zero restores the 2^20 default.
void SetXlsSharedStringLimit(size_t count) { gSharedStringLimit.store(count > 0 ? count : kMaxSharedStrings); }

std::unique_ptr<TWorkBookWriter> wbook::CreateXlsWriter(const QString &fileName, const QString &sheetName)
{
    return std::make_unique<TXlsWriter>(fileName, sheetName);
}
