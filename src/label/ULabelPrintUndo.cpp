// The positions document "LablePrint_POS" and the undo list built on it.
#include "label/UHelperPub.h"
#include "label/ULabelPrint.h"

#include <algorithm>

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

void TLabelPrint::LoadPosFromStream(const QByteArray &aStream) { ApplyPositions(aStream, nullptr); }

void TLabelPrint::ApplyPositions(const QByteArray &aStream, const std::vector<TLabelItem *> *identities)
{
    pugi::xml_document doc;
    ParseXml(doc, aStream);
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "LablePrint_POS") != 0)
        return;
    const pugi::xml_node list = vecFindNode(root, "Items");

    auto findIn = [](TOwnList<TLabelItem> &items, const QString &name, const TLabelItem *identity) -> TLabelItem * {
        for (auto &p : items)
            if (identity ? p.get() == identity : p->Name() == name)
                return p.get();
        return nullptr;
    };

    std::vector<const TLabelItem *> named;
    QStringList names;
    size_t index = 0;
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const TLabelItem *identity =
            identities && index < identities->size() ? (*identities)[index] : nullptr;
        ++index;
        TLabelItem temp(this);
        temp.Load4NodeRoot(c);
        names << temp.Name();
        TLabelItem *target = findIn(FItems, temp.Name(), identity);
        if (!target) {
            target = findIn(ItemsRemoved, temp.Name(), identity);
            if (target)
                FItems.push_back(TakeItem(ItemsRemoved, target));
        }
        if (!target)
            continue;
        named.push_back(target);
        const bool widthChanged = target->Width() != temp.Width();
        const bool heightChanged = target->Height() != temp.Height();
        target->SetLeft(temp.Left());
        target->SetTop(temp.Top());
        target->SetWidth(temp.Width());
        target->SetHeight(temp.Height());
        // a restored size goes through the item's own size-change rules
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
        const bool present = identities ? std::find(named.begin(), named.end(), p) != named.end()
                                        : names.contains(p->Name());
        if (!present)
            ItemsRemoved.push_back(TakeItem(FItems, p));
        else
            ++i;
    }
    // Undo and redo give the items back their stacking as well.
    if (identities)
        Sort();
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
    listPage.back() = {!(before == PageSizeNow()), before, PageSizeNow()};
}

void TLabelPrint::SaveCurState()
{
    IsModified = true;
    ++FSnapshotCount;
    if (listPos == -1) {
        listContent.clear();
        listIdentity.clear();
        listPage.clear();
    } else {
        while (listContent.size() > listPos + 1) {
            listContent.removeLast();
            listIdentity.pop_back();
            listPage.pop_back();
        }
    }
    listContent.append(SavePosToString());
    std::vector<TLabelItem *> ids;
    ids.reserve(FItems.size());
    for (auto &p : FItems)
        ids.push_back(p.get());
    listIdentity.push_back(std::move(ids));
    listPage.push_back({});
    while (listContent.size() > kUndoDepth) {
        listContent.removeFirst();
        listIdentity.erase(listIdentity.begin());
        listPage.erase(listPage.begin());
    }
    listPos = int(listContent.size()) - 1;
}

void TLabelPrint::UnDo()
{
    if (listPos >= 1) {
        ApplyPositions(listContent.at(listPos - 1).toUtf8(), &listIdentity[size_t(listPos - 1)]);
        if (const TPageStep &step = listPage[size_t(listPos)]; step.Changed)
            SetPageSizeNow(step.Before);
        --listPos;
        IsModified = true;
    }
    // At the oldest kept state there is nothing to undo: nothing changes.
}

void TLabelPrint::ReDo()
{
    if (listPos < int(listContent.size()) - 1) {
        ApplyPositions(listContent.at(listPos + 1).toUtf8(), &listIdentity[size_t(listPos + 1)]);
        ++listPos;
        if (const TPageStep &step = listPage[size_t(listPos)]; step.Changed)
            SetPageSizeNow(step.After);
        IsModified = true;
    }
}

void TLabelPrint::ClearUnDoList()
{
    listContent.clear();
    listIdentity.clear();
    listPage.clear();
}
