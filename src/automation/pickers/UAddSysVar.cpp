/*
 * Offers the fixed set of print-time system variables in a grid and returns the chosen name as a
 * variable placeholder. kVars supplies the rows, and row r corresponds to kVars[r]. Without a
 * language section it also supplies the remarks.
 */
#include "automation/pickers/UAddSysVar.h"

#include "automation/kit/UWinKit.h"


namespace {
struct TSysVar {
    // This text is both the grid's NAME value and what goes between the placeholder brackets.
    const char *name;
    const char16_t *remark;
};
const TSysVar kVars[] = {
    {"DataCnt", u"打印数据笔数"},
    {"DataIdx", u"当前是第几笔数据"},
    {"RepeatCnt", u"打印份数"},
    {"PageCnt", u"打印的总页数(数据笔数*打印份数"},
    {"PageIdx", u"当前是第几页"},
    {"GUID", u"随机唯一码"},
    {"FUC1", u"GS1-128的功能符"},
};
} // namespace

TFmAddSysVar::TFmAddSysVar(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmAddSysVar"));
    setWindowTitle(QStringLiteral("选择系统变量"));
    memData->AddField(QStringLiteral("NAME"), QStringLiteral("变量名称"));
    memData->AddField(QStringLiteral("REMARK"), QStringLiteral("说明"));
    for (const TSysVar &v : kVars)
        memData->Append({QLatin1String(v.name), QString::fromUtf16(v.remark)});
    resize(480, 320);
    ShowData();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmAddSysVar::UpdateMsg()
{
    const TLangSection sec("FmAddSysVar");
    sec.Caption(this, "Caption", QStringLiteral("选择系统变量"));
    CaptionButtons(sec, "OK", "Cancel");
    memData->SetDisplayLabel(QStringLiteral("NAME"), sec.Text("Name", QStringLiteral("变量名称")));
    memData->SetDisplayLabel(QStringLiteral("REMARK"), sec.Text("Remark", QStringLiteral("变量说明")));
    // with the section present its "Item" elements replace the remarks row by
    // row, empty where it has fewer; without it the built-in remarks stand
    QStringList remarks = SectionItems(sec, "Item");
    if (!sec.Exists())
        for (const TSysVar &v : kVars)
            remarks << QString::fromUtf16(v.remark);
    for (int r = 0; r < memData->RecordCount(); ++r)
        memData->SetValue(r, QStringLiteral("REMARK"), remarks.value(r));
}

void TFmAddSysVar::TakeResult(int row) { VarName = memData->Value(row, QStringLiteral("NAME")); }

TPickResult SelectSysVarTag()
{
    TFmAddSysVar form(PickerParent());
    // For example, "GUID" becomes "[#<GUID>#]". This is the same bracket form the GS1 picker
    // appends for an FNC1 mark.
    return RunPicker(form, [](TFmAddSysVar &f) { return QStringLiteral("[#<") + f.VarName + QStringLiteral(">#]"); });
}
