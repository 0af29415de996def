/*
 * Builds the row dialog for one serial-number counter: labels and editors laid out in two columns,
 * each editor bound through FBinder to one field of the list's current row. SetData must run
 * before the dialog is shown. It fills the two combo boxes, loads the row and sets which fields
 * can be edited. The character-set editor is enabled only while the style combo is on index 4, and
 * it is rechecked whenever that index changes. Captions come from the "SNEdit" language section,
 * both at construction and again on each language change.
 */
#include "automation/records/USNEdit.h"

#include "automation/records/URecordEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmSNEdit::TFmSNEdit(QWidget *parent) : TRowEditForm("btOK", "btCancel", parent)
{
    setObjectName(QStringLiteral("FmSNEdit"));
    setWindowTitle(QStringLiteral("序列号编辑"));

    // Creates a label parented to the dialog and gives it an object name, which other code can use
    // to find it.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    lbName = label("lbName", QStringLiteral("序列号名称"));
    lbPrefix = label("lbPrefix", QStringLiteral("前缀"));
    lbSuffix = label("lbSuffix", QStringLiteral("后缀"));
    lbSNLen = label("lbSNLen", QStringLiteral("长度"));
    lbValueFirst = label("lbValueFirst", QStringLiteral("起始值"));
    lbValueStep = label("lbValueStep", QStringLiteral("增量"));
    lbValueLast = label("lbValueLast", QStringLiteral("结束值"));
    lbValueCur = label("lbValueCur", QStringLiteral("当前值"));
    lbActionEnd = label("lbActionEnd", QStringLiteral("结束动作"));
    lbStyle = label("lbStyle", QStringLiteral("进制"));
    lbCharUsed = label("lbCharUsed", QStringLiteral("字符序列"));
    txtName = edit("txtName");
    txtPrefix = edit("txtPrefix");
    txtSuffix = edit("txtSuffix");
    // Length and step use TVecIntegerEdit and bind to integer fields. The three values stay plain
    // line edits because they are strings in the counter's alphabet, not numbers.
    txtSNLen = new TVecIntegerEdit(this);
    txtSNLen->setObjectName(QStringLiteral("txtSNLen"));
    txtValueFirst = edit("txtValueFirst");
    txtValueLast = edit("txtValueLast");
    txtValueStep = new TVecIntegerEdit(this);
    txtValueStep->setObjectName(QStringLiteral("txtValueStep"));
    txtValueCur = edit("txtValueCur");
    cbActionEnd = new QComboBox(this);
    cbActionEnd->setObjectName(QStringLiteral("cbActionEnd"));
    chkLastJump4 = new QCheckBox(QStringLiteral("末位跳过4"), this);
    chkLastJump4->setObjectName(QStringLiteral("chkLastJump4"));
    cbStyle = new QComboBox(this);
    cbStyle->setObjectName(QStringLiteral("cbStyle"));
    txtCharUsed = edit("txtCharUsed");
    // Aliases of the base class's OK and Cancel buttons, so that UpdateMsg can caption them under
    // this form's own names.
    btOK = FOK;
    btCancel = FCancel;

    // two columns of fields
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    const std::pair<QLabel *, QWidget *> left[] = {{lbName, txtName},           {lbPrefix, txtPrefix},
                                                  {lbSuffix, txtSuffix},       {lbSNLen, txtSNLen},
                                                  {lbValueFirst, txtValueFirst}, {lbValueLast, txtValueLast}};
    const std::pair<QLabel *, QWidget *> right[] = {{lbValueStep, txtValueStep}, {lbValueCur, txtValueCur},
                                                   {lbActionEnd, cbActionEnd}, {nullptr, chkLastJump4},
                                                   {lbStyle, cbStyle},         {lbCharUsed, txtCharUsed}};
    // Each grid row i holds one left pair in columns 0–1 and one right pair in columns 2–3. The
    // check box has no label, so column 2 of row 3 stays empty.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(left[i].first, i, 0);
        grid->addWidget(left[i].second, i, 1);
        if (right[i].first)
            grid->addWidget(right[i].first, i, 2);
        grid->addWidget(right[i].second, i, 3);
    }
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(FButtons);

    // The field names must match the columns of the list's table, because LoadRow fills these
    // editors from the row and OK writes them back.
    FBinder.Bind(txtName, QStringLiteral("NAME"));
    FBinder.Bind(txtPrefix, QStringLiteral("Prefix"));
    FBinder.Bind(txtSuffix, QStringLiteral("Suffix"));
    FBinder.Bind(txtSNLen, QStringLiteral("SNLen"));
    FBinder.Bind(txtValueFirst, QStringLiteral("ValueFirst"));
    FBinder.Bind(txtValueStep, QStringLiteral("ValueStep"));
    FBinder.Bind(txtValueLast, QStringLiteral("ValueLast"));
    FBinder.Bind(txtValueCur, QStringLiteral("ValueCur"));
    // ActionEnd and Style are stored as combo indexes, not texts, so the order of the item lists
    // passed to SetData decides what each stored number means.
    FBinder.BindIndex(cbActionEnd, QStringLiteral("ActionEnd"));
    FBinder.Bind(chkLastJump4, QStringLiteral("LastJump4"));
    FBinder.BindIndex(cbStyle, QStringLiteral("Style"));
    FBinder.Bind(txtCharUsed, QStringLiteral("CharUsed"));

    // Guarded wraps the slot, so an exception from StyleChanged does not escape the signal.
    connect(cbStyle, &QComboBox::currentIndexChanged, this, kit::Guarded([this] { StyleChanged(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmSNEdit::SetData(TMemData *aDataSet, bool nameEnabled, const QStringList &endActions,
                        const QStringList &styles, const QString &endActionCaption, const QString &styleCaption)
{
    // The combo items are replaced before LoadRow, so the indexes the row loads land on existing
    // items. Clearing can itself fire currentIndexChanged, which is harmless here.
    cbActionEnd->clear();
    cbActionEnd->addItems(endActions);
    cbActionEnd->setToolTip(endActionCaption);
    cbStyle->clear();
    cbStyle->addItems(styles);
    cbStyle->setToolTip(styleCaption);
    LoadRow(aDataSet);
    txtName->setEnabled(nameEnabled);
    // Called explicitly because loading may leave the style index unchanged, and then no signal
    // would set the character-set field's state. When the name is editable (a new row), it gets
    // the focus; otherwise the prefix does.
    StyleChanged();
    (nameEnabled ? txtName : txtPrefix)->setFocus();
}

void TFmSNEdit::StyleChanged() { txtCharUsed->setEnabled(cbStyle->currentIndex() == 4); }

void TFmSNEdit::UpdateMsg()
{
    const TLangSection sec("SNEdit");
    LangCaption(sec, this, "Title", QStringLiteral("序列号编辑"));
    LangCaption(sec, lbName, "Name", QStringLiteral("序列号名称"));
    LangCaption(sec, lbPrefix, "Prefix", QStringLiteral("前缀"));
    LangCaption(sec, lbSuffix, "Suffix", QStringLiteral("后缀"));
    LangCaption(sec, lbSNLen, "SNLen", QStringLiteral("长度"));
    LangCaption(sec, lbValueFirst, "ValueFirst", QStringLiteral("起始值"));
    LangCaption(sec, lbValueStep, "ValueStep", QStringLiteral("增量"));
    LangCaption(sec, lbValueLast, "ValueLast", QStringLiteral("结束值"));
    LangCaption(sec, lbValueCur, "ValueCur", QStringLiteral("当前值"));
    LangCaption(sec, lbActionEnd, "ActionEnd", QStringLiteral("结束动作"));
    // Passes a design text different from the built-in one, so without a section the check box
    // keeps the longer caption it was constructed with.
    LangCaption(sec, chkLastJump4, "LastJump4", QStringLiteral("末位跳4"), QStringLiteral("末位跳过4"));
    LangCaption(sec, lbStyle, "Style", QStringLiteral("进制"));
    LangCaption(sec, lbCharUsed, "CharUsed", QStringLiteral("字符序列"));
    LangCaption(sec, btOK, "ButtonOK", QStringLiteral("确定"));
    LangCaption(sec, btCancel, "ButtonCancel", QStringLiteral("取消"));
}
