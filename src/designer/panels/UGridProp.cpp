/*
 * Builds the table panel: border and inner line widths, row and column counts with step buttons,
 * the row-height and column-width lists, four outer border boxes, and two buttons that equalise
 * rows or columns. Each control commits through a TLabelPrint setter for the selected items, with
 * repaint flags that depend on the change. Typed widths and counts pass through LineWidthOf and
 * CountOf, which turn unreadable text into a default instead of failing. The height and width
 * lists report errors instead. ShowItem fills the controls from a TLabelGrid and ignores other
 * items.
 */
#include "designer/panels/UGridProp.h"

#include "automation/kit/UFieldText.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UVecIntegerEdit.h"
#include "automation/kit/UWinKit.h"
#include "label/items/ULabelGrid.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
TVecIntegerEdit *NewCountField(const char *name, QWidget *parent)
{
    auto *e = new TVecIntegerEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The minimum width keeps a count readable beside its two fixed-width step buttons.
    e->setMinimumWidth(50);
    return e;
}

QPushButton *NewButton(const char *name, const char *builtIn, QWidget *parent)
{
    // The caption is fixed here. MsgItem recaptions only the two equalise buttons, so "+" and "-"
    // keep theirs.
    auto *b = new QPushButton(QString::fromUtf8(builtIn), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A line width: a number, or 0.1 mm for anything else.
Length LineWidthOf(const QString &text)
{
    bool ok = false;
    const Length v = kit::FieldLength(text, &ok);
    // For example, "abc" commits kDefLineWidth instead of leaving the width unchanged.
    return ok ? v : TFmGridProp::kDefLineWidth;
}

// A typed count: a number within the bounds, 1 for anything else.
int CountOf(const QString &text)
{
    bool ok = false;
    const int n = kit::FieldInt(text, &ok);
    // An out-of-range number is clamped, so "0" becomes kMinCount. Text that is not a number, such
    // as "x", also becomes kMinCount.
    return ok ? std::clamp(n, TFmGridProp::kMinCount, TFmGridProp::kMaxCount) : TFmGridProp::kMinCount;
}
} // namespace

TFmGridProp::TFmGridProp(QWidget *parent) : TFmItemPropBase("PropertyGrid", parent)
{
    setObjectName(QStringLiteral("FmGridProp"));
    grp2 = NewPanelGroup("grp2", "其它", this);
    QGridLayout *g = NewPanelGrid(grp2);

    lab5 = NewPanelLabel("lab5", "边框线粗", grp2);
    txtLineWidthBorder = NewPanelField("txtLineWidthBorder", grp2);
    labLineWidth = NewPanelLabel("labLineWidth", "表格线粗", grp2);
    txtLineWidthInner = NewPanelField("txtLineWidthInner", grp2);
    g->addWidget(lab5, 0, 0);
    g->addWidget(txtLineWidthBorder, 0, 1);
    g->addWidget(labLineWidth, 1, 0);
    g->addWidget(txtLineWidthInner, 1, 1);

    // counts, each with its "+" and "-"
    labRows = NewPanelLabel("labRows", "行数", grp2);
    txtRowCnt = NewCountField("txtRowCnt", grp2);
    btRowInc = NewButton("btRowInc", "+", grp2);
    btRowDec = NewButton("btRowDec", "-", grp2);
    labCols = NewPanelLabel("labCols", "列数", grp2);
    txtColumnCnt = NewCountField("txtColumnCnt", grp2);
    btColInc = NewButton("btColInc", "+", grp2);
    btColDec = NewButton("btColDec", "-", grp2);
    const struct {
        QLabel *label;
        TVecIntegerEdit *field;
        QPushButton *inc, *dec;
    } counts[] = {{labRows, txtRowCnt, btRowInc, btRowDec}, {labCols, txtColumnCnt, btColInc, btColDec}};
    // Grid rows 0 and 1 hold the line widths, so the counts take rows 2 and 3. This is why the
    // lists start at row 4 and the border boxes at row 6.
    int r = 2;
    for (const auto &c : counts) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        for (QPushButton *b : {c.inc, c.dec}) {
            // A fixed width of 32 keeps the step buttons small and the same size for rows and
            // columns.
            b->setFixedWidth(32);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        g->addWidget(c.label, r, 0);
        g->addWidget(c.field, r, 1);
        g->addLayout(buttons, r, 2);
        ++r;
    }

    // the lists of row heights and column widths
    labRowHeights = NewPanelLabel("labRowHeights", "行高", grp2);
    txtRowHeights = new kit::TCommitEdit(grp2);
    txtRowHeights->setObjectName(QStringLiteral("txtRowHeights"));
    labColWidths = NewPanelLabel("labColWidths", "列宽", grp2);
    txtColumnWidths = new kit::TCommitEdit(grp2);
    txtColumnWidths->setObjectName(QStringLiteral("txtColumnWidths"));
    g->addWidget(labRowHeights, 4, 0);
    // The lists span two columns, covering both the count field's column and the step-button
    // column.
    g->addWidget(txtRowHeights, 4, 1, 1, 2);
    g->addWidget(labColWidths, 5, 0);
    g->addWidget(txtColumnWidths, 5, 1, 1, 2);

    // the outer border lines
    ckHasTop = NewPanelBox("ckHasTop", "上边框", grp2);
    ckHasBottom = NewPanelBox("ckHasBottom", "下边框", grp2);
    ckHasLeft = NewPanelBox("ckHasLeft", "左边框", grp2);
    ckHasRight = NewPanelBox("ckHasRight", "右边框", grp2);
    g->addWidget(ckHasTop, 6, 0);
    g->addWidget(ckHasBottom, 6, 1, 1, 2);
    g->addWidget(ckHasLeft, 7, 0);
    g->addWidget(ckHasRight, 7, 1, 1, 2);
    PanelLayout()->addWidget(grp2);

    // The equalise buttons go outside the group, on a row of their own beneath it in the panel
    // layout.
    btRowEqual = NewButton("btRowEqual", "平均分布各行", this);
    btColumnEqual = NewButton("btColumnEqual", "平均分布各列", this);
    auto *equal = new QHBoxLayout;
    equal->addWidget(btRowEqual);
    equal->addWidget(btColumnEqual);
    PanelLayout()->addLayout(equal);

    // ---- commits ----
    constexpr unsigned drawn = acRepaint | acRulers;
    // Line widths and border lines commit with repaint and rulers only, while counts, lists and
    // equalising commit with acAll.
    BindText(txtLineWidthBorder, [](TLabelPrint &doc, const QString &t) { doc.SetSelectedItemLineWidthBorder(LineWidthOf(t)); },
             drawn);
    BindText(txtLineWidthInner, [](TLabelPrint &doc, const QString &t) { doc.SetSelectedItemLineWidthInner(LineWidthOf(t)); },
             drawn);
    BindText(txtRowCnt, [](TLabelPrint &doc, const QString &t) { doc.SetSelectedItemRowCnt(CountOf(t)); }, acAll);
    BindText(txtColumnCnt, [](TLabelPrint &doc, const QString &t) { doc.SetSelectedItemColumnCnt(CountOf(t)); }, acAll);
    // "+" and "-" give every selected table the shown table's count plus or minus one.
    const struct {
        QPushButton *button;
        bool rows;
        int step;
    } steps[] = {{btRowInc, true, 1}, {btRowDec, true, -1}, {btColInc, false, 1}, {btColDec, false, -1}};
    for (const auto &s : steps)
        connect(s.button, &QPushButton::clicked, this, kit::Guarded([this, rows = s.rows, step = s.step] {
                    Commit(
                        [&](TLabelPrint &doc, TLabelItem &item) {
                            auto *grid = dynamic_cast<TLabelGrid *>(&item);
                            if (!grid)
                                return;
                            // For example, a table showing 3 rows with "-" commits 2 rows to every
                            // selected table. A step that would leave the bounds returns without
                            // committing anything.
                            const int count = (rows ? grid->RowCnt() : grid->ColumnCnt()) + step;
                            if (count < kMinCount || count > kMaxCount)
                                return;
                            rows ? doc.SetSelectedItemRowCnt(count) : doc.SetSelectedItemColumnCnt(count);
                        },
                        acAll);
                }));
    // A list the table cannot read is said so; the typed text stays.
    BindText(txtRowHeights, &TLabelPrint::SetSelectedItemRowHeights, acAll, TCommitErrors::Report);
    BindText(txtColumnWidths, &TLabelPrint::SetSelectedItemColumnWidths, acAll, TCommitErrors::Report);
    BindCheck(ckHasTop, &TLabelPrint::SetSelectedItemHasTopLine, drawn);
    BindCheck(ckHasBottom, &TLabelPrint::SetSelectedItemHasBottomLine, drawn);
    BindCheck(ckHasLeft, &TLabelPrint::SetSelectedItemHasLeftLine, drawn);
    BindCheck(ckHasRight, &TLabelPrint::SetSelectedItemHasRightLine, drawn);
    BindClick(btRowEqual, &TLabelPrint::SetSelectedItemEqualRows, acAll);
    BindClick(btColumnEqual, &TLabelPrint::SetSelectedItemEqualCols, acAll);

    // The "+" and "-" buttons stay enabled: their setters pass over locked tables.
    AddLockable({txtLineWidthBorder, txtLineWidthInner, txtRowCnt, txtColumnCnt, txtRowHeights, txtColumnWidths, ckHasTop,
                 ckHasBottom, ckHasLeft, ckHasRight, btRowEqual, btColumnEqual});
    UpdateMsg();
}

void TFmGridProp::ShowItem(TLabelItem &item)
{
    auto *grid = dynamic_cast<TLabelGrid *>(&item);
    if (!grid)
        return;
    // The line widths are shown through PanelMm, and the counts as plain numbers.
    ShowText(txtLineWidthBorder, PanelMm(grid->LineWidthBorder()));
    ShowText(txtLineWidthInner, PanelMm(grid->LineWidthInner()));
    ShowText(txtRowCnt, QString::number(grid->RowCnt()));
    ShowText(txtColumnCnt, QString::number(grid->ColumnCnt()));
    // The height and width lists are shown as the table's own text, so the user edits the same
    // form the setter reads.
    ShowText(txtRowHeights, grid->RowHeights());
    ShowText(txtColumnWidths, grid->ColumnWidths());
    ckHasTop->setChecked(grid->HasTopLine());
    ckHasBottom->setChecked(grid->HasBottomLine());
    ckHasLeft->setChecked(grid->HasLeftLine());
    ckHasRight->setChecked(grid->HasRightLine());
}

void TFmGridProp::MsgItem(const TLangSection &sec)
{
    // Only captions are retranslated here. The step buttons' "+" and "-" are fixed, and the panel
    // has no language-dependent lists.
    sec.Caption(grp2, "GroupOther", QString::fromUtf8("其它"));
    sec.Caption(lab5, "FrameWidth", QString::fromUtf8("边框线粗"));
    sec.Caption(labLineWidth, "LineWidth", QString::fromUtf8("表格线粗"));
    sec.Caption(labRows, "Rows", QString::fromUtf8("行数"));
    sec.Caption(labCols, "Cols", QString::fromUtf8("列数"));
    sec.Caption(labRowHeights, "RowHeights", QString::fromUtf8("行高"));
    sec.Caption(labColWidths, "ColWidths", QString::fromUtf8("列宽"));
    sec.Caption(ckHasTop, "FrameTop", QString::fromUtf8("上边框"));
    sec.Caption(ckHasBottom, "FrameBottom", QString::fromUtf8("下边框"));
    sec.Caption(ckHasLeft, "FrameLeft", QString::fromUtf8("左边框"));
    sec.Caption(ckHasRight, "FrameRight", QString::fromUtf8("右边框"));
    sec.Caption(btRowEqual, "RowEqual", QString::fromUtf8("平均分布各行"));
    sec.Caption(btColumnEqual, "ColEqual", QString::fromUtf8("平均分布各列"));
}
