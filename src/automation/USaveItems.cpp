#include "automation/USaveItems.h"

#include "automation/URecordEdit.h"
#include "automation/USaveItemEdit.h"
#include "automation/UWinKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kFieldName = QStringLiteral("FieldName");
const QString kCaption = QStringLiteral("Caption");
const QString kText = QStringLiteral("Text");
} // namespace

const QString TFmSaveItems::sMsgFieldNameEmpty = QStringLiteral("字段名不能为空");

TFmSaveItems::TFmSaveItems(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmSaveItems"));
    setWindowTitle(QStringLiteral("数据保存设置"));
    resize(720, 440);

    memItem = new TMemData({kFieldName, kCaption, kText}, this);
    memItem->setObjectName(QStringLiteral("memItem"));
    memItem->BeforePost = [](TMemData &data) {
        if (data.Field(kFieldName).toString().isEmpty())
            throw Exception(sMsgFieldNameEmpty);
    };

    auto action = [this](const char *name, const char *icon, const QString &text, void (TFmSaveItems::*slot)()) {
        auto *a = new QAction(kit::Icon(QString::fromLatin1(icon)), text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, kit::Guarded([this, slot] { (this->*slot)(); }));
        return a;
    };
    ActionAdd = action("ActionAdd", "list-add", QStringLiteral("新增"), &TFmSaveItems::ActionAddExecute);
    ActionEdit = action("ActionEdit", "document-edit", QStringLiteral("编辑"), &TFmSaveItems::ActionEditExecute);
    ActionDel = action("ActionDel", "edit-delete", QStringLiteral("删除"), &TFmSaveItems::ActionDelExecute);
    ActionExit = action("ActionExit", "application-exit", QStringLiteral("关闭"), &TFmSaveItems::ActionExitExecute);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({ActionAdd, ActionEdit, ActionDel});
    toolBar->addSeparator();
    toolBar->addAction(ActionExit);

    grid = new TMemGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetMemData(memItem);
    grid->setColumnWidth(0, 130);
    grid->setColumnWidth(1, 160);

    LabelTableName = new QLabel(QStringLiteral("数据表名称"), this);
    LabelTableName->setObjectName(QStringLiteral("LabelTableName"));
    txtTableName = new QLineEdit(this);
    txtTableName->setObjectName(QStringLiteral("txtTableName"));
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(LabelTableName);
    tableRow->addWidget(txtTableName, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    layout->addLayout(tableRow);

    connect(memItem, &TMemData::CurrentChanged, this, kit::Guarded([this] { UpdateState(); }));
    connect(memItem, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { UpdateState(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
    UpdateState();
}

void TFmSaveItems::SetLabelPrint(TLabelPrint *aLabelPrint)
{
    m_LabelPrint = aLabelPrint;
    txtTableName->setText(aLabelPrint ? aLabelPrint->SaveTableName() : QString());
}

void TFmSaveItems::SetList(TOwnList<TLabelSaveItem> *aList)
{
    list = aList;
    memItem->Clear();
    if (!list)
        return;
    for (const auto &item : *list)
        if (!item->FieldName.isEmpty())
            memItem->AppendRecord({{kFieldName, item->FieldName}, {kCaption, item->Caption}, {kText, item->Text}});
    memItem->SetRecNo(memItem->RecordOfRow(0));
}

void TFmSaveItems::OpenEdit()
{
    TFmSaveItemEdit dlg(this);
    dlg.SetLabelPrint(m_LabelPrint);
    dlg.SetData(memItem);
    kit::ExecDialog(dlg);
    if (memItem->State() != TMemData::dsBrowse)
        memItem->Cancel();
}

void TFmSaveItems::ActionAddExecute()
{
    memItem->Append();
    OpenEdit();
}

void TFmSaveItems::ActionEditExecute()
{
    if (memItem->RecNo() >= 0)
        OpenEdit();
}

void TFmSaveItems::ActionDelExecute()
{
    if (memItem->RecNo() >= 0)
        memItem->Delete();
}

void TFmSaveItems::ActionExitExecute() { accept(); }

void TFmSaveItems::UpdateState()
{
    const bool rows = !memItem->IsEmpty();
    ActionEdit->setEnabled(rows);
    ActionDel->setEnabled(rows);
}

void TFmSaveItems::done(int r)
{
    plat::Guard([this] { FormClose(); });
    TVoskForm::done(r);
}

void TFmSaveItems::FormClose()
{
    if (memItem->State() != TMemData::dsBrowse)
        memItem->Cancel();
    if (list) {
        const QByteArray before = ListSnapshot(*list);
        list->clear();
        for (int rec = 0; rec < memItem->RecordCount(); ++rec) {
            const QString field = memItem->Value(rec, kFieldName).toString();
            if (!field.isEmpty())
                list->push_back(std::make_unique<TLabelSaveItem>(field, memItem->Value(rec, kCaption).toString(),
                                                                 memItem->Value(rec, kText).toString()));
        }
        if (m_LabelPrint && ListSnapshot(*list) != before)
            m_LabelPrint->IsModified = true;
    }
    if (m_LabelPrint) {
        const QString table = txtTableName->text().trimmed();
        if (table != m_LabelPrint->SaveTableName()) {
            m_LabelPrint->SetSaveTableName(table);
            m_LabelPrint->IsModified = true;
        }
    }
}

void TFmSaveItems::UpdateMsg()
{
    const TLangSection sec("FmSaveItems");
    LangCaption(sec, this, "Caption", QStringLiteral("数据保存设置"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    LangCaption(sec, ActionDel, "ActionDel", QStringLiteral("删除"));
    LangCaption(sec, ActionExit, "ActionExit", QStringLiteral("关闭"));
    memItem->SetCaption(kFieldName, sec.Text("memItemFieldName", QStringLiteral("字段")));
    memItem->SetCaption(kCaption, sec.Text("memItemCaption", QStringLiteral("标题")));
    memItem->SetCaption(kText, sec.Text("memItemText", QStringLiteral("内容")));
    LangCaption(sec, LabelTableName, "LabelTableName", QStringLiteral("数据表名称"));
}
