/*
 * Lists the document's parameters with their values in the shared grid picker; OK yields the
 * parameter name, either bare or as a "[#%name%#]" placeholder depending on the entry routine.
 */
#include "automation/pickers/UParaSelect.h"

#include "automation/kit/UWinKit.h"

TFmParaSelect::TFmParaSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmParaSelect"));
    setWindowTitle(QStringLiteral("参数选择"));
    memData->AddField(QStringLiteral("NAME"), QStringLiteral("参数名称"));
    memData->AddField(QStringLiteral("VALUE"), QStringLiteral("参数值"));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmParaSelect::UpdateMsg()
{
    const TLangSection sec("FmParaSelect");
    sec.Caption(this, "Caption", QStringLiteral("参数选择"));
    memData->SetDisplayLabel(QStringLiteral("NAME"), sec.Text("ParaName", QStringLiteral("参数名称")));
    memData->SetDisplayLabel(QStringLiteral("VALUE"), sec.Text("ParaValue", QStringLiteral("参数值")));
    // an empty grid shows no text unless the language file gives one
    grid->SetNoDataText(sec.Text("NoData", QString()));
    // This section uses the keys "OK" and "Cancel" for the buttons, unlike the "ActionOK" keys of
    // other pickers.
    CaptionButtons(sec, "OK", "Cancel");
}

void TFmParaSelect::SetList(TOwnList<TLabelPara> *aList)
{
    list = aList;
    // The dataset is cleared first, so calling SetList again replaces rather than adds rows; a
    // null list leaves it empty.
    memData->Clear();
    if (list)
        for (const auto &p : *list)
            memData->Append({p->Name, p->Value});
    ShowData();
}

void TFmParaSelect::TakeResult(int row) { ParaName = memData->Value(row, QStringLiteral("NAME")); }

static TPickResult SelectPara(TLabelPrint *doc, bool asTag)
{
    TFmParaSelect form(PickerParent());
    form.SetList(doc ? &doc->Paras() : nullptr);
    // With asTag, a parameter "Qty" becomes "[#%Qty%#]"; without it, just "Qty".
    return RunPicker(form, [asTag](TFmParaSelect &f) {
        return asTag ? QStringLiteral("[#%") + f.ParaName + QStringLiteral("%#]") : f.ParaName;
    });
}

TPickResult SelectParaName(TLabelPrint *doc) { return SelectPara(doc, false); }
TPickResult SelectParaTag(TLabelPrint *doc) { return SelectPara(doc, true); }
