#pragma once
// Print-server tests: clients on real sockets to 127.0.0.1, a server with
// settings, labels and a "PDF" printer folder of its own, and the labels it
// prints read back.

#include "automation/kit/UMainLink.h"
#include "automation/server/UPrintServerEngine.h"
#include "label/settings/UGSet.h"
#include "label/document/ULabelPrint.h"
#include "support/TestKit.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace srvkit
{

// Runs the event loop until cond holds or the time is up; whether it holds.
bool WaitFor(const std::function<bool()> &cond, int msecs = 30000);

// A client on the main thread: connects at once, collects every byte until
// the server closes the connection.
class TClient
{
public:
    explicit TClient(quint16 port);
    void Send(const QByteArray &bytes);
    bool Closed() const { return FClosed; }
    bool WaitClosed(int msecs = 30000);
    QString Reply() const { return QString::fromUtf8(FReply); }
    QTcpSocket &Socket() { return FSocket; }

private:
    QTcpSocket FSocket;
    QByteArray FReply;
    bool FClosed = false;
};

// One whole request from the main thread; the reply ("" when none came).
QString Ask(quint16 port, const QByteArray &request, int msecs = 30000);
// One whole request on a blocking socket, for threads without an event loop.
QString AskBlocking(quint16 port, const QByteArray &request, int msecs = 60000);
// The same, closing the sending side after the request as shell tools do,
// then reading the reply to its end.
QString AskHalfClosed(quint16 port, const QByteArray &request);

QByteArray ReadAll(const QString &file);
void WriteAll(const QString &file, const QByteArray &data);

// A JSON string literal.
QByteArray Q(const QString &s);

// A label of one 30 x 20 mm label per page on the "PDF" printer: a QR Code
// of "[#%P1%#]-[#&SN1&#]", the parameters P1 = "x" and 名 = "值", the
// counter SN1 (4 digits, prefix "A", suffix "Z", 1 .. 9999).
std::unique_ptr<TLabelPrint> MakeLabel();
// A label quick to print, for long runs: one 30 x 20 mm label per page on the
// "PDF" printer with the text "[#&SN1&#]", the counter SN1 of 6 digits
// (1 .. 999999).
std::unique_ptr<TLabelPrint> MakeQuickLabel();
// The number of pages of a PDF file (0 when it cannot be read).
int PdfPageCount(const QString &file);

// The main window as the print server sees it: records what it is told.
class TFakeMainLink : public TMainLink
{
public:
    TFakeMainLink() { SetMainLink(this); }
    ~TFakeMainLink() override { SetMainLink(nullptr); }
    TLabelPrint *Document() override { return nullptr; }
    double DesignZoom() const override { return 1; }
    QWidget *MainWidget() override { return nullptr; }
    void RefreshValues() override {}
    void SaveLabel() override {}
    void ApplyZoom() override {}
    void ZoomIn() override {}
    void ZoomOut() override {}
    void Zoom100() override {}
    void ZoomFit() override {}
    void HideToTray() override { ++Hidden; }
    void LabelFileChangedOutside(const QString &fileName) override { Changed << fileName; }

    int Hidden = 0;
    QStringList Changed;
};

struct TServerFixture {
    testkit::ScopedDataFolder Folder;
    QTemporaryDir Labels;
    QTemporaryDir Pdf;
    std::unique_ptr<TGSET> Set;
    TFakeMainLink Main;
    std::unique_ptr<TPrintServerEngine> Engine;
    QStringList Log;

    TServerFixture();
    ~TServerFixture();
    quint16 Port() const { return Engine->Port(); }
    QString Ask(const QByteArray &request) const { return srvkit::Ask(Port(), request); }
    // {"FILE_NAME": file, members...}: members is the rest of the object's text.
    QString AskFile(const QString &file, const QByteArray &members = QByteArray()) const;

    // Saves a label under the label folder; its full path.
    QString Save(TLabelPrint &doc, const QString &name = QStringLiteral("label.mpt"));
    QString SaveDefault(const QString &name = QStringLiteral("label.mpt"));
    std::unique_ptr<TLabelPrint> Load(const QString &file) const;
    // The PDF files the printer has written so far.
    QStringList PdfFiles() const;
    // The pages of a PDF file at 200 dpi.
    static std::vector<QImage> Pages(const QString &pdfFile);
    // The QR Code text of each page of the last job, of a job's PDF file.
    QStringList LastJobCodes() const;
    static QStringList JobCodes(const QString &pdfFile);
};

} // namespace srvkit
