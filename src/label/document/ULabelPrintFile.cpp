// The label file: the root "LablePrint" with the page layout, the records,
// the items and the data table, and the partial document of copied items.
#include "label/settings/UGLang.h"
#include "label/UHelperPub.h"
#include "label/items/ULabelItemFactory.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>

namespace {

// Falls back to a built-in text when no language is loaded.
QString MsgBadLabelFile()
{
    const TGLang *lang = GLang();
    return lang ? lang->sMsgLabelFileDamaged : QStringLiteral("标签文件已损坏，无法读取");
}

// A file that holds no label at all (a table, a picture, other XML), named.
QString MsgNotLabelFile(const QString &fileName)
{
    const TGLang *lang = GLang();
    return QLatin1Char('"') + QDir::toNativeSeparators(fileName) + QLatin1Char('"') +
           (lang ? lang->sMsgFileIsNoLabel : QStringLiteral("不是标签文件"));
}

// Appends one section element, then one child element per list entry in list order, each filled by
// the entry's own Save2Node.
template <class T> void SaveList(pugi::xml_node root, const char *section, const char *child, const TOwnList<T> &list)
{
    pugi::xml_node s = root.append_child(section);
    for (const auto &p : list)
        p->Save2Node(s.append_child(child));
}

template <class T> void LoadList(const pugi::xml_node &root, const char *section, TOwnList<T> &list)
{
    // The list is emptied first, so afterwards it holds exactly what the section has, and whatever
    // it held before is gone.
    list.clear();
    const pugi::xml_node s = vecFindNode(root, section);
    for (pugi::xml_node c = s.first_child(); c; c = c.next_sibling()) {
        // Text, comment and other non-element children create no entry.
        if (c.type() != pugi::node_element)
            continue;
        auto rec = std::make_unique<T>();
        rec->Load4Node(c);
        list.push_back(std::move(rec));
    }
}

template <class T> void LoadRecord(const pugi::xml_node &root, const char *section, T &rec)
{
    // When the section is not found, the record keeps the values it had.
    if (const pugi::xml_node s = vecFindNode(root, section))
        rec.Load4Node(s);
}

// The item an element of "Items" describes, read; none for an element whose
// name (exact, with case) is no item class.
std::unique_ptr<TLabelItem> ItemFromNode(const pugi::xml_node &c, TLabelPrint *owner)
{
    // Text and comment nodes between items yield no item.
    if (c.type() != pugi::node_element)
        return nullptr;
    std::unique_ptr<TLabelItem> item = CreateLabelItem(c.name(), owner);
    if (item)
        item->Load4Node(c);
    return item;
}

QString DaysText(double days)
{
    // Sixteen fractional digits keep the day count exact, and the point becomes the platform's
    // separator; for example, 45000.5 with a comma separator gives "45000,5000000000000000".
    QString s = QString::asprintf("%.16f", days);
    s.replace('.', plat::DecimalSeparator());
    return s;
}

} // namespace

// Appends to the document element already in doc, so the caller must create the root first, as
// SaveToBytes does; calling it twice on one document would append every section twice.
void TLabelPrint::SaveToXml(pugi::xml_document &doc)
{
    pugi::xml_node root = doc.document_element();
    pugi::xml_node g = root.append_child("Global");
    vecSetSonInt(g, "PaperIndex", FPaperIndex);
    vecSetSonLength(g, "PaperWidth", FPaperWidth);
    vecSetSonLength(g, "PaperHeight", FPaperHeight);
    vecSetSonInt(g, "DPI", FDPI);
    vecSetSonLength(g, "Width", FWidth);
    vecSetSonLength(g, "Height", FHeight);
    vecSetSonBool(g, "AutoWidth", FAutoWidth);
    vecSetSonBool(g, "AutoHeight", FAutoHeight);
    vecSetSonInt(g, "RowCount", FRowCount);
    vecSetSonInt(g, "ColumnCount", FColumnCount);
    vecSetSonLength(g, "Left", FLeft);
    vecSetSonLength(g, "Top", FTop);
    vecSetSonLength(g, "ColumnMargin", FColumnMargin);
    vecSetSonLength(g, "RowMargin", FRowMargin);
    vecSetSonInt(g, "RotateAngle", FRotateAngle);
    vecSetSonBool(g, "IsDefPrinter", FIsDefPrinter);
    vecSetSonValue(g, "PrinterName", FPrinterName);
    vecSetSonValue(g, "SaveTableName", FSaveTableName);
    vecSetSonBool(g, "IsLock", FIsLock);
    vecSetSonBool(g, "IsLockRepeatCnt", FIsLockRepeatCnt);
    vecSetSonBool(g, "IsPrintRect", FIsPrintRect);
    vecSetSonInt(g, "dataPrintPos1", FDataPrintPos1);
    vecSetSonInt(g, "dataMoveStep1", FDataMoveStep1);
    vecSetSonInt(g, "dataPrintOnce1", FDataPrintOnce1);
    vecSetSonBool(g, "dataAutoImport1", FdataAutoImport1);
    vecSetSonValue(g, "dataImportFile1", FdataImportFile1);
    vecSetSonBool(g, "dataIgnoreFirsLine1", FdataIgnoreFirsLine1);
    vecSetSonValue(g, "dataLastModiDate1", DaysText(FdataLastModiDate1));
    vecSetSonValue(g, "dataFilterText", FdataFilterText);
    vecSetSonBool(g, "AllowResetSN", FAllowResetSN);
    vecSetSonInt(g, "zoomRate", FzoomRate);

    FLabelScanSet->Save2Node(root.append_child("LabelScanSet"));
    FLabelScanStrategy->Save2Node(root.append_child("LabelScanStrategy"));
    FLabelSearchSet->Save2Node(root.append_child("LabelSearchSet"));
    FLabelSql->Save2Node(root.append_child("LabelSql"));
    FLabelTxtData->Save2Node(root.append_child("LabelTxtData"));
    FLabelBatchGenNoRepeat->Save2Node(root.append_child("LabelBatchGenNoRepeat"));
    SaveList(root, "Paras", "TLabelPara", FParas);
    SaveList(root, "SaveItems", "TLabelSaveItem", FSaveItems);
    SaveList(root, "ExpItems", "TLabelExp", FExpItems);
    SaveList(root, "CheckItems", "TLabelCheck", FCheckItems);
    SaveList(root, "SNs", "TLabelSN", FSNs);
    pugi::xml_node items = root.append_child("Items");
    // Each item's element is named by its class name, which is what ItemFromNode hands to
    // CreateLabelItem when the file is read back.
    for (const auto &p : FItems)
        p->Save2Node(items.append_child(p->ClassName()));
    // The data table goes under "Table1", the section LoadFromStream passes to
    // PrepareTableFromXml.
    SaveTableToXml(root.append_child("Table1"));
    // Reached only when every section was written without throwing.
    FSettingChanged = false;
}

QByteArray TLabelPrint::SaveToBytes()
{
    pugi::xml_document doc;
    // The root is named "LablePrint", the exact name LoadFromFile and LoadFromStream require.
    NewXmlDocument(doc, "LablePrint", true);
    SaveToXml(doc);
    return XmlToBytes(doc);
}

QString TLabelPrint::SaveToString() { return QString::fromUtf8(SaveToBytes()); }

// ---- a label file held by a print job ----------------------------------------

namespace {

// The one file held (print jobs run one at a time): its holder and message.
struct THeldFile {
    // The document that holds the file, compared by address; null when nothing is held.
    const TLabelPrint *Owner = nullptr;
    QString File;
    QString Message;
};
// Only one hold exists at a time, so a new TLabelFileHold replaces whatever was held before.
THeldFile gHeld;

// A file's path as two names of it compare: absolute, cleaned, links resolved
// where the file exists.
QString ComparablePath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so the absolute, cleaned path
    // stands in; for example, "x/../a.lbl" becomes "<current dir>/a.lbl".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

TLabelFileHold::TLabelFileHold(const TLabelPrint &owner, const QString &fileName, const QString &message)
    : FOwner(&owner), FFile(ComparablePath(fileName)), FMessage(message)
{
    // Replaces any earlier hold, whether by this document or another.
    gHeld = {FOwner, FFile, FMessage};
}

TLabelFileHold::~TLabelFileHold()
{
    // Clears the hold only if it is still this one's, so an older hold that was replaced does not
    // release the newer one.
    if (gHeld.Owner == FOwner && gHeld.File == FFile)
        gHeld = {};
}

void TLabelFileHold::Check(const TLabelPrint &doc, const QString &fileName)
{
    // Throws only for a different document naming the same file; the holder itself may write it,
    // and with no hold nothing is refused.
    if (gHeld.Owner && gHeld.Owner != &doc && ComparablePath(fileName) == gHeld.File)
        throw Exception(gHeld.Message);
}

void TLabelPrint::SaveToFile(const QString &_sFIleName)
{
    // Checked before writing, so a held file is never touched; IsModified is cleared only after
    // the write succeeds.
    TLabelFileHold::Check(*this, _sFIleName);
    plat::WriteFileAtomic(_sFIleName, SaveToBytes());
    IsModified = false;
}

void TLabelPrint::LoadFromFile(const QString &_sFIleName)
{
    QFile f(_sFIleName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(_sFIleName, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(_sFIleName, f.errorString()));
    // A file that is no label (a table, a picture, an empty file, other XML)
    // would read as a blank label under its name, and a save would overwrite
    // it: it is refused before anything of the document changes.
    pugi::xml_document doc;
    // The parse result is not checked here: a malformed file with the right root goes on to
    // LoadFromStream, which refuses it as damaged.
    ParseXml(doc, data);
    const pugi::xml_node root = doc.document_element();
    // The root name is compared exactly, with case.
    if (!root || std::strcmp(root.name(), "LablePrint") != 0)
        throw Exception(MsgNotLabelFile(_sFIleName));
    // The bytes are parsed a second time inside LoadFromStream.
    LoadFromStream(data);
}

void TLabelPrint::LoadFromString(const QString &sContent) { LoadFromStream(sContent.toUtf8()); }

void TLabelPrint::LoadFromStream(const QByteArray &aStream)
{
    pugi::xml_document doc;
    const bool wellFormed = ParseXml(doc, aStream);
    const pugi::xml_node root = doc.document_element();
    // Unlike LoadFromFile, a wrong or missing root here returns quietly and leaves the document
    // unchanged.
    if (!root || std::strcmp(root.name(), "LablePrint") != 0)
        return;
    // A label file cut short loses items and rows without a trace: refuse it
    // before anything of the document changes.
    if (!wellFormed)
        throw Exception(MsgBadLabelFile());
    const TLoadingScope loading(FLoading);
    // The data table is unpacked first, so a bad "Data" or "RecNo" leaves the
    // document and its table as they were.
    std::function<void()> applyTable = PrepareTableFromXml(vecFindNode(root, "Table1"));

    // Without a "Global" section, every page and print setting keeps its current value; with one,
    // a missing child takes the default shown, for example DPI 200.
    if (const pugi::xml_node g = vecFindNodeDeep(root, "Global")) {
        FPaperIndex = vecGetSonInt(g, "PaperIndex", 0, 0);
        FPaperWidth = vecGetSonLength(g, "PaperWidth", QStringLiteral("60"));
        FPaperHeight = vecGetSonLength(g, "PaperHeight", QStringLiteral("40"));
        FDPI = vecGetSonInt(g, "DPI", 200, 200);
        FWidth = vecGetSonLength(g, "Width", QStringLiteral("60"));
        FHeight = vecGetSonLength(g, "Height", QStringLiteral("40"));
        FAutoWidth = vecGetSonBool(g, "AutoWidth", "0");
        FAutoHeight = vecGetSonBool(g, "AutoHeight", "0");
        FRowCount = vecGetSonInt(g, "RowCount", 1, 0);
        FColumnCount = vecGetSonInt(g, "ColumnCount", 1, 0);
        FLeft = vecGetSonLength(g, "Left", QStringLiteral("4"));
        FTop = vecGetSonLength(g, "Top", QStringLiteral("2"));
        FColumnMargin = vecGetSonLength(g, "ColumnMargin", QStringLiteral("2"));
        FRowMargin = vecGetSonLength(g, "RowMargin", QStringLiteral("2"));
        FRotateAngle = vecGetSonInt(g, "RotateAngle", 0, 0);
        FIsDefPrinter = vecGetSonBool(g, "IsDefPrinter", "1");
        FPrinterName = vecGetSonValue(g, "PrinterName", QString());
        FSaveTableName = vecGetSonValue(g, "SaveTableName", QString());
        FIsLock = vecGetSonBool(g, "IsLock", "0");
        FIsLockRepeatCnt = vecGetSonBool(g, "IsLockRepeatCnt", "0");
        FIsPrintRect = vecGetSonBool(g, "IsPrintRect", "0");
        FDataPrintPos1 = vecGetSonInt(g, "dataPrintPos1", 0, 0);
        FDataMoveStep1 = vecGetSonInt(g, "dataMoveStep1", 1, 1);
        FDataPrintOnce1 = vecGetSonInt(g, "dataPrintOnce1", 0, 0);
        FdataAutoImport1 = vecGetSonBool(g, "dataAutoImport1", "0");
        FdataImportFile1 = vecGetSonValue(g, "dataImportFile1", QString());
        FdataIgnoreFirsLine1 = vecGetSonBool(g, "dataIgnoreFirsLine1", "0");
        // The day count is read as text, and an unreadable value becomes 0.
        FdataLastModiDate1 = StrToFloatDef(vecGetSonValue(g, "dataLastModiDate1", QStringLiteral("0")), 0);
        FdataFilterText = vecGetSonValue(g, "dataFilterText", QString());
        FAllowResetSN = vecGetSonBool(g, "AllowResetSN", "1");
        FzoomRate = vecGetSonInt(g, "zoomRate", 0, 0);
    }

    // Missing record sections leave those records as they were, whereas the lists below are always
    // emptied first.
    LoadRecord(root, "LabelScanSet", *FLabelScanSet);
    LoadRecord(root, "LabelScanStrategy", *FLabelScanStrategy);
    LoadRecord(root, "LabelSearchSet", *FLabelSearchSet);
    LoadRecord(root, "LabelSql", *FLabelSql);
    LoadRecord(root, "LabelTxtData", *FLabelTxtData);
    LoadRecord(root, "LabelBatchGenNoRepeat", *FLabelBatchGenNoRepeat);
    LoadList(root, "Paras", FParas);
    LoadList(root, "SaveItems", FSaveItems);
    LoadList(root, "ExpItems", FExpItems);
    LoadList(root, "CheckItems", FCheckItems);
    LoadList(root, "SNs", FSNs);

    // Cleared before FItems is emptied, so it never points at a destroyed item.
    CurPrintItem = nullptr;
    ItemsRemoved.clear();
    FItems.clear();
    const pugi::xml_node items = vecFindNode(root, "Items");
    // Elements naming no item class are skipped, and the remaining items are still loaded.
    for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling()) {
        if (std::unique_ptr<TLabelItem> item = ItemFromNode(c, this))
            FItems.push_back(std::move(item));
    }
    // Sorting comes first, so the current print item is the first selected item in sorted order,
    // or none.
    Sort();
    for (auto &p : FItems)
        if (p->Selected()) {
            CurPrintItem = p.get();
            break;
        }

    // The table unpacked at the start is put in place only now, after the items exist.
    applyTable();

    const QString txtFile = FLabelTxtData->FileName;
    // The text data file is read only when it is named and exists; otherwise, or when reading
    // throws, listTxtData keeps its lines.
    if (!txtFile.isEmpty() && QFileInfo::exists(txtFile)) {
        try {
            listTxtData = FLabelTxtData->ReadRecords();
        } catch (const Exception &) {
            // an unreadable data file leaves the lines as they were
        }
    }

    // Names are generated only after every item is in the list, so a generated name can be checked
    // against all loaded names.
    for (auto &p : FItems)
        if (p->Name().isEmpty())
            GenItemName(p.get());
    ReOrder();
    // expressions, items, record fields and checks: what the file holds of
    // their values is what they were when it was saved
    UpdateTextValue();
    UpdatePicBits();
    // The undo history is emptied and its position reset before SaveCurState, so history starts
    // from the loaded document.
    ClearUnDoList();
    listPos = -1;
    SaveCurState();
    IsModified = false;
}

void TLabelPrint::SaveSelectedItemsToXml(pugi::xml_document &doc) const
{
    // A separate root, "LablePrintItems", keeps a copy of items from being read as a whole label
    // and a whole label from being pasted as items.
    pugi::xml_node root = NewXmlDocument(doc, "LablePrintItems", false);
    pugi::xml_node items = root.append_child("Items");
    for (const auto &p : FItems)
        if (p->Selected())
            p->Save2Node(items.append_child(p->ClassName()));
}

QString TLabelPrint::SaveSelectedItemsToString() const
{
    pugi::xml_document doc;
    SaveSelectedItemsToXml(doc);
    return QString::fromUtf8(XmlToBytes(doc));
}

void TLabelPrint::LoadItemsFromString(const QString &sItems) { LoadItemsFromStream(sItems.toUtf8()); }

void TLabelPrint::LoadItemsFromStream(const QByteArray &aStream)
{
    pugi::xml_document doc;
    ParseXml(doc, aStream);
    const pugi::xml_node root = doc.document_element();
    // Any other root pastes nothing, without an error.
    if (!root || std::strcmp(root.name(), "LablePrintItems") != 0)
        return;
    const TLoadingScope loading(FLoading);
    const pugi::xml_node items = vecFindNodeDeep(root, "Items");
    // Pasted items are appended; the existing items stay.
    for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling()) {
        std::unique_ptr<TLabelItem> item = ItemFromNode(c, this);
        if (!item)
            continue;
        TLabelItem *p = item.get();
        FItems.push_back(std::move(item));
        // The order is the new list size, which puts the item last: with 5 items already present,
        // the pasted one gets order 6.
        p->SetOrder(int(FItems.size()));
        // Shifted 10 mm right and down, so the copy does not lie exactly over its source.
        p->Offset(10 * kLengthPerMm, 10 * kLengthPerMm);
        // the pasted item is in the list already, so its own name counts as taken
        GenItemName(p);
        // Each pasted item refreshes its own text and picture, since no document-wide update runs
        // after a paste.
        p->UpdateTextValue();
        if (auto *pic = dynamic_cast<TLabelPicItem *>(p))
            pic->UpdateBits();
    }
}

void TLabelPrint::SaveSNs()
{
    // Calls SaveCur on every counter, in list order.
    for (auto &sn : FSNs)
        sn->SaveCur();
}

void TLabelPrint::LoadSNs()
{
    // Calls LoadCur on every counter, in list order.
    for (auto &sn : FSNs)
        sn->LoadCur();
}
