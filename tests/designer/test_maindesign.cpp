// The main window driven through its actions against fixture labels.
#include "automation/pickers/UImageStore.h"
#include "automation/scan/UScanWorkBase.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/MainWindowKit.h"
#include "label/items/ULabelPic.h"
#include "designer/UMainDesign.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "support/AppKit.h"
#include "support/LabelKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"
#include "platform/PlatformUi.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Drives the designer main window, TFmMainDesign, through its named actions, start-up arguments,
// zoom, language switches and close paths, then checks the document, the settings and the message
// texts. The MainDesign fixture makes a scoped app with a data folder and scoped message boxes
// that answer OK, then shows a window for each test, which TearDown destroys first. Trigger fires
// an action found by its object name. WriteFixture and WriteCounterFixture save label files into
// the data folder for tests to open. ScopedHandler collects exception messages so that tests can
// count them. Scoped dialog and file-dialog answers from testkit stand in for the user at each
// modal window and record what was shown.
struct ScopedHandler {
    QStringList Seen;
    ScopedHandler()
    {
        // The lambda captures this, so the destructor must clear the handler before the object
        // goes.
        plat::SetExceptionHandler([this](const Exception &e) { Seen << e.Message(); });
    }
    ~ScopedHandler() { plat::SetExceptionHandler(nullptr); }
};

// A label file of 80 x 50 mm, 2 x 3 labels, one text item.
QString WriteFixture(const QString &folder, const QString &name = QStringLiteral("fixture.mpt"))
{
    TLabelPrint doc;
    // Lengths are in document units of kLengthPerMm per millimetre, and the New test compares
    // Width and Height in the same units.
    doc.SetWidth(80 * kLengthPerMm);
    doc.SetHeight(50 * kLengthPerMm);
    doc.SetColumnCount(2);
    doc.SetRowCount(3);
    auto text = std::make_unique<TLabelText>(&doc);
    text->SetText(QStringLiteral("固定"));
    doc.AddItem(std::move(text));
    // The folder is joined without a separator, so it must already end in one, as the
    // DataPath-based paths in these tests do.
    const QString path = folder + name;
    doc.SaveToFile(path);
    return path;
}

class MainDesign : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the window is shown here; StartUp is left to each test, so some tests run commands
        // before any document exists.
        w = testkit::ShowMainWindow(app.DataPath());
    }
    void TearDown() override { w.reset(); }
    // Fires the named action as a menu or toolbar click would.
    void Trigger(const char *name) { w->Action(QString::fromLatin1(name))->trigger(); }

    testkit::ScopedApp app;
    // Every message box is answered OK until a test sets Answer, and each box's text is kept in
    // Texts.
    testkit::ScopedMessageBoxes boxes{plat::idOK};
    std::unique_ptr<TFmMainDesign> w;
};

} // namespace

TEST_F(MainDesign, ArgumentsAreOneFileNameJoinedWithBlanks)
{
    // The arguments are joined with single blanks, so a path that was split at its blank comes
    // back whole.
    EXPECT_EQ(TFmMainDesign::JoinArguments({QStringLiteral("/tmp/My"), QStringLiteral("Labels/a.mpt")}),
              QStringLiteral("/tmp/My Labels/a.mpt"));
    QDir().mkpath(app.DataPath() + QStringLiteral("My"));
    const QString path = WriteFixture(app.DataPath(), QStringLiteral("My Labels.mpt"));
    w->StartUp({app.DataPath() + QStringLiteral("My"), QStringLiteral("Labels.mpt")});
    EXPECT_TRUE(w->HasFilePara());
    EXPECT_EQ(w->FileName(), path);
    ASSERT_EQ(w->LabelPrint()->Items().size(), 1u);
    // The command-line file does not enter the recent files.
    EXPECT_TRUE(app.Set().LastFiles.isEmpty());
}

TEST_F(MainDesign, AMissingFileGivesANewLabelAndItsMessageAfterTheLanguage)
{
    // The language is set before StartUp, so the missing-file message comes out in English.
    app.Set().Language = QStringLiteral("ENGLISH");
    app.Set().LastFiles = QStringList{QStringLiteral("/x/old.mpt")};
    w->StartUp({QStringLiteral("/nowhere/none.mpt")});
    ASSERT_NE(w->LabelPrint(), nullptr);
    EXPECT_TRUE(w->LabelPrint()->Items().empty());
    EXPECT_FALSE(w->HasFilePara());
    EXPECT_TRUE(w->FileName().isEmpty());
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], QStringLiteral("File /nowhere/none.mpt does not exist"));
    // The recent list stays as it was, and the action captions follow the language.
    EXPECT_EQ(app.Set().LastFiles, QStringList{QStringLiteral("/x/old.mpt")});
    EXPECT_EQ(w->Action(QStringLiteral("ActionNew"))->text(), QStringLiteral("New"));
}

TEST_F(MainDesign, FitAndZoomSteps)
{
    w->StartUp({});
    TLabelPrint *doc = w->LabelPrint();
    doc->SetWidth(100 * kLengthPerMm);
    doc->SetHeight(50 * kLengthPerMm);
    doc->SetLeft(0);
    doc->SetTop(0);
    doc->SetDPI(203);
    // For a 730 × 610 area and a 100 mm label at 203 dpi (799 pixels), the fit is 0.95 × 730 / 799
    // ≈ 0.868.
    const double fit = w->FitZoom(QSize(730, 610));
    EXPECT_NEAR(fit, 0.95 * 730 / 799.0, 1e-9);
    w->SetZoom(fit);
    // The document keeps the zoom as a whole percentage: 86.8 rounds to 87, which the status label
    // then shows.
    doc->SetzoomRate(int(std::nearbyint(fit * 100)));
    EXPECT_EQ(doc->zoomRate(), 87);
    w->UpdateState();
    EXPECT_EQ(w->ZoomLabel()->text(), QString::fromUtf8("放大率: 87%"));

    // Each step here is 0.01: one ZoomIn from 7.995 gives 8.005 and a second ZoomIn leaves it
    // there; ZoomOut takes 0.25 to 0.24 but leaves 0.2 unchanged.
    w->SetZoom(7.995);
    w->ZoomIn();
    EXPECT_NEAR(w->Zoom(), 8.005, 1e-9);
    w->ZoomIn();
    EXPECT_NEAR(w->Zoom(), 8.005, 1e-9);
    w->SetZoom(0.25);
    w->ZoomOut();
    EXPECT_NEAR(w->Zoom(), 0.24, 1e-9);
    w->SetZoom(0.2);
    w->ZoomOut();
    EXPECT_NEAR(w->Zoom(), 0.2, 1e-9);
    // The zoom menu stores its rate; a caption that is no number means 200.
    QMenu *menu = w->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    // Triggering the 150% entry sets both the stored rate and the window zoom of 1.5.
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("150%"))
            a->trigger();
    EXPECT_EQ(doc->zoomRate(), 150);
    EXPECT_NEAR(w->Zoom(), 1.5, 1e-9);
}

TEST_F(MainDesign, NewKeepsThePageAndTakesThePrinterResolution)
{
    // The PDF printer is given 203 dpi and the document is set to use it at 600 dpi, so New must
    // take the printer's 203.
    TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 203);
    w->StartUp({WriteFixture(app.DataPath())});
    ASSERT_EQ(w->LabelPrint()->Items().size(), 1u);
    w->LabelPrint()->SetIsDefPrinter(false);
    w->LabelPrint()->SetPrinterName(kPdfPrinterName);
    w->LabelPrint()->SetDPI(600);
    // New keeps the page size and the label grid of the previous document but drops its items and
    // its file name.
    Trigger("ActionNew");
    TLabelPrint *doc = w->LabelPrint();
    EXPECT_EQ(doc->Width(), 80 * kLengthPerMm);
    EXPECT_EQ(doc->Height(), 50 * kLengthPerMm);
    EXPECT_EQ(doc->ColumnCount(), 2);
    EXPECT_EQ(doc->RowCount(), 3);
    EXPECT_EQ(doc->DPI(), 203);
    EXPECT_TRUE(doc->Items().empty());
    EXPECT_TRUE(w->FileName().isEmpty());
}

TEST_F(MainDesign, AddCommandsNeedAnUnlockedDocument)
{
    ScopedHandler handler;
    static const char *const kAdds[] = {"ActionAddBar", "ActionAdd2D",   "ActionAddText",  "ActionAddRect",
                                        "ActionAddLine", "ActionAddGrid", "ActionAddCovert"};
    // Before start-up there is no document: each command gives its message.
    for (const char *name : kAdds)
        Trigger(name);
    // One message comes from each command, seven in all, and the first says that no label has been
    // created.
    EXPECT_EQ(handler.Seen.size(), int(std::size(kAdds)));
    EXPECT_EQ(handler.Seen.value(0), QString::fromUtf8("标签还未创建"));
    w->StartUp({});
    // A locked document takes no item from any add command.
    w->LabelPrint()->SetIsLock(true);
    for (const char *name : kAdds)
        Trigger(name);
    EXPECT_TRUE(w->LabelPrint()->Items().empty());
    w->LabelPrint()->SetIsLock(false);
    // Once unlocked, each command adds one item.
    for (const char *name : kAdds)
        Trigger(name);
    EXPECT_EQ(w->LabelPrint()->Items().size(), std::size(kAdds));
}

TEST_F(MainDesign, ChoosingTheCurrentLanguageWritesNothing)
{
    w->StartUp({});
    const QString settings = app.DataPath() + QStringLiteral("Setting.ini");
    // Removing the settings file shows whether a language switch writes it.
    QFile::remove(settings);
    // Chinese is the current language here, so choosing it again writes no settings file.
    Trigger("ActionChinese");
    EXPECT_FALSE(QFile::exists(settings));
    Trigger("ActionEnglish");
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_EQ(app.Set().Language, QStringLiteral("ENGLISH"));
    // Only the chosen language's action stays checked.
    EXPECT_TRUE(w->Action(QStringLiteral("ActionEnglish"))->isChecked());
    EXPECT_FALSE(w->Action(QStringLiteral("ActionChinese"))->isChecked());
}

TEST_F(MainDesign, TheLanguageSwitchReCaptionsEveryOpenWindow)
{
    w->StartUp({});
    QDialog other;
    QString shown;
    // TrackLanguage calls the lambda on each switch, so shown holds what another open window reads
    // for the Save caption.
    kit::TrackLanguage(&other, [&] { shown = TLangSection("Main").Text("ActionSave", QStringLiteral("保存")); });
    struct Row {
        const char *action, *save, *title;
    };
    // A null title skips the title check for that language; the last row switches back to Chinese.
    const Row rows[] = {{"ActionEnglish", "Save", "TalvaneBarcode Label Software V2.0"},
                        {"ActionGerman", "Speichern", "TalvaneBarcode-Etikettensoftware V2.0"},
                        {"ActionKorean", "저장", nullptr},
                        {"ActionPortugal", "Salvar", nullptr},
                        {"ActionTraditional", "儲存", nullptr},
                        {"ActionChinese", "保存", "Talvane条码打印软件 V2.0"}};
    for (const Row &r : rows) {
        Trigger(r.action);
        EXPECT_EQ(w->Action(QStringLiteral("ActionSave"))->text(), QString::fromUtf8(r.save)) << r.action;
        EXPECT_EQ(shown, QString::fromUtf8(r.save)) << r.action;
        if (r.title) {
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(r.title));
        }
    }
}

TEST_F(MainDesign, OpenKeepsTheRecentListAndAFailedLoadKeepsTheLabel)
{
    w->StartUp({});
    const QString path = WriteFixture(app.DataPath());
    w->OpenFile(path);
    // Opening the same file twice leaves one entry in the recent list.
    w->OpenFile(path);
    EXPECT_EQ(app.Set().LastFiles, QStringList{path});
    TLabelPrint *before = w->LabelPrint();
    const QString broken = app.DataPath() + QStringLiteral("broken.mpt");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The document is cut off after its opening tags, so loading it throws.
    f.write("<LablePrint><Global>");
    f.close();
    EXPECT_ANY_THROW(w->OpenFile(broken));
    // After the failure the same document object, its file name and its one item are still in
    // place.
    EXPECT_EQ(w->LabelPrint(), before);
    EXPECT_EQ(w->FileName(), path);
    EXPECT_EQ(w->LabelPrint()->Items().size(), 1u);
}

TEST_F(MainDesign, YesThenACancelledSaveDialogKeepsTheProgramOpen)
{
    w->StartUp({});
    Trigger("ActionAddText");
    ASSERT_TRUE(w->LabelPrint()->IsModified);
    // Yes to the save question, but the file dialog returns an empty name, so the save is
    // cancelled and close returns false.
    boxes.Answer = plat::idYes;
    {
        testkit::ScopedFileDialogs files({QString()});
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
    }
    // Yes with a name saves and closes.
    const QString path = app.DataPath() + QStringLiteral("saved.mpt");
    // This time the dialog returns a path, so Yes saves the label there and the window closes.
    testkit::ScopedFileDialogs files({path});
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(MainDesign, CancelKeepsOpenAndNoClosesWithoutSaving)
{
    const QString path = WriteFixture(app.DataPath());
    w->StartUp({path});
    Trigger("ActionAddText");
    // The file's bytes are read after the text item is added but before any save, for comparison
    // once the window has closed.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Cancel keeps the window open; No closes it without writing the file.
    boxes.Answer = plat::idCancel;
    EXPECT_FALSE(w->close());
    boxes.Answer = plat::idNo;
    EXPECT_TRUE(w->close());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MainDesign, DeleteRemovesEverySelectedItem)
{
    w->StartUp({});
    for (int i = 0; i < 3; ++i)
        Trigger("ActionAddText");
    TLabelPrint *doc = w->LabelPrint();
    doc->SelectAll();
    // Items 1 and 2 are selected and item 1 is current; deleting both leaves item 0 as the
    // current, selected item.
    doc->Items()[0]->SetSelected(false);
    doc->CurPrintItem = doc->Items()[1].get();
    Trigger("ActionDelete");
    ASSERT_EQ(doc->Items().size(), 1u);
    EXPECT_EQ(doc->CurPrintItem, doc->Items()[0].get());
    EXPECT_TRUE(doc->Items()[0]->Selected());
}

TEST_F(MainDesign, AMissingManualGivesAMessage)
{
    w->StartUp({});
    // Texts shown during start-up are cleared, so only the manual's message is counted.
    boxes.Texts.clear();
    Trigger("ActionManual");
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QString::fromUtf8("找不到用户手册: "))) << boxes.Texts[0].toStdString();
}

TEST_F(MainDesign, ExitFromTheTrayAsksTheSaveQuestionToo)
{
    w->StartUp({});
    Trigger("ActionAddText");
    QAction *exit = w->findChild<QAction *>(QStringLiteral("N_Exit"));
    ASSERT_NE(exit, nullptr);
    // "Exit?" Yes, then "save?" Cancel: the program stays.
    QStringList asked;
    // The handler answers Yes to the first question and Cancel to every later one, because the
    // index stops at 1.
    int answers[] = {plat::idYes, plat::idCancel};
    int i = 0;
    plat::SetMessageBoxHandler([&](const QString &text, const QString &, int, int) {
        asked << text;
        return answers[std::min(i++, 1)];
    });
    exit->trigger();
    // Exactly two questions are asked, exit first and then save, and Cancel keeps the window.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainDesign, AnUnattendedExitAsksNothingAndKeepsUnsavedEditsInACopy)
{
    // The clock is fixed, so the copy names carry a known time stamp.
    testkit::ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 15, 30)));
    // nothing unsaved: no copy
    w->StartUp({});
    EXPECT_TRUE(w->KeepUnsavedWork().isEmpty());
    // a label without a file: in the data folder
    Trigger("ActionAddText");
    // Without a file, the copy goes to Recovery in the data folder, named label- followed by the
    // fixed time stamp.
    EXPECT_EQ(w->KeepUnsavedWork(), app.DataPath() + QStringLiteral("Recovery/label-20261213-101530.mpt"));
    // a label file: the copy beside it, the file as it was saved
    const QString path = WriteFixture(app.DataPath());
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray saved = original.readAll();
    original.close();
    // A fresh window opens the fixture file, so its label has a file name.
    w.reset();
    w = testkit::ShowMainWindow(app.DataPath());
    w->StartUp({path});
    Trigger("ActionAddText");
    boxes.Texts.clear();
    // The unattended exit shows no message and hides the window, and the original file keeps its
    // saved bytes.
    w->ExitUnattended();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), saved);
    TLabelPrint kept;
    // The copy beside the file, named after the file with .recovered- and the time stamp, holds
    // the fixture's item and the added one.
    kept.LoadFromFile(app.DataPath() + QStringLiteral("fixture.recovered-20261213-101530.mpt"));
    EXPECT_EQ(kept.Items().size(), 2u);
    // a copy of the same second is not written over: the next goes to the data folder
    EXPECT_EQ(w->KeepUnsavedWork(), app.DataPath() + QStringLiteral("Recovery/fixture-20261213-101530.mpt"));
}

TEST_F(MainDesign, RecordCommandsWithoutADocumentSayNoLabel)
{
    // These five commands run without StartUp, and each answers with a message box.
    for (const char *name : {"ActionParas", "ActionSNs", "ActionExp", "ActionCheck", "ActionSaveItem"})
        Trigger(name);
    EXPECT_EQ(boxes.Texts.size(), 5);
    EXPECT_EQ(boxes.Texts.value(0), QString::fromUtf8("标签还未创建"));
}

TEST_F(MainDesign, UpdateStateFollowsTheSelection)
{
    w->StartUp({});
    Trigger("ActionAddText");
    Trigger("ActionAddBar");
    TLabelPrint *doc = w->LabelPrint();
    // With no selection and no current item, the align, delete and centre actions are disabled.
    doc->SelectNo();
    doc->CurPrintItem = nullptr;
    w->UpdateState();
    EXPECT_FALSE(w->Action(QStringLiteral("ActionAlignLeft"))->isEnabled());
    EXPECT_FALSE(w->Action(QStringLiteral("ActionDelete"))->isEnabled());
    EXPECT_FALSE(w->Action(QStringLiteral("ActionMiddleH"))->isEnabled());
    // With everything selected and the text item current, they are enabled, SameFont included.
    doc->SelectAll();
    doc->CurPrintItem = doc->Items()[0].get();
    w->UpdateState();
    EXPECT_TRUE(w->Action(QStringLiteral("ActionAlignLeft"))->isEnabled());
    EXPECT_TRUE(w->Action(QStringLiteral("ActionSameFont"))->isEnabled());
    EXPECT_TRUE(w->Action(QStringLiteral("ActionDelete"))->isEnabled());
    // With the bar code item current, SameFont is disabled again.
    doc->CurPrintItem = doc->Items()[1].get();
    w->UpdateState();
    EXPECT_FALSE(w->Action(QStringLiteral("ActionSameFont"))->isEnabled());
}

TEST_F(MainDesign, PictureRoadsThroughTheImageStore)
{
    w->StartUp({});
    {
        // Only the image store is answered, with an SVG text and Accepted; any other dialog is
        // rejected.
        testkit::ScopedDialogs store([](QDialog &d) {
            auto *s = qobject_cast<TFmImageStore *>(&d);
            if (!s)
                return int(QDialog::Rejected);
            s->sSvgText = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"20\">"
                                         "<rect width=\"10\" height=\"20\"/></svg>");
            return int(QDialog::Accepted);
        });
        Trigger("ActionAddPic");
        // Shown lists the class name of each dialog that was run.
        EXPECT_EQ(store.Shown, QStringList{QStringLiteral("TFmImageStore")});
    }
    ASSERT_EQ(w->LabelPrint()->Items().size(), 1u);
    auto *pic = dynamic_cast<TLabelPic *>(w->LabelPrint()->Items()[0].get());
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->IsSvg());
    // "Choose a file" opens the picture file dialog; a PNG becomes a picture.
    const QString png = app.DataPath() + QStringLiteral("dot.png");
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::black);
    ASSERT_TRUE(img.save(png));
    // The store is answered with kImageStoreChooseFile, and the file dialog then returns the PNG
    // path.
    testkit::ScopedDialogs choose(kImageStoreChooseFile);
    testkit::ScopedFileDialogs files({png});
    Trigger("ActionAddPic");
    ASSERT_EQ(w->LabelPrint()->Items().size(), 2u);
    EXPECT_EQ(dynamic_cast<TLabelPic *>(w->LabelPrint()->Items()[1].get())->FileType(), QStringLiteral("png"));
    // The surface ignores the mouse until 200 ms after the dialog closed.
    EXPECT_TRUE(GSet()->BusyEvent().IsSet());
    EXPECT_EVENTUALLY(!GSet()->BusyEvent().IsSet());
}

TEST_F(MainDesign, ScanAndSearchWindowsOpenOnTheDocument)
{
    w->StartUp({});
    // Every dialog is rejected; Shown lists the scan window and then the search window.
    testkit::ScopedDialogs shown(QDialog::Rejected);
    Trigger("ActionScanWork");
    Trigger("ActionSearchWork");
    EXPECT_EQ(shown.Shown, (QStringList{QStringLiteral("TFmScanWork"), QStringLiteral("TFmSearchWork")}));
}

namespace {

// A label file of one 30 x 20 mm label a sheet printing its counter SN1 (at 7), the
// parameter P1 and field1 of its data table on the "PDF" printer: scan-and-print sets P1, search-and-
// print looks codes up in field1 of its two data rows.
QString WriteCounterFixture(const QString &path)
{
    TLabelPrint doc;
    testkit::SetSheet(doc, 30, 20, 1, 1);
    doc.AddPara(std::make_unique<TLabelPara>(QStringLiteral("P1"), QString(), 0));
    auto sn = std::make_unique<TLabelSN>(QStringLiteral("SN1"));
    sn->ValueCur = QStringLiteral("7");
    doc.AddSN(std::move(sn));
    auto text = std::make_unique<TLabelText>(&doc);
    text->SetText(QStringLiteral("[#&SN1&#] [#%P1%#] [#(field1)#]"));
    doc.AddItem(std::move(text));
    doc.LabelScanSet().ParaName = QStringLiteral("P1");
    doc.LabelSearchSet().FieldName = QStringLiteral("字段1");
    TDataTable &t = doc.MemTable();
    // The table gets two rows, A1 and B2, so a search for B2 finds row 1.
    for (const char *code : {"A1", "B2"})
        t.SetValue(t.Append(), QStringLiteral("field1"), TDataValue(code));
    doc.SaveToFile(path);
    return path;
}

// Answers the scan or search window as a user does: Start, one code typed
// and Enter, Stop, Close.
int ScanOneCode(QDialog &dlg, const char *code)
{
    // Casting the reference throws std::bad_cast if any other dialog reaches here.
    auto &fm = dynamic_cast<TFmScanWorkBase &>(dlg);
    fm.ActionStart->trigger();
    QTest::keyClicks(fm.txtBar, QString::fromLatin1(code));
    QTest::keyClick(fm.txtBar, Qt::Key_Return);
    fm.ActionStop->trigger();
    fm.ActionExit->trigger();
    // The dialog's own result becomes the answer of the modal run.
    return fm.result();
}

} // namespace

// A print from scan-and-print or search-and-print is saved with the label, as
// the print command's is: closing the designer asks nothing and the file
// holds the counter's next value (and, after a search, the record's count).
TEST_F(MainDesign, ScanAndSearchPrintsLeaveTheAdvancedCounterInTheFile)
{
    ScopedHandler handler;
    for (const char *command : {"ActionScanWork", "ActionSearchWork"}) {
        SCOPED_TRACE(command);
        // Each command gets its own fixture file and a new window, so the counter starts at 7 both
        // times.
        const QString path = WriteCounterFixture(app.DataPath() + QLatin1String(command) + QStringLiteral(".mpt"));
        // Assigning w destroys the previous window before the new one is shown.
        w = std::make_unique<TFmMainDesign>();
        w->show();
        w->StartUp({path});
        {
            testkit::ScopedDialogs work([](QDialog &dlg) { return ScanOneCode(dlg, "B2"); });
            Trigger(command);
            EXPECT_EQ(work.Shown.size(), 1);
        }
        EXPECT_TRUE(handler.Seen.isEmpty()) << handler.Seen.join('\n').toStdString();
        // The print saved the label, so it is not modified and closing asks nothing.
        EXPECT_FALSE(w->LabelPrint()->IsModified);
        boxes.Texts.clear();
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('\n').toStdString();
        TLabelPrint reread;
        reread.LoadFromFile(path);
        ASSERT_EQ(reread.SNs().size(), 1u);
        // The counter printed once at 7 is stored as 8.
        EXPECT_EQ(reread.SNs()[0]->ValueCur, QStringLiteral("8"));
        if (QLatin1String(command) == QLatin1String("ActionSearchWork")) {
            const TDataTable &t = reread.MemTable();
            // Row 1 holds B2, the code that was searched, and its print_cnt is 1.
            EXPECT_EQ(t.Value(1, t.FieldIndex(QStringLiteral("print_cnt"))).AsString(), QStringLiteral("1"));
        }
    }
}

// A label that has no file yet, whose save dialog is cancelled after a scan
// print, stays modified: closing the designer asks to save it.
TEST_F(MainDesign, AScanPrintOfALabelNotSavedLeavesTheCloseQuestion)
{
    const QString path = WriteCounterFixture(app.DataPath() + QStringLiteral("template.mpt"));
    w->StartUp({});
    // Loading into the current document gives it the fixture's contents but no file name.
    w->LabelPrint()->LoadFromFile(path);
    {
        // The save after printing asks once for a name and gets an empty answer, which cancels it.
        testkit::ScopedFileDialogs files({QString()});
        testkit::ScopedDialogs work([](QDialog &dlg) { return ScanOneCode(dlg, "X1"); });
        Trigger("ActionScanWork");
        EXPECT_EQ(files.Requests.size(), 1u) << "the silent save asks for a name";
    }
    EXPECT_TRUE(w->LabelPrint()->IsModified);
    boxes.Texts.clear();
    boxes.Answer = plat::idNo;
    EXPECT_TRUE(w->close());
    // Closing asks whether to save the modified file, and No closes the window.
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("文件已经修改, 是否保存?")});
}

TEST_F(MainDesign, RecordCommandsOpenTheirEditorsOnTheDocument)
{
    w->StartUp({});
    testkit::ScopedDialogs shown(QDialog::Rejected);
    for (const char *name : {"ActionParas", "ActionSNs", "ActionExp", "ActionCheck", "ActionSaveItem",
                             "ActionScanStrategy"})
        Trigger(name);
    // Each command runs its own editor class, in this order.
    EXPECT_EQ(shown.Shown, (QStringList{"TFmParas", "TFmSNList", "TFmLabelExpList", "TFmLabelCheckList",
                                        "TFmSaveItems", "TFmScanStrategy"}));
    // The parameter list marks the label changed.
    EXPECT_TRUE(w->LabelPrint()->IsModified);
}

TEST_F(MainDesign, CtrlSAfterAZoomMenuChoiceStoresTheZoomInTheFile)
{
    const QString path = WriteFixture(app.DataPath());
    w->StartUp({path});
    QMenu *menu = w->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("150%"))
            a->trigger();
    // The key goes to the design surface after it gets focus.
    w->Designer()->setFocus();
    QTest::keyClick(w->Designer(), Qt::Key_S, Qt::ControlModifier);
    // The save reports its completion in a message box, and the reread file holds the zoom of 150.
    EXPECT_EQ(boxes.Texts.value(0), QString::fromUtf8("保存完成"));
    TLabelPrint reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(reread.zoomRate(), 150);
}

namespace {
bool HasHan(const QString &s)
{
    // True when any UTF-16 unit lies in the CJK Unified Ideographs block, U+4E00 to U+9FFF; no
    // other block is checked.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// The texts a person reads on a window: its title, labels, buttons, group
// titles, tabs, column headers, menu and toolbar entries, placeholders and
// list entries.
QStringList ReadableTexts(QWidget &root)
{
    QStringList texts{root.windowTitle()};
    for (auto *l : root.findChildren<QLabel *>())
        texts << l->text();
    // Button tooltips count as readable texts too.
    for (auto *b : root.findChildren<QAbstractButton *>())
        texts << b->text() << b->toolTip();
    for (auto *g : root.findChildren<QGroupBox *>())
        texts << g->title();
    for (auto *t : root.findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    // Every column header of every view with a model is included.
    for (auto *v : root.findChildren<QAbstractItemView *>())
        if (QAbstractItemModel *m = v->model())
            for (int c = 0; c < m->columnCount(); ++c)
                texts << m->headerData(c, Qt::Horizontal).toString();
    for (auto *a : root.findChildren<QAction *>())
        texts << a->text();
    for (auto *d : root.findChildren<QDockWidget *>())
        texts << d->windowTitle();
    for (auto *e : root.findChildren<QLineEdit *>())
        texts << e->placeholderText();
    // list entries, but font names, which are the fonts' own
    for (auto *c : root.findChildren<QComboBox *>())
        if (c->objectName() != QLatin1String("txtFontName"))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    return texts;
}

void ExpectNoChinese(QWidget &root, const QString &where)
{
    // Each failure names the place and the offending text.
    for (const QString &t : ReadableTexts(root))
        EXPECT_FALSE(HasHan(t)) << where.toStdString() << ": " << t.toStdString();
}
} // namespace

// In English the main window, every item panel and the windows of the
// commands show no Chinese text.
TEST_F(MainDesign, InEnglishNoWindowShowsChinese)
{
    w->StartUp({});
    // After the switch to English, each add command puts an item on the label so that its panel
    // shows.
    Trigger("ActionEnglish");
    for (const char *add : {"ActionAddText", "ActionAddBar", "ActionAdd2D", "ActionAddRect", "ActionAddLine",
                            "ActionAddGrid", "ActionAddCovert"}) {
        Trigger(add);
        // Processing events lets the new item's panel build before its texts are read.
        QApplication::processEvents();
        ExpectNoChinese(*w, QString::fromLatin1(add));
    }
    QStringList seen;
    // Modal dialogs are checked while they are shown and then rejected, and their class names are
    // kept in seen.
    testkit::ScopedDialogs answer([&](QDialog &d) {
        seen << QString::fromLatin1(d.metaObject()->className());
        ExpectNoChinese(d, seen.back());
        return int(QDialog::Rejected);
    });
    for (const char *command : {"ActionParas", "ActionSNs", "ActionExp", "ActionCheck", "ActionSaveItem",
                                "ActionData", "ActionDB", "ActionTxtData", "ActionBrowData", "ActionScanStrategy",
                                "ActionScanWork", "ActionSearchWork", "ActionSetting", "ActionAbout", "ActionLink",
                                "ActionPrintService", "ActionSpaceH", "ActionPreview"}) {
        Trigger(command);
        QApplication::processEvents();
        // Windows that a command opened without a modal run are checked among the visible
        // top-level widgets and then closed.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w.get() && top->isVisible()) {
                ExpectNoChinese(*top, QString::fromLatin1(command) + " " + top->metaObject()->className());
                top->close();
            }
    }
    // the modal ones were reached
    for (const char *dialog : {"TFmParas", "TFmDataSql", "TFmScanWork", "TFmSysPara", "TFmPrintCountData"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(dialog))) << dialog;
    // The language is switched back to Chinese at the end.
    Trigger("ActionChinese");
}
