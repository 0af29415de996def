#pragma once
// The base of the nine item property panels (text, one- and two-dimensional
// barcode, line, shape, inverted block, picture, PDF, table).
//
// What it gives a panel:
//   - the position-and-size group `grp1`: the labels lab1..lab4, a millimetre
//     field (txtLeft, txtTop, txtWidth, txtHeight, shown "%.2f") and beside
//     each a dot field (txtLeft1 ... txtHeight1, whole dots of the label's
//     resolution), and the check box Check_IsLock; all committed here;
//   - the commit of every control (Bind... below): a field commits on Enter,
//     or on leaving it only when its text was edited since it was last shown,
//     so tabbing through a panel never changes an item; a check box or button
//     on its click; a drop-down list when its list closes. A commit does
//     nothing while the panel shows no item of the open document, calls its
//     setter on the item's document (the setters change every selected
//     unlocked item), marks the document modified, takes one undo point when
//     it changed the items, then repaints the surface,
//     marks the rulers and fills the panel again as its `after` flags say
//     (the position group is shown again after every commit);
//   - the lock rule (UpdateState): the millimetre fields and the controls a
//     panel hands to AddLockable are disabled while the label or the shown
//     item is locked; the dot fields and Check_IsLock never are;
//   - UpdateShow (position group, then ShowItem, then Check_IsLock, then
//     UpdateState) and UpdateMsg (MsgTexts, then, when the panel's language
//     section exists, the shared captions and MsgItem); a language switch
//     calls UpdateMsg.
//
// A derived panel, in its constructor: builds its controls into
// PanelLayout() (below grp1), binds each with one Bind... call, lists its
// lockable controls with AddLockable, and calls UpdateMsg() last. It
// overrides ShowItem and MsgItem, and reaches its item with ShownAs<T>().

#include "designer/panels/UPropBase.h"
#include "platform/PlatformUnits.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class TLangSection;
class TVecCurrenceEdit;
namespace kit {
class TCloseUpComboBox;
class TCommitEdit;
} // namespace kit

// ---- units and parse rules of the panels' fields ------------------------------

// A millimetre value of position and size: two decimals ("%.2f", halves to
// even), the user's decimal separator: 12.5 mm shows "12.50".
QString PanelMm2(Length v);
// Other millimetre values (font sizes, spacings, line widths): the shortest
// decimal text, up to four decimals ("4.92", "5").
QString PanelMm(Length v);
// Whole dots of a Length at a resolution: Length x f / 10000 rounded, with
// f = dpi / 25.4 held in single precision. 0 for a resolution below 1.
int64_t PanelLengthToDots(Length v, int dpi);
// The Length of a dot entry: dots / (dpi / 25.4) x 10000 rounded.
Length PanelDotsToLength(int64_t dots, int dpi);
// The dots typed into a dot field: a number, rounded to whole dots (12.5
// gives 12, 12.6 gives 13); 0 for text that is no number.
int64_t ParsePanelDots(const QString &text);

enum class TParseRule {
    // A decimal number (the user's separator or "."); text that is none
    // commits nothing and the field keeps it.
    Strict,
    // The same, but text that is no number counts as 0.
    DecimalOrZero,
    // Dots (ParsePanelDots) converted at the label's resolution.
    Dots,
};
// The Length a field's text gives by a rule; false when nothing is to be
// committed (Strict with no number, Dots at a resolution below 1).
bool ParsePanelField(const QString &text, TParseRule rule, int dpi, Length &value);

// What follows a commit.
enum TAfterCommit : unsigned {
    acRepaint = 1, // the surface draws the label again
    acRulers = 2,  // the rulers mark the current item
    acRefill = 4,  // the panel is filled again (UpdateShow)
};
inline constexpr unsigned acAll = acRepaint | acRulers | acRefill;

// What a commit does with an exception of its setter.
enum class TCommitErrors {
    Drop,   // dropped without a message (numeric fields, boxes, buttons)
    Report, // shown to the user (texts the item reads, like a list of row heights)
};

// ---- controls of a panel (object names are the names the language texts and
// tests find them by) ---------------------------------------------------------

QGroupBox *NewPanelGroup(const char *name, const char *builtIn, QWidget *parent);
// The grid of a group: label column, then two equal value columns.
QGridLayout *NewPanelGrid(QGroupBox *group);
QLabel *NewPanelLabel(const char *name, const char *builtIn, QWidget *parent);
// A millimetre or dot field.
TVecCurrenceEdit *NewPanelField(const char *name, QWidget *parent);
QCheckBox *NewPanelBox(const char *name, const char *builtIn, QWidget *parent);

// Rows of a value in millimetres and in dots: a header row with the unit
// labels labUnitMm and labUnitDots, then per row its label, its millimetre
// field and its dot field. Returns the next free row of the grid.
struct TMmDotRow {
    QLabel *label;
    TVecCurrenceEdit *mm;
    TVecCurrenceEdit *dots;
};
int AddMmDotRows(QGridLayout *grid, QWidget *parent, std::initializer_list<TMmDotRow> rows);
// The unit labels of a panel in the current language (section "PropertyUnits").
void UpdateUnitCaptions(QWidget *panel);

// ---- the item panel base ------------------------------------------------------

class TFmItemPropBase : public TFmPropBase {
    Q_OBJECT
public:
    // section: the panel's section of the language file ("PropertyText").
    explicit TFmItemPropBase(const char *section, QWidget *parent = nullptr);

    // The item shown while it belongs to the open document (on the label or
    // deleted from it), else none: an item of a document that was replaced
    // is never touched.
    TLabelItem *OwnerObj() const;
    // OwnerObj() as the panel's item class, or none.
    template <class T> T *ShownAs() const { return dynamic_cast<T *>(OwnerObj()); }
    const char *LangSection() const { return FSection; }
    // The resolution the dot fields use (the document's), 0 without an item.
    int DPI() const;

    void UpdateShow() final;
    void UpdateState() override;
    void UpdateMsg() final;

    // The position-and-size group.
    QGroupBox *grp1;
    QLabel *lab1, *lab2, *lab3, *lab4;
    TVecCurrenceEdit *txtLeft, *txtTop, *txtWidth, *txtHeight;
    TVecCurrenceEdit *txtLeft1, *txtTop1, *txtWidth1, *txtHeight1;
    QCheckBox *Check_IsLock;

protected:
    // Fills the panel's own controls from the item (UpdateShow calls it after
    // the position group, with a live item).
    virtual void ShowItem(TLabelItem &item) = 0;
    // Fills the panel's read-only lines that follow from the item (UpdateShow
    // and every commit call it).
    virtual void ShowReadOuts(TLabelItem &item) { (void)item; }
    // Sets the panel's own captions from its section (only when the section
    // exists: without it the controls keep their built-in captions).
    virtual void MsgItem(const TLangSection &sec) { (void)sec; }
    // Sets the panel's message texts (called first, with or without the
    // section: a missing section or key gives the built-in text).
    virtual void MsgTexts(const TLangSection &sec) { (void)sec; }

    // The layout the panel adds its groups to, below grp1.
    QVBoxLayout *PanelLayout() const { return FLayout; }
    // Controls the lock rule disables besides the four millimetre fields.
    void AddLockable(std::initializer_list<QWidget *> controls);

    // One commit: nothing without OwnerObj(); else op on the item's document
    // and the item, the document marked modified, one undo point when op
    // changed the items (or the page), then the after steps.
    // Exceptions of op are dropped (after repaint and rulers) or reported.
    using TCommitOp = std::function<void(TLabelPrint &doc, TLabelItem &item)>;
    void Commit(const TCommitOp &op, unsigned after, TCommitErrors errors = TCommitErrors::Drop);

    // A numeric field: its text parsed by the rule (at the document's
    // resolution for Dots), then set(doc, value).
    void BindLength(kit::TCommitEdit *field, TParseRule rule, std::function<void(TLabelPrint &, Length)> set,
                    unsigned after, TCommitErrors errors = TCommitErrors::Drop);
    // A field whose text the setter reads itself.
    void BindText(kit::TCommitEdit *field, std::function<void(TLabelPrint &, const QString &)> set, unsigned after,
                  TCommitErrors errors = TCommitErrors::Drop);
    // A button's click.
    void BindClick(QAbstractButton *button, std::function<void(TLabelPrint &)> op, unsigned after,
                   TCommitErrors errors = TCommitErrors::Drop);
    // A check box's click with its new state (filling the box never commits).
    void BindCheck(QAbstractButton *box, std::function<void(TLabelPrint &, bool)> set, unsigned after,
                   TCommitErrors errors = TCommitErrors::Drop);
    // A drop-down list when it closes (or Enter), with the entry then chosen;
    // an index below 0 commits nothing.
    void BindCloseUp(kit::TCloseUpComboBox *list, std::function<void(TLabelPrint &, int)> set, unsigned after,
                     TCommitErrors errors = TCommitErrors::Drop);

    // Shows a value without marking the field edited.
    static void ShowText(kit::TCommitEdit *field, const QString &text);
    void ShowDots(kit::TCommitEdit *field, Length v) const;
    // The position group from the item's box (every commit shows it again).
    void ShowBox(const TLabelItem &item);

private:
    void AfterCommit(unsigned after);

    const char *FSection;
    QVBoxLayout *FLayout;
    std::vector<QWidget *> FLockable;
};
