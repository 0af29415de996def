// The main window as a person uses it: the commands follow what the surface
// selects, every arrange command and panel commit is one undo step that marks
// the label changed, a Delete is one step, unsaved work is asked about before
// New, Open and Reopen, and a file that is no label is never opened (nor
// written).
#include "automation/pickers/UContent.h"
#include "barcode/UbcBarcode.h"
#include "designer/ListKit.h"
#include "designer/MainWindowKit.h"
#include "designer/panels/PanelKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/UMainDesign.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UPropBase.h"
#include "designer/USmallDialogs.h"
#include "designer/surface/UVecRuler.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "label/settings/UGLang.h"
#include "label/print/UHelperPrint.h"
#include "label/items/ULabelBar1D.h"
#include "label/items/ULabelGrid.h"
#include "label/items/ULabelLine.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelRect.h"
#include "label/items/ULabelText.h"
#include "support/AppKit.h"
#include "support/BarcodeKit.h"
#include "support/TestKit.h"
#include "support/WinKit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr Length mm = kLengthPerMm;

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A label of 50 x 24 mm with shapes at these places (left, top, width,
// height in millimetres).
QString WriteShapes(const QString &path, std::initializer_list<std::array<int, 4>> boxes)
{
    TLabelPrint doc;
    for (const auto &b : boxes) {
        TLabelItem *r = doc.AddItem(std::make_unique<TLabelRect>(&doc));
        r->SetLeft(b[0] * mm);
        r->SetTop(b[1] * mm);
        r->SetWidth(b[2] * mm);
        r->SetHeight(b[3] * mm);
    }
    doc.SelectNo();
    doc.SaveToFile(path);
    return path;
}

class DesignSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = testkit::ShowMainWindow(app.DataPath());
    }
    void TearDown() override { w.reset(); }

    void Trigger(const char *name) { w->Action(QString::fromLatin1(name))->trigger(); }
    // A new or opened label sizes the surface, which ignores the mouse for a
    // second while the sizes settle: the second is over.
    void Settle() { Surface()->SizingTimerDone(); }
    void StartUp(const QStringList &arguments)
    {
        w->StartUp(arguments);
        Settle();
    }
    void Open(const QString &path)
    {
        w->OpenFile(path);
        Settle();
    }
    bool Enabled(const char *name) { return w->Action(QString::fromLatin1(name))->isEnabled(); }
    TLabelPrint &Doc() { return *w->LabelPrint(); }
    TLabelDesign *Surface() { return w->Designer(); }
    // The surface pixel of a point of the label, in millimetres.
    QPoint Px(double xMm, double yMm)
    {
        const double k = Surface()->PixelsPerMm();
        return QPoint(int(std::lround((xMm + LengthToMm(Doc().Left())) * k)),
                      int(std::lround((yMm + LengthToMm(Doc().Top())) * k)));
    }
    void Click(double xMm, double yMm, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(Surface(), Qt::LeftButton, mods, Px(xMm, yMm));
    }
    void Band(double x0, double y0, double x1, double y1)
    {
        QTest::mousePress(Surface(), Qt::LeftButton, {}, Px(x0, y0));
        QTest::mouseMove(Surface(), Px((x0 + x1) / 2, (y0 + y1) / 2));
        QTest::mouseMove(Surface(), Px(x1, y1));
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, Px(x1, y1));
    }
    void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Surface(), Qt::Key(key), mods); }
    // A double click on the item opens the content editor: content is put
    // in and OK clicked.
    void EditContent(const TLabelItem &item, const QString &content)
    {
        testkit::ScopedDialogs answer([&](QDialog &d) {
            auto *c = qobject_cast<TFmContent *>(&d);
            if (!c)
                return int(QDialog::Rejected);
            c->txtText->setPlainText(content);
            c->btOK->click();
            return d.result();
        });
        const QRect r(Px(LengthToMm(item.Left()), LengthToMm(item.Top())),
                      Px(LengthToMm(item.Right()), LengthToMm(item.Bottom())));
        QTest::mouseDClick(Surface(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(answer.Shown, QStringList{QStringLiteral("TFmContent")});
    }
    TFmPropBase *Front() { return w->findChild<TPropHolder *>()->CurrentPanel(); }
    template <class T> T *PanelControl(const char *name)
    {
        return Front() ? Front()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    testkit::ScopedApp app;
    testkit::ScopedMessageBoxes boxes{plat::idOK};
    std::unique_ptr<TFmMainDesign> w;
};

} // namespace

// The align, size and spacing commands need two selected items, delete and
// the stacking commands a current item: the states follow the selection as
// the mouse and keys make it.
TEST_F(DesignSteps, CommandStatesFollowTheSurface)
{
    const QString path = WriteShapes(app.DataPath() + QStringLiteral("two.mpt"), {{2, 2, 10, 5}, {20, 2, 10, 5}});
    StartUp({path});
    struct Row {
        const char *gesture;
        std::function<void()> act;
        bool many, current;
    };
    const Row rows[] = {
        {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, true, false},
        {"click on empty space", [&] { Click(40, 20); }, false, false},
        {"click on an item", [&] { Click(5, 4); }, false, true},
        {"Shift+click on the other", [&] { Click(25, 4, Qt::ShiftModifier); }, true, true},
        {"click on empty space again", [&] { Click(40, 20); }, false, false},
        {"rubber band over both", [&] { Band(1, 1, 35, 10); }, true, true},
        {"Delete", [&] { Key(Qt::Key_Delete); }, false, false},
    };
    for (const Row &r : rows) {
        r.act();
        // the states follow once the application is idle
        const auto follows = [&] {
            for (const char *name : {"ActionAlignLeft", "ActionAlignBottom", "ActionSameWidth", "ActionSpaceH"})
                if (Enabled(name) != r.many)
                    return false;
            return Enabled("ActionDelete") == r.current && Enabled("ActionTop") == r.current &&
                   Enabled("ActionMiddleH") == (Doc().GetSelectCnt() > 0);
        };
        EXPECT_EVENTUALLY(follows()) << r.gesture;
    }
}

// Each arrange command moves items as one undo step: the label is marked
// changed (so leaving asks), Ctrl+Z takes back exactly that step and Ctrl+R
// brings it back.
TEST_F(DesignSteps, EachArrangeCommandIsOneUndoStep)
{
    const QString path =
        WriteShapes(app.DataPath() + QStringLiteral("two.mpt"), {{2, 2, 10, 5}, {20, 8, 14, 7}});
    StartUp({path});
    struct Row {
        const char *action;
        double currentX, otherX; // where the current item and the other are clicked
    };
    const Row rows[] = {
        {"ActionAlignLeft", 5, 25},   {"ActionAlignRight", 5, 25},   {"ActionAlignTop", 5, 25},
        {"ActionAlignBottom", 5, 25}, {"ActionAlignCenterH", 5, 25}, {"ActionAlignCenterV", 5, 25},
        {"ActionSameWidth", 5, 25},   {"ActionSameHeight", 5, 25},   {"ActionTop", 5, 25},
        {"ActionBottom", 25, 5},      {"ActionMiddleH", 5, 25},      {"ActionMiddleV", 5, 25},
        {"ActionUp", 5, 25},          {"ActionDown", 5, 25},         {"ActionLeft", 5, 25},
        {"ActionRight", 5, 25},       {"ActionSpaceH", 5, 25},       {"ActionSpaceV", 5, 25},
    };
    testkit::ScopedDialogs spacing([](QDialog &d) {
        if (auto *space = qobject_cast<TFmInputSpace *>(&d))
            space->txtSpace->setText(QStringLiteral("3"));
        return int(QDialog::Accepted);
    });
    for (const Row &r : rows) {
        SCOPED_TRACE(r.action);
        Open(path);
        // the current item is clicked, the other added with Shift
        Click(r.currentX, r.currentX < 10 ? 4 : 10);
        Click(r.otherX, r.otherX < 10 ? 4 : 10, Qt::ShiftModifier);
        ASSERT_EQ(Doc().GetSelectCnt(), 2);
        ASSERT_FALSE(Doc().IsModified);
        const QString before = Doc().SavePosToString();
        const int step = Doc().listPos;

        Trigger(r.action);
        const QString after = Doc().SavePosToString();
        EXPECT_NE(after, before);
        EXPECT_TRUE(Doc().IsModified);
        EXPECT_EQ(Doc().listPos, step + 1);

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Doc().SavePosToString(), before);
        Key(Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(Doc().SavePosToString(), after);

        // leaving asks the close question; Cancel stays
        boxes.Texts.clear();
        boxes.Answer = plat::idCancel;
        EXPECT_FALSE(w->close());
        EXPECT_EQ(boxes.Texts, QStringList{w->sMsgModified});
        boxes.Answer = plat::idOK;
    }
}

// The keys that move and size the selection are steps too, one a key.
TEST_F(DesignSteps, MovingAndSizingKeysAreOneUndoStepEach)
{
    const QString path = WriteShapes(app.DataPath() + QStringLiteral("one.mpt"), {{10, 5, 10, 5}});
    StartUp({path});
    Click(12, 7);
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Right, {}},
                {Qt::Key_Down, Qt::AltModifier},
                {Qt::Key_Right, Qt::ControlModifier},
                {Qt::Key_Up, Qt::ControlModifier}};
    QStringList states{Doc().SavePosToString()};
    for (const auto &k : keys) {
        Key(k.key, k.mods);
        states << Doc().SavePosToString();
        EXPECT_NE(states.back(), states[states.size() - 2]);
    }
    EXPECT_TRUE(Doc().IsModified);
    for (qsizetype i = states.size() - 1; i-- > 0;) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Doc().SavePosToString(), states[i]) << i;
    }
}

// A value committed in an item panel or the page panel is one undo step.
TEST_F(DesignSteps, APanelCommitIsOneUndoStep)
{
    const QString path = WriteShapes(app.DataPath() + QStringLiteral("one.mpt"), {{10, 5, 10, 5}});
    StartUp({path});
    struct Row {
        const char *where;
        double clickX, clickY; // what is clicked first: the item or empty space
        const char *field, *typed;
        std::function<Length(TLabelPrint &)> value;
        Length want;
    };
    const Row rows[] = {
        {"item left", 12, 7, "txtLeft", "7", [](TLabelPrint &d) { return d.Items()[0]->Left(); }, 7 * mm},
        {"item width in dots", 12, 7, "txtWidth1", "236", [](TLabelPrint &d) { return d.Items()[0]->Width(); },
         PanelDotsToLength(236, 300)},
        {"page label width", 45, 20, "txtWidth", "60", [](TLabelPrint &d) { return d.Width(); }, 60 * mm},
        {"page left margin", 45, 20, "txtLeft", "3", [](TLabelPrint &d) { return d.Left(); }, 3 * mm},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.where);
        Open(path);
        Click(r.clickX, r.clickY);
        auto *field = PanelControl<QLineEdit>(r.field);
        ASSERT_NE(field, nullptr);
        const Length old = r.value(Doc());
        const int step = Doc().listPos;
        testkit::TypeInto(field, r.typed, Qt::Key_Return);
        EXPECT_EQ(r.value(Doc()), r.want);
        EXPECT_TRUE(Doc().IsModified);
        EXPECT_EQ(Doc().listPos, step + 1);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(r.value(Doc()), old);
        Key(Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(r.value(Doc()), r.want);
        // the panel shows what undo and redo gave
        Key(Qt::Key_Z, Qt::ControlModifier);
        auto *shown = PanelControl<QLineEdit>(r.field);
        ASSERT_NE(shown, nullptr);
        EXPECT_NE(shown->text(), QString::fromLatin1(r.typed));
    }
}

// A property other than place and size, committed in a panel or the
// content editor, is one undo step too: Ctrl+Z gives back exactly the old
// value, to the item and to the panel, Ctrl+R the new one.
TEST_F(DesignSteps, UndoGivesBackEveryPropertyAPanelCommits)
{
    StartUp({});
    const auto field = [&](const char *name) {
        auto *f = PanelControl<QLineEdit>(name);
        return f ? f->text() : QStringLiteral("<none>");
    };
    const auto list = [&](const char *name) {
        auto *l = PanelControl<kit::TCloseUpComboBox>(name);
        return l ? QString::number(l->currentIndex()) : QStringLiteral("<none>");
    };
    const auto label = [&](const char *name) {
        auto *l = PanelControl<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    };
    const auto current = [&]() -> TLabelItem & { return *Doc().CurPrintItem; };
    struct Row {
        const char *what, *add;
        std::function<void()> change;
        std::function<QString()> item, panel;
    };
    const Row rows[] = {
        {"text font height", "ActionAddText",
         [&] { testkit::TypeInto(PanelControl<QLineEdit>("txtFontHeight"), "9", Qt::Key_Return); },
         [&] { return QString::number(dynamic_cast<TLabelText &>(current()).FontHeight()); },
         [&] { return field("txtFontHeight"); }},
        {"barcode symbology", "ActionAddBar",
         [&] { testkit::Choose(PanelControl<kit::TCloseUpComboBox>("cb1"), int(TbcBarcodeType::bcCode39)); },
         [&] { return QString::number(dynamic_cast<TLabelBar1D &>(current()).BarcodeType()); },
         [&] { return list("cb1"); }},
        {"barcode content", "ActionAddBar", [&] { EditContent(current(), QStringLiteral("12345678901234567890")); },
         [&] { return dynamic_cast<TLabelBar1D &>(current()).Text(); }, [&] { return label("Label_mil"); }},
        {"line width", "ActionAddLine",
         [&] { testkit::TypeInto(PanelControl<QLineEdit>("txtLineWidth"), "1.5", Qt::Key_Return); },
         [&] { return QString::number(dynamic_cast<TLabelLine &>(current()).LineWidth()); },
         [&] { return field("txtLineWidth"); }},
        {"line style", "ActionAddLine", [&] { testkit::Choose(PanelControl<kit::TCloseUpComboBox>("cmbPenStyle"), 2); },
         [&] { return QString::number(dynamic_cast<TLabelLine &>(current()).PenStyle()); },
         [&] { return list("cmbPenStyle"); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        boxes.Answer = plat::idNo; // the label before goes unsaved
        Trigger("ActionNew");
        Settle();
        Trigger(r.add);
        ASSERT_NE(Doc().CurPrintItem, nullptr);
        const QString oldItem = r.item(), oldPanel = r.panel();
        const std::string oldLabel = Doc().SaveToString().toStdString();
        const int step = Doc().listPos;
        r.change();
        const QString newItem = r.item(), newPanel = r.panel();
        const std::string newLabel = Doc().SaveToString().toStdString();
        EXPECT_NE(newItem, oldItem);
        EXPECT_NE(newPanel, oldPanel);
        EXPECT_EQ(Doc().listPos, step + 1);
        for (int round = 0; round < 2; ++round) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(r.item(), oldItem);
            EXPECT_EQ(r.panel(), oldPanel);
            EXPECT_EQ(Doc().SaveToString().toStdString(), oldLabel);
            Key(Qt::Key_R, Qt::ControlModifier);
            EXPECT_EQ(r.item(), newItem);
            EXPECT_EQ(r.panel(), newPanel);
            EXPECT_EQ(Doc().SaveToString().toStdString(), newLabel);
        }
    }
}

// Open a label of six items, Ctrl+Z with nothing to undo, select all,
// Delete, then Ctrl+Z ten times: all six come back.
TEST_F(DesignSteps, OneDeleteIsOneStepAndUndoAtTheStartChangesNothing)
{
    const QString path = WriteShapes(app.DataPath() + QStringLiteral("six.mpt"),
                                     {{1, 1, 5, 3}, {8, 1, 5, 3}, {15, 1, 5, 3}, {1, 8, 5, 3}, {8, 8, 5, 3}, {15, 8, 5, 3}});
    StartUp({path});
    const QString loaded = Doc().SavePosToString();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc().SavePosToString(), loaded);
    EXPECT_FALSE(Doc().IsModified);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Doc().Items().empty());
    for (int i = 0; i < 10; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc().Items().size(), 6u);
    EXPECT_EQ(Doc().SavePosToString(), loaded);
    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Doc().Items().empty());
}

// New, Open and Reopen ask before unsaved work goes: Cancel keeps the label
// as it was, No goes on without saving.
TEST_F(DesignSteps, NewOpenAndReopenAskOnAModifiedLabel)
{
    const QString first = WriteShapes(app.DataPath() + QStringLiteral("first.mpt"), {{2, 2, 10, 5}});
    const QString second = WriteShapes(app.DataPath() + QStringLiteral("second.mpt"), {{2, 2, 10, 5}, {20, 2, 5, 5}});
    app.Set().LastFiles = QStringList{second};
    StartUp({first});
    const QByteArray firstBytes = ReadAll(first);
    QMenu *reopen = w->findChild<QMenu *>(QStringLiteral("MNReopen"));
    ASSERT_NE(reopen, nullptr);
    ASSERT_EQ(reopen->actions().size(), 1);
    struct Row {
        const char *command;
        std::function<void()> run;
        size_t itemsAfterNo;
    };
    const Row rows[] = {
        {"New", [&] { Trigger("ActionNew"); }, 0},
        {"Open", [&] { Trigger("ActionOpen"); }, 2},
        {"Reopen", [&] { reopen->actions().value(0)->trigger(); }, 2},
    };
    for (const Row &r : rows) {
        for (int answer : {plat::idCancel, plat::idNo}) {
            SCOPED_TRACE(std::string(r.command) + (answer == plat::idNo ? " No" : " Cancel"));
            Open(first);
            Trigger("ActionAddRect");
            ASSERT_TRUE(Doc().IsModified);
            TLabelPrint *before = w->LabelPrint();
            boxes.Texts.clear();
            boxes.Answer = answer;
            testkit::ScopedFileDialogs files({second});
            r.run();
            EXPECT_EQ(boxes.Texts, QStringList{w->sMsgModified});
            if (answer == plat::idCancel) {
                EXPECT_EQ(w->LabelPrint(), before);
                EXPECT_EQ(Doc().Items().size(), 2u);
                EXPECT_TRUE(Doc().IsModified);
                EXPECT_EQ(w->FileName(), first);
                EXPECT_TRUE(files.Requests.empty());
            } else {
                EXPECT_EQ(Doc().Items().size(), r.itemsAfterNo);
                EXPECT_FALSE(Doc().IsModified);
            }
            EXPECT_EQ(ReadAll(first), firstBytes);
        }
    }
    // an unchanged label is not asked about
    w->OpenFile(first);
    boxes.Texts.clear();
    Trigger("ActionNew");
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

// A table, a picture, an empty label file and XML that is no label are
// refused as no label file, by name: the open label stays, and neither
// the refused file nor anything else is written by a save.
TEST_F(DesignSteps, AFileThatIsNoLabelIsRefusedAndLeftAsItWas)
{
    const QString label = WriteShapes(app.DataPath() + QStringLiteral("label.mpt"), {{2, 2, 10, 5}});
    StartUp({label});
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.save(&buf, "PNG");
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"codes.csv", "Name,Code\r\nA,4006381333931\r\n"},
        {"logo.png", png},
        {"empty.mpt", ""},
        {"other.mpt", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><Width>10</Width></Settings>\n"},
    };
    TLabelPrint *open = w->LabelPrint();
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = app.DataPath() + QString::fromLatin1(f.name);
        WriteAll(path, f.bytes);
        testkit::ScopedExceptions handler;
        {
            testkit::ScopedFileDialogs dialog({path});
            Trigger("ActionOpen");
        }
        EXPECT_EQ(handler.Seen,
                  QStringList{QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"') +
                              GLang()->sMsgFileIsNoLabel});
        EXPECT_EQ(w->LabelPrint(), open);
        EXPECT_EQ(w->FileName(), label);
        EXPECT_FALSE(app.Set().LastFiles.contains(path));
        // a save goes to the label that is open
        Trigger("ActionAddRect");
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(Doc().IsModified);
        EXPECT_EQ(ReadAll(path), f.bytes);
    }
    TLabelPrint reread;
    reread.LoadFromFile(label);
    EXPECT_EQ(reread.Items().size(), 1u + std::size(files));
}

// Named on the command line, such a file gives a new label and the message
// once the window is up.
TEST_F(DesignSteps, ACommandLineFileThatIsNoLabelGivesANewLabel)
{
    const QString csv = app.DataPath() + QStringLiteral("codes.csv");
    WriteAll(csv, "Name,Code\r\nA,1\r\n");
    testkit::ScopedExceptions shown;
    StartUp({csv});
    ASSERT_NE(w->LabelPrint(), nullptr);
    EXPECT_TRUE(Doc().Items().empty());
    EXPECT_TRUE(w->FileName().isEmpty());
    EXPECT_FALSE(w->HasFilePara());
    // The message names the file the user gave, once.
    EXPECT_EQ(shown.Seen, QStringList{QLatin1Char('"') + QDir::toNativeSeparators(csv) + QLatin1Char('"') +
                                      GLang()->sMsgFileIsNoLabel});
    EXPECT_EQ(ReadAll(csv), QByteArray("Name,Code\r\nA,1\r\n"));
}

// OK in the content editor with a content that cannot be resolved stores it;
// the barcode no longer draws its former content (a decoder finds nothing on
// the surface), its module line says nothing, and printing reports it. A
// valid content changes the module line at once.
TEST_F(DesignSteps, TheContentEditorNeverLeavesTheOldValueDrawn)
{
    StartUp({});
    Trigger("ActionAddBar");
    auto *bar = dynamic_cast<TLabelBar1D *>(Doc().CurPrintItem);
    ASSERT_NE(bar, nullptr);
    const auto decode = [&] {
        QApplication::processEvents();
        return testkit::DecodeOne(testkit::WithQuietZone(Surface()->grab().toImage(), 20)).Text;
    };
    ASSERT_EQ(decode(), QStringLiteral("1234567890"));
    auto *line = PanelControl<QLabel>("Label_mil");
    ASSERT_NE(line, nullptr);
    const QString shortLine = line->text();
    EXPECT_FALSE(shortLine.isEmpty());

    const auto edit = [&](const QString &content) { EditContent(*bar, content); };
    edit(QStringLiteral("12345678901234567890"));
    EXPECT_NE(line->text(), shortLine);
    EXPECT_FALSE(line->text().isEmpty());
    EXPECT_EQ(decode(), QStringLiteral("12345678901234567890"));

    edit(QStringLiteral("[#(nofield)#]"));
    EXPECT_EQ(bar->Text(), QStringLiteral("[#(nofield)#]"));
    EXPECT_TRUE(bar->TextValue().isEmpty());
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(decode(), QString());
    EXPECT_ANY_THROW(Doc().UpdateTextValue());
}

// The rulers mark the current item as it is after a font change, at once.
TEST_F(DesignSteps, TheRulersFollowAFontChangeAtOnce)
{
    StartUp({});
    Trigger("ActionAddText");
    TLabelItem *text = Doc().CurPrintItem;
    ASSERT_NE(text, nullptr);
    auto *ruler = w->findChild<TVecRuler *>(QStringLiteral("vcrlr1"));
    ASSERT_NE(ruler, nullptr);
    auto *height = PanelControl<QLineEdit>("txtFontHeight");
    ASSERT_NE(height, nullptr);
    const Length width = text->Width();
    testkit::TypeInto(height, "9", Qt::Key_Return);
    ASSERT_NE(text->Width(), width);
    EXPECT_DOUBLE_EQ(ruler->LenBlack(), LengthToMm(text->Width()));
}

// The manual as it is built: the commands it lists under File, Language,
// Application and Help are the menus' own, in their order, and it names no
// command the program hides; what it says of the table holds: a grid of
// lines whose size follows its columns, texts in cells are items of their
// own, and a double-click on a table opens nothing.
TEST_F(DesignSteps, TheManualsMenusAndTableAreTheProgramsOwn)
{
    const QString manual = QStringLiteral(BARLABEL_PROGRAM_DIR "/") + TFmMainDesign::ManualFileName();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {manual, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(-1));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    // one line of text; the remarks in brackets list nothing
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    text.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)")));
    const qsizetype menus = text.indexOf(QStringLiteral("The menus."));
    ASSERT_GE(menus, 0);

    StartUp({});
    Trigger("ActionEnglish");
    const auto plain = [](QString s) {
        s.remove(QLatin1Char('&'));
        if (s.endsWith(QLatin1String("...")))
            s.chop(3);
        return s.trimmed();
    };
    for (const char *title : {"File", "Language", "Application", "Help"}) {
        SCOPED_TRACE(title);
        QMenu *menu = nullptr;
        for (QAction *a : w->menuBar()->actions())
            if (plain(a->text()) == QLatin1String(title))
                menu = a->menu();
        ASSERT_TRUE(menu);
        QStringList shown, hidden;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                (a->isVisible() ? shown : hidden) << plain(a->text());
        const auto m = QRegularExpression(QLatin1String(title) + QStringLiteral(": ([^.]*)\\.")).match(text, menus);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toStdString(), shown.join(QStringLiteral(", ")).toStdString());
        for (const QString &h : hidden)
            EXPECT_FALSE(text.contains(h)) << h.toStdString();
    }
    EXPECT_FALSE(w->Action(QStringLiteral("ActionScanStrategy"))->isVisible());
    EXPECT_FALSE(text.contains(QStringLiteral("Scan Strategy")));

    // The table: its lines only; a cell's text is a text item over it.
    for (const char *claim : {"Table: a ruled grid of lines only.", "A table holds no texts of its own",
                              "add a Text item and place it over the cell", "double-clicking a table does nothing"})
        EXPECT_TRUE(text.contains(QLatin1String(claim))) << claim;
    for (const char *unsaid : {"merged", "table cells", "each cell with its own"})
        EXPECT_FALSE(text.contains(QLatin1String(unsaid), Qt::CaseInsensitive)) << unsaid;
    Trigger("ActionAddGrid");
    auto *grid = dynamic_cast<TLabelGrid *>(Doc().CurPrintItem);
    ASSERT_TRUE(grid);
    testkit::TypeInto(PanelControl<QLineEdit>("txtColumnWidths"), "12,20", Qt::Key_Return);
    EXPECT_EQ(grid->Width(), 32 * mm);
    {
        testkit::ScopedDialogs answer(QDialog::Rejected);
        // on the left border and on an inner line
        for (const QPoint p : {Px(LengthToMm(grid->Left()), LengthToMm(grid->Top()) + 5),
                               Px(LengthToMm(grid->Left()) + 12, LengthToMm(grid->Top()) + 5)}) {
            QTest::mouseDClick(Surface(), Qt::LeftButton, {}, p);
            EXPECT_EQ(Doc().CurPrintItem, grid);
        }
        EXPECT_EQ(answer.Shown, QStringList());
    }
    EXPECT_TRUE(grid->Text().isEmpty());
    // a text placed over the first cell is an item of its own
    Trigger("ActionAddText");
    TLabelItem *text1 = Doc().CurPrintItem;
    ASSERT_TRUE(text1 && text1 != grid);
    text1->OffsetTo(grid->Left() + mm, grid->Top() + mm);
    EditContent(*text1, QStringLiteral("cell 1"));
    EXPECT_EQ(text1->Text(), QStringLiteral("cell 1"));
    EXPECT_TRUE(grid->Text().isEmpty());
}
