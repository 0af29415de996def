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

} // namespace wbook
