/*
 * Edits the search-and-print settings of one label. The constructor adds a table row and a field
 * row to the base grid, then the copies and serial rows. SetData stores the settings object and
 * the label and loads the widgets through ReadSetting. SaveSetting copies the widgets back field
 * by field. The field picker depends on the chosen table: index 0 opens the field dialog, and any
 * other index opens the SQL field picker for the label.
 */
#include "automation/scan/USearchSet.h"

#include "automation/pickers/UFieldSelect.h"
#include "automation/pickers/UPickers.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The lines explaining the mechanism, then a blank line, then the scanner-kind lines. The
// constructor and UpdateMsg both use this list, so the default text and the translated text have
// the same shape.
QStringList SearchInfoLines()
{
    return QStringList{QStringLiteral("查询打印工作机制："),
                       QStringLiteral("1. 将扫描到的条码内容在数据表中的对应字段进行查询"),
                       QStringLiteral("2. 如果找到对应记录，所有引用该数据表的打印元素的内容会立即改变，并触发打印"),
                       QStringLiteral("3. 如果没有找到对应记录，报警提示，不做任何打印作业"), QString()} +
           ScannerKindLines();
}
// The order matters: index 0 is the data table and index 1 is the database table. TableIndex
// stores this index, and both ActionSelectFieldExecute and the work window test it.
QStringList TableItems() { return {QStringLiteral("数据表"), QStringLiteral("数据库表")}; }
} // namespace

TFmSearchSet::TFmSearchSet(QWidget *parent) : TFmScanSetBase(parent)
{
    setObjectName(QStringLiteral("FmSearchSet"));
    setWindowTitle(QStringLiteral("查询打印参数"));
    lbDataTable = new QLabel(QStringLiteral("数据表"), this);
    lbDataTable->setObjectName(QStringLiteral("lbDataTable"));
    cbTableIndex = new QComboBox(this);
    cbTableIndex->setObjectName(QStringLiteral("cbTableIndex"));
    cbTableIndex->addItems(TableItems());
    lbSearchField = new QLabel(QStringLiteral("查询字段"), this);
    lbSearchField->setObjectName(QStringLiteral("lbSearchField"));
    txtFieldName = new QLineEdit(this);
    txtFieldName->setObjectName(QStringLiteral("txtFieldName"));
    // The field name is set only by the pickers or by ReadSetting, so it cannot hold text typed by
    // hand.
    txtFieldName->setReadOnly(true);
    ActionSelectField = new QPushButton(QStringLiteral("选择字段"), this);
    ActionSelectField->setObjectName(QStringLiteral("ActionSelectField"));
    // Without this, pressing Enter in the dialog could trigger the field picker instead of the
    // dialog's default button.
    ActionSelectField->setAutoDefault(false);

    QGridLayout *g = Grid();
    // Rows are taken one after another, so the table row sits above the field row. The copies and
    // serial rows follow below them.
    int r = TakeRow();
    g->addWidget(lbDataTable, r, 0);
    g->addWidget(cbTableIndex, r, 1);
    r = TakeRow();
    g->addWidget(lbSearchField, r, 0);
    g->addWidget(txtFieldName, r, 1);
    g->addWidget(ActionSelectField, r, 2);
    AddCopiesRow();
    AddSerialRows();

    connect(ActionSelectField, &QPushButton::clicked, this, kit::Guarded([this] { ActionSelectFieldExecute(); }));
    MemoInfo->setPlainText(SearchInfoLines().join(u'\n'));
    // Runs after MemoInfo holds the default lines, so a language section can replace every caption
    // and the info text together.
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

// aLabelSearchSet must not be null, because ReadSetting dereferences it at once. aLabelPrint is
// used only when a field is picked from the SQL query.
void TFmSearchSet::SetData(TLabelSearchSet *aLabelSearchSet, TLabelPrint *aLabelPrint)
{
    aSet = aLabelSearchSet;
    aLabel = aLabelPrint;
    ReadSetting();
}

void TFmSearchSet::ReadSetting()
{
    cbTableIndex->setCurrentIndex(aSet->TableIndex);
    txtFieldName->setText(aSet->FieldName);
    txtCnt->setValue(aSet->RepeatCnt);
    // EnableCom is stored as 1 or 0, and any value other than 1 leaves the box unchecked.
    ckEnableCom->setChecked(aSet->EnableCom == 1);
    cmbCom->setCurrentIndex(aSet->ComPort);
    cmbBaud->setCurrentIndex(aSet->ComBaud);
}

void TFmSearchSet::SaveSetting()
{
    aSet->TableIndex = cbTableIndex->currentIndex();
    aSet->FieldName = txtFieldName->text();
    aSet->RepeatCnt = txtCnt->value();
    aSet->EnableCom = ckEnableCom->isChecked() ? 1 : 0;
    aSet->ComPort = cmbCom->currentIndex();
    aSet->ComBaud = cmbBaud->currentIndex();
}

void TFmSearchSet::ActionSelectFieldExecute()
{
    // The combo box is tested, not aSet, so the picker follows a table choice that has not been
    // saved yet.
    if (cbTableIndex->currentIndex() == 0) {
        TFmFieldSelect dlg(this);
        if (kit::ExecDialog(dlg) == QDialog::Accepted)
            txtFieldName->setText(dlg.FieldName);
        return;
    }
    const TPickResult pick = SelectSqlFieldName(aLabel);
    // A cancelled pick leaves the field name as it was.
    if (!pick.Cancelled)
        txtFieldName->setText(pick.Text);
}

void TFmSearchSet::UpdateMsg()
{
    const TLangSection sec("FmSearchSet");
    UpdateCommonMsg(sec, QStringLiteral("查询打印参数"));
    sec.Caption(lbBaud, "Baud", QStringLiteral("串口速率"));
    sec.Caption(ActionSelectField, "ActionSelectField", QStringLiteral("选择字段"));
    sec.Caption(lbDataTable, "DataTable", QStringLiteral("数据表"));
    sec.Caption(lbSearchField, "SearchField", QStringLiteral("查询字段"));
    SetInfoLines(sec, SearchInfoLines());
    // The table choice keeps the built-in entries the section does not give,
    // so a file without them never empties the list and loses the choice.
    const int index = cbTableIndex->currentIndex();
    // mid caps the list at the built-in count, so a section with three entries renames only the
    // two existing items and never adds a row.
    const QStringList items = sec.Items("TableItem", TableItems()).mid(0, TableItems().size());
    for (int i = 0; i < items.size(); ++i)
        cbTableIndex->setItemText(i, items[i]);
    // The index read before renaming is set again, so the selected table stays the same after a
    // language change.
    cbTableIndex->setCurrentIndex(index);
}
