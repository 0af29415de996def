/*
 * Provides the edit dialog for one row of the check list, built on TTemplateRowForm with ParaA as
 * its template field. The constructor lays out the name, the check action, the argument rows and
 * the minimum/maximum pair. It then binds these widgets to the row's Name, CheckAction, MinV and
 * MaxV fields. The list dialog calls SetLabelPrint, SetActions and SetData before running the
 * dialog, and OK posts the row and closes.
 */
#include "automation/records/ULabelCheckEdit.h"

#include "automation/records/ULabelCheckList.h"
#include "automation/records/ULabelExpEdit.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFmLabelCheckEdit::TFmLabelCheckEdit(QWidget *parent) : TTemplateRowForm(QStringLiteral("ParaA"), parent)
{
    setObjectName(QStringLiteral("FmLabelCheckEdit"));
    setWindowTitle(QStringLiteral("数据校验"));
    // The base class creates the OK and Cancel buttons; these members are aliases so their
    // captions can be set by name in UpdateMsg.
    ButtonOK = FOK;
    ButtonCancel = FCancel;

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
    // Filled with the built-in names and remarks so the combo has entries even before SetActions
    // replaces them with the list's current, possibly translated, remarks.
    FillNameRemarkCombo(cbCheckAction, TFmLabelCheckList::ActionNames(), TFmLabelCheckList::BuiltInRemarks());
    txtMinV = new QLineEdit(this);
    txtMinV->setObjectName(QStringLiteral("txtMinV"));
    txtMaxV = new QLineEdit(this);
    txtMaxV->setObjectName(QStringLiteral("txtMaxV"));

    auto *bounds = new QHBoxLayout;
    bounds->addWidget(txtMinV, 1);
    bounds->addSpacing(12);
    bounds->addWidget(Label_MaxV);
    bounds->addWidget(txtMaxV, 1);
    auto *form = new QFormLayout;
    form->addRow(Label_Name, txtName);
    form->addRow(Label_CheckAction, cbCheckAction);
    AddTemplateRows(form, Label_ParaA);
    // Minimum and maximum share one form row, with the maximum label placed inside the row's own
    // layout beside its edit.
    form->addRow(Label_MinV, bounds);
    Finish(form);

    FBinder.Bind(txtName, QStringLiteral("Name"));
    FBinder.BindText(cbCheckAction, QStringLiteral("CheckAction"));
    FBinder.Bind(txtMinV, QStringLiteral("MinV"));
    FBinder.Bind(txtMaxV, QStringLiteral("MaxV"));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmLabelCheckEdit::SetActions(const QStringList &names, const QStringList &remarks)
{
    // Rebuilding keeps the current selection when its index still exists in the new list (see
    // FillNameRemarkCombo).
    FillNameRemarkCombo(cbCheckAction, names, remarks);
}

void TFmLabelCheckEdit::SetData(TMemData *aDataSet)
{
    // TextChanged is called after loading so that anything derived from the argument text matches
    // the loaded row.
    LoadRow(aDataSet);
    TextChanged();
    txtName->setFocus();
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
    // The insert buttons of the base form translate their own captions from this same section.
    insertButtons->UpdateMsg(sec);
    LangCaption(sec, ButtonOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
}
