/*
 * Shared Qt plumbing for the program's windows. Hooks let a test answer modal dialogs, file
 * dialogs and window frames in place of the real system; an empty hook means the real Qt call
 * runs. A registry of live forms is walked on a language switch, and a timer coalesces update
 * requests. A combo box and a line edit commit only on a deliberate choice, and an
 * application-wide event filter fits each shown window into its screen. Callbacks that emit
 * signals or run handlers go through plat::Guard, and TLangSection reads captions from the loaded
 * language file, falling back to built-in texts.
 */
#include "automation/kit/UWinKit.h"

#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "platform/PlatformUi.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace kit {

// ---- modal dialogs -----------------------------------------------------

namespace {
// Each hook is a function-local static, built on first use, so setting it early does not depend on
// the order of static initialisation.
DialogHook &TheDialogHook()
{
    static DialogHook hook;
    return hook;
}
FileDialogHook &TheFileDialogHook()
{
    static FileDialogHook hook;
    return hook;
}
} // namespace

void SetDialogHook(DialogHook hook) { TheDialogHook() = std::move(hook); }
bool HasDialogHook() { return bool(TheDialogHook()); }

int ExecDialog(QDialog &dlg)
{
    if (auto &hook = TheDialogHook()) {
        // The hook stands for the user: the dialog is set up as exec() would
        // leave it visible, then the hook's answer is the result.
        const int answer = hook(dlg);
        // setResult makes dlg.result() match what exec() would have left, for callers that read it
        // afterwards.
        dlg.setResult(answer);
        // A hook that showed the dialog finds it hidden again, as it would be after exec()
        // returns.
        if (dlg.isVisible())
            dlg.hide();
        return answer;
    }
    return dlg.exec();
}

// ---- file dialogs ------------------------------------------------------

void SetFileDialogHook(FileDialogHook hook) { TheFileDialogHook() = std::move(hook); }

// Every file dialog passes through here, so a hook receives the same request the Qt call would
// get. Only Save fills chosen; Open and Directory leave it empty.
static QString AskFile(QWidget *parent, FileDialogKind kind, const QString &caption, const QString &dir,
                       const QString &filter, QString *selectedFilter = nullptr)
{
    QString chosen;
    QString answer;
    if (auto &hook = TheFileDialogHook()) {
        answer = hook(FileDialogRequest{kind, caption, dir, filter, &chosen});
    } else {
        switch (kind) {
        case FileDialogKind::Open: answer = QFileDialog::getOpenFileName(parent, caption, dir, filter); break;
        case FileDialogKind::Save:
            answer = QFileDialog::getSaveFileName(parent, caption, dir, filter, &chosen);
            break;
        case FileDialogKind::Directory: answer = QFileDialog::getExistingDirectory(parent, caption, dir); break;
        }
    }
    if (selectedFilter)
        *selectedFilter = chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen;
    return answer;
}

QString FilterSuffix(const QString &filter)
{
    // Captures what follows the first "*." up to a space, ";", "*" or parenthesis: "Text (*.txt
    // *.csv)" gives "txt", because the space ends the capture.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;*()]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return AskFile(parent, FileDialogKind::Open, caption, dir, filter);
}

QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QString *selectedFilter)
{
    return AskFile(parent, FileDialogKind::Save, caption, dir, filter, selectedFilter);
}

QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return AskFile(parent, FileDialogKind::Directory, caption, dir, QString());
}

// ---- message boxes -----------------------------------------------------

void InstallMessageBoxes()
{
    // The handler maps plat's button set and icon codes onto a QMessageBox, and maps the clicked
    // button back onto plat's answer ids.
    plat::SetMessageBoxHandler([](const QString &text, const QString &caption, int buttons, int icon) {
        // The box is parented to the active window; when no window is active it has no parent.
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
        switch (icon) {
        case plat::miError: box.setIcon(QMessageBox::Critical); break;
        case plat::miQuestion: box.setIcon(QMessageBox::Question); break;
        case plat::miWarning: box.setIcon(QMessageBox::Warning); break;
        case plat::miInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // Each Qt button is paired with the id it answers. The first pair (OK or Yes) becomes the
        // default button.
        struct Pair {
            QMessageBox::StandardButton button;
            int answer;
        };
        std::vector<Pair> pairs;
        switch (buttons) {
        case plat::mbOKCancel: pairs = {{QMessageBox::Ok, plat::idOK}, {QMessageBox::Cancel, plat::idCancel}}; break;
        case plat::mbYesNoCancel:
            pairs = {{QMessageBox::Yes, plat::idYes}, {QMessageBox::No, plat::idNo}, {QMessageBox::Cancel, plat::idCancel}};
            break;
        case plat::mbYesNo: pairs = {{QMessageBox::Yes, plat::idYes}, {QMessageBox::No, plat::idNo}}; break;
        // Any other buttons value, mbOK included, shows a single OK.
        default: pairs = {{QMessageBox::Ok, plat::idOK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const Pair &p : pairs)
            set |= p.button;
        box.setStandardButtons(set);
        box.setDefaultButton(pairs.front().button);
        // A result that matches no pair falls through to the closing answer below.
        const int clicked = box.exec();
        for (const Pair &p : pairs)
            if (clicked == p.button)
                return p.answer;
        // Closing the box without a button: Cancel where there is one.
        return buttons == plat::mbOK ? int(plat::idOK) : buttons == plat::mbYesNo ? int(plat::idNo) : int(plat::idCancel);
    });
}

void ShowMsgLang(const QString &text) { plat::MessageBox(text, QString(), plat::mbOK, plat::miInformation); }

void OpenOnDesktop(const QString &fileOrLink)
{
    // a file or folder is named by its clean path, any other link as it is
    const QUrl url(fileOrLink);
    const QFileInfo file(fileOrLink);
    const QString named = url.isLocalFile() ? QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile()))
                          : file.exists()   ? QDir::toNativeSeparators(QDir::cleanPath(file.absoluteFilePath()))
                                            : fileOrLink;
    // The original text, not the cleaned name, goes to the desktop. The callback captures named by
    // value, so the name outlives this call.
    plat::OpenWithDesktop(fileOrLink, [named] {
        plat::Guard([&] {
            // Without a loaded language, the message falls back to a built-in text.
            const QString text = GLang() ? GLang()->sMsgNoProgramOpens : QString::fromUtf8("本机没有能打开它的程序");
            plat::MessageBox(text + QStringLiteral(": ") + named, QString(), plat::mbOK, plat::miWarning);
        });
    });
}

// ---- language ----------------------------------------------------------

namespace {
// One tracked form. Its QPointer goes null once the form is destroyed, so a stale entry is
// recognised even before it is erased.
struct LangForm {
    QPointer<QObject> form;
    std::function<void()> updateMsg;
};
std::vector<LangForm> &LangForms()
{
    static std::vector<LangForm> forms;
    return forms;
}
} // namespace

void TrackLanguage(QObject *form, std::function<void()> updateMsg)
{
    auto &forms = LangForms();
    forms.push_back({QPointer<QObject>(form), std::move(updateMsg)});
    // The form is also the connection's context. Either test removes the entry, and the raw
    // pointer is captured only so it can be compared.
    QObject::connect(form, &QObject::destroyed, form, [form] {
        auto &list = LangForms();
        for (auto it = list.begin(); it != list.end();) {
            if (it->form.isNull() || it->form.data() == form)
                it = list.erase(it);
            else
                ++it;
        }
    });
}

void UpdateAllForms()
{
    // A form's UpdateMsg may make or destroy forms: walk a copy.
    const std::vector<LangForm> forms = LangForms();
    for (const LangForm &f : forms) {
        // A form destroyed by an earlier UpdateMsg in this walk is skipped through its null
        // QPointer. Each call is guarded, so one failing form does not stop the rest.
        if (!f.form.isNull())
            plat::Guard([&] { f.updateMsg(); });
    }
}

// ---- update timer ------------------------------------------------------

TUpdateTimer::TUpdateTimer(std::function<void()> update, QObject *parent)
    : QObject(parent), FUpdate(std::move(update))
{
    // A single shot at 0 ms runs the update once the event loop next gets control, after every
    // Request made in the current turn.
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, Guarded([this] { FUpdate(); }));
}

void TUpdateTimer::Request()
{
    // Ten Requests in one turn start the timer once and give one FUpdate call.
    if (!FTimer.isActive())
        FTimer.start();
}

void TUpdateTimer::Flush()
{
    // Flush calls FUpdate only when a Request is outstanding.
    if (!FTimer.isActive())
        return;
    // Stopping first keeps the timer from running the same update again later.
    FTimer.stop();
    plat::Guard([this] { FUpdate(); });
}

// ---- combo box ---------------------------------------------------------

TCloseUpComboBox::TCloseUpComboBox(QWidget *parent) : QComboBox(parent)
{
    // StrongFocus lets the box take focus by click or Tab but not by the wheel.
    setFocusPolicy(Qt::StrongFocus);
    // Qt tells of a choice by the user (list or keys) after the index is set.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // FIndexBefore holds the index from when the list opened or the key went down, so choosing
        // that same entry again emits nothing. It then takes the new index, so a repeated
        // activation of the new entry is silent too.
        if (index == FIndexBefore)
            return;
        FIndexBefore = index;
        plat::Guard([this, index] { emit Chosen(index); });
    });
}

void TCloseUpComboBox::showPopup()
{
    // Recorded before the list opens, so activated can tell a real change from the entry already
    // shown.
    FIndexBefore = currentIndex();
    QComboBox::showPopup();
}

void TCloseUpComboBox::hidePopup()
{
    // Read before hiding, because once QComboBox::hidePopup has run the view is no longer visible.
    const bool open = view()->isVisible();
    QComboBox::hidePopup();
    if (open)
        plat::Guard([this] { emit CloseUp(currentIndex()); });
}

void TCloseUpComboBox::keyPressEvent(QKeyEvent *e)
{
    FIndexBefore = currentIndex();
    // Enter with the list closed commits the current entry. With the list open, Qt chooses and
    // hides the list, and hidePopup emits CloseUp.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !view()->isVisible()) {
        QComboBox::keyPressEvent(e);
        plat::Guard([this] { emit CloseUp(currentIndex()); });
        return;
    }
    QComboBox::keyPressEvent(e);
}

// Hands a wheel event to the nearest ancestor that takes it (a scroll area),
// with the position mapped to each; the widget itself never takes it.
static void WheelToAncestors(QWidget *w, QWheelEvent *e)
{
    // The position starts in the widget's coordinates and is mapped up one level per step, so each
    // ancestor receives it in its own coordinates.
    QPointF pos = e->position();
    // The walk stops at the window, so a wheel never leaves the widget's own window.
    for (QWidget *p = w; p && !p->isWindow();) {
        pos = p->mapToParent(pos);
        p = p->parentWidget();
        if (!p)
            break;
        // A fresh copy goes to each ancestor; its accepted flag after sendEvent shows whether that
        // ancestor took the wheel.
        QWheelEvent copy(pos, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                         e->modifiers(), e->phase(), e->inverted(), e->source());
        QCoreApplication::sendEvent(p, &copy);
        if (copy.isAccepted())
            break;
    }
    // The original is marked accepted whether or not an ancestor took it, so Qt does not pass it
    // on to the parents again.
    e->accept();
}

void TCloseUpComboBox::wheelEvent(QWheelEvent *e) { WheelToAncestors(this, e); }

namespace {
class TWheelToParent : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Returning true keeps the watched widget from seeing the wheel, so its value does not
        // change under the pointer.
        if (e->type() == QEvent::Wheel && watched->isWidgetType()) {
            WheelToAncestors(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(e));
            return true;
        }
        return false;
    }
};
} // namespace

void PassWheelToParent(QWidget *w)
{
    // One filter, created on the first call and owned by the application, serves every widget.
    static TWheelToParent *filter = new TWheelToParent(qApp);
    w->installEventFilter(filter);
}

// ---- edits -------------------------------------------------------------

// A key event that types a character (not navigation, not a shortcut).
bool TypesCharacter(const QKeyEvent *e, QChar *c)
{
    // With Ctrl, Alt or Meta held the key is a command, so the edit filters let it through
    // untouched.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    // Navigation keys give empty text and composed input may give several characters; neither
    // counts as one typed character.
    if (text.size() != 1)
        return false;
    const QChar ch = text.at(0);
    // Backspace, Enter and Tab arrive as control characters: they pass.
    if (ch.unicode() < 32 || ch.unicode() == 127)
        return false;
    *c = ch;
    return true;
}


TCommitEdit::TCommitEdit(QWidget *parent) : QLineEdit(parent)
{
    // Enter commits even when the text is unchanged, which leaving the field does not.
    connect(this, &QLineEdit::returnPressed, this, [this] { Commit(); });
}

void TCommitEdit::SetShown(const QString &text)
{
    setText(text);
    setModified(false);
}

void TCommitEdit::Commit()
{
    // The flag is cleared before emitting, so a handler that moves focus away does not find the
    // field edited and commit a second time.
    setModified(false);
    plat::Guard([this] { emit Committed(); });
}

void TCommitEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Tabbing through a field whose modified flag is clear emits nothing.
    if (isModified())
        Commit();
}

// ---- windows on the screen --------------------------------------------

namespace {

FrameHook &TheFrameHook()
{
    static FrameHook hook;
    return hook;
}

bool Frameless(const QWidget &w) { return w.windowFlags() & Qt::FramelessWindowHint; }

// The frame the window system reports for a window it shows (none before
// the window manager has framed it, nor without a window manager).
QMargins ReportedFrame(const QWidget &w)
{
    const QWindow *h = w.windowHandle();
    // Without a platform window, or while the window is hidden, frameMargins has nothing real to
    // report, so empty margins stand for "unknown".
    return h && h->handle() && w.isVisible() ? h->frameMargins() : QMargins();
}

// The width a window needs so that its own toolbars (not a main window's)
// show every button instead of an overflow.
int WidthForToolBars(QWidget *w)
{
    // The result starts from the current width, so it is never narrower than the window is now.
    int need = w->width();
    // A main window is returned at its present width.
    if (qobject_cast<QMainWindow *>(w))
        return need;
    // Activating the layout first gives the toolbars their laid-out widths before they are
    // measured.
    if (QLayout *layout = w->layout())
        layout->activate();
    for (QToolBar *bar : w->findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(w) || bar->orientation() != Qt::Horizontal)
            continue;
        // The window grows by what the bar lacks: a 400-wide window holding a 300-wide bar whose
        // hint is 360 needs 460.
        need = std::max(need, w->width() - bar->width() + bar->sizeHint().width());
    }
    return need;
}

// The program's window of a window-system window.
QWidget *WidgetOf(const QWindow *handle)
{
    // A linear search of the top-level widgets; a handle that belongs to none of them gives null.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle)
            return w;
    return nullptr;
}

// A dynamic property on the QWindow, set at Show and cleared at the first Expose that finds it, so
// FitFramed runs at most once per showing.
const char kAwaitingFrame[] = "barlabelAwaitingFrame";

class TScreenFit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow()) {
                // FitToScreen runs as Show reaches the filter and places the window using the
                // frame WindowFrame can give at that point.
                plat::Guard([w] { FitToScreen(w); });
                // Placed with an estimated frame: checked again once framed.
                if (QWindow *h = w->windowHandle())
                    h->setProperty(kAwaitingFrame, true);
            }
        } else if (e->type() == QEvent::Expose && watched->isWindowType()) {
            auto *h = static_cast<QWindow *>(watched);
            // The flag is cleared before fitting, so a later Expose does not fit the window again.
            if (h->isExposed() && h->property(kAwaitingFrame).toBool()) {
                h->setProperty(kAwaitingFrame, QVariant());
                if (QWidget *w = WidgetOf(h))
                    plat::Guard([w] { FitFramed(w); });
            }
        }
        // The filter never consumes an event; it only reacts to it.
        return false;
    }

private:
    // A window the window manager has framed (and placed) goes inside the
    // screen again when its real frame reaches past it.
    static void FitFramed(QWidget *w)
    {
        // With no reported frame and no hook, nothing better is known than at Show, so the window
        // is left alone.
        if (ReportedFrame(*w).isNull() && !TheFrameHook())
            return;
        const QScreen *screen = w->screen();
        // The window is refitted only when the rectangle including its frame spills over the
        // available area. A window already inside stays where the window manager put it.
        if (screen && !screen->availableGeometry().contains(w->geometry().marginsAdded(WindowFrame(*w))))
            FitToScreen(w);
    }
};
} // namespace

void SetFrameHook(FrameHook hook) { TheFrameHook() = std::move(hook); }

QMargins WindowFrame(const QWidget &w)
{
    // A frameless window's client area is its whole extent.
    if (Frameless(w))
        return QMargins();
    // The hook takes precedence even over a frame the system reports.
    if (const FrameHook &hook = TheFrameHook())
        return hook(w);
    const QMargins reported = ReportedFrame(w);
    if (!reported.isNull())
        return reported;
    // Not framed yet: one window manager frames the windows of a program
    // alike, so a framed window of ours tells the frame to expect.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        // Only other windows of type Qt::Window serve as the model; dialogs and tool windows are
        // passed over.
        if (other == &w || Frameless(*other) || other->windowType() != Qt::Window)
            continue;
        const QMargins known = ReportedFrame(*other);
        if (!known.isNull())
            return known;
    }
    // The last resort is 4-pixel borders, with the style's title bar height added to the top
    // border. A 24-pixel title bar gives margins 4, 28, 4, 4.
    const int border = 4;
    return QMargins(border, w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w) + border, border, border);
}

void FitToScreen(QWidget *w)
{
    // Only top-level windows are fitted; a null or child widget is ignored.
    if (!w || !w->isWindow())
        return;
    // Popups, tooltips, splash screens, the desktop and sub-windows are skipped.
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
        return;
    default:
        break;
    }
    // A maximised, full-screen or minimised window keeps the size its state gives it.
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = WindowFrame(*w);
    // The room is the available area less the frame: 1920x1040 with margins 4, 28, 4, 4 leaves
    // 1912x1008 for the client area.
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    QSize size = w->size();
    // The width only grows, up to what the toolbars need, and never past the room; a window
    // already wider keeps its width until the next line bounds it.
    size.setWidth(std::max(size.width(), std::min(WidthForToolBars(w), room.width())));
    // The minimum size wins over the room. A window whose minimum exceeds the area ends up larger
    // than the area, and the clamp below puts its corner at the area's top left.
    size = size.boundedTo(room).expandedTo(w->minimumSize());
    const bool resized = size != w->size();
    // geometry() is the client's rectangle; marginsAdded grows it outward, so outer includes the
    // frame and its corner lies above and to the left of the client's.
    QRect outer = QRect(w->geometry().topLeft(), size).marginsAdded(frame);
    // The owner is the window of the parent widget; a parentless window centres on the screen.
    const QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (resized || !w->testAttribute(Qt::WA_Moved)) {
        // A window placed by nobody, or one that shrank, goes to the middle
        // of its owner (or of the screen). This runs before a dialog would
        // centre itself, and the placing below tells it that it is placed.
        outer.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    }
    // Clamps outer into the area: with an area spanning 0 to 1919 and an outer 500 wide at left
    // 1700, x becomes 1420.
    const int x = std::max(area.left(), std::min(outer.left(), area.right() - outer.width() + 1));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() - outer.height() + 1));
    // The client area is placed, the frame around it: a position that means
    // the frame's corner would be taken for the client's by a window system
    // that does not know the frame yet, and the title bar would go above
    // the screen.
    w->setGeometry(QRect(QPoint(x + frame.left(), y + frame.top()), size));
}

void KeepWindowsOnScreen()
{
    // Installed once on the application object, so every Show and Expose in the program passes the
    // filter; later calls do nothing.
    static TScreenFit *filter = nullptr;
    if (!filter) {
        filter = new TScreenFit(qApp);
        qApp->installEventFilter(filter);
    }
}

// ---- icons -------------------------------------------------------------

QIcon Icon(const QString &name)
{
    const QString path = QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
    // A missing resource gives an empty QIcon, which callers can test with isNull.
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

// ---- actions and toolbars ----------------------------------------------

QAction *AddAction(QWidget *form, const char *name, const char *icon, std::function<void()> handler)
{
    // The action is a child of the form and is deleted with it.
    auto *a = new QAction(form);
    a->setObjectName(QLatin1String(name));
    if (icon)
        a->setIcon(Icon(QLatin1String(icon)));
    form->addAction(a);
    // The form is the connection's context, so the connection ends when the form is destroyed. The
    // handler is moved into the guarded lambda.
    QObject::connect(a, &QAction::triggered, form, Guarded([handler = std::move(handler)] { handler(); }));
    return a;
}

QToolBar *NewToolBar(QWidget *parent, const char *name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(22, 22));
    return bar;
}

} // namespace kit

// ---- language sections ---------------------------------------------------

TLangSection::TLangSection(const char *section)
{
    // Without a loaded language, or without the section, FNode stays null and every lookup returns
    // its built-in text.
    if (TGLang *lang = GLang())
        FNode = lang->FindNode(section);
}

QString TLangSection::Text(const char *key, const QString &builtIn) const
{
    if (!FNode)
        return builtIn;
    const pugi::xml_node child = vecFindNode(FNode, key);
    if (!child)
        return builtIn;
    // A key that is present but empty gives an empty text, not the built-in one.
    return QString::fromUtf8(child.text().get());
}

static void SetCaption(QObject *control, const QString &text)
{
    // QAction and the specific widget classes are tried before the generic QWidget case; a check
    // box is a QAbstractButton, and a QLabel or QMenu is also a QWidget, so the window-title case
    // must stay last.
    if (auto *action = qobject_cast<QAction *>(control))
        action->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(control))
        menu->setTitle(text);
    else if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setWindowTitle(text);
}

void TLangSection::Caption(QObject *control, const char *key, const QString &builtIn) const
{
    if (control)
        SetCaption(control, Text(key, builtIn));
}

void TLangSection::Hint(QObject *control, const char *key, const QString &builtIn) const
{
    const QString text = Text(key, builtIn);
    // A control that is neither an action nor a widget, or is null, gets no tooltip, although the
    // lookup still runs.
    if (auto *action = qobject_cast<QAction *>(control))
        action->setToolTip(text);
    else if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setToolTip(text);
}

QStringList TLangSection::Items(const char *childName, const QStringList &builtIn) const
{
    QStringList result = builtIn;
    if (!FNode)
        return result;
    int i = 0;
    for (pugi::xml_node child = FNode.first_child(); child; child = child.next_sibling()) {
        // Children match by element name regardless of case; text and comment nodes are skipped.
        if (child.type() != pugi::node_element || QString::fromUtf8(child.name()).compare(
                                                       QLatin1String(childName), Qt::CaseInsensitive) != 0)
            continue;
        const QString text = QString::fromUtf8(child.text().get());
        // Entry i of the file replaces entry i of the built-in list. Extra entries in the file are
        // appended, so the result can be longer than the built-in list.
        if (i < result.size())
            result[i] = text;
        else
            result << text;
        ++i;
    }
    return result;
}

