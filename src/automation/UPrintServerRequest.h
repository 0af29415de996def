#pragma once
// One print-server request: its text is read as a JSON object whose members
// name label files, parameter and serial values, a printer, sizes and counts;
// each file is loaded into a document of its own (with its own data table),
// printed and saved back, and one reply text beginning "OK," or "NG," goes
// back to the client. Runs on the main thread, one request at a time.

#include "automation/UPrintServerJson.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TLabelPrint;
class TLabelSN;

// Bounds of what a request may ask.
inline constexpr qsizetype kSvrMaxRequestBytes = 1 << 20; // 1 MiB
inline constexpr int kSvrMaxConnections = 64;
inline constexpr int kSvrMaxPrintCount = 100000;
inline constexpr int kSvrMaxPrintRepeat = 9999;
inline constexpr int kSvrMaxSizeMm = 5000;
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

class TPrintServerHandler
{
public:
    using TLogFn = std::function<void(const QString &)>;
    // texts must outlive the handler; log receives every log line.
    TPrintServerHandler(const TPrintServerTexts &texts, TLogFn log);

    // Serves the bytes received from the client at clientIp and returns the
    // reply. Never raises.
    TServerReply Serve(const QByteArray &request, const QString &clientIp);

private:
    void Log(const QString &s) const;
    // Prints one label file of the list; a non-empty result is an early
    // reply that ends the request.
    QString ServeFile(const QString &name, const QString &fileMember,
                      const std::vector<TJsonMember> &members);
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
};
