#include "platform/PlatformSignals.h"

#include "platform/PlatformErrors.h"

#include <QtGlobal>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// The pipe's writing end for the handler; -1 while no watcher lives.
std::atomic<int> gWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the descriptor without a lock");
struct sigaction gFormer[kSignalCount];

extern "C" void OnTerminationSignal(int signo)
{
    // write() and errno only: both are safe in a signal handler
    const int savedErrno = errno;
    const int fd = gWriteFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(signo);
        // a full pipe already holds a wake-up: the byte may be dropped
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), FOnSignal(std::move(onSignal))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // the signals keep their former handlers: the program still runs
        qWarning("termination signals not watched: %s", strerror(errno));
        return;
    }
    FRead = fds[0];
    FWrite = fds[1];
    FNote = std::make_unique<QSocketNotifier>(FRead, QSocketNotifier::Read);
    connect(FNote.get(), &QSocketNotifier::activated, this, [this] { Guard([this] { OnReadable(); }); });
    gWriteFd.store(FWrite);
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &sa, &gFormer[i]);
}

TTerminationSignals::~TTerminationSignals()
{
    if (FRead < 0)
        return;
    FNote.reset();
    // Kept caught, the handler writes into the pipe until the process exits.
    if (FKeepCaught)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &gFormer[i], nullptr);
    gWriteFd.store(-1);
    ::close(FRead);
    ::close(FWrite);
}

void TTerminationSignals::OnReadable()
{
    int last = 0;
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(FRead, buf, sizeof buf);
        if (n > 0) {
            FReceived += int(n);
            last = buf[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (last && FOnSignal)
        FOnSignal(last);
}

} // namespace plat
