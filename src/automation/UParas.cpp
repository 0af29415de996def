#include "automation/UParas.h"

#include "automation/UMainLink.h"
#include "automation/UParaEdit.h"
#include "automation/UParaRename.h"
#include "automation/URecordEdit.h"
#include "automation/UWinKit.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kIdx = QStringLiteral("IDX");
const QString kName = QStringLiteral("NAME");
const QString kValue = QStringLiteral("VALUE");
} // namespace

TFmParas::TFmParas(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmParas"));
    setWindowTitle(QStringLiteral("参数"));
    resize(640, 420);

    memPara = new TMemData({kIdx, kName, kValue}, this);
    memPara->setObjectName(QStringLiteral("memPara"));
    memPara->SetCaption(kIdx, QStringLiteral("ID"));
    memPara->SetOrderField(kIdx);
    memPara->BeforePost = [this](TMemData &data) { memParaBeforePost(data); };

    auto action = [this](const char *name, const char *icon, const QString &text, void (TFmParas::*slot)()) {
        auto *a = new QAction(kit::Icon(QString::fromLatin1(icon)), text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, kit::Guarded([this, slot] { (this->*slot)(); }));
        return a;
    };
    ActionAdd = action("ActionAdd", "list-add", QStringLiteral("新增"), &TFmParas::ActionAddExecute);
    ActionEdit = action("ActionEdit", "document-edit", QStringLiteral("编辑"), &TFmParas::ActionEditExecute);
    ActionDel = action("ActionDel", "edit-delete", QStringLiteral("删除"), &TFmParas::ActionDelExecute);
    ActionUp = action("ActionUp", "go-up", QStringLiteral("上移"), &TFmParas::ActionUpExecute);
    ActionDown = action("ActionDown", "go-down", QStringLiteral("下移"), &TFmParas::ActionDownExecute);
    ActionRename = action("ActionRename", "edit-rename", QStringLiteral("重命名"), &TFmParas::ActionRenameExecute);
    ActionExit = action("ActionExit", "application-exit", QStringLiteral("关闭"), &TFmParas::ActionExitExecute);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({ActionAdd, ActionEdit, ActionDel});
    toolBar->addSeparator();
    toolBar->addActions({ActionUp, ActionDown});
    toolBar->addSeparator();
    toolBar->addAction(ActionRename);
    toolBar->addSeparator();
    toolBar->addAction(ActionExit);

    grid = new TMemGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetMemData(memPara);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 180);
    connect(grid, &TMemGrid::GridDoubleClicked, this, kit::Guarded([this](bool onCell) {
                if (onCell)
                    ActionEditExecute();
            }));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar);
    layout->addWidget(grid);

    connect(memPara, &TMemData::CurrentChanged, this, kit::Guarded([this] { UpdateState(); }));
    connect(memPara, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { UpdateState(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
    UpdateState();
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
    const int n = memPara->RecordCount() + 1;
    memPara->Append();
    memPara->SetField(kIdx, n);
    memPara->SetField(kName, sMsgPara + QString::number(n));
    memPara->SetField(kValue, QStringLiteral("1234567890"));
    TFmParaEdit dlg(this);
    dlg.SetData(memPara, true);
    kit::ExecDialog(dlg);
    if (memPara->State() != TMemData::dsBrowse)
        memPara->Cancel();
}

void TFmParas::ActionEditExecute()
{
    if (memPara->RecNo() < 0)
        return;
    TFmParaEdit dlg(this);
    dlg.SetData(memPara, false);
    kit::ExecDialog(dlg);
    if (memPara->State() != TMemData::dsBrowse)
        memPara->Cancel();
}

void TFmParas::ActionDelExecute()
{
    const int rec = memPara->RecNo();
    if (rec < 0)
        return;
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
    kit::ExecDialog(dlg);
    if (memPara->State() != TMemData::dsBrowse)
        memPara->Cancel();
}

void TFmParas::ActionExitExecute() { accept(); }

void TFmParas::UpdateState()
{
    const bool rows = !memPara->IsEmpty();
    ActionEdit->setEnabled(rows);
    ActionDel->setEnabled(rows);
}

void TFmParas::done(int r)
{
    plat::Guard([this] { FormClose(); });
    TVoskForm::done(r);
}

void TFmParas::FormClose()
{
    if (memPara->State() != TMemData::dsBrowse)
        memPara->Cancel();
    if (!list)
        return;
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
    LangCaption(sec, ActionExit, "ActionExit", QStringLiteral("退出"), QStringLiteral("关闭"));
    LangCaption(sec, ActionRename, "ActionRename", QStringLiteral("重命名"));
    LangCaption(sec, ActionUp, "ActionUp", QStringLiteral("上移"));
    LangCaption(sec, ActionDown, "ActionDown", QStringLiteral("下移"));
    memPara->SetCaption(kName, sec.Text("ParaName", QStringLiteral("参数名称")));
    memPara->SetCaption(kValue, sec.Text("ParaValue", QStringLiteral("参数值")));
    sMsgParaIsUsed = sec.Text("sMsgParaIsUsed", QStringLiteral("参数已被使用,不能删除"));
    sMsgPara = sec.Text("sMsgPara", QStringLiteral("参数"));
    sMsgCannotEmpty = sec.Text("sMsgCannotEmpty", QStringLiteral("不能为空"));
}
