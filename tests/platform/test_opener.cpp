// Files, folders and links go to the desktop's opener, a child process whose
// exit status tells whether anything opened them; it is reaped either way.
#include "platform/PlatformUi.h"
#include "support/TestKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(nothing)");
}

} // namespace

TEST(Opener, ItsExitStatusTellsAFailureAndNoChildStaysBehind)
{
    QTemporaryDir dir;
    const QString said = dir.filePath(QStringLiteral("said"));
    QFile(dir.filePath(QStringLiteral("manual.pdf"))).open(QIODevice::WriteOnly);
    const struct Case {
        const char *what;
        QStringList command;
        bool fails;
        bool tells; // the opener is told the file
    } cases[] = {
        {"opened", testkit::RecordingOpener(said, false), false, true},
        {"no method available", testkit::RecordingOpener(said, true), true, true},
        {"killed",
         {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$0\"; kill -9 $$"), said},
         true,
         true},
        {"not installed", {dir.filePath(QStringLiteral("no-such-opener"))}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(said);
        testkit::ScopedOpener opener(c.command);
        int failures = 0;
        // a file given by a relative path goes by its absolute one
        const QString before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        plat::OpenWithDesktop(QStringLiteral("manual.pdf"), [&] { ++failures; });
        QDir::setCurrent(before);
        ASSERT_EVENTUALLY(plat::OpenersRunning() == 0);
        // the failure is told from the event loop, once
        EXPECT_EQ(failures, 0);
        if (c.fails) {
            ASSERT_EVENTUALLY(failures > 0);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        EXPECT_EQ(testkit::ChildProcesses(), QStringList());
        if (c.tells) {
            EXPECT_EQ(ReadText(said), dir.filePath(QStringLiteral("manual.pdf")));
        }
    }
}

// A link that is no file goes to the opener as it is.
TEST(Opener, ALinkGoesAsItIs)
{
    QTemporaryDir dir;
    const QString said = dir.filePath(QStringLiteral("said"));
    testkit::ScopedOpener opener(testkit::RecordingOpener(said, false));
    bool failed = false;
    plat::OpenWithDesktop(QStringLiteral("https://example.org/a b"), [&] { failed = true; });
    ASSERT_EVENTUALLY(plat::OpenersRunning() == 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadText(said), QStringLiteral("https://example.org/a b"));
}
