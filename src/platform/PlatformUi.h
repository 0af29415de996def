#pragma once
// What the program asks of the desktop: message boxes, a beep, opening files
// and links, and starting with the session. The main window installs the
// message-box and beep handlers; tests install their own to answer.

#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

// Button sets and answers keep the Windows values the callers compare with.
enum MsgButtons { mbOK = 0, mbOKCancel = 1, mbYesNoCancel = 3, mbYesNo = 4 };
enum MsgIcon { miNone = 0, miError = 0x10, miQuestion = 0x20, miWarning = 0x30, miInformation = 0x40 };
enum MsgResult { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

using MessageBoxHandler =
    std::function<int(const QString &text, const QString &caption, int buttons, int icon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
// Shows a message box through the installed handler. Without one the text
// goes to the debug output and the answer is OK (or Cancel for a question).
int MessageBox(const QString &text, const QString &caption, int buttons = mbOK, int icon = miNone);

using BeepHandler = std::function<void()>;
void SetBeepHandler(BeepHandler handler);
void Beep();

// Opens a file, folder or link with the desktop's default application: the
// desktop's opener (xdg-open) runs as a child process whose exit status is
// read when it ends, and which is reaped either way. When the opener cannot
// be started or ends with another status than 0 (no application for the
// type, "no method available"), failed runs on the main thread, from the
// event loop. Openers still running when the application quits are ended
// (what they started goes on). A handler set with SetOpenHandler replaces
// all of this (tests); its false counts as a failure.
using OpenHandler = std::function<bool(const QString &)>;
void SetOpenHandler(OpenHandler handler);
void OpenWithDesktop(const QString &fileOrLink, std::function<void()> failed = {});
// The opener's command line before the file or link; empty: "xdg-open".
void SetOpenerCommand(const QStringList &command);
// Openers started and not yet ended.
int OpenersRunning();

// The XDG autostart folder ($XDG_CONFIG_HOME/autostart); tests redirect it.
QString AutostartFolder();
void SetAutostartFolder(const QString &folder);
// Writes (enable) or removes the autostart entry "<name>.desktop" running the
// command. Failures raise ERegistryError.
void SetAutoStartEntry(const QString &name, const QString &command, bool enable);

} // namespace plat
