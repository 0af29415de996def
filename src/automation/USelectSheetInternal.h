#pragma once
// Shared inside the workbook readers and writers.

#include "automation/USelectSheetBook.h"
#include "platform/PlatformErrors.h"

#include <QString>
#include <memory>

namespace wbook {

Exception Damaged(const QString &detail);
Exception NotAWorkBook();
Exception Encrypted();
Exception NoSheet(int number);

// The Office Open XML reader.
std::unique_ptr<TWorkBook> OpenXlsx(const QString &fileName);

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
