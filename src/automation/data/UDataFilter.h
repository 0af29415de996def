#pragma once
// The data window's filter: conditions on the fields of the data table,
// joined by "and" or "or", tested against a row of any row cursor, shown as a
// sentence, and kept with the label as a small byte stream (the label stores
// it as hexadecimal text).
//
// The stream: "BLF" 0x01 (version), the join (0 and, 1 or), the number of
// conditions (16-bit), then per condition its operator (8-bit), the field
// name and the value, each a 16-bit byte count and UTF-8 bytes. Integers are
// big-endian. A stream that is cut, longer, of another version, or names an
// operator or field that does not exist is refused whole.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TDataCursor;

// Operators, in the order of the operator list of the filter bar; the stream
// stores the ordinal, so new ones go at the end.
enum class TFilterOp : quint8 {
    Contains,
    NotContains,
    Equal,
    NotEqual,
    BeginsWith,
    EndsWith,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Blank,
    NotBlank,
};
inline constexpr int kFilterOpCount = int(TFilterOp::NotBlank) + 1;

// Whether the operator compares with a value (Blank and NotBlank do not).
bool FilterOpTakesValue(TFilterOp op);

struct TFilterCond {
    QString Field; // a field name of the data table
    TFilterOp Op = TFilterOp::Contains;
    QString Value;
    bool operator==(const TFilterCond &) const = default;
};

class TDataFilter {
public:
    bool IsEmpty() const { return Conds.isEmpty(); }
    void Clear() { Conds.clear(); }

    // Whether row passes (see TDataFilterMatcher).
    bool Accepts(const TDataCursor &rows, int row) const;

    // The filter as a sentence: labels gives each field's caption, ops the
    // operator words, joinWords the words "and" and "or".
    QString Text(const std::function<QString(const QString &field)> &labels, const QStringList &ops,
                 const QStringList &joinWords) const;

    QByteArray Save() const;
    // The filter of a stream, or none when the stream is damaged or names a
    // field not in fieldNames (compared without regard to case).
    static std::optional<TDataFilter> Load(const QByteArray &bytes, const QStringList &fieldNames);

    // Upper-case hexadecimal text of the stream; empty for an empty filter.
    QString ToHex() const;
    // The filter of hexadecimal text: none when the text is not an even number
    // of hexadecimal digits or its stream is refused; an empty text gives an
    // empty filter.
    static std::optional<TDataFilter> FromHex(const QString &hex, const QStringList &fieldNames);

    bool operator==(const TDataFilter &) const = default;

    bool Or = false;
    QList<TFilterCond> Conds;
};

// A filter made ready for one cursor: field indices found, values folded and
// parsed once, so testing a row costs a few comparisons.
//
// A row passes when every condition holds (and) or one of them does (or); an
// empty filter passes every row. A condition on a field the cursor lacks
// fails. Texts compare without regard to case; Less ... GreaterEqual compare
// as numbers when the condition's value is a number (a cell that is none then
// fails), else as texts; a null value is the empty text, or 0 in an integer
// field compared with a number.
class TDataFilterMatcher {
public:
    TDataFilterMatcher() = default;
    TDataFilterMatcher(const TDataFilter &filter, const TDataCursor &rows);
    bool IsEmpty() const { return FConds.empty(); }
    bool Accepts(int row) const;

private:
    struct TCond {
        int Field = -1;
        TFilterOp Op = TFilterOp::Contains;
        QString Folded;
        bool IsNumber = false;
        double Number = 0;
        bool NullIsZero = false; // an integer field: null compares as 0
    };
    bool Holds(const TCond &c, int row) const;

    const TDataCursor *FRows = nullptr;
    bool FOr = false;
    std::vector<TCond> FConds;
};
