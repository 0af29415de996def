/*
 * Edits a label's save items and its save table name in a three-column grid (field name, caption,
 * text). SetLabelPrint shows the label's table name and SetList copies the list into memItem; both
 * are expected before the form is used. OpenEdit hands the current record to a TFmSaveItemEdit
 * dialog. FormClose rebuilds the list from the grid and stores the trimmed table name, setting the
 * label's IsModified only when either has changed.
 */
#include "automation/records/USaveItems.h"

#include "automation/records/URecordEdit.h"
#include "automation/records/USaveItemEdit.h"
#include "automation/kit/UWinKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString kFieldName = QStringLiteral("FieldName");
const QString kCaption = QStringLiteral("Caption");
const QString kText = QStringLiteral("Text");
} // namespace

const QString TFmSaveItems::sMsgFieldNameEmpty = QStringLiteral("字段名不能为空");

TFmSaveItems::TFmSaveItems(QWidget *parent) : TMemListForm({kFieldName, kCaption, kText}, "memItem", parent)
{
    setObjectName(QStringLiteral("FmSaveItems"));
    setWindowTitle(QStringLiteral("数据保存设置"));
    resize(720, 440);

    // memItem is the base form's FMem, built from the three field names passed to TMemListForm.
    memItem = FMem;
    // A record with an empty field name cannot be posted, because the check throws the fixed
    // message.
    memItem->BeforePost = [](TMemData &data) {
        if (data.Field(kFieldName).toString().isEmpty())
            throw Exception(sMsgFieldNameEmpty);
    };

    ActionExit = AddExitAction("ActionExit");
    grid->setColumnWidth(0, 130);
    grid->setColumnWidth(1, 160);

    LabelTableName = new QLabel(QStringLiteral("数据表名称"), this);
    LabelTableName->setObjectName(QStringLiteral("LabelTableName"));
    txtTableName = new QLineEdit(this);
    txtTableName->setObjectName(QStringLiteral("txtTableName"));
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(LabelTableName);
    tableRow->addWidget(txtTableName, 1);
    FLayout->addLayout(tableRow);

    // UpdateMsg is called on every language change and once now, so the captions are set from the
    // start.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmSaveItems::SetLabelPrint(TLabelPrint *aLabelPrint)
{
    m_LabelPrint = aLabelPrint;
    // Without a label print the table name box is emptied.
    txtTableName->setText(aLabelPrint ? aLabelPrint->SaveTableName() : QString());
}

void TFmSaveItems::SetList(TOwnList<TLabelSaveItem> *aList)
{
    list = aList;
    // Clearing first means a repeated call, or a null list, never leaves old rows behind.
    memItem->Clear();
    if (!list)
        return;
    // Items without a field name are skipped, matching the posting rule.
    for (const auto &item : *list)
        if (!item->FieldName.isEmpty())
            memItem->AppendRecord({{kFieldName, item->FieldName}, {kCaption, item->Caption}, {kText, item->Text}});
    memItem->SetRecNo(memItem->RecordOfRow(0));
}

void TFmSaveItems::OpenEdit()
{
    TFmSaveItemEdit dlg(this);
    dlg.SetLabelPrint(m_LabelPrint);
    // The edit dialog works on memItem's current record, which ActionAddExecute has just appended
    // for a new item.
    dlg.SetData(memItem);
    ExecRow(dlg);
}

void TFmSaveItems::ActionAddExecute()
{
    memItem->Append();
    OpenEdit();
}

void TFmSaveItems::FormClose()
{
    if (list) {
        // The snapshot is taken before clearing, so comparing it with the rebuilt list shows
        // whether the grid changed anything.
        const QByteArray before = ListSnapshot(*list);
        list->clear();
        for (int rec = 0; rec < memItem->RecordCount(); ++rec) {
            const QString field = memItem->Value(rec, kFieldName).toString();
            // Records whose field name is empty are dropped from the list.
            if (!field.isEmpty())
                list->push_back(std::make_unique<TLabelSaveItem>(field, memItem->Value(rec, kCaption).toString(),
                                                                 memItem->Value(rec, kText).toString()));
        }
        if (m_LabelPrint && ListSnapshot(*list) != before)
            m_LabelPrint->IsModified = true;
    }
    if (m_LabelPrint) {
        // The name is trimmed, so "Orders " against a stored "Orders" counts as no change and
        // leaves IsModified alone.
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
