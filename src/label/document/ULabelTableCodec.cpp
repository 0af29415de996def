/*
 * Converts a data table to and from the text stored in a label file. Saving runs TableToStream,
 * then Deflate, then BytesToBase64Lines; loading runs DecodeBase64, then Inflate, then
 * TableFromStream. TableFromStream reads through a bounds-checked Reader into a row-less clone of
 * a template table. Every rejected input ends in Bad or another throw of Exception, so a failed
 * read never returns a partly filled table, and MemDataFromString only swaps contents in after
 * parsing succeeded.
 */
#include "label/document/ULabelTableCodec.h"

#include "label/UHelperPub.h"

#include "platform/PlatformCodePage.h"
#include "platform/PlatformErrors.h"

#include <QtEndian>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace
{

// Signature bytes with no terminating zero, so sizeof gives 3, which is the count both written and
// compared.
constexpr char kSignature[] = {'V', 'e', 'r'};
// Written and compared as the double's raw 8 bytes via bit_cast, so the read check is an exact
// equality on the decoded value.
constexpr double kVersion = 1.91;
constexpr quint16 kTypeInteger = 3;
constexpr quint16 kTypeText = 20;
// Size written for integer fields; the reader skips every stored size and uses the table's own.
constexpr quint32 kIntegerSize = 4;
// Limit in bytes of the code-page encoded name without its closing zero, checked when writing and
// when reading.
constexpr int kMaxNameLength = 255;
constexpr int kBase64LineLength = 76;

// All read failures pass through here, so every message shares one prefix; [[noreturn]] lets a
// check end in it.
[[noreturn]] void Bad(const QString &why)
{
    throw Exception(QStringLiteral("The label's data table cannot be read: %1").arg(why));
}

// ---- writing ---------------------------------------------------------------------

template <class T> void Put(QByteArray &out, T v)
{
    // Put<quint32>(out, 5) appends the bytes 05 00 00 00.
    char bytes[sizeof(T)];
    qToLittleEndian(v, bytes);
    out.append(bytes, sizeof(T));
}

// Writes a 32-bit length in UTF-16 code units, then the units little-endian; a text of 3 units
// takes 4 + 6 = 10 bytes. The buffer is grown first and the units are converted straight into it.
void PutText(QByteArray &out, const QString &text)
{
    Put<quint32>(out, quint32(text.size()));
    const qsizetype at = out.size();
    out.resize(at + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), out.data() + at);
}

// ---- reading ---------------------------------------------------------------------

// Reads the stream front to back; every read checks the bytes left first.
class Reader {
public:
    // Only a reference is kept, so the QByteArray must outlive the Reader; TableFromStream keeps
    // both on one stack frame.
    explicit Reader(const QByteArray &data) : FData(data) {}
    qsizetype Left() const { return FData.size() - FPos; }
    bool AtEnd() const { return Left() == 0; }

    // Returns a pointer to the next n bytes and moves past them, or fails naming what was being
    // read; a negative n fails as well.
    const char *Take(qsizetype n, const char *what)
    {
        if (n < 0 || n > Left())
            Bad(QStringLiteral("the stream ends inside %1 (%2 bytes needed, %3 left)")
                    .arg(what)
                    .arg(n)
                    .arg(Left()));
        const char *p = FData.constData() + FPos;
        FPos += n;
        return p;
    }
    template <class T> T Get(const char *what) { return qFromLittleEndian<T>(Take(sizeof(T), what)); }

private:
    const QByteArray &FData;
    qsizetype FPos = 0;
};

// One column as the stream describes it, with its type code and its place in the target table.
struct StreamField {
    QString Name;
    quint16 Type = 0;
    int Target = -1; // the table's field, or -1 when the table has none of that name
};

// Reads the count and each description, maps each name to a table field with FieldIndex and checks
// that the kinds agree. Stream fields the table lacks keep Target -1; their values are read later
// but dropped. taken refuses two stream fields that map to the same table field.
std::vector<StreamField> ReadDescriptions(Reader &r, const TDataTable &table)
{
    const quint32 count = r.Get<quint32>("the field count");
    // The smallest description is 9 bytes (an empty name still has its zero).
    if (count > quint64(r.Left()) / 9)
        Bad(QStringLiteral("%1 field descriptions cannot fit in %2 bytes").arg(count).arg(r.Left()));
    std::vector<StreamField> fields;
    // The count check above runs first, so count is at most Left() / 9: with 90 bytes left at most
    // 10 descriptions pass, and a huge count cannot force a huge reserve.
    fields.reserve(count);
    std::vector<bool> taken(size_t(table.FieldCount()), false);
    for (quint32 i = 0; i < count; ++i) {
        r.Get<quint32>("a field description"); // the size; the table's own sizes apply
        StreamField f;
        f.Type = r.Get<quint16>("a field description");
        const quint16 n = r.Get<quint16>("a field description");
        // The length counts the closing zero, so even an empty name has a length of at least 1.
        if (n == 0)
            Bad(QStringLiteral("field %1 has a name length of 0").arg(i + 1));
        // n is promoted to int, so n - 1 cannot wrap; n 256 passes and n 257, a 256-byte name,
        // fails.
        if (n - 1 > kMaxNameLength)
            Bad(QStringLiteral("field %1 has a name of %2 bytes (at most %3)")
                    .arg(i + 1)
                    .arg(n - 1)
                    .arg(kMaxNameLength));
        const char *name = r.Take(n, "a field name");
        // Take has already proved that n bytes exist, so name[n - 1] is in range.
        if (name[n - 1] != '\0')
            Bad(QStringLiteral("the name of field %1 does not end with a zero byte").arg(i + 1));
        // Decoded from the ANSI code page, as TableToStream encodes it, with the zero left out.
        f.Name = plat::ToUnicode(QByteArray(name, n - 1), plat::CP_ACP);
        if (f.Type != kTypeInteger && f.Type != kTypeText)
            Bad(QStringLiteral("field '%1' has the unknown type code %2").arg(f.Name).arg(f.Type));
        f.Target = table.FieldIndex(f.Name);
        if (f.Target >= 0) {
            // Only integer against not-integer is compared, so any non-integer table field takes
            // type code 20.
            const bool isInteger = table.Field(f.Target).Type == TDataFieldType::Integer;
            if (isInteger != (f.Type == kTypeInteger))
                Bad(QStringLiteral("field '%1' has the type code %2, which does not fit the table")
                        .arg(f.Name)
                        .arg(f.Type));
            if (taken[size_t(f.Target)])
                Bad(QStringLiteral("field '%1' is described twice").arg(f.Name));
            taken[size_t(f.Target)] = true;
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

// Reads one field of one record. An integer always takes 4 bytes after the flag, even when null; a
// text carries its length and units only when the flag is 1.
TDataValue ReadValue(Reader &r, const StreamField &f, const TDataTable &table)
{
    const quint8 flag = r.Get<quint8>("a record");
    if (flag > 1)
        Bad(QStringLiteral("field '%1' has the null flag %2").arg(f.Name).arg(flag));
    if (f.Type == kTypeInteger) {
        const qint32 v = r.Get<qint32>("a record");
        return flag ? TDataValue(v) : TDataValue();
    }
    if (!flag)
        return TDataValue();
    const quint32 k = r.Get<quint32>("a record");
    // Compared in 64 bits so k * 2 cannot wrap, and before any allocation, so a claimed length
    // beyond the remaining bytes fails at once.
    if (quint64(k) * 2 > quint64(r.Left()))
        Bad(QStringLiteral("a text of field '%1' claims %2 characters, more than the %3 bytes left")
                .arg(f.Name)
                .arg(k)
                .arg(r.Left()));
    // Only texts of mapped fields are limited, by the table field's declared size in characters.
    if (f.Target >= 0 && qint64(k) > table.Field(f.Target).Size)
        Bad(QStringLiteral("a text of field '%1' has %2 characters, more than its %3")
                .arg(f.Name)
                .arg(k)
                .arg(table.Field(f.Target).Size));
    const char *units = r.Take(qsizetype(k) * 2, "a text");
    // The string is sized first and the units are decoded into it; a k of 0 takes no bytes and
    // gives an empty text.
    QString text(qsizetype(k), Qt::Uninitialized);
    qFromLittleEndian<quint16>(units, qsizetype(k), text.data());
    return TDataValue(text);
}

// ---- zlib ------------------------------------------------------------------------

QByteArray Deflate(const QByteArray &data)
{
    // zlib takes lengths as uLong, so larger inputs are refused rather than truncated by the cast.
    if (quint64(data.size()) > UINT_MAX)
        throw Exception(QStringLiteral("The data table is too large to be saved"));
    // compressBound gives the worst-case output size; out is shrunk to the real size after
    // compress2.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw Exception(QStringLiteral("The data table cannot be compressed (zlib error %1)").arg(rc));
    out.resize(qsizetype(size));
    return out;
}

// Inflates in 64 KiB chunks and fails once the output would pass maxSize, so a small input cannot
// grow without bound. End runs inflateEnd on every exit from here on, including throws.
QByteArray Inflate(const QByteArray &data, qsizetype maxSize)
{
    if (quint64(data.size()) > UINT_MAX)
        Bad(QStringLiteral("the compressed data is too large"));
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Exception(QStringLiteral("zlib cannot be initialised"));
    struct End {
        z_stream *z;
        ~End() { inflateEnd(z); }
    } end{&z};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    // The size check above keeps this cast to uInt from truncating.
    z.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR)
            throw Exception(QStringLiteral("Out of memory while reading the label's data table"));
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR)
            Bad(QStringLiteral("the data is not a zlib stream (%1)")
                    .arg(QString::fromLatin1(z.msg ? z.msg : "preset dictionary")));
        const qsizetype produced = qsizetype(sizeof chunk - z.avail_out);
        // Checked before append, so the buffer never holds more than maxSize bytes.
        if (out.size() + produced > maxSize)
            Bad(QStringLiteral("the table would inflate beyond %1 bytes").arg(maxSize));
        out.append(chunk, produced);
        // With all input used, a Z_OK that left the chunk partly empty means zlib expects more
        // input than exists; Z_BUF_ERROR means no progress was possible. Either way the stream
        // ended early.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && produced < qsizetype(sizeof chunk)))
            Bad(QStringLiteral("the compressed data is truncated"));
    }
    // Bytes left after Z_STREAM_END are refused instead of ignored.
    if (z.avail_in != 0)
        Bad(QStringLiteral("%1 bytes follow the end of the compressed data").arg(z.avail_in));
    return out;
}

// Drops spaces, tabs, CR and LF, refuses non-ASCII, requires a padded length, then decodes and
// aborts on any error; 10 characters left after the blanks fail, 12 go on to the decoder.
QByteArray DecodeBase64(const QString &text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\r' || u == '\n')
            continue;
        // The char cast below would otherwise fold wide characters into single bytes.
        if (u > 0x7f)
            Bad(QStringLiteral("the text is not Base64 (character U+%1)").arg(int(u), 4, 16, QChar('0')));
        ascii.append(char(u));
    }
    if (ascii.size() % 4 != 0)
        Bad(QStringLiteral("the text is not Base64 (%1 characters, not a multiple of 4)").arg(ascii.size()));
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        Bad(QStringLiteral("the text is not Base64"));
    return *decoded;
}

} // namespace

// Writes the header, one description per table field, then every row's values in field order. An
// integer takes 1 + 4 bytes even when null, a null text takes 1 byte, and a set text takes 1 + 4 +
// 2 per code unit.
QByteArray TableToStream(const TDataTable &table)
{
    QByteArray out;
    out.append(kSignature, sizeof kSignature);
    Put<quint64>(out, std::bit_cast<quint64>(kVersion));
    Put<quint32>(out, quint32(table.FieldCount()));
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TDataFieldDef &f = table.Field(i);
        const bool isInteger = f.Type == TDataFieldType::Integer;
        const QByteArray name = plat::FromUnicode(f.Name, plat::CP_ACP);
        if (name.size() > kMaxNameLength)
            throw Exception(QStringLiteral("The field name '%1' is longer than %2 bytes")
                                .arg(f.Name)
                                .arg(kMaxNameLength));
        Put<quint32>(out, isInteger ? kIntegerSize : quint32(f.Size));
        Put<quint16>(out, isInteger ? kTypeInteger : kTypeText);
        // The length counts the closing zero; the check above keeps it at most 256, inside
        // quint16.
        Put<quint16>(out, quint16(name.size() + 1));
        out.append(name);
        out.append('\0');
    }
    for (int row = 0; row < table.Count(); ++row) {
        for (int i = 0; i < table.FieldCount(); ++i) {
            const TDataValue v = table.Value(row, i);
            out.append(char(v.IsNull() ? 0 : 1));
            if (table.Field(i).Type == TDataFieldType::Integer)
                Put<qint32>(out, v.IsNull() ? 0 : v.AsInteger());
            else if (!v.IsNull())
                PutText(out, v.AsString());
        }
    }
    return out;
}

// Checks the signature and version, clones like without rows, reads the descriptions, then appends
// one row per record until the bytes run out; a record cut short fails inside ReadValue. Unmapped
// and null values are read but not stored.
TDataTable TableFromStream(const TDataTable &like, const QByteArray &stream)
{
    Reader r(stream);
    if (std::memcmp(r.Take(sizeof kSignature, "the signature"), kSignature, sizeof kSignature) != 0)
        Bad(QStringLiteral("the signature \"Ver\" is missing"));
    const double version = std::bit_cast<double>(r.Get<quint64>("the version"));
    if (version != kVersion)
        Bad(QStringLiteral("the stream version %1 is not %2").arg(version).arg(kVersion));
    TDataTable table = like.CloneEmpty();
    const std::vector<StreamField> fields = ReadDescriptions(r, table);
    // With no fields a record takes zero bytes and the loop would never advance, so leftover bytes
    // are refused instead.
    if (fields.empty() && !r.AtEnd())
        Bad(QStringLiteral("%1 bytes of records follow an empty field list").arg(r.Left()));
    while (!r.AtEnd()) {
        // Checked before Append, so the table never holds more than kMaxTableRows rows.
        if (table.Count() >= kMaxTableRows)
            Bad(QStringLiteral("the stream holds more than %1 rows").arg(kMaxTableRows));
        const int row = table.Append();
        for (const StreamField &f : fields) {
            const TDataValue v = ReadValue(r, f, table);
            if (f.Target >= 0 && !v.IsNull())
                table.SetValue(row, f.Target, v);
        }
    }
    table.First();
    return table;
}

QString StreamToZipBase64(const QByteArray &stream) { return BytesToBase64Lines(Deflate(stream)); }

// Splits into lines of 76 characters: 152 Base64 characters give two lines and one CR LF between
// them, with no CR LF after the last line; the reserve allows 2 characters for each full line.
QString BytesToBase64Lines(const QByteArray &bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QString text;
    text.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
    for (qsizetype at = 0; at < base64.size(); at += kBase64LineLength) {
        if (at > 0)
            text += QStringLiteral("\r\n");
        text += QString::fromLatin1(base64.mid(at, kBase64LineLength));
    }
    return text;
}

QByteArray ZipBase64ToStream(const QString &text, qsizetype maxSize)
{
    return Inflate(DecodeBase64(text), maxSize);
}

QString MemDataToString(const TDataTable &table)
{
    return StreamToZipBase64(TableToStream(table));
}

// A blank or whitespace-only text gives a row-less clone without reaching zlib; otherwise the
// whole chain runs and recNo is applied to the result.
TDataTable MemDataParse(const TDataTable &like, const QString &text, int recNo)
{
    if (text.trimmed().isEmpty())
        return like.CloneEmpty();
    TDataTable table = TableFromStream(like, ZipBase64ToStream(text));
    table.SetRecNo(recNo);
    return table;
}

void MemDataFromString(TDataTable &table, const QString &text, int recNo)
{
    // MemDataParse finishes before TakeContents, so a throw leaves table as it was.
    table.TakeContents(MemDataParse(table, text, recNo));
}

QString RecNoToText(const TDataCursor &cursor)
{
    return QString::number(cursor.RecNo());
}

int RecNoFromText(const QString &text)
{
    bool ok = false;
    const int64_t v = StrToInt64(text, &ok);
    // Any value StrToInt64 reads but int cannot hold is refused: "3000000000" throws
    // EConvertError.
    if (!ok || v < INT_MIN || v > INT_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(v);
}
