/*
 * Edits a label's scan strategy: the on/off switch, the number of parts, the divide style and
 * separator, and the parts grid (IDX, LEN, PARA_NAME). SetData keeps the strategy and label,
 * gathers the label's parameter names for the PARA_NAME editor, and calls ReadSetting to fill the
 * widgets. Edits stay in the widgets and memItem until Save. ActionSaveExecute posts the open
 * cell, SaveSetting writes everything back and compares XML snapshots to set IsModified, and then
 * the dialog is accepted. Cancel rejects without writing.
 */
#include "automation/records/UScanStrategy.h"

#include "automation/records/URecordEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kIdx = QStringLiteral("IDX");
const QString kLen = QStringLiteral("LEN");
const QString kParaName = QStringLiteral("PARA_NAME");

// The cells of the parts: whole numbers, and the parameter chosen from the
// document's names (a stored name that is no longer among them stays).
class TPartDelegate : public QStyledItemDelegate {
public:
    // The delegate holds a pointer to the form's list, so names filled in later by SetData are
    // seen each time an editor is made.
    TPartDelegate(const QStringList *paraNames, QObject *parent)
        : QStyledItemDelegate(parent), FParaNames(paraNames) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // This cast relies on the grid's model being the TMemData set through SetMemData.
        const auto *data = static_cast<const TMemData *>(index.model());
        if (data->ColumnField(index.column()) == kParaName) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cbParaName"));
            // The empty first entry lets a part have no parameter.
            combo->addItem(QString());
            combo->addItems(*FParaNames);
            return combo;
        }
        // Every column other than PARA_NAME (IDX, LEN) gets an integer editor.
        auto *edit = new TVecIntegerEdit(parent);
        edit->setObjectName(QStringLiteral("txtNumber"));
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The match is exact and case-sensitive. A stored name that is missing from the list,
            // such as a renamed parameter, is appended as an extra entry so it is kept and shown.
            int i = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (i < 0) {
                combo->addItem(value);
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(value);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, StrToIntDef(edit->text(), 0));
    }

private:
    const QStringList *FParaNames;
};
} // namespace

TFmScanStrategy::TFmScanStrategy(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmScanStrategy"));
    setWindowTitle(QStringLiteral("扫描策略"));
    resize(560, 440);

    Check_Enable = new QCheckBox(QStringLiteral("启用扫描策略"), this);
    Check_Enable->setObjectName(QStringLiteral("Check_Enable"));
    Label_DivideCnt = new QLabel(QStringLiteral("拆分数量"), this);
    Label_DivideCnt->setObjectName(QStringLiteral("Label_DivideCnt"));
    Label_DivideStyle = new QLabel(QStringLiteral("拆分方式"), this);
    Label_DivideStyle->setObjectName(QStringLiteral("Label_DivideStyle"));
    Label_DivideSeparator = new QLabel(QStringLiteral("分隔符"), this);
    Label_DivideSeparator->setObjectName(QStringLiteral("Label_DivideSeparator"));
    Edit_DivideCnt = new TVecIntegerEdit(this);
    Edit_DivideCnt->setObjectName(QStringLiteral("Edit_DivideCnt"));
    Combo_DivideStyle = new QComboBox(this);
    Combo_DivideStyle->setObjectName(QStringLiteral("Combo_DivideStyle"));
    // The combos start with the built-in captions. UpdateMsg later replaces their text by index,
    // so an entry's index is the value that gets stored.
    Combo_DivideStyle->addItems(DivideStyleCaptions());
    Combo_DivideSeparator = new QComboBox(this);
    Combo_DivideSeparator->setObjectName(QStringLiteral("Combo_DivideSeparator"));
    Combo_DivideSeparator->addItems(DivideSeparatorCaptions());

    memItem = new TMemData({kIdx, kLen, kParaName}, this);
    memItem->setObjectName(QStringLiteral("memItem"));
    memItem->SetEditableColumns({kIdx, kLen, kParaName});

    ActionAdd = MakeAction(this, "ActionAdd", "list-add", QStringLiteral("新增"), [this] { ActionAddExecute(); });
    ActionDelete =
        MakeAction(this, "ActionDelete", "edit-delete", QStringLiteral("删除"), [this] { ActionDeleteExecute(); });
    ActionSave = MakeAction(this, "ActionSave", "document-save", QStringLiteral("保存"), [this] { ActionSaveExecute(); });
    ActionCancel =
        MakeAction(this, "ActionCancel", "dialog-cancel", QStringLiteral("取消"), [this] { ActionCancelExecute(); });

    auto *btSave = new QToolButton(this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setDefaultAction(ActionSave);
    auto *btCancel = new QToolButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setDefaultAction(ActionCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QToolButton *b : {btSave, btCancel}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }

    grid = new TMemGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetMemData(memItem);
    // The delegate receives &FParaNames, so it is the member list, not a copy.
    grid->setItemDelegate(new TPartDelegate(&FParaNames, grid));
    // Editing starts on a double click, the edit key, any typed key, or a click on a cell that is
    // already selected.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 100);
    auto *gridBar = new QToolBar(this);
    gridBar->setObjectName(QStringLiteral("gridBar"));
    gridBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gridBar->addActions({ActionAdd, ActionDelete});

    auto *fields = new QGridLayout;
    fields->addWidget(Check_Enable, 0, 0, 1, 2);
    fields->addWidget(Label_DivideCnt, 1, 0);
    fields->addWidget(Edit_DivideCnt, 1, 1);
    fields->addWidget(Label_DivideStyle, 2, 0);
    fields->addWidget(Combo_DivideStyle, 2, 1);
    fields->addWidget(Label_DivideSeparator, 3, 0);
    fields->addWidget(Combo_DivideSeparator, 3, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(fields);
    layout->addWidget(gridBar);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // After each model reset, Delete is enabled only when there are records.
    connect(memItem, &QAbstractItemModel::modelReset, this,
            kit::Guarded([this] { ActionDelete->setEnabled(!memItem->IsEmpty()); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
    // Delete stays disabled until data arrives through a reset.
    ActionDelete->setEnabled(false);
}

void TFmScanStrategy::SetData(TLabelScanStrategy *aaLabelScanStrategy, TLabelPrint *aaLabelPrint)
{
    m_LabelScanStrategy = aaLabelScanStrategy;
    m_LabelPrint = aaLabelPrint;
    // The list is cleared so names from a previously set label do not stay in the PARA_NAME
    // editor.
    FParaNames.clear();
    if (m_LabelPrint)
        for (const auto &para : m_LabelPrint->Paras())
            FParaNames << para->Name;
    ReadSetting();
}

void TFmScanStrategy::ReadSetting()
{
    // The grid is emptied even without a strategy, but the other widgets then keep their current
    // values.
    memItem->Clear();
    if (!m_LabelScanStrategy)
        return;
    const TLabelScanStrategy &s = *m_LabelScanStrategy;
    Check_Enable->setChecked(s.Enable);
    Edit_DivideCnt->SetShown(QString::number(s.DivideCnt));
    // A stored index outside the list shows no selection (-1). For example, with 2 entries a
    // stored 3 shows blank, and SaveSetting then keeps the 3.
    Combo_DivideStyle->setCurrentIndex(s.DivideStyle >= 0 && s.DivideStyle < Combo_DivideStyle->count() ? s.DivideStyle : -1);
    Combo_DivideSeparator->setCurrentIndex(
        s.DivideSeparator >= 0 && s.DivideSeparator < Combo_DivideSeparator->count() ? s.DivideSeparator : -1);
    // The stored Idx values are shown as they are, but SaveSetting renumbers them.
    for (const auto &item : s.StrategyItems)
        memItem->AppendRecord({{kIdx, item->Idx}, {kLen, item->Len}, {kParaName, item->ParaName}});
    memItem->SetRecNo(memItem->RecordOfRow(0));
}

void TFmScanStrategy::SaveSetting()
{
    if (!m_LabelScanStrategy)
        return;
    TLabelScanStrategy &s = *m_LabelScanStrategy;
    // The strategy is serialized under a root "S" before any change, so that it can be compared
    // with the result.
    pugi::xml_document before;
    s.Save2Node(before.append_child("S"));
    s.Enable = Check_Enable->isChecked();
    // at least one part
    s.DivideCnt = std::max(StrToIntDef(Edit_DivideCnt->text(), 1), 1);
    // a value the lists do not offer (from a file) stays as it is
    if (Combo_DivideStyle->currentIndex() >= 0)
        s.DivideStyle = Combo_DivideStyle->currentIndex();
    if (Combo_DivideSeparator->currentIndex() >= 0)
        s.DivideSeparator = Combo_DivideSeparator->currentIndex();
    // the parts are numbered by their place in the grid
    s.StrategyItems.clear();
    // IDX is taken from the record's place, rec + 1, not from the IDX column. Grid IDX values 3
    // and 7 become 1 and 2.
    for (int rec = 0; rec < memItem->RecordCount(); ++rec)
        s.StrategyItems.push_back(std::make_unique<TLabelScanStrategyItem>(
            rec + 1, MemInt(memItem->Value(rec, kLen)), memItem->Value(rec, kParaName).toString()));
    pugi::xml_document after;
    s.Save2Node(after.append_child("S"));
    // Both snapshots are written raw (no indentation) and compared as text. Any difference sets
    // IsModified, while an identical result leaves the flag as it was.
    std::ostringstream a, b;
    before.save(a, "", pugi::format_raw);
    after.save(b, "", pugi::format_raw);
    if (m_LabelPrint && a.str() != b.str())
        m_LabelPrint->IsModified = true;
}

void TFmScanStrategy::ActionAddExecute()
{
    // The open cell edit is committed first, so it is not lost when a record is appended.
    grid->PostEditor();
    // The new IDX is one above the last row's: a last IDX of 4 gives 5, and a negative record (no
    // row found) starts numbering at 1. Each new part gets LEN 10 and no parameter.
    const int last = memItem->RecordOfRow(memItem->RecordCount() - 1);
    const int idx = last >= 0 ? MemInt(memItem->Value(last, kIdx)) + 1 : 1;
    memItem->Append();
    memItem->SetField(kIdx, idx);
    memItem->SetField(kLen, 10);
    memItem->SetField(kParaName, QString());
    memItem->Post();
}

void TFmScanStrategy::ActionDeleteExecute()
{
    grid->PostEditor();
    // A negative RecNo means no current record, and then nothing is deleted.
    if (memItem->RecNo() >= 0)
        memItem->Delete();
}

void TFmScanStrategy::ActionSaveExecute()
{
    // The cell being edited is posted before SaveSetting reads memItem, so its value is included.
    grid->PostEditor();
    SaveSetting();
    accept();
}

// Closing without SaveSetting leaves the strategy untouched.
void TFmScanStrategy::ActionCancelExecute() { reject(); }

void TFmScanStrategy::UpdateMsg()
{
    const TLangSection sec("FmScanStrategy");
    LangCaption(sec, this, "Caption", QStringLiteral("扫描策略"));
    LangCaption(sec, ActionSave, "ActionSave", QStringLiteral("保存"));
    LangCaption(sec, ActionCancel, "ActionCancel", QStringLiteral("取消"));
    LangCaption(sec, Check_Enable, "Check_Enable", QStringLiteral("启用扫描策略"));
    LangCaption(sec, Label_DivideCnt, "Label_DivideCnt", QStringLiteral("拆分数量"));
    LangCaption(sec, Label_DivideStyle, "Label_DivideStyle", QStringLiteral("拆分方式"));
    LangCaption(sec, Label_DivideSeparator, "Label_DivideSeparator", QStringLiteral("分隔符"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionDelete, "ActionDelete", QStringLiteral("删除"));
    memItem->SetCaption(kIdx, sec.Text("memItemIDX", QStringLiteral("序号")));
    memItem->SetCaption(kLen, sec.Text("memItemLEN", QStringLiteral("长度")));
    memItem->SetCaption(kParaName, sec.Text("memItemPARA_NAME", QStringLiteral("对应参数")));
    // the section's lines replace the entries in order; the choice stays
    const std::pair<QComboBox *, const QStringList *> lists[] = {
        {Combo_DivideStyle, &DivideStyleCaptions()}, {Combo_DivideSeparator, &DivideSeparatorCaptions()}};
    for (const auto &[combo, builtIn] : lists) {
        const QStringList lines = LangChildItems(sec, combo->objectName().toLatin1().constData());
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, i < lines.size() ? lines[i] : builtIn->value(i));
    }
}
