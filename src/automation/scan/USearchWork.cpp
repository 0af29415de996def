#include "automation/scan/USearchWork.h"

#include "automation/scan/UCommScan.h"
#include "automation/pickers/UFieldSelect.h"
#include "automation/kit/UMainLink.h"
#include "automation/scan/USearchSet.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {

// For one print the searched source starts at its current record, the one
// found, whatever start it has for ordinary printing; the start comes back
// when the print ends, before the label is saved.
class TStartAtFound {
public:
    TStartAtFound(TLabelPrint &doc, int tableIndex) : FDoc(doc), FTableIndex(tableIndex)
    {
        if (FTableIndex == 0) {
            FSaved = doc.dataPrintPos1();
            doc.SetdataPrintPos1(1);
        } else {
            FSaved = doc.LabelSql().BeginPos;
            doc.LabelSql().BeginPos = 1;
        }
    }
    ~TStartAtFound()
    {
        if (FTableIndex == 0)
            FDoc.SetdataPrintPos1(FSaved);
        else
            FDoc.LabelSql().BeginPos = FSaved;
    }
    TStartAtFound(const TStartAtFound &) = delete;
    TStartAtFound &operator=(const TStartAtFound &) = delete;

private:
    TLabelPrint &FDoc;
    int FTableIndex;
    int FSaved = 0;
};

} // namespace

QString DataFieldOfPicked(const QString &picked, const TDataCursor &rows)
{
    // A field picked in Chinese names the table's field; one picked in
    // English ("Field3") is the name itself.
    QString field = picked;
    field.replace(QStringLiteral("字段"), QStringLiteral("Field"));
    if (rows.FieldIndex(field) >= 0)
        return field;
    // Picked in another language ("Campo3", "필드3"): the field of that number.
    static const QRegularExpression numbered(QStringLiteral("^\\D+?(\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(field.trimmed());
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        const QString name = QStringLiteral("field%1").arg(n);
        if (n >= 1 && n <= TFmFieldSelect::kFieldCount && rows.FieldIndex(name) >= 0)
            return name;
    }
    return field;
}

TFmSearchWork::TFmSearchWork(QWidget *parent) : TFmScanWorkBase(parent)
{
    setObjectName(QStringLiteral("FmSearchWork"));
    setWindowTitle(QStringLiteral("查询打印"));
    UpdateState();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmSearchWork::SetData(TLabelSearchSet *aLabelSearchSet, TLabelPrint *aLabelPrint)
{
    aSet = aLabelSearchSet;
    aLabel = aLabelPrint;
}

void TFmSearchWork::ActionStartExecute()
{
    if (!OpenCommWhenEnabled(aSet->EnableCom, aSet->ComPort, aSet->ComBaud))
        return;
    IsWorking = true;
    UpdateState();
    txtBar->setFocus();
}

void TFmSearchWork::ActionSettingExecute()
{
    TFmSearchSet dlg(this);
    dlg.SetData(aSet, aLabel);
    if (kit::ExecDialog(dlg) != QDialog::Accepted)
        return;
    aLabel->SetSettingChanged(true);
    if (TMainLink *main = MainLink())
        main->SaveLabelMute();
}

void TFmSearchWork::txtBarEnter()
{
    const QString code = TrimBlanks(txtBar->text());
    if (code.isEmpty())
        return;
    try {
        Search(code, aSet->RepeatCnt);
    } catch (...) {
        SelectCodeForNextScan();
        throw;
    }
    txtBar->clear();
    txtBar->setFocus();
}

void TFmSearchWork::CommScanReceiveData(const QByteArray &block)
{
    // searched as it came, line end and all
    Search(DecodeSerialBlock(block), 1);
}

void TFmSearchWork::Search(const QString &value, int copies)
{
    logMemo(value);
    bool found = false;
    if (aSet->TableIndex == 0)
        found = LocateInDataTable(value);
    else if (aSet->TableIndex == 1)
        found = LocateInSqlQuery(value);
    if (found) {
        const bool oneLabelPerPage = aLabel->ColumnCount() * aLabel->RowCount() == 1;
        try {
            const TStartAtFound start(*aLabel, aSet->TableIndex);
            aLabel->Print(copies, 1, oneLabelPerPage, 0, plat::Now(), false);
        } catch (...) {
            SaveAfterPrint();
            throw;
        }
        SaveAfterPrint();
        logMemo(GLang() ? GLang()->sMsgFindAndPrintOK : QStringLiteral("找到记录, 打印完成。"));
    } else {
        logMemo(msgNoMatch);
    }
    logMemo(kSearchLine);
}

bool TFmSearchWork::LocateInDataTable(const QString &value)
{
    // The rows printing walks (the data window's filter and order), so the
    // record found is the one printed.
    TDataCursor &rows = aLabel->PrintRows();
    return rows.LocateText(DataFieldOfPicked(aSet->FieldName, rows), value);
}

bool TFmSearchWork::LocateInSqlQuery(const QString &value)
{
    TLabelPrint::TSqlRowSource *src = aLabel->SqlSource();
    const QString noConnection =
        GLang() ? GLang()->sMsgConnectToSqlError : QStringLiteral("无法和数据库建立连接");
    if (!src)
        throw Exception(noConnection);
    if (!src->IsQueryOpen()) {
        // not read yet in this session: open it as printing would
        try {
            src->Connect(TLabelPrint::SqlConnParams(aLabel->LabelSql()));
            src->OpenQuery(aLabel->LabelSql().SqlRead);
        } catch (const Exception &) {
            throw Exception(noConnection);
        }
    }
    if (!src->Locate(aSet->FieldName, value))
        return false;
    aLabel->LabelSql().RecNo = src->RecNo();
    return true;
}

void TFmSearchWork::ShowStopWork()
{
    ShowMsgLang(msgStopWork, windowTitle(), GLang() ? int(GLang()->langID) : 2052);
}

void TFmSearchWork::UpdateMsg()
{
    const TLangSection sec("FmSearchWork");
    UpdateCommonMsg(sec, QStringLiteral("查询打印"));
    msgNoMatch = sec.Text("msgNoMatch", QStringLiteral("没有符合的记录"));
}
