#include "label/document/UCsvText.h"

void ParseCsvRecords(QStringView text, QChar delimiter, std::vector<TTextRecord> &out, QStringList *raw)
{
    const qsizetype n = text.size();
    const QChar *p = text.data();
    TTextRecord rec;
    QString field;
    bool quoted = false, nonBlank = false, pending = false;
    qsizetype recordStart = 0;
    qsizetype plainStart = -1; // an unquoted run, copied in one piece
    auto flushPlain = [&](qsizetype end) {
        if (plainStart >= 0) {
            field += text.mid(plainStart, end - plainStart);
            plainStart = -1;
        }
    };
    auto endField = [&](qsizetype at) {
        flushPlain(at);
        rec.Values.push_back(field.trimmed());
        field.clear();
        quoted = false;
    };
    auto endRecord = [&](qsizetype at) {
        endField(at);
        rec.Blank = !nonBlank;
        const size_t width = rec.Values.size();
        out.push_back(std::move(rec));
        if (raw)
            raw->append(text.mid(recordStart, at - recordStart).toString());
        rec = TTextRecord();
        rec.Values.reserve(width); // records are as a rule as wide as the one before
        nonBlank = pending = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (IsLineBreak(c)) {
            endRecord(i);
            i = AfterLineBreak(p, i, n) - 1;
            recordStart = i + 1;
            continue;
        }
        pending = true;
        if (!nonBlank && !c.isSpace())
            nonBlank = true;
        if (c == delimiter) {
            endField(i);
        } else if (c == u'"' && !quoted && field.trimmed().isEmpty() &&
                   (plainStart < 0 || text.mid(plainStart, i - plainStart).trimmed().isEmpty())) {
            // a quoted value, blanks before it dropped: its text runs to the
            // closing quote, a doubled quote standing for one
            field.clear();
            plainStart = -1;
            quoted = true;
            qsizetype from = i + 1;
            for (;;) {
                const qsizetype q = text.indexOf(u'"', from);
                if (q < 0) { // no closing quote: the rest of the text
                    field += text.mid(from);
                    i = n - 1;
                    break;
                }
                field += text.mid(from, q - from);
                if (q + 1 < n && p[q + 1] == u'"') {
                    field += u'"';
                    from = q + 2;
                    continue;
                }
                i = q;
                break;
            }
        } else if (plainStart < 0) {
            plainStart = i;
        }
    }
    if (pending || quoted || !rec.Values.empty())
        endRecord(n);
}

QString CsvValueAt(QStringView record, QChar delimiter, qsizetype n)
{
    std::vector<TTextRecord> recs;
    ParseCsvRecords(record, delimiter, recs);
    if (recs.empty() || n < 0 || n >= qsizetype(recs.front().Values.size()))
        return QString();
    return recs.front().Values[size_t(n)];
}
