#pragma once
// Shared inside the workbook readers and writers.

#include "automation/sheets/USelectSheetBook.h"
#include "label/document/UCsvText.h"
#include "platform/PlatformErrors.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace wbook {

Exception Damaged(const QString &detail);
Exception NotAWorkBook();
Exception Encrypted();
Exception NoSheet(int number);
// A sheet whose values take more than WorkBookPartLimit() bytes.
Exception ValuesPastLimit();

// The Office Open XML reader and the Excel 97-2003 reader.
std::unique_ptr<TWorkBook> OpenXlsx(const QString &fileName);
std::unique_ptr<TWorkBook> OpenXls(const QString &fileName);

// The Excel 97-2003 writer and the Office Open XML writer.
std::unique_ptr<TWorkBookWriter> CreateXlsWriter(const QString &fileName, const QString &sheetName);
std::unique_ptr<TWorkBookWriter> CreateXlsxWriter(const QString &fileName, const QString &sheetName);

// A compound file of 512-byte sectors holding one stream of that name.
QByteArray CompoundFile(QByteArray stream, const QString &streamName);

// The workbook stream of an Excel 97-2003 file, read from its compound file
// with every sector chain checked, the stream's records walked and the
// lengths of their texts checked against their records. A damaged file
// raises; an encrypted one raises Encrypted. streamName receives the
// stream's name ("Workbook", or "Book" for Excel 5 files).
QByteArray ReadXlsStream(const QByteArray &file, QString *streamName);

} // namespace wbook

namespace textimport {

// One line or record of a text: its values, trimmed, and whether it held
// blanks only.
using TTextRecord = ::TTextRecord;

struct TTextSplitter {
    QList<QChar> Delimiters;
    // Comma-separated values with quoting (at the first delimiter) instead of
    // a cut at every delimiter.
    bool Csv = false;
};

// The records of a text in order, in pieces (a large text is parsed on
// several threads). Lines end at CR LF, CR or LF; a break at the very end
// gives no empty record.
std::vector<std::vector<TTextRecord>> ParseTextRecords(const QString &text, const TTextSplitter &split);

// One line cut at every delimiter character.
void SplitLine(const QString &line, const QList<QChar> &delimiters, TTextRecord &rec);

} // namespace textimport
