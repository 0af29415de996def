#pragma once
// The ruled table: up to four border lines and the lines between rows and
// columns. Row heights and column widths are kept as texts of millimetres
// joined by ",", and the item's box follows their sums.
//
// List texts: the lists this item writes always use "." inside a value and
// "," between values, whatever the user's decimal separator, so they read
// back the same everywhere. A list that holds ";" is split at ";" (so a user
// with a decimal comma can type "12,5;7,5"); any other list is split at ",".
// Each value is read with the user's decimal separator, and failing that with
// "." or "," as the decimal separator.

#include "label/items/ULabelShapeUtil.h"

#include <QString>
#include <QStringList>
#include <vector>

// The most rows or columns a count setter makes.
constexpr int kMaxGridLines = 1000;

// The values of a list text; EConvertError names the first value that is no number.
std::vector<Length> ReadGridList(const QString &list);
// The text of one value in a list this item writes ("12.5", "6.6667").
QString GridListValueText(Length v);

class TLabelGrid : public TLabelShapeBase {
public:
    explicit TLabelGrid(TLabelPrint *_Owner);
    const char *ClassName() const override { return "TLabelGrid"; }

    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    // Rescale the column widths to the width, the row heights to the height.
    void WidthChange() override;
    void HeightChange() override;
    void Save2Node(pugi::xml_node node) const override;
    void Load4Node(const pugi::xml_node &node) override;
    void SizeSetByPanel(bool width) override;

    // Prints at the label rotation Angle with dx printer dots per millimetre
    // for every coordinate and width.
    void Print_com(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int Angle) override;

    // The list setters keep the counts and the box: the count is the number of
    // values and the height (width) their sum. A text without any value gives
    // one row (column) of the present height (width); a value that is no
    // number raises EConvertError and changes nothing.
    void SetRowHeights(const QString &Value);
    void SetColumnWidths(const QString &Value);
    // Pads with copies of the last value or cuts from the end; counts below 1
    // become 1, counts above kMaxGridLines become kMaxGridLines.
    void SetRowCnt(int Value);
    void SetColumnCnt(int Value);
    // Every row (column) becomes the height (width) divided by the count,
    // rounded to a Length unit; the box stays.
    void EqualRows();
    void EqualCols();

    Length LineWidthBorder() const { return FLineWidthBorder; }
    void SetLineWidthBorder(Length v) { FLineWidthBorder = v; }
    Length LineWidthInner() const { return FLineWidthInner; }
    void SetLineWidthInner(Length v) { FLineWidthInner = v; }
    int RowCnt() const { return FRowCnt; }
    int ColumnCnt() const { return FColumnCnt; }
    const QString &RowHeights() const { return FRowHeights; }
    const QString &ColumnWidths() const { return FColumnWidths; }
    bool HasTopLine() const { return FHasTopLine; }
    void SetHasTopLine(bool v) { FHasTopLine = v; }
    bool HasLeftLine() const { return FHasLeftLine; }
    void SetHasLeftLine(bool v) { FHasLeftLine = v; }
    bool HasRightLine() const { return FHasRightLine; }
    void SetHasRightLine(bool v) { FHasRightLine = v; }
    bool HasBottomLine() const { return FHasBottomLine; }
    void SetHasBottomLine(bool v) { FHasBottomLine = v; }

private:
    // One of the two lists with its count and the side of the box it sizes.
    struct TAxis {
        QString &list;
        int &count;
        bool rows;
    };
    TAxis Rows() { return {FRowHeights, FRowCnt, true}; }
    TAxis Cols() { return {FColumnWidths, FColumnCnt, false}; }
    Length Extent(const TAxis &a) const { return a.rows ? Height() : Width(); }
    void SetList(TAxis a, const QString &Value);
    void SetCount(TAxis a, int Value);
    void Rescale(TAxis a);
    void Equalise(TAxis a);
    void DrawLines(QPainter *Canvas, Length xOff, Length yOff, double k, int rot) const;

    Length FLineWidthBorder = 5000;
    int FColumnCnt = 3;
    QString FRowHeights = QStringLiteral("10,10,10");
    Length FLineWidthInner = 2000;
    QString FColumnWidths = QStringLiteral("10,10,10");
    int FRowCnt = 3;
    bool FHasBottomLine = true;
    bool FHasTopLine = true;
    bool FHasLeftLine = true;
    bool FHasRightLine = true;
};
