// Cutting text into records of values: lines split at delimiter characters,
// or comma-separated values with quoting. A large text is cut into pieces at
// record boundaries and the pieces are parsed on several threads; the records
// come back in the text's order, and are stored by the caller one by one.
#include "automation/sheets/USelectSheetInternal.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

// The state of a comma-separated scan at one character.
struct TCsvScan {
    bool InQuotes = false;
    bool FieldBlank = true; // nothing but blanks in the current value yet
    bool Quoted = false;    // the current value had its quotes
};

// Record starts that cut the text [0, n) into about `pieces` parts, following
// quotes for comma-separated text so no cut falls inside a quoted value.
std::vector<qsizetype> CutPoints(const QString &text, const textimport::TTextSplitter &split, int pieces)
{
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    std::vector<qsizetype> cuts{0};
    const qsizetype step = std::max<qsizetype>(1, n / pieces);
    qsizetype next = step;
    TCsvScan s;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (split.Csv) {
            if (s.InQuotes) {
                if (c == u'"') {
                    if (i + 1 < n && p[i + 1] == u'"')
                        ++i;
                    else
                        s.InQuotes = false;
                }
                continue;
            }
            if (c == u'"' && s.FieldBlank && !s.Quoted) {
                s.InQuotes = s.Quoted = true;
                s.FieldBlank = false;
                continue;
            }
            if (c == split.Delimiters.value(0, u',')) {
                s = TCsvScan();
                continue;
            }
            if (!c.isSpace())
                s.FieldBlank = false;
        }
        if (IsLineBreak(c)) {
            const qsizetype start = AfterLineBreak(p, i, n);
            i = start - 1;
            s = TCsvScan();
            if (start >= next && start < n) {
                cuts.push_back(start);
                next = start + step;
            }
        }
    }
    cuts.push_back(n);
    return cuts;
}

// One record of plain text [b, e): values at every delimiter, trimmed.
void PlainRecord(QStringView line, const QList<QChar> &delimiters, textimport::TTextRecord &rec)
{
    rec.Values.clear();
    rec.Blank = line.trimmed().isEmpty();
    qsizetype start = 0;
    const qsizetype n = line.size();
    const bool single = delimiters.size() == 1;
    const QChar d0 = delimiters.value(0);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (single ? c == d0 : delimiters.contains(c)) {
            rec.Values.push_back(line.mid(start, i - start).trimmed().toString());
            start = i + 1;
        }
    }
    rec.Values.push_back(line.mid(start).trimmed().toString());
}

void ParsePlain(QStringView text, const QList<QChar> &delimiters, std::vector<textimport::TTextRecord> &out)
{
    const qsizetype n = text.size();
    const QChar *p = text.data();
    qsizetype start = 0;
    size_t width = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (IsLineBreak(p[i])) {
            out.emplace_back();
            out.back().Values.reserve(width);
            PlainRecord(text.mid(start, i - start), delimiters, out.back());
            width = out.back().Values.size();
            start = AfterLineBreak(p, i, n);
            i = start - 1;
        }
    }
    if (start < n) {
        out.emplace_back();
        PlainRecord(text.mid(start), delimiters, out.back());
    }
}

} // namespace

std::vector<std::vector<textimport::TTextRecord>> textimport::ParseTextRecords(const QString &text,
                                                                               const TTextSplitter &split)
{
    // below about a megabyte one thread is as quick
    const int threads = text.size() < (1 << 20) ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
    const std::vector<qsizetype> cuts = threads > 1 ? CutPoints(text, split, threads) : std::vector<qsizetype>{0, text.size()};
    std::vector<std::vector<TTextRecord>> pieces(cuts.size() - 1);
    auto parse = [&](size_t k) {
        const QStringView piece = QStringView(text).mid(cuts[k], cuts[k + 1] - cuts[k]);
        if (split.Csv)
            ParseCsvRecords(piece, split.Delimiters.value(0, u','), pieces[k]);
        else
            ParsePlain(piece, split.Delimiters, pieces[k]);
    };
    if (pieces.size() == 1) {
        parse(0);
        return pieces;
    }
    // a failure in a worker (out of memory) is raised here, after all have ended
    std::vector<std::exception_ptr> failures(pieces.size());
    auto guarded = [&](size_t k) {
        try {
            parse(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (size_t k = 1; k < pieces.size(); ++k)
        workers.emplace_back(guarded, k);
    guarded(0);
    for (std::thread &t : workers)
        t.join();
    for (const std::exception_ptr &e : failures)
        if (e)
            std::rethrow_exception(e);
    return pieces;
}

void textimport::SplitLine(const QString &line, const QList<QChar> &delimiters, TTextRecord &rec)
{
    PlainRecord(line, delimiters, rec);
}
