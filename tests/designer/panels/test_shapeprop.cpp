// The line, shape, inverted-block, picture and PDF panels: their fields and
// lists on the selected items, the cap texts of language files, proportions,
// quarter turns under a lock, the path template through the content editor,
// and the label fitted to a PDF page as one undo step.
#include "designer/ListKit.h"
#include "designer/panels/PanelKit.h"
#include "designer/panels/UItemPropBase.h"
#include "designer/panels/UConvertProp.h"
#include "designer/panels/ULineProp.h"
#include "designer/panels/UPdfProp.h"
#include "designer/panels/UPicProp.h"
#include "designer/panels/URectProp.h"
#include "designer/panels/UShapeGlyphs.h"

#include "automation/pickers/UContent.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "label/items/ULabelConvert.h"
#include "label/items/ULabelLine.h"
#include "label/items/ULabelRect.h"
#include "label/items/test_pic_kit.h"
#include "support/AppKit.h"
#include "support/WinKit.h"

#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using pickit::mm;

namespace {

using testkit::Choose;
using testkit::Entries;

// Docks the line, shape, inverted-block, picture and PDF panels on one stage. Selecting items
// brings forward the panel of the first item selected.
struct ShapePanels : ::testing::Test {
    ShapePanels()
    {
        line = new TFmLineProp;
        rect = new TFmRectProp;
        convert = new TFmConvertProp;
        pic = new TFmPicProp;
        pdf = new TFmPdfProp;
        TDesignPanels p;
        p.FmLine = line;
        p.FmRect = rect;
        p.FmConvert = convert;
        p.FmPic = pic;
        p.FmPdf = pdf;
        stage.Dock(p);
    }
    // The cast assumes the class name matches T; a mismatch is not caught.
    template <class T> T *Add(const char *cls) { return static_cast<T *>(stage.Add(cls)); }
    // A picture of a w x h pixel image, its box l, t, width, height in mm.
    TLabelPic *AddPicture(int w, int h, double widthMm, double heightMm)
    {
        auto *p = Add<TLabelPic>("TLabelPic");
        p->SetPicture(pickit::CornerImage(w, h));
        p->SetWidth(RoundHalfEven(widthMm * mm));
        p->SetHeight(RoundHalfEven(heightMm * mm));
        // The bitmap is rebuilt for the new box before selection, so the proportion tests start
        // from matching sizes.
        p->UpdateBits();
        stage.Select({p});
        return p;
    }
    // A language file of the data folder in place of the loaded one.
    void LoadLanguage(const QByteArray &sections)
    {
        // The file is truncated on each call, so only the sections of this call are in force after
        // loading.
        const QString path = app.DataPath() + QStringLiteral("test-language.txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The sections go inside a Language root with an XML header, which is the form LoadFile
        // reads.
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>\n" + sections + "</Language>\n");
        f.close();
        ASSERT_TRUE(GLang()->LoadFile(path));
        kit::UpdateAllForms();
    }

    testkit::ScopedApp app;
    testkit::TPanelStage stage;
    TFmLineProp *line;
    TFmRectProp *rect;
    TFmConvertProp *convert;
    TFmPicProp *pic;
    TFmPdfProp *pdf;
};

} // namespace

// ---- line and shape ----------------------------------------------------------------------------

TEST_F(ShapePanels, LineWidthAndPenStyleOnSelectedLinesAndShapes)
{
    auto *a = Add<TLabelLine>("TLabelLine");
    auto *b = Add<TLabelRect>("TLabelRect");
    // A locked item inside the selection: the fields below change the other two but never it.
    auto *locked = Add<TLabelLine>("TLabelLine");
    locked->SetIsLock(true);
    stage.Select({a, b, locked});
    // The first selected item is a line, so the line panel is in front.
    ASSERT_EQ(stage.Front(), line);
    EXPECT_EQ(line->txtLineWidth->text(), QStringLiteral("0.5"));

    // empty: no number, nothing changes and the field keeps what was typed
    testkit::TypeInto(line->txtLineWidth, "", Qt::Key_Return);
    EXPECT_EQ(a->LineWidth(), 5000);
    EXPECT_EQ(b->LineWidth(), 5000);
    EXPECT_EQ(line->txtLineWidth->text(), QString());
    // 0.3 mm becomes 3000 on the line and the shape but not on the locked line.
    testkit::TypeInto(line->txtLineWidth, "0.3", Qt::Key_Return);
    EXPECT_EQ(a->LineWidth(), 3000);
    EXPECT_EQ(b->LineWidth(), 3000);
    EXPECT_EQ(locked->LineWidth(), 5000);

    Choose(line->cmbPenStyle, 3);
    EXPECT_EQ(a->PenStyle(), 3);
    EXPECT_EQ(b->PenStyle(), 3);
    // The entry is found by its built-in text rather than a fixed index; it sits at index 6, which
    // is the value stored.
    Choose(line->cmbCapStart, Entries(line->cmbCapStart).indexOf(QStringLiteral("圆形锚点")));
    EXPECT_EQ(a->CapStart(), 6);
    EXPECT_EQ(locked->CapStart(), 0);
    Choose(line->cmbCapEnd, 8);
    Choose(line->cmbCapDash, 2);
    EXPECT_EQ(a->CapEnd(), 8);
    EXPECT_EQ(a->CapDash(), 2);

    // the shape panel's fields reach the lines too
    stage.Select({b, a});
    // The shape now comes first, so the shape panel is in front; its fields still reach the line
    // selected with it.
    ASSERT_EQ(stage.Front(), rect);
    EXPECT_EQ(rect->cmbPenStyle->currentIndex(), 3);
    testkit::TypeInto(rect->txtLineWidth, "1.25", Qt::Key_Return);
    EXPECT_EQ(a->LineWidth(), 12500);
    EXPECT_EQ(b->LineWidth(), 12500);
    Choose(rect->cmbPenStyle, 1);
    EXPECT_EQ(a->PenStyle(), 1);

    // the lists show the item's values when it is shown again
    stage.Select({a});
    EXPECT_EQ(line->cmbCapStart->currentIndex(), 6);
    EXPECT_EQ(line->cmbCapEnd->currentIndex(), 8);
    EXPECT_EQ(line->cmbCapDash->currentIndex(), 2);
    EXPECT_EQ(line->txtLineWidth->text(), QStringLiteral("1.25"));
}

TEST_F(ShapePanels, ShapeFields)
{
    auto *a = Add<TLabelRect>("TLabelRect");
    auto *b = Add<TLabelRect>("TLabelRect");
    b->SetIsFill(true);
    stage.Select({a, b});
    // The panel shows the fill of the first selected shape only; the unfilled one comes first
    // here.
    EXPECT_FALSE(rect->cbIsFill->isChecked());
    EXPECT_EQ(rect->txtRadius->text(), QStringLiteral("2"));
    // each shape shows its own fill; showing one changes neither
    stage.Select({b, a});
    EXPECT_TRUE(rect->cbIsFill->isChecked());
    EXPECT_FALSE(a->IsFill());
    stage.Select({a, b});
    EXPECT_FALSE(rect->cbIsFill->isChecked());
    EXPECT_TRUE(b->IsFill());

    // A click stores the new state on every selected shape.
    rect->cbIsFill->click();
    EXPECT_TRUE(a->IsFill());
    EXPECT_TRUE(b->IsFill());
    Choose(rect->cmbShape, rsEllipse);
    EXPECT_EQ(a->RectShape(), int(rsEllipse));
    EXPECT_EQ(b->RectShape(), int(rsEllipse));
    testkit::TypeInto(rect->txtRadius, "3.5", Qt::Key_Return);
    EXPECT_EQ(a->Radius(), 35000);
    // "-" is not a number, so the radius stays at 35000 (3.5 mm).
    testkit::TypeInto(rect->txtRadius, "-", Qt::Key_Return);
    EXPECT_EQ(a->Radius(), 35000) << "a lone minus sign is no number";

    // the lock rule
    a->SetIsLock(true);
    stage.Select({a});
    // An item lock disables its edit fields, millimetre position included. The dot field and the
    // lock box stay enabled, so the lock can be cleared from here.
    for (QWidget *w : std::initializer_list<QWidget *>{rect->txtLineWidth, rect->cmbPenStyle, rect->cmbShape,
                                                        rect->txtRadius, rect->cbIsFill, rect->txtTop})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(rect->txtTop1->isEnabled());
    EXPECT_TRUE(rect->Check_IsLock->isEnabled());
}

TEST_F(ShapePanels, LineLockRuleAndTheInvertedBlock)
{
    auto *l = Add<TLabelLine>("TLabelLine");
    // The document's lock, not the item's, disables the line fields here; the dot width field
    // still works.
    stage.Doc.SetIsLock(true);
    stage.Select({l});
    for (QWidget *w : std::initializer_list<QWidget *>{line->txtLineWidth, line->cmbPenStyle, line->cmbCapStart,
                                                        line->cmbCapEnd, line->cmbCapDash, line->txtWidth})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(line->txtWidth1->isEnabled());
    stage.Doc.SetIsLock(false);

    auto *c = Add<TLabelConvert>("TLabelConvert");
    stage.Select({c});
    ASSERT_EQ(stage.Front(), convert);
    testkit::TypeInto(convert->txtLeft, "12.5", Qt::Key_Return);
    EXPECT_EQ(c->Left(), 125000);
    // The inverted-block panel shows positions with two decimals, so 12.5 is shown back as
    // "12.50".
    EXPECT_EQ(convert->txtLeft->text(), QStringLiteral("12.50"));
}

TEST_F(ShapePanels, CapTextsOfTheLanguageFile)
{
    auto *l = Add<TLabelLine>("TLabelLine");
    l->SetCapStart(7);
    stage.Select({l});
    // Before any language file, the list holds the built-in cap texts.
    EXPECT_EQ(Entries(line->cmbCapStart), TFmLineProp::CapItems());

    // English: the file's nine and three texts
    GSet()->Language = QStringLiteral("ENGLISH");
    GLang()->SetLanguage(GSet()->Language);
    kit::UpdateAllForms();
    EXPECT_EQ(line->cmbCapStart->itemText(6), QStringLiteral("Round anchor"));
    EXPECT_EQ(line->cmbCapEnd->itemText(8), QStringLiteral("Arrow anchor"));
    EXPECT_EQ(Entries(line->cmbCapDash), QStringList({"None", "Round", "Triangle"}));
    // The item's cap value 7 stays selected when the list texts are replaced.
    EXPECT_EQ(line->cmbCapStart->currentIndex(), 7);
    EXPECT_EQ(line->lab5->text(), QStringLiteral("Line width (mm)"));

    // a file with too few entries: the missing ones keep their built-in
    // texts and the language switch goes on to the panels after this one
    LoadLanguage("<PropertyLine><Label_LineWidth>LW</Label_LineWidth>"
                 "<CapStartItem>a</CapStartItem><CapStartItem>b</CapStartItem>"
                 "<CapDashItem>x</CapDashItem></PropertyLine>\n"
                 "<PropertyShape><IsFill>Fill it</IsFill></PropertyShape>\n"
                 "<PropertyImage><Convert>Mono</Convert></PropertyImage>\n");
    // The two cap items replace the first two texts of both the start and the end list. The one
    // dash item replaces the first dash text; the rest keep their built-in texts.
    QStringList caps = TFmLineProp::CapItems();
    caps[0] = QStringLiteral("a");
    caps[1] = QStringLiteral("b");
    EXPECT_EQ(Entries(line->cmbCapStart), caps);
    EXPECT_EQ(Entries(line->cmbCapEnd), caps);
    EXPECT_EQ(Entries(line->cmbCapDash), QStringList({"x", "圆形", "三角形"}));
    EXPECT_EQ(line->cmbCapStart->currentIndex(), 7);
    EXPECT_EQ(line->lab5->text(), QStringLiteral("LW"));
    // The line section has no key for the pen style label, so it keeps its built-in caption.
    EXPECT_EQ(line->labPenStyle->text(), QStringLiteral("线型"));
    // The shape and image sections come after the short line section and are still applied.
    EXPECT_EQ(rect->cbIsFill->text(), QStringLiteral("Fill it"));
    EXPECT_EQ(pic->ckIsBlack->text(), QStringLiteral("Mono"));
    EXPECT_EQ(pdf->ckIsBlack->text(), QStringLiteral("Mono"));
    // an entry more than the list has is not added
    LoadLanguage("<PropertyLine>" + QByteArray().append(QByteArray("<CapDashItem>y</CapDashItem>").repeated(5)) +
                 "</PropertyLine>\n");
    EXPECT_EQ(line->cmbCapDash->count(), 3);
    EXPECT_EQ(line->cmbCapStart->count(), 9);
}

TEST(ShapeGlyphs, EveryEntryHasAPicture)
{
    // Indices 0..4 are the pen styles, 0..8 the caps drawn with and without the flag, 0..2 the
    // dash caps and shapes, matching the sheet below.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(PenStyleGlyph(i).pixmap(kPenGlyphSize).toImage().isNull());
    // the entries differ from one another
    const QImage solid = PenStyleGlyph(0).pixmap(kPenGlyphSize).toImage();
    EXPECT_NE(solid, PenStyleGlyph(1).pixmap(kPenGlyphSize).toImage());
    EXPECT_NE(LineCapGlyph(0, false).pixmap(kCapGlyphSize).toImage(),
              LineCapGlyph(8, false).pixmap(kCapGlyphSize).toImage());
    EXPECT_NE(LineCapGlyph(8, false).pixmap(kCapGlyphSize).toImage(),
              LineCapGlyph(8, true).pixmap(kCapGlyphSize).toImage());
    EXPECT_NE(DashCapGlyph(0).pixmap(kCapGlyphSize).toImage(), DashCapGlyph(1).pixmap(kCapGlyphSize).toImage());
    EXPECT_NE(RectShapeGlyph(0).pixmap(kShapeGlyphSize).toImage(),
              RectShapeGlyph(2).pixmap(kShapeGlyphSize).toImage());
    // BARLABEL_PANEL_SHOTS=<folder>: every glyph on one sheet, to look at
    const QString shots = qEnvironmentVariable("BARLABEL_PANEL_SHOTS");
    // Only when the variable names a folder is a 440 x 270 sheet drawn, one row of 30 pixels per
    // index and one column per glyph kind, and saved as glyphs.png.
    if (!shots.isEmpty()) {
        QImage sheet(4 * 110, 9 * 30, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < 9; ++i) {
            if (i < 5)
                p.drawPixmap(4, 4 + 30 * i, PenStyleGlyph(i).pixmap(kPenGlyphSize));
            p.drawPixmap(114, 4 + 30 * i, LineCapGlyph(i, false).pixmap(kCapGlyphSize));
            p.drawPixmap(164, 4 + 30 * i, LineCapGlyph(i, true).pixmap(kCapGlyphSize));
            if (i < 3) {
                p.drawPixmap(224, 4 + 30 * i, DashCapGlyph(i).pixmap(kCapGlyphSize));
                p.drawPixmap(334, 4 + 30 * i, RectShapeGlyph(i).pixmap(kShapeGlyphSize));
            }
        }
        p.end();
        sheet.save(QDir(shots).filePath(QStringLiteral("glyphs.png")));
    }
}

// ---- picture -----------------------------------------------------------------------------------

TEST_F(ShapePanels, ProportionButtonsOfAPicture)
{
    TLabelPic *p = AddPicture(400, 200, 40, 20);
    ASSERT_EQ(stage.Front(), pic);
    // The box is made 40 x 30 mm, away from the 2:1 image.
    p->SetHeight(30 * mm);
    stage.Select({p});
    // bt2 sets the height from the width and the image ratio: 40 mm / 2 = 20 mm, and the bitmap is
    // rebuilt to match.
    pic->bt2->click();
    EXPECT_EQ(p->Height(), 20 * mm);
    EXPECT_EQ(pic->txtHeight->text(), QStringLiteral("20.00"));
    EXPECT_EQ(p->bits().Height, 20 * mm) << "the bitmap follows";

    TLabelPic *q = AddPicture(400, 200, 40, 30);
    stage.Select({q, p});
    // bt1 sets the width from the height: 30 mm x 2 = 60 mm. It applies only to q, the item the
    // panel shows, so p keeps 40 mm.
    pic->bt1->click();
    EXPECT_EQ(q->Width(), 60 * mm);
    EXPECT_EQ(p->Width(), 40 * mm) << "the shown item alone";
    EXPECT_EQ(pic->txtWidth->text(), QStringLiteral("60.00"));
}

TEST_F(ShapePanels, QuarterTurnsAndALockedPicture)
{
    TLabelPic *p = AddPicture(400, 200, 40, 20);
    // bt3 sets angle 3 and swaps the box, 40 x 20 becoming 20 x 40.
    pic->bt3->click();
    EXPECT_EQ(p->Angle(), 3);
    EXPECT_EQ(p->Width(), 20 * mm);
    EXPECT_EQ(p->Height(), 40 * mm);
    EXPECT_EQ(pic->txtWidth->text(), QStringLiteral("20.00"));
    // Two clicks of bt4 step the angle from 3 through 2 to 1.
    pic->bt4->click();
    pic->bt4->click();
    EXPECT_EQ(p->Angle(), 1);

    // the shown picture locked: the buttons stay, it is not turned, the others are
    TLabelPic *other = AddPicture(400, 200, 40, 20);
    p->SetIsLock(true);
    // With the locked picture shown, the turn, mono and parameter controls stay enabled. A turn or
    // mono click changes only the unlocked picture.
    stage.Select({p, other});
    EXPECT_TRUE(pic->bt3->isEnabled());
    EXPECT_TRUE(pic->bt4->isEnabled());
    EXPECT_TRUE(pic->ckIsBlack->isEnabled());
    EXPECT_TRUE(pic->ButtonSelectPara->isEnabled());
    EXPECT_FALSE(pic->bt1->isEnabled());
    EXPECT_FALSE(pic->bt2->isEnabled());
    EXPECT_FALSE(pic->ckIsJustShow->isEnabled());
    pic->bt3->click();
    EXPECT_EQ(p->Angle(), 1);
    EXPECT_EQ(p->Width(), 20 * mm);
    EXPECT_EQ(other->Angle(), 3);
    pic->ckIsBlack->click();
    EXPECT_FALSE(p->IsBlack());
    EXPECT_TRUE(other->IsBlack());

    p->SetIsLock(false);
    stage.Select({p, other});
    // With both unlocked, the click reaches both pictures, and the panel shows the other's stored
    // state once it is selected.
    pic->ckIsJustShow->click();
    EXPECT_TRUE(p->IsJustShow());
    EXPECT_TRUE(other->IsJustShow());
    stage.Select({other});
    EXPECT_TRUE(pic->ckIsBlack->isChecked());
    EXPECT_TRUE(pic->ckIsJustShow->isChecked());
}

TEST_F(ShapePanels, PathTemplateThroughTheContentEditor)
{
    TLabelPic *p = AddPicture(40, 20, 40, 20);
    p->SetPathPara(QStringLiteral("/pics/old.png"));
    stage.Select({p});
    EXPECT_EQ(pic->txtPathPara->text(), QStringLiteral("/pics/old.png"));
    // The field is read-only; the template changes only through the content editor.
    EXPECT_TRUE(pic->txtPathPara->isReadOnly());

    // Cancel leaves template and panel as they were
    {
        testkit::ScopedDialogs cancel([](QDialog &d) {
            auto &editor = dynamic_cast<TFmContent &>(d);
            // The editor opens on the raw template text, not on a computed value.
            EXPECT_EQ(editor.MemoText(), QStringLiteral("/pics/old.png")) << "the template, not its value";
            editor.txtText->setPlainText(QStringLiteral("/pics/typed.png"));
            return int(QDialog::Rejected);
        });
        pic->ButtonSelectPara->click();
        EXPECT_EQ(cancel.Shown, QStringList{"TFmContent"});
    }
    EXPECT_EQ(p->PathPara(), QStringLiteral("/pics/old.png"));
    EXPECT_EQ(pic->txtPathPara->text(), QStringLiteral("/pics/old.png"));

    // OK stores it, with an undo point, and the panel shows it
    const int undoBefore = stage.Doc.listPos;
    {
        testkit::ScopedDialogs ok([](QDialog &d) {
            auto &editor = dynamic_cast<TFmContent &>(d);
            editor.txtText->setPlainText(QStringLiteral("/pics/[#(Name)#].png"));
            // btOKClick sets the dialog's result, and the stub returns it, as the real dialog
            // would.
            editor.btOKClick();
            return d.result();
        });
        pic->ButtonSelectPara->click();
    }
    EXPECT_EQ(p->PathPara(), QStringLiteral("/pics/[#(Name)#].png"));
    EXPECT_EQ(pic->txtPathPara->text(), QStringLiteral("/pics/[#(Name)#].png"));
    EXPECT_EQ(stage.Doc.listPos, undoBefore + 1);

    // a lock does not stop the editor
    p->SetIsLock(true);
    stage.Select({p});
    // The editor button is not shut by an item lock.
    EXPECT_TRUE(pic->ButtonSelectPara->isEnabled());
}

// ---- PDF page ----------------------------------------------------------------------------------

TEST_F(ShapePanels, TheLabelFittedToAnA4PageIsOneUndoStep)
{
    QTemporaryDir dir;
    const QString a4 = dir.filePath(QStringLiteral("a4.pdf"));
    // A 210 x 297 mm one-page PDF with nothing drawn on it.
    pickit::WriteFile(a4, pickit::MakePdf(210, 297, [](QPainter &, QSizeF) {}));
    auto *d = Add<TLabelPdf>("TLabelPdf");
    d->LoadImageFromFile(a4);
    d->OffsetTo(5 * mm, 6 * mm);
    // This state is recorded so the fit below is undone back to the 5, 6 mm offset and the old
    // page size.
    stage.Doc.SaveCurState();
    stage.Select({d});
    ASSERT_EQ(stage.Front(), pdf);
    // The surface is sized before its size is recorded, so the comparison after undo starts from
    // the laid-out size.
    stage.Surface().UpdateSize(); // as the main window does for every label it shows
    const QSize surfaceBefore = stage.Surface().size();
    const TLabelPrint::TPageSize before = stage.Doc.PageSizeNow();

    // The item moves to 0, 0 and takes the page size read from the PDF, 2099028 x 2970389 units.
    // The label and paper take the same size.
    pdf->ButtonFull->click();
    EXPECT_EQ(d->Left(), 0);
    EXPECT_EQ(d->Top(), 0);
    EXPECT_EQ(d->Width(), 2099028);
    EXPECT_EQ(d->Height(), 2970389);
    EXPECT_EQ(stage.Doc.PaperWidth(), 2099028);
    EXPECT_EQ(stage.Doc.Width(), 2099028);
    EXPECT_EQ(stage.Doc.PaperHeight(), 2970389);
    EXPECT_EQ(stage.Doc.Height(), 2970389);
    EXPECT_EQ(pdf->txtWidth->text(), QStringLiteral("209.90"));
    EXPECT_EQ(pdf->txtLeft->text(), QStringLiteral("0.00"));
    // the surface takes the label's new size
    const double k = stage.Surface().PixelsPerMm();
    // The surface width is the label width plus 50 mm, times pixels per mm, rounded half-even.
    EXPECT_EQ(stage.Surface().width(), RoundHalfEvenInt((209.9028 + 50) * k));
    EXPECT_GT(stage.Surface().height(), surfaceBefore.height());

    // one undo (Ctrl+Z on the surface) gives the item and the label back,
    // one redo (Ctrl+R) fits again; the surface follows both
    stage.Surface().setFocus();
    // One Ctrl+Z restores the item's place and its 10 mm width, the label's page size and the
    // surface size together.
    QTest::keyClick(&stage.Surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d->Left(), 5 * mm);
    EXPECT_EQ(d->Width(), 10 * mm);
    EXPECT_EQ(stage.Doc.PageSizeNow(), before);
    EXPECT_EQ(stage.Surface().size(), surfaceBefore);
    EXPECT_EQ(pdf->txtLeft->text(), QStringLiteral("5.00"));
    // Ctrl+R redoes the whole fit in one step.
    QTest::keyClick(&stage.Surface(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(d->Width(), 2099028);
    EXPECT_EQ(stage.Doc.PaperHeight(), 2970389);
    EXPECT_EQ(stage.Surface().width(), RoundHalfEvenInt((209.9028 + 50) * k));
}

TEST_F(ShapePanels, ResetSizeGivesTheItemThePageSizeOnly)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("p.pdf"));
    pickit::WriteFile(page, pickit::CornerPdf(40, 20));
    auto *d = Add<TLabelPdf>("TLabelPdf");
    d->LoadImageFromFile(page);
    d->OffsetTo(7 * mm, 8 * mm);
    stage.Select({d});
    const TLabelPrint::TPageSize label = stage.Doc.PageSizeNow();
    Length pageW = 0, pageH = 0;
    ASSERT_TRUE(d->PageSize(pageW, pageH));
    // 113 points come out as 398639 units, shown as "39.86".
    EXPECT_EQ(pageW, 398639) << "113 points";
    // ResetSize changes only the item's size; its 7 mm position and the label's page size stay.
    pdf->ButtonResetSize->click();
    EXPECT_EQ(d->Left(), 7 * mm);
    EXPECT_EQ(d->Width(), pageW);
    EXPECT_EQ(d->Height(), pageH);
    EXPECT_EQ(stage.Doc.PageSizeNow(), label);
    // the size fields show the page's size
    EXPECT_EQ(pdf->txtWidth->text(), QStringLiteral("39.86"));
    EXPECT_EQ(pdf->txtHeight->text(), PanelMm2(pageH));

    // the proportions of the page
    d->SetHeight(30 * mm);
    stage.Select({d});
    // bt1 sets the width from the height and the page's aspect ratio, rounded half-even.
    pdf->bt1->click();
    EXPECT_EQ(d->Width(), RoundHalfEven(30 * mm * d->AspectRatio()));
    EXPECT_EQ(pdf->txtWidth->text(), PanelMm2(d->Width()));

    // a PDF item without a page: the buttons change nothing
    auto *empty = Add<TLabelPdf>("TLabelPdf");
    stage.Select({empty});
    // An item with no loaded page: neither page button changes its 10 mm width or the label, and
    // no undo step is added.
    const int undo = stage.Doc.listPos;
    pdf->ButtonFull->click();
    pdf->ButtonResetSize->click();
    EXPECT_EQ(empty->Width(), 10 * mm);
    EXPECT_EQ(stage.Doc.PageSizeNow(), label);
    EXPECT_EQ(stage.Doc.listPos, undo);

    // locked: the page buttons are shut, the turns stay
    d->SetIsLock(true);
    stage.Select({d});
    for (QWidget *w : std::initializer_list<QWidget *>{pdf->ButtonFull, pdf->ButtonResetSize, pdf->bt1, pdf->bt2,
                                                        pdf->ckIsJustShow})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{pdf->bt3, pdf->bt4, pdf->ckIsBlack, pdf->ButtonSelectPara})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(ShapePanels, ImageCaptionsOfTheLanguageSection)
{
    TLabelPic *p = AddPicture(40, 20, 40, 20);
    stage.Select({p});
    // The Chinese built-in caption uses full-width brackets.
    EXPECT_EQ(pic->ckIsJustShow->text(), QStringLiteral("作为背景（不打印）"));
    GSet()->Language = QStringLiteral("ENGLISH");
    GLang()->SetLanguage(GSet()->Language);
    kit::UpdateAllForms();
    EXPECT_EQ(pic->bt4->text(), QStringLiteral("Rotate left"));
    EXPECT_EQ(pdf->bt3->text(), QStringLiteral("Rotate right"));
    EXPECT_EQ(pic->GroupBoxPathPara->title(), QStringLiteral("File path template"));
    EXPECT_EQ(convert->grp1->title(), QStringLiteral("Position and size"));
    EXPECT_EQ(pdf->ButtonFull->toolTip(), QStringLiteral("Label to the size of the PDF page"));
    EXPECT_EQ(pic->bt2->toolTip(), QStringLiteral("Height to the picture's proportions"));
    // a section without the key: the key's default, with ASCII brackets
    LoadLanguage("<PropertyImage><Convert>x</Convert></PropertyImage>\n");
    EXPECT_EQ(pic->ckIsJustShow->text(), QStringLiteral("作为背景(不打印)"));
}
