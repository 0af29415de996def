#include "automation/UPrintServerRequest.h"

#include "automation/UMainLink.h"
#include "automation/UWinKit.h"
#include "label/UGSet.h"
#include "label/UHelperPrint.h"
#include "label/UHelperPub.h"
#include "label/ULabelPrint.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

namespace
{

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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// ---- texts ---------------------------------------------------------------------------

void TPrintServerTexts::UpdateMsg()
{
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
    };
    const TLangSection section("FmPrintServer");
    for (const auto &k : kKeys)
        this->*k.field = section.Text(k.key, builtIn.*k.field);
}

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
        if (aLabelSN.ValueStep > 0 ? (toLast > 0 || toFirst < 0) : (toLast < 0 || toFirst > 0))
            throw Exception(texts.sMsgSNOver);
    }
    if (ValueCur.size() > aLabelSN.SNLen)
        throw Exception(texts.sMsgSNTooLong);
}

// ---- the request ---------------------------------------------------------------------

TPrintServerHandler::TPrintServerHandler(const TPrintServerTexts &texts, TLogFn log)
    : FTexts(texts), FLog(std::move(log))
{
}

void TPrintServerHandler::Log(const QString &s) const
{
    if (FLog)
        FLog(s);
}

TServerReply TPrintServerHandler::Serve(const QByteArray &request, const QString &clientIp)
{
    Log(QStringLiteral("idServerExecute start--------------------"));
    std::unique_lock<std::recursive_mutex> lock;
    if (TGSET *set = GSet())
        lock = std::unique_lock(set->PrintServerLock());
    TServerReply reply;
    try {
        QString text;
        const bool utf8 = DecodeUtf8(request, text);
        text = TrimControl(text);
        Log(FTexts.sMsgRecv + clientIp + ':' + text);
        std::vector<TJsonMember> members;
        if (!utf8 || !text.startsWith(u'{') || !text.endsWith(u'}') || !ParseJsonObject(text, members))
            return {ReplyNG(FTexts.sMsgFormatError), false};
        // a name given twice counts with its last value
        const TJsonMember *file = nullptr;
        for (const TJsonMember &m : members)
            if (m.Name == kFileName)
                file = &m;
        if (!file)
            return {ReplyNG(FTexts.sMsgFileNameEmpty), false};
        // path items edited since the last request apply
        if (TGSET *set = GSet())
            set->ReadSetting();
        QStringList names = file->Value.split(u';');
        if (!names.isEmpty() && names.last().isEmpty())
            names.removeLast(); // a ";" at the end adds no name; the empty text gives none
        for (const QString &name : names) {
            const QString early = ServeFile(name, file->Value, members);
            if (!early.isEmpty())
                return {early, false};
        }
        reply.Text = ReplyOK(FTexts.sMsgPrintCompleted);
    } catch (const Exception &e) {
        reply.Text = ReplyNG(e.Message());
    } catch (const std::bad_alloc &) {
        reply.Text = ReplyNG(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        reply.Text = ReplyNG(QString::fromUtf8(e.what()));
    } catch (...) {
        reply.Text = ReplyNG(QStringLiteral("Unknown error"));
    }
    reply.Logged = true;
    return reply;
}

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
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("%1 %2 %3").arg(FTexts.sMsgFile, fileMember, FTexts.sMsgNotExist));
    return file;
}

void TPrintServerHandler::LoadLabel(TLabelPrint &doc, const QString &file) const
{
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
    if (!root || std::strcmp(root.name(), "LablePrint") != 0)
        throw Exception(FTexts.sMsgFile + ' ' + file + ' ' + FTexts.sMsgNotLabel);
    doc.LoadFromStream(data);
}

void TPrintServerHandler::SaveLabel(TLabelPrint &doc, const QString &file) const
{
    doc.SaveToFile(file);
    // a designer holding this label open must not save over what changed
    if (TMainLink *link = MainLink())
        link->LabelFileChangedOutside(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

TLabelSN *TPrintServerHandler::FindSN(TLabelPrint &doc, const QString &name) const
{
    for (const auto &sn : doc.SNs())
        if (sn->Name == name)
            return sn.get();
    throw Exception(FTexts.sMsgSN + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                    FTexts.sMsgNotExist + '!');
}

void TPrintServerHandler::ApplySize(TLabelPrint &doc, const TJsonMember &m) const
{
    // the user's decimal separator, and the point JSON numbers always use
    QString t = m.Value;
    const QChar sep = plat::DecimalSeparator();
    if (sep != u'.')
        t.replace(u'.', sep);
    bool isNumber = false;
    const double mm = StrToFloatDef(t, 0, &isNumber);
    if (!isNumber)
        return; // no number counts as 0: ignored
    if (mm > kSvrMaxSizeMm)
        throw Exception(m.Name + ':' + FTexts.sMsgSizeTooLarge);
    const Length v = StrToLength(t);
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

void TPrintServerHandler::CheckPrinter(const TLabelPrint &doc) const
{
    // by the name alone, also for a label set to the default printer
    if (!Printer().SelectPrinter(doc.PrinterName()))
        throw Exception(kPrinterNotFound);
}

QString TPrintServerHandler::ServeFile(const QString &name, const QString &fileMember,
                                       const std::vector<TJsonMember> &members)
{
    const QString file = ResolveFile(name, fileMember);
    TLabelPrint doc;
    LoadLabel(doc, file);
    int copies = 1, count = 1;
    for (const TJsonMember &m : members) {
        Log(m.Name + ':' + m.Value);
        if (m.Name.startsWith(kParaPrefix)) {
            doc.SetParaValue(m.Name.mid(kParaPrefix.size()), m.Value);
        } else if (m.Name == kParaGet) {
            QString paras;
            for (const auto &p : doc.Paras()) {
                if (!paras.isEmpty())
                    paras += u',';
                paras += QStringLiteral("{\"name\":") + JsonQuote(p->Name) + QStringLiteral(",\"value\":") +
                         JsonQuote(p->Value) + u'}';
            }
            return ReplyOK(QStringLiteral("{\"paras\":[") + paras + QStringLiteral("]}"));
        } else if (m.Name.startsWith(kSNGetPrefix)) {
            const QString snName = m.Name.mid(kSNGetPrefix.size());
            const TLabelSN *sn = FindSN(doc, snName);
            return ReplyOK(sn->ValueCur + u',' + doc.GetSNValue(snName));
        } else if (m.Name.startsWith(kSNSetPrefix)) {
            const QString snName = m.Name.mid(kSNSetPrefix.size());
            TLabelSN *sn = FindSN(doc, snName);
            CheckSNValue(*sn, m.Value, FTexts);
            sn->ValueCur = m.Value;
            // saved before the one reply, so a failing save is the reply
            if (doc.IsUseSNAny())
                SaveLabel(doc, file);
            return ReplyOK(sn->ValueCur + u',' + doc.GetSNValue(snName));
        } else if (m.Name == kPrinterName) {
            doc.SetIsDefPrinter(false);
            doc.SetPrinterName(m.Value);
        } else if (m.Name == QLatin1String("PAPER_WIDTH") || m.Name == QLatin1String("PAPER_HEIGHT") ||
                   m.Name == QLatin1String("LABEL_WIDTH") || m.Name == QLatin1String("LABEL_HEIGHT")) {
            ApplySize(doc, m);
        } else if (m.Name == kPrintRepeat) {
            copies = ReadCount(m, kSvrMaxPrintRepeat, FTexts.sMsgPrintRepeatRange);
        } else if (m.Name == kPrintCount) {
            count = ReadCount(m, kSvrMaxPrintCount, FTexts.sMsgPrintCountRange);
        }
    }
    CheckPrinter(doc);
    Log(FTexts.sMsgStartPrint);
    doc.Print(copies, count, int64_t(doc.ColumnCount()) * doc.RowCount() == 1, 0, plat::Now(), false);
    SaveLabel(doc, file);
    return QString();
}
