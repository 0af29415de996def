// The print preview: pages, paging, zoom steps and presets, the fit.
#include "designer/UPreview.h"
#include "label/print/UHelperPrint.h"
#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "support/AppKit.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrinter::SetPdfOptions(app.DataPath() + QStringLiteral("PDF"), 203);
        Printer().SelectPrinter(kPdfPrinterName);
        doc.SetIsDefPrinter(false);
        doc.SetPrinterName(kPdfPrinterName);
        doc.SetPaperWidth(100 * kLengthPerMm);
        doc.SetPaperHeight(60 * kLengthPerMm);
        doc.SetWidth(45 * kLengthPerMm);
        doc.SetHeight(25 * kLengthPerMm);
        doc.SetColumnCount(2);
        doc.SetRowCount(2);
        auto text = std::make_unique<TLabelText>(&doc);
        text->SetText(QStringLiteral("[#<PageIdx>#]"));
        doc.AddItem(std::move(text));
    }

    testkit::ScopedApp app;
    TLabelPrint doc;
};

} // namespace

TEST_F(Preview, PagesAndPaging)
{
    TFmPreview w;
    w.SetLabel(&doc, 2, 5);
    w.resize(726, 420);
    w.show();
    EXPECT_EQ(w.PageCnt(), 3);
    EXPECT_EQ(w.PageLabel()->text(), QStringLiteral("1/3"));
    EXPECT_FALSE(w.Action(QStringLiteral("Action_Prev"))->isEnabled());
    w.Action(QStringLiteral("Action_Next"))->trigger();
    w.Action(QStringLiteral("Action_Next"))->trigger();
    EXPECT_EQ(w.PageLabel()->text(), QStringLiteral("3/3"));
    EXPECT_FALSE(w.Action(QStringLiteral("Action_Next"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("Action_Prev"))->isEnabled());
    // The picture is the paper at the printer's dots.
    const QPixmap page = w.Image()->pixmap();
    EXPECT_EQ(page.size(), QSize(799, 480));
}

TEST_F(Preview, ZoomStepsPresetsAndTheFit)
{
    TFmPreview w;
    w.SetLabel(&doc, 1, 1);
    w.resize(726, 420);
    w.show();
    EXPECT_FALSE(w.Action(QStringLiteral("Action_Next"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("Action_Prev"))->isEnabled());
    EXPECT_TRUE(w.AutoScale());
    struct Step {
        int from;
        const char *action;
        int to;
    };
    const Step steps[] = {{190, "Action_Large", 200}, {200, "Action_Large", 220}, {100, "Action_Small", 90},
                          {90, "Action_Large", 100},  {110, "Action_Small", 100}, {106, "Action_Small", 100},
                          {20, "Action_Small", 20},   {500, "Action_Large", 400}, {400, "Action_Large", 400}};
    for (const Step &s : steps) {
        w.SetPreset(s.from);
        w.Action(QString::fromLatin1(s.action))->trigger();
        EXPECT_EQ(w.Scale(), s.to) << s.from << " " << s.action;
    }
    EXPECT_EQ(w.ScaleLabel()->text(), QStringLiteral("400%"));
    // A preset survives a resize; the automatic zoom follows it.
    w.Action(QStringLiteral("Action_150"))->trigger();
    w.resize(900, 600);
    QTest::qWait(1);
    EXPECT_EQ(w.Scale(), 150);
    w.Action(QStringLiteral("Action_Auto"))->trigger();
    const int fitted = w.Scale();
    w.resize(400, 300);
    QTest::qWait(1);
    EXPECT_LT(w.Scale(), fitted);
    // However small, the scale stays positive.
    w.resize(30, 30);
    QTest::qWait(1);
    EXPECT_GE(w.Scale(), 1);
}

TEST_F(Preview, ZeroRowsAndColumnsCountAsOne)
{
    doc.SetColumnCount(0);
    doc.SetRowCount(0);
    TFmPreview w;
    w.SetLabel(&doc, 1, 0);
    w.show();
    EXPECT_EQ(w.PageCnt(), 1);
    EXPECT_EQ(w.PageLabel()->text(), QStringLiteral("1/1"));
}

TEST_F(Preview, TheMiddleButtonSwitchesTheWheel)
{
    TFmPreview w;
    w.SetLabel(&doc, 1, 1);
    w.show();
    EXPECT_EQ(w.WheelMode(), 1);
    QTest::mouseClick(w.Image(), Qt::MiddleButton);
    EXPECT_EQ(w.WheelMode(), 0);
    EXPECT_EQ(w.Image()->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(Preview, ClosingWithoutPrintingKeepsTheProgramsPrinter)
{
    Printer().SelectDefault();
    const QString before = Printer().PrinterName();
    {
        TFmPreview w;
        w.SetLabel(&doc, 1, 1);
        w.show();
    }
    EXPECT_EQ(Printer().PrinterName(), before);
}
