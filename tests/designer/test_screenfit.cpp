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
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

const char kChildVariable[] = "BARLABEL_SCREEN_FIT_CHILD";

// What does not fit in a window: its frame outside the screen's available
// area, a button of its own outside it, a toolbar with an overflow.
QStringList Misfits(QWidget &w)
{
    QStringList out;
    const QString name = QString::fromLatin1(w.metaObject()->className());
    const QRect area = w.screen()->availableGeometry();
    if (!area.contains(w.frameGeometry()))
        out << QStringLiteral("%1: frame %2,%3 %4x%5 outside the screen")
                   .arg(name)
                   .arg(w.frameGeometry().x())
                   .arg(w.frameGeometry().y())
                   .arg(w.frameGeometry().width())
                   .arg(w.frameGeometry().height());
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

void CheckEveryWindow()
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    kit::KeepWindowsOnScreen();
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
    misfits << Misfits(w);
    EXPECT_TRUE(w.statusBar()->isVisible());
    TFmData data;
    w.SetDataWindow(&data);

    // Every window a command opens, as the user meets it.
    QStringList seen;
    testkit::ScopedDialogs look([&](QDialog &d) {
        d.show();
        QApplication::processEvents();
        seen << QString::fromLatin1(d.metaObject()->className());
        misfits << Misfits(d);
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
                misfits << Misfits(*top);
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
}

} // namespace

TEST(ScreenFit, EveryWindowOpensInsideA1366x768Screen)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        CheckEveryWindow();
        return;
    }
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
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScreenFit.EveryWindowOpensInsideA1366x768Screen")});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}
