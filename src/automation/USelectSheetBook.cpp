// Reading workbooks: the used range of a sheet, the texts of dates and
// numbers, and the Excel 97-2003 reader over FreeXL. The Office Open XML
// reader is in USelectSheetXlsx.cpp.
#include "automation/USelectSheetBook.h"
#include "automation/USelectSheetInternal.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <freexl.h>

// ---- TSheetData ------------------------------------------------------------------------

void TSheetData::Add(int row, int col, QString text)
{
    if (text.isEmpty())
        return;
    FRaw.push_back({row, col, std::move(text)});
}

void TSheetData::Finish()
{
    FRows.clear();
    FCols = 0;
    FFirstRow = FFirstCol = 1;
    if (FRaw.empty())
        return;
    int minRow = FRaw.front().Row, maxRow = minRow, minCol = FRaw.front().Col, maxCol = minCol;
    for (const TRawCell &c : FRaw) {
        minRow = std::min(minRow, c.Row);
        maxRow = std::max(maxRow, c.Row);
        minCol = std::min(minCol, c.Col);
        maxCol = std::max(maxCol, c.Col);
    }
    // a stable sort keeps the later of two values of one cell after the earlier
    std::stable_sort(FRaw.begin(), FRaw.end(),
                     [](const TRawCell &a, const TRawCell &b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });
    FRows.resize(size_t(maxRow - minRow + 1));
    for (TRawCell &c : FRaw) {
        std::vector<TCell> &row = FRows[size_t(c.Row - minRow)];
        const int col = c.Col - minCol + 1;
        if (!row.empty() && row.back().Col == col)
            row.back().Text = std::move(c.Text);
        else
            row.push_back({col, std::move(c.Text)});
    }
    FRaw.clear();
    FRaw.shrink_to_fit();
    FCols = maxCol - minCol + 1;
    FFirstRow = minRow + 1;
    FFirstCol = minCol + 1;
}

QString TSheetData::Cell(int row, int col) const
{
    if (row < 1 || row > RowCount() || col < 1 || col > FCols)
        return QString();
    const std::vector<TCell> &cells = FRows[size_t(row - 1)];
    const auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const TCell &c, int v) { return c.Col < v; });
    return it != cells.end() && it->Col == col ? it->Text : QString();
}

// ---- limits and messages -------------------------------------------------------------------

namespace {
constexpr int64_t kDefaultPartLimit = int64_t(256) << 20;
std::atomic<int64_t> gPartLimit{kDefaultPartLimit};
} // namespace

int64_t WorkBookPartLimit() { return gPartLimit.load(); }
void SetWorkBookPartLimit(int64_t bytes) { gPartLimit.store(bytes > 0 ? bytes : kDefaultPartLimit); }

namespace wbook {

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

Exception NoSheet(int number)
{
    return Exception(QStringLiteral("The workbook has no sheet %1").arg(number));
}

} // namespace wbook

// ---- dates -----------------------------------------------------------------------------------

QString WorkBookDateText(double serial, TDateKind kind, bool date1904)
{
    // beyond 9999-12-31, or before the epoch: no date, the number stands
    if (kind == TDateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return FloatToStr(serial);
    double whole = std::floor(serial);
    int64_t secs = std::llround((serial - whole) * 86400.0);
    if (secs >= 86400) {
        whole += 1;
        secs -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    QString dateText;
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (whole == 60) {
        dateText = QStringLiteral("1900-02-29"); // the day the 1900 date system counts that never was
    } else {
        const QDate base = whole > 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
        dateText = base.addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    switch (kind) {
    case TDateKind::Date: return dateText;
    case TDateKind::Time: return time.toString(QStringLiteral("HH:mm:ss"));
    default: return dateText + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    }
}

TDateKind DateKindOfBuiltinFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
        return TDateKind::Date;
    if (id == 22)
        return TDateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47))
        return TDateKind::Time;
    return TDateKind::None;
}

TDateKind DateKindOfFormat(const QString &formatCode)
{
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
    letters.remove(QLatin1String("am/pm"));
    letters.remove(QLatin1String("a/p"));
    const bool hasDate = letters.contains(u'y') || letters.contains(u'd');
    const bool hasTime = elapsedTime || letters.contains(u'h') || letters.contains(u's');
    const bool hasM = letters.contains(u'm');
    if (hasDate && hasTime)
        return TDateKind::DateTime;
    if (hasDate)
        return TDateKind::Date;
    if (hasTime)
        return TDateKind::Time;
    return hasM ? TDateKind::Date : TDateKind::None;
}

// ---- Excel 97-2003 through FreeXL ----------------------------------------------------------------

namespace {

QString FreeXlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("the file cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return QStringLiteral("invalid compound file header");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("the file ends too early");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return QStringLiteral("invalid sector chain");
    case FREEXL_BIFF_INVALID_BOF: return QStringLiteral("invalid record stream");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return QStringLiteral("invalid string table");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("no workbook stream");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("invalid characters");
    case FREEXL_ILLEGAL_RK_VALUE: return QStringLiteral("invalid number");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("inconsistent structures");
    default: return QStringLiteral("FreeXL error %1").arg(code);
    }
}

class TXlsBook final : public TWorkBook {
public:
    explicit TXlsBook(const QString &fileName)
    {
        // FreeXL reads a clean container of checked records of ours, never
        // the file as it came
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
        QString streamName;
        const QByteArray stream = wbook::ReadXlsStream(f.readAll(), &streamName);
        f.close();
        FClean.setFileTemplate(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.xls"));
        const QByteArray clean = wbook::CompoundFile(stream, streamName);
        if (!FClean.open() || FClean.write(clean) != clean.size() || !FClean.flush())
            throw EFOpenError(QStringLiteral("Cannot write a temporary file. %1").arg(FClean.errorString()));
        FClean.close();
        const int rc = freexl_open(QFile::encodeName(FClean.fileName()).constData(), &FHolder.Handle);
        FHandle = FHolder.Handle;
        if (rc != FREEXL_OK)
            throw wbook::Damaged(FreeXlError(rc));
        if (!FHandle)
            throw wbook::Damaged(QStringLiteral("FreeXL cannot read it"));
        unsigned int info = 0;
        if (freexl_get_info(FHandle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            throw wbook::Encrypted();
        unsigned int count = 0;
        if (freexl_get_info(FHandle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throw wbook::Damaged(QStringLiteral("no sheet list"));
        for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(FHandle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                throw wbook::Damaged(QStringLiteral("sheet %1 has no name").arg(i + 1));
            FNames << QString::fromUtf8(name ? name : "");
        }
    }
    TXlsBook(const TXlsBook &) = delete;
    TXlsBook &operator=(const TXlsBook &) = delete;

    QStringList SheetNames() const override { return FNames; }

    TSheetData ReadSheet(int number) override
    {
        if (number < 1 || number > FNames.size())
            throw wbook::NoSheet(number);
        int rc = freexl_select_active_worksheet(FHandle, static_cast<unsigned short>(number - 1));
        if (rc != FREEXL_OK)
            throw wbook::Damaged(FreeXlError(rc));
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_worksheet_dimensions(FHandle, &rows, &cols);
        if (rc != FREEXL_OK)
            throw wbook::Damaged(FreeXlError(rc));
        TSheetData data;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                rc = freexl_get_cell_value(FHandle, r, c, &cell);
                if (rc != FREEXL_OK)
                    throw wbook::Damaged(FreeXlError(rc));
                data.Add(int(r), int(c), CellText(cell));
            }
        }
        data.Finish();
        return data;
    }

private:
    static QString CellText(const FreeXL_CellValue &cell)
    {
        switch (cell.type) {
        case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE: return FloatToStr(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return QString::fromUtf8(cell.value.text_value ? cell.value.text_value : "");
        default: return QString();
        }
    }

    QTemporaryFile FClean;
    // FreeXL's handle is closed however the book ends, a failed open included
    struct THolder {
        const void *Handle = nullptr;
        ~THolder()
        {
            if (Handle)
                freexl_close(Handle);
        }
    } FHolder;
    const void *FHandle = nullptr;
    QStringList FNames;
};

} // namespace

std::unique_ptr<TWorkBook> TWorkBook::Open(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    static const QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == cfb)
        return std::make_unique<TXlsBook>(fileName);
    if (head.startsWith("PK\x03\x04"))
        return wbook::OpenXlsx(fileName);
    throw wbook::NotAWorkBook();
}
