/*
 * Checks TLog, which appends time-stamped lines to one file per hour in a Log folder under the
 * data folder or a given folder. Each file begins with kBom once, and every line ends in CR LF. A
 * ScopedClock fixes the time, so file names and stamps can be predicted exactly. The tests also
 * cover optional milliseconds, a mirror callback that receives the text without its stamp,
 * concurrent writers, failures that must not throw, a removed folder and unique picture names in a
 * per-month folder.
 */
#include "label/settings/ULog.h"
#include "platform/Platform.h"
#include "support/TestKit.h"
#include "label/settings/test_gset_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// These are the UTF-8 byte order mark bytes; each log file must start with them exactly once.
const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

TEST(Log, LineFormsGoToTheHoursFileBegunWithAByteOrderMark)
{
    testkit::ScopedDataFolder folder;
    // The clock starts 750 ms before the hour, so one Advance crosses into the next hour's file.
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 59, 59, 250)));
    TLog log;
    // Without an argument, TLog roots its Log folder in the data folder.
    EXPECT_EQ(log.LogPath(), folder.Path() + "Log/");
    const QString first = folder.Path() + "Log/2026-03-05-10.txt";
    // The name is built from the clock's date and hour: 2026-03-05 at hour 10 gives
    // "2026-03-05-10.txt".
    EXPECT_EQ(log.GetFileName(), first);

    log.WriteString(QString());
    EXPECT_FALSE(QFile::exists(first)); // an empty text writes nothing, not even the file
    log.WriteString(QStringLiteral("打印开始"));
    // The two-part form puts a tab between the parts after the stamp; WriteStringNoTime writes the
    // text with no stamp or tab.
    log.WriteString(QStringLiteral("a"), QStringLiteral("b"));
    log.WriteStringNoTime(QStringLiteral("plain"));
    // Milliseconds are off by default, so 10:59:59.250 is stamped as "10:59:59".
    EXPECT_EQ(ReadAll(first), kBom + "10:59:59\t" + QStringLiteral("打印开始").toUtf8() +
                                  "\r\n10:59:59\ta\tb\r\nplain\r\n");

    clock.Advance(750); // 11:00:00.000
    // Unlike the single empty string, two empty parts still write a line: the stamp and two tabs,
    // which also creates the new hour's file.
    log.WriteString(QString(), QString());
    const QString second = folder.Path() + "Log/2026-03-05-11.txt";
    EXPECT_EQ(ReadAll(second), kBom + "11:00:00\t\t\r\n");
    // The earlier file stays as it was, and exactly two files exist.
    EXPECT_EQ(QDir(log.LogPath()).entryList(QDir::Files), QStringList({"2026-03-05-10.txt", "2026-03-05-11.txt"}));
}

TEST(Log, MillisecondsAndTheMirror)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 67)));
    // A given folder gets its own Log subfolder.
    TLog log(folder.Path() + "sub");
    EXPECT_EQ(log.GetFileName(), folder.Path() + "sub/Log/2026-01-02-03.txt");
    QStringList mirrored;
    // The mirror gets each text without its stamp; the two-part form arrives as "y\tz".
    log.SetMemo([&](const QString &s) { mirrored << s; });
    // Milliseconds follow the seconds after a space, padded to three digits: 67 gives "067".
    log.SetHasMsec(true);
    log.WriteString(QStringLiteral("x"));
    log.WriteString(QStringLiteral("y"), QStringLiteral("z"));
    EXPECT_EQ(ReadAll(log.GetFileName()), kBom + "03:04:05 067\tx\r\n03:04:05 067\ty\tz\r\n");
    EXPECT_EQ(mirrored, QStringList({"x", "y\tz"}));
}

TEST(Log, ManyThreadsWriteWholeLines)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0)));
    TLog log;
    // Eight threads each write 300 lines, alternating the one-part and two-part forms, all into
    // the same hour's file.
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                // Each line carries its thread and line number plus 40 copies of the letter 'a'+t.
                // Bytes from two writers mixed inside one line would break the run of letters.
                const QString text = QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QChar('a' + t));
                if (i % 2)
                    log.WriteString(text);
                else
                    log.WriteString(text, QStringLiteral("second"));
            }
        });
    for (std::thread &t : threads)
        t.join();

    QByteArray all = ReadAll(log.GetFileName());
    ASSERT_TRUE(all.startsWith(kBom));
    all.remove(0, kBom.size());
    // Several threads race to create the file, yet the mark appears only at its start.
    EXPECT_FALSE(all.contains(kBom)); // the mark only once, at the start
    ASSERT_TRUE(all.endsWith("\r\n"));
    // chopped(2) drops the final CR LF, so split yields no trailing empty entry.
    const QStringList lines = QString::fromUtf8(all.chopped(2)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), kThreads * kLines);
    static const QRegularExpression whole(
        QStringLiteral("^08:00:00\\tthread (\\d) line (\\d+) ([a-h])\\3{39}(\\tsecond)?$"));
    QSet<QString> seen;
    for (const QString &line : lines) {
        const auto m = whole.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // The letter must belong to the line's own thread: 'c' minus 'a' is 2 for thread 2.
        EXPECT_EQ(m.captured(3).at(0).unicode() - 'a', m.captured(1).toInt()) << line.toStdString();
        seen.insert(m.captured(1) + '/' + m.captured(2));
    }
    // Each thread/line pair is seen once, 8 × 300 = 2400, so no line was lost or doubled.
    EXPECT_EQ(seen.size(), kThreads * kLines);
}

TEST(Log, AWriteNeverThrows)
{
    testkit::ScopedDataFolder folder;
    // A plain file where the log folder should be: nothing can be written.
    QFile blocker(folder.Path() + "blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Log/ cannot be created under a plain file, so every write below fails inside TLog.
    TLog log(folder.Path() + "blocked");
    EXPECT_NO_THROW(log.WriteString(QStringLiteral("x")));
    EXPECT_NO_THROW(log.WriteString(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_NO_THROW(log.WriteStringNoTime(QStringLiteral("x")));

    TLog good;
    // A mirror that throws must not stop the file write or escape WriteString.
    good.SetMemo([](const QString &) { throw std::runtime_error("mirror gone"); });
    EXPECT_NO_THROW(good.WriteString(QStringLiteral("still written")));
    EXPECT_TRUE(ReadAll(good.GetFileName()).contains("still written"));
}

TEST(Log, TheLogFolderComesBackWhenRemoved)
{
    testkit::ScopedDataFolder folder;
    TLog log;
    // The folder is removed after construction; the next write creates it again.
    QDir(log.LogPath()).removeRecursively();
    log.WriteString(QStringLiteral("again"));
    EXPECT_TRUE(ReadAll(log.GetFileName()).endsWith("\tagain\r\n"));
}

TEST(Log, PictureNamesNeverRepeat)
{
    testkit::ScopedDataFolder folder;
    testkit::ScopedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 9, 8, 7)));
    TLog log;
    // Pictures go to a per-month folder inside Log.
    const QString month = folder.Path() + "Log/2026-03/";
    // The stamp is hours, minutes, seconds and three-digit milliseconds: 10:09:08.007 gives
    // "100908007".
    const QString base = month + "BMP-2026-03-05-100908007";
    EXPECT_EQ(log.GetBmpFileName(), base + ".bmp");
    // Asking for a name already creates the month folder.
    EXPECT_TRUE(QFileInfo(month).isDir());
    // Same millisecond, the first picture not yet written: a new name all the same.
    EXPECT_EQ(log.GetBmpFileName(), base + "-1.bmp");

    clock.Advance(1);
    // A file already on disk at the next stamp makes the name take "-1", even though that name was
    // never handed out before.
    const QString taken = month + "BMP-2026-03-05-100908008.bmp";
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(log.GetBmpFileName(), month + "BMP-2026-03-05-100908008-1.bmp");

    clock.Advance(1);
    // At a stamp that is neither on disk nor handed out, the plain name returns.
    EXPECT_EQ(log.GetBmpFileName(), month + "BMP-2026-03-05-100908009.bmp");
}
