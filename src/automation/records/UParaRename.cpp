/*
 * Renames one parameter. SetPara takes the document, the old name and the grid. ActionOKExecute
 * checks the new name, rewrites the document's placeholders through RenameParaAll, then sets NAME
 * on the grid's current row and closes. Each refusal throws an Exception with a fixed text before
 * accept() is reached, so the dialog stays open for another try. Pressing Enter in the edit runs
 * the same check as the OK action.
 */
#include "automation/records/UParaRename.h"

#include "automation/kit/UMemData.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QAction>
#include <algorithm>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

const QString TFmParaRename::sMsgNameEmpty = QStringLiteral("参数名不能为空");
const QString TFmParaRename::sMsgNameSame = QStringLiteral("新旧参数名相同");
const QString TFmParaRename::sMsgNameExists = QStringLiteral("该参数名已存在");
const QString TFmParaRename::sMsgNameIllegal = QStringLiteral("参数名含非法字符");
const QString TFmParaRename::kIllegalChars = QStringLiteral(",;.!~@#$%^&*()[]{}<>");

// Every character whose code is at or below the space counts as blank, including tabs, line breaks
// and other control codes, so "\t ab \n" gives "ab". Blanks inside the name are kept.
QString TrimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

TFmParaRename::TFmParaRename(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmParaRename"));
    setWindowTitle(QStringLiteral("参数重命名"));
    txtNewName = new QLineEdit(this);
    txtNewName->setObjectName(QStringLiteral("txtNewName"));
    txtNewName->setMinimumWidth(300);
    ActionOK = MakeAction(this, "ActionOK", "dialog-ok", QStringLiteral("确定"), [this] { ActionOKExecute(); });
    ActionCancel =
        MakeAction(this, "ActionCancel", "dialog-cancel", QStringLiteral("取消"), [this] { ActionCancelExecute(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *a : {ActionOK, ActionCancel}) {
        auto *b = new QToolButton(this);
        // The button is named "bt" plus the action's name after its six-letter "Action" prefix, so
        // ActionOK gives btOK.
        b->setObjectName(QStringLiteral("bt") + a->objectName().mid(6));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtNewName);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(txtNewName, &QLineEdit::returnPressed, this, kit::Guarded([this] { ActionOKExecute(); }));
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmParaRename::SetPara(TLabelPrint *aLabelPrint, const QString &sOldName, TMemData *aDataSet)
{
    m_LabelPrint = aLabelPrint;
    m_OldName = sOldName;
    m_DataSet = aDataSet;
    txtNewName->setText(sOldName);
    txtNewName->selectAll();
    txtNewName->setFocus();
}

void TFmParaRename::ActionOKExecute()
{
    // Trimming comes before every check, so a new name of " P1 " against the old "P1" is refused
    // as unchanged.
    const QString sNew = TrimControl(txtNewName->text());
    if (sNew.isEmpty())
        throw Exception(sMsgNameEmpty);
    if (sNew == m_OldName)
        throw Exception(sMsgNameSame);
    // the names as the list stands in the dialog: a row added in this session
    // counts, a name renamed away is free again
    if (m_DataSet && m_DataSet->Locate(QStringLiteral("NAME"), sNew, m_DataSet->RecNo()) >= 0)
        throw Exception(sMsgNameExists);
    // A single character of kIllegalChars anywhere in the name refuses it, as in "A.B".
    if (std::any_of(sNew.begin(), sNew.end(), [](QChar c) { return kIllegalChars.contains(c); }))
        throw Exception(sMsgNameIllegal);

    // The items are rewritten first; the row follows even when an item's new
    // value cannot be resolved, so the placeholders and the parameter never
    // part, and the failure is shown afterwards.
    std::exception_ptr failure;
    // Without a document, only the grid row is renamed.
    if (m_LabelPrint) {
        try {
            m_LabelPrint->RenameParaAll(m_OldName, sNew);
        } catch (const Exception &) {
            failure = std::current_exception();
        }
    }
    if (m_DataSet) {
        // Posting goes through the grid's own BeforePost check, which the non-empty name already
        // satisfies.
        m_DataSet->Edit();
        m_DataSet->SetField(QStringLiteral("NAME"), sNew);
        m_DataSet->Post();
    }
    // The dialog is accepted before a rename failure is rethrown, so it closes with the row
    // renamed and only then does the error reach the caller.
    accept();
    if (failure)
        std::rethrow_exception(failure);
}

void TFmParaRename::ActionCancelExecute() { reject(); }

void TFmParaRename::UpdateMsg()
{
    const TLangSection sec("FmParaRename");
    LangCaption(sec, this, "Caption", QStringLiteral("参数重命名"));
    LangCaption(sec, ActionOK, "ActionOK", QStringLiteral("确定"));
    LangCaption(sec, ActionCancel, "ActionCancel", QStringLiteral("取消"));
}
