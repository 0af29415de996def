/*
 * Builds the shared grid picker and a few helpers the pickers use. A subclass adds fields to
 * memData, fills it, calls ShowData to put the grid on row 0, and implements TakeResult; OK from
 * any path runs OkExecute, which hands TakeResult the grid's current row before accepting. The
 * free functions read interface-language texts and find the parent window.
 */
#include "automation/pickers/UPickerForm.h"

#include "automation/kit/UMainLink.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString LangMsg(QString TGLang::*field, const QString &builtIn)
{
    // Without a loaded language the built-in text is used; with one, the language's field is
    // returned as it is, even if empty.
    if (const TGLang *lang = GLang())
        return lang->*field;
    return builtIn;
}

QStringList SectionItems(const TLangSection &sec, const char *childName)
{
    QStringList items;
    if (!sec.Exists())
        return items;
    const QString name = QString::fromUtf8(childName);
    for (pugi::xml_node item : sec.Node().children())
        if (QString::fromUtf8(item.name()).compare(name, Qt::CaseInsensitive) == 0)
            items << QString::fromUtf8(item.text().get());
    return items;
}

QWidget *PickerParent() { return MainLink() ? MainLink()->MainWidget() : nullptr; }

TFmGridPicker::TFmGridPicker(QWidget *parent) : TVoskForm(parent)
{
    memData = new TMemDataSet(this);
    grid = new TPickerGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(memData);

    ActionOK = new QAction(QStringLiteral("确定"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    ActionCancel = new QAction(QStringLiteral("取消"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    btOK = new QPushButton(QStringLiteral("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setIcon(kit::Icon(QStringLiteral("dialog-ok")));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setIcon(kit::Icon(QStringLiteral("dialog-cancel")));

    connect(ActionOK, &QAction::triggered, this, kit::Guarded([this] { OkExecute(); }));
    connect(ActionCancel, &QAction::triggered, this, kit::Guarded([this] { reject(); }));
    // The buttons only trigger the actions, so button, action and double click all end in
    // OkExecute or reject.
    connect(btOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(btCancel, &QPushButton::clicked, ActionCancel, &QAction::trigger);
    connect(grid, &QAbstractItemView::doubleClicked, this, kit::Guarded([this] { OkExecute(); }));
    // Enter on the grid reaches the default button: the view passes it on.

    FMain = new QVBoxLayout(this);
    FMain->addWidget(grid, 1);
    FButtons = new QHBoxLayout;
    FButtons->addStretch(1);
    FButtons->addWidget(btOK);
    FButtons->addWidget(btCancel);
    FMain->addLayout(FButtons);
    resize(560, 400);
}

QString TFmGridPicker::CurrentValue(const QString &field) const
{
    return memData->Value(grid->CurrentRow(), field);
}

void TFmGridPicker::ShowData()
{
    if (memData->RecordCount() > 0)
        grid->SetCurrentRow(0);
}

void TFmGridPicker::CaptionButtons(const TLangSection &sec, const char *okKey, const char *cancelKey)
{
    sec.Caption(ActionOK, okKey, QStringLiteral("确定"));
    sec.Caption(btOK, okKey, QStringLiteral("确定"));
    sec.Caption(ActionCancel, cancelKey, QStringLiteral("取消"));
    sec.Caption(btCancel, cancelKey, QStringLiteral("取消"));
}

void TFmGridPicker::OkExecute()
{
    // TakeResult must store its value before accept, since RunPicker reads the form only after the
    // dialog returns.
    TakeResult(grid->CurrentRow());
    accept();
}
