// The about box, the file association, the spacing input, the picture
// export and the settings window.
#include "automation/kit/UVecCurrenceEdit.h"
#include "designer/USmallDialogs.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "platform/PlatformAssoc.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(SmallDialogs, PictureExportFollowsTheZoomWithItsBorder)
{
    testkit::ScopedApp app;
    TLabelPrint doc;
    doc.SetWidth(50 * kLengthPerMm);
    doc.SetHeight(24 * kLengthPerMm);
    doc.SetDPI(300);
    auto rect = std::make_unique<TLabelRect>(&doc);
    doc.AddItem(std::move(rect));
    struct Case {
        int border;
        int w, h;
    };
    for (const Case c : {Case{0, 591, 283}, Case{5, 601, 293}}) {
        TFmSaveToPic dlg(&doc, 1.0);
        dlg.txtWidth->setValue(c.border);
        dlg.BorderColor = QColor(255, 0, 0);
        const QString file = app.DataPath() + QStringLiteral("label%1.jpg").arg(c.border);
        testkit::ScopedFileDialogs files({file});
        testkit::ScopedMessageBoxes boxes;
        QTest::mouseClick(dlg.btOK, Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(file));
        const QImage saved = QImageReader(file).read();
        EXPECT_EQ(saved.size(), QSize(c.w, c.h)) << c.border;
        EXPECT_EQ(boxes.Texts, QStringList{QString::fromUtf8("保存完成")});
        if (c.border > 0) {
            const QColor corner = saved.pixelColor(1, 1);
            EXPECT_GT(corner.red(), 200);
            EXPECT_LT(corner.green(), 60);
        }
        // Inside, away from the rectangle's pen, the label is white.
        const QColor inside = saved.pixelColor(c.border + 300, c.border + 250);
        EXPECT_GT(inside.lightness(), 230);
    }
}

TEST(SmallDialogs, SpacingEnterPassesOneAndEscapeCancels)
{
    testkit::ScopedApp app;
    {
        TFmInputSpace dlg;
        dlg.show();
        QTest::keyClick(dlg.txtSpace, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.SpaceText(), QStringLiteral("1"));
    }
    TFmInputSpace dlg;
    dlg.show();
    QTest::keyClick(dlg.btOK, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(SmallDialogs, SettingsCancelShowsTheStoredValue)
{
    testkit::ScopedApp app;
    app.Set().ShareData = false;
    TFmSysPara dlg;
    dlg.Check_ShareData->setChecked(true);
    dlg.ActCancel->trigger();
    EXPECT_FALSE(dlg.Check_ShareData->isChecked());
    dlg.Check_ShareData->setChecked(true);
    dlg.ActSave->trigger();
    EXPECT_TRUE(app.Set().ShareData);
    TGSET reread(app.DataPath() + QStringLiteral("Setting.ini"));
    EXPECT_TRUE(reread.ShareData);
}

TEST(SmallDialogs, AboutTextsFollowTheLanguage)
{
    testkit::ScopedApp app(QStringLiteral("ENGLISH"));
    TFmAbout dlg;
    EXPECT_EQ(dlg.lab2->text(), QStringLiteral("Talvane Barcode Label Software V2.11.16"));
    EXPECT_TRUE(dlg.mmo1->toPlainText().contains(QStringLiteral("Ctrl + A")));
}

TEST(SmallDialogs, AssociationIsOneCleanEntryAndGoesAway)
{
    testkit::ScopedApp app;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    const QString entry = plat::XdgDataHome() + QStringLiteral("/applications/") + plat::kLabelDesktopEntry;
    const QString apps = plat::XdgConfigHome() + QStringLiteral("/mimeapps.list");
    TFmFileLink dlg;
    testkit::ScopedMessageBoxes boxes;
    dlg.btLink->click();
    dlg.btLink->click();
    EXPECT_EQ(boxes.Texts, (QStringList{QString::fromUtf8("关联完成"), QString::fromUtf8("关联完成")}));
    QFile list(apps);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray content = list.readAll();
    list.close();
    EXPECT_EQ(content.count(plat::kLabelMimeType), 1) << content.constData();
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray text = desktop.readAll();
    desktop.close();
    EXPECT_TRUE(text.contains(" %f\n"));
    EXPECT_TRUE(text.contains("Exec=\""));
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        QProcess q;
        q.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                              QString::fromLatin1(plat::kLabelMimeType)});
        q.waitForFinished(30000);
        EXPECT_EQ(q.readAllStandardOutput().trimmed(), QByteArray(plat::kLabelDesktopEntry));
    }
    dlg.btUnlink->click();
    EXPECT_FALSE(QFile::exists(entry));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_FALSE(list.readAll().contains(plat::kLabelMimeType));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}
