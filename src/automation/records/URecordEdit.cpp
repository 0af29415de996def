/*
 * Shared pieces of the record dialogs. TMemListForm pairs a TMemData with a grid and an
 * Add/Edit/Del toolbar, runs row dialogs through ExecRow, and on close cancels any pending edit
 * before calling FormClose. TRowEditForm binds controls to the current row with FBinder, posts on
 * OK and cancels on any other close. TTemplateRowForm adds a template editor: its TInsertButtons
 * put placeholder tags at the caret, and its TPreviewPanel shows the resolved text after each
 * change.
 */
#include "automation/records/URecordEdit.h"

#include "automation/kit/UMemData.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

void LangCaption(const TLangSection &sec, QObject *control, const char *key, const QString &builtIn,
                 const QString &design)
{
    // The fallback handed to the section is builtIn when the section exists and design when it
    // does not.
    sec.Caption(control, key, sec.Exists() ? builtIn : design);
}

// Reads only the first child element whose name matches child, ignoring case, and returns the
// texts of its Item elements in order. found tells an element with no Items apart from no element
// at all.
QStringList LangChildItems(const TLangSection &sec, const char *child, bool *found)
{
    QStringList items;
    if (found)
        *found = false;
    if (!sec.Exists())
        return items;
    for (pugi::xml_node node = sec.Node().first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element
            || QString::fromUtf8(node.name()).compare(QLatin1String(child), Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            *found = true;
        for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling())
            if (item.type() == pugi::node_element
                && QString::fromUtf8(item.name()).compare(QLatin1String("Item"), Qt::CaseInsensitive) == 0)
                items << QString::fromUtf8(item.text().get());
        break;
    }
    return items;
}

QAction *MakeAction(QObject *owner, const char *name, const char *icon, const QString &text,
                    std::function<void()> slot)
{
    auto *a = new QAction(kit::Icon(QString::fromLatin1(icon)), text, owner);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, owner, kit::Guarded(std::move(slot)));
    return a;
}

void InsertAtCaret(QPlainTextEdit *memo, const QString &text)
{
    QTextCursor at = memo->textCursor();
    const int p = at.position();
    // The selection is dropped and the cursor put back at its own position, so the text is
    // inserted without replacing what was selected. With "abc" and "b" selected left to right, the
    // position is 2 and the tag lands between b and c, leaving b in place.
    at.clearSelection();
    at.setPosition(p);
    at.insertText(text);
    at.clearSelection();
    memo->setTextCursor(at);
    memo->setFocus();
}

// ---- TInsertButtons ------------------------------------------------------------

TInsertButtons::TInsertButtons(QPlainTextEdit *memo, QWidget *parent) : QWidget(parent), FMemo(memo)
{
    setObjectName(QStringLiteral("InsertButtons"));
    struct Row {
        const char *Name;
        const char *BuiltIn;
        const char *Design;
        TPicker Picker;
    };
    // Each entry gives the button name (also its language key), the caption used with a language
    // section, the caption used without one, and the picker run on click. Only some pickers use
    // the document.
    const Row rows[] = {
        {"btSelectControlChar", "特殊字符", "插入特殊字符", [](TLabelPrint *) { return SelectControlCharTag(); }},
        {"btInsertDate", "日期/时间", "日期/时间", [](TLabelPrint *) { return SelectDateTimeTag(); }},
        {"btInsertPara", "参数", "插入参数", [](TLabelPrint *doc) { return SelectParaTag(doc); }},
        {"btInsertSN", "序列号", "插入序列号", [](TLabelPrint *doc) { return SelectSNTag(doc); }},
        {"btInsertExp", "表达式", "插入表达式", [](TLabelPrint *doc) { return SelectExpTag(doc); }},
        {"btInsertTableField", "数据字段", "插入数据字段", [](TLabelPrint *) { return SelectTableFieldTag(); }},
        {"btInsertSqlField", "SQL字段", "插入SQL字段", [](TLabelPrint *doc) { return SelectSqlFieldTag(doc); }},
        {"btInsertSysVar", "系统变量", "插入系统变量", [](TLabelPrint *) { return SelectSysVarTag(); }},
        {"btInsertTxt", "记事本", "插入记事本", [](TLabelPrint *) { return SelectTxtFieldTag(); }},
        {"btInsertGs1Tag", "GS1标识", "插入GS1标识", [](TLabelPrint *) { return SelectGs1AITag(); }},
    };
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    int i = 0;
    for (const Row &r : rows) {
        auto *button = new QPushButton(QString::fromUtf8(r.Design), this);
        button->setObjectName(QString::fromLatin1(r.Name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        // Five buttons per grid row, so the sixth entry (index 5) goes to row 1, column 0.
        grid->addWidget(button, i / 5, i % 5);
        FEntries.push_back({button, r.Name, QString::fromUtf8(r.BuiltIn), QString::fromUtf8(r.Design), r.Picker});
        ++i;
    }
    // Connected after FEntries is complete, with an index captured instead of an element address.
    // An index stays valid when the vector grows, and the lookup on each click uses any picker
    // replaced later by SetPicker.
    for (size_t k = 0; k < FEntries.size(); ++k)
        connect(FEntries[k].Button, &QPushButton::clicked, this, kit::Guarded([this, k] { Insert(FEntries[k]); }));
}

void TInsertButtons::SetPicker(const QString &buttonName, TPicker picker)
{
    // Every entry with that button name gets the picker; an unknown name changes nothing.
    for (TEntry &e : FEntries)
        if (e.Button->objectName() == buttonName)
            e.Picker = std::move(picker);
}

QPushButton *TInsertButtons::Button(const QString &buttonName) const
{
    for (const TEntry &e : FEntries)
        if (e.Button->objectName() == buttonName)
            return e.Button;
    return nullptr;
}

void TInsertButtons::UpdateMsg(const TLangSection &sec)
{
    for (const TEntry &e : FEntries)
        LangCaption(sec, e.Button, e.Key, e.BuiltIn, e.Design);
}

void TInsertButtons::Insert(const TEntry &entry)
{
    const TPickResult picked = entry.Picker(FLabelPrint);
    // A cancelled pick inserts nothing and does not call OnInserted.
    if (picked.Cancelled)
        return;
    InsertAtCaret(FMemo, picked.Text);
    // OnInserted receives the whole editor text, not just the tag.
    if (OnInserted)
        OnInserted(FMemo->toPlainText());
}

// ---- TPreviewPanel ---------------------------------------------------------------

TPreviewPanel::TPreviewPanel(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two text lines plus the margin of 4 on each side.
    setMinimumHeight(fontMetrics().height() * 2 + 8);
    setMargin(4);
}

// Without a document, the text itself is shown and returned; with one, its resolved value is. On
// failure the message is shown in red, FFailed is set and an empty string is returned.
QString TPreviewPanel::ShowValue(TLabelPrint *doc, const QString &text)
{
    QString value = text;
    FFailed = false;
    try {
        if (doc)
            value = doc->GetTextValue(text, false);
        // Clears the red style left by an earlier failure.
        setStyleSheet(QString());
        setText(value);
    } catch (const Exception &e) {
        // a text that cannot be resolved yet (a data source that is not
        // there) is shown, not raised on every key
        FFailed = true;
        value.clear();
        setStyleSheet(QStringLiteral("color: #c00000;"));
        setText(e.Message());
    }
    return value;
}

// ---- TMemListForm ----------------------------------------------------------------

TMemListForm::TMemListForm(const QStringList &fields, const char *tableName, QWidget *parent) : TVoskForm(parent)
{
    FMem = new TMemData(fields, this);
    FMem->setObjectName(QString::fromLatin1(tableName));
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionAdd = AddAction("ActionAdd", "list-add", QStringLiteral("新增"), [this] { ActionAddExecute(); });
    ActionEdit = AddAction("ActionEdit", "document-edit", QStringLiteral("编辑"), [this] { ActionEditExecute(); });
    ActionDel = AddAction("ActionDel", "edit-delete", QStringLiteral("删除"), [this] { ActionDelExecute(); });
    grid = new TMemGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetMemData(FMem);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(4, 4, 4, 4);
    FLayout->addWidget(toolBar);
    FLayout->addWidget(grid, 1);
    // Edit and Delete are enabled only while the table has rows, re-checked on each current-row
    // change and each reset.
    connect(FMem, &TMemData::CurrentChanged, this, kit::Guarded([this] { UpdateState(); }));
    connect(FMem, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { UpdateState(); }));
    connect(grid, &TMemGrid::GridDoubleClicked, this, kit::Guarded([this](bool onCell) {
                // A double click on a cell always edits. Elsewhere in the grid it edits only when
                // FEditOnAnyDoubleClick is set, and ActionEditExecute still needs a current
                // record.
                if (onCell || FEditOnAnyDoubleClick)
                    ActionEditExecute();
            }));
    UpdateState();
}

QAction *TMemListForm::AddAction(const char *name, const char *icon, const QString &text, std::function<void()> slot)
{
    QAction *a = MakeAction(this, name, icon, text, std::move(slot));
    toolBar->addAction(a);
    return a;
}

void TMemListForm::AddSeparator() { toolBar->addSeparator(); }

QAction *TMemListForm::AddExitAction(const char *name)
{
    AddSeparator();
    return AddAction(name, "application-exit", QStringLiteral("关闭"), [this] { ActionExitExecute(); });
}

void TMemListForm::ActionEditExecute()
{
    // A RecNo below zero means there is no current record, so nothing opens.
    if (FMem->RecNo() >= 0)
        OpenEdit();
}

void TMemListForm::ActionDelExecute()
{
    if (FMem->RecNo() >= 0)
        FMem->Delete();
}

void TMemListForm::UpdateState()
{
    ActionEdit->setEnabled(!FMem->IsEmpty());
    ActionDel->setEnabled(!FMem->IsEmpty());
}

void TMemListForm::ExecRow(QDialog &dlg)
{
    // However the row dialog ended, a row still in insert or edit state is cancelled here, so the
    // grid is back in browse state.
    kit::ExecDialog(dlg);
    if (FMem->State() != TMemData::dsBrowse)
        FMem->Cancel();
}

void TMemListForm::done(int r)
{
    plat::Guard([this] {
        // The pending row is cancelled before FormClose, so the write-back sees posted rows only.
        if (FMem->State() != TMemData::dsBrowse)
            FMem->Cancel();
        FormClose();
    });
    TVoskForm::done(r);
}

// ---- TRowEditForm ----------------------------------------------------------------

TRowEditForm::TRowEditForm(const char *okName, const char *cancelName, QWidget *parent) : TVoskForm(parent)
{
    FOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    FOK->setObjectName(QString::fromLatin1(okName));
    FOK->setDefault(true);
    FCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    FCancel->setObjectName(QString::fromLatin1(cancelName));
    FButtons = new QDialogButtonBox(this);
    FButtons->addButton(FOK, QDialogButtonBox::AcceptRole);
    FButtons->addButton(FCancel, QDialogButtonBox::RejectRole);
    // OK posts first and stays open when the row is refused
    connect(FOK, &QPushButton::clicked, this, kit::Guarded([this] { PostAndClose(); }));
    connect(FCancel, &QPushButton::clicked, this, kit::Guarded([this] { reject(); }));
}

void TRowEditForm::LoadRow(TMemData *data)
{
    m_DataSet = data;
    FBinder.Load(*m_DataSet);
}

void TRowEditForm::PostAndClose()
{
    // With no row loaded, OK just accepts.
    if (m_DataSet) {
        FBinder.Store(*m_DataSet);
        if (m_DataSet->State() != TMemData::dsBrowse)
            m_DataSet->Post();
    }
    accept();
}

void TRowEditForm::done(int r)
{
    // Any close other than accept (Cancel, Escape, closing the window) cancels the row's pending
    // insert or edit. An accepted close keeps what PostAndClose posted.
    if (m_DataSet && r != QDialog::Accepted && m_DataSet->State() != TMemData::dsBrowse)
        m_DataSet->Cancel();
    TVoskForm::done(r);
}

// ---- TTemplateRowForm ------------------------------------------------------------

TTemplateRowForm::TTemplateRowForm(const QString &templateField, QWidget *parent)
    : TRowEditForm("ButtonOK", "ButtonCancel", parent)
{
    resize(620, 460);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setTabChangesFocus(true);
    panelValue = new TPreviewPanel(this);
    panelValue->setObjectName(QStringLiteral("panelValue"));
    insertButtons = new TInsertButtons(txtText, this);
    FBinder.Bind(txtText, templateField);
    // an inserted placeholder goes into the row at once
    insertButtons->OnInserted = [this, templateField](const QString &text) {
        if (!m_DataSet)
            return;
        // A placeholder inserted while the row is browsed puts the row into edit state first, so
        // the change is posted or cancelled along with the rest of the row.
        if (m_DataSet->State() == TMemData::dsBrowse)
            m_DataSet->Edit();
        m_DataSet->SetField(templateField, text);
    };
    connect(txtText, &QPlainTextEdit::textChanged, this, kit::Guarded([this] { TextChanged(); }));
}

void TTemplateRowForm::SetLabelPrint(TLabelPrint *aLabelPrint)
{
    m_LabelPrint = aLabelPrint;
    insertButtons->SetLabelPrint(aLabelPrint);
}

void TTemplateRowForm::AddTemplateRows(QFormLayout *form, QLabel *label, QWidget *extra)
{
    form->addRow(label, txtText);
    // The preview, the optional extra widget and the insert buttons get empty labels, so they line
    // up in the field column under the editor.
    form->addRow(QString(), panelValue);
    if (extra)
        form->addRow(QString(), extra);
    form->addRow(QString(), insertButtons);
}

void TTemplateRowForm::Finish(QFormLayout *form)
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(FButtons);
}

// Each change re-resolves the whole text against the document; the panel shows resolution errors
// rather than raising them, so typing is not interrupted.
void TTemplateRowForm::TextChanged() { panelValue->ShowValue(m_LabelPrint, txtText->toPlainText()); }
