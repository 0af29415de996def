#pragma once
// Workbooks read and written for the imports and exports. Reading takes the
// file by its content: an Excel 97-2003 workbook (a compound file whose BIFF
// records we read) or an Office Open XML package (a zip, unpacked with minizip
// as a stream and its sheets and shared strings read by a streaming XML reader).
// Cells come as the text a user sees: texts as they are, numbers in the
// general format with the user's decimal separator, dates "yyyy-mm-dd",
// date-times "yyyy-mm-dd hh:nn:ss", times "hh:nn:ss", Booleans "TRUE" or
// "FALSE", errors as "#N/A" and the like; a formula cell as its last result. Writing makes one sheet of texts and
// numbers with row heights, column widths, merged cells and cell formats,
// as ".xlsx" through libxlsxwriter or as ".xls" through our own BIFF8 writer.

#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// Texts kept one after another in one run of characters (a workbook's
// shared strings): far less memory than a string object each.
class TTextList {
public:
    void Append(QStringView text);
    size_t Size() const { return FStarts.size() - 1; }
    QString At(size_t i) const;
    bool IsEmpty(size_t i) const { return FStarts[i] == FStarts[i + 1]; }
    // The bytes the texts take.
    int64_t Bytes() const { return int64_t(FChars.size() * sizeof(char16_t) + FStarts.size() * sizeof(uint32_t)); }
    void Reserve(size_t texts, size_t chars);

private:
    std::vector<char16_t> FChars;
    std::vector<uint32_t> FStarts{0};
    // the texts At made last, by index: a text many cells hold is made once
    // and its copies share it (not for use from two threads at once)
    static constexpr size_t kCached = 4096;
    mutable std::vector<std::pair<size_t, QString>> FCache;
};

// The used range of a sheet: the smallest rectangle holding every cell with a
// value; rows and columns count from 1 at its top-left cell. The texts are
// kept compactly (a cell of a shared text refers to it; any other text is one
// run of a pool of characters), and what is kept is counted and bounded by
// WorkBookPartLimit().
class TSheetData {
public:
    TSheetData();
    ~TSheetData();
    TSheetData(TSheetData &&) noexcept;
    TSheetData &operator=(TSheetData &&) noexcept;

    int RowCount() const { return FRowCount; }
    int ColCount() const { return FCols; }
    // The range's first row and column in the sheet, from 1.
    int FirstRow() const { return FFirstRow; }
    int FirstCol() const { return FFirstCol; }
    // The text of a cell of the range; empty outside it or for an empty cell.
    QString Cell(int row, int col) const;
    // The bytes the cells and their texts take (shared texts once).
    int64_t KeptBytes() const { return FKept; }
    // Frees what the rows before row (from 1) hold, for a reader that goes
    // through the rows in order; their cells read empty from then on.
    void ReleaseRowsBefore(int row);

    // Building: cells in any order, positions in the sheet from 0; a second
    // value for the same cell replaces the first. Empty texts are no values.
    // Past WorkBookPartLimit() bytes kept, Add raises.
    void Add(int row, int col, QStringView text);
    // A cell holding text number index of SetSharedTexts' list.
    void AddShared(int row, int col, uint32_t index);
    // The texts AddShared refers to; they count as kept.
    void SetSharedTexts(std::shared_ptr<const TTextList> texts);
    void Finish();

private:
    struct TCellRef {
        uint32_t Row;
        uint16_t Col;
        uint16_t Shared; // 1: Pos is an index of the shared texts; 0: of the pool
        uint32_t Pos;    // pool position in units of a chunk (FPool) or a shared index
        uint32_t Chunk;  // the pool chunk
    };
    struct TStore;
    void Push(const TCellRef &c);
    const TCellRef &At(size_t i) const;
    QString TextOf(const TCellRef &c) const;
    void Count(int64_t bytes);

    std::unique_ptr<TStore> FStore;
    int FRowCount = 0;
    int FReleased = 0; // rows whose cells are freed
    int FCols = 0;
    int FFirstRow = 1, FFirstCol = 1;
    int64_t FKept = 0;
};

class TWorkBook {
public:
    virtual ~TWorkBook() = default;
    // Opens a workbook file; a file that is no workbook, is damaged, encrypted
    // or too large raises an Exception telling which.
    static std::unique_ptr<TWorkBook> Open(const QString &fileName);

    virtual QStringList SheetNames() const = 0;
    int SheetCount() const { return int(SheetNames().size()); }
    // The used range of sheet number (from 1); a number outside the sheets raises.
    virtual TSheetData ReadSheet(int number) = 0;
};

// The most bytes the values read from one sheet may take (1 GiB), its cells
// and texts, shared ones included; a sheet holding more is refused, so a
// small file cannot unpack without bound. The parts of a package that are
// not read as streams (the workbook part, relationships and styles) are
// refused when they unpack to more.
int64_t WorkBookPartLimit();
// Tests lower the limit; 0 restores it.
void SetWorkBookPartLimit(int64_t bytes);

// The text of a day count of a workbook (days since 1899-12-30, 1900-02-29
// counted as Excel does) in a date, date-time or time format, or as elapsed
// time (hours past 24 kept: 1.5 is "36:00:00"); a number in a format that
// shows TRUE or FALSE (as spreadsheets save Booleans) is "TRUE" unless 0.
enum class TDateKind { None, Date, DateTime, Time, Elapsed, Boolean };
QString WorkBookDateText(double serial, TDateKind kind, bool date1904 = false);
// A number as a cell in the general format shows it: whole numbers up to
// 2^53 with all their digits, any other in at most 15 significant digits.
QString WorkBookNumberText(double value);
// The kind of a number format code ("yyyy-mm-dd", "h:mm", "0.00" ...).
TDateKind DateKindOfFormat(const QString &formatCode);
// The kind of a built-in number format id of Office Open XML.
TDateKind DateKindOfBuiltinFormat(int id);

// ---- writing ---------------------------------------------------------------------------

struct TCellFormat {
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10;
    bool Centre = false;       // horizontally and vertically
    bool Borders = false;      // thin borders in the automatic colour on all four sides
    QRgb Fill = 0;             // solid fill of that colour; 0 for none
    QString NumberFormat;      // empty for the general format
};

enum class TWorkBookFormat { Xls, Xlsx };

// An ".xls" keeps at most 2^20 distinct texts in its shared string table
// (some readers read no more); further texts are written into their cells. Tests
// lower the number; 0 restores it.
void SetXlsSharedStringLimit(size_t count);

class TWorkBookWriter {
public:
    virtual ~TWorkBookWriter() = default;
    // A writer of one sheet of that name for the file; nothing is written
    // before Save.
    static std::unique_ptr<TWorkBookWriter> Create(TWorkBookFormat format, const QString &fileName,
                                                   const QString &sheetName);
    static int MaxRows(TWorkBookFormat format);
    static int MaxCols(TWorkBookFormat format);
    // The longest text a cell holds, in characters (code points).
    static constexpr int kMaxCellText = 32767;

    // Rows and columns count from 0, and rows are written from the top down
    // (a row's height before its cells). Formats are made before they are used.
    virtual int AddFormat(const TCellFormat &format) = 0;
    virtual void SetColumnWidth(int col, double characters) = 0;
    virtual void SetRowHeight(int row, double points) = 0;
    // Merges columns firstCol ... lastCol of a row; the first cell holds the
    // text, and every cell of the range takes the format.
    virtual void MergeText(int row, int firstCol, int lastCol, const QString &text, int format) = 0;
    virtual void WriteText(int row, int col, const QString &text, int format) = 0;
    virtual void WriteNumber(int row, int col, double value, int format) = 0;
    // Writes the file whole (through a temporary file renamed over it), or
    // raises and leaves any earlier file of that name as it was.
    virtual void Save() = 0;
};
