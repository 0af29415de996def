#pragma once
// The ground every window stands on: the guard around slots, one hook for
// modal dialogs and one for file dialogs (tests answer both), the language
// helper each form's UpdateMsg reads through, live forms re-captioned on a
// language switch, the coalesced update timer, the close-up combo box, the
// wheel rule of panels, and the icons.

#include "platform/PlatformErrors.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <type_traits>
#include <pugixml.hpp>
#include <utility>

class QAction;
class QToolBar;
class QKeyEvent;
class QWheelEvent;
class QFocusEvent;
class QDialog;
class QWidget;

// ---- language (each form's UpdateMsg) --------------------------------

// One section of the loaded language file. Every lookup has the built-in
// text as its default: a missing file, section or key gives it.
class TLangSection {
public:
    explicit TLangSection(const char *section);
    bool Exists() const { return bool(FNode); }
    QString Text(const char *key, const QString &builtIn) const;
    // Sets the caption of a button, label, group box, check box, action or
    // window title (a widget without a caption of its own gets its title).
    void Caption(QObject *control, const char *key, const QString &builtIn) const;
    void Hint(QObject *control, const char *key, const QString &builtIn) const;
    // A list of texts held as repeated children of the section with one name
    // ("CapStartItem", "Item", ...): entry i of the file replaces entry i of
    // the built-in list; entries the file lacks keep their built-in texts.
    QStringList Items(const char *childName, const QStringList &builtIn) const;
    pugi::xml_node Node() const { return FNode; }

private:
    pugi::xml_node FNode;
};

namespace kit {

// ---- guard -------------------------------------------------------------

// Wraps a callable so every call runs inside plat::Guard: an exception goes
// to the application-wide handler instead of crossing the event loop.
//   connect(btOK, &QPushButton::clicked, this, kit::Guarded([this] { btOKClick(); }));
template <class F> auto Guarded(F f)
{
    // Signals may pass more arguments than f takes (QTimer's private tag):
    // f gets them all when it can take them, else none.
    return [f = std::move(f)](auto &&...args) mutable {
        plat::Guard([&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

// ---- modal dialogs -----------------------------------------------------

// Shows a dialog modally and returns its result (QDialog::Accepted, Rejected,
// or a code passed to done()). With a hook installed the hook runs instead of
// the event loop: it may fill in controls and press buttons, and its answer
// is returned.
using DialogHook = std::function<int(QDialog &)>;
void SetDialogHook(DialogHook hook);
bool HasDialogHook();
int ExecDialog(QDialog &dlg);

// ---- file dialogs ------------------------------------------------------

enum class FileDialogKind { Open, Save, Directory };
struct FileDialogRequest {
    FileDialogKind Kind;
    QString Caption;
    QString Dir;
    QString Filter;
    // Where the dialog tells the filter the user chose, when the caller asks
    // (left empty: the list's first).
    QString *SelectedFilter = nullptr;
};
// Answers a file dialog with a path, or an empty text for Cancel.
using FileDialogHook = std::function<QString(const FileDialogRequest &)>;
void SetFileDialogHook(FileDialogHook hook);

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
// With selectedFilter given it receives the filter chosen in the dialog
// (filters are separated by ";;").
QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString(), QString *selectedFilter = nullptr);
// The extension of a filter's first pattern, without its dot: "xlsx" for
// "Excel 2007(*.xlsx)"; empty when the pattern names none ("*", "*.*").
QString FilterSuffix(const QString &filter);
QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString());

// ---- message boxes -----------------------------------------------------

// Installs plat::MessageBox's handler as real QMessageBoxes (the program does
// this at start; tests keep their own answerer).
void InstallMessageBoxes();
// A message of the designer: an OK box in the interface language.
void ShowMsgLang(const QString &text);
// Hands a file, a folder or a link to the desktop (plat::OpenWithDesktop);
// when no program opens it, a message in the interface language says so,
// naming the file or folder (a "file:" link by its path).
void OpenOnDesktop(const QString &fileOrLink);

// ---- language ----------------------------------------------------------

// Keeps the form's UpdateMsg in the list that a language switch walks; the
// entry goes with the form.
void TrackLanguage(QObject *form, std::function<void()> updateMsg);
// Calls UpdateMsg of every live form, in the order they were made.
void UpdateAllForms();

// ---- update timer ------------------------------------------------------

// Re-evaluates enabled states once after any number of requests in one turn
// of the event loop (a 0 ms single-shot timer).
class TUpdateTimer : public QObject {
    Q_OBJECT
public:
    explicit TUpdateTimer(std::function<void()> update, QObject *parent = nullptr);
    void Request();
    bool Pending() const { return FTimer.isActive(); }
    // Runs a pending update now.
    void Flush();

private:
    std::function<void()> FUpdate;
    QTimer FTimer;
};

// ---- combo box ---------------------------------------------------------

// A combo box that commits when its list closes (or on Enter), not on every
// arrow key or wheel step; the wheel goes to the panel beneath it.
class TCloseUpComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCloseUpComboBox(QWidget *parent = nullptr);
    // Commits only when the list was open: Qt also hides a list that is not
    // shown (when the box is disabled or hidden), and that is no choice.
    void hidePopup() override;
    void showPopup() override;

signals:
    // The list closed (or Enter was pressed) on this index.
    void CloseUp(int index);
    // The user chose another entry, in the list or with the keys; a list
    // only opened and dismissed, or the same entry chosen again, is none.
    void Chosen(int index);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    bool FPopupShown = false;
    // The entry before the user's present choice began.
    int FIndexBefore = -1;
};

// Makes the wheel over a widget (a spin box, a slider) go to its parent, so a
// scrolled panel scrolls instead of the value changing under the pointer.
void PassWheelToParent(QWidget *w);

// ---- edits -------------------------------------------------------------

// Whether a key event types one character (not navigation, not a shortcut,
// not Backspace, Enter or Tab), and which.
bool TypesCharacter(const QKeyEvent *e, QChar *c);

// A field that commits on Enter, or on leaving it only when its text was
// edited since the last commit or setText: tabbing through a panel changes
// nothing.
class TCommitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCommitEdit(QWidget *parent = nullptr);
    // Shows a value without marking the field edited.
    void SetShown(const QString &text);

signals:
    void Committed();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void Commit();
};

// ---- windows on the screen --------------------------------------------

// Fits a window that is about to show into the available area of its
// screen: no larger than the area (grown first, within it, so that the
// toolbars of a dialog show every button), moved so that its frame with the
// title bar lies inside, and centred on its owner when it had to shrink.
void FitToScreen(QWidget *window);
// Runs FitToScreen for every window of the program as it is shown, and once
// more when the window manager has framed it, should its real frame reach
// past the screen (the program installs it at start; it stays until the
// program ends).
void KeepWindowsOnScreen();
// The frame (title bar included) around a window's client area: the window
// manager's once the window is framed; before that the frame of another
// framed window of the program, else an estimate from the style. With a hook
// installed the hook gives it (tests stand in a window manager's frame of
// known extents).
using FrameHook = std::function<QMargins(const QWidget &)>;
void SetFrameHook(FrameHook hook);
QMargins WindowFrame(const QWidget &window);

// ---- icons -------------------------------------------------------------

// An icon of the program's resource (":/icons/<name>.svg"), or an empty icon.
QIcon Icon(const QString &name);

// ---- actions and toolbars ----------------------------------------------

// An action of a form: its object name, an icon of the resource (none for
// a null name), added to the form; triggering it runs the handler inside
// the guard.
QAction *AddAction(QWidget *form, const char *name, const char *icon, std::function<void()> handler);
// A form's toolbar: text beside 22-pixel icons.
QToolBar *NewToolBar(QWidget *parent, const char *name = "ToolBar1");

} // namespace kit
