/*
 * Lists the document's serial-number counters in the shared grid picker and returns the chosen one
 * as a "[#&name&#]" placeholder. Besides the eight counter columns, each row carries a hidden
 * numeric end action and its caption; memAction maps the number to the caption, and UpdateMsg
 * renames that lookup and then rewrites every row's caption, so a language change reaches rows
 * already shown.
 */
#include "automation/pickers/USNSelect.h"

#include "automation/kit/UWinKit.h"

namespace {
struct TSNColumn {
    const char *field;
    const char *key; // language key of the column header
    const char16_t *label;
};
const TSNColumn kColumns[] = {
    {"NAME", "Name", u"名称"},          {"Prefix", "Prefix", u"前缀"},
    {"Suffix", "Suffix", u"后缀"},      {"SNLen", "SNLen", u"长度"},
    {"ValueFirst", "ValueFirst", u"起始值"}, {"ValueStep", "ValueStep", u"增量"},
    {"ValueLast", "ValueLast", u"结束值"},   {"ValueCur", "ValueCur", u"当前值"},
};
} // namespace

TFmSNSelect::TFmSNSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmSNSelect"));
    setWindowTitle(QStringLiteral("序列号"));
    for (const TSNColumn &c : kColumns)
        memData->AddField(QLatin1String(c.field), QString::fromUtf16(c.label));
    // ActionEnd is hidden and holds the number as text; ActionName beside it is the visible
    // caption derived from it.
    memData->AddField(QStringLiteral("ActionEnd"), QStringLiteral("ActionEnd"), false);
    memData->AddField(QStringLiteral("ActionName"), QStringLiteral("结束动作"));

    memAction = new TMemDataSet(this);
    memAction->AddField(QStringLiteral("ActionEnd"), QStringLiteral("ActionEnd"), false);
    memAction->AddField(QStringLiteral("ActionName"), QStringLiteral("结束动作"));
    // Lookup rows are addressed by position in UpdateMsg: row 0 must stay action 0 and row 1
    // action 1.
    memAction->Append({QStringLiteral("0"), QStringLiteral("停止打印")});
    memAction->Append({QStringLiteral("1"), QStringLiteral("重置为开始值")});
    resize(760, 400);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmSNSelect::UpdateMsg()
{
    const TLangSection sec("FmSNSelect");
    sec.Caption(this, "Title", QStringLiteral("序列号"));
    CaptionButtons(sec, "OK", "Cancel");
    for (const TSNColumn &c : kColumns)
        memData->SetDisplayLabel(QLatin1String(c.field), sec.Text(c.key, QString::fromUtf16(c.label)));
    memData->SetDisplayLabel(QStringLiteral("ActionName"), sec.Text("ActionEnd", QStringLiteral("结束动作")));
    memAction->SetDisplayLabel(QStringLiteral("ActionName"), sec.Text("EndAction", QStringLiteral("结束动作")));
    memAction->SetValue(0, QStringLiteral("ActionName"), sec.Text("StopPrint", QStringLiteral("停止打印")));
    memAction->SetValue(1, QStringLiteral("ActionName"), sec.Text("Reset", QStringLiteral("重置为开始值")));
    // Runs after the lookup is renamed; in the constructor the grid is still empty, so this does
    // nothing there.
    FillNames();
}

QString TFmSNSelect::ActionName(int actionEnd) const
{
    // The number is compared as text, so 1 matches the row whose ActionEnd is "1" and yields its
    // caption; 2 matches none and gives an empty caption.
    for (int i = 0; i < memAction->RecordCount(); ++i)
        if (memAction->Value(i, QStringLiteral("ActionEnd")) == QString::number(actionEnd))
            return memAction->Value(i, QStringLiteral("ActionName"));
    return QString();
}

void TFmSNSelect::FillNames()
{
    for (int r = 0; r < memData->RecordCount(); ++r)
        memData->SetValue(r, QStringLiteral("ActionName"),
                          ActionName(memData->Value(r, QStringLiteral("ActionEnd")).toInt()));
}

void TFmSNSelect::SetList(TOwnList<TLabelSN> *aList)
{
    list = aList;
    memData->Clear();
    if (list)
        for (const auto &sn : *list)
            memData->Append({sn->Name, sn->Prefix, sn->Suffix, QString::number(sn->SNLen), sn->ValueFirst,
                             QString::number(sn->ValueStep), sn->ValueLast, sn->ValueCur,
                             QString::number(sn->ActionEnd), ActionName(sn->ActionEnd)});
    ShowData();
}

void TFmSNSelect::TakeResult(int row) { SNName = memData->Value(row, QStringLiteral("NAME")); }

TPickResult SelectSNTag(TLabelPrint *doc)
{
    TFmSNSelect form(PickerParent());
    form.SetList(doc ? &doc->SNs() : nullptr);
    // A counter "SN1" yields "[#&SN1&#]".
    return RunPicker(form, [](TFmSNSelect &f) { return QStringLiteral("[#&") + f.SNName + QStringLiteral("&#]"); });
}
