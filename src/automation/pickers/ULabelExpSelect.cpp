/*
 * Lists the document's named expressions in the shared grid picker and returns the chosen one as a
 * "[#?name?#]" placeholder. Each row holds all nine values of one expression, but only the six
 * columns with a language key are shown and renamed on language change.
 */
#include "automation/pickers/ULabelExpSelect.h"

#include "automation/kit/UWinKit.h"

namespace {
struct TExpColumn {
    const char *field;
    const char *key; // language key of the column header, none for hidden fields
    const char16_t *label;
};
// Append in SetList passes the values in this same order, so a column added here needs its value
// added there at the same position.
const TExpColumn kColumns[] = {
    {"Name", "memItemName", u"名称"},     {"CacuAction", "memItemCacuAction", u"动作"},
    {"ParaA", "memItemParaA", u"参数1"},  {"ParaB", "memItemParaB", u"参数2"},
    {"ParaC", "memItemParaC", u"参数3"},  {"ParaA_Value", nullptr, u"ParaA_Value"},
    {"ParaB_Value", nullptr, u"ParaB_Value"}, {"ParaC_Value", nullptr, u"ParaC_Value"},
    {"Value", "memItemValue", u"值"},
};
} // namespace

TFmLabelExpSelect::TFmLabelExpSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmLabelExpSelect"));
    setWindowTitle(QStringLiteral("选择表达式"));
    for (const TExpColumn &c : kColumns)
        memData->AddField(QLatin1String(c.field), QString::fromUtf16(c.label), c.key != nullptr);
    resize(680, 400);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmLabelExpSelect::UpdateMsg()
{
    const TLangSection sec("FmLabelExpSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择表达式"));
    for (const TExpColumn &c : kColumns)
        if (c.key)
            memData->SetDisplayLabel(QLatin1String(c.field), sec.Text(c.key, QString::fromUtf16(c.label)));
    CaptionButtons(sec, "ActionOK", "ActionCancel");
}

void TFmLabelExpSelect::SetList(TOwnList<TLabelExp> *aList)
{
    list = aList;
    // A null list, or one with only unnamed expressions, leaves the grid empty, and OK then gives
    // an empty name.
    memData->Clear();
    if (list)
        for (const auto &e : *list)
            if (!e->Name.isEmpty())
                memData->Append({e->Name, e->CacuAction, e->ParaA, e->ParaB, e->ParaC, e->ParaA_Value,
                                 e->ParaB_Value, e->ParaC_Value, e->Value});
    ShowData();
}

void TFmLabelExpSelect::TakeResult(int row) { ExpName = memData->Value(row, QStringLiteral("Name")); }

TPickResult SelectExpTag(TLabelPrint *doc)
{
    TFmLabelExpSelect form(PickerParent());
    form.SetList(doc ? &doc->ExpItems() : nullptr);
    return RunPicker(form,
                     [](TFmLabelExpSelect &f) { return QStringLiteral("[#?") + f.ExpName + QStringLiteral("?#]"); });
}
