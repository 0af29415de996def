/*
 * Converts lengths between the panels' millimetre and dot texts, builds the shared controls, and
 * runs the position group, the lock rule and the commit path of every item panel. Each control is
 * bound once with a Bind... call. Its handler hands a lambda to Commit, which runs it inside the
 * document's EditStep, marks the document modified and calls AfterCommit. AfterCommit repaints,
 * updates the rulers, and refills either the whole panel through UpdateShow or only the box and
 * the read-outs. OwnerObj guards every read and write, so a document the surface no longer shows
 * is not touched.
 */
#include "designer/panels/UItemPropBase.h"

#include "automation/kit/UFieldText.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

// ---- units and parse rules ------------------------------------------------------

QString PanelMm2(Length v)
{
    const bool neg = v < 0;
    // Takes the magnitude without negating v itself, so even the most negative Length has an
    // unsigned absolute value.
    const uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    // hundredths of a millimetre, halves to the even neighbour
    uint64_t q = a / 100;
    const uint64_t r = a % 100;
    // Example: a=125050 gives q=1250, r=50 and q is even, so it stays and shows 12.50; a=125150
    // gives q=1251, r=50 and q is odd, so it becomes 1252 and shows 12.52.
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    const QString s = QString::number(q / 100) + plat::DecimalSeparator() +
                      QStringLiteral("%1").arg(q % 100, 2, 10, QLatin1Char('0'));
    // A negative value that rounds to zero (v=-40 gives q=0) shows "0.00" with no minus sign.
    return neg && q != 0 ? QStringLiteral("-") + s : s;
}

QString PanelMm(Length v) { return kit::LengthField(v); }

int64_t PanelLengthToDots(Length v, int dpi)
{
    if (dpi < 1)
        return 0;
    // The factor is rounded to float before the product, so dot counts follow that rounded factor
    // and not the exact ratio. At 203 dpi a 10 mm length gives 79.92, which shows 80 dots.
    const float f = float(double(dpi) / 25.4);
    return RoundHalfEven(double(v) * double(f) / double(kLengthPerMm));
}

Length PanelDotsToLength(int64_t dots, int dpi)
{
    if (dpi < 1)
        return 0;
    // This uses the exact double ratio, so converting dots back does not always give the Length
    // that produced them: 80 dots at 203 dpi is about 10.0098 mm.
    return RoundHalfEven(double(dots) / (double(dpi) / 25.4) * double(kLengthPerMm));
}

int64_t ParsePanelDots(const QString &text)
{
    bool ok = false;
    // The text is parsed as a millimetre Length and then divided by kLengthPerMm, so the typed
    // number itself becomes the dot count; halves go to even, so 13.5 gives 14.
    const Length v = kit::FieldLength(text, &ok);
    return ok ? RoundHalfEven(double(v) / double(kLengthPerMm)) : 0;
}

bool ParsePanelField(const QString &text, TParseRule rule, int dpi, Length &value)
{
    switch (rule) {
    case TParseRule::Strict: {
        bool ok = false;
        const Length v = kit::FieldLength(text, &ok);
        if (!ok)
            return false;
        value = v;
        return true;
    }
    case TParseRule::DecimalOrZero:
        value = kit::FieldLength(text);
        return true;
    case TParseRule::Dots:
        if (dpi < 1)
            return false;
        value = PanelDotsToLength(ParsePanelDots(text), dpi);
        return true;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

// ---- the item panel base -----------------------------------------------------------

// ---- controls of a panel -------------------------------------------------------------

QGroupBox *NewPanelGroup(const char *name, const char *builtIn, QWidget *parent)
{
    auto *g = new QGroupBox(QString::fromUtf8(builtIn), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QGridLayout *NewPanelGrid(QGroupBox *group)
{
    auto *g = new QGridLayout(group);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    return g;
}

QLabel *NewPanelLabel(const char *name, const char *builtIn, QWidget *parent)
{
    auto *l = new QLabel(QString::fromUtf8(builtIn), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

TVecCurrenceEdit *NewPanelField(const char *name, QWidget *parent)
{
    auto *e = new TVecCurrenceEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(60);
    return e;
}

QCheckBox *NewPanelBox(const char *name, const char *builtIn, QWidget *parent)
{
    auto *c = new QCheckBox(QString::fromUtf8(builtIn), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

int AddMmDotRows(QGridLayout *grid, QWidget *parent, std::initializer_list<TMmDotRow> rows)
{
    // Row 0 is the unit header, so the item rows start at 1; four rows return 5.
    grid->addWidget(NewPanelLabel("labUnitMm", "毫米", parent), 0, 1);
    grid->addWidget(NewPanelLabel("labUnitDots", "点", parent), 0, 2);
    int r = 1;
    for (const TMmDotRow &row : rows) {
        grid->addWidget(row.label, r, 0);
        grid->addWidget(row.mm, r, 1);
        grid->addWidget(row.dots, r, 2);
        ++r;
    }
    return r;
}

void UpdateUnitCaptions(QWidget *panel)
{
    // one section for every panel that shows both units
    const TLangSection units("PropertyUnits");
    // findChildren searches the whole widget tree, so the header labels of every group in the
    // panel are found by their shared object name.
    for (QLabel *l : panel->findChildren<QLabel *>(QStringLiteral("labUnitMm")))
        units.Caption(l, "UnitMm", QString::fromUtf8("毫米"));
    for (QLabel *l : panel->findChildren<QLabel *>(QStringLiteral("labUnitDots")))
        units.Caption(l, "UnitDots", QString::fromUtf8("点"));
}

TFmItemPropBase::TFmItemPropBase(const char *section, QWidget *parent) : TFmPropBase(parent), FSection(section)
{
    // grp1 is the first widget in this layout, so the groups a derived panel adds through
    // PanelLayout appear below it.
    FLayout = new QVBoxLayout(this);
    FLayout->setAlignment(Qt::AlignTop);
    FLayout->setContentsMargins(4, 4, 4, 4);

    grp1 = NewPanelGroup("grp1", "位置大小", this);
    QGridLayout *g = NewPanelGrid(grp1);
    lab1 = NewPanelLabel("lab1", "左边距", grp1);
    lab2 = NewPanelLabel("lab2", "顶边距", grp1);
    lab3 = NewPanelLabel("lab3", "宽度", grp1);
    lab4 = NewPanelLabel("lab4", "高度", grp1);
    txtLeft = NewPanelField("txtLeft", grp1);
    txtTop = NewPanelField("txtTop", grp1);
    txtWidth = NewPanelField("txtWidth", grp1);
    txtHeight = NewPanelField("txtHeight", grp1);
    txtLeft1 = NewPanelField("txtLeft1", grp1);
    txtTop1 = NewPanelField("txtTop1", grp1);
    txtWidth1 = NewPanelField("txtWidth1", grp1);
    txtHeight1 = NewPanelField("txtHeight1", grp1);
    // The four rows fill rows 1 to 4, and r=5 places the lock box below them across all three
    // columns.
    const int r = AddMmDotRows(
        g, grp1, {{lab1, txtLeft, txtLeft1}, {lab2, txtTop, txtTop1}, {lab3, txtWidth, txtWidth1}, {lab4, txtHeight, txtHeight1}});
    Check_IsLock = NewPanelBox("Check_IsLock", "元素位置锁定", grp1);
    g->addWidget(Check_IsLock, r, 0, 1, 3);
    FLayout->addWidget(grp1);

    // Position and size: every selected unlocked item.
    BindLength(txtLeft, TParseRule::Strict, &TLabelPrint::SetSelectedItemLeft, acAll);
    BindLength(txtTop, TParseRule::Strict, &TLabelPrint::SetSelectedItemTop, acAll);
    BindLength(txtWidth, TParseRule::Strict, &TLabelPrint::SetSelectedItemWidth, acAll);
    BindLength(txtHeight, TParseRule::Strict, &TLabelPrint::SetSelectedItemHeight, acAll);
    // The dot fields share the millimetre setters; the Dots rule converts their text to a Length
    // at the document's resolution first.
    BindLength(txtLeft1, TParseRule::Dots, &TLabelPrint::SetSelectedItemLeft, acAll);
    BindLength(txtTop1, TParseRule::Dots, &TLabelPrint::SetSelectedItemTop, acAll);
    BindLength(txtWidth1, TParseRule::Dots, &TLabelPrint::SetSelectedItemWidth, acAll);
    BindLength(txtHeight1, TParseRule::Dots, &TLabelPrint::SetSelectedItemHeight, acAll);
    // The lock changes locked items too, and needs no repaint.
    BindCheck(Check_IsLock, &TLabelPrint::SetSelectedItemIsLock, acRefill);

    // The lambda runs only on a later language switch. During this constructor a virtual call
    // would reach only the base, so a derived panel calls UpdateMsg itself.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TLabelItem *TFmItemPropBase::OwnerObj() const
{
    TLabelItem *item = OwnerItem();
    TLabelPrint *doc = OwnerDocument();
    if (!item || !doc)
        return nullptr;
    // A document the surface no longer shows may be gone: not touched.
    if (TLabelDesign *designer = OwnerDesigner(); designer && designer->LabelPrint() != doc)
        return nullptr;
    // An item deleted from the label but still held in ItemsRemoved still counts as the document's
    // item.
    const bool held = doc->IndexOf(item) >= 0 ||
                      std::any_of(doc->ItemsRemoved.begin(), doc->ItemsRemoved.end(),
                                  [item](const std::unique_ptr<TLabelItem> &p) { return p.get() == item; });
    if (!held || item->Owner() != doc)
        return nullptr;
    return item;
}

int TFmItemPropBase::DPI() const
{
    TLabelItem *item = OwnerObj();
    // Owner() is not null here, because OwnerObj has already checked it against a non-null
    // document.
    return item ? item->Owner()->DPI() : 0;
}

void TFmItemPropBase::AddLockable(std::initializer_list<QWidget *> controls)
{
    FLockable.insert(FLockable.end(), controls.begin(), controls.end());
}

void TFmItemPropBase::ShowText(kit::TCommitEdit *field, const QString &text) { field->SetShown(text); }

void TFmItemPropBase::ShowDots(kit::TCommitEdit *field, Length v) const
{
    // Without an item DPI() is 0, so the field shows "0".
    field->SetShown(QString::number(PanelLengthToDots(v, DPI())));
}

void TFmItemPropBase::ShowBox(const TLabelItem &item)
{
    ShowText(txtLeft, PanelMm2(item.Left()));
    ShowText(txtTop, PanelMm2(item.Top()));
    ShowText(txtWidth, PanelMm2(item.Width()));
    ShowText(txtHeight, PanelMm2(item.Height()));
    ShowDots(txtLeft1, item.Left());
    ShowDots(txtTop1, item.Top());
    ShowDots(txtWidth1, item.Width());
    ShowDots(txtHeight1, item.Height());
}

void TFmItemPropBase::UpdateShow()
{
    TLabelItem *item = OwnerObj();
    if (!item)
        return;
    ShowBox(*item);
    ShowItem(*item);
    ShowReadOuts(*item);
    // setChecked does not emit clicked, so filling the box never reaches the BindCheck commit.
    Check_IsLock->setChecked(item->IsLock());
    // Runs last, so the enabled state matches the item just shown.
    UpdateState();
}

void TFmItemPropBase::UpdateState()
{
    TLabelItem *item = OwnerObj();
    if (!item)
        return;
    // A lock on the whole label or on this one item disables the fields.
    const bool enabled = !item->Owner()->IsLock() && !item->IsLock();
    for (QWidget *w : {txtLeft, txtTop, txtWidth, txtHeight})
        w->setEnabled(enabled);
    for (QWidget *w : FLockable)
        w->setEnabled(enabled);
}

void TFmItemPropBase::UpdateMsg()
{
    // Runs before the section check, so the unit headers are translated even when the panel's own
    // section is missing.
    UpdateUnitCaptions(this);
    const TLangSection sec(FSection);
    MsgTexts(sec);
    // Without the section the controls keep their built-in captions.
    if (!sec.Exists())
        return;
    sec.Caption(grp1, "GroupPositon", QString::fromUtf8("位置大小"));
    sec.Caption(lab1, "MarginLeft", QString::fromUtf8("左边距"));
    sec.Caption(lab2, "MarginTop", QString::fromUtf8("顶边距"));
    sec.Caption(lab3, "Width", QString::fromUtf8("宽度"));
    sec.Caption(lab4, "Height", QString::fromUtf8("高度"));
    sec.Caption(Check_IsLock, "Check_IsLock", QString::fromUtf8("元素位置锁定"));
    MsgItem(sec);
}

// ---- commits ---------------------------------------------------------------------------

void TFmItemPropBase::AfterCommit(unsigned after)
{
    TLabelDesign *designer = OwnerDesigner();
    // The acRulers bit is not consulted here; the rulers are updated below whenever a designer
    // exists.
    if (designer && (after & acRepaint))
        designer->Invalidate();
    // The rulers and the read-out lines follow every change at once (a
    // content, a font or a symbology changes an item's size and modules).
    if (designer)
        designer->UpdateRuler();
    // UpdateShow already covers the box and the read-outs. When acRefill is absent, only those two
    // are refreshed, and the panel's own controls keep the text the user typed.
    if (after & acRefill) {
        UpdateShow();
    } else if (TLabelItem *item = OwnerObj()) {
        // A list of widths, a rotation or a font moves the box too: the
        // position group never shows a size the item no longer has.
        ShowBox(*item);
        ShowReadOuts(*item);
    }
}

void TFmItemPropBase::Commit(const TCommitOp &op, unsigned after, TCommitErrors errors)
{
    TLabelItem *item = OwnerObj();
    if (!item)
        return;
    // Owner() is valid because OwnerObj matched it against the document.
    TLabelPrint &doc = *item->Owner();
    std::exception_ptr failure;
    try {
        // one undo step, also for what a failing setter changed
        doc.EditStep([&] { op(doc, *item); });
        // Skipped when EditStep throws, so a failed op does not set IsModified here.
        doc.IsModified = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            AfterCommit(after);
        } catch (...) {
            failure = std::current_exception();
        }
        // With Drop, an exception from AfterCommit is swallowed as well.
        if (failure && errors == TCommitErrors::Report)
            std::rethrow_exception(failure);
        return;
    }
    // What the setter changed before it failed is shown; the typed text stays.
    try {
        // The mask keeps only the repaint and ruler bits, so acAll (7) becomes 3 and acRefill is
        // dropped; the else branch of AfterCommit still shows the box and the read-outs.
        AfterCommit(after & (acRepaint | acRulers));
    } catch (...) {
    }
    if (errors == TCommitErrors::Report)
        std::rethrow_exception(failure);
}

void TFmItemPropBase::BindLength(kit::TCommitEdit *field, TParseRule rule,
                                 std::function<void(TLabelPrint &, Length)> set, unsigned after, TCommitErrors errors)
{
    // With this as the context object, Qt drops the connection when the panel is destroyed.
    connect(field, &kit::TCommitEdit::Committed, this,
            kit::Guarded([this, field, rule, set = std::move(set), after, errors] {
                TLabelItem *item = OwnerObj();
                if (!item)
                    return;
                Length v = 0;
                // Nothing is committed when parsing fails; the field keeps its text and is not
                // shown again.
                if (!ParsePanelField(field->text(), rule, item->Owner()->DPI(), v))
                    return;
                Commit([&](TLabelPrint &doc, TLabelItem &) { set(doc, v); }, after, errors);
            }));
}

void TFmItemPropBase::BindText(kit::TCommitEdit *field, std::function<void(TLabelPrint &, const QString &)> set,
                               unsigned after, TCommitErrors errors)
{
    connect(field, &kit::TCommitEdit::Committed, this,
            kit::Guarded([this, field, set = std::move(set), after, errors] {
                // The text is read before Commit; Commit does the OwnerObj check itself, so no
                // document is touched while no item is shown.
                const QString text = field->text();
                Commit([&](TLabelPrint &doc, TLabelItem &) { set(doc, text); }, after, errors);
            }));
}

void TFmItemPropBase::BindClick(QAbstractButton *button, std::function<void(TLabelPrint &)> op, unsigned after,
                                TCommitErrors errors)
{
    connect(button, &QAbstractButton::clicked, this, kit::Guarded([this, op = std::move(op), after, errors] {
                Commit([&](TLabelPrint &doc, TLabelItem &) { op(doc); }, after, errors);
            }));
}

void TFmItemPropBase::BindCheck(QAbstractButton *box, std::function<void(TLabelPrint &, bool)> set, unsigned after,
                                TCommitErrors errors)
{
    connect(box, &QAbstractButton::clicked, this, kit::Guarded([this, box, set = std::move(set), after, errors] {
                // For a user click the box has already toggled, so this is the new state.
                const bool state = box->isChecked();
                Commit([&](TLabelPrint &doc, TLabelItem &) { set(doc, state); }, after, errors);
            }));
}

void TFmItemPropBase::BindCloseUp(kit::TCloseUpComboBox *list, std::function<void(TLabelPrint &, int)> set,
                                  unsigned after, TCommitErrors errors)
{
    connect(list, &kit::TCloseUpComboBox::CloseUp, this,
            kit::Guarded([this, set = std::move(set), after, errors](int index) {
                // An index of -1 (no entry chosen) commits nothing.
                if (index < 0)
                    return;
                Commit([&](TLabelPrint &doc, TLabelItem &) { set(doc, index); }, after, errors);
            }));
}
