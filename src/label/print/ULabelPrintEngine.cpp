// The print engine: data sources opened and limited, values resolved and
// checked, the printer chosen and its paper set, then page by page and label
// by label: the record stored, the items printed at their places, and the
// data rows, counters and values advanced after each label's copies.
#include "label/store/UDMAccess.h"
#include "label/store/UDMMaster.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelConvert.h"
#include "label/document/ULabelPrint.h"
#include "label/settings/ULog.h"
#include "platform/Platform.h"
#include "platform/PlatformMemory.h"
#include "platform/PlatformPainter.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A common message of the interface language, its built-in text without one.
QString Msg(QString TGLang::*field, const char *builtIn)
{
    if (const TGLang *lang = GLang())
        return lang->*field;
    return QString::fromUtf8(builtIn);
}

void LogLine(const QString &text)
{
    if (TLog *log = GLog())
        log->WriteString(text);
}

// The printers whose driver wants the label's page across.
bool IsAcrossPrinter(const QString &name)
{
    static const QStringList names = {QStringLiteral("THERMOMARK GO.K"), QStringLiteral("VT2010"),
                                      QStringLiteral("Mark Printer"), QStringLiteral("MQ1000")};
    return names.contains(name);
}

int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

int64_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

int TenthsOfMm(Length v) { return ClampInt(RoundHalfEven(LengthToMm(v) * 10.0)); }

// An inverting label is drawn into a picture of at most this many dots, in
// bands of at most TLabelPrint::kRasterBandPixels.
constexpr int64_t kMaxRasterPixels = int64_t(1) << 30;
// A preview larger than this many dots is made at a lower resolution.
constexpr int64_t kMaxPreviewPixels = int64_t(1) << 26;

// The label at (xOff, yOff) in dots, turned within the paper.
TFloatRect LabelRectDots(const TLabelPrint &doc, Length xOff, Length yOff, int angle, double dx, double dy)
{
    TFloatRect r{LengthToMm(xOff) * dx, LengthToMm(yOff) * dy,
                 LengthToMm(SaturateLength(__int128(xOff) + doc.Width())) * dx,
                 LengthToMm(SaturateLength(__int128(yOff) + doc.Height())) * dy};
    RotateRectFInLabel(r, angle, LengthToMm(doc.PaperWidth()) * dx, LengthToMm(doc.PaperHeight()) * dy);
    return r;
}

// A rectangle of dots rounded to whole dots; edges far off any page are held
// at 2^29 dots either way, so the rectangle's arithmetic stays within int.
constexpr int64_t kFarDots = int64_t(1) << 29;

QRect DeviceRect(const TFloatRect &r)
{
    auto edge = [](double v) { return std::clamp<int64_t>(RoundHalfEven(v), -kFarDots, kFarDots); };
    const int64_t l = edge(r.Left), t = edge(r.Top);
    return QRect(int(l), int(t), int(edge(r.Right) - l), int(edge(r.Bottom) - t));
}

} // namespace

// ---- values ------------------------------------------------------------------

QString TLabelPrint::RecordValue(const QString &text, const QString &owner)
{
    try {
        return GetTextValue(text, false);
    } catch (const Exception &e) {
        // as with items: a value that cannot be resolved while the label is
        // read (a field the table lacks, say) must not keep the label from
        // opening; it is left empty and logged. Printing still stops on it.
        if (!FLoading)
            throw;
        LogLine(owner + QStringLiteral(": ") + e.Message());
        return QString();
    }
}

void TLabelPrint::UpdateTextValue()
{
    // one resolution: lookups and expression values are shared by all the
    // values made here, and so is the bound on the work
    const TResolveScope scope(*this);
    for (auto &e : FExpItems) {
        e->ParaA_Value = RecordValue(e->ParaA, e->Name);
        e->ParaB_Value = RecordValue(e->ParaB, e->Name);
        e->ParaC_Value = RecordValue(e->ParaC, e->Name);
        e->DoAction();
    }
    for (auto &item : FItems)
        item->UpdateTextValue();
    for (auto &s : FSaveItems)
        s->Value = RecordValue(s->Text, s->FieldName);
    for (auto &c : FCheckItems)
        c->ParaA_Value = RecordValue(c->ParaA, c->Name);
}

void TLabelPrint::UpdateTextSize()
{
    for (auto &item : FItems) {
        item->UpdateTextValue();
        if (std::strcmp(item->ClassName(), "TLabelText") == 0)
            item->FontSizeChanged();
    }
}

bool TLabelPrint::CheckValues(QString &sErr)
{
    sErr.clear();
    for (auto &c : FCheckItems)
        if (!c->DoCheck(sErr))
            return false;
    return true;
}

// ---- data sources ------------------------------------------------------------

void TLabelPrint::LoadAllData(bool &IsData, bool &IsSqlData, bool &IsTxtData)
{
    IsData = IsUseData();
    IsSqlData = IsUseSqlData();
    IsTxtData = IsUseTxtData();
    if (IsSqlData) {
        FLabelSql->FailTime = 0;
        TSqlRowSource *src = FSqlSource;
        if (!src)
            throw Exception(Msg(&TGLang::sMsgConnectToSqlError, "无法和数据库建立连接"));
        try {
            if (src->IsQueryOpen()) {
                src->Refresh();
            } else {
                src->Connect(SqlConnParams(*FLabelSql));
                src->OpenQuery(FLabelSql->SqlRead);
            }
        } catch (const Exception &) {
            throw Exception(Msg(&TGLang::sMsgConnectToSqlError, "无法和数据库建立连接"));
        }
        if (src->IsEmpty())
            throw Exception(Msg(&TGLang::sMsgSqlDataIsEmpty, "数据库数据为空"));
        src->SetRecNo(FLabelSql->RecNo > src->RecordCount() ? 1 : FLabelSql->RecNo);
    }
    if (IsTxtData) {
        const QString file = FLabelTxtData->FileName;
        if (file.isEmpty())
            throw Exception(Msg(&TGLang::sMsgTextFileNameCannotEmpty, "记事本文件名不能为空"));
        if (!QFileInfo::exists(file))
            throw Exception(Msg(&TGLang::sMsgTextFileNotExist, "记事本文件不存在") + ':' + file);
        listTxtData = FLabelTxtData->ReadRecords();
        if (listTxtData.isEmpty())
            throw Exception(Msg(&TGLang::sMsgTextFileNameIsEmpty, "记事本文件为空") + ':' + file);
    }
    if (IsData && PrintRows().Count() == 0)
        throw Exception(Msg(&TGLang::sMsgNoData, "数据为空"));
}

int64_t TLabelPrint::GetMaxRecordCnt(bool IsData, bool IsSqlData, bool IsTxtData, bool &bHasActiveData)
{
    // 0 means no limit yet; every source that steps lowers it.
    int64_t count = 0;
    bHasActiveData = false;
    auto lower = [&](int64_t n) {
        if (n < count || count == 0)
            count = n;
    };
    if (IsSqlData && FLabelSql->RecStep == 1 && FSqlSource) {
        bHasActiveData = true;
        const int rows = FSqlSource->RecordCount();
        count = FLabelSql->BeginPos == 0 ? rows : rows - FSqlSource->RecNo() + 1;
    }
    if (IsData && FDataMoveStep1 == 1) {
        bHasActiveData = true;
        lower(PrintRows().Count());
    }
    if (IsTxtData && FLabelTxtData->RecStep == 1) {
        bHasActiveData = true;
        const int64_t lines = listTxtData.size();
        lower(FLabelTxtData->BeginPos != 0 ? lines - FLabelTxtData->CurPos : lines);
    }
    if (IsUseSNAny()) {
        bHasActiveData = true;
        const uint64_t m = SNGetLeftMin();
        // the remaining count runs to the counters' widths: a counter already
        // past its last value (end action "stop") leaves nothing either
        if (m == 0 || IsSNOver())
            throw Exception(Msg(&TGLang::sMsgSnEnd, "序列号已到达终点"));
        // counts past 32 bits are clamped, never truncated
        lower(int64_t(std::min<uint64_t>(m, INT32_MAX)));
    }
    return count;
}

void TLabelPrint::SaveCurPrintPos(int &posData, int &posDataSql)
{
    posData = PrintRows().RecNo();
    if (FSqlSource && FSqlSource->IsQueryOpen())
        posDataSql = FSqlSource->RecNo();
    FLabelTxtData->SavePos();
    SaveSNs();
}

void TLabelPrint::LoadCurPrintPos(bool IsData, bool IsSqlData, bool IsTxtData, int posData, int posDataSql)
{
    if (IsData)
        PrintRows().SetRecNo(posData);
    if (IsSqlData && FSqlSource)
        FSqlSource->SetRecNo(posDataSql);
    if (IsTxtData)
        FLabelTxtData->LoadPos();
}

void TLabelPrint::SetSqlWritePara(QStringList &WriteParas)
{
    WriteParas.clear();
    if (!FSqlSource)
        return;
    const QStringList names = FSqlSource->FieldNames();
    FSqlSource->PrepareWrite(FLabelSql->SqlWrite);
    QString joined;
    for (const QString &line : FLabelSql->SqlWrite)
        joined += ' ' + line;
    static const QRegularExpression param(QStringLiteral(":\\w+"));
    for (auto it = param.globalMatch(joined); it.hasNext();) {
        const QString name = it.next().captured(0).mid(1);
        if (!StrInArray(name, names))
            throw Exception(Msg(&TGLang::sMsgField, "字段") + name + Msg(&TGLang::sMsgNotExist, "不存在"));
        WriteParas << name;
    }
}

void TLabelPrint::WriteDataToDB(bool IsData, bool IsSqlData, const QStringList &WriteParas)
{
    if (IsData) {
        TDataCursor &rows = PrintRows();
        if (rows.Current() >= 0) {
            const TDataValue cnt = rows.FieldByName(QStringLiteral("print_cnt"));
            const int printed = cnt.IsNull() ? 0 : cnt.AsInteger();
            QList<std::pair<QString, TDataValue>> values;
            const TDataValue time(plat::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            const TDataValue count(printed + 1);
            values.append(std::make_pair(QStringLiteral("print_time"), time));
            values.append(std::make_pair(QStringLiteral("print_cnt"), count));
            rows.SetCurrentValues(values);
        }
    }
    if (IsSqlData && FLabelSql->EnableWrite == 1 && FSqlSource) {
        QList<std::pair<QString, QVariant>> values;
        for (const QString &name : WriteParas)
            values.append({name, FSqlSource->FieldValue(name)});
        FSqlSource->ExecWrite(values);
    }
}

// ---- drawing helpers -----------------------------------------------------------

void TLabelPrint::PrintLabelRectangle(QPainter *Canvas, Length xOff, Length yOff, int Angle, double dx, double dy)
{
    const QRect box = DeviceRect(LabelRectDots(*this, xOff, yOff, Angle, dx, dy));
    const plat::TPainterState state(Canvas);
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    Canvas->setBrush(Qt::white);
    Canvas->setPen(QPen(Qt::black, 1));
    Canvas->drawRect(box.adjusted(0, 0, -1, -1));
}

namespace {

// The device rectangle of the label at (xOff, yOff) on the page, turned.
QRect LabelDeviceRect(const TLabelPrint &doc, Length xOff, Length yOff, int angle, double dx, double dy)
{
    QRect r = DeviceRect(LabelRectDots(doc, xOff, yOff, angle, dx, dy));
    r.setWidth(std::max(1, r.width()));
    r.setHeight(std::max(1, r.height()));
    return r;
}

void PrintItems(TLabelPrint &doc, QPainter *canvas, Length x, Length y, double dx, double dy)
{
    for (auto &item : doc.Items()) {
        switch (((doc.RotateAngle() % 4) + 4) % 4) {
        case 1: item->PrintSelf90(canvas, x, y, dx, dy); break;
        case 2: item->PrintSelf180(canvas, x, y, dx, dy); break;
        case 3: item->PrintSelf270(canvas, x, y, dx, dy); break;
        default: item->PrintSelf(canvas, x, y, dx, dy); break;
        }
    }
}

// Prints one label. A label holding an inverting item is drawn into a picture
// at the target's dots, inverted there and placed, since PDF and printer
// output cannot invert. The picture is made in bands of at most
// kRasterBandPixels, so a label of any size takes bounded memory; one of
// more than kMaxRasterPixels dots is refused, and a band that cannot be made
// fails the print.
void PrintOneLabel(TLabelPrint &doc, QPainter *canvas, Length x, Length y, double dx, double dy, bool raster)
{
    if (!raster) {
        if (doc.IsPrintRect())
            doc.PrintLabelRectangle(canvas, x, y, doc.RotateAngle(), dx, dy);
        PrintItems(doc, canvas, x, y, dx, dy);
        return;
    }
    const QRect r = LabelDeviceRect(doc, x, y, doc.RotateAngle(), dx, dy);
    if (int64_t(r.width()) * r.height() > kMaxRasterPixels)
        throw Exception(CommonMsg(&TGLang::sMsgLabelTooLarge));
    const int64_t bandRows = std::max<int64_t>(1, TLabelPrint::kRasterBandPixels / r.width());
    for (int64_t top = r.top(); top <= r.bottom(); top += bandRows) {
        const int rows = int(std::min<int64_t>(bandRows, int64_t(r.bottom()) + 1 - top));
        QImage band = plat::LargeImage(r.width(), rows, QImage::Format_RGB32);
        if (band.isNull())
            throw Exception(CommonMsg(&TGLang::sMsgPrintOutOfMemory));
        band.fill(Qt::white);
        {
            QPainter p(&band);
            p.translate(-r.left(), -double(top));
            if (doc.IsPrintRect())
                doc.PrintLabelRectangle(&p, x, y, doc.RotateAngle(), dx, dy);
            PrintItems(doc, &p, x, y, dx, dy);
        }
        canvas->drawImage(QPoint(r.left(), int(top)), band);
    }
}

} // namespace

// ---- Print -----------------------------------------------------------------------

void TLabelPrint::NextRecord(TDataCursor &rows, bool IsData, bool IsSqlData, bool IsTxtData, bool &IsEnd)
{
    NextSN(IsEnd, 1);
    if (IsData && FDataMoveStep1 == 1)
        rows.Next();
    if (IsSqlData && FLabelSql->RecStep == 1 && FSqlSource)
        FSqlSource->Next();
    if (IsTxtData && FLabelTxtData->RecStep == 1)
        ++FLabelTxtData->CurPos;
    NextGUID();
    UpdateTextValue();
}

void TLabelPrint::Print(int CntRepeat, int CntRecord, bool IsUseSystemCopy, int nTriggerCnt,
                        const QDateTime &label_date, bool IsPrintAll)
{
    TPrintRun run(*this, CntRepeat, CntRecord, IsUseSystemCopy, nTriggerCnt, label_date, IsPrintAll);
    run.Start();
    while (run.Next()) {
    }
}

TLabelPrint::TPrintRun::TPrintRun(TLabelPrint &doc, int CntRepeat, int CntRecord, bool IsUseSystemCopy,
                                  int nTriggerCnt, const QDateTime &label_date, bool IsPrintAll)
    : D(doc), FCntRepeat(CntRepeat), FCntRecord(CntRecord), FIsUseSystemCopy(IsUseSystemCopy),
      FTriggerCnt(nTriggerCnt), FLabelDate(label_date), FIsPrintAll(IsPrintAll)
{
}

TLabelPrint::TPrintRun::~TPrintRun()
{
    try {
        Fail();
    } catch (...) {
        LogLine(QStringLiteral("print run: ending failed"));
    }
}

void TLabelPrint::TPrintRun::CheckPrintOnce()
{
    if (FIsData && D.FDataPrintOnce1 == 1) {
        const TDataValue cnt = D.PrintRows().FieldByName(QStringLiteral("print_cnt"));
        if (!cnt.IsNull() && cnt.AsInteger() > 0)
            throw Exception(Msg(&TGLang::sMsgRecPrinted, "该笔记录已打印"));
    }
}

void TLabelPrint::TPrintRun::CheckBarcodes()
{
    if (!D.CheckBarcodeErr())
        throw Exception(Msg(&TGLang::sMsgBarcodeContentError, "条码内容错误"));
}

void TLabelPrint::TPrintRun::Start()
{
    D.CheckPrintableSize();
    // 1. the record table
    FStoreRecords = !D.FSaveTableName.isEmpty() && !D.FSaveItems.empty();
    if (FStoreRecords) {
        if (!dmMaster)
            throw Exception(QStringLiteral("data.db3"));
        if (!dmMaster->IsTableExist(D.FSaveTableName))
            dmMaster->CreateTable(D.FSaveTableName);
    }
    // 2.-4. sources, counts and their limit
    D.LoadAllData(FIsData, FIsSqlData, FIsTxtData);
    if (FCntRecord < 0 || FCntRepeat < 0)
        throw Exception(Msg(&TGLang::sMsgNoData, "数据为空"));
    if (FCntRecord == 0)
        FCntRecord = 1;
    if (FCntRepeat == 0)
        FCntRepeat = 1;
    bool bHasActiveData = false;
    const int64_t max = D.GetMaxRecordCnt(FIsData, FIsSqlData, FIsTxtData, bHasActiveData);
    if (bHasActiveData) {
        // a source read past its end leaves nothing to print: that is an error, not an empty success
        if (max <= 0)
            throw Exception(FIsTxtData ? Msg(&TGLang::sMsgTextFilePrintComplete, "记事本已打印完成")
                                       : Msg(&TGLang::sMsgNoData, "数据为空"));
        if (FCntRecord > max)
            FCntRecord = int(max);
        if (FIsPrintAll)
            FCntRecord = int(max);
    }
    // 5. start positions
    if (FIsData && D.FDataPrintPos1 == 0)
        D.PrintRows().First();
    if (FIsSqlData && D.FLabelSql->BeginPos == 0 && D.FSqlSource)
        D.FSqlSource->First();
    if (FIsTxtData && D.FLabelTxtData->BeginPos == 0)
        D.FLabelTxtData->CurPos = 0;
    // 6.-8. values and their checks
    D.NextGUID();
    D.UpdateTextValue();
    QString sErr;
    if (!D.CheckValues(sErr))
        throw Exception(sErr);
    CheckPrintOnce();
    CheckBarcodes();
    // 9. write-back parameters
    if (FIsSqlData && D.FLabelSql->EnableWrite == 1)
        D.SetSqlWritePara(FWriteParas);
    // 10. printer
    TPrinter &printer = Printer();
    printer.Refresh();
    printer.SelectDefault();
    if (!D.FIsDefPrinter && !D.FPrinterName.isEmpty() && !printer.SelectPrinter(D.FPrinterName))
        throw Exception(Msg(&TGLang::sMsgPrinterNotExist, "指定的打印机不存在"));
    // 11.-12. counters and copies
    D.gDataCnt = FCntRecord;
    D.gDataIdx = 1;
    D.gRepeatCnt = FCntRepeat;
    D.gRepeatIdx = 1;
    // the driver makes the copies only when the queue can make that many
    const int maxCopies = GetPrinterMaxCopies(printer.PrinterName());
    FNoSystemCopies = maxCopies < 2 || !FIsUseSystemCopy || FCntRepeat > maxCopies;
    FRows = std::max(1, D.FRowCount);
    FCols = std::max(1, D.FColumnCount);
    const int64_t perPage = int64_t(FRows) * FCols;
    FTotal = int64_t(FCntRecord) * FCntRepeat;
    D.gPageCnt = ClampInt(FNoSystemCopies ? CeilDiv(FTotal, perPage) : CeilDiv(FCntRecord, perPage));
    D.gPageIdx = 1;
    // 13. paper
    if (D.FRotateAngle == 1 || D.FRotateAngle == 3)
        SetPrinterUserPaper(TenthsOfMm(D.FPaperHeight), TenthsOfMm(D.FPaperWidth), TDevMode::DMORIENT_PORTRAIT);
    else if (IsAcrossPrinter(GetCurPrinterName()) || IsAcrossPrinter(printer.Description()))
        SetPrinterUserPaper(TenthsOfMm(D.FPaperHeight), TenthsOfMm(D.FPaperWidth), TDevMode::DMORIENT_LANDSCAPE);
    else
        SetPrinterUserPaper(TenthsOfMm(D.FPaperWidth), TenthsOfMm(D.FPaperHeight), TDevMode::DMORIENT_PORTRAIT);
    // 14. job
    printer.SetTitle(QStringLiteral("Task_") + plat::Now().toString(QStringLiteral("yyMMddhhmmsszzz")));
    printer.SetCopies(FNoSystemCopies ? 1 : FCntRepeat);
    // 15. begin
    D.UpdateTextValue();
    D.UpdatePicBitsP();
    printer.BeginDoc();
    FPrinter = &printer;
    FOpen = true;
    FDx = MmToPrinterX(1);
    FDy = MmToPrinterY(1);
    FRaster = LabelNeedsRaster(D);
}

// Pages of the "PDF" printer's file completed by one call of Next once the
// labels are drawn.
constexpr int kPagesCompletedAStep = 64;

bool TLabelPrint::TPrintRun::Next()
{
    if (FEnding)
        return Finish();
    if (!FOpen)
        return false;
    bool more = false;
    try {
        more = PrintLabel();
    } catch (...) {
        Fail();
        throw;
    }
    if (!more) {
        FEnding = true;
        return Finish();
    }
    return more;
}

bool TLabelPrint::TPrintRun::PrintLabel()
{
    if (FIsEnd || FPage >= D.gPageCnt)
        return false;
    TPrinter &printer = *FPrinter;
    // a new page only for a label to come: a run cut short between pages
    // leaves no blank page behind
    if (FNewPage) {
        FNewPage = false;
        printer.NewPage();
    }
    const Length x = D.LabelOriginX(FCol);
    const Length y = D.LabelOriginY(FRow);
    // a.-c. checks and the record, before anything is drawn
    try {
        QString sErr;
        if (!D.CheckValues(sErr))
            throw Exception(sErr);
        if (FStoreRecords) {
            // the first counter's value in its own alphabet (its
            // CharsUsed is empty until it has counted once)
            const int64_t label_sn =
                D.FSNs.empty() ? 0
                               : int64_t(std::min<uint64_t>(
                                     ::GetSNValue(D.FSNs.front()->ValueCur, D.FSNs.front()->Alphabet()), INT64_MAX));
            dmMaster->SaveData(D.FSaveTableName, D.FSaveItems, FLabelDate, FTriggerCnt, label_sn);
        }
    } catch (const Exception &e) {
        if (FPage == 0 && FRow == 0 && FCol == 0)
            printer.Abort();
        const bool unique =
            dynamic_cast<const EDatabaseUniqueError *>(&e) || e.Message().contains(QLatin1String("UNIQUE"));
        if (unique) {
            const TLabelSaveItem *sn = D.GetSN200LabelSaveItem();
            throw Exception(QStringLiteral("不能重复打印,(") + (sn ? sn->Caption : QString()) + ':' +
                            (sn ? sn->Value : QString()) + ')');
        }
        throw;
    }
    // d.-g. the label, under the canvas lock
    LogLine(QStringLiteral("Lock LockCnt:%1").arg(printer.LockCanvas()));
    FLocked = true;
    PrintOneLabel(D, printer.Canvas(), x, y, FDx, FDy, FRaster);
    ++FPlaced;
    FLocked = false;
    LogLine(QStringLiteral("UnLock LockCnt:%1").arg(printer.UnlockCanvas()));
    // h. copies
    FCopies += FNoSystemCopies ? 1 : printer.Copies();
    ++D.gRepeatIdx;
    // i. the next record
    if (FCopies % FCntRepeat == 0) {
        ++D.gDataIdx;
        D.gRepeatIdx = 1;
        D.WriteDataToDB(FIsData, FIsSqlData, FWriteParas);
        D.NextRecord(D.PrintRows(), FIsData, FIsSqlData, FIsTxtData, FIsEnd);
        if (FCopies < FTotal && !FIsEnd) {
            CheckPrintOnce();
            CheckBarcodes();
        }
    }
    // j. the end
    if (FCopies >= FTotal)
        FIsEnd = true;
    if (FIsEnd)
        return false;
    // the next place: across the row, down the page, then a new page
    if (++FCol < FCols)
        return true;
    FCol = 0;
    if (++FRow < FRows)
        return true;
    FRow = 0;
    ++D.gPageIdx;
    FNewPage = FPage < D.gPageCnt - 1;
    return ++FPage < D.gPageCnt;
}

void TLabelPrint::TPrintRun::RefreshSql()
{
    if (FIsSqlData && D.FSqlSource)
        D.FSqlSource->Refresh();
}

bool TLabelPrint::TPrintRun::Finish()
{
    // 17. end (a queue that refuses the job fails the print)
    try {
        if (FPrinter->EndDocStep(kPagesCompletedAStep))
            return true;
    } catch (...) {
        FEnding = FOpen = false;
        RefreshSql();
        throw;
    }
    FEnding = FOpen = false;
    RefreshSql();
    return false;
}

void TLabelPrint::TPrintRun::Fail()
{
    if (FEnding) {
        // every label is drawn: the job goes out whole
        while (Finish()) {
        }
        return;
    }
    if (!FOpen)
        return;
    FOpen = false;
    TPrinter &printer = *FPrinter;
    if (FLocked) {
        FLocked = false;
        LogLine(QStringLiteral("UnLock LockCnt:%1").arg(printer.UnlockCanvas()));
    }
    // an error on the first label (its drawing included) leaves no job
    if (FPlaced == 0 && !printer.Aborted())
        printer.Abort();
    // the labels placed before the error go out; the error is the one
    // reported even when the queue then refuses them as well
    if (!printer.Aborted()) {
        try {
            printer.EndDoc();
        } catch (const Exception &e) {
            LogLine(e.Message());
        }
    }
    RefreshSql();
}

// ---- Preview -----------------------------------------------------------------------

void TLabelPrint::CheckPrintableSize() const
{
    auto tooLarge = [](Length v) { return v > kMaxPrintLength || v < -kMaxPrintLength; };
    if (tooLarge(FPaperWidth) || tooLarge(FPaperHeight) || tooLarge(FWidth) || tooLarge(FHeight))
        throw Exception(CommonMsg(&TGLang::sMsgLabelTooLarge));
}

void TLabelPrint::Preview(int CntRepeat, int CntRecord, QImage &bit, int idxPage)
{
    CheckPrintableSize();
    bool IsData = false, IsSqlData = false, IsTxtData = false;
    LoadAllData(IsData, IsSqlData, IsTxtData);
    if (CntRecord <= 0)
        CntRecord = 1;
    if (CntRepeat <= 0)
        CntRepeat = 1;
    bool bHasActiveData = false;
    const int64_t max = GetMaxRecordCnt(IsData, IsSqlData, IsTxtData, bHasActiveData);
    if (bHasActiveData && max > 0 && CntRecord > max)
        CntRecord = int(max);
    int posData = 0, posDataSql = 0;
    // the preview walks the data table itself, not the grid
    TDataCursor &table = DataCursor();
    posData = table.RecNo();
    if (FSqlSource && FSqlSource->IsQueryOpen())
        posDataSql = FSqlSource->RecNo();
    FLabelTxtData->SavePos();
    SaveSNs();
    auto restore = [&] {
        LoadSNs();
        if (IsData)
            table.SetRecNo(posData);
        if (IsSqlData && FSqlSource)
            FSqlSource->SetRecNo(posDataSql);
        FLabelTxtData->LoadPos();
    };
    try {
        if (IsData && FDataPrintPos1 == 0)
            table.First();
        if (IsSqlData && FLabelSql->BeginPos == 0 && FSqlSource)
            FSqlSource->First();
        if (IsTxtData && FLabelTxtData->BeginPos == 0)
            FLabelTxtData->CurPos = 0;
        const int rows = std::max(1, FRowCount), cols = std::max(1, FColumnCount);
        const int64_t p = int64_t(rows) * cols;
        const int64_t total = int64_t(CntRecord) * CntRepeat;
        gDataCnt = CntRecord;
        gRepeatCnt = CntRepeat;
        gPageCnt = ClampInt(CeilDiv(total, p));
        int64_t q = int64_t(std::max(0, idxPage)) * p;
        gPageIdx = idxPage + 1;
        gDataIdx = ClampInt(q / CntRepeat + 1);
        gRepeatIdx = ClampInt(q % CntRepeat + 1);
        bool IsEnd = false;
        const int skip = gDataIdx - 1;
        NextSN(IsEnd, skip);
        for (int k = 0; k < skip; ++k) {
            if (IsData && FDataMoveStep1 == 1)
                table.Next();
            if (IsSqlData && FLabelSql->RecStep == 1 && FSqlSource)
                FSqlSource->Next();
        }
        if (IsTxtData && FLabelTxtData->RecStep == 1)
            FLabelTxtData->CurPos += skip;
        NextGUID();
        UpdateTextValue();
        if (!CheckBarcodeErr())
            throw Exception(Msg(&TGLang::sMsgBarcodeContentError, "条码内容错误"));
        TPrinter &printer = Printer();
        printer.Refresh();
        printer.SelectDefault();
        if (!FIsDefPrinter && !FPrinterName.isEmpty() && !printer.SelectPrinter(FPrinterName))
            throw Exception(Msg(&TGLang::sMsgPrinterNotExist, "指定的打印机不存在"));
        double t = PrinterDpiX() / 25.4;
        const bool turned = FRotateAngle == 1 || FRotateAngle == 3;
        const double wMm = std::abs(LengthToMm(turned ? FPaperHeight : FPaperWidth));
        const double hMm = std::abs(LengthToMm(turned ? FPaperWidth : FPaperHeight));
        // a paper too large for a picture at the printer's resolution is
        // shown at a lower one
        if (wMm * t * hMm * t > double(kMaxPreviewPixels))
            t = std::sqrt(double(kMaxPreviewPixels) / (wMm * hMm));
        const int w = int(std::clamp<int64_t>(RoundHalfEven(wMm * t), 1, kMaxPreviewPixels));
        const int h = int(std::clamp<int64_t>(RoundHalfEven(hMm * t), 1, kMaxPreviewPixels / w));
        bit = plat::LargeImage(w, h, QImage::Format_RGB32);
        if (bit.isNull())
            throw Exception(CommonMsg(&TGLang::sMsgPrintOutOfMemory));
        bit.fill(QColor(0xC0, 0xC0, 0xC0));
        UpdatePicBitsP();
        QPainter canvas(&bit);
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(0, 0, w - 1, h - 1);
        // the preview is a picture: inverting items invert in place
        IsEnd = q >= total;
        for (int r = 0; r < rows && !IsEnd; ++r) {
            for (int c = 0; c < cols && !IsEnd; ++c) {
                const Length x = LabelOriginX(c);
                const Length y = LabelOriginY(r);
                PrintLabelRectangle(&canvas, x, y, FRotateAngle, t, t);
                PrintItems(*this, &canvas, x, y, t, t);
                ++q;
                ++gRepeatIdx;
                if (q % CntRepeat == 0) {
                    ++gDataIdx;
                    gRepeatIdx = 1;
                    NextRecord(table, IsData, IsSqlData, IsTxtData, IsEnd);
                    if (!CheckBarcodeErr())
                        throw Exception(Msg(&TGLang::sMsgBarcodeContentError, "条码内容错误"));
                }
                if (q >= total)
                    IsEnd = true;
            }
        }
    } catch (...) {
        restore();
        UpdateTextValue();
        throw;
    }
    restore();
    UpdateTextValue();
}
