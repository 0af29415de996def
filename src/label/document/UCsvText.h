#pragma once
// Comma-separated text: records of values with double-quote quoting. One
// reader serves the data window's imports, the text-file data source and its
// dialog, so a file reads the same everywhere.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// One record (or line) of delimited text: its values, trimmed, and whether
// it held blanks only.
struct TTextRecord {
    std::vector<QString> Values;
    bool Blank = false;
};

// Whether a character ends a line, and where the line after a break at i
// starts (a CR LF pair is one break).
inline bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
inline qsizetype AfterLineBreak(const QChar *p, qsizetype i, qsizetype n)
{
    return p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n' ? i + 2 : i + 1;
}

// Appends the records of the text to out. Records end at CR LF, CR or LF
// outside quotes; a break at the very end gives no empty record. A value whose
// first character past leading blanks is a double quote runs to the closing
// quote and may hold delimiters and line breaks; "" inside it stands for one
// quote; a missing closing quote takes the rest of the text. Values are
// trimmed. With raw given, it receives each record's own text (without its
// line break), which read again gives that record alone.
void ParseCsvRecords(QStringView text, QChar delimiter, std::vector<TTextRecord> &out, QStringList *raw = nullptr);

// Value n (from 0) of the first record of the text, the empty text when the
// record has fewer values.
QString CsvValueAt(QStringView record, QChar delimiter, qsizetype n);
