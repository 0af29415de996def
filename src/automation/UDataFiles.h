#pragma once
// The routines by which the data window moves rows between files and its
// table: text and CSV imports, the workbook import, the text and workbook
// exports, and the batch generator of unique rows. The data window calls them
// through this table; the units that implement them install themselves, and
// tests install their own. A command whose routine is missing stays disabled.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDataCursor;
class TDataTable;
class TLabelPrint;

struct TDataFileRoutines {
    // Appends one row per non-blank line of the file from startLine (counted
    // from 0) on, each line split at every delimiter into the fields listed.
    std::function<void(const QString &fileName, TDataTable &table, const QStringList &fields,
                       const QString &delimiters, int startLine)>
        ImportTextFile;
    // Appends one row per sheet row (after skipStart rows, before the last
    // skipEnd), asking for the sheet when askSheet; rows whose first cell is
    // empty are passed over when skipEmptyFirst.
    std::function<void(const QString &fileName, TDataTable &table, const QStringList &fields, int skipStart,
                       int skipEnd, bool askSheet, bool skipEmptyFirst)>
        ImportExcelFile;
    // Writes the listed fields of every row as tab-separated lines.
    std::function<void(const QString &fileName, TDataCursor &rows, const QStringList &fields, bool withHeader,
                       QChar headerDelimiter)>
        ExportTextFile;
    // Writes a workbook of the listed fields of every row under a header of
    // their display labels.
    std::function<void(const QString &fileName, const QString &title, TDataCursor &rows, const QStringList &fields)>
        ExportExcelFile;
    // Shows the batch generator of the document modally.
    std::function<void(TLabelPrint &doc, QWidget *parent)> BatchGen;
};

// The routines in use (each may be empty).
const TDataFileRoutines &DataFileRoutines();
// Installs routines; empty members keep the ones installed before.
void SetDataFileRoutines(const TDataFileRoutines &routines);
// Replaces the whole table (tests put the previous one back with it).
void ReplaceDataFileRoutines(const TDataFileRoutines &routines);
