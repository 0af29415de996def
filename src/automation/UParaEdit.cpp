#include "automation/UParaEdit.h"

#include "automation/URecordEdit.h"
#include "automation/UWinKit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmParaEdit::TFmParaEdit(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmParaEdit"));
    setWindowTitle(QStringLiteral("参数编辑"));
    LabelName = new QLabel(QStringLiteral("参数名称"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelValue = new QLabel(QStringLiteral("参数值"), this);
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setMinimumWidth(360);
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setIcon(kit::Icon(QStringLiteral("dialog-ok")));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setIcon(kit::Icon(QStringLiteral("dialog-cancel")));

    auto *form = new QFormLayout;
    form->addRow(LabelName, txtName);
    form->addRow(LabelValue, txtValue);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ButtonOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(ButtonCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);

    FBinder.Bind(txtName, QStringLiteral("NAME"));
    FBinder.Bind(txtValue, QStringLiteral("VALUE"));
    // OK posts first and stays open when the row is refused
    connect(ButtonOK, &QPushButton::clicked, this, kit::Guarded([this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, kit::Guarded([this] { ButtonCancelClick(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmParaEdit::SetData(TMemData *aDataSet, bool nameEnabled)
{
    m_DataSet = aDataSet;
    FBinder.Load(*m_DataSet);
    txtName->setEnabled(nameEnabled);
    (nameEnabled ? txtName : txtValue)->setFocus();
}

void TFmParaEdit::ButtonOKClick()
{
    if (m_DataSet)
        PostRow(FBinder, *m_DataSet);
    accept();
}

void TFmParaEdit::ButtonCancelClick() { reject(); }

void TFmParaEdit::done(int r)
{
    if (m_DataSet && r != QDialog::Accepted && m_DataSet->State() != TMemData::dsBrowse)
        m_DataSet->Cancel();
    TVoskForm::done(r);
}

void TFmParaEdit::UpdateMsg()
{
    const TLangSection sec("FmParaEdit");
    LangCaption(sec, this, "Caption", QStringLiteral("参数编辑"));
    LangCaption(sec, LabelName, "LabelName", QStringLiteral("参数名称"));
    LangCaption(sec, LabelValue, "LabelValue", QStringLiteral("参数值"));
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
}
