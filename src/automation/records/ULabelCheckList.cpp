/*
 * Shows a label's value checks in an in-memory grid and lets rows be added, edited and deleted
 * through TFmLabelCheckEdit. SetList copies each named check into memItem. OpenEdit runs the row
 * dialog on the current record, passing the label and the current remarks. FormClose rebuilds the
 * list from the grid, marks the label modified when a snapshot of the list changed, and asks the
 * main window to refresh its values. Posting a row requires both a name and an argument, and
 * UpdateMsg translates the captions and can replace the action remarks from the language file.
 */
#include "automation/records/ULabelCheckList.h"

#include "automation/records/ULabelCheckEdit.h"
#include "automation/kit/UMainLink.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"

#include <QAction>

namespace {
const QString kName = QStringLiteral("Name");
const QString kCheckAction = QStringLiteral("CheckAction");
const QString kParaA = QStringLiteral("ParaA");
const QString kMinV = QStringLiteral("MinV");
const QString kMaxV = QStringLiteral("MaxV");
const QString kParaA_Value = QStringLiteral("ParaA_Value");
} // namespace

const QString TFmLabelCheckList::sMsgNameEmpty = QStringLiteral("名称不能为空");
const QString TFmLabelCheckList::sMsgParaEmpty = QStringLiteral("参数不能为空");

const QStringList &TFmLabelCheckList::ActionNames()
{
    // The order matches BuiltInRemarks entry for entry, because FillNameRemarkCombo pairs names
    // and remarks by index.
    static const QStringList names{QStringLiteral("Check_Length"),  QStringLiteral("Check_Value"),
                                   QStringLiteral("Check_IsDigit"), QStringLiteral("Check_IsLetter"),
                                   QStringLiteral("Check_IsLetterOrDigit"), QStringLiteral("Check_Mod10")};
    return names;
}

const QStringList &TFmLabelCheckList::BuiltInRemarks()
{
    static const QStringList remarks{QStringLiteral("长度是否合法"),         QStringLiteral("值是否合法"),
                                     QStringLiteral("是否全是数字"),         QStringLiteral("是否全是字母"),
                                     QStringLiteral("是否全是字母或数字"),   QStringLiteral("最后一位是不是Mod10校验位")};
    return remarks;
}

TFmLabelCheckList::TFmLabelCheckList(QWidget *parent)
    : TMemListForm({kName, kCheckAction, kParaA, kMinV, kMaxV, kParaA_Value}, "memItem", parent),
      FRemarks(BuiltInRemarks())
{
    setObjectName(QStringLiteral("FmLabelCheckList"));
    setWindowTitle(QStringLiteral("数据校验"));
    resize(820, 420);

    memItem = FMem;
    memItem->SetColumns({kName, kCheckAction, kParaA, kMinV, kMaxV});
    // Runs on every post, and either throw stops the record from being stored. The messages are
    // fixed and not translated.
    memItem->BeforePost = [](TMemData &data) {
        if (data.Field(kName).toString().isEmpty())
            throw Exception(sMsgNameEmpty);
        if (data.Field(kParaA).toString().isEmpty())
            throw Exception(sMsgParaEmpty);
    };

    ActionExit = AddExitAction("ActionExit");

    // Only the first four visible columns get explicit widths; the fifth keeps its default width.
    const int widths[] = {110, 160, 240, 100};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmLabelCheckList::SetLabelPrint(TLabelPrint *aLabelPrint) { m_LabelPrint = aLabelPrint; }

void TFmLabelCheckList::SetList(TOwnList<TLabelCheck> *aList)
{
    list = aList;
    memItem->Clear();
    if (!list)
        return;
    // Checks with an empty name are skipped here, so they disappear from the list when FormClose
    // writes it back.
    for (const auto &check : *list)
        if (!check->Name.isEmpty())
            memItem->AppendRecord({{kName, check->Name},
                                   {kCheckAction, check->CheckAction},
                                   {kParaA, check->ParaA},
                                   {kMinV, check->MinV},
                                   {kMaxV, check->MaxV},
                                   {kParaA_Value, check->ParaA_Value}});
    // Selects the record that the first grid row shows.
    memItem->SetRecNo(memItem->RecordOfRow(0));
}

void TFmLabelCheckList::OpenEdit()
{
    TFmLabelCheckEdit dlg(this);
    dlg.SetLabelPrint(m_LabelPrint);
    dlg.SetActions(ActionNames(), FRemarks);
    dlg.SetData(memItem);
    ExecRow(dlg);
}

void TFmLabelCheckList::ActionAddExecute()
{
    // The default name is the window title plus the record count after adding: with 3 rows, the
    // new row is named title + "4".
    const int n = memItem->RecordCount() + 1;
    memItem->Append();
    memItem->SetField(kName, windowTitle() + QString::number(n));
    OpenEdit();
}

void TFmLabelCheckList::FormClose()
{
    if (!list)
        return;
    // This snapshot is taken before clearing so the comparison below sets IsModified only when the
    // rebuilt list actually differs.
    const QByteArray before = ListSnapshot(*list);
    list->clear();
    // The list is rebuilt in grid record order, and only the five edited fields are copied into
    // each new check.
    for (int rec = 0; rec < memItem->RecordCount(); ++rec) {
        auto value = [&](const QString &field) { return memItem->Value(rec, field).toString(); };
        if (value(kName).isEmpty())
            continue;
        auto check = std::make_unique<TLabelCheck>();
        check->Name = value(kName);
        check->CheckAction = value(kCheckAction);
        check->ParaA = value(kParaA);
        check->MinV = value(kMinV);
        check->MaxV = value(kMaxV);
        list->push_back(std::move(check));
    }
    if (m_LabelPrint && ListSnapshot(*list) != before)
        m_LabelPrint->IsModified = true;
    // Runs whether or not anything changed.
    if (TMainLink *link = MainLink())
        link->RefreshValues();
}

void TFmLabelCheckList::UpdateMsg()
{
    const TLangSection sec("FmLabelCheckList");
    LangCaption(sec, this, "Caption", QStringLiteral("数据校验"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    LangCaption(sec, ActionDel, "ActionDel", QStringLiteral("删除"));
    LangCaption(sec, ActionExit, "ActionExit", QStringLiteral("关闭"));
    memItem->SetCaption(kName, sec.Text("memItemName", QStringLiteral("名称")));
    memItem->SetCaption(kCheckAction, sec.Text("memItemCacuAction", QStringLiteral("校验方法")));
    memItem->SetCaption(kParaA, sec.Text("memItemParaA", QStringLiteral("参数1")));
    memItem->SetCaption(kMinV, sec.Text("memItemParaB", QStringLiteral("最小值")));
    memItem->SetCaption(kMaxV, sec.Text("memItemParaC", QStringLiteral("最大值")));
    // the remarks of the six actions: the section's lines replace them in
    // order, an action without a line has none
    bool found = false;
    const QStringList lines = LangChildItems(sec, "memActionREMARK", &found);
    // Reset first so that a section without lines restores the built-in remarks after an earlier
    // language had replaced them.
    FRemarks = BuiltInRemarks();
    if (found)
        for (int i = 0; i < FRemarks.size(); ++i)
            FRemarks[i] = lines.value(i);
}
