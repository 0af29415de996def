#pragma once
// What the record editors share: the ten buttons that insert a placeholder
// from a picker at the caret of a content memo, the preview of a resolved
// text, the OK of a row dialog, and the caption rule of their UpdateMsg.

#include "automation/kit/UMemData.h"
#include "automation/pickers/UPickers.h"
#include "automation/kit/UVoskForm.h"

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

class QAction;
class QDialogButtonBox;
class QFormLayout;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class TLabelPrint;
class TLangSection;

// Sets a caption from the section; without the section the control keeps the
// window's own (design) text.
void LangCaption(const TLangSection &sec, QObject *control, const char *key, const QString &builtIn,
                 const QString &design);
inline void LangCaption(const TLangSection &sec, QObject *control, const char *key, const QString &builtIn)
{
    LangCaption(sec, control, key, builtIn, builtIn);
}

// The "Item" lines of a child element of the section (empty when the section
// or the child is missing; whether it was found in *found).
QStringList LangChildItems(const TLangSection &sec, const char *child, bool *found = nullptr);

// An action of a form whose slot runs inside the guard.
QAction *MakeAction(QObject *owner, const char *name, const char *icon, const QString &text,
                    std::function<void()> slot);

// A list of records as the label file would write it: two snapshots differ
// exactly when a list dialog changed something.
template <class T> QByteArray ListSnapshot(const std::vector<std::unique_ptr<T>> &list)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("List");
    for (const auto &rec : list)
        rec->Save2Node(root.append_child("Item"));
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// Inserts text at the caret of the memo (the selection stays, nothing is
// replaced) and leaves the caret right after it, nothing selected, the memo
// focused.
void InsertAtCaret(QPlainTextEdit *memo, const QString &text);

// The ten insert buttons of the save-item, expression and check editors.
class TInsertButtons : public QWidget {
    Q_OBJECT
public:
    using TPicker = std::function<TPickResult(TLabelPrint *doc)>;

    TInsertButtons(QPlainTextEdit *memo, QWidget *parent = nullptr);
    void SetLabelPrint(TLabelPrint *doc) { FLabelPrint = doc; }
    // Puts another picker behind a button (by its object name).
    void SetPicker(const QString &buttonName, TPicker picker);
    QPushButton *Button(const QString &buttonName) const;
    // Called after an insertion with the memo's whole text.
    std::function<void(const QString &)> OnInserted;
    // Captions from the form's section: "btInsertPara" "参数" ...
    void UpdateMsg(const TLangSection &sec);

private:
    struct TEntry {
        QPushButton *Button;
        const char *Key;
        QString BuiltIn;
        QString Design;
        TPicker Picker;
    };
    void Insert(const TEntry &entry);

    QPlainTextEdit *FMemo;
    TLabelPrint *FLabelPrint = nullptr;
    std::vector<TEntry> FEntries;
};

// The resolved value of a content, shown under the memo; a text that cannot
// be resolved shows its error in red instead.
class TPreviewPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPreviewPanel(QWidget *parent = nullptr);
    // Shows doc's GetTextValue of the text (not as GS1) and returns it; on a
    // failure shows the error and returns an empty text.
    QString ShowValue(TLabelPrint *doc, const QString &text);
    bool Failed() const { return FFailed; }

private:
    bool FFailed = false;
};

// A list dialog of records: a tool bar over the grid of an in-memory table
// that holds a copy of the document's list. Closing it by any means runs
// FormClose, which writes the list back.
class TMemListForm : public TVoskForm {
    Q_OBJECT
public:
    // Add: a new row and its row dialog.
    virtual void ActionAddExecute() = 0;
    // Edit (also a double click on a row): the row dialog on the current row.
    void ActionEditExecute();
    // Delete: the current row, without a question.
    virtual void ActionDelExecute();
    // Close: the grid goes back to the document.
    void ActionExitExecute() { accept(); }
    // Edit and Delete are enabled only while the grid has rows.
    void UpdateState();

    QAction *ActionAdd;
    QAction *ActionEdit;
    QAction *ActionDel;
    TMemGrid *grid;
    QToolBar *toolBar;

protected:
    // The table's fields; the tool bar starts with Add, Edit and Delete.
    TMemListForm(const QStringList &fields, const char *tableName, QWidget *parent);
    // Adds an action to the tool bar.
    QAction *AddAction(const char *name, const char *icon, const QString &text, std::function<void()> slot);
    void AddSeparator();
    // Adds the close command (its object name) at the end of the tool bar.
    QAction *AddExitAction(const char *name);
    // Shows the row dialog on the current row (or the row being added).
    virtual void OpenEdit() = 0;
    // Shows a row dialog; a row left in editing afterwards is dropped.
    void ExecRow(QDialog &dlg);
    // Writes the grid back to the document.
    virtual void FormClose() = 0;
    void done(int r) override;

    TMemData *FMem;
    QVBoxLayout *FLayout;
    // A double click anywhere on the grid edits, not only on a row.
    bool FEditOnAnyDoubleClick = false;
};

// A row dialog: fields bound to the current row of a list dialog's table.
// OK stores what the user changed and posts the row (a refused row keeps the
// dialog open with the message); any other close drops the row's changes.
class TRowEditForm : public TVoskForm {
    Q_OBJECT
protected:
    TRowEditForm(const char *okName, const char *cancelName, QWidget *parent);
    // Shows the current row (or the row being added) of the table.
    void LoadRow(TMemData *data);
    void PostAndClose();
    void done(int r) override;

    QPushButton *FOK;
    QPushButton *FCancel;
    QDialogButtonBox *FButtons;
    TMemData *m_DataSet = nullptr;
    TFieldBinder FBinder;
};

// A row dialog whose record holds a text with placeholders: the memo, the
// preview of its resolved value and the insert buttons.
class TTemplateRowForm : public TRowEditForm {
    Q_OBJECT
public:
    void SetLabelPrint(TLabelPrint *aLabelPrint);

    QPlainTextEdit *txtText;
    TPreviewPanel *panelValue;
    TInsertButtons *insertButtons;

protected:
    // templateField: the field of the record the memo shows.
    TTemplateRowForm(const QString &templateField, QWidget *parent);
    // Puts the memo (with its label), the preview and the buttons into the
    // form; extra goes between the preview and the buttons.
    void AddTemplateRows(QFormLayout *form, QLabel *label, QWidget *extra = nullptr);
    // Lays out the fields above the OK and Cancel buttons.
    void Finish(QFormLayout *form);
    // Every change of the memo.
    virtual void TextChanged();

    TLabelPrint *m_LabelPrint = nullptr;
};
