#pragma once
// Moving rows between data sets and files: delimited text lines and text
// files into a data set, a sheet of a workbook into a data set (with the
// sheet picker), a data set into tab-separated text or a formatted workbook,
// and the rows of a query into another data set. The routines know nothing
// of labels: the caller names the target fields.
//
// Data sets are reached through TTransferDataSet. TDataSetRef adapts the
// label's in-memory table (TDataTable), the shared table of "vosk.db3"
// (TSharedCursor, also as TdmBar::qrS()), a query's rows (TSqlDataSet, read
// only) and any TTransferDataSet of the caller's own.

#include "automation/data/UTransferDataSet.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TWorkBook;

// ---- text ---------------------------------------------------------------------

// How a text line is cut into values.
enum class TTextSplit {
    // At every delimiter character; quotes have no meaning and stay in the values.
    Plain,
    // Comma-separated values with quoting: a value in double quotes may hold
    // delimiters and line breaks, and "" inside it stands for one quote.
    Csv,
};

// Appends one row per non-blank line from the line with index startLine (from
// 0) on: part j of the line goes to fields[j] (an empty name drops its part,
// parts beyond the list are dropped), stored by the class of the target field.
// A field name the data set lacks, or a value the field refuses, raises; the
// rows appended before stay.
void ImportLinesToDataSet(const QStringList &lines, TDataSetRef dataSet, const QStringList &fields,
                          const QList<QChar> &delimiters, int startLine,
                          TTextSplit split = TTextSplit::Plain);

// Reads the file in the encoding of its byte-order mark (UTF-8 without one)
// and imports it as ImportLinesToDataSet does. With TTextSplit::Csv a quoted
// value may span lines, and startLine counts records.
void ImportTextFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields,
                    const QList<QChar> &delimiters, int startLine, TTextSplit split = TTextSplit::Plain);

// Deletes an existing file of that name; when the data set has rows, writes
// them as UTF-8 text with a byte-order mark, one CR LF-ended line per row: the
// listed fields' texts joined by tabs, after a header line of their display
// labels joined by headerDelimiter when withHeader. Line breaks inside a value
// are removed and a tab inside one becomes a blank, so every row stays one
// line of the same columns. The file is replaced whole or not at all; a
// failure raises EFOpenError.
void ExportTextFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields, bool withHeader,
                    QChar headerDelimiter);

// ---- workbooks ------------------------------------------------------------------

// The column letters of a column index from 0: 0 "A", 25 "Z", 26 "AA", 701 "ZZ",
// 702 "AAA". A negative index gives the empty text.
QString ColumnLetters(int index);

// Chooses the sheet of a workbook to import: the sheet names in order, the
// answer the chosen sheet's number from 1, or 0 for cancel.
using TSheetChooser = std::function<int(const QStringList &sheetNames)>;

// Appends one row per row of a sheet's used range: the cells of the row, from
// the range's first column on, go to fields[0], fields[1] ... (an integer
// field takes the text as an integer, 0 when it is none; any other field takes
// a non-empty text and stays empty for an empty cell). skipStart rows are
// passed over at the start and skipEnd at the end; with skipEmptyFirst a row
// whose first cell is empty is passed over. With askSheet the sheet is chosen
// by chooser (the sheet picker when none is given), else sheet 1.
// Any failure of the reading or storing ends the import with the message box
// "第 %d 行数据重复，无法导入!" (a duplicate) or "第 %d 行数据无法导入, %s",
// %d the row of the range being worked on (0 before the first); rows appended
// before stay. A file that cannot be copied for reading raises EFOpenError.
void ImportExcelFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields, int skipStart,
                     int skipEnd, bool askSheet, bool skipEmptyFirst, const TSheetChooser &chooser = {});

// Writes the listed fields of every row into a workbook of one sheet "001":
// an optional merged title row (height 30, font 14), a header row of the
// display labels (height 38.25, font 10, fill 255/192/0, each column as wide
// as its field's display width), then one row per data row (height 18.75);
// every cell centred and bordered. A name ending in "xls" in any case is
// written in the Excel 97-2003 format (at most 65536 rows and 256 columns),
// any other in the Office Open XML format. The file is replaced whole or not
// at all; a failure raises.
void ExportExcelFile(const QString &fileName, const QString &title, TDataSetRef dataSet,
                     const QStringList &fields);

// Appends one target row per source row: target field k + i takes source
// field i, for i from 0 to n - 1 (by position). A refused row raises; the
// rows appended before stay.
void CopyQueryToDataSet(TDataSetRef source, TDataSetRef target, int n, int k);

// ---- the data window's imports and exports ---------------------------------------

// The fields the data window imports and exports as text: field1 ... field20.
QStringList DataTextFields();
// The fields of its workbook export: print_cnt, print_time, field1 ... field20.
QStringList DataExcelFields();

enum class TDataFileKind { Text, Csv, Workbook };
// The kind of an import file by its name: ".TXT" text, ".CSV" comma-separated,
// anything else a workbook (case ignored).
TDataFileKind DataFileKindOf(const QString &fileName);

// Imports a file into field1 ... field20 of the table: a text file split at
// tabs, a CSV file with quoting, a workbook by ImportExcelFile (rows whose
// first cell is empty skipped; the sheet asked for when askSheet, through
// chooser when given). ignoreFirstLine skips the first line or row. The table
// is not emptied first: that is the caller's choice. Rows go in one by one, so
// a row the table refuses (a unique index) ends the import as the routine of
// the kind reports it, and the rows before it stay.
void ImportDataFile(const QString &fileName, TDataFileKind kind, TDataSetRef table, bool ignoreFirstLine,
                    bool askSheet, const TSheetChooser &chooser = {});
// field1 ... field20 as tab-separated text without a header line.
void ExportDataText(const QString &fileName, TDataSetRef table);
// print_cnt, print_time, field1 ... field20 as a workbook without a title.
void ExportDataExcel(const QString &fileName, TDataSetRef table);

// ---- the sheet picker ------------------------------------------------------------

// Shows the sheet picker (TFmSelectSheet, USelectSheetForm.h) for the
// workbook's sheets; the chosen sheet's number from 1, or 0 when cancelled.
int SelectWorkSheet(TWorkBook &book);
