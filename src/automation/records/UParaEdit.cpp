/*
 * Builds the row dialog for one parameter. Two line edits are bound through FBinder to the NAME
 * and VALUE fields and sit above the button box that TRowEditForm supplies. SetData loads the
 * current row into the edits, and the base class's OK stores them back and posts. Captions are
 * re-read from the language section whenever the language changes.
 */
#include "automation/records/UParaEdit.h"

#include "automation/kit/UWinKit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmParaEdit::TFmParaEdit(QWidget *parent) : TRowEditForm("ButtonOK", "ButtonCancel", parent)
{
    setObjectName(QStringLiteral("FmParaEdit"));
    setWindowTitle(QStringLiteral("参数编辑"));
    // The base class creates the two buttons; these members only alias them so UpdateMsg can
    // caption them under their own keys.
    ButtonOK = FOK;
    ButtonCancel = FCancel;
    LabelName = new QLabel(QStringLiteral("参数名称"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelValue = new QLabel(QStringLiteral("参数值"), this);
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setMinimumWidth(360);

    auto *form = new QFormLayout;
    form->addRow(LabelName, txtName);
    form->addRow(LabelValue, txtValue);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(FButtons);

    FBinder.Bind(txtName, QStringLiteral("NAME"));
    FBinder.Bind(txtValue, QStringLiteral("VALUE"));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmParaEdit::SetData(TMemData *aDataSet, bool nameEnabled)
{
    LoadRow(aDataSet);
    txtName->setEnabled(nameEnabled);
    (nameEnabled ? txtName : txtValue)->setFocus();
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
