/*
 * Provides FillNameRemarkCombo, which turns a combo into a two-column name/remark drop-down, and
 * the edit dialog for one row of the expression list. The dialog binds Name and CacuAction and
 * lets the argument text be edited through the TTemplateRowForm rows. It keeps its own TLabelExp,
 * whose result is recomputed whenever the text or the chosen function changes. SetData loads the
 * row and computes once. Recompute resolves the argument through panelValue, sets the function,
 * runs DoAction and shows the resulting Value.
 */
#include "automation/records/ULabelExpEdit.h"

#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

void FillNameRemarkCombo(QComboBox *combo, const QStringList &names, const QStringList &remarks)
{
    // Column 0 holds the name both as display text and as UserRole data, which CurrentAction reads
    // back. Column 1 holds the remark, or an empty one when remarks is shorter than names.
    auto *model = new QStandardItemModel(int(names.size()), 2, combo);
    for (int i = 0; i < names.size(); ++i) {
        auto *name = new QStandardItem(names[i]);
        name->setData(names[i], Qt::UserRole);
        model->setItem(i, 0, name);
        model->setItem(i, 1, new QStandardItem(remarks.value(i)));
    }
    // Read before the model is replaced so the same position can be reselected afterwards.
    const int current = combo->currentIndex();
    // the combo frees its previous model (and view) itself
    auto *view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    view->setAllColumnsShowFocus(true);
    view->setItemsExpandable(false);
    combo->setModel(model);
    combo->setView(view);
    // The closed combo shows only the name column; the remarks appear in the open drop-down.
    combo->setModelColumn(0);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(true);
    view->setMinimumWidth(420);
    // The old index is kept when the new list still has it, otherwise nothing is selected: index 3
    // survives a six-entry list but becomes -1 with three entries.
    combo->setCurrentIndex(current < model->rowCount() ? current : -1);
}

const QStringList &TFmLabelExpEdit::FunctionNames()
{
    // Paired by index with FunctionRemarks and with the language file's remark lines in UpdateMsg.
    static const QStringList names{QStringLiteral("CheckSum_Mod10"), QStringLiteral("KeskCheckSum"),
                                   QStringLiteral("KeskEncode"), QStringLiteral("KeskDecode"),
                                   QStringLiteral("CheckSum_Mod34")};
    return names;
}

const QStringList &TFmLabelExpEdit::FunctionRemarks()
{
    static const QStringList remarks{QStringLiteral("计算Mod10校验位"), QStringLiteral("Kesk校验算法V1.5(18位)"),
                                     QStringLiteral("Kesk编码算法V1.5"), QStringLiteral("Kesk解码算法V1.5"),
                                     QStringLiteral("计算Mod34校验位")};
    return remarks;
}

TFmLabelExpEdit::TFmLabelExpEdit(QWidget *parent)
    : TTemplateRowForm(QStringLiteral("ParaA"), parent), mLabelExp(std::make_unique<TLabelExp>())
{
    setObjectName(QStringLiteral("FmLabelExpEdit"));
    setWindowTitle(QStringLiteral("表达式编辑"));
    ButtonOK = FOK;
    ButtonCancel = FCancel;

    LabelName = new QLabel(QStringLiteral("名称"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelCacuAction = new QLabel(QStringLiteral("函数"), this);
    LabelCacuAction->setObjectName(QStringLiteral("LabelCacuAction"));
    LabelParaA = new QLabel(QStringLiteral("表达式参数"), this);
    LabelParaA->setObjectName(QStringLiteral("LabelParaA"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    cxDBLookupComboBox1 = new QComboBox(this);
    cxDBLookupComboBox1->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    FillNameRemarkCombo(cxDBLookupComboBox1, FunctionNames(), FunctionRemarks());
    labelExpValue = new QLabel(this);
    labelExpValue->setObjectName(QStringLiteral("labelExpValue"));
    // Shown as plain text so the computed result appears exactly as produced, and it can be
    // selected for copying.
    labelExpValue->setTextFormat(Qt::PlainText);
    labelExpValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = labelExpValue->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    labelExpValue->setFont(big);

    auto *form = new QFormLayout;
    form->addRow(LabelName, txtName);
    form->addRow(LabelCacuAction, cxDBLookupComboBox1);
    AddTemplateRows(form, LabelParaA, labelExpValue);
    Finish(form);

    FBinder.Bind(txtName, QStringLiteral("Name"));
    FBinder.BindText(cxDBLookupComboBox1, QStringLiteral("CacuAction"));
    // leaving the function field, or choosing in it, shows the new result
    connect(cxDBLookupComboBox1, &QComboBox::currentIndexChanged, this,
            kit::Guarded([this] { cxDBLookupComboBox1Exit(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

TFmLabelExpEdit::~TFmLabelExpEdit() = default;

void TFmLabelExpEdit::SetData(TMemData *aDataSet)
{
    LoadRow(aDataSet);
    Recompute();
    txtName->setFocus();
}

QString TFmLabelExpEdit::CurrentAction() const
{
    const int i = cxDBLookupComboBox1->currentIndex();
    if (i >= 0)
        return cxDBLookupComboBox1->itemData(i).toString();
    // With no selection, for example when the stored name is not in the list, the record's
    // CacuAction is used so the preview still runs. Before SetData, when there is no data set, the
    // result is empty.
    return m_DataSet ? m_DataSet->Field(QStringLiteral("CacuAction")).toString() : QString();
}

void TFmLabelExpEdit::Recompute()
{
    // The resolved argument and the action are set on the scratch expression before DoAction runs,
    // and the resulting Value is then shown.
    mLabelExp->ParaA_Value = panelValue->ShowValue(m_LabelPrint, txtText->toPlainText());
    mLabelExp->CacuAction = CurrentAction();
    mLabelExp->DoAction();
    labelExpValue->setText(mLabelExp->Value);
}

void TFmLabelExpEdit::UpdateMsg()
{
    const TLangSection sec("FmLabelExpEdit");
    LangCaption(sec, this, "Caption", QStringLiteral("表达式编辑"));
    LangCaption(sec, LabelName, "LabelName", QStringLiteral("名称"));
    LangCaption(sec, LabelCacuAction, "LabelCacuAction", QStringLiteral("函数"));
    LangCaption(sec, LabelParaA, "LabelParaA", QStringLiteral("表达式参数"));
    insertButtons->UpdateMsg(sec);
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
    // The functions' remarks: the section's lines replace them in order.
    bool found = false;
    const QStringList lines = LangChildItems(sec, "memActionREMARK", &found);
    // Only rows present in both the model and the built-in list are updated. When there is no
    // section, or no line for an index, the built-in remark for that index is used.
    if (auto *model = qobject_cast<QStandardItemModel *>(cxDBLookupComboBox1->model()))
        for (int i = 0; i < model->rowCount() && i < FunctionRemarks().size(); ++i)
            if (QStandardItem *remark = model->item(i, 1))
                remark->setText(found && i < lines.size() ? lines[i] : FunctionRemarks()[i]);
}
