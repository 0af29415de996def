#pragma once
// Text items printed and looked at on the page: where an item's text lands,
// upright, and where its characters start.

#include "label/document/ULabelPrint.h"
#include "label/items/ULabelText.h"
#include "label/items/UShowText_app.h"

#include <QFontMetricsF>
#include <QImage>
#include <vector>

#include "label/items/test_bar1d_kit.h"

namespace printedtext
{
using barkit::Dark;
using barkit::mm;

// A text item of its own font in a box at (left, top); sized to its content
// unless a width is given.
inline TLabelText *AddText(TLabelPrint &doc, const char *text, const char *font, double heightMm, double spaceMm,
                           double leftMm, double topMm, double widthMm = 0)
{
    auto *t = static_cast<TLabelText *>(doc.AddItem(std::make_unique<TLabelText>(&doc)));
    t->SetFontName(QString::fromUtf8(font));
    t->SetFontHeight(Length(heightMm * mm));
    t->SetCharSpace(Length(spaceMm * mm));
    t->SetText(QString::fromUtf8(text));
    t->OffsetTo(Length(leftMm * mm), Length(topMm * mm));
    if (widthMm > 0) {
        t->SetAutoWidth(false);
        t->SetAutoHeight(false);
        barkit::SetBox(*t, Length(leftMm * mm), Length(topMm * mm), Length((leftMm + widthMm) * mm),
                       Length((topMm + heightMm * 1.6) * mm));
    } else {
        t->ChangeSizeByFontSize();
    }
    return t;
}

// What an item lays out when printed at dpi and label rotation angle: its
// box on the paper, its font in dots and the direction of its text there.
struct TPrinted {
    TIntRect Box;
    TShowTextFont Font;
    int Direction = 0;
};
inline TPrinted Printed(const TLabelPrint &doc, const TLabelText &t, int dpi, int angle)
{
    const TIntRect box = barkit::BoxOnPaper(doc, t, dpi, angle);
    const int direction = AddQuarterTurns(t.CharFace(), angle);
    const TLabelText::TLayout l = t.LayoutInRect(box, dpi / 25.4, direction);
    return {l.Measure.Box, l.Font, direction};
}

// The printed box cut from the page and turned upright.
inline QImage Upright(const QImage &page, const TPrinted &p)
{
    return testkit::TurnQuarters(
        page.copy(QRect(int(p.Box.Left), int(p.Box.Top), int(p.Box.Width()), int(p.Box.Height()))), p.Direction);
}

// The columns of a picture that hold a dark dot.
inline std::vector<bool> InkColumns(const QImage &img)
{
    std::vector<bool> ink(size_t(std::max(0, img.width())), false);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Dark(img, x, y))
                ink[size_t(x)] = true;
    return ink;
}

// Where each stem of a line of H's starts, across the upright text a
// quarter of the way down its ink: two stems an H.
inline std::vector<int> StemStarts(const QImage &text)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (Dark(text, x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    std::vector<int> starts;
    if (top < 0)
        return starts;
    const int row = top + (bottom - top) / 4;
    for (int x = 0; x < text.width(); ++x)
        if (Dark(text, x, row) && (x == 0 || !Dark(text, x - 1, row)))
            starts.push_back(x);
    return starts;
}

// The designed pitch of a line of H's in a printed font: the advance of an H
// with its letter spacing, in dots.
inline double PitchOfH(const TShowTextFont &font)
{
    return QFontMetricsF(ShowTextQFont(font, 0, true)).horizontalAdvance(QStringLiteral("H"));
}

} // namespace printedtext
