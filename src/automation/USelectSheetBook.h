#pragma once
// Workbooks read and written for the imports and exports. Reading takes the
// file by its content: an Excel 97-2003 workbook (a compound file, read with
// FreeXL) or an Office Open XML package (a zip, read with minizip and pugixml).
// Cells come as the text a user sees: texts as they are, numbers in the
// general format with the user's decimal separator, dates "yyyy-mm-dd",
// date-times "yyyy-mm-dd hh:nn:ss", times "hh:nn:ss", Booleans "TRUE" or
// "FALSE", errors as "#N/A" and the like. Writing makes one sheet of texts and
// numbers with row heights, column widths, merged cells and cell formats,
// as ".xlsx" through libxlsxwriter or as ".xls" through our own BIFF8 writer.

#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// The used range of a sheet: the smallest rectangle holding every cell with a
// value; rows and columns count from 1 at its top-left cell.
class TSheetData {
public:
    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return FCols; }
    // The range's first row and column in the sheet, from 1.
    int FirstRow() const { return FFirstRow; }
    int FirstCol() const { return FFirstCol; }
    // The text of a cell of the range; empty outside it or for an empty cell.
    QString Cell(int row, int col) const;

    // Building: cells in any order, positions in the sheet from 0; a second
    // value for the same cell replaces the first. Empty texts are no values.
    void Add(int row, int col, QString text);
    void Finish();

private:
    struct TCell {
        int Col;
        QString Text;
    };
    struct TRawCell {
        int Row, Col;
        QString Text;
    };
    std::vector<TRawCell> FRaw;
    std::vector<std::vector<TCell>> FRows;
    int FCols = 0;
    int FFirstRow = 1, FFirstCol = 1;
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

// The most bytes one part of a workbook package may unpack to (256 MiB): a
// part beyond it is refused, so a small file cannot unpack without bound.
int64_t WorkBookPartLimit();
// Tests lower the limit; 0 restores it.
void SetWorkBookPartLimit(int64_t bytes);

// The text of a day count of a workbook (days since 1899-12-30, 1900-02-29
// counted as Excel does) in a date, date-time or time format.
enum class TDateKind { None, Date, DateTime, Time };
QString WorkBookDateText(double serial, TDateKind kind, bool date1904 = false);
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
// (FreeXL reads no more); further texts are written into their cells. Tests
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
    // The longest text a cell holds.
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
