#pragma once
// A plain item class for document tests: a filled box drawn at the label's
// resolution, standing in for one of the item classes (element name and name
// prefix of that class) while the test runs.

#include "label/items/ULabelItem.h"
#include "label/items/ULabelItemFactory.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformErrors.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace testkit {

class TBoxItem : public TLabelItem {
public:
    using TLabelItem::TLabelItem;
    const char *ClassName() const override { return "TLabelRect"; }
    void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected) override;
    std::unique_ptr<TLabelItem> Copy() const override;
    // Printed as a filled box at its place on the page, turned with the label.
    void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;
    void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy) override;

private:
    void PrintTurned(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy, int angle);
};

// Puts TBoxItem in the place of "TLabelRect" in the item class table for the
// lifetime of the object.
class ScopedBoxItems {
public:
    ScopedBoxItems();
    ~ScopedBoxItems();

private:
    TLabelItemFactory FOld;
};

// Lays the label out as rows and columns of labels of w x h mm with 2 mm
// margins and gaps on a paper just large enough, printed on the "PDF" printer.
void SetSheet(TLabelPrint &doc, int wMm, int hMm, int columns, int rows);

// Adds a box of the given size to the document (named and placed by it).
TLabelItem *AddBox(TLabelPrint &doc, double wMm, double hMm);

// The pages of a PDF file rendered on white at dpi; none when it cannot be read.
std::vector<QImage> PdfPages(const QString &file, int dpi);

// Some rows of a table in an order of their own, as the data window's filter
// and sort show them; moving here moves the table. It reads a row only by
// moving to it, as a cursor without a row reader of its own does.
class TShownRows final : public TDataCursor {
public:
    TShownRows(TDataTable &t, std::vector<int> rows) : FTable(t), FRows(std::move(rows)) {}
    int FieldCount() const override { return FTable.FieldCount(); }
    const TDataFieldDef &Field(int index) const override { return FTable.Field(index); }
    int Count() const override { return int(FRows.size()); }
    int Current() const override
    {
        const auto it = std::find(FRows.begin(), FRows.end(), FTable.Current());
        return it == FRows.end() ? -1 : int(it - FRows.begin());
    }
    bool Eof() const override { return FEof; }
    void First() override { MoveTo(0); }
    void Next() override
    {
        FEof = Current() + 1 >= Count();
        if (!FEof)
            MoveTo(Current() + 1);
    }
    void MoveTo(int row) override
    {
        FEof = false;
        FTable.MoveTo(FRows.at(size_t(std::clamp(row, 0, Count() - 1))));
    }
    TDataValue Value(int field) const override { return FTable.Value(field); }
    TDataValue ValueAt(int row, int field) const override
    {
        if (row < 0 || row >= Count())
            throw EDatabaseError(QStringLiteral("Row %1 out of range").arg(row));
        return FTable.Value(FRows[size_t(row)], field);
    }
    void SetCurrentValues(const QList<std::pair<QString, TDataValue>> &values) override { FTable.SetCurrentValues(values); }

protected:
    int FindRow(int, const TDataValue &) const override { return -1; }

private:
    TDataTable &FTable;
    std::vector<int> FRows;
    bool FEof = false;
};

} // namespace testkit
