// Reading Excel 97-2003 workbooks (BIFF8, and BIFF5 of Excel 5 and 95): the
// workbook stream comes out of its compound file with its records checked
// (USelectSheetCfb.cpp); the globals give the sheets, the shared strings, the
// number formats of the cell formats and the date system, and a sheet's cell
// records give its values, a formula's by its last result. Record layouts
// follow "[MS-XLS] Excel Binary File Format".
#include "automation/sheets/USelectSheetInternal.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// The record types the loops below switch on; records of any other type fall to their default
// branches.
enum : unsigned {
    rtBof = 0x0809, rtEof = 0x000A, rtCodePage = 0x0042, rtDateMode = 0x0022, rtFormat = 0x041E,
    rtXf = 0x00E0, rtBoundSheet = 0x0085, rtSst = 0x00FC, rtContinue = 0x003C, rtNumber = 0x0203,
    rtRk = 0x027E, rtMulRk = 0x00BD, rtLabelSst = 0x00FD, rtLabel = 0x0204, rtRString = 0x00D6,
    rtBoolErr = 0x0205, rtFormula = 0x0006, rtString = 0x0207, rtShrFmla = 0x04BC, rtArray = 0x0221,
    rtTable = 0x0236,
};

// One record: its type, and a view of its data inside the workbook stream, which stays valid only
// while that stream lives. Each reader checks its bounds against Len first, so a short record
// throws Damaged and never reads past its data.
struct TRec {
    unsigned Type = 0;
    const uchar *Data = nullptr;
    unsigned Len = 0;

    void Need(unsigned n) const
    {
        // For example, U32(6) needs 10 bytes of data, and a record of 8 bytes throws here.
        if (Len < n)
            throw wbook::Damaged(QStringLiteral("a record of type %1 is too short").arg(Type, 4, 16, QLatin1Char('0')));
    }
    unsigned U8(unsigned at) const
    {
        Need(at + 1);
        return Data[at];
    }
    unsigned U16(unsigned at) const
    {
        Need(at + 2);
        return qFromLittleEndian<quint16>(Data + at);
    }
    uint32_t U32(unsigned at) const
    {
        Need(at + 4);
        return qFromLittleEndian<quint32>(Data + at);
    }
    double F64(unsigned at) const
    {
        Need(at + 8);
        // The eight little-endian bytes are assembled first and then copied bit for bit into the
        // double.
        const uint64_t bits = qFromLittleEndian<quint64>(Data + at);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
};

// The records of a stream from a position on.
class TRecords {
public:
    // The stream is held by reference, so it must outlive this object; both users pass the book's
    // own FStream.
    TRecords(const QByteArray &stream, qsizetype pos) : FData(stream), FPos(pos) {}

    bool Next(TRec &r)
    {
        // A negative position, or fewer than 4 bytes left for a header, ends the records quietly;
        // a header announcing more data than the stream holds throws instead.
        if (FPos < 0 || FPos + 4 > FData.size())
            return false;
        const uchar *p = reinterpret_cast<const uchar *>(FData.constData()) + FPos;
        r.Type = qFromLittleEndian<quint16>(p);
        r.Len = qFromLittleEndian<quint16>(p + 2);
        if (FPos + 4 + r.Len > FData.size())
            throw wbook::Damaged(QStringLiteral("a record runs past the end of the stream"));
        r.Data = p + 4;
        FPos += 4 + r.Len;
        return true;
    }
    // The type of the next record, 0 at the end.
    unsigned PeekType() const
    {
        // Lets a caller gather the CONTINUE records that follow without consuming the record after
        // them.
        return FPos + 4 <= FData.size() ? qFromLittleEndian<quint16>(FData.constData() + FPos) : 0;
    }

private:
    const QByteArray &FData;
    qsizetype FPos;
};

// n counts characters, not bytes: 2 * n bytes are read.
QString Utf16Le(const uchar *p, qsizetype n)
{
    QString s(n, Qt::Uninitialized);
    qFromLittleEndian<quint16>(p, n, s.data());
    return s;
}

// A run of record data that may go on in CONTINUE records: a string's
// characters break at a record boundary, where an option byte starts the rest.
class TPieces {
public:
    // Pieces are read in the order they are appended, which is the order the records appear in the
    // stream.
    void Append(const TRec &r) { FPieces.push_back({r.Data, r.Len}); }

    // Exhausted pieces are passed first. The n bytes must then lie inside one piece, so a fixed
    // field split across two records throws.
    const uchar *Take(unsigned n)
    {
        while (FAt < FPieces.size() && Left() == 0)
            Step();
        if (FAt >= FPieces.size() || Left() < n)
            throw wbook::Damaged(QStringLiteral("the strings run past their records"));
        const uchar *p = FPieces[FAt].first + FOff;
        FOff += n;
        return p;
    }

    void Skip(uint64_t n)
    {
        // Unlike String, skipping takes no option byte at a record boundary.
        while (n > 0) {
            if (Left() == 0) {
                Step();
                if (FAt >= FPieces.size())
                    throw wbook::Damaged(QStringLiteral("the strings run past their records"));
                continue;
            }
            const unsigned k = unsigned(std::min<uint64_t>(n, Left()));
            FOff += k;
            n -= k;
        }
    }

    // A BIFF8 string with a length field of two bytes (one when shortLength).
    QString String(bool shortLength = false)
    {
        // In the option byte, bit 0x01 means two bytes per character, 0x08 a count of formatting
        // runs and 0x04 a size of extension data, both read before the characters.
        const unsigned cch = shortLength ? *Take(1) : qFromLittleEndian<quint16>(Take(2));
        unsigned flags = *Take(1);
        unsigned runs = 0;
        uint32_t ext = 0;
        if (flags & 0x08)
            runs = qFromLittleEndian<quint16>(Take(2));
        if (flags & 0x04)
            ext = qFromLittleEndian<quint32>(Take(4));
        QString out;
        out.reserve(cch);
        unsigned chars = cch;
        // For example, 10 one-byte characters with 4 bytes left in this piece take 4 here. The
        // next piece begins with a new option byte, which may switch the width to two, and the
        // other 6 are read from there.
        while (chars > 0) {
            if (Left() == 0) {
                Step();
                flags = *Take(1); // a continued string repeats its option byte
            }
            const unsigned width = (flags & 0x01) ? 2 : 1;
            // Only whole characters are taken from a piece; a two-byte character with just one
            // byte left yields k = 0.
            const unsigned k = std::min(chars, Left() / width);
            if (k == 0)
                throw wbook::Damaged(QStringLiteral("a string breaks inside a character"));
            const uchar *p = FPieces[FAt].first + FOff;
            out += width == 2 ? Utf16Le(p, k) : QString::fromLatin1(reinterpret_cast<const char *>(p), k);
            FOff += k * width;
            chars -= k;
        }
        // Each run takes 4 bytes after the characters, then come the extension bytes: 2 runs and
        // no extension skip 8 bytes.
        Skip(uint64_t(runs) * 4 + ext);
        return out;
    }

private:
    // Bytes not yet read in the current piece, 0 once every piece is used up.
    unsigned Left() const { return FAt < FPieces.size() ? FPieces[FAt].second - FOff : 0u; }
    void Step()
    {
        ++FAt;
        FOff = 0;
    }

    std::vector<std::pair<const uchar *, unsigned>> FPieces;
    size_t FAt = 0;
    unsigned FOff = 0;
};

// The text encoding of BIFF5 strings by the CODEPAGE record.
QByteArray CodePageName(unsigned cp)
{
    // The code pages listed map to codec names; any other value falls back to windows-1252.
    switch (cp) {
    case 367: return "US-ASCII";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 1200: return "UTF-16LE";
    case 10000:
    case 32768: return "macintosh";
    case 32769: return "windows-1252";
    default: break;
    }
    if (cp >= 1250 && cp <= 1258)
        return "windows-" + QByteArray::number(cp);
    if (cp == 437 || cp == 850 || cp == 852 || cp == 855 || cp == 857 || cp == 860 || cp == 861 || cp == 862 ||
        cp == 863 || cp == 864 || cp == 865 || cp == 866 || cp == 869 || cp == 874)
        return "IBM" + QByteArray::number(cp);
    return "windows-1252";
}

// Codes not listed read as "#N/A".
QString ErrorText(unsigned code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QStringLiteral("#N/A");
    }
}

// Bit 0x02 marks a 30-bit integer in the upper bits, otherwise they are the top of a double; bit
// 0x01 divides by 100. For example, 1234 shifted left by 2 with both bits set, 4939, gives 1234 /
// 100 = 12.34.
double RkValue(uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        v = double(int32_t(rk) >> 2);
    } else {
        // The 30 upper bits become the high bits of a double whose low 32 bits are zero.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

class TXlsBook final : public TWorkBook {
public:
    // Reads the globals substream up to its EOF. It collects the code page, the date system, the
    // formats, the cell formats, the worksheet list and the shared strings.
    explicit TXlsBook(const QString &fileName)
    {
        {
            QFile f(fileName);
            if (!f.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
            // The whole stream stays in memory. Record views point into it, and ReadSheet goes
            // back to it later.
            FStream = wbook::ReadXlsStream(f.readAll(), nullptr);
        }
        TRecords recs(FStream, 0);
        TRec r;
        if (!recs.Next(r) || r.Type != rtBof)
            throw wbook::Damaged(QStringLiteral("invalid record stream"));
        // A BOF whose version field is 0x0600 marks BIFF8; any other value is read with the BIFF5
        // string layouts.
        FBiff8 = r.U16(0) == 0x0600;
        // custom maps a format index to its kind; xfFormats keeps each XF's format index, and its
        // position in the vector is the XF index that cells refer to.
        QHash<unsigned, TDateKind> custom;
        std::vector<unsigned> xfFormats;
        auto shared = std::make_shared<TTextList>();
        while (recs.Next(r) && r.Type != rtEof) {
            switch (r.Type) {
            case rtCodePage:
                // Only BIFF5 strings use the code page; BIFF8 strings say their own width in each
                // option byte.
                if (!FBiff8)
                    FDecoder = QStringDecoder(CodePageName(r.U16(0)).constData());
                break;
            case rtDateMode: FDate1904 = r.U16(0) != 0; break;
            case rtFormat: {
                TPieces p;
                p.Append(r);
                // The first two bytes are the format's index, which is read again for the key
                // below.
                p.Take(2);
                const QString code = FBiff8 ? p.String() : ByteString(r, 2, false);
                custom.insert(r.U16(0), DateKindOfFormat(code));
                break;
            }
            case rtXf: xfFormats.push_back(r.U16(2)); break;
            case rtBoundSheet: {
                // Offset 0 holds the position of the sheet's BOF in the stream, and byte 5 its
                // type. The name starts at byte 6 with a one-byte length.
                const uint32_t pos = r.U32(0);
                const unsigned type = r.U8(5);
                QString name;
                if (FBiff8) {
                    TPieces p;
                    p.Append(r);
                    p.Take(6);
                    name = p.String(true);
                } else {
                    name = ByteString(r, 6, false);
                }
                if (type == 0) { // worksheets; charts and macro sheets hold no cells
                    FNames << name;
                    FSheetPos.push_back(pos);
                }
                break;
            }
            case rtSst: {
                TPieces p;
                p.Append(r);
                size_t bytes = r.Len;
                // The shared strings run on through every CONTINUE record directly after the SST
                // record.
                while (recs.PeekType() == rtContinue && recs.Next(r)) {
                    p.Append(r);
                    bytes += r.Len;
                }
                // The first four bytes are a total count, which is skipped; the number of entries
                // to read is the second.
                p.Take(4);
                const uint32_t unique = qFromLittleEndian<quint32>(p.Take(4));
                // a text takes three bytes at least and a character one
                shared->Reserve(std::min<size_t>(unique, bytes / 3), bytes);
                for (uint32_t i = 0; i < unique; ++i)
                    shared->Append(p.String());
                break;
            }
            default: break;
            }
        }
        // Every sheet read later shares this one list through TSheetData.
        FShared = std::move(shared);
        FXfKinds.reserve(xfFormats.size());
        // XFs are resolved only after the loop, when every FORMAT record is known. An XF with
        // format 14 and no FORMAT record 14 takes DateKindOfBuiltinFormat(14).
        for (unsigned fmt : xfFormats)
            FXfKinds.push_back(custom.contains(fmt) ? custom.value(fmt) : DateKindOfBuiltinFormat(int(fmt)));
    }

    QStringList SheetNames() const override { return FNames; }

    TSheetData ReadSheet(int number) override
    {
        // Sheets count from 1, in BOUNDSHEET order among worksheets.
        if (number < 1 || number > FNames.size())
            throw wbook::NoSheet(number);
        // A position past the stream makes Next return false, which throws below.
        TRecords recs(FStream, qsizetype(FSheetPos[size_t(number - 1)]));
        TRec r;
        if (!recs.Next(r) || r.Type != rtBof)
            throw wbook::Damaged(QStringLiteral("sheet \"%1\" does not begin with a BOF record").arg(FNames.at(number - 1)));
        TSheetData data;
        data.SetSharedTexts(FShared);
        int depth = 0;                  // substreams inside the sheet (embedded charts)
        int stringRow = -1, stringCol = -1; // a formula whose text follows in a STRING record
        // The loop stops at the sheet's own EOF, or at the end of the stream.
        while (recs.Next(r)) {
            if (r.Type == rtBof) {
                ++depth;
                continue;
            }
            if (r.Type == rtEof) {
                // depth-- tests the old value. After a chart's BOF depth is 1, and its EOF only
                // brings it back to 0; the next EOF, seen at depth 0, ends the sheet.
                if (depth-- == 0)
                    break;
                continue;
            }
            if (depth > 0)
                continue;
            switch (r.Type) {
            // Row, column and XF index take the first six bytes; the number follows at byte 6.
            case rtNumber: data.Add(r.U16(0), r.U16(2), NumberText(r.F64(6), r.U16(4))); break;
            case rtRk: data.Add(r.U16(0), r.U16(2), NumberText(RkValue(r.U32(6)), r.U16(4))); break;
            case rtMulRk: {
                r.Need(6);
                const unsigned row = r.U16(0), first = r.U16(2);
                // Each cell takes 6 bytes (XF, then RK), and a two-byte last column ends the
                // record. A record of 24 bytes thus holds (24 - 6) / 6 = 3 cells, in columns first
                // to first + 2.
                for (unsigned k = 0; k < (r.Len - 6) / 6; ++k)
                    data.Add(row, first + k, NumberText(RkValue(r.U32(4 + 6 * k + 2)), r.U16(4 + 6 * k)));
                break;
            }
            case rtLabelSst: {
                const uint32_t index = r.U32(6);
                // An index is checked against the strings loaded from the globals, so a bad one
                // throws instead of reaching AddShared.
                if (index >= FShared->Size())
                    throw wbook::Damaged(QStringLiteral("shared string %1").arg(index));
                data.AddShared(r.U16(0), r.U16(2), index);
                break;
            }
            case rtLabel:
            case rtRString: {
                // Both types are read as plain text; any formatting runs are skipped inside
                // String.
                if (FBiff8) {
                    TPieces p;
                    p.Append(r);
                    p.Take(6);
                    data.Add(r.U16(0), r.U16(2), p.String());
                } else {
                    data.Add(r.U16(0), r.U16(2), ByteString(r, 6, true));
                }
                break;
            }
            case rtBoolErr:
                // A nonzero byte 7 makes byte 6 an error code, otherwise a boolean.
                data.Add(r.U16(0), r.U16(2), r.U8(7) ? ErrorText(r.U8(6)) : BoolText(r.U8(6)));
                break;
            case rtFormula: {
                const unsigned row = r.U16(0), col = r.U16(2);
                stringRow = stringCol = -1;
                // Bytes 12 and 13 equal to 0xFFFF mark a result that is not a number. Otherwise
                // the 8 bytes at offset 6 are that number.
                if (r.U16(12) != 0xFFFF) {
                    data.Add(row, col, NumberText(r.F64(6), r.U16(4)));
                    break;
                }
                // Byte 6 gives the kind of result; for a boolean or an error its value is byte 8.
                switch (r.U8(6)) {
                case 0: // a text, in the STRING record that follows
                    stringRow = int(row);
                    stringCol = int(col);
                    break;
                case 1: data.Add(row, col, BoolText(r.U8(8))); break;
                case 2: data.Add(row, col, ErrorText(r.U8(8))); break;
                default: break; // the empty text
                }
                break;
            }
            case rtString:
                if (stringRow >= 0) {
                    if (FBiff8) {
                        TPieces p;
                        p.Append(r);
                        // A long result text goes on in CONTINUE records, which are gathered
                        // before the string is read.
                        while (recs.PeekType() == rtContinue && recs.Next(r))
                            p.Append(r);
                        data.Add(stringRow, stringCol, p.String());
                    } else {
                        data.Add(stringRow, stringCol, ByteString(r, 0, true));
                    }
                }
                // A STRING record fills at most one pending formula.
                stringRow = stringCol = -1;
                break;
            case rtShrFmla:
            case rtArray:
            case rtTable:
            case rtContinue: break; // between a formula and its STRING record
            default:
                // a text result that is not there is no value
                stringRow = stringCol = -1;
                break;
            }
        }
        // Finish is called once, after every cell of the sheet has been added.
        data.Finish();
        return data;
    }

private:
    static QString BoolText(unsigned v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

    QString NumberText(double v, unsigned xf) const
    {
        // An XF index past the loaded list formats the value as a plain number.
        const TDateKind kind = xf < FXfKinds.size() ? FXfKinds[xf] : TDateKind::None;
        return kind == TDateKind::None ? WorkBookNumberText(v) : WorkBookDateText(v, kind, FDate1904);
    }

    // An 8-bit string of a BIFF5 record at offset at: a length of one or two bytes, then the bytes.
    QString ByteString(const TRec &r, unsigned at, bool twoByteLength)
    {
        // BIFF5 cell texts have a two-byte length; sheet names and format codes have one byte.
        const unsigned cch = twoByteLength ? r.U16(at) : r.U8(at);
        const unsigned from = at + (twoByteLength ? 2 : 1);
        r.Need(from + cch);
        const QByteArrayView bytes(reinterpret_cast<const char *>(r.Data + from), cch);
        // A code page whose name the decoder does not know leaves it invalid, and the bytes are
        // then read as Latin-1.
        if (!FDecoder.isValid())
            return QString::fromLatin1(bytes);
        QString s = FDecoder.decode(bytes);
        // Resetting keeps an unfinished multibyte sequence at the end of one string from running
        // into the next.
        FDecoder.resetState();
        return s;
    }

    QByteArray FStream;
    // Stays true until the BOF of the globals has been read.
    bool FBiff8 = true;
    bool FDate1904 = false;
    // Used for BIFF5 texts until a CODEPAGE record replaces it.
    QStringDecoder FDecoder{"windows-1252"};
    QStringList FNames;
    // Parallel to FNames: the stream position of each worksheet's BOF.
    std::vector<uint32_t> FSheetPos;
    std::shared_ptr<const TTextList> FShared;
    // Indexed by XF index; filled once the globals have been read.
    std::vector<TDateKind> FXfKinds;
};

} // namespace

std::unique_ptr<TWorkBook> wbook::OpenXls(const QString &fileName)
{
    // Any failure in opening or reading the globals leaves as an exception from the constructor.
    return std::make_unique<TXlsBook>(fileName);
}
