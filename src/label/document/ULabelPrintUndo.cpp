// The positions document "LablePrint_POS" and the undo list: each undo point
// keeps every item as the label file writes it.
#include "label/UHelperPub.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"

#include <algorithm>
#include <cstring>

static constexpr int kUndoDepth = 50;

namespace {
// A document of one child per item, named after its class, with what save
// writes of the item.
QByteArray SaveItemList(const TOwnList<TLabelItem> &items, const char *rootName,
                        void (TLabelItem::*save)(pugi::xml_node) const)
{
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, rootName, false);
    pugi::xml_node list = root.append_child("Items");
    for (const auto &p : items)
        ((*p).*save)(list.append_child(p->ClassName()));
    return XmlToBytes(doc);
}

struct TBytesWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};

// An item's state: each element Save2Node writes, as written (read back with
// ParseXml, which keeps every character of a value), and what the item keeps
// apart.
TLabelPrint::TItemState ItemState(const TLabelItem &item)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(item.ClassName());
    TLabelPrint::TItemState state;
    item.SaveState2Node(node, state.Kept);
    state.Class = item.ClassName();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        TBytesWriter w;
        // room for the value and its tags, taken once (escapes may add some)
        w.out.reserve(qsizetype(std::strlen(c.text().get())) + 2 * qsizetype(std::strlen(c.name())) + 8);
        c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        state.Parts.append(std::move(w.out));
    }
    return state;
}

// The item's element again, as the label file holds it.
QByteArray ItemXml(const TLabelPrint::TItemState &state)
{
    QByteArray xml = '<' + state.Class + '>';
    for (const QByteArray &part : state.Parts)
        xml += part;
    return xml + "</" + state.Class + '>';
}

// The elements equal to those of the item's state at the point before are
// that point's own (shared, not copied).
void ShareParts(TLabelPrint::TItemState &state, const TLabelPrint::TItemState &previous)
{
    if (state.Class != previous.Class)
        return;
    for (qsizetype i = 0; i < state.Parts.size() && i < previous.Parts.size(); ++i)
        if (state.Parts[i] == previous.Parts[i])
            state.Parts[i] = previous.Parts[i];
    if (state.Kept == previous.Kept)
        state.Kept = previous.Kept;
}

// Every item with all its elements, in list order.
QByteArray SaveItemsState(const TOwnList<TLabelItem> &items)
{
    return SaveItemList(items, "LablePrintItems", &TLabelItem::Save2Node);
}
} // namespace

QByteArray SavePositions(const TOwnList<TLabelItem> &items)
{
    return SaveItemList(items, "LablePrint_POS", &TLabelItem::Save2NodeRoot);
}

void TLabelPrint::SavePosToXml(pugi::xml_document &doc) const
{
    ParseXml(doc, SavePositions(FItems));
}

QString TLabelPrint::SavePosToString() const { return QString::fromUtf8(SavePositions(FItems)); }

void TLabelPrint::LoadPosFromString(const QString &sContent) { LoadPosFromStream(sContent.toUtf8()); }

void TLabelPrint::LoadPosFromStream(const QByteArray &aStream) { ApplyPositions(aStream); }

void TLabelPrint::ApplyPositions(const QByteArray &aStream)
{
    pugi::xml_document doc;
    ParseXml(doc, aStream);
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "LablePrint_POS") != 0)
        return;
    const pugi::xml_node list = vecFindNode(root, "Items");

    auto findIn = [](TOwnList<TLabelItem> &items, const QString &name) -> TLabelItem * {
        for (auto &p : items)
            if (p->Name() == name)
                return p.get();
        return nullptr;
    };

    QStringList names;
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        TLabelItem temp(this);
        temp.Load4NodeRoot(c);
        names << temp.Name();
        TLabelItem *target = findIn(FItems, temp.Name());
        if (!target) {
            target = findIn(ItemsRemoved, temp.Name());
            if (target)
                FItems.push_back(TakeItem(ItemsRemoved, target));
        }
        if (!target)
            continue;
        const bool widthChanged = target->Width() != temp.Width();
        const bool heightChanged = target->Height() != temp.Height();
        target->SetLeft(temp.Left());
        target->SetTop(temp.Top());
        target->SetWidth(temp.Width());
        target->SetHeight(temp.Height());
        // a new size goes through the item's own size-change rules
        // (a table spreads its rows, a text fits its font)
        if (widthChanged)
            target->WidthChange();
        if (heightChanged)
            target->HeightChange();
        target->SetOrder(temp.Order());
    }
    // Items the document does not hold are taken off the label (kept alive).
    for (size_t i = 0; i < FItems.size();) {
        TLabelItem *p = FItems[i].get();
        if (!names.contains(p->Name()))
            ItemsRemoved.push_back(TakeItem(FItems, p));
        else
            ++i;
    }
    ReOrder();
}

void TLabelPrint::SetPageSizeNow(const TPageSize &size)
{
    FPaperWidth = size.PaperWidth;
    FPaperHeight = size.PaperHeight;
    FWidth = size.Width;
    FHeight = size.Height;
    FLeft = size.Left;
    FTop = size.Top;
    FColumnMargin = size.ColumnMargin;
    FRowMargin = size.RowMargin;
    FColumnCount = size.ColumnCount;
    FRowCount = size.RowCount;
    FDPI = size.DPI;
}

TLabelPrint::TEditMark TLabelPrint::EditMark(bool properties) const
{
    return {properties ? SaveItemsState(FItems) : SavePositions(FItems), PageSizeNow(), FSnapshotCount, properties};
}

bool TLabelPrint::SaveCurStateSince(const TEditMark &before)
{
    if (FSnapshotCount != before.Snapshots)
        return false;
    if (before.Page == PageSizeNow() &&
        (before.Properties ? SaveItemsState(FItems) : SavePositions(FItems)) == before.Items)
        return false;
    SaveCurState(before.Page);
    return true;
}

void TLabelPrint::SaveCurState(const TPageSize &before)
{
    SaveCurState();
    listContent.last().Page = {!(before == PageSizeNow()), before, PageSizeNow()};
}

void TLabelPrint::SaveCurState()
{
    IsModified = true;
    ++FSnapshotCount;
    if (listPos == -1) {
        listContent.clear();
    } else {
        while (listContent.size() > listPos + 1)
            listContent.removeLast();
    }
    TUndoState state = TakeUndoState(listContent.isEmpty() ? nullptr : &listContent.last());
    listContent.append(std::move(state));
    while (listContent.size() > kUndoDepth)
        listContent.removeFirst();
    listPos = int(listContent.size()) - 1;
}

TLabelPrint::TUndoState TLabelPrint::TakeUndoState(const TUndoState *previous) const
{
    TUndoState state;
    state.Identity.reserve(FItems.size());
    state.Items.reserve(qsizetype(FItems.size()));
    for (const auto &p : FItems) {
        TItemState item = ItemState(*p);
        if (previous) {
            const auto at = std::find(previous->Identity.begin(), previous->Identity.end(), p.get());
            if (at != previous->Identity.end())
                ShareParts(item, previous->Items.at(at - previous->Identity.begin()));
        }
        state.Identity.push_back(p.get());
        state.Items.append(std::move(item));
    }
    return state;
}

void TLabelPrint::AmendCurState()
{
    if (listPos < 0 || listPos != int(listContent.size()) - 1)
        return;
    TUndoState state = TakeUndoState(&listContent.last());
    state.Page = listContent.last().Page;
    listContent.last() = std::move(state);
}

void TLabelPrint::ApplyUndoState(const TUndoState &state)
{
    // The items are read as pasted ones are: a content that cannot be
    // resolved leaves its item without a value and undo goes on.
    const TLoadingScope loading(FLoading);
    std::vector<TLabelItem *> reloaded;
    for (size_t i = 0; i < state.Identity.size(); ++i) {
        TLabelItem *target = state.Identity[i];
        if (IndexOf(target) < 0) {
            const bool removed = std::any_of(ItemsRemoved.begin(), ItemsRemoved.end(),
                                             [target](const auto &p) { return p.get() == target; });
            if (!removed)
                continue;
            FItems.push_back(TakeItem(ItemsRemoved, target));
        }
        const TItemState &saved = state.Items.at(qsizetype(i));
        if (ItemState(*target) == saved)
            continue;
        pugi::xml_document doc;
        ParseXml(doc, ItemXml(saved));
        target->PutKeptInNode(doc.document_element(), saved.Kept);
        target->Load4Node(doc.document_element());
        reloaded.push_back(target);
    }
    // Items the point does not hold are taken off the label (kept alive).
    for (size_t i = 0; i < FItems.size();) {
        TLabelItem *p = FItems[i].get();
        if (std::find(state.Identity.begin(), state.Identity.end(), p) == state.Identity.end())
            ItemsRemoved.push_back(TakeItem(FItems, p));
        else
            ++i;
    }
    Sort();
    ReOrder();
    // the current item is one the point selects
    if (!CurPrintItem || IndexOf(CurPrintItem) < 0 || !CurPrintItem->Selected()) {
        const auto selected = std::find_if(FItems.begin(), FItems.end(), [](const auto &p) { return p->Selected(); });
        CurPrintItem = selected == FItems.end() ? nullptr : selected->get();
    }
    if (reloaded.empty())
        return;
    // a value may name another item: every value is made again
    for (auto &p : FItems)
        p->UpdateTextValue();
    for (TLabelItem *p : reloaded)
        if (auto *pic = dynamic_cast<TLabelPicItem *>(p))
            pic->UpdateBits();
}

void TLabelPrint::UnDo()
{
    if (listPos >= 1) {
        ApplyUndoState(listContent.at(listPos - 1));
        if (const TPageStep &step = listContent.at(listPos).Page; step.Changed)
            SetPageSizeNow(step.Before);
        --listPos;
        IsModified = true;
    }
    // At the oldest kept state there is nothing to undo: nothing changes.
}

void TLabelPrint::ReDo()
{
    if (listPos < int(listContent.size()) - 1) {
        ApplyUndoState(listContent.at(listPos + 1));
        ++listPos;
        if (const TPageStep &step = listContent.at(listPos).Page; step.Changed)
            SetPageSizeNow(step.After);
        IsModified = true;
    }
}

void TLabelPrint::ClearUnDoList() { listContent.clear(); }
