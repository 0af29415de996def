// Reading workbooks: the used range of a sheet and the texts of dates and
// numbers. The Excel 97-2003 reader is in USelectSheetXlsRead.cpp, the Office
// Open XML reader in USelectSheetXlsx.cpp.
#include "automation/sheets/USelectSheetBook.h"
#include "automation/sheets/USelectSheetInternal.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformLocale.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

// ---- TTextList and TSheetData ------------------------------------------------------------

void TTextList::Append(QStringView text)
{
    // Appends the characters to the one run and the run's new end to FStarts. FStarts starts as
    // {0}, so text i spans FStarts[i] up to FStarts[i + 1].
    FChars.insert(FChars.end(), text.utf16(), text.utf16() + text.size());
    FStarts.push_back(uint32_t(FChars.size()));
}

// Builds text i from its span, or returns the copy kept in one of kCached slots chosen by i %
// kCached. Indexes 5 and 4101 share slot 5, so reading them in turn rebuilds each time.
QString TTextList::At(size_t i) const
{
    // The cache is made on first use; SIZE_MAX marks a slot as holding no text, since no index
    // equals it.
    if (FCache.empty())
        FCache.assign(kCached, {SIZE_MAX, QString()});
    // Each slot holds the last index read that maps to it; a different index overwrites it.
    std::pair<size_t, QString> &slot = FCache[i % kCached];
    if (slot.first != i) {
        slot.first = i;
        slot.second = QString(reinterpret_cast<const QChar *>(FChars.data() + FStarts[i]),
                              qsizetype(FStarts[i + 1] - FStarts[i]));
    }
    return slot.second;
}

// One more start than texts, because FStarts keeps the leading 0.
void TTextList::Reserve(size_t texts, size_t chars)
{
    FStarts.reserve(texts + 1);
    FChars.reserve(chars);
}

namespace {
// Cells live in fixed chunks of 65536 that are never moved, so a reference from At stays valid
// while Push adds more.
constexpr size_t kCellChunk = size_t(1) << 16;  // cells per chunk
constexpr size_t kPoolChunk = size_t(1) << 20;  // characters per pool chunk
} // namespace

struct TSheetData::TStore {
    std::vector<std::unique_ptr<TCellRef[]>> Cells;
    size_t Count = 0;
    std::vector<std::vector<char16_t>> Pool;
    std::shared_ptr<const TTextList> Shared;
    // after Finish: the first cell of each row of the range, and one past the last
    std::vector<uint32_t> RowStart;
    // Stays true only while each cell comes after the previous one in (row, column) order; a
    // repeated cell also clears it.
    bool Sorted = true;
    bool InOrder = true; // the cells came in order, so the pool's chunks follow the rows
    // Cached between ReleaseRowsBefore calls so the search for a pooled cell does not rescan cells
    // it has already passed.
    size_t NextPooled = SIZE_MAX; // ReleaseRowsBefore's first cell of a pooled text, when known
    // MaxRow -1 means no cell yet; the first Push sets all four bounds from its cell.
    int MinRow = 0, MaxRow = -1, MinCol = 0, MaxCol = -1;
};

TSheetData::TSheetData() : FStore(std::make_unique<TStore>()) {}
TSheetData::~TSheetData() = default;
TSheetData::TSheetData(TSheetData &&) noexcept = default;
TSheetData &TSheetData::operator=(TSheetData &&) noexcept = default;

// Counts the bytes before they are stored, so a sheet over the limit raises before anything more
// is added. With the default limit, the message says 1024 MB.
void TSheetData::Count(int64_t bytes)
{
    FKept += bytes;
    const int64_t limit = WorkBookPartLimit();
    if (FKept > limit)
        throw wbook::ValuesPastLimit();
}

const TSheetData::TCellRef &TSheetData::At(size_t i) const
{
    return FStore->Cells[i / kCellChunk][i % kCellChunk];
}

// Comparing with the last cell is enough to detect disorder. Column equal to the last one's counts
// as out of order, so Finish sorts and removes the repeated cell.
void TSheetData::Push(const TCellRef &c)
{
    TStore &s = *FStore;
    if (s.Count > 0) {
        const TCellRef &last = At(s.Count - 1);
        if (c.Row < last.Row || (c.Row == last.Row && c.Col <= last.Col))
            s.Sorted = false;
    }
    Count(int64_t(sizeof(TCellRef)));
    // A new chunk is added when every slot is full. For example, at Count 65536 with one chunk,
    // the second chunk starts at slot 0.
    if (s.Count == s.Cells.size() * kCellChunk) {
        s.Cells.reserve(s.Cells.size() + 1);
        s.Cells.push_back(std::make_unique<TCellRef[]>(kCellChunk));
    }
    s.Cells.back()[s.Count % kCellChunk] = c;
    ++s.Count;
    if (s.MaxRow < 0) {
        s.MinRow = s.MaxRow = int(c.Row);
        s.MinCol = s.MaxCol = c.Col;
    } else {
        s.MinRow = std::min(s.MinRow, int(c.Row));
        s.MaxRow = std::max(s.MaxRow, int(c.Row));
        s.MinCol = std::min(s.MinCol, int(c.Col));
        s.MaxCol = std::max(s.MaxCol, int(c.Col));
    }
}

void TSheetData::Add(int row, int col, QStringView text)
{
    // An empty text stores nothing, so it leaves any earlier value of the same cell in place.
    if (text.isEmpty())
        return;
    TStore &s = *FStore;
    // a text is its length (two units) and its characters in one chunk
    const size_t need = size_t(text.size()) + 2;
    Count(int64_t(need * sizeof(char16_t)));
    // A new chunk is reserved when the last one lacks room. Sizes are 4096 units, then double the
    // previous size up to kPoolChunk, but never less than need. Texts are only added within the
    // reserved capacity, so a chunk never reallocates.
    if (s.Pool.empty() || s.Pool.back().capacity() - s.Pool.back().size() < need) {
        // chunks grow from small ones, so a small sheet takes little
        const size_t cap = std::max(need, s.Pool.empty() ? size_t(4096) : std::min(kPoolChunk, 2 * s.Pool.back().capacity()));
        s.Pool.emplace_back();
        s.Pool.back().reserve(cap);
    }
    std::vector<char16_t> &chunk = s.Pool.back();
    const uint32_t pos = uint32_t(chunk.size());
    const uint32_t len = uint32_t(text.size());
    chunk.push_back(char16_t(len & 0xFFFF));
    chunk.push_back(char16_t(len >> 16));
    chunk.insert(chunk.end(), text.utf16(), text.utf16() + text.size());
    Push({uint32_t(row), uint16_t(col), 0, pos, uint32_t(s.Pool.size() - 1)});
}

// The cell is dropped if there is no shared list, the index is outside it, or the text is empty.
// SetSharedTexts must therefore come before AddShared.
void TSheetData::AddShared(int row, int col, uint32_t index)
{
    const TStore &s = *FStore;
    if (!s.Shared || index >= s.Shared->Size() || s.Shared->IsEmpty(index))
        return;
    Push({uint32_t(row), uint16_t(col), 1, index, 0});
}

void TSheetData::SetSharedTexts(std::shared_ptr<const TTextList> texts)
{
    // The shared texts are counted once when set, however many cells refer to them.
    const int64_t bytes = texts ? texts->Bytes() : 0;
    FStore->Shared = std::move(texts);
    Count(bytes);
}

QString TSheetData::TextOf(const TCellRef &c) const
{
    if (c.Shared)
        return FStore->Shared->At(c.Pos);
    const std::vector<char16_t> &chunk = FStore->Pool[c.Chunk];
    const uint32_t len = uint32_t(chunk[c.Pos]) | (uint32_t(chunk[c.Pos + 1]) << 16);
    return QString(reinterpret_cast<const QChar *>(chunk.data() + c.Pos + 2), qsizetype(len));
}

// With no cells the range is empty: RowCount 0, FirstRow and FirstCol 1, and no RowStart.
void TSheetData::Finish()
{
    TStore &s = *FStore;
    FRowCount = FCols = 0;
    FFirstRow = FFirstCol = 1;
    s.RowStart.clear();
    if (s.Count == 0)
        return;
    // Records whether the pool's chunks follow the rows. ReleaseRowsBefore frees pool chunks only
    // in that case.
    s.InOrder = s.Sorted;
    // Sorts a copy of all cells. This copy is not counted in FKept.
    if (!s.Sorted) {
        // a stable sort keeps the later of two values of one cell after the earlier
        std::vector<TCellRef> all;
        all.reserve(s.Count);
        for (size_t i = 0; i < s.Count; ++i)
            all.push_back(At(i));
        std::stable_sort(all.begin(), all.end(), [](const TCellRef &a, const TCellRef &b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
        });
        // Of equal positions, the last one in sorted order wins. Cells (2,1,"a") then (2,1,"b")
        // keep "b".
        size_t n = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (n > 0 && all[n - 1].Row == all[i].Row && all[n - 1].Col == all[i].Col)
                all[n - 1] = all[i];
            else
                all[n++] = all[i];
        }
        // The unique cells are written back into the first n slots; later slots are left unused.
        for (size_t i = 0; i < n; ++i)
            s.Cells[i / kCellChunk][i % kCellChunk] = all[i];
        s.Count = n;
        s.Sorted = true;
    }
    // Worked example: cells on rows 3..7 and columns 1..4 (from 0) give RowCount 5, FCols 4,
    // FirstRow 4 and FirstCol 2.
    FRowCount = s.MaxRow - s.MinRow + 1;
    FCols = s.MaxCol - s.MinCol + 1;
    FFirstRow = s.MinRow + 1;
    FFirstCol = s.MinCol + 1;
    Count(int64_t(FRowCount + 1) * int64_t(sizeof(uint32_t)));
    // RowStart[r] is the first cell of range row r, and RowStart[r + 1] is its end. A row without
    // cells has equal bounds. Rows 0 and 2 holding cells 0-1 and 2 give {0, 2, 2, 3}.
    s.RowStart.assign(size_t(FRowCount) + 1, 0);
    size_t i = 0;
    for (int r = 0; r < FRowCount; ++r) {
        s.RowStart[size_t(r)] = uint32_t(i);
        while (i < s.Count && int(At(i).Row) == s.MinRow + r)
            ++i;
    }
    s.RowStart[size_t(FRowCount)] = uint32_t(i);
}

// Needs Finish first, since it reads RowStart. FReleased only grows; a row at or below it does
// nothing.
void TSheetData::ReleaseRowsBefore(int row)
{
    TStore &s = *FStore;
    // Clamped so that RowStart[FReleased] stays in range.
    row = std::min(row, FRowCount + 1);
    if (row - 1 <= FReleased)
        return;
    FReleased = row - 1;
    const size_t firstKept = s.RowStart[size_t(FReleased)];
    // whole chunks of cells before the first kept one
    for (size_t k = 0; (k + 1) * kCellChunk <= firstKept && k < s.Cells.size(); ++k)
        s.Cells[k].reset();
    if (!s.InOrder)
        return;
    // pool chunks before the one of the first kept text (found once for
    // all calls: the search goes on from where the last one stopped)
    if (s.NextPooled < firstKept || s.NextPooled == SIZE_MAX) {
        size_t i = std::max(firstKept, s.NextPooled == SIZE_MAX ? size_t(0) : s.NextPooled);
        while (i < s.Count && At(i).Shared)
            ++i;
        s.NextPooled = i;
    }
    // When no pooled cell is left, every pool chunk is freed.
    const size_t keepChunk = s.NextPooled < s.Count ? At(s.NextPooled).Chunk : s.Pool.size();
    for (size_t k = 0; k < keepChunk && k < s.Pool.size(); ++k)
        std::vector<char16_t>().swap(s.Pool[k]);
}

// A lower-bound binary search over the row's cells, which are sorted by column. With FirstCol 2
// (MinCol 1), col 3 looks for sheet column 3. Released rows and positions outside the range read
// as empty.
QString TSheetData::Cell(int row, int col) const
{
    if (row <= FReleased || row > FRowCount || col < 1 || col > FCols)
        return QString();
    const TStore &s = *FStore;
    const int want = s.MinCol + col - 1;
    size_t lo = s.RowStart[size_t(row - 1)], hi = s.RowStart[size_t(row)];
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (At(mid).Col < want)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < s.RowStart[size_t(row)] && At(lo).Col == want ? TextOf(At(lo)) : QString();
}

// ---- limits and messages -------------------------------------------------------------------

namespace {
constexpr int64_t kDefaultPartLimit = int64_t(1) << 30;
std::atomic<int64_t> gPartLimit{kDefaultPartLimit};
} // namespace

int64_t WorkBookPartLimit() { return gPartLimit.load(); }
// A non-positive value restores the 1 GiB default. The atomic lets one thread set the limit while
// another reads it.
void SetWorkBookPartLimit(int64_t bytes) { gPartLimit.store(bytes > 0 ? bytes : kDefaultPartLimit); }

namespace wbook {

// These build the exception and the caller throws it, as Count does with ValuesPastLimit.
Exception Damaged(const QString &detail)
{
    return Exception(QStringLiteral("The workbook is damaged (%1)").arg(detail));
}

Exception NotAWorkBook()
{
    return Exception(QStringLiteral("The file is not a workbook (neither Excel 97-2003 nor Office Open XML)"));
}

Exception Encrypted()
{
    return Exception(QStringLiteral("The workbook is encrypted with a password and cannot be read"));
}

Exception ValuesPastLimit()
{
    return Exception(QStringLiteral("The sheet holds more than %1 MB of values").arg(WorkBookPartLimit() >> 20));
}

Exception NoSheet(int number)
{
    return Exception(QStringLiteral("The workbook has no sheet %1").arg(number));
}

} // namespace wbook

// ---- dates -----------------------------------------------------------------------------------

QString WorkBookNumberText(double value)
{
    // whole numbers a double holds exactly keep every digit
    constexpr double kExact = 9007199254740992.0; // 2^53
    // A whole number within 2^53 prints as an integer, so 1e15 gives "1000000000000000" and -0.0
    // gives "0".
    if (std::isfinite(value) && std::abs(value) <= kExact && value == std::floor(value))
        return QString::number(qint64(value));
    // the general format's 15 digits, the way FloatToStr writes them, without
    // its slower conversion; exponents, and values near a tie at the 15th
    // digit (which it rounds up, not to even), are left to it
    if (!std::isfinite(value))
        return FloatToStr(value);
    char buf[40];
    // With 16 digits after the point, buf[16] (buf[17] after a minus sign) is the 16th significant
    // digit, the first one dropped when rounding to 15. For 0.1 ("1.0000000000000001e-01") it is
    // '0', so the fast path goes on.
    const auto exact = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
    if (exact.ec != std::errc() || buf[value < 0 ? 17 : 16] == '4' || buf[value < 0 ? 17 : 16] == '5')
        return FloatToStr(value);
    // Any exponent in the 15-digit form sends the value to FloatToStr. Otherwise the point becomes
    // the user's separator, so 0.1 gives "0,1" under a comma locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (res.ec != std::errc() || std::memchr(buf, 'e', size_t(res.ptr - buf)))
        return FloatToStr(value);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    text.replace(u'.', plat::DecimalSeparator());
    return text;
}

QString WorkBookDateText(double serial, TDateKind kind, bool date1904)
{
    // beyond 9999-12-31, or before the epoch: no date, the number stands
    if (kind == TDateKind::None || !std::isfinite(serial) ||
        (kind != TDateKind::Boolean && (serial < 0 || serial >= 2958466)))
        return WorkBookNumberText(serial);
    // Any non-zero value, negative ones included, reads as TRUE.
    if (kind == TDateKind::Boolean)
        return serial != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (kind == TDateKind::Elapsed) {
        // Hours are not wrapped at 24: 1.5 gives 129600 seconds, "36:00:00".
        const int64_t secs = std::llround(serial * 86400.0);
        return QStringLiteral("%1:%2:%3")
            .arg(secs / 3600, 2, 10, QLatin1Char('0'))
            .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(secs % 60, 2, 10, QLatin1Char('0'));
    }
    double whole = std::floor(serial);
    int64_t secs = std::llround((serial - whole) * 86400.0);
    // Rounding can reach a full day: 0.999999999 gives 86400 seconds, which carries to serial 1 at
    // 00:00:00.
    if (secs >= 86400) {
        whole += 1;
        secs -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    QString dateText;
    // In the 1904 system, serial 0 is 1904-01-01.
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (whole == 60) {
        dateText = QStringLiteral("1900-02-29"); // the day the 1900 date system counts that never was
    } else {
        // Below 60 the base is one day later, because no real day was skipped yet. Serial 1 is
        // 1900-01-01, serial 61 is 1900-03-01, and serial 0 is 1899-12-31.
        const QDate base = whole > 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
        dateText = base.addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    switch (kind) {
    case TDateKind::Date: return dateText;
    case TDateKind::Time: return time.toString(QStringLiteral("HH:mm:ss"));
    // Reached by DateTime: the date, a blank, then the time.
    default: return dateText + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    }
}

TDateKind DateKindOfBuiltinFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return TDateKind::Date;
    if (id == 22)
        return TDateKind::DateTime;
    // The minute and duration formats read as their codes do: 46 keeps the
    // hours past a day.
    switch (id) {
    // These codes go through DateKindOfFormat: "mm:ss" and "mm:ss.0" contain s and give Time,
    // while "[h]:mm:ss" gives Elapsed.
    case 45: return DateKindOfFormat(QStringLiteral("mm:ss"));
    case 46: return DateKindOfFormat(QStringLiteral("[h]:mm:ss"));
    case 47: return DateKindOfFormat(QStringLiteral("mm:ss.0"));
    default: break;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35))
        return TDateKind::Time;
    return TDateKind::None;
}

namespace {

// A format whose sections show nothing but the texts TRUE or FALSE
// ("TRUE";"TRUE";"FALSE", as spreadsheets save their Booleans).
bool IsBooleanFormat(const QString &formatCode)
{
    // Needs at least two sections. Each section, trimmed and with one leading bracketed part
    // removed, must be exactly "TRUE" or "FALSE" in quotes, in any case; "0;\"FALSE\"" is not
    // Boolean.
    const QStringList sections = formatCode.split(u';');
    if (sections.size() < 2)
        return false;
    for (QString section : sections) {
        section = section.trimmed();
        if (section.startsWith(u'[')) // a colour or a condition
            section = section.mid(section.indexOf(u']') + 1);
        if (section.compare(QLatin1String("\"TRUE\""), Qt::CaseInsensitive) != 0 &&
            section.compare(QLatin1String("\"FALSE\""), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

// Only the first section is read. A bracket whose content is all h, all m or all s ("[h]", "[mm]")
// marks elapsed time; "[Red]" does not.
TDateKind DateKindOfFormat(const QString &formatCode)
{
    if (IsBooleanFormat(formatCode))
        return TDateKind::Boolean;
    // the first section, without quoted text, escaped characters, fill and
    // padding characters, and bracketed colours and conditions (elapsed
    // hours, minutes and seconds count as time)
    QString letters;
    bool elapsedTime = false;
    const qsizetype n = formatCode.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = formatCode.at(i);
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = formatCode.indexOf(u'"', i + 1);
            i = end < 0 ? n : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after \, _ or * is passed over and never counts as a letter.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = formatCode.indexOf(u']', i + 1);
            const QString inner = formatCode.mid(i + 1, (end < 0 ? n : end) - i - 1).toLower();
            if (!inner.isEmpty() && (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's') &&
                inner.count(inner.at(0)) == inner.size())
                elapsedTime = true;
            i = end < 0 ? n : end;
        } else {
            letters += c.toLower();
        }
    }
    if (letters.trimmed() == QLatin1String("general"))
        return TDateKind::None;
    // AM/PM markers are removed so that their m does not read as a month.
    letters.remove(QLatin1String("am/pm"));
    letters.remove(QLatin1String("a/p"));
    const bool hasDate = letters.contains(u'y') || letters.contains(u'd');
    const bool hasTime = elapsedTime || letters.contains(u'h') || letters.contains(u's');
    // An m counts as a date only when no y, d, h, s or elapsed bracket is present. So "h:mm" gives
    // Time, "mm" gives Date, "0.00" gives None, and "yyyy-mm-dd [h]" gives DateTime.
    const bool hasM = letters.contains(u'm');
    if (elapsedTime && !hasDate)
        return TDateKind::Elapsed;
    if (hasDate && hasTime)
        return TDateKind::DateTime;
    if (hasDate)
        return TDateKind::Date;
    if (hasTime)
        return TDateKind::Time;
    return hasM ? TDateKind::Date : TDateKind::None;
}

// The kind of file is decided by its first 8 bytes, not its name. A compound-file signature goes
// to the Excel 97-2003 reader and a zip local header to the Office Open XML reader. A file that
// cannot be opened raises EFOpenError with Qt's reason.
std::unique_ptr<TWorkBook> TWorkBook::Open(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    static const QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == cfb)
        return wbook::OpenXls(fileName);
    if (head.startsWith("PK\x03\x04"))
        return wbook::OpenXlsx(fileName);
    throw wbook::NotAWorkBook();
}
