#pragma once
// The one exception type of the program: its message is the text shown to the
// user. Subclasses exist only where a handler tells failures apart by class
// name, as the application-wide handler does.

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }
    virtual const char *ClassName() const noexcept { return "Exception"; }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define BARLABEL_EXCEPTION_CLASS(Name)                                          \
    class Name : public Exception {                                             \
    public:                                                                     \
        using Exception::Exception;                                             \
        const char *ClassName() const noexcept override { return #Name; }      \
    };

// A text that is no number, date or time where one is required.
BARLABEL_EXCEPTION_CLASS(EConvertError)
// A file that cannot be opened, read or written.
BARLABEL_EXCEPTION_CLASS(EFOpenError)
// A desktop-integration entry (autostart, file association) that cannot be written.
BARLABEL_EXCEPTION_CLASS(ERegistryError)
// A network failure of the print server or its probe.
BARLABEL_EXCEPTION_CLASS(ESocketError)
// A serial port that cannot be opened or read.
BARLABEL_EXCEPTION_CLASS(ESerialError)
// A database failure.
BARLABEL_EXCEPTION_CLASS(EDatabaseError)

namespace plat {

// Receives every exception that reaches the edge of an event handler.
using ExceptionHandler = std::function<void(const Exception &)>;
void SetExceptionHandler(ExceptionHandler handler);

// Hands the exception currently being handled to the handler; exceptions that
// are not ours are wrapped so their text reaches the user too.
void HandleCurrentException() noexcept;

// Runs f and keeps any exception from crossing the event loop.
template <class F> void Guard(F &&f) noexcept
{
    try {
        f();
    } catch (...) {
        HandleCurrentException();
    }
}

} // namespace plat
