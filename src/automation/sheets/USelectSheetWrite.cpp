// Writing Office Open XML workbooks through libxlsxwriter, into a temporary
// file beside the target that is renamed over it once complete.
#include "automation/sheets/USelectSheetInternal.h"

#include "label/UHelperPub.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A text as the package holds it: "_xHHHH_" stands for one character there,
// so such a run of the text itself keeps its underscore as "_x005F_".
QByteArray PackageText(const QString &text)
{
    // A text without "_x" cannot contain such a run and goes straight to UTF-8.
    qsizetype i = text.indexOf(QLatin1String("_x"));
    if (i < 0)
        return text.toUtf8();
    QString out;
    out.reserve(text.size() + 16);
    qsizetype from = 0;
    // The search resumes at i + 1, so a run that starts inside a previous match is still found.
    for (; i >= 0; i = text.indexOf(QLatin1String("_x"), i + 1)) {
        // The run must be exactly "_x", four hex digits and "_". For example, "a_x0041_b" becomes
        // "a_x005F_x0041_b": the inserted "_x005F" stands for the underscore, and the original run
        // is copied after it from from = i.
        if (i + 6 < text.size() && text.at(i + 6) == u'_' && IsHex(text.at(i + 2)) && IsHex(text.at(i + 3)) &&
            IsHex(text.at(i + 4)) && IsHex(text.at(i + 5))) {
            out += QStringView(text).mid(from, i - from);
            out += QLatin1String("_x005F");
            from = i;
        }
    }
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

class TXlsxWriter final : public TWorkBookWriter {
public:
    TXlsxWriter(const QString &fileName, const QString &sheetName) : FFileName(fileName)
    {
        const QFileInfo info(fileName);
        // The temporary file sits in the target's own directory and has a dot prefix. It is opened
        // and closed only to reserve a name; libxlsxwriter writes to that path.
        FTemp.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        if (!FTemp.open())
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, FTemp.errorString()));
        FTemp.close();
        FTempName = QFile::encodeName(FTemp.fileName());
        // rows go out in order as they are written: inline texts, little memory
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        FBook = workbook_new_opt(FTempName.constData(), &options);
        if (!FBook)
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
        FSheet = workbook_add_worksheet(FBook, sheetName.toUtf8().constData());
        if (!FSheet)
            throw Exception(QStringLiteral("Invalid sheet name \"%1\"").arg(sheetName));
    }

    // If Save was not reached, closing still frees the workbook. FTemp, which still has
    // auto-remove set, then deletes the partly written file.
    ~TXlsxWriter() override
    {
        // an unsaved workbook still has to be closed; its file goes with FTemp
        if (FBook)
            workbook_close(FBook);
    }
    TXlsxWriter(const TXlsxWriter &) = delete;
    TXlsxWriter &operator=(const TXlsxWriter &) = delete;

    // The returned index is what Format later maps back to this lxw_format, counting from 0 in the
    // order formats were added.
    int AddFormat(const TCellFormat &f) override
    {
        lxw_format *format = workbook_add_format(FBook);
        format_set_font_name(format, f.FontName.toUtf8().constData());
        format_set_font_size(format, f.FontSize);
        if (f.Centre) {
            format_set_align(format, LXW_ALIGN_CENTER);
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (f.Borders)
            format_set_border(format, LXW_BORDER_THIN);
        if (f.Fill) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            // Only the low 24 bits of Fill are passed on as the RGB colour.
            format_set_bg_color(format, lxw_color_t(f.Fill & 0xFFFFFF));
        }
        if (!f.NumberFormat.isEmpty())
            format_set_num_format(format, f.NumberFormat.toUtf8().constData());
        FFormats.push_back(format);
        return int(FFormats.size()) - 1;
    }

    void SetColumnWidth(int col, double characters) override
    {
        Check(worksheet_set_column(FSheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr));
    }

    void SetRowHeight(int row, double points) override
    {
        Check(worksheet_set_row(FSheet, lxw_row_t(row), points, nullptr));
    }

    void MergeText(int row, int firstCol, int lastCol, const QString &text, int format) override
    {
        CheckText(text);
        Check(worksheet_merge_range(FSheet, lxw_row_t(row), lxw_col_t(firstCol), lxw_row_t(row), lxw_col_t(lastCol),
                                    PackageText(text).constData(), Format(format)));
    }

    void WriteText(int row, int col, const QString &text, int format) override
    {
        CheckText(text);
        Check(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), PackageText(text).constData(),
                                     Format(format)));
    }

    void WriteNumber(int row, int col, double value, int format) override
    {
        Check(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value, Format(format)));
    }

    // FBook is cleared before the close, so the destructor never closes the workbook a second
    // time, even when this close fails.
    void Save() override
    {
        lxw_workbook *book = FBook;
        FBook = nullptr;
        const lxw_error err = workbook_close(book);
        if (err != LXW_NO_ERROR)
            throw EFOpenError(QStringLiteral("Cannot write file \"%1\". %2")
                                  .arg(FFileName, QString::fromUtf8(lxw_strerror(err))));
        // the file gets the permissions of the one it replaces, or the usual ones
        const QFileInfo old(FFileName);
        FTemp.setPermissions(old.exists() ? old.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther);
        // If the rename fails, auto-remove is still set, so FTemp deletes the written temporary
        // file.
        if (std::rename(FTempName.constData(), QFile::encodeName(FFileName).constData()) != 0)
            throw EFOpenError(QStringLiteral("Cannot write file \"%1\"").arg(FFileName));
        // Auto-remove is turned off only after a successful rename.
        FTemp.setAutoRemove(false);
    }

private:
    lxw_format *Format(int format) const
    {
        // An index that AddFormat never returned gives nullptr, which writes the cell with no
        // format.
        return format >= 0 && size_t(format) < FFormats.size() ? FFormats[size_t(format)] : nullptr;
    }

    static void CheckText(const QString &text)
    {
        // The limit applies to code points as CodePointCount counts them, before the "_x" escaping
        // adds any characters.
        if (CodePointCount(text) > kMaxCellText)
            throw Exception(QStringLiteral("A cell text holds at most %1 characters").arg(kMaxCellText));
    }

    void Check(lxw_error err) const
    {
        // This libxlsxwriter error means a row or column is beyond the sheet, so it is reported
        // with the XLSX limits from MaxRows and MaxCols.
        if (err == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw Exception(QStringLiteral("A sheet holds at most %1 rows and %2 columns")
                                .arg(MaxRows(TWorkBookFormat::Xlsx))
                                .arg(MaxCols(TWorkBookFormat::Xlsx)));
        if (err != LXW_NO_ERROR)
            throw Exception(QStringLiteral("The workbook cannot be written: %1").arg(QString::fromUtf8(lxw_strerror(err))));
    }

    QString FFileName;
    QTemporaryFile FTemp;
    QByteArray FTempName;
    lxw_workbook *FBook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    std::vector<lxw_format *> FFormats;
};

} // namespace

std::unique_ptr<TWorkBookWriter> wbook::CreateXlsxWriter(const QString &fileName, const QString &sheetName)
{
    return std::make_unique<TXlsxWriter>(fileName, sheetName);
}

std::unique_ptr<TWorkBookWriter> TWorkBookWriter::Create(TWorkBookFormat format, const QString &fileName,
                                                         const QString &sheetName)
{
    // Any format other than Xls gets the Office Open XML writer.
    return format == TWorkBookFormat::Xls ? wbook::CreateXlsWriter(fileName, sheetName)
                                          : wbook::CreateXlsxWriter(fileName, sheetName);
}

int TWorkBookWriter::MaxRows(TWorkBookFormat format) { return format == TWorkBookFormat::Xls ? 65536 : 1048576; }

int TWorkBookWriter::MaxCols(TWorkBookFormat format) { return format == TWorkBookFormat::Xls ? 256 : 16384; }
