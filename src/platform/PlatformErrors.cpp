#include "platform/PlatformErrors.h"

#include <QDebug>
#include <mutex>

namespace plat {
namespace {
std::mutex gHandlerLock;
ExceptionHandler gHandler;
} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard lock(gHandlerLock);
    gHandler = std::move(handler);
}

static void Deliver(const Exception &e) noexcept
{
    ExceptionHandler handler;
    {
        std::lock_guard lock(gHandlerLock);
        handler = gHandler;
    }
    try {
        if (handler)
            handler(e);
        else
            qWarning().noquote() << e.ClassName() << e.Message();
    } catch (...) {
        qWarning("exception handler failed");
    }
}

void HandleCurrentException() noexcept
{
    try {
        throw;
    } catch (const Exception &e) {
        Deliver(e);
    } catch (const std::exception &e) {
        Deliver(Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Deliver(Exception(QStringLiteral("Unknown error")));
    }
}

} // namespace plat
