#include "support/TestKit.h"

#include "platform/Platform.h"
#include "support/WinKit.h"

#include <memory>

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

} // namespace testkit
