/*
 * Builds the row dialog of a save item. It offers a combo of the record-store columns a save item
 * may fill, a caption line, and the content memo with its preview and insert buttons from
 * TTemplateRowForm. The combo is bound by its text to FieldName and the line edit to Caption.
 * SetData loads the row and refreshes the preview.
 */
#include "automation/records/USaveItemEdit.h"

#include "automation/kit/UWinKit.h"
#include "label/store/UDMMaster.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QStringList TFmSaveItemEdit::FieldNames()
{
    // "SN_200", "FIELD_50_01" .. "FIELD_50_20", "FIELD_200_01" .. "FIELD_200_05",
    // "FIELD_500_01", "FIELD_500_02": the value columns, before the columns
    // the record store fills itself
    return TdmMaster::InsertFieldNames().mid(0, 28);
}

TFmSaveItemEdit::TFmSaveItemEdit(QWidget *parent) : TTemplateRowForm(QStringLiteral("Text"), parent)
{
    setObjectName(QStringLiteral("FmSaveItemEdit"));
    setWindowTitle(QStringLiteral("保存策略"));
    ButtonOK = FOK;
    ButtonCancel = FCancel;
    LabelFieldName = new QLabel(QStringLiteral("字段名"), this);
    LabelFieldName->setObjectName(QStringLiteral("LabelFieldName"));
    LabelCaption = new QLabel(QStringLiteral("标题"), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelText = new QLabel(QStringLiteral("内容"), this);
    LabelText->setObjectName(QStringLiteral("LabelText"));
    cbFieldName = new QComboBox(this);
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    cbFieldName->setMaxVisibleItems(16);
    // Each item's data equals its text, and the binding below matches the field by text.
    for (const QString &name : FieldNames())
        cbFieldName->addItem(name, name);
    txtCaption = new QLineEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));

    auto *form = new QFormLayout;
    form->addRow(LabelFieldName, cbFieldName);
    form->addRow(LabelCaption, txtCaption);
    AddTemplateRows(form, LabelText);
    Finish(form);

    FBinder.BindText(cbFieldName, QStringLiteral("FieldName"));
    FBinder.Bind(txtCaption, QStringLiteral("Caption"));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmSaveItemEdit::SetData(TMemData *aDataSet)
{
    LoadRow(aDataSet);
    // Refreshes the preview so it shows the loaded content straight away.
    TextChanged();
    cbFieldName->setFocus();
}

void TFmSaveItemEdit::UpdateMsg()
{
    const TLangSection sec("TFmSaveItemEdit");
    LangCaption(sec, this, "Caption", QStringLiteral("保存策略"));
    LangCaption(sec, LabelFieldName, "LabelFieldName", QStringLiteral("字段名"));
    LangCaption(sec, LabelCaption, "LabelCaption", QStringLiteral("标题"));
    LangCaption(sec, LabelText, "LabelText", QStringLiteral("内容"));
    // The insert buttons take their captions from the same section as this form.
    insertButtons->UpdateMsg(sec);
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
}
