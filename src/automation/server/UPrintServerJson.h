#pragma once
// The JSON of print-server requests and replies. Requests are read by a
// reader of our own that keeps the members in the order of the text and
// gives each value as text: a string its characters, any other value its
// compact JSON text as written (numbers keep their digits, whatever their
// size). Replies are written compactly with characters beyond ASCII as they
// are.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// One member of a request object, in text order; a name given twice is there
// twice.
struct TJsonMember {
    QString Name;
    QString Value;
};

// Deeper nesting than this is refused as malformed.
inline constexpr int kJsonMaxDepth = 64;

// Reads one JSON object (blanks around it allowed, nothing else). False when
// the text is no JSON object: bad syntax, nesting deeper than kJsonMaxDepth,
// an escape that makes no Unicode text (a lone surrogate), or anything after
// the object.
bool ParseJsonObject(const QString &text, std::vector<TJsonMember> &members);

// The same reading in steps, for a large object: each Read appends at most
// maxMembers members and goes on where the last one stopped. The text is
// kept by the reader.
class TJsonObjectReader
{
public:
    enum TState {
        jrMore, // members follow
        jrDone, // the object is read whole
        jrBad   // the text is no JSON object (ParseJsonObject's rules); members read may be partial
    };
    explicit TJsonObjectReader(QString text);
    ~TJsonObjectReader();
    TJsonObjectReader(const TJsonObjectReader &) = delete;
    TJsonObjectReader &operator=(const TJsonObjectReader &) = delete;

    TState Read(std::vector<TJsonMember> &members, qsizetype maxMembers);

private:
    class TReader;
    const QString FText;
    std::unique_ptr<TReader> FReader;
    TState FState = jrMore;
};

// Watches the bytes of a request as they arrive and tells when the object is
// complete: its braces and brackets balanced outside strings. Bytes are fed in
// pieces of any size; a UTF-8 byte-order mark before the object is skipped.
class TJsonObjectScanner
{
public:
    enum TState {
        jsNeedMore, // the object has not been closed yet
        jsComplete, // the object closed at End()
        jsNotObject // the first character is not "{": no more bytes will make it one
    };
    // Scans the new bytes at the end of all; all holds every byte received so far.
    TState Feed(const QByteArray &all);
    TState State() const { return FState; }
    // The number of bytes up to and including the closing brace.
    qsizetype End() const { return FEnd; }

private:
    TState FState = jsNeedMore;
    qsizetype FPos = 0;
    qsizetype FEnd = 0;
    int FDepth = 0;
    bool FStarted = false;
    bool FInString = false;
    bool FEscape = false;
};

// A JSON string literal of the text: quotes, backslashes and control
// characters escaped, characters beyond ASCII as they are (a lone surrogate,
// which UTF-8 cannot carry, as its \u escape).
QString JsonQuote(const QString &s);
