#include "platform/PlatformUi.h"

#include "platform/PlatformErrors.h"
#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

namespace plat {
namespace {
std::mutex gLock;
MessageBoxHandler gMsg;
BeepHandler gBeep;
OpenHandler gOpen;
QStringList gOpener;
std::atomic<int> gOpenersRunning{0};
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

void SetOpenerCommand(const QStringList &command)
{
    std::lock_guard lock(gLock);
    gOpener = command;
}

int OpenersRunning() { return gOpenersRunning.load(); }

void OpenWithDesktop(const QString &fileOrLink, std::function<void()> failed)
{
    OpenHandler h;
    QStringList command;
    {
        std::lock_guard lock(gLock);
        h = gOpen;
        command = gOpener;
    }
    if (h) {
        if (!h(fileOrLink) && failed)
            failed();
        return;
    }
    if (command.isEmpty())
        command = {QStringLiteral("xdg-open")};
    // an existing file or folder goes by its absolute path, anything else as given
    const QFileInfo info(fileOrLink);
    command << (info.exists() ? info.absoluteFilePath() : fileOrLink);

    QCoreApplication *app = QCoreApplication::instance();
    auto *opener = new QProcess(app);
    opener->setProgram(command.takeFirst());
    opener->setArguments(command);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    // what the opener says of a failure goes to our standard error
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ++gOpenersRunning;
    // Ended once: finished (reaped, its exit status read), not started at
    // all, or ended when the application quits.
    auto done = std::make_shared<bool>(false);
    const auto ended = [opener, done, app, failed](bool ok) {
        if (*done)
            return;
        *done = true;
        --gOpenersRunning;
        opener->deleteLater();
        // the failure is told from the loop, not from inside the opener's signal
        if (!ok && failed)
            QTimer::singleShot(0, app, failed);
    };
    QObject::connect(opener, &QProcess::finished, opener, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [ended](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            ended(false);
    });
    // Quitting ends an opener still waiting (xdg-open waits for the viewer on
    // a desktop it does not know): the viewer goes on, the opener is reaped.
    QObject::connect(app, &QCoreApplication::aboutToQuit, opener, [opener, done] {
        if (*done)
            return;
        *done = true;
        --gOpenersRunning;
        opener->disconnect();
        opener->kill();
        opener->waitForFinished(-1);
    });
    opener->start();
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
