#pragma once
// The shared test kit: a pinned environment for every test program and small
// scoped helpers that pin one more thing for one test.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// Awaits what a timer or the event loop brings about, as QTRY_VERIFY does in
// a QTest: the events are processed until the condition holds, for at most
// the generous timeout, so a busy machine only makes the test take longer.
#define EXPECT_EVENTUALLY(condition)                                                                              \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, testkit::kEventuallyMs)) << #condition
#define ASSERT_EVENTUALLY(condition)                                                                              \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, testkit::kEventuallyMs)) << #condition

namespace testkit {

// How long a test awaits an event the code brings about in milliseconds.
constexpr int kEventuallyMs = 30000;

// Called once by the test main: offscreen platform, locale en_US, decimal
// point, a temporary data folder, no message boxes.
void PinEnvironment();

// The data folder of the running test program.
QString DataFolder();

// A fresh data folder for one test; the previous one comes back afterwards.
class ScopedDataFolder {
public:
    ScopedDataFolder();
    ~ScopedDataFolder();
    QString Path() const { return FDir.path() + '/'; }

private:
    QTemporaryDir FDir;
};

class ScopedClock {
public:
    explicit ScopedClock(const QDateTime &now);
    ~ScopedClock();
    void Set(const QDateTime &now) { FNow = now; }
    void Advance(qint64 msecs) { FNow = FNow.addMSecs(msecs); }

private:
    QDateTime FNow;
};

class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(QChar c);
    ~ScopedDecimalSeparator();
};

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &locale);
    ~ScopedLocale();
};

// Answers message boxes with a fixed answer and records their texts.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(int answer = 1);
    ~ScopedMessageBoxes();
    QStringList Texts;
    int Answer;
};

// Records the messages of the exceptions that reach the application-wide
// handler (a command's failure shown to the user).
class ScopedExceptions {
public:
    ScopedExceptions();
    ~ScopedExceptions();
    QStringList Seen;
};

// Files and links go to the desktop's opener for one test, run as this
// command line (the program and its first arguments; the file follows),
// instead of the handler that takes everything as opened.
class ScopedOpener {
public:
    explicit ScopedOpener(const QStringList &command);
    ~ScopedOpener();
};

// An opener command that writes what it is given into the file said, and
// then fails as xdg-open does without an application for the type ("no
// method available" on its standard error, status 3) when fails is set.
QStringList RecordingOpener(const QString &said, bool fails);

// The processes whose parent is the test program, as "pid state (name)"
// (a zombie has the state Z): none once every child has been reaped.
QStringList ChildProcesses();

} // namespace testkit
