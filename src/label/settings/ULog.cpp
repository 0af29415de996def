#include "label/settings/ULog.h"

#include "platform/PlatformLocale.h"
#include "platform/PlatformPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString WithSlash(QString s)
{
    if (!s.isEmpty() && !s.endsWith('/'))
        s += '/';
    return s;
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

} // namespace

TLog::TLog() : TLog(plat::DataFolder()) {}

TLog::TLog(const QString &path) : _logPath(WithSlash(path) + QStringLiteral("Log/"))
{
    QDir().mkpath(_logPath);
    MakeCurrent(this);
}

TLog::~TLog() = default;

QString TLog::FileNameAt(const QDateTime &t) const
{
    return _logPath + t.toString(QStringLiteral("yyyy-MM-dd-hh")) + QStringLiteral(".txt");
}

QString TLog::TimeText(const QDateTime &t) const
{
    return t.toString(_has_msec ? QStringLiteral("hh:mm:ss zzz") : QStringLiteral("hh:mm:ss"));
}

QString TLog::GetFileName() const { return FileNameAt(plat::Now()); }

bool TLog::AppendBytes(const QDateTime &t, const QByteArray &lines)
{
    // The file is chosen here, under the lock, from the same instant as the
    // line's time, so a line never lands in the hour before or after it.
    _sFileName = FileNameAt(t);
    QFile f(_sFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QDir().mkpath(_logPath); // the folder may have been removed meanwhile
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qWarning().noquote() << "log: cannot open" << _sFileName << f.errorString();
            return false;
        }
    }
    QByteArray bytes;
    if (f.size() == 0)
        bytes = kUtf8Bom;
    bytes += lines;
    // One write of the whole text: with the file opened for appending no other
    // writer, in this process or another, can cut into it.
    if (f.write(bytes) != bytes.size())
        qWarning().noquote() << "log: cannot write" << _sFileName << f.errorString();
    f.close();
    return true;
}

void TLog::Append(const QDateTime &t, const QString &line, const QString &memoText)
{
    if (AppendBytes(t, line.toUtf8() + "\r\n") && _memo)
        _memo(memoText);
}

void TLog::WriteLines(const QStringList &lines)
{
    try {
        std::lock_guard lock(FLock);
        const QDateTime t = plat::Now();
        const QString time = TimeText(t) + '\t';
        QByteArray bytes;
        for (const QString &s : lines)
            if (!s.isEmpty())
                bytes += (time + s).toUtf8() + "\r\n";
        if (bytes.isEmpty() || !AppendBytes(t, bytes) || !_memo)
            return;
        for (const QString &s : lines)
            if (!s.isEmpty())
                _memo(s);
    } catch (...) {
        qWarning("log: write failed");
    }
}

void TLog::WriteString(const QString &sTxt)
{
    if (sTxt.isEmpty())
        return;
    try {
        std::lock_guard lock(FLock);
        const QDateTime t = plat::Now();
        Append(t, TimeText(t) + '\t' + sTxt, sTxt);
    } catch (...) {
        qWarning("log: write failed");
    }
}

void TLog::WriteString(const QString &sTxt1, const QString &sTxt2)
{
    try {
        std::lock_guard lock(FLock);
        const QDateTime t = plat::Now();
        const QString both = sTxt1 + '\t' + sTxt2;
        Append(t, TimeText(t) + '\t' + both, both);
    } catch (...) {
        qWarning("log: write failed");
    }
}

void TLog::WriteStringNoTime(const QString &sTxt)
{
    try {
        std::lock_guard lock(FLock);
        Append(plat::Now(), sTxt, sTxt);
    } catch (...) {
        qWarning("log: write failed");
    }
}

QString TLog::GetBmpFileName()
{
    std::lock_guard lock(FLock);
    const QDateTime t = plat::Now();
    const QString folder = _logPath + t.toString(QStringLiteral("yyyy-MM")) + '/';
    QDir().mkpath(folder);
    const QString base = folder + QStringLiteral("BMP-") + t.toString(QStringLiteral("yyyy-MM-dd-hhmmsszzz"));
    // Pictures are written after the name is handed out, so two calls in one
    // millisecond must be told apart here, not by the file system.
    int seq = base == FLastBmpBase ? FLastBmpSeq + 1 : 0;
    QString name;
    for (;; ++seq) {
        name = base + (seq ? QStringLiteral("-%1").arg(seq) : QString()) + QStringLiteral(".bmp");
        if (!QFileInfo::exists(name))
            break;
    }
    FLastBmpBase = base;
    FLastBmpSeq = seq;
    return name;
}

void TLog::SetMemo(std::function<void(const QString &)> aMemo)
{
    std::lock_guard lock(FLock);
    _memo = std::move(aMemo);
}

void TLog::SetHasMsec(bool hasMsec)
{
    std::lock_guard lock(FLock);
    _has_msec = hasMsec;
}
