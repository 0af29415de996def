#include "automation/ULabelCheckEdit.h"

#include "automation/ULabelCheckList.h"
#include "automation/ULabelExpEdit.h"
#include "automation/URecordEdit.h"
#include "automation/UWinKit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmLabelCheckEdit::TFmLabelCheckEdit(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmLabelCheckEdit"));
    setWindowTitle(QStringLiteral("数据校验"));
    resize(620, 460);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_Name = label("Label_Name", QStringLiteral("名称"));
    Label_CheckAction = label("Label_CheckAction", QStringLiteral("校验方法"));
    Label_ParaA = label("Label_ParaA", QStringLiteral("参数"));
    Label_MinV = label("Label_MinV", QStringLiteral("最小"));
    Label_MaxV = label("Label_MaxV", QStringLiteral("最大"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    cbCheckAction = new QComboBox(this);
    cbCheckAction->setObjectName(QStringLiteral("cbCheckAction"));
    FillNameRemarkCombo(cbCheckAction, TFmLabelCheckList::ActionNames(), TFmLabelCheckList::BuiltInRemarks());
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setTabChangesFocus(true);
    txtMinV = new QLineEdit(this);
    txtMinV->setObjectName(QStringLiteral("txtMinV"));
    txtMaxV = new QLineEdit(this);
    txtMaxV->setObjectName(QStringLiteral("txtMaxV"));
    panelValue = new TPreviewPanel(this);
    panelValue->setObjectName(QStringLiteral("panelValue"));
    insertButtons = new TInsertButtons(txtText, this);
    ButtonOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto *bounds = new QHBoxLayout;
    bounds->addWidget(txtMinV, 1);
    bounds->addSpacing(12);
    bounds->addWidget(Label_MaxV);
    bounds->addWidget(txtMaxV, 1);
    auto *form = new QFormLayout;
    form->addRow(Label_Name, txtName);
    form->addRow(Label_CheckAction, cbCheckAction);
    form->addRow(Label_ParaA, txtText);
    form->addRow(QString(), panelValue);
    form->addRow(QString(), insertButtons);
    form->addRow(Label_MinV, bounds);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ButtonOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(ButtonCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);

    FBinder.Bind(txtName, QStringLiteral("Name"));
    FBinder.BindText(cbCheckAction, QStringLiteral("CheckAction"));
    FBinder.Bind(txtText, QStringLiteral("ParaA"));
    FBinder.Bind(txtMinV, QStringLiteral("MinV"));
    FBinder.Bind(txtMaxV, QStringLiteral("MaxV"));
    insertButtons->OnInserted = [this](const QString &text) {
        if (m_DataSet && m_DataSet->State() == TMemData::dsBrowse)
            m_DataSet->Edit();
        if (m_DataSet)
            m_DataSet->SetField(QStringLiteral("ParaA"), text);
    };
    connect(txtText, &QPlainTextEdit::textChanged, this, kit::Guarded([this] { txtTextPropertiesChange(); }));
    connect(ButtonOK, &QPushButton::clicked, this, kit::Guarded([this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, kit::Guarded([this] { ButtonCancelClick(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmLabelCheckEdit::SetLabelPrint(TLabelPrint *aLabelPrint)
{
    m_LabelPrint = aLabelPrint;
    insertButtons->SetLabelPrint(aLabelPrint);
}

void TFmLabelCheckEdit::SetActions(const QStringList &names, const QStringList &remarks)
{
    FillNameRemarkCombo(cbCheckAction, names, remarks);
}

void TFmLabelCheckEdit::SetData(TMemData *aDataSet)
{
    m_DataSet = aDataSet;
    FBinder.Load(*m_DataSet);
    txtTextPropertiesChange();
    txtName->setFocus();
}

void TFmLabelCheckEdit::txtTextPropertiesChange() { panelValue->ShowValue(m_LabelPrint, txtText->toPlainText()); }

void TFmLabelCheckEdit::ButtonOKClick()
{
    if (m_DataSet)
        PostRow(FBinder, *m_DataSet);
    accept();
}

void TFmLabelCheckEdit::ButtonCancelClick() { reject(); }

void TFmLabelCheckEdit::done(int r)
{
    if (m_DataSet && r != QDialog::Accepted && m_DataSet->State() != TMemData::dsBrowse)
        m_DataSet->Cancel();
    TVoskForm::done(r);
}

void TFmLabelCheckEdit::UpdateMsg()
{
    const TLangSection sec("FmLabelCheckEdit");
    LangCaption(sec, this, "Caption", QStringLiteral("数据校验"));
    LangCaption(sec, Label_Name, "Label_Name", QStringLiteral("名称"));
    LangCaption(sec, Label_CheckAction, "Label_CheckAction", QStringLiteral("校验方法"));
    LangCaption(sec, Label_ParaA, "Label_ParaA", QStringLiteral("参数"));
    LangCaption(sec, Label_MinV, "Label_MinV", QStringLiteral("最小"));
    LangCaption(sec, Label_MaxV, "Label_MaxV", QStringLiteral("最大"));
    insertButtons->UpdateMsg(sec);
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
}
