// Every window of the program opens inside a 1366 x 768 screen with its
// buttons in view. The test program runs itself again on an offscreen screen
// of that size (the platform's configuration file), as the program runs with
// its windows kept on the screen.
#include "automation/data/UData.h"
#include "automation/kit/UWinKit.h"
#include "designer/UMainDesign.h"
#include "designer/panels/UPaperProp.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace
{

const char kChildVariable[] = "BARLABEL_SCREEN_FIT_CHILD";

// The frame of a window manager: openbox's extents (left, top with the
// title bar, right, bottom), which the offscreen platform does not draw.
const QMargins kWmFrame(1, 20, 1, 5);

// What does not fit in a window: its frame (the window manager's, when one
// stands in) outside the screen's available area, a button of its own
// outside it, a toolbar with an overflow.
QStringList Misfits(QWidget &w, const QMargins &wmFrame)
{
    QStringList out;
    const QString name = QString::fromLatin1(w.metaObject()->className());
    const QRect area = w.screen()->availableGeometry();
    const QRect frame = wmFrame.isNull() ? w.frameGeometry() : w.geometry().marginsAdded(wmFrame);
    if (!area.contains(frame))
        out << QStringLiteral("%1: frame %2,%3 %4x%5 outside the screen")
                   .arg(name)
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height());
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&w) || b->window() != &w || qobject_cast<QToolBar *>(b->parentWidget()))
            continue;
        const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
        if (!w.rect().contains(r))
            out << QStringLiteral("%1: button %2 \"%3\" cut off").arg(name, b->objectName(), b->text());
    }
    if (!qobject_cast<QMainWindow *>(&w))
        for (QToolBar *bar : w.findChildren<QToolBar *>()) {
            auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            if (bar->isVisibleTo(&w) && more && more->isVisible())
                out << QStringLiteral("%1: toolbar %2 hides buttons").arg(name, bar->objectName());
        }
    return out;
}

// Every window the user meets, with no frame or with a window manager's.
void CheckEveryWindow(const QMargins &wmFrame)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    kit::KeepWindowsOnScreen();
    if (!wmFrame.isNull())
        kit::SetFrameHook([wmFrame](const QWidget &) { return wmFrame; });
    testkit::ScopedApp app(QStringLiteral("ENGLISH"));
    testkit::ScopedMessageBoxes boxes;
    TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 300);
    Printer().SelectPrinter(kPdfPrinterName);
    QStringList misfits;

    // The main window with its first size, as the program shows it.
    TFmMainDesign w;
    w.show();
    w.StartUp({});
    QApplication::processEvents();
    misfits << Misfits(w, wmFrame);
    EXPECT_TRUE(w.statusBar()->isVisible());
    TFmData data;
    w.SetDataWindow(&data);

    // Every window a command opens, as the user meets it.
    QStringList seen;
    testkit::ScopedDialogs look([&](QDialog &d) {
        d.show();
        QApplication::processEvents();
        seen << QString::fromLatin1(d.metaObject()->className());
        misfits << Misfits(d, wmFrame);
        return int(QDialog::Rejected);
    });
    for (const char *command :
         {"ActionData", "ActionParas", "ActionSNs", "ActionExp", "ActionCheck", "ActionSaveItem", "ActionDB",
          "ActionTxtData", "ActionScanWork", "ActionSearchWork", "ActionSetting", "ActionAbout", "ActionLink",
          "ActionSaveToPic", "ActionPreview"}) {
        w.Action(QString::fromLatin1(command))->trigger();
        QApplication::processEvents();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible() && !top->inherits("QMenu")) {
                misfits << Misfits(*top, wmFrame);
                top->close();
            }
    }
    // The page setup, from the page panel's button.
    auto *pagePanel = w.findChild<TFmPaperProp *>();
    ASSERT_NE(pagePanel, nullptr);
    auto *pageSetup = pagePanel->findChild<QAbstractButton *>(QStringLiteral("bt1"));
    ASSERT_NE(pageSetup, nullptr);
    pageSetup->click();
    QApplication::processEvents();
    for (const char *dialog : {"TFmPaperProperty", "TFmParas", "TFmSNList", "TFmLabelExpList", "TFmDataSql",
                               "TFmDataTxt", "TFmScanWork", "TFmSysPara", "TFmAbout", "TFmPrintCountData"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(dialog))) << dialog;
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    TPrinter::SetPdfOptions(QString(), 300);
    kit::SetFrameHook(nullptr);
}

// Runs one test of this file again in a child on an offscreen screen of
// 1366 x 768.
void RunOnLaptopScreen(const char *test)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}]})");
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

TEST(ScreenFit, EveryWindowOpensInsideA1366x768Screen)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        CheckEveryWindow(QMargins());
    else
        RunOnLaptopScreen("ScreenFit.EveryWindowOpensInsideA1366x768Screen");
}

// Framed by a window manager (a 20-pixel title bar), the main window and
// every dialog keep their frames, title bars included, inside the screen.
TEST(ScreenFit, TitleBarsOfAWindowManagerStayOnTheScreen)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        CheckEveryWindow(kWmFrame);
    else
        RunOnLaptopScreen("ScreenFit.TitleBarsOfAWindowManagerStayOnTheScreen");
}

// A window manager whose frame is known only once the window is mapped, and
// is larger than the one expected when it was placed: the first exposure
// fits the window again, so its title bar still lies on the screen.
TEST(ScreenFit, AFrameLargerThanExpectedIsFittedOnceFramed)
{
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        RunOnLaptopScreen("ScreenFit.AFrameLargerThanExpectedIsFittedOnceFramed");
        return;
    }
    kit::KeepWindowsOnScreen();
    const QMargins expected(1, 10, 1, 1), real(2, 60, 2, 8);
    kit::SetFrameHook([&](const QWidget &w) {
        return w.windowHandle() && w.windowHandle()->isExposed() ? real : expected;
    });
    QDialog dlg;
    dlg.resize(600, 760);
    dlg.show();
    const QRect area = dlg.screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QApplication::processEvents();
    kit::SetFrameHook(nullptr);
    EXPECT_TRUE(area.contains(dlg.geometry().marginsAdded(real)))
        << dlg.geometry().x() << "," << dlg.geometry().y() << " " << dlg.width() << "x" << dlg.height();
}
