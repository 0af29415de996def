#pragma once
// The signals that ask a program to end (SIGTERM from a session's end or a
// service manager, SIGINT from a terminal, SIGHUP from a closed terminal)
// turned into a call on the main thread: the handler only writes the signal's
// number into a pipe, whose reading end a socket notifier watches, so the
// program ends through its own event loop and nothing but write() runs inside
// the handler.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace plat {

class TTerminationSignals : public QObject
{
public:
    // onSignal runs on the thread that built the watcher, once per wake-up
    // of its event loop, with the last signal received. A signal arriving
    // before an event loop runs waits in the pipe until one does. One
    // watcher at a time; its end gives the signals back to their former
    // handlers (unless KeepCaughtAfterEnd). Where no pipe can be made the
    // signals keep their former handlers (a warning says so).
    explicit TTerminationSignals(std::function<void(int signo)> onSignal, QObject *parent = nullptr);
    ~TTerminationSignals() override;

    // Signals received so far.
    int Received() const { return FReceived; }

    // The watcher's end then keeps the signals caught until the process
    // exits, instead of giving them back: what the program still ends after
    // its watcher (windows, data stores, the application object) is not cut
    // short by a further signal. The pipe stays open and unread (a full pipe
    // drops the byte), so the handler never writes to a closed descriptor. A
    // program started from this one gets the default dispositions as usual.
    void KeepCaughtAfterEnd() { FKeepCaught = true; }

private:
    void OnReadable();

    std::function<void(int)> FOnSignal;
    int FRead = -1;
    int FWrite = -1;
    std::unique_ptr<QSocketNotifier> FNote;
    int FReceived = 0;
    bool FKeepCaught = false;
};

} // namespace plat
