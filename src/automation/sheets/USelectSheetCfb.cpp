// The workbook stream of an Excel 97-2003 file taken out of its compound file
// by a reader of ours that checks every sector chain, and its records walked
// and their texts' lengths checked, so the record reader only ever reads
// records that hold what they claim ("[MS-CFB]", "[MS-XLS]").
#include "automation/sheets/USelectSheetInternal.h"

#include <QtEndian>
#include <cstring>
#include <vector>

namespace {

// Sector numbers above this value are markers in the compound file format, never real sectors, so
// the DIFAT walk and Chain reject them before they are used as an index or an offset.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
// Chain's loop ends when the next sector number read from the table is this value.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// Chain uses this only to choose the error message for a chain that reaches a free sector.
constexpr uint32_t kFreeSect = 0xFFFFFFFF;

// The constructor does all the parsing: header, FAT, then directory. Stream then reads one
// directory entry's bytes through the FAT or the mini FAT. The reader keeps only a reference to
// the file bytes, so the QByteArray must outlive it.
class TCfbReader {
public:
    // Each step needs the one before it: the sector size gives FSectorCount, the count bounds the
    // FAT sector list, the FAT gives the directory chain, and the directory's first entry gives
    // the mini stream.
    explicit TCfbReader(const QByteArray &file) : FFile(file)
    {
        // The header fills the first 512 bytes, so the reads below at fixed offsets up to 0x4C + 4
        // * 108 stay inside a file that passed this test.
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw wbook::Damaged(QStringLiteral("no compound file header"));
        // U16 has no bounds check of its own; every header field it reads lies inside the 512
        // bytes tested above.
        if (U16(0x1C) != 0xFFFE)
            throw wbook::Damaged(QStringLiteral("invalid byte order"));
        // The header stores the sector size as a power of two: 9 gives 512-byte sectors and 12
        // gives 4096-byte ones. Any other value is rejected.
        const unsigned shift = U16(0x1E);
        if (shift != 9 && shift != 12)
            throw wbook::Damaged(QStringLiteral("invalid sector size"));
        FSectorSize = 1u << shift;
        if (U16(0x20) != 6)
            throw wbook::Damaged(QStringLiteral("invalid mini sector size"));
        // Sector s starts at (s + 1) * FSectorSize, because the header takes the first
        // sector-sized block. For example, a 5120-byte file with 512-byte sectors has (5120 - 512)
        // / 512 = 9 sectors, numbered 0 to 8. A partial sector at the end is not counted.
        FSectorCount = file.size() > FSectorSize ? uint32_t((file.size() - FSectorSize) / FSectorSize) : 0;
        // Streams whose size is below this cutoff are read from the mini stream in Stream.
        FMiniCutoff = U32(0x38);

        // the FAT sectors: 109 in the header, the rest in the DIFAT chain
        std::vector<uint32_t> fatSectors;
        const uint32_t numFat = U32(0x2C);
        // Limiting the FAT sector count to the sector count bounds the loops below before anything
        // is allocated for them.
        if (numFat > FSectorCount + 1)
            throw wbook::Damaged(QStringLiteral("invalid sector table size"));
        // The header holds up to 109 FAT sector numbers from offset 0x4C. Only as many as numFat
        // asks for are taken.
        for (uint32_t i = 0; i < 109 && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(U32(0x4C + 4 * i));
        uint32_t difat = U32(0x44);
        // More DIFAT steps than there are sectors in the file can only mean a loop, so the walk
        // raises.
        for (uint32_t steps = 0; fatSectors.size() < numFat; ++steps) {
            if (difat > kMaxRegSect || difat >= FSectorCount || steps > FSectorCount)
                throw wbook::Damaged(QStringLiteral("invalid sector table chain"));
            const qsizetype at = SectorOffset(difat);
            // Each DIFAT sector holds sector numbers in all but its last 4 bytes, which link to
            // the next DIFAT sector. With 512-byte sectors that is 127 numbers.
            const uint32_t per = FSectorSize / 4 - 1;
            for (uint32_t k = 0; k < per && fatSectors.size() < numFat; ++k)
                fatSectors.push_back(U32(at + 4 * k));
            difat = U32(at + 4 * per);
        }
        // Each FAT sector adds FSectorSize / 4 entries, for example 128 entries for a 512-byte
        // sector.
        FFat.reserve(fatSectors.size() * (FSectorSize / 4));
        for (uint32_t s : fatSectors) {
            // SectorOffset does no check of its own, so each FAT sector number is tested against
            // the sector count here.
            if (s >= FSectorCount)
                throw wbook::Damaged(QStringLiteral("invalid sector table"));
            const qsizetype at = SectorOffset(s);
            for (uint32_t k = 0; k < FSectorSize / 4; ++k)
                FFat.push_back(U32(at + 4 * k));
        }

        // The directory's length is not known, so the whole chain is read (size -1). Each 128
        // bytes of it is one entry.
        const QByteArray dir = Chain(U32(0x30), -1, FFat, [this](uint32_t s) { return Sector(s); });
        // Any bytes after the last whole 128-byte entry are ignored.
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            TEntry e;
            // The name field has 64 bytes of UTF-16 and this count is in bytes, so a count above
            // 64 or an odd count cannot describe it.
            const unsigned nameBytes = qFromLittleEndian<quint16>(dir.constData() + at + 64);
            if (nameBytes > 64 || nameBytes % 2)
                throw wbook::Damaged(QStringLiteral("invalid directory entry"));
            // The name ends at the first zero character, even when the byte count is larger.
            for (unsigned i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = qFromLittleEndian<quint16>(dir.constData() + at + i);
                if (c == 0)
                    break;
                e.Name += QChar(c);
            }
            // Type 5 is required of the first entry below, and ReadXlsStream looks only at entries
            // of type 2.
            e.Type = uchar(dir.at(at + 66));
            e.Start = qFromLittleEndian<quint32>(dir.constData() + at + 116);
            // Only the low 32 bits of the size field are read.
            e.Size = qFromLittleEndian<quint32>(dir.constData() + at + 120);
            FEntries.push_back(e);
        }
        // Stream reads the mini stream through this first entry, so it has to exist and be the
        // root.
        if (FEntries.empty() || FEntries.front().Type != 5)
            throw wbook::Damaged(QStringLiteral("no root directory entry"));
    }

    struct TEntry {
        QString Name;
        unsigned Type = 0;
        uint32_t Start = 0, Size = 0;
    };
    const std::vector<TEntry> &Entries() const { return FEntries; }

    // The size chooses the table. With a cutoff of 4096, a 5000-byte stream is read from regular
    // sectors through the FAT, while a 4000-byte stream is read in 64-byte mini sectors through
    // the mini FAT.
    QByteArray Stream(const TEntry &e)
    {
        if (e.Size >= FMiniCutoff)
            return Chain(e.Start, e.Size, FFat, [this](uint32_t s) { return Sector(s); });
        // a small stream lives in the mini stream, in 64-byte sectors
        const TEntry &root = FEntries.front();
        // The mini stream is the root entry's own chain, read through the regular FAT.
        const QByteArray mini = Chain(root.Start, root.Size, FFat, [this](uint32_t s) { return Sector(s); });
        // The mini FAT's first sector number is at header offset 0x3C. Its whole chain is read,
        // and each 4 bytes become one table entry; leftover bytes are dropped.
        const QByteArray miniFatBytes = Chain(U32(0x3C), -1, FFat, [this](uint32_t s) { return Sector(s); });
        std::vector<uint32_t> miniFat(size_t(miniFatBytes.size() / 4));
        for (size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = qFromLittleEndian<quint32>(miniFatBytes.constData() + 4 * i);
        // The lambda captures mini by reference, which holds because Chain calls it only before
        // this statement returns.
        return Chain(e.Start, e.Size, miniFat, [&mini](uint32_t s) {
            // Chain has already rejected numbers above kMaxRegSect, so s + 1 cannot wrap. A mini
            // sector reaching past the mini stream raises instead of slicing beyond it.
            if (qsizetype(s + 1) * 64 > mini.size())
                throw wbook::Damaged(QStringLiteral("invalid mini sector"));
            return QByteArrayView(mini).sliced(qsizetype(s) * 64, 64);
        });
    }

private:
    unsigned U16(qsizetype at) const { return qFromLittleEndian<quint16>(FFile.constData() + at); }
    // Unlike U16, U32 reads offsets taken from file data, such as DIFAT and FAT sector positions,
    // so it checks them against the file size.
    uint32_t U32(qsizetype at) const
    {
        if (at + 4 > FFile.size())
            throw wbook::Damaged(QStringLiteral("the file ends too early"));
        return qFromLittleEndian<quint32>(FFile.constData() + at);
    }
    // Sector s begins after the header's block. For example, sector 0 of a 512-byte-sector file
    // starts at 512 and sector 3 at 2048.
    qsizetype SectorOffset(uint32_t s) const { return qsizetype(s + 1) * FSectorSize; }
    QByteArrayView Sector(uint32_t s) const
    {
        // This catches sector numbers that are inside the table but beyond the file's end.
        if (s >= FSectorCount)
            throw wbook::Damaged(QStringLiteral("a sector past the end of the file"));
        return QByteArrayView(FFile).sliced(SectorOffset(s), FSectorSize);
    }

    // The bytes of a chain of sectors, size bytes of it (all of it for -1);
    // a chain that leaves the table, loops or ends too early raises.
    template <class F>
    static QByteArray Chain(uint32_t start, int64_t size, const std::vector<uint32_t> &table, F sector)
    {
        // Chain collects whole sectors and trims the result to the requested size at the end.
        QByteArray out;
        if (size >= 0)
            out.reserve(qsizetype(size));
        uint32_t s = start;
        // More steps than the table has entries means the chain revisits a sector, so the check
        // below raises instead of looping forever.
        for (size_t steps = 0; s != kEndOfChain; ++steps) {
            // When the size is known, reading stops once enough bytes are collected, even if the
            // chain goes on.
            if (size >= 0 && out.size() >= size)
                break;
            // Each number is checked against the marker range and the table size before it is used
            // as an index into table or passed to sector.
            if (s > kMaxRegSect || s >= table.size() || steps > table.size())
                throw wbook::Damaged(s == kFreeSect ? QStringLiteral("a chain runs into a free sector")
                                                    : QStringLiteral("invalid sector chain"));
            out.append(sector(s));
            s = table[s];
        }
        // Only the last sector can carry extra bytes. For example, a 1000-byte stream in 512-byte
        // sectors collects 1024 bytes and is cut to 1000; a chain that ends after one sector gives
        // 512 bytes and raises.
        if (size >= 0) {
            if (out.size() < size)
                throw wbook::Damaged(QStringLiteral("a stream is shorter than its size"));
            out.truncate(qsizetype(size));
        }
        return out;
    }

    // This is a reference, not a copy, so the caller's buffer must outlive the reader.
    const QByteArray &FFile;
    // These defaults are overwritten by the constructor before any use.
    uint32_t FSectorSize = 512;
    uint32_t FSectorCount = 0;
    uint32_t FMiniCutoff = 4096;
    std::vector<uint32_t> FFat;
    std::vector<TEntry> FEntries;
};

// ---- records ---------------------------------------------------------------------------

class TRecordCheck {
public:
    // FData is a reference, so the stream must outlive this check object.
    explicit TRecordCheck(const QByteArray &stream) : FData(stream) {}

    // Run walks 4-byte record headers (type, then length). It takes the BIFF version from the
    // first record, skips zero padding, and hands every other record to Check in stream order.
    void Run()
    {
        const qsizetype n = FData.size();
        qsizetype pos = 0;
        bool first = true;
        // Fewer than 4 bytes left after the last record are ignored.
        while (pos + 4 <= n) {
            const unsigned type = U16(pos);
            const unsigned len = U16(pos + 2);
            // A record must lie wholly inside the stream before Check or the length rules below
            // look at its data.
            if (pos + 4 + len > n)
                throw Bad(QStringLiteral("a record runs past the end of the stream"));
            // 8224 bytes is the longest record data the checks below accept.
            if (len > 8224)
                throw Bad(QStringLiteral("a record is too long"));
            const char *d = FData.constData() + pos + 4;
            if (first) {
                // A low byte of 0x09 accepts the BOF record types of every BIFF version.
                if ((type & 0xFF) != 0x09)
                    throw Bad(QStringLiteral("the stream does not begin with a BOF record"));
                // Only a BOF of type 0x0809 with version word 0x0600 switches on the BIFF8 rules.
                // Otherwise the older lengths and 8-bit strings apply for the rest of the stream.
                FBiff8 = type == 0x0809 && len >= 2 && qFromLittleEndian<quint16>(d) == 0x0600;
                first = false;
            }
            // An empty record of type 0 is skipped and not checked, so trailing zero padding is
            // allowed.
            if (type == 0x0000 && len == 0) { // padding after the last record
                pos += 4;
                continue;
            }
            Check(type, d, len, pos);
            pos += 4 + len;
        }
        // first is still true only if the stream holds no whole record header.
        if (first)
            throw Bad(QStringLiteral("an empty workbook stream"));
    }

private:
    // This has no bounds check; callers pass offsets inside a record whose length was already
    // checked.
    unsigned U16(qsizetype at) const { return qFromLittleEndian<quint16>(FData.constData() + at); }
    static unsigned U16(const char *p) { return qFromLittleEndian<quint16>(p); }
    static Exception Bad(const QString &detail) { return wbook::Damaged(detail); }

    // Need runs before any field is read, so the fixed offsets used afterwards stay inside the
    // record.
    static void Need(unsigned len, unsigned need, const char *what)
    {
        if (len < need)
            throw Bad(QStringLiteral("a %1 record is too short").arg(QLatin1String(what)));
    }

    // A BIFF8 string at p with a length field of lenBytes (1 or 2): whether
    // its header, characters, rich-text runs and extension fit in avail bytes.
    static bool StringFits(const char *p, unsigned avail, unsigned lenBytes)
    {
        // The smallest string is its length field plus the option byte.
        if (avail < lenBytes + 1)
            return false;
        const unsigned cch = lenBytes == 1 ? uchar(p[0]) : U16(p);
        const uchar flags = uchar(p[lenBytes]);
        uint64_t need = lenBytes + 1;
        unsigned runs = 0;
        uint32_t ext = 0;
        // Option bit 0x08 adds a 2-byte count of rich-text runs, and bit 0x04 adds a 4-byte
        // extension size. Each field is checked before it is read.
        if (flags & 0x08) {
            if (avail < need + 2)
                return false;
            runs = U16(p + need);
            need += 2;
        }
        if (flags & 0x04) {
            if (avail < need + 4)
                return false;
            ext = qFromLittleEndian<quint32>(p + need);
            need += 4;
        }
        // The sum is 64-bit so large counts cannot wrap. For example, with a 2-byte length, cch 5
        // and bit 0x01 (2-byte characters) and no runs, need is 2 + 1 + 10 = 13.
        need += uint64_t(cch) * ((flags & 0x01) ? 2 : 1) + uint64_t(runs) * 4 + ext;
        return need <= avail;
    }

    // An 8-bit string of older files: a length field, then the bytes.
    static bool ByteStringFits(const char *p, unsigned avail, unsigned lenBytes)
    {
        if (avail < lenBytes)
            return false;
        const unsigned cch = lenBytes == 1 ? uchar(p[0]) : U16(p);
        // With a 1-byte length of 20, a string needs 21 bytes.
        return lenBytes + cch <= avail;
    }

    void String(const char *p, unsigned avail, unsigned lenBytes, const char *what) const
    {
        // FBiff8 decides the string layout, so this depends on the first BOF seen by Run.
        if (!(FBiff8 ? StringFits(p, avail, lenBytes) : ByteStringFits(p, avail, lenBytes)))
            throw Bad(QStringLiteral("a text of a %1 record is longer than the record").arg(QLatin1String(what)));
    }

    // A cell at row r, columns c0 ... c1 with format xf must lie inside its
    // sheet's DIMENSIONS and name a format there is.
    void Cell(const char *d, unsigned c1Offset, bool hasXf)
    {
        // Because each BOF clears FDims, every sheet substream needs its own DIMENSIONS record
        // before its cells.
        if (!FDims)
            throw Bad(QStringLiteral("a cell before its sheet's dimensions"));
        // A c1Offset of 0 means a single cell. The MUL records pass the offset of their
        // last-column field instead.
        const unsigned r = U16(d), c0 = U16(d + 2), c1 = c1Offset ? U16(d + c1Offset) : c0;
        // FRows and FCols act as exclusive limits. With 10 rows, rows 0 to 9 pass.
        if (r >= FRows || c0 > c1 || c1 >= FCols)
            throw Bad(QStringLiteral("a cell outside its sheet's dimensions"));
        // FXfCount counts XF records across the whole stream and is never reset by BOF, so it
        // includes the formats of the globals.
        if (hasXf && U16(d + 4) >= FXfCount)
            throw Bad(QStringLiteral("a cell of a format that is not there"));
    }

    // The first switch updates state (a new substream, the XF count, the dimensions). The second
    // checks lengths and texts, so a DIMENSIONS record takes effect before any later cell is
    // checked against it.
    void Check(unsigned type, const char *d, unsigned len, qsizetype pos)
    {
        switch (type) {
        case 0x0809: // BOF: a new substream has no dimensions yet
            FDims = false;
            break;
        case 0x00E0: // XF of BIFF5 and 8, and of BIFF2 to 4
        case 0x0043:
        case 0x0243:
        case 0x0443:
            ++FXfCount;
            break;
        case 0x0200: { // DIMENSIONS
            Need(len, FBiff8 ? 14 : 10, "DIMENSIONS");
            // BIFF8 stores the row limit as 32 bits at offset 4 and the column limit at offset 10;
            // older files use 16 bits at offset 2 and offset 6.
            const uint32_t rows = FBiff8 ? qFromLittleEndian<quint32>(d + 4) : U16(d + 2);
            const unsigned cols = U16(d + (FBiff8 ? 10 : 6));
            if (rows > (FBiff8 ? 65536u : 16384u) || cols > 256)
                throw Bad(QStringLiteral("invalid sheet dimensions"));
            FRows = rows;
            FCols = cols;
            FDims = true;
            break;
        }
        default:
            break;
        }
        switch (type) {
        case 0x002F: // FILEPASS
            throw wbook::Encrypted();
        case 0x0085: // BOUNDSHEET
            // The sheet name starts at offset 6 with a 1-byte length. BIFF8 also needs an option
            // byte, hence the minimum of 8 instead of 7.
            Need(len, FBiff8 ? 8 : 7, "sheet");
            String(d + 6, len - 6, 1, "sheet");
            break;
        case 0x041E: // FORMAT
            // Only BIFF8 FORMAT records have their text checked here.
            if (FBiff8) {
                Need(len, 5, "format");
                String(d + 2, len - 2, 2, "format");
            }
            break;
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            // The text follows the row, column and XF fields at offset 6 and has a 2-byte length.
            Need(len, FBiff8 ? 9 : 8, "label");
            String(d + 6, len - 6, 2, "label");
            Cell(d, 0, true);
            break;
        case 0x0207: // STRING
            Need(len, FBiff8 ? 3 : 2, "string");
            // The whole record is the string.
            String(d, len, 2, "string");
            break;
        case 0x00FC: // SST
            // pos is passed so that CheckSst can reach the CONTINUE records after the SST record.
            CheckSst(pos);
            break;
        case 0x00FD:
            Need(len, 10, "LABELSST");
            Cell(d, 0, true);
            break;
        case 0x0203:
            Need(len, 14, "NUMBER");
            Cell(d, 0, true);
            break;
        case 0x027E:
            Need(len, 10, "RK");
            Cell(d, 0, true);
            break;
        case 0x00BD: // MULRK: row, first column, 6 bytes per cell, last column
            Need(len, 12, "MULRK");
            // Six bytes are fixed (row, first column, last column) and each cell takes 6. For
            // example, length 24 gives 3 cells, so last - first + 1 must be 3. A last column below
            // the first wraps in unsigned arithmetic and fails the comparison.
            if ((len - 6) % 6 != 0 || U16(d + len - 2) - U16(d + 2) + 1 != (len - 6) / 6)
                throw Bad(QStringLiteral("a MULRK record of a wrong length"));
            // The XF is false here because each cell has its own XF, checked in the loop below.
            Cell(d, len - 2, false);
            for (unsigned k = 0; k < (len - 6) / 6; ++k)
                if (U16(d + 4 + 6 * k) >= FXfCount)
                    throw Bad(QStringLiteral("a cell of a format that is not there"));
            break;
        case 0x0205:
            Need(len, 8, "BOOLERR");
            Cell(d, 0, true);
            break;
        case 0x0006:
            Need(len, FBiff8 ? 20 : 16, "FORMULA");
            Cell(d, 0, true);
            break;
        case 0x0201:
            Need(len, 6, "BLANK");
            Cell(d, 0, true);
            break;
        case 0x00BE: // MULBLANK: row, first column, 2 bytes per cell, last column
            Need(len, 8, "MULBLANK");
            // Each cell takes only its 2-byte XF. For example, length 12 gives 3 cells.
            if ((len - 6) % 2 != 0 || U16(d + len - 2) - U16(d + 2) + 1 != (len - 6) / 2)
                throw Bad(QStringLiteral("a MULBLANK record of a wrong length"));
            Cell(d, len - 2, false);
            break;
        case 0x00E0: Need(len, FBiff8 ? 20 : 16, "XF"); break;
        case 0x0031: // FONT
            Need(len, FBiff8 ? 16 : 15, "FONT");
            String(d + 14, len - 14, 1, "FONT");
            break;
        case 0x0042: Need(len, 2, "CODEPAGE"); break;
        case 0x0022: Need(len, 2, "DATEMODE"); break;
        case 0x0809: Need(len, 4, "BOF"); break;
        case 0x0200: break;
        default: break;
        }
    }

    // The shared strings: the SST record and the CONTINUE records after it
    // walked as one byte run in which a string's characters may break at a
    // record boundary, where an option byte starts the rest.
    void CheckSst(qsizetype pos)
    {
        // Each chunk is the data of one record: the SST first, then every CONTINUE record after
        // it.
        std::vector<std::pair<qsizetype, unsigned>> chunks; // data offset, length
        qsizetype p = pos;
        do {
            const unsigned len = U16(p + 2);
            chunks.push_back({p + 4, len});
            p += 4 + len;
        } while (p + 4 <= FData.size() && U16(p) == 0x003C && p + 4 + U16(p + 2) <= FData.size());
        size_t chunk = 0;
        unsigned off = 0;
        // left gives the bytes still unread in the current chunk, or 0 once all chunks are used.
        auto left = [&] { return chunk < chunks.size() ? chunks[chunk].second - off : 0u; };
        // take returns n contiguous bytes. It moves past empty chunks but never lets a field span
        // two records; such a field raises.
        auto take = [&](unsigned n) -> const char * { // n bytes inside the current chunk
            while (chunk < chunks.size() && left() == 0) {
                ++chunk;
                off = 0;
            }
            if (chunk >= chunks.size() || left() < n)
                throw Bad(QStringLiteral("the shared strings run past their records"));
            const char *q = FData.constData() + chunks[chunk].first + off;
            off += n;
            return q;
        };
        // Rich-text runs and extension bytes are only passed over, so they may cross record
        // boundaries.
        auto skip = [&](uint64_t n) { // bytes that may cross chunks
            while (n > 0) {
                if (left() == 0) {
                    ++chunk;
                    off = 0;
                    if (chunk >= chunks.size())
                        throw Bad(QStringLiteral("the shared strings run past their records"));
                    continue;
                }
                const unsigned k = unsigned(std::min<uint64_t>(n, left()));
                off += k;
                n -= k;
            }
        };
        // The first 4 bytes are a total count and are skipped; only the count of unique strings
        // drives the loop.
        take(4);
        const uint32_t unique = qFromLittleEndian<quint32>(take(4));
        // Only BIFF8 shared strings are walked; in older files the check ends after the counts.
        if (!FBiff8)
            return;
        for (uint32_t i = 0; i < unique; ++i) {
            const unsigned cch = U16(take(2));
            uchar flags = uchar(*take(1));
            unsigned runs = 0;
            uint32_t ext = 0;
            if (flags & 0x08)
                runs = U16(take(2));
            if (flags & 0x04)
                ext = qFromLittleEndian<quint32>(take(4));
            unsigned chars = cch;
            // When a chunk ends inside a string's characters, the next chunk starts with an option
            // byte that sets the width of the rest. For example, cch 10 with 1-byte characters and
            // 4 bytes left takes 4 characters; if the next option byte has 0x01, the other 6
            // characters take 12 bytes.
            while (chars > 0) {
                if (left() == 0) {
                    ++chunk;
                    off = 0;
                    flags = uchar(*take(1)); // a continued string repeats its option byte
                }
                const unsigned width = (flags & 0x01) ? 2 : 1;
                const unsigned k = std::min(chars, left() / width);
                // k is 0 when one byte is left but characters are 2 bytes wide.
                if (k == 0)
                    throw Bad(QStringLiteral("a shared string breaks inside a character"));
                off += k * width;
                chars -= k;
            }
            skip(uint64_t(runs) * 4 + ext);
        }
    }

    const QByteArray &FData;
    // FBiff8 is true until Run reads the first BOF, which sets it before any record is checked.
    bool FBiff8 = true;
    bool FDims = false;
    uint32_t FRows = 0;
    unsigned FCols = 0;
    unsigned FXfCount = 0;
};

} // namespace

// Every directory entry is scanned even after the workbook is found, so an encryption entry
// anywhere raises Encrypted. Only the first stream named Workbook or Book, in any letter case, is
// used.
QByteArray wbook::ReadXlsStream(const QByteArray &file, QString *streamName)
{
    TCfbReader cfb(file);
    const TCfbReader::TEntry *book = nullptr;
    for (const TCfbReader::TEntry &e : cfb.Entries()) {
        if (e.Name == QLatin1String("EncryptionInfo") || e.Name == QLatin1String("EncryptedPackage"))
            throw wbook::Encrypted();
        // The test !book keeps the first match when both names appear.
        if (e.Type == 2 && !book &&
            (e.Name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
             e.Name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0))
            book = &e;
    }
    if (!book)
        throw wbook::Damaged(QStringLiteral("no workbook stream"));
    const QByteArray stream = cfb.Stream(*book);
    // The records are checked before streamName is set or the stream is returned, so a damaged
    // stream leaves *streamName untouched.
    TRecordCheck(stream).Run();
    if (streamName)
        *streamName = book->Name;
    return stream;
}
