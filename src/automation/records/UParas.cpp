/*
 * Runs the parameter list dialog. SetList copies the document's named parameters into the memPara
 * grid, where the toolbar adds, edits, deletes, reorders and renames rows. FormClose then rebuilds
 * the document's list from the grid. Edits go through TFmParaEdit and renames through
 * TFmParaRename, both run by ExecRow, which cancels any row still unposted afterwards. The grid is
 * ordered by IDX, so reordering only swaps IDX numbers.
 */
#include "automation/records/UParas.h"

#include "automation/kit/UMainLink.h"
#include "automation/records/UParaEdit.h"
#include "automation/records/UParaRename.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"

#include <QAction>

namespace {
const QString kIdx = QStringLiteral("IDX");
const QString kName = QStringLiteral("NAME");
const QString kValue = QStringLiteral("VALUE");
} // namespace

TFmParas::TFmParas(QWidget *parent) : TMemListForm({kIdx, kName, kValue}, "memPara", parent)
{
    setObjectName(QStringLiteral("FmParas"));
    setWindowTitle(QStringLiteral("参数"));
    resize(640, 420);

    memPara = FMem;
    memPara->SetCaption(kIdx, QStringLiteral("ID"));
    memPara->SetOrderField(kIdx);
    memPara->BeforePost = [this](TMemData &data) { memParaBeforePost(data); };

    AddSeparator();
    ActionUp = AddAction("ActionUp", "go-up", QStringLiteral("上移"), [this] { ActionUpExecute(); });
    ActionDown = AddAction("ActionDown", "go-down", QStringLiteral("下移"), [this] { ActionDownExecute(); });
    AddSeparator();
    ActionRename = AddAction("ActionRename", "edit-rename", QStringLiteral("重命名"), [this] { ActionRenameExecute(); });
    ActionExit = AddExitAction("ActionExit");

    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 180);
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmParas::SetList(TLabelPrint *aLabelPrint, TOwnList<TLabelPara> *alist)
{
    m_LabelPrint = aLabelPrint;
    list = alist;
    memPara->Clear();
    if (!list)
        return;
    for (const auto &para : *list) {
        if (para->Name.isEmpty())
            continue;
        // A parameter without a positive number gets the count of rows copied so far plus one, so
        // an unnumbered third parameter gets 3.
        const int idx = para->Idx > 0 ? para->Idx : memPara->RecordCount() + 1;
        memPara->AppendRecord({{kIdx, idx}, {kName, para->Name}, {kValue, para->Value}});
    }
    memPara->SetRecNo(memPara->RecordOfRow(0));
}

void TFmParas::memParaBeforePost(TMemData &data)
{
    if (data.Field(kName).toString().isEmpty())
        throw Exception(memPara->Caption(kName) + sMsgCannotEmpty);
}

void TFmParas::ActionAddExecute()
{
    // The count plus one becomes both the new row's number and its default name suffix: with four
    // rows the new one is numbered 5 and named sMsgPara followed by "5".
    const int n = memPara->RecordCount() + 1;
    memPara->Append();
    memPara->SetField(kIdx, n);
    memPara->SetField(kName, sMsgPara + QString::number(n));
    memPara->SetField(kValue, QStringLiteral("1234567890"));
    // If this dialog is not accepted, its done() cancels the appended row, so nothing is added.
    TFmParaEdit dlg(this);
    dlg.SetData(memPara, true);
    ExecRow(dlg);
}

void TFmParas::OpenEdit()
{
    TFmParaEdit dlg(this);
    dlg.SetData(memPara, false);
    ExecRow(dlg);
}

void TFmParas::ActionDelExecute()
{
    const int rec = memPara->RecNo();
    if (rec < 0)
        return;
    // The document given to SetList comes first, and the main window's document is the fallback.
    // With neither, the row is deleted without the usage check.
    TLabelPrint *doc = m_LabelPrint ? m_LabelPrint : (MainLink() ? MainLink()->Document() : nullptr);
    if (doc && doc->IsUsePara(memPara->Value(rec, kName).toString()))
        throw Exception(sMsgParaIsUsed);
    memPara->Delete();
}

void TFmParas::MoveRow(int delta)
{
    const int cur = memPara->RecNo();
    if (cur < 0)
        return;
    // The two numbers are swapped directly; a temporary number could belong
    // to a row of its own in a long list.
    const int i = MemInt(memPara->Value(cur, kIdx));
    const int j = i + delta;
    // Moving up a row numbered 3 gives the row numbered 2 the number 3 and the current row 2. If
    // no row holds the target number, as 0 when moving up from 1, only the current row's number
    // changes.
    for (int rec = 0; rec < memPara->RecordCount(); ++rec) {
        if (rec != cur && MemInt(memPara->Value(rec, kIdx)) == j) {
            memPara->SetValue(rec, kIdx, i);
            break;
        }
    }
    memPara->SetValue(cur, kIdx, j);
}

void TFmParas::ActionUpExecute() { MoveRow(-1); }

void TFmParas::ActionDownExecute() { MoveRow(+1); }

void TFmParas::ActionRenameExecute()
{
    const int rec = memPara->RecNo();
    if (rec < 0)
        return;
    TFmParaRename dlg(this);
    dlg.SetPara(m_LabelPrint, memPara->Value(rec, kName).toString(), memPara);
    ExecRow(dlg);
}

void TFmParas::FormClose()
{
    if (!list)
        return;
    // The snapshot lets the document be marked modified only when the rebuilt list differs, so
    // opening and closing without changes leaves it unmarked.
    const QByteArray before = ListSnapshot(*list);
    list->clear();
    for (int rec = 0; rec < memPara->RecordCount(); ++rec) {
        const QString name = memPara->Value(rec, kName).toString();
        if (!name.isEmpty())
            list->push_back(std::make_unique<TLabelPara>(name, memPara->Value(rec, kValue).toString(),
                                                         MemInt(memPara->Value(rec, kIdx))));
    }
    if (m_LabelPrint && ListSnapshot(*list) != before)
        m_LabelPrint->IsModified = true;
    if (TMainLink *link = MainLink())
        link->RefreshValues();
}

void TFmParas::UpdateMsg()
{
    const TLangSection sec("ParaList");
    LangCaption(sec, this, "Title", QStringLiteral("参数"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    LangCaption(sec, ActionDel, "ActionDel", QStringLiteral("删除"));
    // The fallback text is the first one when a language section exists and the second one when it
    // does not.
    LangCaption(sec, ActionExit, "ActionExit", QStringLiteral("退出"), QStringLiteral("关闭"));
    LangCaption(sec, ActionRename, "ActionRename", QStringLiteral("重命名"));
    LangCaption(sec, ActionUp, "ActionUp", QStringLiteral("上移"));
    LangCaption(sec, ActionDown, "ActionDown", QStringLiteral("下移"));
    memPara->SetCaption(kName, sec.Text("ParaName", QStringLiteral("参数名称")));
    memPara->SetCaption(kValue, sec.Text("ParaValue", QStringLiteral("参数值")));
    // These messages are re-read on every language change, so refusals thrown later use the
    // current language.
    sMsgParaIsUsed = sec.Text("sMsgParaIsUsed", QStringLiteral("参数已被使用,不能删除"));
    sMsgPara = sec.Text("sMsgPara", QStringLiteral("参数"));
    sMsgCannotEmpty = sec.Text("sMsgCannotEmpty", QStringLiteral("不能为空"));
}
