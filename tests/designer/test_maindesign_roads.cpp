// The main window's roads a new user takes on the first day: a label given
// on the command line, the picture and PDF files, the spacing, printing to
// the "PDF" printer, the settings and the about box.
#include "automation/pickers/UImageStore.h"
#include "automation/records/ULabelExpEdit.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/UMainDesign.h"
#include "designer/USmallDialogs.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "label/items/ULabelText.h"
#include "platform/PlatformPaths.h"
#include "platform/PlatformUi.h"
#include "support/AppKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{

struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

bool HasHan(const QString &s)
{
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

QString WriteLabel(const QString &path)
{
    TLabelPrint doc;
    doc.SetWidth(80 * kLengthPerMm);
    doc.SetHeight(50 * kLengthPerMm);
    auto text = std::make_unique<TLabelText>(&doc);
    text->SetText(QStringLiteral("first day"));
    doc.AddItem(std::move(text));
    doc.SaveToFile(path);
    return path;
}

QString WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class MainRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 300);
        Printer().SelectPrinter(kPdfPrinterName);
    }
    void TearDown() override
    {
        w.reset();
        TPrinter::SetPdfOptions(QString(), 300);
    }
    // The main window in the language, started without a file.
    void Start(const char *language, const QStringList &arguments = {})
    {
        app.Set().Language = QString::fromLatin1(language);
        w = std::make_unique<TFmMainDesign>();
        w->resize(1264, 781);
        w->show();
        w->StartUp(arguments);
    }
    void Trigger(const char *name) { w->Action(QString::fromLatin1(name))->trigger(); }

    testkit::ScopedApp app;
    testkit::ScopedMessageBoxes boxes{plat::idOK};
    std::unique_ptr<TFmMainDesign> w;
};

} // namespace

// A label given on the command line works on the data module's table, the
// shared one when the settings share the data, as one opened with Open.
TEST_F(MainRoads, TheCommandLineLabelWorksOnTheDataModulesTable)
{
    const QString path = WriteLabel(app.DataPath() + QStringLiteral("given.mpt"));
    for (const bool share : {false, true}) {
        app.Set().ShareData = share;
        dmBar->ChooseTable(share);
        Start("CHINESE", {path});
        ASSERT_TRUE(w->HasFilePara()) << share;
        TLabelPrint *doc = w->LabelPrint();
        EXPECT_EQ(&doc->MemTable(), &dmBar->qrData) << share;
        EXPECT_EQ(&doc->DataCursor(), dmBar->qrS()) << share;
        EXPECT_EQ(&doc->DataCursor() == &doc->MemTable(), !share);
        // Open takes the same tables.
        w->OpenFile(path);
        EXPECT_EQ(&w->LabelPrint()->DataCursor(), dmBar->qrS()) << share;
        w.reset();
    }
    dmBar->ChooseTable(false);
    app.Set().ShareData = false;
}

// A cut-short label on the command line: start-up still ends with a new
// label, the recent files, the English interface, and says why in English.
TEST_F(MainRoads, ACutShortLabelOnTheCommandLineStillStartsWholly)
{
    const QString whole = WriteLabel(app.DataPath() + QStringLiteral("whole.mpt"));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = WriteBytes(app.DataPath() + QStringLiteral("cut.mpt"), bytes.left(bytes.size() / 2));
    app.Set().LastFiles = QStringList{whole};
    ScopedHandler handler;
    Start("ENGLISH", {cut});
    ASSERT_NE(w->LabelPrint(), nullptr);
    EXPECT_TRUE(w->LabelPrint()->Items().empty());
    EXPECT_FALSE(w->HasFilePara());
    EXPECT_TRUE(w->FileName().isEmpty());
    auto *reopen = w->findChild<QMenu *>(QStringLiteral("MNReopen"));
    ASSERT_NE(reopen, nullptr);
    ASSERT_EQ(reopen->actions().size(), 1);
    EXPECT_EQ(reopen->actions()[0]->text(), whole);
    EXPECT_EQ(reopen->title(), QStringLiteral("Reopen"));
    EXPECT_EQ(w->Action(QStringLiteral("ActionNew"))->text(), QStringLiteral("New"));
    ASSERT_EQ(handler.Seen.size(), 1);
    EXPECT_FALSE(handler.Seen[0].isEmpty());
    EXPECT_FALSE(HasHan(handler.Seen[0])) << handler.Seen[0].toStdString();
    EXPECT_TRUE(handler.Seen[0].startsWith(cut + QStringLiteral(": "))) << handler.Seen[0].toStdString();
    // The new label works on the data module's table too.
    EXPECT_EQ(&w->LabelPrint()->MemTable(), &dmBar->qrData);
}

// A picture or PDF file that cannot be read is named in the message, in the
// interface language; the file dialogs offer their files in it too.
TEST_F(MainRoads, PictureAndPdfFailuresNameTheFileInTheLanguage)
{
    const QString png = WriteBytes(app.DataPath() + QStringLiteral("broken.png"), "not a picture at all");
    const QString pdf = WriteBytes(app.DataPath() + QStringLiteral("broken.pdf"), "not a PDF at all");
    struct Case {
        const char *language;
        const char *picture, *pdfPage, *pictureFiles, *pdfFiles;
    };
    const Case cases[] = {
        {"ENGLISH", "This picture format is not supported", "The file cannot be shown as a PDF page",
         "Picture files", "PDF files"},
        {"CHINESE", "不支持该图片格式", "该文件无法显示为PDF页面", "图片文件", "PDF文件"},
    };
    for (const Case &c : cases) {
        Start(c.language);
        ScopedHandler handler;
        {
            testkit::ScopedDialogs choose(kImageStoreChooseFile);
            testkit::ScopedFileDialogs files({png});
            Trigger("ActionAddPic");
            ASSERT_EQ(files.Requests.size(), 1u);
            const QString filter = files.Requests[0].Filter;
            EXPECT_TRUE(filter.startsWith(QString::fromUtf8(c.pictureFiles) + QStringLiteral(" (*.jpg")))
                << filter.toStdString();
            EXPECT_EQ(filter.contains(QLatin1String("*.emf")),
                      QImageReader::supportedImageFormats().contains("emf"));
        }
        {
            testkit::ScopedFileDialogs files({pdf});
            Trigger("ActionAddPdf");
            ASSERT_EQ(files.Requests.size(), 1u);
            EXPECT_EQ(files.Requests[0].Filter, QString::fromUtf8(c.pdfFiles) + QStringLiteral(" (*.pdf)"));
        }
        ASSERT_EQ(handler.Seen.size(), 2) << c.language;
        EXPECT_EQ(handler.Seen[0], QString::fromUtf8(c.picture) + QStringLiteral(": ") + png);
        EXPECT_TRUE(handler.Seen[1].startsWith(QString::fromUtf8(c.pdfPage) + QStringLiteral(": ") + pdf))
            << handler.Seen[1].toStdString();
        EXPECT_TRUE(w->LabelPrint()->Items().empty());
        w.reset();
    }
}

// The spacing typed in the dialog is read as the panels read their fields:
// the user's decimal separator or ".".
TEST_F(MainRoads, SpacingReadsTheUsersSeparatorAndThePoint)
{
    struct Case {
        char separator;
        const char *typed;
        Length gap;
    };
    const Case cases[] = {
        {',', "1.5", 15000}, {',', "1,5", 15000}, {',', "2", 20000},   {'.', "1.5", 15000},
        {'.', "0.25", 2500}, {',', "abc", 0},     {'.', " 3 ", 30000},
    };
    for (const Case &c : cases) {
        testkit::ScopedDecimalSeparator separator{QLatin1Char(c.separator)};
        Start("CHINESE");
        TLabelPrint *doc = w->LabelPrint();
        for (int i = 0; i < 2; ++i) {
            auto rect = std::make_unique<TLabelRect>(doc);
            rect->SetLeft((5 + 30 * i) * kLengthPerMm);
            rect->SetWidth(10 * kLengthPerMm);
            doc->AddItem(std::move(rect));
        }
        for (const auto &item : doc->Items())
            item->SetSelected(true);
        w->UpdateState();
        testkit::ScopedDialogs typed([&](QDialog &d) {
            auto *edit = d.findChild<TVecCurrenceEdit *>(QStringLiteral("txtSpace"));
            edit->setText(QString::fromLatin1(c.typed));
            return int(QDialog::Accepted);
        });
        Trigger("ActionSpaceH");
        ASSERT_EQ(typed.Shown.size(), 1);
        const Length gap = doc->Items()[1]->Left() - doc->Items()[0]->Right();
        EXPECT_EQ(gap, c.gap) << c.typed << " with " << c.separator;
        w.reset();
    }
}

// Printing to the "PDF" printer says in the status bar which file it wrote;
// Print and Preview are both in the File menu.
TEST_F(MainRoads, PrintingToThePdfPrinterNamesTheFile)
{
    Start("ENGLISH");
    Trigger("ActionAddRect");
    const QString label = app.DataPath() + QStringLiteral("printed.mpt");
    testkit::ScopedFileDialogs files({label});
    testkit::ScopedDialogs count(QDialog::Accepted);
    Trigger("ActionPrint");
    const QString written = Printer().LastPdfFile();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(w->statusBar()->currentMessage(),
              QStringLiteral("PDF file written: ") + QDir::toNativeSeparators(written));
    auto *file = w->findChild<QMenu *>(QStringLiteral("BarButtonFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(w->Action(QStringLiteral("ActionPrint"))));
    EXPECT_TRUE(file->actions().contains(w->Action(QStringLiteral("ActionPreview"))));
}

// The settings name the "PDF" printer's folder: chosen with the folder
// dialog, stored, and the next job goes there.
TEST_F(MainRoads, TheSettingsChooseThePdfFolder)
{
    const QString folder = app.DataPath() + QStringLiteral("my pdf");
    QDir().mkpath(folder);
    {
        TFmSysPara dlg;
        EXPECT_TRUE(dlg.Edit_PdfFolder->text().isEmpty());
        testkit::ScopedFileDialogs dirs({folder});
        QTest::mouseClick(dlg.btPdfFolder, Qt::LeftButton);
        ASSERT_EQ(dirs.Requests.size(), 1u);
        EXPECT_EQ(dirs.Requests[0].Kind, kit::FileDialogKind::Directory);
        dlg.ActSave->trigger();
    }
    EXPECT_EQ(app.Set().PdfFolder, folder);
    EXPECT_EQ(TPrinter::PdfFolder(), folder);
    TGSET reread(app.DataPath() + QStringLiteral("Setting.ini"));
    EXPECT_EQ(reread.PdfFolder, folder);
    TFmSysPara again;
    EXPECT_EQ(again.Edit_PdfFolder->text(), QDir::toNativeSeparators(folder));
}

// The maker line of the about box opens its link when clicked.
TEST_F(MainRoads, TheAboutBoxMakerLineOpensItsLink)
{
    QStringList opened;
    plat::SetOpenHandler([&](const QString &link) {
        opened << link;
        return true;
    });
    {
        TFmAbout dlg;
        dlg.show();
        EXPECT_EQ(dlg.lab3->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(dlg.lab3, Qt::LeftButton);
    }
    plat::SetOpenHandler(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened[0].isEmpty());
}

// The expression functions' remarks come from the language file.
TEST_F(MainRoads, ExpressionRemarksFollowTheLanguage)
{
    struct Case {
        const char *language;
        const char *first, *last;
    };
    for (const Case c : {Case{"ENGLISH", "Mod 10 check digit", "Mod 34 check digit"},
                         Case{"CHINESE", "计算Mod10校验位", "计算Mod34校验位"}}) {
        app.Set().Language = QString::fromLatin1(c.language);
        GLang()->SetLanguage(app.Set().Language);
        TFmLabelExpEdit dlg;
        QAbstractItemModel *model = dlg.cxDBLookupComboBox1->model();
        ASSERT_EQ(model->rowCount(), 5);
        EXPECT_EQ(model->index(0, 1).data().toString(), QString::fromUtf8(c.first));
        EXPECT_EQ(model->index(4, 1).data().toString(), QString::fromUtf8(c.last));
        EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("CheckSum_Mod10"));
    }
    GLang()->SetLanguage(QStringLiteral("CHINESE"));
}

// Every shipped language holds the keys of these windows' sections, and
// the lists of remarks and preset names entry for entry.
TEST(MainRoadsLanguage, EveryLanguageFileHoldsTheKeys)
{
    testkit::ExpectLanguageSections({"GLang", "Main", "FmSysPara"});
    struct List {
        const char *section, *list;
        int entries;
    };
    for (const char *file :
         {"chinese.txt", "english.txt", "portugal.txt", "Korean.txt", "Traditional.txt", "German.txt"}) {
        TGLang lang;
        ASSERT_TRUE(lang.LoadFile(testkit::LanguageSourceFolder() + QLatin1Char('/') + QLatin1String(file)));
        for (const List l :
             {List{"FmLabelExpEdit", "memActionREMARK", 5}, List{"FmPaperProperty", "PaperNames", 27}}) {
            int n = 0;
            for (pugi::xml_node item = lang.FindNode(l.section).child(l.list).first_child(); item;
                 item = item.next_sibling()) {
                EXPECT_FALSE(QString::fromUtf8(item.text().get()).trimmed().isEmpty())
                    << file << " " << l.list;
                ++n;
            }
            EXPECT_EQ(n, l.entries) << file << " " << l.list;
        }
    }
}

// A file that is no label, given to File > Open, is refused in the
// interface language by name; the open label stays.
TEST_F(MainRoads, AFileThatIsNoLabelIsToldSoByName)
{
    const QString csv = WriteBytes(app.DataPath() + QStringLiteral("codes.csv"), "Name,Code\nA,1\nB,2\n");
    const QString label = WriteLabel(app.DataPath() + QStringLiteral("kept.mpt"));
    ScopedHandler handler;
    Start("ENGLISH", {label});
    testkit::ScopedFileDialogs files({csv});
    Trigger("ActionOpen");
    EXPECT_EQ(handler.Seen, QStringList{QLatin1Char('"') + QDir::toNativeSeparators(csv) +
                                        QStringLiteral("\" is not a label file")});
    EXPECT_EQ(w->FileName(), label);
    EXPECT_EQ(w->LabelPrint()->Items().size(), 1u);
}

// The label given on the command line and the same label opened with
// File > Open in a window of the same size show at the same zoom. The label
// is large enough to be fitted below 100 %, so any pixel of the design area
// counts.
TEST_F(MainRoads, TheCommandLineAndOpenGiveTheSameZoom)
{
    TLabelPrint doc;
    doc.SetWidth(150 * kLengthPerMm);
    doc.SetHeight(100 * kLengthPerMm);
    doc.SetDPI(300);
    const QString path = app.DataPath() + QStringLiteral("large.mpt");
    doc.SaveToFile(path);
    // As the program starts: shown at its own size, then started.
    const auto started = [&](const QStringList &arguments) {
        auto win = std::make_unique<TFmMainDesign>();
        win->show();
        win->StartUp(arguments);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        QApplication::processEvents();
        return win;
    };
    auto given = started({path});
    ASSERT_TRUE(given->HasFilePara());
    const double fromCommandLine = given->Zoom();
    const QSize size = given->size();
    given.reset();

    w = started({});
    ASSERT_EQ(w->size(), size);
    testkit::ScopedFileDialogs files({path});
    Trigger("ActionOpen");
    ASSERT_EQ(w->FileName(), path);
    EXPECT_LT(w->Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(w->Zoom(), fromCommandLine);
    EXPECT_EQ(w->LabelPrint()->zoomRate(), int(std::nearbyint(fromCommandLine * 100)));
}

// The user manual is made at build time beside the program: a PDF whose
// text holds its chapters. Help > User Manual hands the manual it finds to
// the desktop's opener; without it, it says so in the interface language.
TEST_F(MainRoads, TheUserManualIsBuiltAndHelpOpensIt)
{
    const QString built = QStringLiteral(BARLABEL_PROGRAM_DIR "/") + TFmMainDesign::ManualFileName();
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {built, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(-1));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *heading :
         {"barlabel User Manual", "1 The window", "2 Items and their content", "3 Data and serial numbers",
          "4 Printing and the \"PDF\" printer", "5 Scan printing and search printing", "6 The print server",
          "7 Files and settings"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;

    Start("ENGLISH");
    QStringList opened;
    plat::SetOpenHandler([&](const QString &file) {
        opened << file;
        return true;
    });
    boxes.Texts.clear();
    Trigger("ActionManual");
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("The user manual is missing: "))) << boxes.Texts[0].toStdString();
    EXPECT_TRUE(boxes.Texts[0].endsWith(TFmMainDesign::ManualFileName())) << boxes.Texts[0].toStdString();

    // Installed in the data folder, where resources are looked up first.
    const QString installed = app.DataPath() + TFmMainDesign::ManualFileName();
    ASSERT_TRUE(QFile::copy(built, installed));
    boxes.Texts.clear();
    Trigger("ActionManual");
    plat::SetOpenHandler([](const QString &) { return true; });
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_EQ(opened, QStringList{installed});
}

// Without a program for the file on the desktop (xdg-open: "no method
// available", status 3), Help > User Manual, the status bar's link to the
// data folder and the about box's link to the program's folder each say so
// in the interface language, naming the path; the opener is reaped.
TEST_F(MainRoads, WhatNoProgramOpensIsSaidWithItsPath)
{
    const QString installed = app.DataPath() + TFmMainDesign::ManualFileName();
    ASSERT_TRUE(QFile::copy(QStringLiteral(BARLABEL_PROGRAM_DIR "/") + TFmMainDesign::ManualFileName(), installed));
    QTemporaryDir dir;
    const QString said = dir.filePath(QStringLiteral("said"));
    const auto saidText = [&] {
        QFile f(said);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto folder = [](const QString &path) { return QDir(path).absolutePath(); };
    const struct Case {
        const char *language;
        const char *text;
        const char *what;
        std::function<void(TFmMainDesign &)> act;
        QString path;
    } cases[] = {
        {"ENGLISH", "No program on this computer could open it: ", "the manual",
         [](TFmMainDesign &m) { m.Action(QStringLiteral("ActionManual"))->trigger(); }, installed},
        {"CHINESE", "本机没有能打开它的程序: ", "the manual",
         [](TFmMainDesign &m) { m.Action(QStringLiteral("ActionManual"))->trigger(); }, installed},
        {"ENGLISH", "No program on this computer could open it: ", "the status bar's link",
         [](TFmMainDesign &m) {
             auto *link = m.findChild<QLabel *>(QStringLiteral("stat1_1"));
             ASSERT_TRUE(link);
             const QString href = link->text().section(QLatin1Char('"'), 1, 1);
             emit link->linkActivated(href);
         },
         folder(plat::DataFolder())},
        {"GERMAN", "Kein Programm auf diesem Rechner konnte es öffnen: ", "the about box's link",
         [](TFmMainDesign &) {
             TFmAbout about;
             about.show();
             QTest::mouseClick(about.lab3, Qt::LeftButton);
         },
         folder(plat::ExecutableFolder())},
    };
    testkit::ScopedOpener opener(testkit::RecordingOpener(said, true));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + ", " + c.what);
        QFile::remove(said);
        Start(c.language);
        boxes.Texts.clear();
        c.act(*w);
        ASSERT_EVENTUALLY(!boxes.Texts.isEmpty());
        EXPECT_EQ(boxes.Texts.join(QLatin1Char('|')).toStdString(),
                  (QString::fromUtf8(c.text) + QDir::toNativeSeparators(c.path)).toStdString());
        EXPECT_EQ(QDir::cleanPath(QUrl::fromUserInput(saidText()).toLocalFile()), QDir::cleanPath(c.path));
        EXPECT_EQ(plat::OpenersRunning(), 0);
        EXPECT_EQ(testkit::ChildProcesses(), QStringList());
        w.reset();
    }

    // An opener that opens the manual: nothing is said.
    testkit::ScopedOpener opens(testkit::RecordingOpener(said, false));
    Start("ENGLISH");
    boxes.Texts.clear();
    Trigger("ActionManual");
    ASSERT_EVENTUALLY(saidText() == installed && plat::OpenersRunning() == 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_EQ(testkit::ChildProcesses(), QStringList());
}
