/*
 * The property panel for picture items. The panel inherits a position-and-size group (grp1 with
 * the txtWidth1 and txtHeight1 fields) and adds two proportion buttons to its rows, an "other"
 * group with the background box, the two turn buttons and the black-and-white box, and a group for
 * the path template. Each control is bound either to a document setter for the selection or to a
 * Commit lambda, together with the redraw flags it needs. ShowItem copies the shown picture's
 * state into the boxes and the path field, and MsgItem applies the current language's captions and
 * hints. TFmPicProp names the panel and applies the captions once the object is complete.
 */
#include "designer/panels/UPicProp.h"

#include "automation/pickers/UContent.h"
#include "automation/kit/UVecCurrenceEdit.h"
#include "automation/kit/UWinKit.h"
#include "designer/surface/ULabelDesign.h"
#include "designer/panels/UPanelControls.h"
#include "label/items/ULabelPicItem.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFmPicItemProp::TFmPicItemProp(QWidget *parent) : TFmItemPropBase("PropertyImage", parent)
{
    // grp1, txtWidth1 and txtHeight1 are inherited from the base class, so that group must already
    // be built when these buttons are added.
    bt1 = panel::GlyphButton("bt1", kit::Icon(QStringLiteral("object-locked")), grp1);
    bt2 = panel::GlyphButton("bt2", kit::Icon(QStringLiteral("object-locked")), grp1);
    bt1->setToolTip(QStringLiteral("宽度按图片比例"));
    bt2->setToolTip(QStringLiteral("高度按图片比例"));
    // Each button goes just right of the field it acts on, so the width button sits on the width
    // row and the height button on the height row.
    AddToPositionGroup(bt1, txtWidth1);
    AddToPositionGroup(bt2, txtHeight1);

    grp2 = NewPanelGroup("grp2", "其它", this);
    QGridLayout *g2 = NewPanelGrid(grp2);
    ckIsJustShow = NewPanelBox("ckIsJustShow", "作为背景（不打印）", grp2);
    panel::AddRow(g2, nullptr, ckIsJustShow);
    bt4 = panel::Button("bt4", QStringLiteral("左旋转"), grp2);
    bt4->setIcon(kit::Icon(QStringLiteral("object-rotate-left")));
    bt3 = panel::Button("bt3", QStringLiteral("右旋转"), grp2);
    bt3->setIcon(kit::Icon(QStringLiteral("object-rotate-right")));
    auto *turns = new QWidget(grp2);
    auto *h = new QHBoxLayout(turns);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(bt4);
    h->addWidget(bt3);
    panel::AddRow(g2, nullptr, turns);
    ckIsBlack = NewPanelBox("ckIsBlack", "彩色转黑白", grp2);
    panel::AddRow(g2, nullptr, ckIsBlack);
    PanelLayout()->addWidget(grp2);

    GroupBoxPathPara = NewPanelGroup("GroupBoxPathPara", "路径参数", this);
    QGridLayout *g3 = NewPanelGrid(GroupBoxPathPara);
    txtPathPara = panel::ReadOnlyField("txtPathPara", GroupBoxPathPara);
    panel::AddRow(g3, nullptr, txtPathPara);
    ButtonSelectPara = panel::Button("ButtonSelectPara", QStringLiteral("选择参数"), GroupBoxPathPara);
    panel::AddRow(g3, nullptr, ButtonSelectPara);
    PanelLayout()->addWidget(GroupBoxPathPara);

    // The proportions: the shown item alone, its bitmap made again.
    connect(bt1, &QToolButton::clicked, this, kit::Guarded([this] {
                // Each Commit callback receives the document and the shown item. The cast skips
                // any item that is not a picture. UpdateBits runs after the size is synced, so the
                // bitmap is rebuilt after the size change.
                Commit(
                    [](TLabelPrint &, TLabelItem &item) {
                        if (auto *pic = dynamic_cast<TLabelPicItem *>(&item)) {
                            pic->SyncWidth();
                            pic->UpdateBits();
                        }
                    },
                    acAll);
            }));
    connect(bt2, &QToolButton::clicked, this, kit::Guarded([this] {
                Commit(
                    [](TLabelPrint &, TLabelItem &item) {
                        if (auto *pic = dynamic_cast<TLabelPicItem *>(&item)) {
                            pic->SyncHeight();
                            pic->UpdateBits();
                        }
                    },
                    acAll);
            }));
    // Quarter turns of every selected unlocked picture and PDF page.
    BindClick(bt3, &TLabelPrint::SetSelectedItemRotate, acAll);
    // bt4 is the left turn and uses the second setter, while bt3 (the right turn) uses the first.
    BindClick(bt4, &TLabelPrint::SetSelectedItemRotate2, acAll);
    // These two setters only change how the item is drawn, so they ask for a repaint alone rather
    // than acAll.
    BindCheck(ckIsJustShow, &TLabelPrint::SetSelectedItemIsJustShow, acRepaint);
    BindCheck(ckIsBlack, &TLabelPrint::SetSelectedItemIsBlack, acRepaint);
    connect(ButtonSelectPara, &QPushButton::clicked, this, kit::Guarded([this] { ButtonSelectParaClick(); }));

    // The turns, black and white and the template stay enabled under a lock
    // (their setters pass over locked items all the same).
    AddLockable({bt1, bt2, ckIsJustShow});
}

// Finds the grid cell of rowOf and puts the button in the first column past that cell's span. For
// example, a field at row 2, column 1 with span 1 puts the button at row 2, column 2. If grp1's
// layout is not a grid, the call does nothing.
void TFmPicItemProp::AddToPositionGroup(QWidget *button, QWidget *rowOf)
{
    auto *g = qobject_cast<QGridLayout *>(grp1->layout());
    if (!g)
        return;
    int row = -1, col = 0, rowSpan = 0, colSpan = 0;
    // indexOf gives -1 for a widget that is not in the grid. A null or foreign rowOf therefore
    // falls through to a new row at the bottom.
    const int at = rowOf ? g->indexOf(rowOf) : -1;
    if (at >= 0) {
        g->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
        g->addWidget(button, row, col + colSpan);
    } else {
        g->addWidget(button, g->rowCount(), 0, 1, 1, Qt::AlignLeft);
    }
}

// Opens the content editor modally on the shown item and does nothing when no item is shown. On
// cancel the panel is left as it was. On accept the path field is refilled through UpdateShow and
// the surface is redrawn, if the surface still exists.
void TFmPicItemProp::ButtonSelectParaClick()
{
    TLabelItem *item = OwnerObj();
    if (!item)
        return;
    TFmContent editor(this);
    editor.SetObj(item);
    if (kit::ExecDialog(editor) != QDialog::Accepted)
        return;
    UpdateShow();
    if (TLabelDesign *designer = OwnerDesigner())
        designer->Invalidate();
}

// Only the two boxes and the path field carry state. The proportion and turn buttons have nothing
// to show. A non-picture item leaves all controls as they were.
void TFmPicItemProp::ShowItem(TLabelItem &item)
{
    auto *pic = dynamic_cast<TLabelPicItem *>(&item);
    if (!pic)
        return;
    ckIsJustShow->setChecked(pic->IsJustShow());
    ckIsBlack->setChecked(pic->IsBlack());
    txtPathPara->setText(pic->PathPara());
}

// Each caption takes a key of the "PropertyImage" section and a built-in fallback text. The two
// Hint calls replace the tooltips set in the constructor.
void TFmPicItemProp::MsgItem(const TLangSection &sec)
{
    sec.Caption(grp2, "GroupOther", QStringLiteral("其它"));
    sec.Caption(ckIsJustShow, "JustShow", QStringLiteral("作为背景(不打印)"));
    sec.Caption(bt4, "RotateLeft", QStringLiteral("左旋转"));
    sec.Caption(bt3, "RotateRight", QStringLiteral("右旋转"));
    sec.Caption(ckIsBlack, "Convert", QStringLiteral("彩色转黑白"));
    sec.Caption(GroupBoxPathPara, "GroupBoxPathPara", QStringLiteral("路径参数"));
    sec.Caption(ButtonSelectPara, "ButtonSelectPara", QStringLiteral("选择参数"));
    sec.Hint(bt1, "HintSyncWidth", QStringLiteral("宽度按图片比例"));
    sec.Hint(bt2, "HintSyncHeight", QStringLiteral("高度按图片比例"));
}

TFmPicProp::TFmPicProp(QWidget *parent) : TFmPicItemProp(parent)
{
    setObjectName(QStringLiteral("FmPicProp"));
    // Called here rather than in TFmPicItemProp's constructor, so the captions are applied after
    // the whole object is built.
    UpdateMsg();
}
