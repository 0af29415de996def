#pragma once
// The process-wide objects every part of the program reads: the settings of
// "Setting.ini" with the print-server lock, the busy event and the
// application-wide exception handler (TGSET), the user's paper presets of
// "Paper.ini" (TGPaper) and the clipboard format of label items (TGVar). The
// language texts are in UGLang.h, the log in ULog.h.

#include "label/settings/UGSetInstance.h"
#include "platform/PlatformErrors.h"
#include "platform/PlatformUnits.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <pugixml.hpp>
#include <vector>

class QObject;

// Texts inside an exception's message by which HandleException recognises a
// failure of the network, serial-port and database code. Those raise their
// errors with these texts in the message.
inline constexpr char kErrHostNotFound[] = "Host not found";
inline constexpr char kErrSerialOpen[] = "Error opening serial port";
// A row that another user changed between reading and saving it.
inline constexpr char kErrRecordChanged[] = "[DApt]-400.";
// A row still referred to by another table's foreign key.
inline constexpr char kErrForeignKey[] = "FOREIGN KEY constraint";
inline constexpr char kErrReferenceConstraint[] = "REFERENCE constraint";

// Messages HandleException shows in place of those failures.
extern const QString kMsgServerUnreachable;   // "服务器无法访问"
extern const QString kMsgSerialOpenFailed;    // "打开串口失败"
extern const QString kMsgDataChangedByOthers; // "数据保存失败，其它用户已经更改了数据! 请刷新后再试！"
extern const QString kMsgRecordInUse;         // "该记录已被使用，无法删除！"

// The password of the SQL data source of a new label ("SqlPassword" of
// "Setting.ini" when that file does not say otherwise).
inline constexpr char16_t kDefaultSqlPassword[] = u"pw";

// Reads a settings file: the root element named rootName of the file, or of
// a new empty document when the file is missing, empty or holds something
// else. A file that is not empty yet unusable (not well-formed, another root)
// is renamed "<name>.bad" (".bad-2", ... when taken) so the next write does not
// destroy it. A file that exists but cannot be read raises EFOpenError.
pugi::xml_node ReadSettingsDocument(pugi::xml_document &doc, const QString &fileName, const char *rootName);
// Writes the document atomically: a failure raises EFOpenError and leaves the
// old file as it was.
void WriteSettingsDocument(const pugi::xml_document &doc, const QString &fileName);

// A short name for a label file path, used by print-server requests.
class TPathItem {
public:
    TPathItem() = default;
    TPathItem(QString aName, QString aPath) : Name(std::move(aName)), Path(std::move(aPath)) {}
    void Load4Node(const pugi::xml_node &node);
    void Save2Node(pugi::xml_node node) const;

    QString Name;
    QString Path;
};

// A serial port name pinned to a device: "COM3" read from
// "/dev/serial/by-id/usb-…" instead of the device the machine's order gives it.
class TComPortItem {
public:
    TComPortItem() = default;
    TComPortItem(QString aName, QString aDevice) : Name(std::move(aName)), Device(std::move(aDevice)) {}
    void Load4Node(const pugi::xml_node &node);
    void Save2Node(pugi::xml_node node) const;

    QString Name;
    QString Device;
};

// An event with manual reset: set while the picture, PDF and image-store
// dialogs are open, during which the design surface ignores the mouse.
class TBusyEvent {
public:
    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // Waits until the event is set or the time has passed; whether it is set.
    bool WaitFor(int msecs) const;

private:
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    bool FSet = false;
};

class TGSET : public TProcessWide<TGSET> {
public:
    // Reads the file and writes it back at once, so it exists in its normal
    // form after every start.
    explicit TGSET(const QString &sFileName);
    ~TGSET();

    void ReadSetting();
    void WriteSetting();

    // The application-wide handler for every exception that reaches the edge
    // of an event handler: shows a fixed text for the failures it knows,
    // else logs the class and message and shows the message.
    void HandleException(QObject *Sender, const Exception &E);
    // Makes HandleException the handler of plat::Guard and the event loop,
    // until this object goes.
    void InstallExceptionHandler();

    // Held around each whole print-server request.
    std::recursive_mutex &PrintServerLock() { return FPrintServerLock; }
    TBusyEvent &BusyEvent() { return FBusyEvent; }
    const QString &FileName() const { return _sFileName; }

    static constexpr int kMaxLastFiles = 20;

    QString _sFileName;
    QString AutoRun = QStringLiteral("0");
    int SvrPort = 10086;
    // The print server listens on every IPv4 interface instead of 127.0.0.1
    // only; SvrAllowedClients, when not empty, lists the addresses and
    // subnets ("192.168.1.0/24") it serves, separated by ";".
    bool SvrAllInterfaces = false;
    QString SvrAllowedClients;
    // The labels one print-server request may print (files x PRINT_COUNT x
    // PRINT_REPEAT); a value below 1 reads as the default.
    int SvrMaxLabels = 100000;
    // "CHINESE", "ENGLISH", "PORTUGAL", "KOREAN", "TRADITIONAL" or "GERMAN".
    QString Language = QStringLiteral("CHINESE");
    int FirstRun = 1;
    bool HideRepeatCnt = false;
    bool IsDefPrinter = true;
    bool IsPrintAll = false;
    QString PrinterName;
    std::vector<TPathItem> PathItems;
    bool ShareData = false;
    // Newest first; the file keeps the kMaxLastFiles newest.
    QStringList LastFiles;
    int DataFormLeft = 0;
    int DataFormTop = 0;
    int DataFormWidth = 0;
    int DataFormHeight = 0;
    // Serial port names pinned to devices ("ComPorts"), kept as the file
    // holds them; ComPortPin reads them.
    std::vector<TComPortItem> ComPorts;
    // The device pinned to a port name ("COM1" … "COM24", any letter case):
    // the first entry of that name with a device, blanks trimmed; empty when
    // the name is not pinned.
    QString ComPortPin(const QString &name) const;
    // The password the SQL data source of a new label starts with, and the
    // one a label file without a "Password" element reads.
    QString SqlPassword = QString::fromUtf16(kDefaultSqlPassword);
    // The folder the "PDF" printer writes into ("PdfFolder"); empty for the
    // folder "PDF" of the data folder.
    QString PdfFolder;

private:
    std::recursive_mutex FPrintServerLock;
    TBusyEvent FBusyEvent;
    bool FHandlerInstalled = false;
};

// "HideRepeatCnt": a number (0 false, any other true) or "true" / "false" in
// any letter case; any other text is false.
bool ReadHideRepeatCnt(const QString &s);
// The first-run interface language for a locale: "CHINESE" for Simplified
// Chinese, else "ENGLISH".
QString FirstRunLanguage(const QLocale &locale);

// One user paper preset: the page fields of a label.
class TPaperItem {
public:
    void Load4Node(const pugi::xml_node &node);
    void Save2Node(pugi::xml_node node) const;

    QString Name;
    Length PaperWidth = 600000;
    Length PaperHeight = 400000;
    Length Width = 600000;
    Length Height = 400000;
    int RowCount = 1;
    int ColumnCount = 1;
    Length Top = 20000;
    Length Left = 40000;
    Length ColumnMargin = 20000;
    Length RowMargin = 20000;
    bool AutoWidth = false;
    bool AutoHeight = false;
};

class TGPaper : public TProcessWide<TGPaper> {
public:
    // Reads the file and writes it back at once.
    explicit TGPaper(const QString &sFileName);
    ~TGPaper();

    // Replaces the presets with the file's.
    void ReadSetting();
    void WriteSetting();

    QString _sFileName;
    std::vector<TPaperItem> PaperItems;
};

// The clipboard format under which label items are copied and pasted.
class TGVar : public TProcessWide<TGVar> {
public:
    TGVar();
    ~TGVar();

    // The MIME type of the format "TLabelItem" (the same name Qt gives the
    // registered Windows format of that name).
    QString ftLabelItem;
};

inline TGSET *GSet() { return TGSET::Instance(); }
inline TGPaper *GPaper() { return TGPaper::Instance(); }
inline TGVar *GVar() { return TGVar::Instance(); }
