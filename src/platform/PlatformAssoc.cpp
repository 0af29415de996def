#include "platform/PlatformAssoc.h"

#include "platform/PlatformErrors.h"
#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace plat {

QString XdgDataHome()
{
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : env;
}

QString XdgConfigHome()
{
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : env;
}

namespace {

QString MimePackage() { return XdgDataHome() + QStringLiteral("/mime/packages/talvane-label.xml"); }
QString DesktopEntry() { return XdgDataHome() + QStringLiteral("/applications/") + QLatin1String(kLabelDesktopEntry); }
QString MimeApps() { return XdgConfigHome() + QStringLiteral("/mimeapps.list"); }

void Write(const QString &file, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw ERegistryError(QStringLiteral("Cannot create \"%1\"").arg(QFileInfo(file).absolutePath()));
    try {
        WriteFileAtomic(file, content);
    } catch (const Exception &e) {
        throw ERegistryError(e.Message());
    }
}

// Runs a desktop tool when it is installed; a missing tool leaves its cache
// as it is (the files themselves are what the desktop reads).
void RunTool(const QString &tool, const QStringList &args)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess p;
    p.start(path, args);
    p.waitForFinished(30000);
}

void RefreshCaches()
{
    RunTool(QStringLiteral("update-mime-database"), {XdgDataHome() + QStringLiteral("/mime")});
    RunTool(QStringLiteral("update-desktop-database"), {XdgDataHome() + QStringLiteral("/applications")});
}

// A desktop entry's Exec value with the program quoted as the specification
// of desktop entries asks ("\", "\"", "`" and "$" escaped inside quotes).
QByteArray QuoteExec(const QString &program)
{
    QString q;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    // In the desktop file's own string syntax each backslash is doubled too.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return ('"' + q + '"').toUtf8();
}

// mimeapps.list without any line naming our type under [Default
// Applications] and [Added Associations], then with our default when asked.
void RewriteMimeApps(bool add)
{
    QFile f(MimeApps());
    QList<QByteArray> lines;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw ERegistryError(QStringLiteral("Cannot read \"%1\"").arg(MimeApps()));
        lines = f.readAll().split('\n');
        f.close();
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QByteArray key = QByteArray(kLabelMimeType) + '=';
    QList<QByteArray> out;
    QByteArray section;
    bool wroteDefault = false;
    for (const QByteArray &line : lines) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) {
            if (add && section == "[Default Applications]" && !wroteDefault) {
                out << key + kLabelDesktopEntry;
                wroteDefault = true;
            }
            section = t;
        }
        if (t.startsWith(key))
            continue;
        out << line;
    }
    if (add && !wroteDefault) {
        if (section != "[Default Applications]")
            out << "[Default Applications]";
        out << key + kLabelDesktopEntry;
    }
    Write(MimeApps(), out.join('\n') + '\n');
}

} // namespace

void AssociateLabelFiles(const QString &executable)
{
    Write(MimePackage(),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                     "  <mime-type type=\"") +
              kLabelMimeType +
              "\">\n"
              "    <comment>Label file</comment>\n"
              "    <glob pattern=\"*.mpt\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    Write(DesktopEntry(), "[Desktop Entry]\nType=Application\nName=Talvane\nExec=" + QuoteExec(executable) +
                              " %f\nMimeType=" + kLabelMimeType + ";\nNoDisplay=true\nTerminal=false\n");
    RewriteMimeApps(true);
    RefreshCaches();
}

void RemoveLabelFileAssociation()
{
    for (const QString &file : {MimePackage(), DesktopEntry()}) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw ERegistryError(QStringLiteral("Cannot remove \"%1\"").arg(file));
    }
    if (QFile::exists(MimeApps()))
        RewriteMimeApps(false);
    RefreshCaches();
}

} // namespace plat
