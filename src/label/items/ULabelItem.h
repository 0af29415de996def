#pragma once
// The base of everything that stands on a label, and the geometry routines the
// items share: quarter turns inside a label, the rotated font description, the
// pixel word-wrap and the selection marks.

#include "platform/PlatformFonts.h"
#include "platform/PlatformUnits.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>
#include <pugixml.hpp>

class QPainter;
class TLabelPrint;

// What a resolution of a text looked up, so the next resolution of the same
// text can tell whether its value is still what it was: each placeholder's
// kind and inner text once, with the value it had. Lookups made while
// evaluating another lookup are covered by that one's value.
struct TValueLookup {
    QChar Mark;
    QString Inner;
    QString Value;
};
struct TValueMemo {
    QString Text;
    bool GS1 = false;
    bool Valid = false;
    QString Value;
    std::vector<TValueLookup> Lookups;
};

// Integer rectangle with exclusive right and bottom edges, as device
// rectangles are given.
struct TIntRect {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int64_t Width() const { return Right - Left; }
    int64_t Height() const { return Bottom - Top; }
    // The same rectangle with its left edge left of its right and its top
    // above its bottom.
    TIntRect Ordered() const
    {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
    }
    bool operator==(const TIntRect &) const = default;
};

struct TIntPoint {
    int64_t X = 0, Y = 0;
    bool operator==(const TIntPoint &) const = default;
};

// Floating-point rectangle (millimetres in ItemRect).
struct TFloatRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TFloatRect &) const = default;
};

class TLabelItem {
public:
    explicit TLabelItem(TLabelPrint *_Owner);
    virtual ~TLabelItem();
    TLabelItem(const TLabelItem &) = delete;
    TLabelItem &operator=(const TLabelItem &) = delete;

    // The element name of the item's class in label files.
    virtual const char *ClassName() const { return "TLabelItem"; }

    // Virtual operations, in the order of the item protocol.
    virtual void DrawSelf(QPainter *Canvas, Length xOff, Length yOff, double zoom, bool IsDrawSelected);
    virtual void PrintSelf(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy);
    virtual void PrintSelf90(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy);
    virtual void PrintSelf180(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy);
    virtual void PrintSelf270(QPainter *Canvas, Length xOff, Length yOff, double dx, double dy);
    // A copy of the item's own class, 5 mm right of and below it.
    virtual std::unique_ptr<TLabelItem> Copy() const;
    virtual void StartMoving(Length X, Length Y);
    virtual bool IsMatch(Length X, Length Y) const;
    virtual void WidthChange();
    virtual void HeightChange();
    virtual void StartSizing(Length X, Length Y);
    virtual void StopSizing();
    virtual void SizingRight_d(Length X, Length Y);
    virtual void SizingBottom_d(Length X, Length Y);
    virtual void SizingRightFont_d(Length X, Length Y);
    virtual void SizingBottomFont_d(Length X, Length Y);
    virtual void Save2Node(pugi::xml_node node) const;
    virtual void Load4Node(const pugi::xml_node &node);
    // What an undo point keeps of the item: as Save2Node, though a value may
    // be in another form that Load4Node reads as the same (a picture as it
    // was read, not compressed again), and a long value may be left out of
    // the element and kept apart in `kept` as the item holds it (a text
    // item's text: shared, not written again line by line).
    // PutKeptInNode writes it back into such an element before Load4Node
    // reads it.
    virtual void SaveState2Node(pugi::xml_node node, QString &kept) const
    {
        Q_UNUSED(kept);
        Save2Node(node);
    }
    virtual void PutKeptInNode(pugi::xml_node node, const QString &kept) const
    {
        Q_UNUSED(node);
        Q_UNUSED(kept);
    }

    // Editing hooks the document calls on every item class; the classes with
    // a rule of their own override them.
    // A symbol that stays square (two-dimensional barcodes): equal widths and
    // heights also set the other side.
    virtual bool IsSquareSymbol() const { return false; }
    // Whether the panels' width or height may be set (a text sized to its
    // content refuses).
    virtual bool AcceptsWidth() const { return true; }
    virtual bool AcceptsHeight() const { return true; }
    // After the panels set the width (true) or the height (false).
    virtual void SizeSetByPanel(bool /*width*/) {}
    // After the font was scaled with the box (text items resize).
    virtual void FontSizeChanged() {}

    // Moving and sizing by the pointer's travel since the gesture began.
    void DoingMoving(Length X, Length Y);
    void Offset(Length offsetX, Length offsetY);
    void OffsetTo(Length X, Length Y);
    void SizingLeft(Length X, Length Y);
    void SizingTop(Length X, Length Y);
    void SizingRight(Length X, Length Y);
    void SizingBottom(Length X, Length Y);
    void SizingLeftTop(Length X, Length Y);
    void SizingLeftBottom(Length X, Length Y);
    void SizingRightTop(Length X, Length Y);
    void SizingRightBottom(Length X, Length Y);

    // The position-only forms of the positions document (no "Selected").
    void Save2NodeRoot(pugi::xml_node node) const;
    void Load4NodeRoot(const pugi::xml_node &node);

    // Recomputes the resolved content from the designed one.
    void UpdateTextValue();

    // Properties.
    TLabelPrint *Owner() const { return FOwner; }
    void SetOwner(TLabelPrint *owner) { FOwner = owner; }
    int Order() const { return FOrder; }
    void SetOrder(int v) { FOrder = v; }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    Length Left() const { return FLeft; }
    void SetLeft(Length v) { FLeft = v; }
    Length Top() const { return FTop; }
    void SetTop(Length v) { FTop = v; }
    Length Right() const { return FRight; }
    void SetRight(Length v) { FRight = v; }
    Length Bottom() const { return FBottom; }
    void SetBottom(Length v) { FBottom = v; }
    Length Width() const { return FRight - FLeft; }
    void SetWidth(Length v) { FRight = FLeft + v; }
    Length Height() const { return FBottom - FTop; }
    void SetHeight(Length v) { FBottom = FTop + v; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool v) { FSelected = v; }
    bool IsLock() const { return FIsLock; }
    void SetIsLock(bool v) { FIsLock = v; }
    bool IsGS1() const { return FIsGS1; }
    void SetIsGS1(bool v) { FIsGS1 = v; }
    bool IsConvert() const { return FIsConvert; }
    void SetIsConvert(bool v) { FIsConvert = v; }
    const QString &Text() const { return FText; }
    void SetText(const QString &v);
    const QString &TextValue() const { return FTextValue; }
    TFloatRect ItemRect() const;

    bool CanSizingLeftTop = true;
    bool CanSizingLeftBottom = true;
    bool CanSizingRightTop = true;
    bool CanSizingRightBottom = true;
    bool IsRegularRect = false;
    bool IsSizing = false;
    Length startX = 0, startY = 0;
    Length startLeft = 0, startTop = 0, startRight = 0, startBottom = 0;

protected:
    // The shared fields a derived Copy starts from (owner, order, name, GS1
    // flag, the box shifted by 5 mm).
    void CopyBaseTo(TLabelItem &copy) const;
    void MinRuleLeft();
    void MinRuleTop();
    void MinRuleRight();
    void MinRuleBottom();

    TLabelPrint *FOwner = nullptr;
    int FOrder = 0;
    QString FName;
    Length FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
    bool FSelected = false;
    QString FTextValue;
    QString FText;
    bool FIsGS1 = false;
    bool FIsLock = false;
    bool FIsConvert = false;
    TValueMemo FValueMemo; // the last resolution of FText

private:
    void SaveShared(pugi::xml_node node, bool withSelected) const;
    void LoadShared(const pugi::xml_node &node, bool withSelected);
};

// ---- geometry routines -------------------------------------------------------

int AddQuarterTurns(int a, int b);
void RotateRectInLabel(TIntRect &r, int64_t W, int64_t H, int rot);
void RotateRectFInLabel(TFloatRect &r, int rot, double W, double H);
void RotatePointInLabel(TIntPoint &p, int64_t W, int64_t H, int rot);
void RotateMargins(int64_t &left, int64_t &right, int64_t &top, int64_t &bottom, int64_t W, int64_t H, int rot);
void MakeRotatedLogFont(TLogFont &lf, const QString &faceName, int width, int height, int weight, int direction,
                        bool italic, bool underline, bool strikeOut);

// Splits a line into pieces no wider than maxWidth pixels, measured with the
// font and charExtra pixels after every character; appends them to out.
// WrapLinesToWidth stops once it has appended maxLines pieces (when given).
int WrapLineToWidth(const QString &line, int maxWidth, const QFont &font, int charExtra, QStringList &out);
int WrapLinesToWidth(const QStringList &lines, int maxWidth, const QFont &font, int charExtra, QStringList &out,
                     qsizetype maxLines = -1);

// Characters the text routines have measured or drawn since the program
// started: what laying texts out has cost, for bounds on that work.
int64_t TextWork();
void AddTextWork(qsizetype characters);

struct TCornerMarks {
    TIntRect LeftTop, RightBottom, LeftBottom, RightTop;
};
TCornerMarks CornerMarkRects(const TIntRect &r, int s, int o);
void DrawSelectionMarks(QPainter *Canvas, const TIntRect &r, int s, int o);
