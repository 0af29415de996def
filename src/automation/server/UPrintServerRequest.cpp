/*
 * Handles one print-server request in steps: it decodes the bytes as UTF-8, reads the JSON object
 * in pieces, logs the members, keeps the last member of each acting name, then for each name in
 * FILE_NAME (split at ";") resolves, loads and holds the label file, applies the members, prints
 * the labels and saves the file. TPrintServerJob is a phase machine: Run calls Step until the job
 * is done or the time slice runs out, and each Step does one bounded piece of the current phase.
 * TPrintServerHandler holds what jobs share: the texts, the log function, the printer, and the
 * FLabels and FMembersWalked totals. Any exception in a step becomes an "NG," reply through End,
 * which releases every resource and the lock; Stop ends a job early and still saves counters of
 * labels already drawn.
 */
#include "automation/server/UPrintServerRequest.h"

#include "automation/kit/UMainLink.h"
#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"
#include "label/print/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <optional>

namespace
{

// Member names the handler acts on; P_, SN_GET_ and SN_SET_ are prefixes, and the rest of the
// member name is the parameter or SN name.
const QString kFileName = QStringLiteral("FILE_NAME");
const QString kParaGet = QStringLiteral("PARA_GET");
const QString kParaPrefix = QStringLiteral("P_");
const QString kSNGetPrefix = QStringLiteral("SN_GET_");
const QString kSNSetPrefix = QStringLiteral("SN_SET_");
const QString kPrinterName = QStringLiteral("PRINTER_NAME");
const QString kPrintRepeat = QStringLiteral("PRINT_REPEAT");
const QString kPrintCount = QStringLiteral("PRINT_COUNT");
const QString kPrinterNotFound = QStringLiteral("Printer not found!");

// Blanks and control characters (and a byte-order mark) off both ends.
QString TrimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s.at(b).unicode() <= 0x20 || s.at(b).unicode() == 0xFEFF))
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// The request as text; false when its bytes are no UTF-8.
bool DecodeUtf8(const QByteArray &bytes, QString &text)
{
    // The whole request is decoded in one call with no state kept for a later one; any byte
    // sequence that is no UTF-8 sets hasError, which Begin turns into a format error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// ---- texts ---------------------------------------------------------------------------

void TPrintServerTexts::UpdateMsg()
{
    // A default-constructed instance gives the built-in text of each field; the table maps each
    // key in the language section to its field, so a new text needs only one row here.
    static const TPrintServerTexts builtIn;
    static const struct {
        const char *key;
        QString TPrintServerTexts::*field;
    } kKeys[] = {
        {"sMsgPort1000", &TPrintServerTexts::sMsgPort1000},
        {"sMsgSNCannotEmpty", &TPrintServerTexts::sMsgSNCannotEmpty},
        {"sMsgSNError", &TPrintServerTexts::sMsgSNError},
        {"sMsgSNOver", &TPrintServerTexts::sMsgSNOver},
        {"sMsgSNTooLong", &TPrintServerTexts::sMsgSNTooLong},
        {"sMsgFile", &TPrintServerTexts::sMsgFile},
        {"sMsgNotExist", &TPrintServerTexts::sMsgNotExist},
        {"sMsgSN", &TPrintServerTexts::sMsgSN},
        {"sMsgClient", &TPrintServerTexts::sMsgClient},
        {"sMsgConnected", &TPrintServerTexts::sMsgConnected},
        {"sMsgDisConnected", &TPrintServerTexts::sMsgDisConnected},
        {"sMsgRecv", &TPrintServerTexts::sMsgRecv},
        {"sMsgFormatError", &TPrintServerTexts::sMsgFormatError},
        {"sMsgFileNameEmpty", &TPrintServerTexts::sMsgFileNameEmpty},
        {"sMsgStartPrint", &TPrintServerTexts::sMsgStartPrint},
        {"sMsgPrintCompleted", &TPrintServerTexts::sMsgPrintCompleted},
        {"sMsgNotLabelFile", &TPrintServerTexts::sMsgNotLabelFile},
        {"sMsgRequestTooLarge", &TPrintServerTexts::sMsgRequestTooLarge},
        {"sMsgTooManyClients", &TPrintServerTexts::sMsgTooManyClients},
        {"sMsgPrintCountRange", &TPrintServerTexts::sMsgPrintCountRange},
        {"sMsgPrintRepeatRange", &TPrintServerTexts::sMsgPrintRepeatRange},
        {"sMsgSizeTooLarge", &TPrintServerTexts::sMsgSizeTooLarge},
        {"sMsgRefused", &TPrintServerTexts::sMsgRefused},
        {"sMsgNotLabel", &TPrintServerTexts::sMsgNotLabel},
        {"sMsgBadClientAddress", &TPrintServerTexts::sMsgBadClientAddress},
        {"sMsgPort65535", &TPrintServerTexts::sMsgPort65535},
        {"sMsgTooManyLabels", &TPrintServerTexts::sMsgTooManyLabels},
        {"sMsgStopped", &TPrintServerTexts::sMsgStopped},
        {"sMsgPrintedNotSaved", &TPrintServerTexts::sMsgPrintedNotSaved},
        {"sMsgLabelFileBusy", &TPrintServerTexts::sMsgLabelFileBusy},
    };
    // Each field takes the language text for its key, or its built-in text when the section has
    // none.
    const TLangSection section("FmPrintServer");
    for (const auto &k : kKeys)
        this->*k.field = section.Text(k.key, builtIn.*k.field);
}

// Every reply starts with "OK," or "NG," followed by the text.
QString ReplyOK(const QString &s)
{
    return QStringLiteral("OK,") + s;
}
QString ReplyNG(const QString &s)
{
    return QStringLiteral("NG,") + s;
}

// ---- CheckSNValue --------------------------------------------------------------------

void CheckSNValue(const TLabelSN &aLabelSN, const QString &ValueCur, const TPrintServerTexts &texts)
{
    // Checks run in this order: empty value, each character in the alphabet, the range when the
    // counter steps, then the length.
    const QString alphabet = aLabelSN.Alphabet();
    if (ValueCur.isEmpty())
        throw Exception(texts.sMsgSNCannotEmpty);
    for (QChar c : ValueCur)
        if (!alphabet.contains(c))
            throw Exception(texts.sMsgSNError);
    if (aLabelSN.ValueStep != 0) {
        // by the digits of the alphabet, so a custom alphabet in its own order
        // and values of any length compare as the counter counts; a bound
        // that is no value of the alphabet admits nothing
        int toLast = 0, toFirst = 0;
        try {
            toLast = CompareSNDigits(ValueCur, aLabelSN.ValueLast, alphabet);
            toFirst = CompareSNDigits(ValueCur, aLabelSN.ValueFirst, alphabet);
        } catch (const Exception &) {
            throw Exception(texts.sMsgSNOver);
        }
        // For a falling counter the first value is the top bound: with step -1, first "9" and last
        // "1", value "5" passes, and "0" (below last) fails as over.
        if (aLabelSN.ValueStep > 0 ? (toLast > 0 || toFirst < 0) : (toLast < 0 || toFirst > 0))
            throw Exception(texts.sMsgSNOver);
    }
    // A value inside the range but longer than SNLen still fails.
    if (ValueCur.size() > aLabelSN.SNLen)
        throw Exception(texts.sMsgSNTooLong);
}

// ---- the handler ---------------------------------------------------------------------

TPrintServerHandler::TPrintServerHandler(const TPrintServerTexts &texts, TLogFn log)
    : FTexts(texts), FLog(std::move(log))
{
}

TPrintServerHandler::~TPrintServerHandler() = default;

// Sends one line as a one-line list; does nothing without a log function.
void TPrintServerHandler::Log(const QString &s) const
{
    if (FLog)
        FLog(QStringList{s});
}

// Created on first use and kept for the handler's life, so every job of this handler prints with
// the same printer object.
TPrinter &TPrintServerHandler::JobPrinter()
{
    if (!FPrinter)
        FPrinter = std::make_unique<TPrinter>();
    return *FPrinter;
}

// Runs the whole request at once in slices of kSvrSliceMs; Run returns true once the job has its
// reply.
TServerReply TPrintServerHandler::Serve(const QByteArray &request, const QString &clientIp)
{
    TPrintServerJob job(*this, request, clientIp);
    while (!job.Run(kSvrSliceMs)) {
    }
    return job.Reply();
}

// A non-empty path-item name equal to the name gives that item's path; any other name must end in
// ".mpt" (any case) and is used as the path. The file must exist as a regular file.
QString TPrintServerHandler::ResolveFile(const QString &name, const QString &fileMember) const
{
    QString file = name;
    bool shortName = false;
    if (const TGSET *set = GSet())
        for (const TPathItem &item : set->PathItems)
            if (!item.Name.isEmpty() && item.Name == name) {
                file = item.Path;
                shortName = true;
                break;
            }
    // only the user's own short names and label files: nothing else is read or written
    if (!shortName && !name.endsWith(QLatin1String(".mpt"), Qt::CaseInsensitive))
        throw Exception(FTexts.sMsgFile + ' ' + name + ' ' + FTexts.sMsgNotLabelFile);
    // The message gives the whole FILE_NAME member, not just this one name.
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("%1 %2 %3").arg(FTexts.sMsgFile, fileMember, FTexts.sMsgNotExist));
    return file;
}

void TPrintServerHandler::LoadLabel(TLabelPrint &doc, const QString &file) const
{
    // The bytes are read once and used both for the root check and for loading.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(file, f.errorString()));
    // a file that is no label would load as an empty label and be saved over
    pugi::xml_document xml;
    ParseXml(xml, data);
    const pugi::xml_node root = xml.document_element();
    // The root element must have exactly the name spelled here, or the file is refused before
    // anything loads.
    if (!root || std::strcmp(root.name(), "LablePrint") != 0)
        throw Exception(FTexts.sMsgFile + ' ' + file + ' ' + FTexts.sMsgNotLabel);
    doc.LoadFromStream(data);
}

void TPrintServerHandler::SaveLabel(TLabelPrint &doc, const QString &file) const
{
    // The path is made absolute and cleaned before the notice.
    doc.SaveToFile(file);
    // a designer holding this label open must not save over what changed
    if (TMainLink *link = MainLink())
        link->LabelFileChangedOutside(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

// Returns the first SN of the label with this name; otherwise throws "<sMsgSN> "name"
// <sMsgNotExist>!".
TLabelSN *TPrintServerHandler::FindSN(TLabelPrint &doc, const QString &name) const
{
    for (const auto &sn : doc.SNs())
        if (sn->Name == name)
            return sn.get();
    throw Exception(FTexts.sMsgSN + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                    FTexts.sMsgNotExist + '!');
}

// Only the four size members reach here, so any name but the first three sets the label height.
// Example: "50.5" with separator "," becomes "50,5" and sets 50.5 mm.
void TPrintServerHandler::ApplySize(TLabelPrint &doc, const TJsonMember &m) const
{
    // the user's decimal separator, and the point JSON numbers always use
    QString t = m.Value;
    const QChar sep = plat::DecimalSeparator();
    if (sep != u'.')
        t.replace(u'.', sep);
    bool isNumber = false;
    // A value that does not read as a number leaves isNumber false and the member is skipped.
    const double mm = StrToFloatDef(t, 0, &isNumber);
    if (!isNumber)
        return; // no number counts as 0: ignored
    if (mm > kSvrMaxSizeMm)
        throw Exception(m.Name + ':' + FTexts.sMsgSizeTooLarge);
    const Length v = StrToLength(t);
    // A length up to 2 mm is ignored, not applied.
    if (v <= 2 * kLengthPerMm)
        return;
    if (m.Name == QLatin1String("PAPER_WIDTH"))
        doc.SetPaperWidth(v);
    else if (m.Name == QLatin1String("PAPER_HEIGHT"))
        doc.SetPaperHeight(v);
    else if (m.Name == QLatin1String("LABEL_WIDTH"))
        doc.SetWidth(v);
    else
        doc.SetHeight(v);
}

// "3" gives 3; "abc" or "2.5" give 1; "0" or "-2" throw rangeMsg; "99999999999999999999" fails
// StrToInt64 but matches the pattern, so it throws as well.
int TPrintServerHandler::ReadCount(const TJsonMember &m, int max, const QString &rangeMsg) const
{
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const int64_t v = StrToInt64(m.Value, &ok);
    if (!ok && !kDecimal.match(m.Value).hasMatch())
        return 1; // no integer: one
    // an integer too long for 64 bits is out of range as well
    if (!ok || v < 1 || v > max)
        throw Exception(rangeMsg);
    return int(v);
}

// The "not found" text is a fixed constant, not one of the language texts.
void TPrintServerHandler::CheckPrinter(const TLabelPrint &doc) const
{
    // by the name alone, also for a label set to the default printer
    if (!Printer().SelectPrinter(doc.PrinterName()))
        throw Exception(kPrinterNotFound);
}

// ---- one request in steps -------------------------------------------------------------

namespace
{

bool IsSizeMember(const QString &name)
{
    return name == QLatin1String("PAPER_WIDTH") || name == QLatin1String("PAPER_HEIGHT") ||
           name == QLatin1String("LABEL_WIDTH") || name == QLatin1String("LABEL_HEIGHT");
}

// The members that answer the request before anything prints.
bool IsAnswerMember(const QString &name)
{
    // Any of these ends the job with a reply taken from the first file, so nothing prints.
    return name == kParaGet || name.startsWith(kSNGetPrefix) || name.startsWith(kSNSetPrefix);
}

// Whether a member does anything to a file.
bool ActsOnFile(const QString &name)
{
    // Other members, FILE_NAME among them, are only logged.
    return name.startsWith(kParaPrefix) || IsAnswerMember(name) || name == kPrinterName || IsSizeMember(name) ||
           name == kPrintRepeat || name == kPrintCount;
}

// The text of the failure of f as the reply gives it; none when f succeeds.
template <class F> std::optional<QString> FailureText(F &&f)
{
    // bad_alloc is caught before std::exception so it gets its own text; any other throw gives
    // "Unknown error".
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return std::nullopt;
}

// Members one step reads, logs (the log view takes them in one go) or
// applies to a file.
constexpr qsizetype kParseMembersPerStep = 2048;
// These bounds keep each Step short so Run can return at the end of its slice.
constexpr qsizetype kLogMembersPerStep = 512;
constexpr qsizetype kApplyMembersPerStep = 256;

} // namespace

TPrintServerJob::TPrintServerJob(TPrintServerHandler &handler, const QByteArray &request, const QString &clientIp)
    : H(handler), FTexts(handler.Texts()), FRequest(request), FIp(clientIp)
{
}

// A job destroyed before its reply is stopped, so drawn labels still have their counters saved.
TPrintServerJob::~TPrintServerJob()
{
    Stop();
}

// The do-while makes at least one Step per call, even when msecs is 0; the printer scope covers
// every step of the slice.
bool TPrintServerJob::Run(int msecs)
{
    if (FDone)
        return true;
    // the request prints with the server's own printer
    const TPrinterScope printer(H.JobPrinter());
    QElapsedTimer t;
    t.start();
    do
        Step();
    while (!FDone && !t.hasExpired(msecs));
    return FDone;
}

// Phases go read, parse, log, plan, then file, apply, labels and save for each name; a failing
// step ends the job with its text as an "NG," reply.
void TPrintServerJob::Step()
{
    bool printed = false;
    const std::optional<QString> failure = FailureText([&] {
        switch (FPhase) {
        case phRead:
            Begin();
            break;
        case phParse:
            Parse();
            break;
        case phLog:
            LogMembers();
            break;
        case phPlan:
            Plan();
            break;
        case phFile:
            if (FIndex < FNames.size())
                OpenFile();
            else
                End(ReplyOK(FTexts.sMsgPrintCompleted), true);
            break;
        case phApply:
            ApplyMembers();
            break;
        case phLabels: {
            // The labels placed by this Next are added to the job's count and to the handler's
            // total.
            const int64_t before = FRun->Placed();
            const bool more = FRun->Next();
            FPrinted += FRun->Placed() - before;
            H.FLabels += FRun->Placed() - before;
            if (!more) {
                FRun.reset();
                FPhase = phSave;
            }
            break;
        }
        case phSave:
            // Set before saving, so a failing save reports that labels went out unsaved.
            printed = true;
            SaveFile();
            ++FIndex;
            FPhase = phFile;
            break;
        }
    });
    if (!failure || FDone)
        return;
    // the labels went out but their counters stay where they were: a client
    // must not print them again
    End(ReplyNG(printed ? FTexts.sMsgPrintedNotSaved + *failure : *failure), true);
}

void TPrintServerJob::Begin()
{
    // The lock is held until End releases it.
    H.Log(QStringLiteral("idServerExecute start--------------------"));
    if (TGSET *set = GSet())
        FLock = std::unique_lock(set->PrintServerLock());
    QString text;
    const bool utf8 = DecodeUtf8(FRequest, text);
    // The bytes are no longer needed once decoded.
    FRequest.clear();
    text = TrimControl(text);
    H.Log(FTexts.sMsgRecv + FIp + ':' + text);
    // A quick check only; the reader still refuses anything that is no JSON object.
    if (!utf8 || !text.startsWith(u'{') || !text.endsWith(u'}'))
        return End(ReplyNG(FTexts.sMsgFormatError), false);
    FReader = std::make_unique<TJsonObjectReader>(std::move(text));
    FPhase = phParse;
}

void TPrintServerJob::Parse()
{
    // FFileAt ends at the last FILE_NAME; FLast maps each acting name to its last index.
    const qsizetype from = qsizetype(FMembers.size());
    const TJsonObjectReader::TState state = FReader->Read(FMembers, kParseMembersPerStep);
    if (state == TJsonObjectReader::jrBad)
        return End(ReplyNG(FTexts.sMsgFormatError), false);
    // a name given twice counts with its last value
    for (qsizetype i = from; i < qsizetype(FMembers.size()); ++i) {
        const TJsonMember &m = FMembers[size_t(i)];
        if (m.Name == kFileName)
            FFileAt = i;
        if (ActsOnFile(m.Name))
            FLast.insert(m.Name, i);
    }
    if (state == TJsonObjectReader::jrMore)
        return;
    FReader.reset();
    // No FILE_NAME member at all; a FILE_NAME with empty text passes and gives no names.
    if (FFileAt < 0)
        return End(ReplyNG(FTexts.sMsgFileNameEmpty), false);
    FFileMember = FMembers[size_t(FFileAt)].Value;
    FPhase = phLog;
}

void TPrintServerJob::LogMembers()
{
    // the members once for the whole request, whatever the number of files
    const qsizetype to = std::min(qsizetype(FMembers.size()), FNext + kLogMembersPerStep);
    QStringList lines;
    lines.reserve(to - FNext);
    for (; FNext < to; ++FNext) {
        const TJsonMember &m = FMembers[size_t(FNext)];
        lines << m.Name + ':' + m.Value;
        ++H.FMembersWalked;
        if (ActsOnFile(m.Name) && FLast.value(m.Name) == FNext) {
            FActions.push_back(&m);
            FAnswers = FAnswers || IsAnswerMember(m.Name);
        }
    }
    if (H.FLog && !lines.isEmpty())
        H.FLog(lines);
    if (FNext < qsizetype(FMembers.size()))
        return;
    // FNext is set to 0 here and OpenFile sets it to 0 again before ApplyMembers walks FActions
    // with it.
    FLast.clear();
    FNext = 0;
    FPhase = phPlan;
}

void TPrintServerJob::Plan()
{
    // path items edited since the last request apply
    if (TGSET *set = GSet())
        set->ReadSetting();
    // "a.mpt;b.mpt;" gives two names; "a.mpt;;b.mpt" keeps an empty middle name, which ResolveFile
    // then refuses.
    FNames = FFileMember.split(u';');
    if (!FNames.isEmpty() && FNames.last().isEmpty())
        FNames.removeLast(); // a ";" at the end adds no name; the empty text gives none
    FPhase = phFile;
    // the labels of the whole request are bounded before any prints (a count
    // out of its range fails the first file with its own message, where the
    // member is applied, before anything prints as well)
    bool inRange = true;
    // Example: 3 names with PRINT_COUNT 10 and PRINT_REPEAT 2 give 60 labels, compared with the
    // bound.
    int64_t count = 1, copies = 1;
    for (const TJsonMember *m : FActions) {
        if (m->Name == kPrintCount)
            inRange = !FailureText([&] { count = H.ReadCount(*m, kSvrMaxPrintCount, FTexts.sMsgPrintCountRange); });
        else if (m->Name == kPrintRepeat)
            inRange = !FailureText([&] { copies = H.ReadCount(*m, kSvrMaxPrintRepeat, FTexts.sMsgPrintRepeatRange); });
        if (!inRange)
            break;
    }
    // Answer requests reply before printing, so no bound applies to them.
    if (!FAnswers && inRange) {
        const TGSET *set = GSet();
        const int64_t bound = set ? set->SvrMaxLabels : kSvrMaxLabels;
        // at most 2^20 names times 10^5 times 10^4: no overflow
        if (int64_t(FNames.size()) * count * copies > bound)
            return End(ReplyNG(FTexts.sMsgTooManyLabels + QString::number(bound)), true);
    }
}

void TPrintServerJob::OpenFile()
{
    // Count and copies start at 1 for each file, and every action is applied again to it.
    FFile = H.ResolveFile(FNames[FIndex], FFileMember);
    FDoc = std::make_unique<TLabelPrint>();
    H.LoadLabel(*FDoc, FFile);
    FHold = std::make_unique<TLabelFileHold>(*FDoc, FFile, FTexts.sMsgLabelFileBusy);
    FCopies = 1;
    FCount = 1;
    FNext = 0;
    FPhase = phApply;
}

// Actions apply in text order, at most 256 per step; the first answer member ends the job with a
// reply from the current file.
void TPrintServerJob::ApplyMembers()
{
    TLabelPrint &doc = *FDoc;
    const qsizetype to = std::min(qsizetype(FActions.size()), FNext + kApplyMembersPerStep);
    for (; FNext < to; ++FNext) {
        const TJsonMember &m = *FActions[size_t(FNext)];
        ++H.FMembersWalked;
        if (m.Name.startsWith(kParaPrefix)) {
            doc.SetParaValue(m.Name.mid(kParaPrefix.size()), m.Value);
        } else if (m.Name == kParaGet) {
            QString paras;
            for (const auto &para : doc.Paras()) {
                if (!paras.isEmpty())
                    paras += u',';
                paras += QStringLiteral("{\"name\":") + JsonQuote(para->Name) + QStringLiteral(",\"value\":") +
                         JsonQuote(para->Value) + u'}';
            }
            // Example reply: OK,{"paras":[{"name":"A","value":"1"}]}.
            return End(ReplyOK(QStringLiteral("{\"paras\":[") + paras + QStringLiteral("]}")), false);
        } else if (m.Name.startsWith(kSNGetPrefix)) {
            const QString snName = m.Name.mid(kSNGetPrefix.size());
            const TLabelSN *sn = H.FindSN(doc, snName);
            return End(ReplyOK(sn->ValueCur + u',' + doc.GetSNValue(snName)), false);
        } else if (m.Name.startsWith(kSNSetPrefix)) {
            const QString snName = m.Name.mid(kSNSetPrefix.size());
            TLabelSN *sn = H.FindSN(doc, snName);
            CheckSNValue(*sn, m.Value, FTexts);
            // The value is set only after it passes CheckSNValue, so a refused value leaves the
            // counter as it was.
            sn->ValueCur = m.Value;
            // saved before the one reply, so a failing save is the reply
            if (doc.IsUseSNAny())
                H.SaveLabel(doc, FFile);
            return End(ReplyOK(sn->ValueCur + u',' + doc.GetSNValue(snName)), false);
        } else if (m.Name == kPrinterName) {
            // A printer named in the request replaces the label's default-printer setting.
            doc.SetIsDefPrinter(false);
            doc.SetPrinterName(m.Value);
        } else if (IsSizeMember(m.Name)) {
            H.ApplySize(doc, m);
        } else if (m.Name == kPrintRepeat) {
            FCopies = H.ReadCount(m, kSvrMaxPrintRepeat, FTexts.sMsgPrintRepeatRange);
        } else if (m.Name == kPrintCount) {
            FCount = H.ReadCount(m, kSvrMaxPrintCount, FTexts.sMsgPrintCountRange);
        }
    }
    if (FNext < qsizetype(FActions.size()))
        return;
    // Runs only when every action is applied; the fourth argument is true only for a label of one
    // column and one row.
    H.CheckPrinter(doc);
    H.Log(FTexts.sMsgStartPrint);
    FRun = std::make_unique<TLabelPrint::TPrintRun>(
        doc, FCopies, FCount, int64_t(doc.ColumnCount()) * doc.RowCount() == 1, 0, plat::Now(), false);
    FRun->Start();
    FPhase = phLabels;
}

void TPrintServerJob::SaveFile()
{
    H.SaveLabel(*FDoc, FFile);
    // The hold is released after the save, while the file is still held.
    FHold.reset();
    FDoc.reset();
}

// Releases everything the job holds; the lock is unlocked only when owned, so a second call does
// not unlock twice.
void TPrintServerJob::End(const QString &reply, bool logged)
{
    FDone = true;
    FReply = {reply, logged};
    FRun.reset();
    FHold.reset();
    FDoc.reset();
    FReader.reset();
    FActions.clear();
    FLast.clear();
    FMembers.clear();
    if (FLock.owns_lock())
        FLock.unlock();
}

// A running print is failed; when it placed labels, or all labels were out and only the save was
// left, the file is saved so its counters match what printed.
void TPrintServerJob::Stop()
{
    if (FDone)
        return;
    // the labels drawn go out, and the file keeps the counters they advanced
    bool toSave = FPhase == phSave;
    std::optional<QString> failure;
    if (FRun || toSave) {
        const TPrinterScope printer(H.JobPrinter());
        if (FRun) {
            toSave = FRun->Placed() > 0;
            FailureText([&] { FRun->Fail(); });
        }
        if (toSave && FDoc)
            failure = FailureText([&] { H.SaveLabel(*FDoc, FFile); });
    }
    // A failed save replies that labels printed unsaved; otherwise the reply gives the number of
    // labels printed.
    if (failure)
        End(ReplyNG(FTexts.sMsgPrintedNotSaved + *failure), true);
    else
        End(ReplyNG(FTexts.sMsgStopped + QString::number(FPrinted)), true);
}
