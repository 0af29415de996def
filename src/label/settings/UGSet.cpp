/*
 * Reads and writes the program's XML settings files and defines the settings objects built on
 * them. Each file is read whole. A missing or blank file gives a new document; one that does not
 * parse, or has the wrong root element, is first renamed aside. In either case absent keys take
 * their defaults. TGSET and TGPaper read their file in the constructor and write it straight back,
 * rebuilding the whole document from their fields each time. The file also maps caught exceptions
 * to user messages shown on the main thread, and provides a lock-guarded flag that threads can
 * wait on.
 */
#include "label/settings/UGSet.h"

#include "label/UHelperPub.h"
#include "label/settings/ULog.h"
#include "platform/PlatformCodePage.h"
#include "platform/PlatformLocale.h"
#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

// The fixed texts HandleException shows instead of the message of a matching exception.
const QString kMsgServerUnreachable = QStringLiteral("服务器无法访问");
const QString kMsgSerialOpenFailed = QStringLiteral("打开串口失败");
const QString kMsgDataChangedByOthers = QStringLiteral("数据保存失败，其它用户已经更改了数据! 请刷新后再试！");
const QString kMsgRecordInUse = QStringLiteral("该记录已被使用，无法删除！");

// ---- settings files ------------------------------------------------------------

namespace {

// Moves an unusable file out of the way under a name not yet taken.
void KeepAside(const QString &fileName)
{
    // Tries "<name>.bad", then "<name>.bad-2", "<name>.bad-3" and so on: if settings.xml.bad
    // already exists, the file becomes settings.xml.bad-2.
    QString aside = fileName + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = fileName + QStringLiteral(".bad-%1").arg(n);
    const bool moved = QFile::rename(fileName, aside);
    if (TLog *log = GLog())
        log->WriteString(QStringLiteral("Unreadable settings file"),
                         moved ? fileName + QStringLiteral(" kept as ") + aside : fileName);
    // The entry is logged whether or not the rename worked. A failed rename throws, so
    // ReadSettingsDocument does not return a new document that would later be written over the
    // unreadable file.
    if (!moved)
        throw EFOpenError(QStringLiteral("Cannot move the unreadable file \"%1\" aside.").arg(fileName));
}

// One item per child element of the node, whatever the child's name.
template <class T> void LoadEveryChild(const pugi::xml_node &node, std::vector<T> &items)
{
    // Text, comment and other non-element nodes are skipped. Each element gets a
    // default-constructed item, filled by Load4Node and appended in document order.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        T item;
        item.Load4Node(c);
        items.push_back(std::move(item));
    }
}

} // namespace

pugi::xml_node ReadSettingsDocument(pugi::xml_document &doc, const QString &fileName, const char *rootName)
{
    QByteArray data;
    // A missing file is not an error and leaves data empty. A file that exists but cannot be
    // opened throws instead of being read as empty.
    if (QFileInfo::exists(fileName)) {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
        data = f.readAll();
    }
    // Content that is only whitespace counts as empty, so such a file is not moved aside.
    if (!data.trimmed().isEmpty()) {
        const bool wellFormed = ParseXml(doc, data);
        pugi::xml_node root = doc.document_element();
        // The root's name is checked as well as the parse, so a well-formed XML file of another
        // kind is also moved aside rather than read.
        if (wellFormed && root && XmlNameIs(root, rootName))
            return root;
        KeepAside(fileName);
    }
    // A missing or empty file, or one kept aside: every value takes its default.
    return NewXmlDocument(doc, rootName);
}

void WriteSettingsDocument(const pugi::xml_document &doc, const QString &fileName)
{
    plat::WriteFileAtomic(fileName, XmlToBytes(doc));
}

// ---- TPathItem -----------------------------------------------------------------

void TPathItem::Load4Node(const pugi::xml_node &node)
{
    // A missing child element reads as an empty string, so an item without Name or Path still
    // loads.
    Name = vecGetSonValue(node, "Name", QString());
    Path = vecGetSonValue(node, "Path", QString());
}

void TPathItem::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "Path", Path);
}

// ---- TComPortItem --------------------------------------------------------------

void TComPortItem::Load4Node(const pugi::xml_node &node)
{
    Name = vecGetSonValue(node, "Name", QString());
    Device = vecGetSonValue(node, "Device", QString());
}

void TComPortItem::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonValue(node, "Device", Device);
}

// ---- TBusyEvent ----------------------------------------------------------------

void TBusyEvent::SetEvent()
{
    {
        std::lock_guard lock(FLock);
        // The flag is set under the lock, and waiters are notified after the lock is released, so
        // a woken waiter does not block again on the mutex.
        FSet = true;
    }
    FChanged.notify_all();
}

void TBusyEvent::ResetEvent()
{
    std::lock_guard lock(FLock);
    // Clears the flag without notifying, so waiters wake only when the flag is set or their time
    // runs out.
    FSet = false;
}

bool TBusyEvent::IsSet() const
{
    std::lock_guard lock(FLock);
    return FSet;
}

bool TBusyEvent::WaitFor(int msecs) const
{
    std::unique_lock lock(FLock);
    // The predicate is checked before waiting and after every wake-up. A flag that is already set
    // returns true at once, and a spurious wake-up does not end the wait. The result is false only
    // when the time runs out with the flag still clear.
    return FChanged.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return FSet; });
}

// ---- TGSET ---------------------------------------------------------------------

bool ReadHideRepeatCnt(const QString &s)
{
    const QString t = s.trimmed();
    bool isNumber = false;
    // Numbers count as true when non-zero: "-1" (what WriteSetting writes) and "2" read as true,
    // "0" as false. Any other text is true only for "true" in any letter case, so an empty value
    // is false.
    const double v = StrToFloatDef(t, 0, &isNumber);
    if (isNumber)
        return v != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString FirstRunLanguage(const QLocale &locale)
{
    // Only Chinese in Simplified Han script gets "CHINESE"; a Traditional Chinese locale, like
    // every other locale, gets "ENGLISH".
    const bool simplifiedChinese =
        locale.language() == QLocale::Chinese && locale.script() == QLocale::SimplifiedHanScript;
    return simplifiedChinese ? QStringLiteral("CHINESE") : QStringLiteral("ENGLISH");
}

TGSET::TGSET(const QString &sFileName) : _sFileName(sFileName)
{
    // Writing straight after reading fills the file with every key at its current value and stores
    // FirstRun as 0, so the language is chosen from the locale only once.
    ReadSetting();
    WriteSetting();
    MakeCurrent(this);
}

TGSET::~TGSET()
{
    // The handler's lambda captures this, so the handler is cleared here if this object installed
    // it.
    if (FHandlerInstalled)
        plat::SetExceptionHandler(nullptr);
}

void TGSET::ReadSetting()
{
    pugi::xml_document doc;
    const pugi::xml_node root = ReadSettingsDocument(doc, _sFileName, "Talvane");

    AutoRun = vecGetSonValue(root, "AutoRun", QStringLiteral("0"));
    SvrPort = vecGetSonInt(root, "SvrPort", 10086, 10086);
    SvrAllInterfaces = vecGetSonBool(root, "SvrAllInterfaces", "0");
    SvrAllowedClients = vecGetSonValue(root, "SvrAllowedClients", QString());
    SvrMaxLabels = vecGetSonInt(root, "SvrMaxLabels", 100000, 100000);
    // A stored count below 1 is replaced by the default, 100000.
    if (SvrMaxLabels < 1)
        SvrMaxLabels = 100000;
    Language = vecGetSonValue(root, "Language", QStringLiteral("CHINESE"));
    FirstRun = vecGetSonInt(root, "FirstRun", 1, 1);
    HideRepeatCnt = ReadHideRepeatCnt(vecGetSonValue(root, "HideRepeatCnt", QStringLiteral("0")));
    IsDefPrinter = vecGetSonBool(root, "IsDefPrinter", "1");
    IsPrintAll = vecGetSonBool(root, "IsPrintAll", "0");
    PrinterName = vecGetSonValue(root, "PrinterName", QString());
    ShareData = vecGetSonBool(root, "ShareData", "0");
    DataFormLeft = vecGetSonInt(root, "DataFormLeft", 0, 0);
    DataFormTop = vecGetSonInt(root, "DataFormTop", 0, 0);
    DataFormWidth = vecGetSonInt(root, "DataFormWidth", 0, 0);
    DataFormHeight = vecGetSonInt(root, "DataFormHeight", 0, 0);
    SqlPassword = vecGetSonValue(root, "SqlPassword", QString::fromUtf16(kDefaultSqlPassword));
    PdfFolder = vecGetSonValue(root, "PdfFolder", QString());

    // On a first run the user's locale decides the language, overriding any stored Language.
    if (FirstRun == 1) {
        Language = FirstRunLanguage(plat::UserLocale());
        FirstRun = 0;
    }

    PathItems.clear();
    // PathItems and LastFiles are looked up with vecFindNodeDeep, ComPorts with vecFindNode. Each
    // list is cleared first, so a missing section leaves it empty rather than keeping earlier
    // entries.
    if (const pugi::xml_node paths = vecFindNodeDeep(root, "PathItems"))
        LoadEveryChild(paths, PathItems);

    LastFiles.clear();
    if (const pugi::xml_node files = vecFindNodeDeep(root, "LastFiles"))
        vecGetSonStrList(files, "Item", &LastFiles);

    ComPorts.clear();
    if (const pugi::xml_node ports = vecFindNode(root, "ComPorts"))
        LoadEveryChild(ports, ComPorts);
}

void TGSET::WriteSetting()
{
    pugi::xml_document doc;
    // A new document is built, so any element in the file that is not written here is dropped on
    // the next save.
    pugi::xml_node root = NewXmlDocument(doc, "Talvane");
    vecSetSonValue(root, "AutoRun", AutoRun);
    vecSetSonInt(root, "SvrPort", SvrPort);
    vecSetSonBool(root, "SvrAllInterfaces", SvrAllInterfaces);
    vecSetSonValue(root, "SvrAllowedClients", SvrAllowedClients);
    vecSetSonInt(root, "SvrMaxLabels", SvrMaxLabels);
    vecSetSonValue(root, "Language", Language);
    vecSetSonInt(root, "FirstRun", FirstRun);
    // Stored as "-1" or "0", and ReadHideRepeatCnt reads each back as the same value.
    vecSetSonValue(root, "HideRepeatCnt", HideRepeatCnt ? QStringLiteral("-1") : QStringLiteral("0"));
    vecSetSonBool(root, "IsDefPrinter", IsDefPrinter);
    vecSetSonBool(root, "IsPrintAll", IsPrintAll);
    vecSetSonValue(root, "PrinterName", PrinterName);
    vecSetSonBool(root, "ShareData", ShareData);
    vecSetSonInt(root, "DataFormLeft", DataFormLeft);
    vecSetSonInt(root, "DataFormTop", DataFormTop);
    vecSetSonInt(root, "DataFormWidth", DataFormWidth);
    vecSetSonInt(root, "DataFormHeight", DataFormHeight);
    pugi::xml_node paths = root.append_child("PathItems");
    for (const TPathItem &item : PathItems)
        item.Save2Node(paths.append_child("TPathItem"));
    // kMaxLastFiles is passed as the limit on the entries written.
    vecSetSonStrList(root.append_child("LastFiles"), "Item", &LastFiles, kMaxLastFiles);
    pugi::xml_node ports = root.append_child("ComPorts");
    for (const TComPortItem &item : ComPorts)
        item.Save2Node(ports.append_child("TComPortItem"));
    vecSetSonValue(root, "SqlPassword", SqlPassword);
    // Written only when the user named a folder.
    if (!PdfFolder.isEmpty())
        vecSetSonValue(root, "PdfFolder", PdfFolder);
    WriteSettingsDocument(doc, _sFileName);
}

QString TGSET::ComPortPin(const QString &name) const
{
    // The stored name is trimmed but the requested name is not, and the match ignores letter case.
    // An entry with a blank device is passed over, so a later entry with the same name can still
    // supply one. An unknown name gives an empty string.
    for (const TComPortItem &item : ComPorts) {
        const QString device = item.Device.trimmed();
        if (item.Name.trimmed().compare(name, Qt::CaseInsensitive) == 0 && !device.isEmpty())
            return device;
    }
    return QString();
}

namespace {

// Network messages may arrive as UTF-8 bytes that were read as the ANSI code
// page; writing them back to those bytes and reading UTF-8 repairs them. A
// message that does not come back as clean UTF-8 was fine and stays as it is.
QString RepairNetworkText(const QString &message)
{
    bool lossless = true;
    // If the ANSI code page cannot hold some character, the text cannot be misread UTF-8, so it is
    // returned unchanged.
    const QByteArray bytes = plat::FromUnicode(message, plat::SystemAnsiCodePage(), &lossless);
    if (!lossless)
        return message;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString repaired = utf8.decode(bytes);
    // Invalid UTF-8 in the bytes also keeps the original. Plain ASCII text comes back the same
    // either way.
    return utf8.hasError() ? message : repaired;
}

bool Contains(const QString &message, const char *needle, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return message.contains(QLatin1String(needle), cs);
}

} // namespace

void TGSET::HandleException(QObject * /*Sender*/, const Exception &E)
{
    // The checks run in order and the first match wins. A host-not-found socket error gets a fixed
    // text, and any other socket error its repaired message. A serial open failure, and a
    // record-changed message of any class, get fixed texts. A database foreign-key or
    // reference-constraint error gets the record-in-use text. Only messages that match none of
    // these are logged, and they are shown as they are.
    const QString cls = QString::fromLatin1(E.ClassName());
    const QString &msg = E.Message();
    QString text;
    if (cls == QLatin1String("ESocketError")) {
        text = Contains(msg, kErrHostNotFound) ? kMsgServerUnreachable : RepairNetworkText(msg);
    } else if (cls == QLatin1String("ESerialError") && Contains(msg, kErrSerialOpen)) {
        text = kMsgSerialOpenFailed;
    } else if (Contains(msg, kErrRecordChanged)) {
        text = kMsgDataChangedByOthers;
    } else if (cls == QLatin1String("EDatabaseError") &&
               (Contains(msg, kErrForeignKey, Qt::CaseInsensitive) || Contains(msg, kErrReferenceConstraint))) {
        text = kMsgRecordInUse;
    } else {
        if (TLog *log = GLog())
            log->WriteString(cls, msg);
        text = msg;
    }
    // Message boxes belong to the main thread; a failure caught on another
    // thread is shown once the main thread's event loop gets to it.
    QCoreApplication *app = QCoreApplication::instance();
    // The text is captured by value, so the queued call still has it after this function returns.
    // With no application object, the message is shown directly.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, [text] { ShowMsg(text, QString()); }, Qt::QueuedConnection);
    else
        ShowMsg(text, QString());
}

void TGSET::InstallExceptionHandler()
{
    // Exceptions from the platform handler arrive with no sender. FHandlerInstalled lets the
    // destructor remove the handler again.
    plat::SetExceptionHandler([this](const Exception &e) { HandleException(nullptr, e); });
    FHandlerInstalled = true;
}

// ---- TPaperItem, TGPaper -------------------------------------------------------

void TPaperItem::Load4Node(const pugi::xml_node &node)
{
    Name = vecGetSonValue(node, "Name", QString());
    // Lengths are read through vecGetSonLength with text defaults: "60" by "40" for both paper and
    // label, "4" for Left and "2" for Top and both margins.
    PaperWidth = vecGetSonLength(node, "PaperWidth", QStringLiteral("60"));
    PaperHeight = vecGetSonLength(node, "PaperHeight", QStringLiteral("40"));
    Width = vecGetSonLength(node, "Width", QStringLiteral("60"));
    Height = vecGetSonLength(node, "Height", QStringLiteral("40"));
    AutoWidth = vecGetSonBool(node, "AutoWidth", "0");
    AutoHeight = vecGetSonBool(node, "AutoHeight", "0");
    RowCount = vecGetSonInt(node, "RowCount", 1, 0);
    ColumnCount = vecGetSonInt(node, "ColumnCount", 1, 0);
    Left = vecGetSonLength(node, "Left", QStringLiteral("4"));
    Top = vecGetSonLength(node, "Top", QStringLiteral("2"));
    ColumnMargin = vecGetSonLength(node, "ColumnMargin", QStringLiteral("2"));
    RowMargin = vecGetSonLength(node, "RowMargin", QStringLiteral("2"));
}

void TPaperItem::Save2Node(pugi::xml_node node) const
{
    vecSetSonValue(node, "Name", Name);
    vecSetSonLength(node, "PaperWidth", PaperWidth);
    vecSetSonLength(node, "PaperHeight", PaperHeight);
    vecSetSonLength(node, "Width", Width);
    vecSetSonLength(node, "Height", Height);
    vecSetSonBool(node, "AutoWidth", AutoWidth);
    vecSetSonBool(node, "AutoHeight", AutoHeight);
    vecSetSonInt(node, "RowCount", RowCount);
    vecSetSonInt(node, "ColumnCount", ColumnCount);
    vecSetSonLength(node, "Left", Left);
    vecSetSonLength(node, "Top", Top);
    vecSetSonLength(node, "ColumnMargin", ColumnMargin);
    vecSetSonLength(node, "RowMargin", RowMargin);
}

TGPaper::TGPaper(const QString &sFileName) : _sFileName(sFileName)
{
    ReadSetting();
    WriteSetting();
    MakeCurrent(this);
}

TGPaper::~TGPaper() = default;

void TGPaper::ReadSetting()
{
    pugi::xml_document doc;
    const pugi::xml_node root = ReadSettingsDocument(doc, _sFileName, "UserPaper");
    PaperItems.clear();
    // Every element under the root becomes a paper item, whatever its name, but all are written
    // back as TPaperItem.
    LoadEveryChild(root, PaperItems);
}

void TGPaper::WriteSetting()
{
    pugi::xml_document doc;
    pugi::xml_node root = NewXmlDocument(doc, "UserPaper");
    for (const TPaperItem &item : PaperItems)
        item.Save2Node(root.append_child("TPaperItem"));
    WriteSettingsDocument(doc, _sFileName);
}

// ---- TGVar ---------------------------------------------------------------------

TGVar::TGVar() : ftLabelItem(QStringLiteral("application/x-qt-windows-mime;value=\"TLabelItem\""))
{
    MakeCurrent(this);
}

TGVar::~TGVar() = default;
