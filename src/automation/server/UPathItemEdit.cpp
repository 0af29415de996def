/*
 * Edits one short name and the label file path it stands for. SetData fills both fields and
 * decides whether the name can be edited. After the dialog is accepted, the caller reads the
 * result back through Name and Path. The path can only be set through btSelectClick, which opens a
 * file dialog limited to .mpt files. UpdateMsg applies the language section's captions and also
 * sets the file-type text that the file dialog shows.
 */
#include "automation/server/UPathItemEdit.h"

#include "automation/kit/UWinKit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The length of a short name, as the list's table keeps it.
constexpr int kNameLength = 50;
} // namespace

TFmPathItemEdit::TFmPathItemEdit(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmPathItemEdit"));
    setWindowTitle(QStringLiteral("文件简称编辑"));
    lblName = new QLabel(QStringLiteral("文件名简称"), this);
    lblPath = new QLabel(QStringLiteral("文件名"), this);
    cxDBTextEdit1 = new QLineEdit(this);
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    // The name is capped at 50 characters so that it fits the table that stores the list.
    cxDBTextEdit1->setMaxLength(kNameLength);
    cxDBTextEdit2 = new QLineEdit(this);
    cxDBTextEdit2->setObjectName(QStringLiteral("cxDBTextEdit2"));
    // The path changes only through SetData or the "..." button, so it always comes from a file
    // the user chose.
    cxDBTextEdit2->setReadOnly(true);
    cxDBTextEdit2->setMinimumWidth(360);
    btSelect = new QPushButton(QStringLiteral("..."), this);
    btSelect->setObjectName(QStringLiteral("btSelect"));
    btSelect->setIcon(kit::Icon(QStringLiteral("folder-open")));
    btOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Pressing Enter in the name field accepts the dialog.
    btOK->setDefault(true);
    btCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(cxDBTextEdit1, 0, 1, 1, 2);
    grid->addWidget(lblPath, 1, 0);
    grid->addWidget(cxDBTextEdit2, 1, 1);
    grid->addWidget(btSelect, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(btOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(btSelect, &QPushButton::clicked, this, kit::Guarded([this] { btSelectClick(); }));
    connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { accept(); }));
    connect(btCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmPathItemEdit::SetData(const QString &name, const QString &path, bool nameEnabled)
{
    cxDBTextEdit1->setText(name);
    // When the name is disabled, Name() still returns the text that SetData passed in.
    cxDBTextEdit1->setEnabled(nameEnabled);
    cxDBTextEdit2->setText(path);
}

QString TFmPathItemEdit::Name() const
{
    return cxDBTextEdit1->text();
}
QString TFmPathItemEdit::Path() const
{
    return cxDBTextEdit2->text();
}

void TFmPathItemEdit::UpdateMsg()
{
    // the section keeps the form's own name, with its "T"
    const TLangSection s("TFmPathItemEdit");
    s.Caption(this, "Title", QStringLiteral("文件简称编辑"));
    s.Caption(lblName, "SimpleName", QStringLiteral("文件名简称"));
    s.Caption(lblPath, "FileName", QStringLiteral("文件名"));
    s.Caption(btOK, "ButtonOK", QStringLiteral("确定"));
    s.Caption(btCancel, "ButtonCancel", QStringLiteral("取消"));
    // This text is used both as the file dialog's title and as the description in its filter.
    sMsgLabelFile = s.Text("MsgLabelFile", QStringLiteral("标签文件"));
}

void TFmPathItemEdit::btSelectClick()
{
    // With no path yet, the directory is left empty for the dialog to choose. Otherwise the dialog
    // opens in the folder of the current file: "/a/b/x.mpt" opens "/a/b".
    const QString dir = Path().isEmpty() ? QString() : QFileInfo(Path()).absolutePath();
    QString file = kit::GetOpenFileName(this, sMsgLabelFile, dir, sMsgLabelFile + QStringLiteral("(*.mpt)"));
    // An empty result means the dialog was cancelled, and the path is kept.
    if (file.isEmpty())
        return;
    // the default extension of the dialog
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".mpt");
    cxDBTextEdit2->setText(file);
}
