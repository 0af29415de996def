#pragma once
// What the record editors share: the ten buttons that insert a placeholder
// from a picker at the caret of a content memo, the preview of a resolved
// text, the OK of a row dialog, and the caption rule of their UpdateMsg.

#include "automation/UPickers.h"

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

class QPlainTextEdit;
class QPushButton;
class TFieldBinder;
class TLabelPrint;
class TLangSection;
class TMemData;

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

// The OK of a row dialog: the fields the user changed go into the row, and a
// row being edited or added is posted (its check may raise; the row then
// stays in editing).
void PostRow(const TFieldBinder &binder, TMemData &data);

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
