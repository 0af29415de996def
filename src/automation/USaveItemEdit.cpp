#include "automation/USaveItemEdit.h"

#include "automation/URecordEdit.h"
#include "automation/UWinKit.h"
#include "label/UDMMaster.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList TFmSaveItemEdit::FieldNames()
{
    // "SN_200", "FIELD_50_01" .. "FIELD_50_20", "FIELD_200_01" .. "FIELD_200_05",
    // "FIELD_500_01", "FIELD_500_02": the value columns, before the columns
    // the record store fills itself
    return TdmMaster::InsertFieldNames().mid(0, 28);
}

TFmSaveItemEdit::TFmSaveItemEdit(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmSaveItemEdit"));
    setWindowTitle(QStringLiteral("保存策略"));
    resize(620, 440);

    LabelFieldName = new QLabel(QStringLiteral("字段名"), this);
    LabelFieldName->setObjectName(QStringLiteral("LabelFieldName"));
    LabelCaption = new QLabel(QStringLiteral("标题"), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelText = new QLabel(QStringLiteral("内容"), this);
    LabelText->setObjectName(QStringLiteral("LabelText"));
    cbFieldName = new QComboBox(this);
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    cbFieldName->setMaxVisibleItems(16);
    for (const QString &name : FieldNames())
        cbFieldName->addItem(name, name);
    txtCaption = new QLineEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setTabChangesFocus(true);
    panelValue = new TPreviewPanel(this);
    panelValue->setObjectName(QStringLiteral("panelValue"));
    insertButtons = new TInsertButtons(txtText, this);
    ButtonOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto *form = new QFormLayout;
    form->addRow(LabelFieldName, cbFieldName);
    form->addRow(LabelCaption, txtCaption);
    form->addRow(LabelText, txtText);
    form->addRow(QString(), panelValue);
    form->addRow(QString(), insertButtons);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ButtonOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(ButtonCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);

    FBinder.BindText(cbFieldName, QStringLiteral("FieldName"));
    FBinder.Bind(txtCaption, QStringLiteral("Caption"));
    FBinder.Bind(txtText, QStringLiteral("Text"));
    insertButtons->OnInserted = [this](const QString &text) {
        if (m_DataSet && m_DataSet->State() == TMemData::dsBrowse)
            m_DataSet->Edit();
        if (m_DataSet)
            m_DataSet->SetField(QStringLiteral("Text"), text);
    };
    connect(txtText, &QPlainTextEdit::textChanged, this, kit::Guarded([this] { txtTextPropertiesChange(); }));
    connect(ButtonOK, &QPushButton::clicked, this, kit::Guarded([this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, kit::Guarded([this] { ButtonCancelClick(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmSaveItemEdit::SetLabelPrint(TLabelPrint *aLabelPrint)
{
    m_LabelPrint = aLabelPrint;
    insertButtons->SetLabelPrint(aLabelPrint);
}

void TFmSaveItemEdit::SetData(TMemData *aDataSet)
{
    m_DataSet = aDataSet;
    FBinder.Load(*m_DataSet);
    txtTextPropertiesChange();
    cbFieldName->setFocus();
}

void TFmSaveItemEdit::txtTextPropertiesChange() { panelValue->ShowValue(m_LabelPrint, txtText->toPlainText()); }

void TFmSaveItemEdit::ButtonOKClick()
{
    if (m_DataSet)
        PostRow(FBinder, *m_DataSet);
    accept();
}

void TFmSaveItemEdit::ButtonCancelClick() { reject(); }

void TFmSaveItemEdit::done(int r)
{
    if (m_DataSet && r != QDialog::Accepted && m_DataSet->State() != TMemData::dsBrowse)
        m_DataSet->Cancel();
    TVoskForm::done(r);
}

void TFmSaveItemEdit::UpdateMsg()
{
    const TLangSection sec("TFmSaveItemEdit");
    LangCaption(sec, this, "Caption", QStringLiteral("保存策略"));
    LangCaption(sec, LabelFieldName, "LabelFieldName", QStringLiteral("字段名"));
    LangCaption(sec, LabelCaption, "LabelCaption", QStringLiteral("标题"));
    LangCaption(sec, LabelText, "LabelText", QStringLiteral("内容"));
    insertButtons->UpdateMsg(sec);
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
}
