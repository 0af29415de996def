/*
 * Shows a one-column, read-only table of the 20 data-field names and returns the chosen name in
 * FieldName. The constructor fills the model, wires OK, Cancel and double click to the two action
 * methods, then runs UpdateMsg once and again on each language change, so the row texts follow the
 * current language. OK reads the table's current index, so it depends on a current row being set;
 * Cancel only rejects.
 */
#include "automation/pickers/UFieldSelect.h"

#include "automation/kit/UWinKit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFmFieldSelect::TFmFieldSelect(QWidget *parent) : TVoskForm(parent)
{
    setObjectName(QStringLiteral("FmFieldSelect"));
    setWindowTitle(QStringLiteral("选择数据字段"));
    resize(320, 560);
    auto *layout = new QVBoxLayout(this);

    // One row per field; the texts set here are replaced by UpdateMsg at the end of the
    // constructor.
    memData = new QStandardItemModel(kFieldCount, 1, this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setHorizontalHeaderLabels({QStringLiteral("字段名称")});
    for (int i = 0; i < kFieldCount; ++i) {
        auto *item = new QStandardItem(QStringLiteral("字段%1").arg(i + 1));
        item->setEditable(false);
        memData->setItem(i, 0, item);
    }
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(memData);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 8 pixels, so a 16-pixel font gives
    // 24-pixel rows.
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 8);
    // Starting on row 0 lets OK or Enter pick field 1 without a click.
    cxGrid1->setCurrentIndex(memData->index(0, 0));
    layout->addWidget(cxGrid1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ActionOK = new QPushButton(kit::Icon(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    ActionOK->setDefault(true);
    ActionCancel = new QPushButton(kit::Icon(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    buttons->addWidget(ActionOK);
    buttons->addWidget(ActionCancel);
    layout->addLayout(buttons);

    connect(ActionOK, &QPushButton::clicked, this, kit::Guarded([this] { ActionOKExecute(); }));
    connect(ActionCancel, &QPushButton::clicked, this, kit::Guarded([this] { ActionCancelExecute(); }));
    connect(cxGrid1, &QTableView::doubleClicked, this, kit::Guarded([this] { ActionOKExecute(); }));
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmFieldSelect::ActionOKExecute()
{
    const QModelIndex cur = cxGrid1->currentIndex();
    // With no current row OK does nothing and the dialog stays open.
    if (!cur.isValid())
        return;
    // The shown, language-dependent text becomes the result, so the same row gives a different
    // FieldName in another language.
    FieldName = memData->item(cur.row(), 0)->text();
    accept();
}

void TFmFieldSelect::ActionCancelExecute() { reject(); }

void TFmFieldSelect::UpdateMsg()
{
    const TLangSection sec("FmFieldSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择数据字段"));
    sec.Caption(ActionOK, "ActionOK", QStringLiteral("确定"));
    sec.Caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    memData->setHorizontalHeaderLabels({sec.Text("FieldName", QStringLiteral("字段名称"))});
    const QString field = sec.Text("Field", QStringLiteral("字段"));
    // Row i shows the prefix and i + 1: with the prefix "Field", row 0 reads "Field1" and row 19
    // "Field20".
    for (int i = 0; i < kFieldCount; ++i)
        memData->item(i, 0)->setText(field + QString::number(i + 1));
}
