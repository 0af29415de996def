// The data window's commands: clearing, locating, imports and exports, the
// metafiles per row and the automatic import.
#include "automation/data/UData.h"

#include "automation/sheets/USelectSheet.h"
#include "automation/data/UBatchGenNoRepeat.h"
#include "automation/kit/UMainLink.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/PlatformUi.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <cmath>

namespace {
int PrintedRows(const TDataCursor &rows)
{
    int printed = 0;
    for (int r = 0; r < rows.Count(); ++r)
        if (PrintCountOf(rows, r) > 0)
            ++printed;
    return printed;
}
} // namespace

// ---- clearing and locating ----------------------------------------------------------------

void TFmData::ClearRows(TClearKind kind)
{
    if (!FALabelPrint)
        return;
    if (plat::MessageBox(sMsgSureClear, sMsgClear, plat::mbYesNo, plat::miQuestion) != plat::idYes)
        return;
    TDataCursor &rows = FALabelPrint->DataCursor();
    // the whole table, not only the rows the filter shows
    if (auto *shared = dynamic_cast<TSharedCursor *>(&rows))
        shared->Table().Refresh();
    switch (kind) {
    case TClearKind::All: DeleteRowsWhere(rows, [](int) { return true; }); break;
    case TClearKind::Print: DeleteRowsWhere(rows, [&](int r) { return PrintCountOf(rows, r) >= 1; }); break;
    case TClearKind::NoPrint: DeleteRowsWhere(rows, [&](int r) { return PrintCountOf(rows, r) == 0; }); break;
    }
    if (!FModel->SourceAnnounces())
        FModel->Reload();
    FGridSync->Request();
}

void TFmData::ActionClearNoPrintExecute() { ClearRows(TClearKind::NoPrint); }
void TFmData::ActionClearPrintExecute() { ClearRows(TClearKind::Print); }
void TFmData::ActionClearAllExecute() { ClearRows(TClearKind::All); }

void TFmData::ActionFirstNoPrintExecute()
{
    if (!FALabelPrint)
        return;
    TDataCursor &rows = FALabelPrint->DataCursor();
    if (rows.Count() == 0)
        return;
    const int row = FirstUnprintedRow(rows);
    if (row >= 0) {
        rows.MoveTo(row);
    } else {
        // every row printed: the walk ends past the last row
        rows.MoveTo(rows.Count() - 1);
        rows.Next();
    }
    FGridSync->Request();
}

void TFmData::ActionBatchGenExecute()
{
    if (!FALabelPrint)
        return;
    ShowBatchGenNoRepeat(FALabelPrint->LabelBatchGenNoRepeat(), FALabelPrint, &FALabelPrint->DataCursor());
    // rows generated into the shared table are in the file only
    RefreshTable();
}

// ---- imports --------------------------------------------------------------------------------

QString TFmData::FileFilter(const char *which) const
{
    const bool chinese = !GSet() || GSet()->Language.compare(QStringLiteral("CHINESE"), Qt::CaseInsensitive) == 0;
    const QString w = QLatin1String(which);
    if (w == QLatin1String("csv"))
        return QStringLiteral("CSV Files(*.csv *.txt)");
    if (w == QLatin1String("text"))
        return chinese ? QStringLiteral("文本文件(*.txt)") : QStringLiteral("Text File(*.txt)");
    if (w == QLatin1String("bookOpen"))
        return chinese ? QStringLiteral("Excel文件(*.xls *.xlsx)") : QStringLiteral("Excel File(*.xls *.xlsx)");
    return chinese ? QStringLiteral("Excel文件(*.xls);;Excel 2007(*.xlsx)")
                   : QStringLiteral("Excel File(*.xls);;Excel 2007(*.xlsx)");
}

TDataTable TFmData::ReadImportFile(const QString &fileName, TDataFileKind kind, bool ignoreFirst, bool askSheet)
{
    // the rows are read apart and put in only when the file was read: a file
    // that cannot be read leaves the table as it was
    TDataTable imported;
    ImportDataFile(fileName, kind, TDataSetRef(imported), ignoreFirst, askSheet);
    return imported;
}

void TFmData::ImportFromMenu(TDataFileKind kind)
{
    if (!FALabelPrint)
        return;
    if (kind == TDataFileKind::Csv)
        WriteSetting();
    const QString filter = kind == TDataFileKind::Csv        ? FileFilter("csv")
                           : kind == TDataFileKind::Workbook ? FileFilter("bookOpen")
                                                             : FileFilter("text");
    const QString fileName = kit::GetOpenFileName(this, windowTitle(), QString(), filter);
    if (fileName.isEmpty())
        return;
    TDataCursor &rows = FALabelPrint->DataCursor();
    auto show = [&] {
        if (!FModel->SourceAnnounces())
            FModel->Reload();
        FGridSync->Request();
    };
    if (auto *shared = dynamic_cast<TSharedCursor *>(&rows)) {
        // the shared table keeps its rows and takes the file's one by one: a
        // row it refuses ends the import, and the rows before it stay
        try {
            ImportDataFile(fileName, kind, TDataSetRef(*shared), Check_IgnoreFirstLine1->isChecked(), true);
        } catch (...) {
            show();
            throw;
        }
        shared->Table().Refresh();
        shared->First();
    } else {
        // the in-memory table takes the file's rows in place of its own
        PutImportedRows(rows, ReadImportFile(fileName, kind, Check_IgnoreFirstLine1->isChecked(), true));
    }
    Edit_ImportFileName1->setText(QFileInfo(fileName).absoluteFilePath());
    show();
}

void TFmData::ActionImportTxtExecute() { ImportFromMenu(TDataFileKind::Text); }
void TFmData::ActionImportExcelExecute() { ImportFromMenu(TDataFileKind::Workbook); }
void TFmData::ActionImportCSVExecute() { ImportFromMenu(TDataFileKind::Csv); }

// ---- exports --------------------------------------------------------------------------------

void TFmData::ActionExportTxtExecute()
{
    if (!FALabelPrint)
        return;
    QString fileName = kit::GetSaveFileName(this, windowTitle(), QString(), FileFilter("text"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    ExportDataText(fileName, TDataSetRef(FALabelPrint->DataCursor()));
    plat::MessageBox(sMsgExportComplete, sMsgExport, plat::mbOK, plat::miInformation);
}

void TFmData::ActionExportExcelExecute()
{
    if (!FALabelPrint)
        return;
    QString chosen;
    QString fileName = kit::GetSaveFileName(this, windowTitle(), QString(), FileFilter("bookSave"), &chosen);
    if (fileName.isEmpty())
        return;
    // a bare name takes the extension of the type chosen in the dialog
    if (QFileInfo(fileName).suffix().isEmpty()) {
        const QString suffix = kit::FilterSuffix(chosen);
        fileName += u'.' + (suffix.isEmpty() ? QStringLiteral("xls") : suffix);
    }
    ExportDataExcel(fileName, TDataSetRef(FALabelPrint->DataCursor()));
    plat::MessageBox(sMsgExportComplete, sMsgExport, plat::mbOK, plat::miInformation);
}

// ---- metafiles per row ------------------------------------------------------------------------

QString TFmData::MetafileName(const QString &field1, int rowNumber)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(field1.size());
    for (const QChar ch : field1)
        name += ch.unicode() < 32 || ch.unicode() == 127 || unsafe.contains(ch) ? QChar(u'_') : ch;
    name = name.trimmed();
    // no hidden files, no "." or ".."
    for (int i = 0; i < name.size() && name[i] == u'.'; ++i)
        name[i] = u'_';
    if (name.isEmpty() || std::all_of(name.begin(), name.end(), [](QChar c) { return c == u'_'; }))
        name = QString::number(rowNumber);
    // a file name holds at most 255 bytes: the name is cut at a character
    while (name.toUtf8().size() > 250 - 4) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + QStringLiteral(".svg");
}

void TFmData::ActionGenBmpExecute()
{
    if (!FALabelPrint)
        return;
    const TLangSection sec("FmData");
    const QString folder = kit::GetExistingDirectory(this, sec.Text("SelectFolder", QStringLiteral("选择文件夹")));
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QString home = QFileInfo(dir.absolutePath()).absoluteFilePath();
    TLabelPrint &doc = *FALabelPrint;
    TDataCursor &rows = doc.DataCursor();
    const double zoom = MainLink() ? MainLink()->DesignZoom() : 1.0;
    const int w = int(RoundHalfEven(LengthToMm(doc.Width()) * 4.0 * zoom));
    const int h = int(RoundHalfEven(LengthToMm(doc.Height()) * 4.0 * zoom));
    const int start = rows.Current();
    if (start < 0)
        return;
    for (int r = start; r < rows.Count(); ++r) {
        if (r != start)
            rows.Next();
        // the values of this row, whichever table is in use
        doc.UpdateTextValue();
        const QString path = dir.filePath(MetafileName(rows.FieldByName(QStringLiteral("field1")).AsString(), r + 1));
        if (QFileInfo(path).absolutePath() != home)
            throw EFOpenError(QStringLiteral("Cannot create file \"%1\".").arg(path));
        if (w > 0 && h > 0 && int64_t(w) * h <= 64LL * 1024 * 1024) {
            QImage bit(w, h, QImage::Format_RGB32);
            QPainter painter(&bit);
            doc.DrawSelf2Bit(&painter, zoom);
        }
        doc.Draw2D2Meta(path);
    }
    rows.Next();
    FGridSync->Request();
}

// ---- automatic import -----------------------------------------------------------------------

double TFmData::FileTimeDays(const QString &fileName)
{
    return DateTimeToDays(QFileInfo(fileName).lastModified());
}

bool TFmData::SameMillisecond(double a, double b)
{
    return std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

void TFmData::Timer1Timer()
{
    // a message box of a failed import runs an event loop in which the timer fires again
    if (FImporting || !FALabelPrint || !Check_AutoImport1->isChecked())
        return;
    TLabelPrint &doc = *FALabelPrint;
    const QString fileName = doc.dataImportFile1();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const double modified = FileTimeDays(fileName);
    if (SameMillisecond(modified, doc.dataLastModiDate1()))
        return;
    FImporting = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{FImporting};
    doc.SetdataLastModiDate1(modified);
    // ".TXT" and ".CSV" names (any case) as text, others as a workbook's first sheet
    TDataTable imported =
        ReadImportFile(fileName, DataFileKindOf(fileName), Check_IgnoreFirstLine1->isChecked(), false);
    // always the in-memory table, also when the shared table is in use
    TDataTable &mem = doc.MemTable();
    const int before = mem.Count();
    const int printed = PrintedRows(mem);
    const int after = imported.Count();
    PutImportedRows(mem, std::move(imported));
    if (TLog *log = GLog())
        log->WriteString(QStringLiteral("Auto import %1: replaced %2 rows (%3 of them printed) with %4 rows")
                             .arg(fileName)
                             .arg(before)
                             .arg(printed)
                             .arg(after));
    if (!FModel->SourceAnnounces())
        FModel->Reload();
    FGridSync->Request();
}
