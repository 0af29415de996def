/*
 * Lets the user pick one built-in SVG picture: the category list on the left decides which icon
 * list fills the icon grid on the right, and the current icon's SVG text is kept in sSvgText.
 * Buttons and double click forward to three actions, which end the dialog with accept, reject or
 * mrYes. Selecting the first category at the end of the constructor runs the whole chain once, so
 * a picture is already current when the dialog opens.
 */
#include "automation/pickers/UImageStore.h"

#include "automation/kit/USvgIconList.h"
#include "automation/kit/UWinKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// One built-in category name per icon list, in list order: row i of the category list stands for
// icon list i + 1, and these texts are the fallbacks when the language file has no entry.
const char16_t *const kCategories[kSvgIconImageLists] = {
    u"01 办公", u"02 单位", u"03 公共", u"04 警告", u"05 禁止", u"06 电力", u"07 通信", u"08 包装",
    u"09 生活", u"10 音乐", u"11 天气", u"12 上下标", u"13 符号", u"14 形状", u"15 安全", u"16 标点",
    u"17 希腊", u"18 次序", u"19 食物", u"20 动物", u"21 手机", u"22 数字",
};
constexpr int kIconSize = 64;
} // namespace

TFmImageStore::TFmImageStore(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmImageStore"));
    setWindowTitle(QStringLiteral("选择图片"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setFixedWidth(150);
    for (const char16_t *c : kCategories)
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf16(c)}));

    ListView2 = new QListWidget(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewMode(QListView::IconMode);
    ListView2->setIconSize(QSize(kIconSize, kIconSize));
    ListView2->setGridSize(QSize(kIconSize + 16, kIconSize + 16));
    ListView2->setResizeMode(QListView::Adjust);
    ListView2->setMovement(QListView::Static);
    ListView2->setUniformItemSizes(true);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);

    ActionOK = new QAction(QStringLiteral("确定"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    ActionCancel = new QAction(QStringLiteral("取消"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    ActionSelectFile = new QAction(QStringLiteral("选择图片文件"), this);
    ActionSelectFile->setObjectName(QStringLiteral("ActionSelectFile"));
    // The three buttons are created without text; their captions come only from UpdateMsg.
    btSelectFile = new QPushButton(this);
    btSelectFile->setObjectName(QStringLiteral("btSelectFile"));
    btSelectFile->setIcon(kit::Icon(QStringLiteral("document-open")));
    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setIcon(kit::Icon(QStringLiteral("dialog-ok")));
    btOK->setDefault(true);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setIcon(kit::Icon(QStringLiteral("dialog-cancel")));

    auto *lists = new QHBoxLayout;
    lists->addWidget(ListView1);
    lists->addWidget(ListView2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSelectFile);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addLayout(buttons);
    resize(760, 520);

    connect(ActionOK, &QAction::triggered, this, kit::Guarded([this] { accept(); }));
    connect(ActionCancel, &QAction::triggered, this, kit::Guarded([this] { reject(); }));
    connect(ActionSelectFile, &QAction::triggered, this, kit::Guarded([this] { done(mrYes); }));
    // Buttons only trigger the actions, so a button press and a direct trigger of an action end
    // the dialog the same way.
    connect(btOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(btCancel, &QPushButton::clicked, ActionCancel, &QAction::trigger);
    connect(btSelectFile, &QPushButton::clicked, ActionSelectFile, &QAction::trigger);
    connect(ListView1, &QTreeWidget::currentItemChanged, this, kit::Guarded([this] { CategoryChanged(); }));
    connect(ListView2, &QListWidget::currentRowChanged, this, kit::Guarded([this] { PictureChanged(); }));
    connect(ListView2, &QListWidget::itemDoubleClicked, this, kit::Guarded([this] { ActionOK->trigger(); }));

    FitCategoryColumn();
    // The connections above are already in place, so this selection runs CategoryChanged, which
    // fills the icon grid and selects its first icon, and through that PictureChanged sets
    // sSvgText.
    ListView1->setCurrentItem(ListView1->topLevelItem(0));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmImageStore::UpdateMsg()
{
    const TLangSection sec("FmImageStore");
    sec.Caption(this, "Caption", QStringLiteral("选择图片"));
    sec.Caption(ActionOK, "ActionOK", QStringLiteral("确定"));
    sec.Caption(btOK, "ActionOK", QStringLiteral("确定"));
    sec.Caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    sec.Caption(btCancel, "ActionCancel", QStringLiteral("取消"));
    sec.Caption(ActionSelectFile, "ActionSelectFile", QStringLiteral("选择图片文件"));
    sec.Caption(btSelectFile, "ActionSelectFile", QStringLiteral("选择图片文件"));
    for (int i = 0; i < kSvgIconImageLists; ++i) {
        // Keys are two-digit and 1-based: i = 0 gives "Item01", i = 21 gives "Item22".
        const QByteArray key = QStringLiteral("Item%1").arg(i + 1, 2, 10, QChar(u'0')).toLatin1();
        ListView1->topLevelItem(i)->setText(0, sec.Text(key.constData(), QString::fromUtf16(kCategories[i])));
    }
}

void TFmImageStore::showEvent(QShowEvent *e)
{
    TVoskForm::showEvent(e);
    // the texts are read each time the store is shown
    plat::Guard([this] { UpdateMsg(); });
}

void TFmImageStore::resizeEvent(QResizeEvent *e)
{
    TVoskForm::resizeEvent(e);
    FitCategoryColumn();
}

// Called from the constructor and on every resize; std::max keeps the width from going negative,
// so a 150-pixel list gets a 126-pixel column.
void TFmImageStore::FitCategoryColumn()
{
    // the column stays 24 pixels narrower than the list: no horizontal scroll bar
    ListView1->setColumnWidth(0, std::max(0, ListView1->width() - 24));
}

void TFmImageStore::CategoryChanged()
{
    const int index = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    // Category rows are 0-based and icon lists 1-based, hence index + 1.
    TSvgIconImageList *list = SVGIconImageList(index + 1);
    {
        // the picture handler stays out while the list is refilled
        const QSignalBlocker block(ListView2);
        ListView2->clear();
        // The old SVG text is dropped as well, so an empty or missing category leaves no picture
        // chosen.
        sSvgText.clear();
        if (list) {
            // The list's size is set to kIconSize before its icons are read.
            list->SetSize(kIconSize);
            for (int i = 0; i < list->Count(); ++i) {
                auto *item = new QListWidgetItem(list->Icon(i), QString(), ListView2);
                // Each item keeps its index in the list under Qt::UserRole; the tooltip shows its
                // position, such as "3 / 40".
                item->setData(Qt::UserRole, i);
                item->setToolTip(QStringLiteral("%1 / %2").arg(i + 1).arg(list->Count()));
            }
        }
    }
    // Selecting row 0 after the blocker is gone is the one change PictureChanged sees, so sSvgText
    // ends up holding the first picture's text.
    if (ListView2->count() > 0)
        ListView2->setCurrentRow(0);
}

void TFmImageStore::PictureChanged()
{
    const int category = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    TSvgIconImageList *list = SVGIconImageList(category + 1);
    // The grid's row numbers match the icon list's indexes because CategoryChanged adds the icons
    // in order.
    sSvgText = list ? list->SvgText(ListView2->currentRow()) : QString();
}
