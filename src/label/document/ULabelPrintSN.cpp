#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"

#include "label/UHelperPub.h"
#include "platform/PlatformErrors.h"

#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

// Serial counters, parameters and expressions of the document.

namespace {

// Padding a value wider than this would only exhaust memory.
constexpr int kMaxSNFill = 4096;

// The alphabet a counter counts in: the style's own for 0..3, else CharsUsed.
QString CountingAlphabet(const TLabelSN &sn)
{
    return sn.Style >= 0 && sn.Style <= 3 ? SNStyleAlphabet(sn.Style) : sn.CharsUsed;
}

// The value left-filled to SNLen characters: with the first character of
// CharsUsed for custom styles, else "0". A longer value stays whole.
QString FilledValue(const TLabelSN &sn)
{
    const QChar fill = sn.Style > 3 && !sn.CharsUsed.isEmpty() ? sn.CharsUsed.at(0) : QChar(u'0');
    return sn.ValueCur.rightJustified(std::min(sn.SNLen, kMaxSNFill), fill);
}

template <class T> T *FindNamed(const TOwnList<T> &list, const QString &name)
{
    for (const auto &p : list)
        if (p->Name == name)
            return p.get();
    return nullptr;
}

bool ClassIs(const TLabelItem &item, const char *name) { return std::strcmp(item.ClassName(), name) == 0; }

// Items whose Text is a template: texts and barcodes.
bool HasTextTemplate(const TLabelItem &item)
{
    return ClassIs(item, "TLabelText") || ClassIs(item, "TLabelBar1D") || ClassIs(item, "TLabelBar2D");
}

// The path template of a picture or PDF item.
QString ReadPicPathPara(const TLabelItem &item)
{
    const auto *pic = dynamic_cast<const TLabelPicItem *>(&item);
    return pic ? pic->PathPara() : QString();
}

// A common message of the loaded language file's section "GLang".
QString LanguageMessage(const char *key, const QString &builtIn)
{
    const TGLang *lang = GLang();
    if (!lang)
        return builtIn;
    return vecGetSonValue(lang->FindNode("GLang"), key, builtIn);
}

TLabelPrint::TPathParaReader gPathParaReader = &ReadPicPathPara;
TLabelPrint::TMessageLookup gMessageLookup = &LanguageMessage;

QString Message(const char *key, const QString &builtIn)
{
    return gMessageLookup ? gMessageLookup(key, builtIn) : builtIn;
}

bool AnyContains(const QStringList &texts, const QString &needle)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(needle); });
}

QString SNNeedle(const QString &name) { return QStringLiteral("[#&") + name + QStringLiteral("&#]"); }

} // namespace

// ---- hooks -------------------------------------------------------------------

TLabelPrint::TPathParaReader TLabelPrint::SetPathParaReader(TPathParaReader reader)
{
    return std::exchange(gPathParaReader, reader);
}

TLabelPrint::TMessageLookup TLabelPrint::SetMessageLookup(TMessageLookup lookup)
{
    return std::exchange(gMessageLookup, lookup);
}

// ---- counters ------------------------------------------------------------------

QString TLabelPrint::GetSNCur(const QString &SNName) const
{
    const TLabelSN *sn = FindNamed(FSNs, SNName);
    return sn ? FilledValue(*sn) : QString();
}

QString TLabelPrint::GetSNValue(const QString &SNName) const
{
    const TLabelSN *sn = FindByName(FSNs, FSNIndex, SNName);
    return sn ? sn->Prefix + FilledValue(*sn) + sn->Suffix : QString();
}

void TLabelPrint::SetSNCur(const QString &SNName, const QString &sCur)
{
    TLabelSN *sn = FindNamed(FSNs, SNName);
    if (!sn)
        throw Exception(QStringLiteral("无此序列号"));
    if (!sn->CheckSNValue(sCur))
        throw Exception(QStringLiteral("序列号的值不符合规范"));
    sn->ValueCur = sCur;
}

void TLabelPrint::ResetAllSNCur()
{
    for (auto &sn : FSNs)
        sn->ValueCur = sn->ValueFirst;
}

void TLabelPrint::NextSN(bool &IsEnd, int nCnt)
{
    IsEnd = false;
    const std::vector<TLabelSN *> used = UsedSNs();
    // a counter already past its end stops everything before anything moves
    for (TLabelSN *sn : used)
        if (sn->IsEnd()) {
            IsEnd = true;
            return;
        }
    for (TLabelSN *sn : used) {
        sn->NextValue(nCnt);
        if (!IsEnd)
            IsEnd = sn->IsEnd();
    }
}

bool TLabelPrint::IsSNOver()
{
    bool over = false;
    for (TLabelSN *sn : UsedSNs()) {
        // by the digits of the counter's alphabet, not by any collation
        const int cmp = CompareSNDigits(sn->ValueCur, sn->ValueLast, CountingAlphabet(*sn));
        const bool beyond = sn->ValueStep < 1 ? cmp < 0 : cmp > 0;
        if (!beyond)
            continue;
        if (sn->ActionEnd == 1)
            sn->ValueCur = sn->ValueFirst;
        else if (sn->ActionEnd == 0)
            over = true;
    }
    return over;
}

uint64_t TLabelPrint::SNGetLeftMin()
{
    // the true minimum over the used counters, whatever their order; 0 when
    // none is used
    bool any = false;
    uint64_t m = 0;
    for (const TLabelSN *sn : UsedSNs()) {
        const uint64_t c = sn->ActionEnd == 1
                         ? uint64_t(std::numeric_limits<int64_t>::max())
                         : SNLeftCount(sn->ValueCur, CountingAlphabet(*sn), sn->SNLen, sn->ValueStep, sn->LastJump4);
        if (!any || c < m)
            m = c;
        any = true;
    }
    return m;
}

// ---- what the label uses ----------------------------------------------------

QStringList TLabelPrint::UsedTemplates() const
{
    QStringList list;
    for (const auto &item : FItems) {
        if (HasTextTemplate(*item))
            list << item->Text();
        else if (gPathParaReader && (ClassIs(*item, "TLabelPic") || ClassIs(*item, "TLabelPdf")))
            list << gPathParaReader(*item);
    }
    for (const auto &si : FSaveItems)
        if (!si->Text.isEmpty())
            list << si->Text;
    for (const auto &exp : FExpItems)
        if (!exp->ParaA.isEmpty())
            list << exp->ParaA;
    return list;
}

bool TLabelPrint::IsUseData() const
{
    const QStringList t = UsedTemplates();
    return std::any_of(t.begin(), t.end(), [this](const QString &s) { return IsUseTableFieldChar(s); });
}

bool TLabelPrint::IsUseSqlData() const
{
    const QStringList t = UsedTemplates();
    return std::any_of(t.begin(), t.end(), [this](const QString &s) { return IsUseSqlFieldChar(s); });
}

bool TLabelPrint::IsUseTxtData() const
{
    const QStringList t = UsedTemplates();
    return std::any_of(t.begin(), t.end(), [this](const QString &s) { return IsUseTxtFieldChar(s); });
}

bool TLabelPrint::IsUseSN(const QString &SNName) const { return AnyContains(UsedTemplates(), SNNeedle(SNName)); }

bool TLabelPrint::IsUseSNAny() const { return !UsedSNs().empty(); }

std::vector<TLabelSN *> TLabelPrint::UsedSNs() const
{
    const QStringList templates = UsedTemplates();
    std::vector<TLabelSN *> used;
    for (const auto &sn : FSNs)
        if (AnyContains(templates, SNNeedle(sn->Name)))
            used.push_back(sn.get());
    return used;
}

bool TLabelPrint::IsParaExist(const QString &ParaName) const { return FindNamed(FParas, ParaName) != nullptr; }

bool TLabelPrint::IsUsePara(const QString &ParaName) const
{
    // the plain form only: a parameter used with a part does not count
    return AnyContains(UsedTemplates(), QStringLiteral("[#%") + ParaName + QStringLiteral("%#]"));
}

// ---- parameters ----------------------------------------------------------------

void TLabelPrint::SetParaValue(const QString &ParaName, const QString &ParaValue)
{
    TLabelPara *p = FindNamed(FParas, ParaName);
    if (!p)
        throw Exception(QStringLiteral("%1 [%2] %3!")
                            .arg(Message("sMsgPara", QStringLiteral("参数")), ParaName,
                                 Message("sMsgNotExist", QStringLiteral("不存在"))));
    p->Value = ParaValue;
}

QString TLabelPrint::RenamePara(const QString &sTxt, const QString &sOldName, const QString &sNewName)
{
    QString s = sTxt;
    for (const QString &inner : CollectInner(sTxt, u'%')) {
        const QStringList parts = inner.split(u',', Qt::KeepEmptyParts);
        if (parts[0] != sOldName)
            continue;
        QString renamed = sNewName;
        if (parts.size() == 2 || parts.size() == 3)
            renamed += u',' + QStringList(parts.mid(1)).join(u',');
        // extra parts beyond a start and a length are dropped
        s.replace(QStringLiteral("[#%") + inner + QStringLiteral("%#]"),
                  QStringLiteral("[#%") + renamed + QStringLiteral("%#]"), Qt::CaseSensitive);
    }
    return s;
}

void TLabelPrint::RenameParaAll(const QString &sOldName, const QString &sNewName)
{
    // every template is renamed even when an item's new value cannot be
    // resolved; the first such failure is raised afterwards
    std::exception_ptr failure;
    for (auto &item : FItems) {
        if (!HasTextTemplate(*item))
            continue;
        try {
            item->SetText(RenamePara(item->Text(), sOldName, sNewName));
        } catch (const Exception &) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    for (auto &si : FSaveItems)
        if (!si->Text.isEmpty())
            si->Text = RenamePara(si->Text, sOldName, sNewName);
    for (auto &exp : FExpItems)
        if (!exp->ParaA.isEmpty())
            exp->ParaA = RenamePara(exp->ParaA, sOldName, sNewName);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- expressions ---------------------------------------------------------------

namespace {

// Expressions nested deeper than this resolve empty.
constexpr size_t kMaxExpDepth = 64;
// Expression placeholders a resolution may take in beyond those its text
// held at the start, through values that bring more in.
constexpr qsizetype kMaxExpBroughtIn = 256;

// Expression placeholders "[#?" name "?#]", innermost first: as if the first
// closing of the text and the last opening ending before it were searched for
// again and again, the placeholder between them replaced by its value each
// time, until a closing has no opening before it. Done in one pass: the text
// read so far holds no closing, its openings are kept in a stack, and a value
// is read next, before the rest of the text. After maxRounds replacements the
// next placeholder found is removed and the rest stays as it is. Before a
// value is taken in, built(n) hears the length n of the text it would make
// were nothing more replaced.
template <class ValueOf, class Built>
QString ResolveInnermost(const QString &sTxt, qsizetype maxRounds, ValueOf valueOf, Built built)
{
    struct TInput {
        QString text;
        qsizetype pos;
    };
    std::vector<TInput> input{{sTxt, 0}};
    QString out;
    out.reserve(sTxt.size());
    std::vector<qsizetype> opens;
    // the text read, and what is still to be read
    qsizetype total = sTxt.size();
    auto withRest = [&] {
        for (auto it = input.rbegin(); it != input.rend(); ++it)
            out.append(QStringView(it->text).mid(it->pos));
        return out;
    };
    while (!input.empty()) {
        TInput &in = input.back();
        if (in.pos >= in.text.size()) {
            input.pop_back();
            continue;
        }
        // an opening or a closing is complete only with the character after
        // its "#": what comes before the next "#" is taken as a whole
        if (out.isEmpty() || out.back() != u'#') {
            qsizetype hash = in.text.indexOf(u'#', in.pos);
            if (hash < 0)
                hash = in.text.size();
            if (hash > in.pos) {
                out.append(QStringView(in.text).mid(in.pos, hash - in.pos));
                in.pos = hash;
                continue;
            }
        }
        out.append(in.text.at(in.pos++));
        const qsizetype n = out.size();
        if (n < 3 || out.at(n - 2) != u'#')
            continue;
        if (out.at(n - 3) == u'[' && out.at(n - 1) == u'?') {
            opens.push_back(n - 3);
            continue;
        }
        if (out.at(n - 3) != u'?' || out.at(n - 1) != u']')
            continue;
        const qsizetype close = n - 3;
        // an opening sharing the closing's "?" ("[#?#]") does not count
        while (!opens.empty() && opens.back() > close - 3)
            opens.pop_back();
        if (opens.empty())
            return withRest();
        const qsizetype open = opens.back();
        opens.pop_back();
        const QString name = out.mid(open + 3, close - open - 3);
        total -= n - open;
        out.truncate(open);
        if (maxRounds-- == 0)
            return withRest();
        QString value = valueOf(name);
        if (!value.isEmpty()) {
            total += value.size();
            built(total);
            input.push_back({std::move(value), 0});
        }
    }
    return out;
}

void AddOnce(QStringList &list, const QString &name)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        list << name;
}

} // namespace

QString TLabelPrint::ReplaceExpChar(const QString &sTxt, bool IsGS1)
{
    if (!sTxt.contains(QLatin1String("?#]")))
        return sTxt;
    const TResolveScope scope(*this);
    ChargeResolveWork(sTxt.size());
    // every round uses up one closing; values may bring more, but not
    // forever: when they keep bringing expressions back, the placeholder
    // found after the last round resolves empty and resolution ends there
    const qsizetype rounds = sTxt.count(QLatin1String("?#]")) + kMaxExpBroughtIn;
    return ResolveInnermost(
        sTxt, rounds,
        [&](const QString &name) {
            QString value = LookupValue(u'?', name, IsGS1);
            ChargeResolveWork(value.size());
            return value;
        },
        [&](qsizetype size) { ChargeBuilt(size, sTxt.size()); });
}

QString TLabelPrint::GetExpValue(const QString &ExpName, bool IsGS1)
{
    TLabelExp *exp = FindByName(FExpItems, FExpIndex, ExpName);
    if (!exp)
        return QString();
    // an expression that comes back into its own evaluation, directly or
    // through others or through values, resolves empty, as does one nested
    // too deep
    if (FExpInProgress.size() >= kMaxExpDepth
        || std::find(FExpInProgress.begin(), FExpInProgress.end(), exp) != FExpInProgress.end()) {
        ++FExpCutShort;
        return QString();
    }
    const bool resolving = FResolveDepth > 0;
    // kept values of this resolution (of an earlier one they are stale)
    std::unordered_map<const TLabelExp *, TKeptValue> &kept = FExpValues[IsGS1 ? 1 : 0];
    if (resolving) {
        const auto known = kept.find(exp);
        if (known != kept.end() && known->second.Resolution == FResolution) {
            if (known->second.Failure)
                std::rethrow_exception(known->second.Failure);
            return known->second.Value;
        }
        ChargeResolveWork(kExpEvaluationWork);
    }
    const uint64_t cutShort = FExpCutShort;
    FExpInProgress.push_back(exp);
    struct Pop {
        std::vector<const TLabelExp *> &stack;
        ~Pop() { stack.pop_back(); }
    } pop{FExpInProgress};
    try {
        exp->ParaA_Value = GetTextValue(exp->ParaA, IsGS1);
        exp->ParaB_Value = GetTextValue(exp->ParaB, IsGS1);
        exp->ParaC_Value = GetTextValue(exp->ParaC, IsGS1);
    } catch (...) {
        // every use of it fails the same way: at once, not after the
        // evaluation is made again
        if (resolving && FExpCutShort == cutShort)
            kept[exp] = {FResolution, QString(), std::current_exception()};
        throw;
    }
    exp->DoAction();
    if (resolving && FExpCutShort == cutShort)
        kept[exp] = {FResolution, exp->Value, nullptr};
    return exp->Value;
}

void TLabelPrint::GetSonExps(const QString &sTxt, QStringList &listExp) const
{
    // the list compares without regard to case
    QSet<QString> listed;
    for (const QString &name : listExp)
        listed.insert(name.toCaseFolded());
    ResolveInnermost(
        sTxt, std::numeric_limits<qsizetype>::max(),
        [&](const QString &name) {
            if (!name.trimmed().isEmpty() && !listed.contains(name.toCaseFolded())) {
                listed.insert(name.toCaseFolded());
                listExp << name;
            }
            return QString();
        },
        [](qsizetype) {});
}

void TLabelPrint::GetSonExpsFromExp(const QString &sExp, QStringList &listExp) const
{
    for (const auto &exp : FExpItems)
        if (exp->Name == sExp) {
            GetSonExps(exp->ParaA, listExp);
            GetSonExps(exp->ParaB, listExp);
            GetSonExps(exp->ParaC, listExp);
        }
}

void TLabelPrint::GetSonExpsFromSon(const QStringList &listSons, QStringList &listExp) const
{
    for (const QString &son : listSons)
        for (const auto &exp : FExpItems)
            if (exp->Name == son)
                for (const QString &part : exp->SonExps.split(u';', Qt::KeepEmptyParts))
                    if (!part.trimmed().isEmpty())
                        AddOnce(listExp, part);
}

// ---- record field "SN_200" and the label GUID ------------------------------------

TLabelSaveItem *TLabelPrint::GetSN200LabelSaveItem() const
{
    for (const auto &si : FSaveItems)
        if (si->FieldName == u"SN_200")
            return si.get();
    return nullptr;
}

void TLabelPrint::NextGUID() { FLabelGuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
