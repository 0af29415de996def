/*
 * Moves rows between data sets and files: text lines, tab or CSV text files and workbook sheets
 * are read into rows appended to a TTransferDataSet, and a data set's fields are written out as
 * tab-separated text or as a formatted workbook sheet. Imports map each position of a field list
 * to a target field through TFieldResolver, convert the text by the field's class (LineValue for
 * text, TextAsFieldValue for workbook cells) and gather a row in TRowValues before AppendRow.
 * Imports and copies do their work inside a TTransferRun and call Finish on it once the rows are
 * in. The data window's helpers at the end fix the field lists (field1 to field20, with print_cnt
 * and print_time in front for the workbook export) and pick the import by the file name's
 * extension.
 */
#include "automation/sheets/USelectSheet.h"

#include "automation/sheets/USelectSheetBook.h"
#include "automation/sheets/USelectSheetInternal.h"
#include "label/store/UDMAccess.h"
#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cmath>
#include <new>

namespace {

// The message a missing field raises, shared by TFieldResolver and ResolveAll.
QString FieldNotFound(const QString &name) { return QStringLiteral("Field '%1' not found").arg(name); }

// The target fields of the positions of a field list, each looked up once
// when first needed: a name the data set lacks raises then, as a lookup by
// name would; an empty name drops its position.
class TFieldResolver {
public:
    // Every position starts unresolved; names is held by reference, so the list must outlive the
    // resolver.
    TFieldResolver(const TTransferDataSet &dataSet, const QStringList &names)
        : FDataSet(dataSet), FNames(names), FIndex(size_t(names.size()), kUnresolved)
    {
    }
    int Count() const { return int(FNames.size()); }
    // The field of position j, or -1 when the position is dropped.
    int At(int j)
    {
        // A reference into FIndex, so a looked-up position is cached for later rows.
        int &index = FIndex[size_t(j)];
        if (index == kUnresolved) {
            const QString &name = FNames.at(j);
            if (name.isEmpty()) {
                index = -1;
            } else {
                index = FDataSet.FieldIndex(name);
                if (index < 0) {
                    // Set back to unresolved rather than left negative, so a later call for the
                    // same position raises again instead of being read as a dropped position.
                    index = kUnresolved;
                    throw EDatabaseError(FieldNotFound(name));
                }
                // FClass grows to cover the highest field index seen so far; for example a first
                // field at index 5 makes it 6 long. Only the entries of fields returned by At are
                // ever read.
                FClass.resize(std::max(FClass.size(), size_t(index) + 1), TFieldClass::String);
                FClass[size_t(index)] = FDataSet.FieldClass(index);
            }
        }
        return index;
    }
    // The field must be one returned by At with a value of 0 or more.
    TFieldClass Class(int field) const { return FClass[size_t(field)]; }

private:
    // Kept apart from -1, which marks a dropped position.
    static constexpr int kUnresolved = -2;
    const TTransferDataSet &FDataSet;
    const QStringList &FNames;
    std::vector<int> FIndex;
    std::vector<TFieldClass> FClass;
};

// One row's values gathered by field; a field named twice keeps the later value.
class TRowValues {
public:
    void Clear()
    {
        Fields.clear();
        Values.clear();
    }
    // A linear search over the row's fields; fields keep the order in which they were first set.
    void Set(int field, QVariant value)
    {
        for (size_t i = 0; i < Fields.size(); ++i)
            if (Fields[i] == field) {
                Values[i] = std::move(value);
                return;
            }
        Fields.push_back(field);
        Values.push_back(std::move(value));
    }
    std::vector<int> Fields;
    std::vector<QVariant> Values;
};

// Text that is no integer gives 0 and does not raise.
int32_t IntegerOrZero(const QString &text) { return StrToIntDef(text, 0); }

// text only goes into the message; the range is that of a 16-bit signed integer.
void CheckSmallint(int64_t v, const QString &text)
{
    if (v < -32768 || v > 32767)
        throw EConvertError(QStringLiteral("%1 is not a valid value: the allowed range is -32768 to 32767").arg(text));
}

double DecimalOrZero(const QString &text) { return StrToFloatDef(text, 0); }

// A text line's value for a field of a class: integers read "True" and
// "False" (exactly so) as 1 and 0, numbers use the user's decimal separator
// and become 0 when they are none, Booleans read "TRUE" and "FALSE" in any
// case, time stamps are "yyyy-mm-dd hh:nn:ss" (an empty text leaves the
// field empty), anything else is the text.
QVariant LineValue(TFieldClass cls, const QString &text)
{
    switch (cls) {
    case TFieldClass::Integer:
    case TFieldClass::Smallint: {
        // The Smallint check runs after the conversion, so "True", "False" and any non-number
        // (which becomes 0) pass it. For example "40000" raises for Smallint but is stored for
        // Integer.
        const int32_t v = text == QLatin1String("True")    ? 1
                          : text == QLatin1String("False") ? 0
                                                           : IntegerOrZero(text);
        if (cls == TFieldClass::Smallint)
            CheckSmallint(v, text);
        return QVariant(int(v));
    }
    case TFieldClass::Largeint: {
        if (text == QLatin1String("True"))
            return QVariant(qlonglong(1));
        if (text == QLatin1String("False"))
            return QVariant(qlonglong(0));
        bool ok = false;
        // Text that does not parse gives 0 rather than raising.
        const int64_t v = StrToInt64(text, &ok);
        return QVariant(qlonglong(ok ? v : 0));
    }
    case TFieldClass::BCD:
        return QVariant(DecimalOrZero(text));
    case TFieldClass::Currency:
        // Rounded to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
        return QVariant(std::nearbyint(DecimalOrZero(text) * 10000.0) / 10000.0);
    case TFieldClass::Single:
        return QVariant(float(DecimalOrZero(text)));
    case TFieldClass::Float:
        return QVariant(DecimalOrZero(text));
    case TFieldClass::Boolean: {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("TRUE"))
            return QVariant(true);
        if (upper == QLatin1String("FALSE"))
            return QVariant(false);
        // Other text counts as true when it is a non-zero integer: "2" is true, while "yes"
        // becomes 0 and so false.
        return QVariant(IntegerOrZero(text) != 0);
    }
    case TFieldClass::TimeStamp:
        return text.isEmpty() ? QVariant() : QVariant(ParseStdDateTime(text));
    case TFieldClass::String:
        break;
    }
    return QVariant(text);
}

// A non-empty text stored into a field of a class as the field's own text
// conversion does: a text that is no value of the class raises.
QVariant TextAsFieldValue(TFieldClass cls, const QString &text)
{
    switch (cls) {
    case TFieldClass::Integer:
    case TFieldClass::Smallint:
    case TFieldClass::Largeint: {
        bool ok = false;
        const int64_t v = StrToInt64(text, &ok);
        // Integer is held to the 32-bit range and Largeint takes any 64-bit value. All three
        // classes come back as a qlonglong.
        if (!ok || (cls == TFieldClass::Integer && (v < INT32_MIN || v > INT32_MAX)))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        if (cls == TFieldClass::Smallint)
            CheckSmallint(v, text);
        return QVariant(qlonglong(v));
    }
    case TFieldClass::BCD:
    case TFieldClass::Currency:
    case TFieldClass::Single:
    case TFieldClass::Float: {
        bool ok = false;
        // The ok flag tells a written zero apart from text that is no number, which raises.
        const double v = StrToFloatDef(text, 0, &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return cls == TFieldClass::Currency ? QVariant(std::nearbyint(v * 10000.0) / 10000.0) : QVariant(v);
    }
    case TFieldClass::Boolean: {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("TRUE"))
            return QVariant(true);
        if (upper == QLatin1String("FALSE"))
            return QVariant(false);
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    }
    // No empty case here: the only caller in this file passes only non-empty text for classes
    // other than Integer and Smallint.
    case TFieldClass::TimeStamp:
        return QVariant(ParseStdDateTime(text));
    case TFieldClass::String:
        break;
    }
    return QVariant(text);
}

// Stores the parts of text lines into appended rows.
class TLineStore {
public:
    TLineStore(TTransferDataSet &dataSet, const QStringList &fields) : FDataSet(dataSet), FFields(dataSet, fields) {}
    // The values of one line, trimmed.
    void Store(const std::vector<QString> &values)
    {
        FRow.Clear();
        // Values past the last field are ignored, and fields past the last value stay unset. A row
        // is appended even when every position is dropped.
        const int n = std::min(int(values.size()), FFields.Count());
        for (int j = 0; j < n; ++j) {
            const int field = FFields.At(j);
            if (field >= 0)
                FRow.Set(field, LineValue(FFields.Class(field), values[size_t(j)]));
        }
        FDataSet.AppendRow(FRow.Fields, FRow.Values);
    }

private:
    TTransferDataSet &FDataSet;
    TFieldResolver FFields;
    TRowValues FRow;
};

// CSV splitting uses only this one delimiter; a comma stands in when the list is empty.
QChar FirstDelimiter(const QList<QChar> &delimiters) { return delimiters.isEmpty() ? QChar(u',') : delimiters.first(); }

// A value as one cell of a text line: line breaks removed, tabs made blanks.
QString OneLine(QString text)
{
    text.remove(QLatin1String("\r\n"));
    text.remove(u'\r');
    text.remove(u'\n');
    // Tabs become blanks because the text export separates cells with tabs.
    text.replace(u'\t', u' ');
    return text;
}

// Unlike TFieldResolver, every name is resolved up front and none is dropped, so a missing field
// raises before any output is made.
std::vector<int> ResolveAll(const TTransferDataSet &ds, const QStringList &fields)
{
    std::vector<int> index;
    for (const QString &name : fields) {
        const int i = ds.FieldIndex(name);
        if (i < 0)
            throw EDatabaseError(FieldNotFound(name));
        index.push_back(i);
    }
    return index;
}

// The text a workbook cell shows for a value: a date-time field's date
// "yyyy-mm-dd", any other field's display text.
QString CellText(const QVariant &v, bool dateField)
{
    // A null or invalid value gives an empty cell.
    if (!v.isValid() || v.isNull())
        return QString();
    const int type = v.metaType().id();
    // Any date, date-time, or value of a date field shows only its date, with the time dropped. A
    // value that yields no valid date falls through to the display text.
    if (dateField || type == QMetaType::QDateTime || type == QMetaType::QDate) {
        const QDate d = type == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return SqlValueToText(v);
}

} // namespace

// ---- text ---------------------------------------------------------------------

namespace {

// Imports the records of a whole text.
void ImportText(const QString &text, TTransferDataSet &ds, const QStringList &fields,
                const textimport::TTextSplitter &split, int startLine)
{
    // index counts records across all pieces, blank ones included, so startLine 1 skips the very
    // first record even when it is blank.
    const auto pieces = textimport::ParseTextRecords(text, split);
    TTransferRun run(ds);
    TLineStore store(ds, fields);
    qsizetype index = 0;
    for (const auto &piece : pieces)
        for (const textimport::TTextRecord &rec : piece)
            if (index++ >= startLine && !rec.Blank)
                store.Store(rec.Values);
    // Reached only when no row raised.
    run.Finish();
}

} // namespace

void ImportLinesToDataSet(const QStringList &lines, TDataSetRef dataSet, const QStringList &fields,
                          const QList<QChar> &delimiters, int startLine, TTextSplit split)
{
    if (split == TTextSplit::Csv) {
        // The lines are joined with line feeds and parsed as one text by the CSV splitter, using
        // only the first delimiter.
        ImportText(lines.join(u'\n'), *dataSet, fields, {{FirstDelimiter(delimiters)}, true}, startLine);
        return;
    }
    TTransferRun run(*dataSet);
    TLineStore store(*dataSet, fields);
    textimport::TTextRecord rec;
    // Each line is split on its own by any of the delimiters. Lines before startLine are skipped,
    // and blank lines are skipped but still counted.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i < startLine)
            continue;
        textimport::SplitLine(lines.at(i), delimiters, rec);
        if (!rec.Blank)
            store.Store(rec.Values);
    }
    run.Finish();
}

void ImportTextFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields,
                    const QList<QChar> &delimiters, int startLine, TTextSplit split)
{
    // CSV splitting keeps only the first delimiter; the other mode splits on all of them.
    const textimport::TTextSplitter splitter{split == TTextSplit::Csv ? QList<QChar>{FirstDelimiter(delimiters)}
                                                                      : delimiters,
                                             split == TTextSplit::Csv};
    ImportText(ReadTextFileText(fileName), *dataSet, fields, splitter, startLine);
}

void ExportTextFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields, bool withHeader,
                    QChar headerDelimiter)
{
    const TTransferDataSet &ds = *dataSet;
    // An empty table writes no file: an existing file is deleted, and failing to delete it raises.
    if (ds.RecordCount() == 0) {
        if (QFile::exists(fileName) && !QFile::remove(fileName))
            throw EFOpenError(QStringLiteral("Cannot delete file \"%1\"").arg(fileName));
        return;
    }
    const std::vector<int> index = ResolveAll(ds, fields);
    QString text;
    if (withHeader) {
        QStringList labels;
        for (int f : index)
            labels << OneLine(ds.DisplayLabel(f));
        // The header is joined by headerDelimiter, while data cells are always joined by tabs.
        text += labels.join(headerDelimiter) + QStringLiteral("\r\n");
    }
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (size_t j = 0; j < index.size(); ++j) {
            if (j > 0)
                text += u'\t';
            text += OneLine(SqlValueToText(ds.Value(r, index[j])));
        }
        text += QStringLiteral("\r\n");
    }
    // UTF-8 with a byte-order mark: the import reads it back in every language
    plat::WriteFileAtomic(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

// ---- workbooks ------------------------------------------------------------------

QString ColumnLetters(int index)
{
    QString letters;
    // Bijective base 26. Index 0 gives n 1, which is "A", and index 25 gives "Z". Index 26 gives n
    // 27: 26 % 26 is 0, so "A", then n becomes 1, so another "A" goes in front, making "AA". The
    // 64-bit n keeps index + 1 from overflowing.
    for (int64_t n = int64_t(index) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + int((n - 1) % 26)));
    return letters;
}

void ImportExcelFile(const QString &fileName, TDataSetRef dataSet, const QStringList &fields, int skipStart,
                     int skipEnd, bool askSheet, bool skipEmptyFirst, const TSheetChooser &chooser)
{
    // the workbook is read from a copy of its own, so a file held open or
    // being written by another program is read as it was at this moment
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    {
        QFile source(fileName);
        if (!source.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, source.errorString()));
        if (!copy.open())
            throw EFOpenError(QStringLiteral("Cannot create a temporary file. %1").arg(copy.errorString()));
        char buf[1 << 16];
        // read returns 0 at the end of the file and a negative value on error; a short write also
        // counts as a failure.
        for (qint64 n; (n = source.read(buf, sizeof buf)) != 0;) {
            if (n < 0 || copy.write(buf, n) != n)
                throw EFOpenError(QStringLiteral("Cannot copy file \"%1\". %2").arg(fileName, source.errorString()));
        }
        // Closed so the workbook reader can open the copy by name; the QTemporaryFile object still
        // removes it when the function returns.
        copy.close();
    }

    TTransferDataSet &ds = *dataSet;
    TTransferRun run(ds);
    // Declared outside the try so the error message can name the row being read; it is 0 when
    // opening or reading the sheet fails.
    int i = 0;
    try {
        const std::unique_ptr<TWorkBook> book = TWorkBook::Open(copy.fileName());
        int sheet = 1;
        // Sheet 1 is used unless a sheet is asked for; a chooser result of 0 means cancel, and
        // nothing is imported.
        if (askSheet && book->SheetCount() >= 1) {
            sheet = chooser ? chooser(book->SheetNames()) : SelectWorkSheet(*book);
            if (sheet == 0) {
                run.Finish();
                return;
            }
        }
        TSheetData cells = book->ReadSheet(sheet);
        const int rows = cells.RowCount();
        const int cols = cells.ColCount();
        TFieldResolver resolver(ds, fields);
        TRowValues row;
        // Rows are 1-based. For example, with 10 rows, skipStart 1 and skipEnd 2, rows 2 to 8 are
        // imported.
        for (i = 1; i <= rows; ++i) {
            if (i <= skipStart)
                continue;
            if (i > rows - skipEnd)
                break;
            if (skipEmptyFirst && cells.Cell(i, 1).trimmed().isEmpty())
                continue;
            row.Clear();
            for (int j = 1; j <= resolver.Count() && j <= cols; ++j) {
                const int field = resolver.At(j - 1);
                if (field < 0)
                    continue;
                const QString text = cells.Cell(i, j).trimmed();
                const TFieldClass cls = resolver.Class(field);
                // Integer and Smallint cells are always set, with 0 for empty or non-numeric text.
                // Empty cells of other classes stay unset, and other text must convert or it
                // raises.
                if (cls == TFieldClass::Integer || cls == TFieldClass::Smallint) {
                    const int32_t v = IntegerOrZero(text);
                    if (cls == TFieldClass::Smallint)
                        CheckSmallint(v, text);
                    row.Set(field, QVariant(int(v)));
                } else if (!text.isEmpty()) {
                    row.Set(field, TextAsFieldValue(cls, text));
                }
            }
            ds.AppendRow(row.Fields, row.Values);
            // i only increases, so rows before it are never read again.
            cells.ReleaseRowsBefore(i); // the sheet's memory goes as the table's grows
        }
    } catch (const Exception &e) {
        const QString message = e.Message();
        // A duplicate is recognised by the exception's type or by "PRIMARY" or "UNIQUE" in its
        // message.
        const bool duplicate = dynamic_cast<const EDatabaseUniqueError *>(&e) ||
                               message.contains(QLatin1String("PRIMARY")) || message.contains(QLatin1String("UNIQUE"));
        const QString text = duplicate ? QStringLiteral("第 %1 行数据重复，无法导入!").arg(i)
                                       : QStringLiteral("第 %1 行数据无法导入, %2").arg(i).arg(message);
        // The failure is shown to the user, not raised to the caller, and the run is finished
        // before the message appears.
        run.Finish();
        ShowMsg(text, QString());
        return;
    } catch (const std::bad_alloc &) {
        // a sheet too large for the memory there is fails like a damaged one
        run.Finish();
        ShowMsg(QStringLiteral("第 %1 行数据无法导入, %2").arg(i).arg(QStringLiteral("Not enough memory")), QString());
        return;
    }
    run.Finish();
}

void ExportExcelFile(const QString &fileName, const QString &title, TDataSetRef dataSet, const QStringList &fields)
{
    const TTransferDataSet &ds = *dataSet;
    const std::vector<int> index = ResolveAll(ds, fields);
    // A name ending in "xls" (any case) is written in the old format. ".xlsx" ends in "xlsx", so
    // it and every other name get Xlsx.
    const TWorkBookFormat format =
        fileName.endsWith(QLatin1String("xls"), Qt::CaseInsensitive) ? TWorkBookFormat::Xls : TWorkBookFormat::Xlsx;
    const int n = int(index.size());
    const int rows = ds.RecordCount();
    // Without a title the header is row 0, with one it is row 1, and data starts on the row after
    // the header.
    const int headerRow = title.isEmpty() ? 0 : 1;
    const int firstDataRow = headerRow + 1;
    // refused before anything is written
    if (int64_t(firstDataRow) + rows > TWorkBookWriter::MaxRows(format) || n > TWorkBookWriter::MaxCols(format))
        throw Exception(QStringLiteral("%1 rows of %2 columns do not fit in one sheet of %3 (at most %4 rows and %5 "
                                       "columns)%6")
                            .arg(firstDataRow + rows)
                            .arg(n)
                            .arg(format == TWorkBookFormat::Xls ? QStringLiteral("an Excel 97-2003 workbook")
                                                                : QStringLiteral("a workbook"))
                            .arg(TWorkBookWriter::MaxRows(format))
                            .arg(TWorkBookWriter::MaxCols(format))
                            .arg(format == TWorkBookFormat::Xls ? QStringLiteral("; save as .xlsx") : QString()));

    const std::unique_ptr<TWorkBookWriter> book = TWorkBookWriter::Create(format, fileName, QStringLiteral("001"));
    // One TCellFormat is changed step by step: the title is 14 pt, centred and bordered; the
    // header is 10 pt with a fill; data cells are the same with Fill set back to 0.
    TCellFormat f;
    f.Centre = true;
    f.Borders = true;
    f.FontSize = 14;
    const int titleFormat = book->AddFormat(f);
    f.FontSize = 10;
    f.Fill = qRgb(255, 192, 0);
    const int headerFormat = book->AddFormat(f);
    f.Fill = 0;
    const int dataFormat = book->AddFormat(f);

    if (!title.isEmpty()) {
        book->SetRowHeight(0, 30);
        // With more than one column the title is merged across all n columns.
        if (n > 1)
            book->MergeText(0, 0, n - 1, title, titleFormat);
        else
            book->WriteText(0, 0, title, titleFormat);
    }
    book->SetRowHeight(headerRow, 38.25);
    std::vector<bool> dateField(static_cast<size_t>(n), false);
    for (int j = 0; j < n; ++j) {
        book->WriteText(headerRow, j, ds.DisplayLabel(index[size_t(j)]), headerFormat);
        book->SetColumnWidth(j, ds.DisplayWidth(index[size_t(j)]));
        // TimeStamp fields are marked so CellText writes only their date.
        dateField[size_t(j)] = ds.FieldClass(index[size_t(j)]) == TFieldClass::TimeStamp;
    }
    for (int r = 0; r < rows; ++r) {
        const int sheetRow = firstDataRow + r;
        book->SetRowHeight(sheetRow, 18.75);
        for (int j = 0; j < n; ++j)
            book->WriteText(sheetRow, j, CellText(ds.Value(r, index[size_t(j)]), dateField[size_t(j)]), dataFormat);
    }
    book->Save();
}

void CopyQueryToDataSet(TDataSetRef source, TDataSetRef target, int n, int k)
{
    TTransferDataSet &from = *source;
    TTransferDataSet &to = *target;
    TTransferRun fromRun(from);
    TTransferRun toRun(to);
    std::vector<int> fields;
    for (int i = 0; i < n; ++i) {
        // Checks both the source index i and the target index k + i. The message names the source
        // index when the source is too short, and the target index otherwise.
        if (i >= from.FieldCount() || k + i >= to.FieldCount() || k + i < 0)
            throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(i >= from.FieldCount() ? i : k + i));
        fields.push_back(k + i);
    }
    // A negative n gives an empty vector and no fields, so each source record still appends an
    // empty row.
    std::vector<QVariant> values(size_t(std::max(n, 0)));
    for (int r = 0; r < from.RecordCount(); ++r) {
        for (int i = 0; i < n; ++i)
            values[size_t(i)] = from.Value(r, i);
        to.AppendRow(fields, values);
    }
    // The target run finishes before the source run; an exception raised earlier skips both calls.
    toRun.Finish();
    fromRun.Finish();
}

// ---- the data window's imports and exports ---------------------------------------

QStringList DataTextFields()
{
    QStringList fields;
    // The data window's twenty columns, field1 to field20.
    for (int i = 1; i <= 20; ++i)
        fields << QStringLiteral("field%1").arg(i);
    return fields;
}

QStringList DataExcelFields()
{
    // The workbook export puts the print count and time columns in front of the twenty data
    // columns.
    return QStringList{QStringLiteral("print_cnt"), QStringLiteral("print_time")} + DataTextFields();
}

TDataFileKind DataFileKindOf(const QString &fileName)
{
    const QString upper = fileName.toUpper();
    // The extension is matched in any case, and every name that is not .txt or .csv is read as a
    // workbook.
    if (upper.endsWith(QLatin1String(".TXT")))
        return TDataFileKind::Text;
    if (upper.endsWith(QLatin1String(".CSV")))
        return TDataFileKind::Csv;
    return TDataFileKind::Workbook;
}

void ImportDataFile(const QString &fileName, TDataFileKind kind, TDataSetRef table, bool ignoreFirstLine,
                    bool askSheet, const TSheetChooser &chooser)
{
    // Skips one line, record or sheet row, depending on the kind of file.
    const int start = ignoreFirstLine ? 1 : 0;
    switch (kind) {
    case TDataFileKind::Text:
        ImportTextFile(fileName, *table, DataTextFields(), {QChar(u'\t')}, start);
        break;
    case TDataFileKind::Csv:
        ImportTextFile(fileName, *table, DataTextFields(), {QChar(u',')}, start, TTextSplit::Csv);
        break;
    case TDataFileKind::Workbook:
        // No rows are dropped at the end, and rows whose first cell is empty are skipped.
        ImportExcelFile(fileName, *table, DataTextFields(), start, 0, askSheet, true, chooser);
        break;
    }
}

void ExportDataText(const QString &fileName, TDataSetRef table)
{
    // No header line is written, so headerDelimiter is never used here.
    ExportTextFile(fileName, *table, DataTextFields(), false, QChar(u'\t'));
}

void ExportDataExcel(const QString &fileName, TDataSetRef table)
{
    ExportExcelFile(fileName, QString(), *table, DataExcelFields());
}
