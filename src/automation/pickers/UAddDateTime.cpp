/*
 * Lists the fixed date codes in a grid, each with the value it resolves to when the dialog opens,
 * and returns the chosen code wrapped as a date placeholder. The constructor fills NAME and VALUE,
 * and UpdateMsg fills REMARK from the language section. Remarks therefore line up with codes only
 * by row position.
 */
#include "automation/pickers/UAddDateTime.h"

#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"


QStringList TFmAddDateTime::DateCodes()
{
    // The order matters: row r's remark is the section's r-th Item, so inserting or reordering a
    // code here shifts every remark after it.
    return {QStringLiteral("yyyymmdd"),   QStringLiteral("mmddyyyy"),
            QStringLiteral("ddmmyyyy"),   QStringLiteral("yymmdd"),
            QStringLiteral("mmddyy"),     QStringLiteral("ddmmyy"),
            QStringLiteral("mmdd"),       QStringLiteral("ddmm"),
            QStringLiteral("hhnnss"),     QStringLiteral("hhnn"),
            QStringLiteral("yyyy-mm-dd hh:nn:ss"), QStringLiteral("yyyy-mm-dd"),
            QStringLiteral("hh:nn:ss"),   QStringLiteral("hh:nn"),
            QStringLiteral("week"),       QStringLiteral("y"),
            QStringLiteral("ma"),         QStringLiteral("da"),
            QStringLiteral("da_34"),      QStringLiteral("dayofweek"),
            QStringLiteral("dayofyear"),  QStringLiteral("date_cnt_20170101_36"),
            QStringLiteral("yy"),         QStringLiteral("hex_year"),
            QStringLiteral("hex_day"),    QStringLiteral("m_AL")};
}

TFmAddDateTime::TFmAddDateTime(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmAddDateTime"));
    setWindowTitle(QStringLiteral("增加日期时间"));
    memData->AddField(QStringLiteral("NAME"), QStringLiteral("格式"));
    memData->AddField(QStringLiteral("VALUE"), QStringLiteral("当前值"));
    memData->AddField(QStringLiteral("REMARK"), QStringLiteral("说明"));
    // one clock reading for the whole list, each code resolved as a label resolves it
    const QDateTime now = plat::Now();
    for (const QString &code : DateCodes())
        memData->Append({code, TLabelPrint::DateCodeValue(code, now)});
    resize(640, 560);
    ShowData();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmAddDateTime::UpdateMsg()
{
    const TLangSection sec("FmAddDateTime");
    sec.Caption(this, "Caption", QStringLiteral("增加日期时间"));
    CaptionButtons(sec, "btOK", "btCancel");
    memData->SetDisplayLabel(QStringLiteral("NAME"), sec.Text("FORMAT", QStringLiteral("格式")));
    memData->SetDisplayLabel(QStringLiteral("VALUE"), sec.Text("VALUE", QStringLiteral("当前值")));
    memData->SetDisplayLabel(QStringLiteral("REMARK"), sec.Text("REMARK", QStringLiteral("说明")));
    // the remarks are the section's "Item" elements, row by row; none built in
    const QStringList remarks = SectionItems(sec, "Item");
    for (int r = 0; r < memData->RecordCount(); ++r)
        memData->SetValue(r, QStringLiteral("REMARK"), remarks.value(r));
}

void TFmAddDateTime::TakeResult(int row) { FmtName = memData->Value(row, QStringLiteral("NAME")); }

TPickResult SelectDateTimeTag()
{
    TFmAddDateTime form(PickerParent());
    // For example, choosing "yyyymmdd" gives "[#@yyyymmdd@#]".
    return RunPicker(form, [](TFmAddDateTime &f) { return QStringLiteral("[#@") + f.FmtName + QStringLiteral("@#]"); });
}
