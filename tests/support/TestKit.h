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

} // namespace testkit
