/*
 * Shows a label's expressions in an in-memory grid and keeps them consistent with the document.
 * Posting a row checks that it has a name and collects the direct references in the three
 * parameters of every other row through GetSonExps. It walks these references with
 * TDependencyWalk, rejects the row if it depends on itself, and stores its dependency list in
 * SonExps. After each edit dialog, OpenEdit writes the grid back to the list, lets the document
 * recompute its values and reloads the grid. FormClose writes back once more, marks the label
 * modified against the snapshot taken in SetList, and refreshes the main window.
 */
#include "automation/records/ULabelExpList.h"

#include "automation/records/ULabelExpEdit.h"
#include "automation/kit/UMainLink.h"
#include "automation/records/URecordEdit.h"
#include "automation/kit/UWinKit.h"

#include <QAction>
#include <QHash>
#include <QSet>

namespace {
const QString kName = QStringLiteral("Name");
const QString kCacuAction = QStringLiteral("CacuAction");
const QString kParaA = QStringLiteral("ParaA");
const QString kParaB = QStringLiteral("ParaB");
const QString kParaC = QStringLiteral("ParaC");
const QString kParaA_Value = QStringLiteral("ParaA_Value");
const QString kParaB_Value = QStringLiteral("ParaB_Value");
const QString kParaC_Value = QStringLiteral("ParaC_Value");
const QString kValue = QStringLiteral("Value");
const QString kSonExps = QStringLiteral("SonExps");
const QStringList kFields{kName, kCacuAction, kParaA, kParaB, kParaC, kParaA_Value, kParaB_Value, kParaC_Value,
                          kValue, kSonExps};

// Names compare without surrounding spaces or case, so " Price" and "price" give the same key.
QString NameKey(const QString &name) { return name.trimmed().toCaseFolded(); }

// Keeps the first spelling seen; a later name that is equal under NameKey is dropped.
void AddOnce(QStringList &list, const QString &name)
{
    for (const QString &have : list)
        if (NameKey(have) == NameKey(name))
            return;
    list << name;
}

// The dependency lists of the expressions as their texts stand now: for a
// set of direct references, what each referenced expression depends on (to
// any depth), then the references themselves, each name once (names without
// case). An expression already being walked is not entered again, so a
// circle among the others ends the walk there.
class TDependencyWalk {
public:
    // refs: the direct references of each expression, by name key (the
    // references of every expression of that name together).
    explicit TDependencyWalk(QHash<QString, QStringList> refs) : FRefs(std::move(refs)) {}

    QStringList Of(const QStringList &direct)
    {
        // The dependencies of the references come before the references themselves. Example: if A
        // refers to B and B refers to C, Of({"A"}) expands A to ["C","B"] and then adds A, giving
        // ["C","B","A"].
        QStringList list;
        for (const QString &ref : direct)
            for (const QString &name : Expand(NameKey(ref)))
                AddOnce(list, name);
        for (const QString &ref : direct)
            AddOnce(list, ref);
        return list;
    }

private:
    QStringList Expand(const QString &key)
    {
        // Results are memoised per key, so a name reached along several paths is walked only once.
        if (auto it = FDone.constFind(key); it != FDone.constEnd())
            return *it;
        const auto refs = FRefs.constFind(key);
        // A name with no entry contributes nothing of its own, though Of still adds it as a direct
        // reference. A name already on the current path returns empty, which ends a circle among
        // the other rows instead of recursing forever.
        if (refs == FRefs.constEnd() || FWalking.contains(key))
            return {};
        FWalking.insert(key);
        const QStringList list = Of(*refs);
        FWalking.remove(key);
        FDone.insert(key, list);
        return list;
    }

    QHash<QString, QStringList> FRefs;
    QHash<QString, QStringList> FDone;
    QSet<QString> FWalking;
};
} // namespace

const QString TFmLabelExpList::sMsgNameEmpty = QStringLiteral("名称不能为空");
const QString TFmLabelExpList::sMsgCircular = QStringLiteral("不能回环引用");

TFmLabelExpList::TFmLabelExpList(QWidget *parent) : TMemListForm(kFields, "memItem", parent)
{
    setObjectName(QStringLiteral("FmLabelExpList"));
    setWindowTitle(QStringLiteral("表达式"));
    resize(860, 420);

    memItem = FMem;
    memItem->SetColumns({kName, kCacuAction, kParaA, kParaB, kParaC, kValue});
    memItem->BeforePost = [this](TMemData &data) { memItemBeforePost(data); };

    ActionExit = AddExitAction("ActionExit");

    const int widths[] = {110, 130, 220, 100, 100};
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, widths[c]);
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateMsg();
}

void TFmLabelExpList::SetLabelPrint(TLabelPrint *aLabelPrint) { m_LabelPrint = aLabelPrint; }

void TFmLabelExpList::SetList(TOwnList<TLabelExp> *aList)
{
    list = aList;
    FOpened = list ? ListSnapshot(*list) : QByteArray();
    LoadGrid();
}

void TFmLabelExpList::LoadGrid()
{
    memItem->Clear();
    if (!list)
        return;
    for (const auto &exp : *list) {
        if (exp->Name.isEmpty())
            continue;
        memItem->AppendRecord({{kName, exp->Name},
                               {kCacuAction, exp->CacuAction},
                               {kParaA, exp->ParaA},
                               {kParaB, exp->ParaB},
                               {kParaC, exp->ParaC},
                               {kParaA_Value, exp->ParaA_Value},
                               {kParaB_Value, exp->ParaB_Value},
                               {kParaC_Value, exp->ParaC_Value},
                               {kValue, exp->Value},
                               {kSonExps, exp->SonExps}});
    }
    memItem->SetRecNo(memItem->RecordOfRow(0));
}

void TFmLabelExpList::memItemBeforePost(TMemData &data)
{
    const QString name = data.Field(kName).toString();
    if (name.isEmpty())
        throw Exception(sMsgNameEmpty);
    // Without a document, a default TLabelPrint is used to find references, so GetSonExps can be
    // called either way.
    TLabelPrint scratch;
    const TLabelPrint *doc = m_LabelPrint ? m_LabelPrint : &scratch;
    auto directOf = [doc](const QString &a, const QString &b, const QString &c) {
        QStringList refs;
        doc->GetSonExps(a, refs);
        doc->GetSonExps(b, refs);
        doc->GetSonExps(c, refs);
        return refs;
    };
    // The other expressions as they stand in the grid now (the row being
    // edited counts with its new texts): their stored dependency lists may
    // be stale after another expression changed, so the texts are walked.
    QHash<QString, QStringList> refs;
    // When editing, the record's stored texts are skipped because data.Field already supplies its
    // new texts; in any other state no record is skipped.
    const int self = data.State() == TMemData::dsEdit ? data.RecNo() : -1;
    for (int rec = 0; rec < data.RecordCount(); ++rec) {
        if (rec == self)
            continue;
        // Rows that share a name under NameKey pool their references into one list.
        QStringList &list = refs[NameKey(data.Value(rec, kName).toString())];
        for (const QString &ref : directOf(data.Value(rec, kParaA).toString(), data.Value(rec, kParaB).toString(),
                                           data.Value(rec, kParaC).toString()))
            AddOnce(list, ref);
    }
    const QStringList direct =
        directOf(data.Field(kParaA).toString(), data.Field(kParaB).toString(), data.Field(kParaC).toString());
    const QStringList deps = TDependencyWalk(refs).Of(direct);
    // A self-reference at any depth is rejected: if A's ParaA refers to B and B refers to A, the
    // dependencies of A contain A and the post throws.
    for (const QString &dep : deps)
        if (NameKey(dep) == NameKey(name))
            throw Exception(sMsgCircular);
    // Stored as one string joined by ";", for example "C;B".
    data.SetField(kSonExps, deps.join(u';'));
}

void TFmLabelExpList::OpenEdit()
{
    {
        // Scoped so the dialog is destroyed before the grid is written back and reloaded below.
        TFmLabelExpEdit dlg(this);
        dlg.SetLabelPrint(m_LabelPrint);
        dlg.SetData(memItem);
        ExecRow(dlg);
    }
    // whatever the answer, the document gets the grid and the grid shows the
    // values computed from it
    const int rec = memItem->RecNo();
    // SaveList first cancels any unposted edit, so a cancelled dialog leaves only posted data in
    // the list.
    SaveList();
    // A failure from UpdateTextValue is held until the grid has been reloaded, so the grid
    // reflects the list before the exception reaches the caller.
    std::exception_ptr failure;
    try {
        if (m_LabelPrint)
            m_LabelPrint->UpdateTextValue();
    } catch (const Exception &) {
        failure = std::current_exception();
    }
    LoadGrid();
    // Clamped in case the reloaded grid is shorter; with an empty grid this passes -1.
    memItem->SetRecNo(std::min(rec, memItem->RecordCount() - 1));
    if (failure)
        std::rethrow_exception(failure);
}

void TFmLabelExpList::ActionAddExecute()
{
    const int n = memItem->RecordCount() + 1;
    memItem->Append();
    memItem->SetField(kName, windowTitle() + QString::number(n));
    OpenEdit();
}

void TFmLabelExpList::SaveList()
{
    // Cancels a pending insert or edit so that only posted records are copied.
    if (memItem->State() != TMemData::dsBrowse)
        memItem->Cancel();
    if (!list)
        return;
    list->clear();
    for (int rec = 0; rec < memItem->RecordCount(); ++rec) {
        auto value = [&](const QString &field) { return memItem->Value(rec, field).toString(); };
        // Rows without a name are dropped from the list.
        if (value(kName).isEmpty())
            continue;
        auto exp = std::make_unique<TLabelExp>();
        exp->Name = value(kName);
        exp->CacuAction = value(kCacuAction);
        exp->ParaA = value(kParaA);
        exp->ParaB = value(kParaB);
        exp->ParaC = value(kParaC);
        exp->ParaA_Value = value(kParaA_Value);
        exp->ParaB_Value = value(kParaB_Value);
        exp->ParaC_Value = value(kParaC_Value);
        exp->Value = value(kValue);
        exp->SonExps = value(kSonExps);
        list->push_back(std::move(exp));
    }
}

void TFmLabelExpList::FormClose()
{
    SaveList();
    // Compared with the snapshot from SetList, so changes already saved by OpenEdit still mark the
    // label modified.
    if (list && m_LabelPrint && ListSnapshot(*list) != FOpened)
        m_LabelPrint->IsModified = true;
    if (TMainLink *link = MainLink())
        link->RefreshValues();
}

void TFmLabelExpList::UpdateMsg()
{
    const TLangSection sec("FmLabelExpList");
    LangCaption(sec, this, "Caption", QStringLiteral("表达式"));
    LangCaption(sec, ActionAdd, "ActionAdd", QStringLiteral("新增"));
    LangCaption(sec, ActionEdit, "ActionEdit", QStringLiteral("编辑"));
    LangCaption(sec, ActionDel, "ActionDel", QStringLiteral("删除"));
    LangCaption(sec, ActionExit, "ActionExit", QStringLiteral("关闭"));
    memItem->SetCaption(kName, sec.Text("memItemName", QStringLiteral("名称")));
    memItem->SetCaption(kCacuAction, sec.Text("memItemCacuAction", QStringLiteral("动作")));
    memItem->SetCaption(kParaA, sec.Text("memItemParaA", QStringLiteral("参数1")));
    memItem->SetCaption(kParaB, sec.Text("memItemParaB", QStringLiteral("参数2")));
    memItem->SetCaption(kParaC, sec.Text("memItemParaC", QStringLiteral("参数3")));
    memItem->SetCaption(kValue, sec.Text("memItemValue", QStringLiteral("值")));
}
