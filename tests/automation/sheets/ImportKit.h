#pragma once
// What the import, export and batch tests share: a data set of every field
// class, the rows of a table as texts, Python readers of our workbooks, and
// workbook packages written part by part.

#include "automation/data/UTransferDataSet.h"
#include "label/document/UDataTable.h"
#include "platform/PlatformErrors.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <zip.h>
#include <vector>

namespace importkit {

inline std::string S(const QString &s) { return s.toStdString(); }

// A data set whose fields are of any class; values are kept as given.
class TTestDataSet : public TTransferDataSet {
public:
    struct TField {
        QString Name;
        TFieldClass Class;
    };
    explicit TTestDataSet(std::vector<TField> fields) : Fields(std::move(fields)) {}
    int FieldCount() const override { return int(Fields.size()); }
    QString FieldName(int f) const override { return Fields[size_t(f)].Name; }
    TFieldClass FieldClass(int f) const override { return Fields[size_t(f)].Class; }
    int RecordCount() const override { return int(Rows.size()); }
    QVariant Value(int row, int f) const override { return Rows[size_t(row)][size_t(f)]; }
    void AppendRow(const std::vector<int> &fields, const std::vector<QVariant> &values) override
    {
        std::vector<QVariant> row(Fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            row[size_t(fields[i])] = values[i];
        Rows.push_back(std::move(row));
    }
    void BeginRun() override { ++Runs; }
    void EndRun() override { ++Ended; }
    std::vector<TField> Fields;
    std::vector<std::vector<QVariant>> Rows;
    int Runs = 0, Ended = 0;
};

// The rows of a table as texts of its fields from first to last, a null
// written "<null>".
inline QList<QStringList> RowsOf(const TDataTable &t, int first, int last)
{
    QList<QStringList> rows;
    for (int r = 0; r < t.Count(); ++r) {
        QStringList row;
        for (int f = first; f <= last; ++f) {
            const TDataValue v = t.Value(r, f);
            row << (v.IsNull() ? QStringLiteral("<null>") : v.AsString());
        }
        rows << row;
    }
    return rows;
}

// The system's Python 3, which has the workbook readers installed.
inline QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// Runs a Python script with arguments; its standard output as UTF-8, or a
// failed test with its error output.
inline QString RunPython(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(Python(), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << S(err);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes a zip of the given parts.
inline void WriteZip(const QString &fileName, const QList<std::pair<QString, QByteArray>> &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(fileName).constData(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zip);
    for (const auto &[name, data] : parts) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// An Office Open XML package of worksheets given as their <sheetData> inner
// XML, with optional shared strings (<si> items) and styles (the whole
// styleSheet inner XML). prefix puts every element of the sheets in a
// namespace prefix, as some writers do.
struct TXlsxParts {
    QList<std::pair<QString, QByteArray>> Sheets; // name, sheetData inner XML
    QByteArray SharedStrings;                     // <si> items
    QByteArray Styles;                            // styleSheet inner XML
    bool Date1904 = false;
    QByteArray Prefix;                            // "x" gives <x:worksheet> ...
};

inline void WriteXlsx(const QString &fileName, const TXlsxParts &p)
{
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QList<std::pair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    parts.append({QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + relType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    QByteArray sheets, rels;
    for (int i = 0; i < p.Sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"" + p.Sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relType + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    rels += "<Relationship Id=\"rS\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "<Relationship Id=\"rY\" Type=\"" + relType + "styles\" Target=\"/xl/styles.xml\"/>";
    parts.append({QStringLiteral("xl/workbook.xml"),
                  "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rns + "\">" +
                      (p.Date1904 ? QByteArray("<workbookPr date1904=\"1\"/>") : QByteArray()) + "<sheets>" + sheets +
                      "</sheets></workbook>"});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                      rels + "</Relationships>"});
    const QByteArray px = p.Prefix.isEmpty() ? QByteArray() : p.Prefix + ":";
    const QByteArray xmlns = p.Prefix.isEmpty() ? "xmlns=\"" + ns + "\"" : "xmlns:" + p.Prefix + "=\"" + ns + "\"";
    for (int i = 0; i < p.Sheets.size(); ++i) {
        QByteArray data = p.Sheets[i].second;
        if (!p.Prefix.isEmpty()) {
            for (const char *tag : {"row", "c", "v", "is", "t", "r"}) {
                data.replace("<" + QByteArray(tag) + ">", "<" + px + tag + ">");
                data.replace("<" + QByteArray(tag) + " ", "<" + px + tag + " ");
                data.replace("</" + QByteArray(tag) + ">", "</" + px + tag + ">");
            }
        }
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      "<?xml version=\"1.0\"?><" + px + "worksheet " + xmlns + "><" + px + "sheetData>" + data + "</" + px +
                          "sheetData></" + px + "worksheet>"});
    }
    if (!p.SharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + p.SharedStrings + "</sst>"});
    if (!p.Styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\">" + p.Styles + "</styleSheet>"});
    WriteZip(fileName, parts);
}

inline QByteArray ReadAll(const QString &fileName)
{
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(fileName);
    return f.readAll();
}

inline void WriteAll(const QString &fileName, const QByteArray &data)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << S(fileName);
    f.write(data);
}

} // namespace importkit
