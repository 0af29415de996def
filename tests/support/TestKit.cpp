#include "support/TestKit.h"

#include "platform/Platform.h"
#include "support/WinKit.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <unistd.h>

namespace testkit {
namespace {
std::unique_ptr<QTemporaryDir> gDataDir;
}

void PinEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    plat::SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    plat::SetDecimalSeparator('.');
    gDataDir = std::make_unique<QTemporaryDir>();
    plat::SetDataFolder(gDataDir->path());
    plat::SetAutostartFolder(gDataDir->path() + QStringLiteral("/autostart"));
    plat::SetMessageBoxHandler([](const QString &, const QString &, int, int) { return int(plat::idOK); });
    plat::SetOpenHandler([](const QString &) { return true; });
    InstallDefaultDialogAnswers();
}

QString DataFolder() { return plat::DataFolder(); }

static QString gSavedFolder;

ScopedDataFolder::ScopedDataFolder()
{
    gSavedFolder = plat::DataFolder();
    plat::SetDataFolder(FDir.path());
}

ScopedDataFolder::~ScopedDataFolder() { plat::SetDataFolder(gSavedFolder); }

ScopedClock::ScopedClock(const QDateTime &now) : FNow(now)
{
    plat::SetClock([this] { return FNow; });
}

ScopedClock::~ScopedClock() { plat::ResetClock(); }

ScopedDecimalSeparator::ScopedDecimalSeparator(QChar c) { plat::SetDecimalSeparator(c); }
ScopedDecimalSeparator::~ScopedDecimalSeparator() { plat::SetDecimalSeparator('.'); }

ScopedLocale::ScopedLocale(const QLocale &locale) { plat::SetUserLocale(locale); }
ScopedLocale::~ScopedLocale() { plat::SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

ScopedMessageBoxes::ScopedMessageBoxes(int answer) : Answer(answer)
{
    plat::SetMessageBoxHandler([this](const QString &text, const QString &, int, int) {
        Texts << text;
        return Answer;
    });
}

ScopedMessageBoxes::~ScopedMessageBoxes()
{
    plat::SetMessageBoxHandler([](const QString &, const QString &, int, int) { return int(plat::idOK); });
}

ScopedExceptions::ScopedExceptions()
{
    plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
}

ScopedExceptions::~ScopedExceptions() { plat::SetExceptionHandler(nullptr); }

ScopedOpener::ScopedOpener(const QStringList &command)
{
    plat::SetOpenHandler(nullptr);
    plat::SetOpenerCommand(command);
}

ScopedOpener::~ScopedOpener()
{
    plat::SetOpenerCommand({});
    plat::SetOpenHandler([](const QString &) { return true; });
}

QStringList RecordingOpener(const QString &said, bool fails)
{
    QString script = QStringLiteral("printf %s \"$1\" > \"$0\"");
    if (fails)
        script += QStringLiteral("; echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
    return {QStringLiteral("sh"), QStringLiteral("-c"), script, said};
}

QStringList ChildProcesses()
{
    QStringList children;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets
        const QString line = QString::fromUtf8(stat.readAll());
        const qsizetype open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            continue;
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (rest.size() > 1 && rest[1] == self)
            children << pid + QLatin1Char(' ') + rest[0] + QLatin1Char(' ') + line.mid(open, close - open + 1);
    }
    return children;
}

} // namespace testkit
