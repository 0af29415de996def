#include "platform/PlatformUi.h"

#include "platform/PlatformErrors.h"
#include "platform/PlatformPaths.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

namespace plat {
namespace {
std::mutex gLock;
MessageBoxHandler gMsg;
BeepHandler gBeep;
OpenHandler gOpen;
QString gAutostart;
} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(gLock);
    gMsg = std::move(handler);
}

int MessageBox(const QString &text, const QString &caption, int buttons, int icon)
{
    MessageBoxHandler h;
    {
        std::lock_guard lock(gLock);
        h = gMsg;
    }
    if (h)
        return h(text, caption, buttons, icon);
    qWarning().noquote() << caption << ":" << text;
    switch (buttons) {
    case mbOKCancel:
    case mbYesNoCancel:
        return idCancel;
    case mbYesNo:
        return idNo;
    default:
        return idOK;
    }
}

void SetBeepHandler(BeepHandler handler)
{
    std::lock_guard lock(gLock);
    gBeep = std::move(handler);
}

void Beep()
{
    BeepHandler h;
    {
        std::lock_guard lock(gLock);
        h = gBeep;
    }
    if (h)
        h();
}

void SetOpenHandler(OpenHandler handler)
{
    std::lock_guard lock(gLock);
    gOpen = std::move(handler);
}

bool OpenWithDesktop(const QString &fileOrLink)
{
    OpenHandler h;
    {
        std::lock_guard lock(gLock);
        h = gOpen;
    }
    if (h)
        return h(fileOrLink);
    const QUrl url = QFileInfo::exists(fileOrLink) ? QUrl::fromLocalFile(fileOrLink)
                                                   : QUrl::fromUserInput(fileOrLink);
    return QDesktopServices::openUrl(url);
}

QString AutostartFolder()
{
    std::lock_guard lock(gLock);
    if (!gAutostart.isEmpty())
        return gAutostart;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

void SetAutostartFolder(const QString &folder)
{
    std::lock_guard lock(gLock);
    gAutostart = folder;
}

void SetAutoStartEntry(const QString &name, const QString &command, bool enable)
{
    const QString dir = AutostartFolder();
    const QString file = dir + '/' + name + QStringLiteral(".desktop");
    if (!enable) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw ERegistryError(QStringLiteral("Cannot remove \"%1\"").arg(file));
        return;
    }
    if (!QDir().mkpath(dir))
        throw ERegistryError(QStringLiteral("Cannot create \"%1\"").arg(dir));
    QByteArray entry;
    entry += "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + name.toUtf8() + '\n';
    entry += "Exec=" + command.toUtf8() + '\n';
    entry += "X-GNOME-Autostart-enabled=true\n";
    try {
        WriteFileAtomic(file, entry);
    } catch (const Exception &e) {
        throw ERegistryError(e.Message());
    }
}

} // namespace plat
