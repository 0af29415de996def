/*
 * Builds a modal dialog that picks one of twenty data-table fields and turns the choice into a
 * placeholder tag. The tag covers either the whole field or a part of it read from a position,
 * with an optional length and optionally counted from the back. On OK the chosen field name is
 * stored in FieldName before the dialog accepts, and Placeholder later combines FieldName with the
 * checkbox and edit states. UpdateEnabled lets the position, length and from-back controls be used
 * only while partial reading is checked. UpdateMsg reapplies translated captions whenever the
 * language changes. SelectTableFieldTag shows the dialog through RunPicker and returns
 * Placeholder's text.
 */
#include "automation/pickers/UTableFieldSelect.h"

#include "automation/pickers/UPickerForm.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmTableFieldSelect::TFmTableFieldSelect(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmTableFieldSelect"));
    setWindowTitle(QStringLiteral("选择数据表和字段"));
    labField = new QLabel(QStringLiteral("字段名称"), this);
    labField->setObjectName(QStringLiteral("labField"));
    cbFieldName = new kit::TCloseUpComboBox(this);
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    // The twenty entries have fixed indices 0 to 19, and the OK handler maps index i to "Field"
    // plus i+1, so the item order must stay as added.
    for (int i = 1; i <= 20; ++i)
        cbFieldName->addItem(QStringLiteral("字段") + QString::number(i));
    cbFieldName->setCurrentIndex(0);
    labField->setBuddy(cbFieldName);
    ckPartRead = new QCheckBox(QStringLiteral("部分读取"), this);
    ckPartRead->setObjectName(QStringLiteral("ckPartRead"));
    cxLabel2 = new QLabel(QStringLiteral("位置"), this);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    txtPos1 = new TVecIntegerEdit(this);
    txtPos1->setObjectName(QStringLiteral("txtPos1"));
    cxLabel2->setBuddy(txtPos1);
    cxLabel3 = new QLabel(QStringLiteral("长度"), this);
    cxLabel3->setObjectName(QStringLiteral("cxLabel3"));
    txtLen1 = new TVecIntegerEdit(this);
    txtLen1->setObjectName(QStringLiteral("txtLen1"));
    cxLabel3->setBuddy(txtLen1);
    ckFromBack = new QCheckBox(QStringLiteral("从后往前"), this);
    ckFromBack->setObjectName(QStringLiteral("ckFromBack"));
    btOK = new QPushButton(QStringLiteral("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setIcon(kit::Icon(QStringLiteral("dialog-ok")));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setIcon(kit::Icon(QStringLiteral("dialog-cancel")));

    auto *grid = new QGridLayout;
    grid->addWidget(labField, 0, 0);
    grid->addWidget(cbFieldName, 0, 1, 1, 3);
    grid->addWidget(ckPartRead, 1, 0, 1, 2);
    grid->addWidget(ckFromBack, 1, 2, 1, 2);
    grid->addWidget(cxLabel2, 2, 0);
    grid->addWidget(txtPos1, 2, 1);
    grid->addWidget(cxLabel3, 2, 2);
    grid->addWidget(txtLen1, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);
    setMinimumWidth(380);

    connect(ckPartRead, &QCheckBox::toggled, this, kit::Guarded([this] { UpdateEnabled(); }));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] {
                // The stored name is 1-based: index 0 gives "Field1" and index 19 gives "Field20".
                // It is set only here, so Placeholder depends on OK having run first.
                FieldName = QStringLiteral("Field") + QString::number(cbFieldName->currentIndex() + 1);
                accept();
            }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    // Called once at construction so the partial-read controls start disabled, matching the
    // unchecked box before any toggle signal arrives.
    UpdateEnabled();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmTableFieldSelect::UpdateEnabled()
{
    const bool part = ckPartRead->isChecked();
    // The five partial-read controls follow the checkbox together; the casts give the initializer
    // list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(cxLabel2), static_cast<QWidget *>(txtPos1),
                       static_cast<QWidget *>(cxLabel3), static_cast<QWidget *>(txtLen1),
                       static_cast<QWidget *>(ckFromBack)})
        w->setEnabled(part);
}

void TFmTableFieldSelect::UpdateMsg()
{
    const TLangSection sec("FmTableFieldSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择数据表和字段"));
    sec.Caption(labField, "labField", QStringLiteral("字段名称"));
    sec.Caption(ckPartRead, "ckPartRead", QStringLiteral("部分读取"));
    sec.Caption(cxLabel2, "cxLabel2", QStringLiteral("位置"));
    sec.Caption(cxLabel3, "cxLabel3", QStringLiteral("长度"));
    sec.Caption(ckFromBack, "ckFromBack", QStringLiteral("从后往前"));
    sec.Caption(btOK, "btOK", QStringLiteral("确定"));
    sec.Caption(btCancel, "btCancel", QStringLiteral("取消"));
    const QString field = sec.Text("sFieldName", QStringLiteral("字段"));
    // Only the item texts change while the count and indices stay the same, so the index-to-name
    // mapping in the OK handler is unaffected by a language switch.
    for (int i = 0; i < cbFieldName->count(); ++i)
        cbFieldName->setItemText(i, field + QString::number(i + 1));
}

QString TFmTableFieldSelect::Placeholder() const
{
    // Whole-field case: with FieldName "Field3" the result is "[#(Field3)#]".
    if (!ckPartRead->isChecked())
        return QStringLiteral("[#(") + FieldName + QStringLiteral(")#]");
    const QString pos = txtPos1->text().trimmed();
    // A partial read needs a position, so an empty or blank position throws with the translated
    // message instead of returning a tag.
    if (pos.isEmpty())
        throw Exception(LangMsg(&TGLang::sMsgFromCannot0, QStringLiteral("请输入读取位置")));
    const QString len = txtLen1->text().trimmed();
    // Example: FieldName "Field2", from back checked, position "3" and length "4" give
    // "[#(Field2,B,3,4)#]". With the length left empty the result is "[#(Field2,B,3)#]".
    QString s = QStringLiteral("[#(") + FieldName + QStringLiteral(",");
    if (ckFromBack->isChecked())
        s += QStringLiteral("B,");
    s += pos;
    if (!len.isEmpty())
        s += QStringLiteral(",") + len;
    return s + QStringLiteral(")#]");
}

TPickResult SelectTableFieldTag()
{
    TFmTableFieldSelect form(PickerParent());
    // RunPicker is given a function that turns the finished form into the tag text; here that
    // function is Placeholder.
    return RunPicker(form, [](TFmTableFieldSelect &f) { return f.Placeholder(); });
}
