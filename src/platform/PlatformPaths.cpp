#include "platform/PlatformPaths.h"

#include "platform/PlatformErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <mutex>

namespace plat {
namespace {
std::mutex gLock;
QString gDataFolder;

QString WithSlash(QString s)
{
    if (!s.endsWith('/'))
        s += '/';
    return s;
}
} // namespace

QString ProgramName() { return QStringLiteral("barlabel"); }

QString ExecutableFolder()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return WithSlash(dir);
}

QString DataFolder()
{
    std::lock_guard lock(gLock);
    if (gDataFolder.isEmpty()) {
        const QString exe = ExecutableFolder();
        if (QFileInfo(exe).isWritable()) {
            gDataFolder = exe;
        } else {
            QString base = qEnvironmentVariable("XDG_DATA_HOME");
            if (base.isEmpty())
                base = QDir::homePath() + QStringLiteral("/.local/share");
            gDataFolder = WithSlash(base + '/' + ProgramName());
        }
    }
    QDir().mkpath(gDataFolder);
    return gDataFolder;
}

void SetDataFolder(const QString &folder)
{
    std::lock_guard lock(gLock);
    gDataFolder = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString DataPath(const QString &relative) { return DataFolder() + relative; }

QString FindResource(const QString &relative)
{
    const QString inData = DataPath(relative);
    if (QFileInfo::exists(inData))
        return inData;
    const QString besideExe = ExecutableFolder() + relative;
    if (QFileInfo::exists(besideExe))
        return besideExe;
    return inData;
}

void WriteFileAtomic(const QString &fileName, const QByteArray &content)
{
    // Unbuffered, so that a short write (a full disk) shows in the count
    // write() returns: through the buffer a failed flush still lets a cut-off
    // temporary file be committed in place of the good one.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    if (f.write(content) != content.size() || !f.commit())
        throw EFOpenError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, f.errorString()));
}

} // namespace plat
