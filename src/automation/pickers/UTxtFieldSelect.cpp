/*
 * Builds a modal dialog that picks one of twenty text-file columns and returns the choice as a
 * placeholder tag. On OK the selected combo index is stored in FieldName and the dialog accepts.
 * SelectTxtFieldTag then wraps FieldName between "[#T" and "T#]" through RunPicker. UpdateMsg
 * renumbers the items in the current language whenever the language changes.
 */
#include "automation/pickers/UTxtFieldSelect.h"

#include "automation/pickers/UPickerForm.h"
#include "automation/kit/UWinKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmTxtFieldSelect::TFmTxtFieldSelect(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmTxtFieldSelect"));
    setWindowTitle(QStringLiteral("选择Txt字段"));
    labField = new QLabel(QStringLiteral("字段名称"), this);
    labField->setObjectName(QStringLiteral("labField"));
    cbFieldName = new kit::TCloseUpComboBox(this);
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    // The items show the numbers 1 to 20 to the user, while OK stores the 0-based index, so the
    // shown number and the stored one differ by one.
    for (int i = 1; i <= 20; ++i)
        cbFieldName->addItem(QStringLiteral("字段") + QString::number(i));
    cbFieldName->setCurrentIndex(0);
    labField->setBuddy(cbFieldName);
    btOK = new QPushButton(QStringLiteral("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setIcon(kit::Icon(QStringLiteral("dialog-ok")));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setIcon(kit::Icon(QStringLiteral("dialog-cancel")));

    auto *row = new QHBoxLayout;
    row->addWidget(labField);
    row->addWidget(cbFieldName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addStretch(1);
    main->addLayout(buttons);
    setMinimumWidth(320);

    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] {
                // Unlike the table picker, the stored value is the bare 0-based index: choosing
                // the item shown as 5 stores "4", and the tag becomes "[#T4T#]".
                FieldName = QString::number(cbFieldName->currentIndex());
                accept();
            }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmTxtFieldSelect::UpdateMsg()
{
    const TLangSection sec("FmTxtFieldSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择Txt字段"));
    sec.Caption(labField, "labField", QStringLiteral("字段名称"));
    sec.Caption(btOK, "OK", QStringLiteral("确定"));
    sec.Caption(btCancel, "Cancel", QStringLiteral("取消"));
    const QString field = sec.Text("Field", QStringLiteral("字段"));
    for (int i = 0; i < cbFieldName->count(); ++i)
        cbFieldName->setItemText(i, field + QString::number(i + 1));
}

TPickResult SelectTxtFieldTag()
{
    TFmTxtFieldSelect form(PickerParent());
    return RunPicker(form, [](TFmTxtFieldSelect &f) { return QStringLiteral("[#T") + f.FieldName + QStringLiteral("T#]"); });
}
