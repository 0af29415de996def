#pragma once
// The program log: one UTF-8 text file per hour, "Log/yyyy-MM-dd-hh.txt" in
// the data folder, each new file begun with a byte-order mark. Lines are
// "hh:mm:ss", TAB, text, CR LF. Writers on any thread share one lock; a write
// never throws, whatever happens to the disk.

#include "label/settings/UGSetInstance.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class TLog : public TProcessWide<TLog> {
public:
    // The log folder "Log/" in the data folder.
    TLog();
    // The log folder "Log/" below the given folder.
    explicit TLog(const QString &path);
    ~TLog();

    // "time TAB text CR LF"; an empty text writes nothing.
    void WriteString(const QString &sTxt);
    // "time TAB text1 TAB text2 CR LF", also when both texts are empty.
    void WriteString(const QString &sTxt1, const QString &sTxt2);
    // "text CR LF".
    void WriteStringNoTime(const QString &sTxt);
    // Each text as WriteString writes it, all in one write (a request's many
    // members, say); empty texts write nothing.
    void WriteLines(const QStringList &lines);

    // The current hour's file.
    QString GetFileName() const;
    // A new picture file name in the current month's subfolder "yyyy-MM"
    // (created when missing): "BMP-yyyy-MM-dd-hhmmsszzz.bmp". Names handed out
    // never repeat: a second one in the same millisecond, or one whose file
    // already exists, gets "-1", "-2", ... before the extension.
    QString GetBmpFileName();

    // Mirrors each line (without time and line end for the two-text form, the
    // texts joined by a TAB). Called on the writing thread, under the log lock,
    // so it must not write to the log itself.
    void SetMemo(std::function<void(const QString &)> aMemo);
    // Times with milliseconds, "hh:mm:ss zzz".
    void SetHasMsec(bool hasMsec);

    const QString &LogPath() const { return _logPath; }

private:
    QString FileNameAt(const QDateTime &t) const;
    QString TimeText(const QDateTime &t) const;
    // Appends one line to the hour's file; the caller holds the lock.
    void Append(const QDateTime &t, const QString &line, const QString &memoText);
    // Appends lines (each with its line end) to the hour's file; false when
    // the file cannot be opened. The caller holds the lock.
    bool AppendBytes(const QDateTime &t, const QByteArray &lines);

    QString _logPath;
    QString _sFileName;
    std::function<void(const QString &)> _memo;
    bool _has_msec = false;
    QString FLastBmpBase;
    int FLastBmpSeq = 0;
    mutable std::mutex FLock;
};

// The program's log, or none before start-up made it.
inline TLog *GLog() { return TLog::Instance(); }
