#pragma once
// The data table as the label file carries it in "Table1": the "Data" text is
// the table stream, compressed as a zlib stream and written as Base64 in lines
// of 76 characters; "RecNo" is the one-based current row (TDataCursor::RecNo).
//
// Table stream, integers little-endian:
//   "Ver", the double 1.91, a 32-bit field count, then per field a 32-bit size
//   (4 for an integer, the longest text otherwise), a 16-bit type code (3
//   integer, 20 UTF-16 text), a 16-bit name length + 1 and the name in the ANSI
//   code page with a closing zero byte; then records until the stream ends,
//   each field in that order: a flag byte (1 value, 0 null) followed, for an
//   integer, by its 32 bits (always, 0 for null) and, for a text with a value,
//   by a 32-bit length in characters and that many UTF-16LE code units.
//
// Every reader here fails with Exception and a clear message on data it cannot
// take, and never changes a table half-way: it reads into a fresh table and
// swaps that in only when all went well.

#include "label/document/UDataTable.h"

#include <QByteArray>
#include <QString>

// Inflated table streams larger than this are refused.
constexpr qsizetype kMaxTableStreamSize = qsizetype(512) * 1024 * 1024;
// Streams of more rows are refused: the rows of a worksheet, the largest source
// a data table is filled from. A row of nulls takes a few bytes in the stream
// but far more in memory, so the byte cap alone does not bound the table.
constexpr int kMaxTableRows = 1048576;

// The table stream of the table's fields and rows (a table without rows still
// describes its fields).
QByteArray TableToStream(const TDataTable &table);
// A fresh table with the fields of like, filled from a table stream. Stream
// fields are matched to the table's by name (case ignored); fields the table
// lacks are skipped, table fields the stream lacks stay null. The first row is
// current.
TDataTable TableFromStream(const TDataTable &like, const QByteArray &stream);

// The zlib stream (default level) of stream as Base64, 76 characters a line,
// lines separated by CR LF.
QString StreamToZipBase64(const QByteArray &stream);
// Base64 in lines of 76 characters joined by CR LF.
QString BytesToBase64Lines(const QByteArray &bytes);
// The reverse: Base64 (line breaks and blanks ignored) to inflated bytes. An
// output larger than maxSize is refused.
QByteArray ZipBase64ToStream(const QString &text, qsizetype maxSize = kMaxTableStreamSize);

// The "Data" text of a table.
QString MemDataToString(const TDataTable &table);
// A fresh table with the fields of like, read from a "Data" text, its current
// row at recNo (one-based, clamped); an empty text gives an empty table. For
// loaders that stage a whole document before they change anything.
TDataTable MemDataParse(const TDataTable &like, const QString &text, int recNo = 1);
// Replaces the table's rows with those of a "Data" text and makes row recNo
// current; on failure the table stays as it was.
void MemDataFromString(TDataTable &table, const QString &text, int recNo = 1);

// "RecNo" as written: the cursor's one-based current row, 0 without rows.
QString RecNoToText(const TDataCursor &cursor);
// "RecNo" as read: an integer as StrToInt64 reads it, else EConvertError (a
// missing element reads as "0"). Row numbers out of range are clamped when
// applied.
int RecNoFromText(const QString &text);
