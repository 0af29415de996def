// The print-server window beside the real main window, wired as start-up
// wires them: the server started by itself hides the designer, the
// print-service command shows the server window, and a designer holding a
// label the server changed asks before saving over it.
#include "automation/server/ServerKit.h"

#include "automation/server/UPrintServer.h"
#include "designer/UMainDesign.h"
#include "label/print/UHelperPrint.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"

#include <QAction>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace
{

quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Start-up's part: the main window, then the server window given whether a
// label file was named on the command line.
struct TStartUp {
    testkit::ScopedApp App;
    QTemporaryDir Pdf;
    std::unique_ptr<TFmMainDesign> Main;
    std::unique_ptr<TFmPrintServer> Server;

    explicit TStartUp(const QStringList &arguments, bool autoRun)
    {
        TPrinter::SetPdfOptions(Pdf.path(), 200);
        App.Set().AutoRun = autoRun ? QStringLiteral("1") : QStringLiteral("0");
        App.Set().SvrPort = FreePort();
        App.Set().WriteSetting();
        Main = std::make_unique<TFmMainDesign>();
        Main->show();
        Main->StartUp(arguments);
        Server = std::make_unique<TFmPrintServer>(Main->HasFilePara());
        TFmPrintServer *fm = Server.get();
        Main->SetServerWindow(fm, [fm] { return fm->idServer().IsActive(); });
        Main->SetDialogFactory(QStringLiteral("ActionPrintService"), [fm](TFmMainDesign *) {
            fm->show();
            return std::unique_ptr<QDialog>();
        });
    }
    ~TStartUp()
    {
        Server.reset();
        Main.reset();
        TPrinter::SetPdfOptions(QString(), 300);
    }
};

} // namespace

TEST(PrintServerMain, StartedByItselfTheServerHidesTheDesigner)
{
    {
        TStartUp s({}, true);
        EXPECT_TRUE(s.Server->idServer().IsActive());
        EXPECT_TRUE(s.Main->isMinimized() || !s.Main->isVisible());
        EXPECT_FALSE(s.Server->isVisible());
        s.Main->Action(QStringLiteral("ActionPrintService"))->trigger();
        EXPECT_TRUE(s.Server->isVisible());
    }
    {
        // a label named on the command line keeps the designer in view
        testkit::ScopedDataFolder folder;
        const QString file = folder.Path() + QStringLiteral("named.mpt");
        srvkit::MakeLabel()->SaveToFile(file);
        TStartUp s({file}, true);
        EXPECT_TRUE(s.Server->idServer().IsActive());
        EXPECT_FALSE(s.Main->isMinimized());
        EXPECT_TRUE(s.Main->isVisible());
    }
    TStartUp s({}, false);
    EXPECT_FALSE(s.Server->idServer().IsActive());
    EXPECT_FALSE(s.Main->isMinimized());
}

TEST(PrintServerMain, TheDesignerAsksBeforeSavingOverWhatTheServerChanged)
{
    testkit::ScopedDataFolder folder;
    const QString file = folder.Path() + QStringLiteral("shared.mpt");
    srvkit::MakeLabel()->SaveToFile(file);
    TStartUp s({file}, true);
    ASSERT_EQ(s.Main->FileName(), file);
    const QString reply =
        srvkit::Ask(s.Server->idServer().Port(), "{\"FILE_NAME\":" + srvkit::Q(file) + ",\"PRINT_COUNT\":3}");
    ASSERT_EQ(reply, QStringLiteral("OK,打印完成"));
    {
        testkit::ScopedMessageBoxes boxes(plat::idNo);
        EXPECT_FALSE(s.Main->SaveMute());
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0], s.Main->sMsgChangedOutside);
    }
    TLabelPrint saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.SNs()[0]->ValueCur, "4"); // the server's counter stays
}

TEST(PrintServerMain, TheDesignerWorksOnWhileTheServerPrintsItsLabel)
{
    testkit::ScopedDataFolder folder;
    const QString file = folder.Path() + QStringLiteral("long.mpt");
    srvkit::MakeQuickLabel()->SaveToFile(file);
    TStartUp s({file}, true);
    ASSERT_EQ(s.Main->FileName(), file);
    TPrintServerEngine &server = s.Server->idServer();
    // long enough that the designer's commands below run between two of its
    // labels (the job goes on only while the event loop turns)
    constexpr int kJob = 300;
    srvkit::TClient client(server.Port());
    client.Send("{\"FILE_NAME\":" + srvkit::Q(file) + ",\"PRINT_COUNT\":" + QByteArray::number(kJob) + "}");
    ASSERT_TRUE(srvkit::WaitFor([&] { return server.LabelsPrinted() > 0; }));
    // between two labels of the job: the designer's commands work
    const double zoom = s.Main->Zoom();
    s.Main->Action(QStringLiteral("ActionLarger"))->trigger();
    EXPECT_GT(s.Main->Zoom(), zoom);
    // it prints its own document on its own printer, beside the job
    const QString before = Printer().LastPdfFile();
    s.Main->Document()->Print(1, 1, true, 0, QDateTime::currentDateTime(), false);
    EXPECT_NE(Printer().LastPdfFile(), before);
    EXPECT_EQ(srvkit::PdfPageCount(Printer().LastPdfFile()), 1);
    // but it cannot save over the label file the job holds
    QString refused;
    try {
        s.Main->Document()->SaveToFile(file);
    } catch (const Exception &e) {
        refused = e.Message();
    }
    EXPECT_EQ(refused, QStringLiteral("打印服务正在用这个标签文件打印，打印完成后才能保存"));
    EXPECT_TRUE(server.IsServing());
    EXPECT_LT(server.LabelsPrinted(), kJob);
    ASSERT_TRUE(client.WaitClosed(600000));
    EXPECT_EQ(client.Reply(), QStringLiteral("OK,打印完成"));
    EXPECT_EQ(srvkit::PdfPageCount(server.JobPrinter().LastPdfFile()), kJob);
    TLabelPrint saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.SNs()[0]->ValueCur, QString::number(kJob + 1));
    // once the job is done the designer may save again (after its question)
    testkit::ScopedMessageBoxes boxes(plat::idYes);
    EXPECT_TRUE(s.Main->SaveMute());
}
