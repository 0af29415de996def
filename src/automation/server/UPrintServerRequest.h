#pragma once
// One print-server request: its text is read as a JSON object whose members
// name label files, parameter and serial values, a printer, sizes and counts;
// each file is loaded into a document of its own (with its own data table),
// printed and saved back, and one reply text beginning "OK," or "NG," goes
// back to the client. Requests are served one at a time on the main thread,
// in steps (TPrintServerJob), so the program's other work goes on between
// two labels.

#include "automation/server/UPrintServerJson.h"
#include "label/document/ULabelPrint.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TPrinter;

// Bounds of what a request may ask.
inline constexpr qsizetype kSvrMaxRequestBytes = 1 << 20; // 1 MiB
inline constexpr int kSvrMaxConnections = 64;
inline constexpr int kSvrMaxPrintCount = 100000;
inline constexpr int kSvrMaxPrintRepeat = 9999;
inline constexpr int kSvrMaxSizeMm = 5000;
// Labels one request may print (files x PRINT_COUNT x PRINT_REPEAT) unless
// the settings say otherwise (SvrMaxLabels).
inline constexpr int64_t kSvrMaxLabels = 100000;
// How long one step of a request may run before the main thread's other
// work has its turn (a step prints at least one label).
inline constexpr int kSvrSliceMs = 20;
// How long a client may take to send its whole request.
inline constexpr int kSvrReadTimeoutMs = 15000;
// Ports below this are refused by the window's Start.
inline constexpr int kSvrMinPort = 1000;

// The messages of the print server, built-in texts first; UpdateMsg takes
// them from the section "FmPrintServer" of the loaded language file.
struct TPrintServerTexts {
    QString sMsgPort1000 = QStringLiteral("端口号不能小于1000");
    QString sMsgSNCannotEmpty = QStringLiteral("序列号不能为空");
    QString sMsgSNError = QStringLiteral("序列号存在不合法字符");
    QString sMsgSNOver = QStringLiteral("序列号超出范围");
    QString sMsgSNTooLong = QStringLiteral("序列号长度太长");
    QString sMsgFile = QStringLiteral("文件");
    QString sMsgNotExist = QStringLiteral("不存在");
    QString sMsgSN = QStringLiteral("序列号");
    QString sMsgClient = QStringLiteral("客户端");
    QString sMsgConnected = QStringLiteral("连接");
    QString sMsgDisConnected = QStringLiteral("断开");
    QString sMsgRecv = QStringLiteral("收到");
    QString sMsgFormatError = QStringLiteral("数据格式不正确");
    QString sMsgFileNameEmpty = QStringLiteral("FILE_NAME为空");
    QString sMsgStartPrint = QStringLiteral("开始打印");
    QString sMsgPrintCompleted = QStringLiteral("打印完成");
    // What the server refuses to protect the machine and the label files.
    QString sMsgNotLabelFile = QStringLiteral("不是文件简称，也不是.mpt标签文件");
    QString sMsgRequestTooLarge = QStringLiteral("请求数据太长(最多1 MiB)");
    QString sMsgTooManyClients = QStringLiteral("连接太多(最多64个)，请稍后再试");
    QString sMsgPrintCountRange = QStringLiteral("PRINT_COUNT必须在1到100000之间");
    QString sMsgPrintRepeatRange = QStringLiteral("PRINT_REPEAT必须在1到9999之间");
    QString sMsgSizeTooLarge = QStringLiteral("尺寸不能大于5000毫米");
    QString sMsgRefused = QStringLiteral("被拒绝");
    QString sMsgNotLabel = QStringLiteral("不是标签文件");
    QString sMsgBadClientAddress = QStringLiteral("允许的客户端地址不正确:");
    QString sMsgPort65535 = QStringLiteral("端口号不能大于65535");
    // Requests cut short, labels too many, a label file the server holds.
    QString sMsgTooManyLabels = QStringLiteral("一次请求的标签数(文件数×PRINT_COUNT×PRINT_REPEAT)不能超过");
    QString sMsgStopped = QStringLiteral("打印服务已停止，打印中断；已打印的标签数:");
    QString sMsgPrintedNotSaved = QStringLiteral("标签已打印，但标签文件无法保存(序列号未更新)，请勿重复打印:");
    QString sMsgLabelFileBusy = QStringLiteral("打印服务正在用这个标签文件打印，打印完成后才能保存");

    void UpdateMsg();
};

// "OK," + the value; "NG," + the message.
QString ReplyOK(const QString &s);
QString ReplyNG(const QString &s);

// Validates a value for "SN_SET_": alphabet of the counter's style, not empty,
// only characters of the alphabet (case counts), within the counter's first
// and last value in the direction of its step (in the order of the alphabet's
// digits), at most SNLen characters. Raises with the message of the first
// rule broken.
void CheckSNValue(const TLabelSN &aLabelSN, const QString &ValueCur, const TPrintServerTexts &texts);

// The reply of one request and whether it goes to the log with the closing
// line (the final reply and failures do; the early answers do not).
struct TServerReply {
    QString Text;
    bool Logged = false;
};

class TPrintServerJob;

class TPrintServerHandler
{
public:
    // Receives log lines, several at once where a request logs many.
    using TLogFn = std::function<void(const QStringList &)>;
    // texts must outlive the handler; log receives every log line.
    TPrintServerHandler(const TPrintServerTexts &texts, TLogFn log);
    ~TPrintServerHandler();

    // Serves the bytes received from the client at clientIp to the end and
    // returns the reply. Never raises.
    TServerReply Serve(const QByteArray &request, const QString &clientIp);

    const TPrintServerTexts &Texts() const { return FTexts; }
    // The printer the requests print with: the server's own, so the
    // designer's printer and job are never those of a request.
    TPrinter &JobPrinter();

    // Work done so far, for bounds: labels drawn, members looked at
    // (logged or applied to a file).
    int64_t LabelsPrinted() const { return FLabels; }
    int64_t MembersWalked() const { return FMembersWalked; }

private:
    friend class TPrintServerJob;
    void Log(const QString &s) const;
    // The file a name of "FILE_NAME" stands for; raises when it is no short
    // name and no ".mpt" file, or when the file is missing.
    QString ResolveFile(const QString &name, const QString &fileMember) const;
    void LoadLabel(TLabelPrint &doc, const QString &file) const;
    void SaveLabel(TLabelPrint &doc, const QString &file) const;
    TLabelSN *FindSN(TLabelPrint &doc, const QString &name) const;
    // A size member: assigned when greater than 2 mm.
    void ApplySize(TLabelPrint &doc, const TJsonMember &m) const;
    // A count member: 1 when it is no integer; an integer outside 1 .. max raises.
    int ReadCount(const TJsonMember &m, int max, const QString &rangeMsg) const;
    void CheckPrinter(const TLabelPrint &doc) const;

    const TPrintServerTexts &FTexts;
    TLogFn FLog;
    std::unique_ptr<TPrinter> FPrinter;
    int64_t FLabels = 0;
    int64_t FMembersWalked = 0;
};

// One request served in steps on the caller's thread: the request is read
// and its members logged once; then each file is loaded, its members applied
// (each name once, with its last value), printed label by label and saved.
// Every step does a bounded part of the work (a number of members read,
// logged or applied; one label), so a request of many members runs in steps
// as a long print does. Between two calls of Run nothing of the request runs,
// and the label file being printed is held (TLabelFileHold): no other
// document saves over it.
class TPrintServerJob
{
public:
    TPrintServerJob(TPrintServerHandler &handler, const QByteArray &request, const QString &clientIp);
    // A job dropped before its end stops as Stop does.
    ~TPrintServerJob();
    TPrintServerJob(const TPrintServerJob &) = delete;
    TPrintServerJob &operator=(const TPrintServerJob &) = delete;

    // Runs steps for about msecs (one step at least); true once the request
    // is answered.
    bool Run(int msecs);
    // Ends the request between two steps: the labels drawn go out and the
    // label file is saved (its counters advanced by them); the reply is
    // "NG," + sMsgStopped and the number of labels printed.
    void Stop();
    bool Done() const { return FDone; }
    const TServerReply &Reply() const { return FReply; }

private:
    enum TPhase { phRead, phParse, phLog, phPlan, phFile, phApply, phLabels, phSave };
    void Step();
    // Decodes the request and logs it.
    void Begin();
    // Reads some members, noting the file member and each acting name's last place.
    void Parse();
    // Logs some members, and keeps those that act on a file.
    void LogMembers();
    // Re-reads the settings, splits the file names and bounds the labels.
    void Plan();
    // Loads the next file.
    void OpenFile();
    // Applies some members to the file; once all are, starts its print
    // unless a member answered the request first.
    void ApplyMembers();
    void SaveFile();
    void End(const QString &reply, bool logged);

    TPrintServerHandler &H;
    const TPrintServerTexts &FTexts;
    QByteArray FRequest;
    QString FIp;
    std::unique_lock<std::recursive_mutex> FLock;
    std::unique_ptr<TJsonObjectReader> FReader;
    std::vector<TJsonMember> FMembers;
    // Members looked at by the phase under way.
    qsizetype FNext = 0;
    // The last "FILE_NAME", and the last place of each name that acts on a file.
    qsizetype FFileAt = -1;
    QHash<QString, qsizetype> FLast;
    // The members that act on a file, each name once, in text order.
    std::vector<const TJsonMember *> FActions;
    bool FAnswers = false;
    QString FFileMember;
    QStringList FNames;
    qsizetype FIndex = 0;
    QString FFile;
    std::unique_ptr<TLabelPrint> FDoc;
    std::unique_ptr<TLabelFileHold> FHold;
    std::unique_ptr<TLabelPrint::TPrintRun> FRun;
    int FCopies = 1;
    int FCount = 1;
    int64_t FPrinted = 0;
    TPhase FPhase = phRead;
    bool FDone = false;
    TServerReply FReply;
};
