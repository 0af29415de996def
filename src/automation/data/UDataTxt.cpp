/*
 * Implements the text-file dialog. Its controls load from the bound TLabelTxtData record, and a
 * fetch stores them back into it. The fetch then imports the chosen file into FPreview, an
 * in-memory table that the dialog owns and lends to FModel for the grid. Because of that loan, the
 * model must let go of the table before the table is destroyed. On each language change, UpdateMsg
 * renames the controls, the delimiter and stepping choices, and the preview's column headers.
 * Whenever the grid's current row moves to a valid row, the main link is asked to refresh its
 * values.
 */
#include "automation/data/UDataTxt.h"

#include "automation/data/UDataGrid.h"
#include "automation/kit/UGridKit.h"
#include "automation/kit/UMainLink.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/kit/UWinKit.h"
#include "label/document/ULabelPrint.h"
#include "label/document/ULabelRecords.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// The number of text columns in the preview. PreviewFields, UpdateMsg and ActionGetDataExecute
// each loop from 1 to this value, so they name the same field1 … field20 columns.
constexpr int kPreviewFields = 20;

// The preview's fields: the row number, then field1 ... field20 of any length.
std::vector<TDataFieldDef> PreviewFields()
{
    // "id" comes first, so grid column 0 holds the row number; BuildControls narrows that column
    // to 56 pixels.
    std::vector<TDataFieldDef> fields{{QStringLiteral("id"), TDataFieldType::Integer, 0, QStringLiteral("序号")}};
    for (int n = 1; n <= kPreviewFields; ++n)
        fields.push_back({QStringLiteral("field%1").arg(n), TDataFieldType::Text, std::numeric_limits<int>::max(),
                          QStringLiteral("字段%1").arg(n)});
    return fields;
}

} // namespace

// FPreview is built from PreviewFields before the body runs. The model is created and pointed at
// it before BuildControls, because the grid is created from FModel.
TFmDataTxt::TFmDataTxt(QWidget *parent) : TVoskForm(parent), FPreview(PreviewFields())
{
    setObjectName(QStringLiteral("FmDataTxt"));
    setWindowTitle(QStringLiteral("文本文件"));
    FModel = new TDataGridModel(this);
    FModel->SetSource(&FPreview);
    BuildControls();
    resize(900, 600);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TFmDataTxt::~TFmDataTxt()
{
    // the model lets go of the preview before the preview goes
    FModel->SetSource(nullptr);
}

void TFmDataTxt::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Turns a member-function pointer into the callable that kit::AddAction expects, so each
    // command runs its handler on this dialog.
    auto action = [this](const char *name, const char *icon, void (TFmDataTxt::*handler)()) {
        return kit::AddAction(this, name, icon, [this, handler] { (this->*handler)(); });
    };
    ActionGetData = action("ActionGetData", "view-refresh", &TFmDataTxt::ActionGetDataExecute);
    ActionSave = action("ActionSave", "document-save", &TFmDataTxt::ActionSaveExecute);
    ActionCancel = action("ActionCancel", "dialog-cancel", &TFmDataTxt::ActionCancelExecute);
    ActionOpen = action("ActionOpen", "document-open", &TFmDataTxt::ActionOpenExecute);
    ActionOpen->setText(QStringLiteral("..."));

    ToolBar1 = kit::NewToolBar(this);
    ToolBar1->addAction(ActionSave);
    ToolBar1->addAction(ActionCancel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionGetData);
    root->addWidget(ToolBar1);

    auto label = [this](QLabel *&l, const char *name, const QString &text) {
        l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
    };
    auto combo = [this](QComboBox *&c, const char *name, const QStringList &items) {
        c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentIndex(0);
    };
    label(lbFileName, "lbFileName", QStringLiteral("文件名称"));
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    // The file name is read-only, so it changes only through ActionOpenExecute, which also resets
    // the current line.
    txtFileName->setReadOnly(true);
    btOpen = new QToolButton(this);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    btOpen->setDefaultAction(ActionOpen);
    btOpen->setToolButtonStyle(Qt::ToolButtonIconOnly);
    label(lbDelimeter, "lbDelimeter", QStringLiteral("分隔符"));
    combo(cmbDelimeter, "cmbDelimeter",
          {QStringLiteral("逗号[ , ]"), QStringLiteral("TAB"), QStringLiteral("分号[ ; ]"), QStringLiteral("竖线[ | ]")});
    label(lbBeginPos, "lbBeginPos", QStringLiteral("打印起始位置"));
    combo(cmbBeginPos, "cmbBeginPos", {QStringLiteral("第一笔记录"), QStringLiteral("当前记录")});
    label(lbRecStep, "lbRecStep", QStringLiteral("记录移动"));
    combo(cmbRecStep, "cmbRecStep", {QStringLiteral("不移动"), QStringLiteral("打印一笔向下移动一行")});
    label(lbCurPos, "lbCurPos", QStringLiteral("当前位置"));
    txtCurPos = new QSpinBox(this);
    txtCurPos->setObjectName(QStringLiteral("txtCurPos"));
    // Lines count from 1 here; SaveSetting subtracts 1, so the record's CurPos is never below 0.
    txtCurPos->setRange(1, std::numeric_limits<int>::max());
    txtCurPos->setValue(1);

    auto *form = new QGridLayout;
    form->addWidget(lbFileName, 0, 0);
    auto *file = new QHBoxLayout;
    file->setSpacing(2);
    file->addWidget(txtFileName, 1);
    file->addWidget(btOpen);
    // The file row spans three columns, so it stretches across both label-value pairs of the rows
    // below.
    form->addLayout(file, 0, 1, 1, 3);
    form->addWidget(lbDelimeter, 1, 0);
    form->addWidget(cmbDelimeter, 1, 1);
    form->addWidget(lbCurPos, 1, 2);
    form->addWidget(txtCurPos, 1, 3);
    form->addWidget(lbBeginPos, 2, 0);
    form->addWidget(cmbBeginPos, 2, 1);
    form->addWidget(lbRecStep, 2, 2);
    form->addWidget(cmbRecStep, 2, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    lbFileName->setBuddy(txtFileName);
    lbDelimeter->setBuddy(cmbDelimeter);
    lbBeginPos->setBuddy(cmbBeginPos);
    lbRecStep->setBuddy(cmbRecStep);
    lbCurPos->setBuddy(txtCurPos);
    root->addLayout(form);

    cxGrid1 = NewDataGrid(this, FModel);
    cxGrid1->horizontalHeader()->resizeSection(0, 56);
    // A cleared preview can leave no valid current index; that case is skipped, so the main link
    // refreshes only for a real row.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kit::Guarded([](const QModelIndex &current, const QModelIndex &) {
                if (!current.isValid())
                    return;
                if (TMainLink *link = MainLink())
                    link->RefreshValues();
            }));
    root->addWidget(cxGrid1, 1);
}

void TFmDataTxt::UpdateMsg()
{
    const TLangSection sec("FmDataTxt");
    sec.Caption(this, "Caption", QStringLiteral("文本文件"));
    sec.Caption(ActionGetData, "ActionGetData", QStringLiteral("获取数据"));
    sec.Caption(ActionSave, "ActionSave", QStringLiteral("保存"));
    sec.Caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    sec.Caption(lbFileName, "FileName", QStringLiteral("文件名称"));
    sec.Caption(lbDelimeter, "Separator", QStringLiteral("分隔符"));
    sec.Caption(lbBeginPos, "BeginPostion", QStringLiteral("打印起始位置"));
    sec.Caption(lbRecStep, "Move", QStringLiteral("记录移动"));
    sec.Caption(lbCurPos, "CurPosition", QStringLiteral("当前位置"));
    // These keys follow the combo's item order, and an item's index is the Delimeter value stored
    // in the record.
    const char *const separators[] = {"Separator0", "Separator1", "Separator2", "Separator3"};
    const QString separatorTexts[] = {QStringLiteral("逗号[ , ]"), QStringLiteral("TAB"), QStringLiteral("分号[ ; ]"),
                                      QStringLiteral("竖线[ | ]")};
    for (int i = 0; i < 4; ++i)
        cmbDelimeter->setItemText(i, sec.Text(separators[i], separatorTexts[i]));
    cmbBeginPos->setItemText(0, sec.Text("BeginPostion0", QStringLiteral("第一笔记录")));
    cmbBeginPos->setItemText(1, sec.Text("BeginPostion1", QStringLiteral("当前记录")));
    cmbRecStep->setItemText(0, sec.Text("RecStep0", QStringLiteral("不移动")));
    cmbRecStep->setItemText(1, sec.Text("RecStep1", QStringLiteral("打印一笔向下移动一行")));
    // Used by ActionOpenExecute as the file-open filter, in the translated wording.
    sFilter = sec.Text("dlgOpenTxt.Filter", QStringLiteral("文本文件")) + QStringLiteral("(*.txt)");
    // Renames the preview's columns; HeadersChanged then makes the grid repaint its header with
    // the new names.
    FPreview.SetDisplayLabel(QStringLiteral("id"), sec.Text("ID", QStringLiteral("序号")));
    const QString field = sec.Text("Field", QStringLiteral("字段"));
    for (int n = 1; n <= kPreviewFields; ++n)
        FPreview.SetDisplayLabel(QStringLiteral("field%1").arg(n), field + QString::number(n));
    FModel->HeadersChanged();
}

// ---- the record ----------------------------------------------------------------------

void TFmDataTxt::SetData(TLabelTxtData *aLabelTxtData)
{
    aSet = aLabelTxtData;
    ReadSetting();
    // The fetch first stores the controls just loaded, so an out-of-range value in the record is
    // written back as index 0. If the file cannot be read, the exception passes out of SetData.
    ActionGetDataExecute();
}

void TFmDataTxt::ReadSetting()
{
    if (!aSet)
        return;
    // a value outside a list shows (and is stored again) as its first
    // entry, which means the same: a comma, the first line, no stepping
    auto index = [](QComboBox *c, int v) { c->setCurrentIndex(v >= 0 && v < c->count() ? v : 0); };
    txtFileName->setText(aSet->FileName);
    index(cmbDelimeter, aSet->Delimeter);
    index(cmbBeginPos, aSet->BeginPos);
    index(cmbRecStep, aSet->RecStep);
    // lines count from 1 on screen, from 0 in the record
    txtCurPos->setValue(int(std::clamp<int64_t>(int64_t(aSet->CurPos) + 1, 1, std::numeric_limits<int>::max())));
}

void TFmDataTxt::SaveSetting()
{
    if (!aSet)
        return;
    aSet->FileName = txtFileName->text();
    aSet->Delimeter = cmbDelimeter->currentIndex();
    aSet->BeginPos = cmbBeginPos->currentIndex();
    aSet->RecStep = cmbRecStep->currentIndex();
    aSet->CurPos = txtCurPos->value() - 1;
}

// ---- commands ---------------------------------------------------------------------------

void TFmDataTxt::ActionGetDataExecute()
{
    // Stores the controls first, so the import uses the file and delimiter currently shown rather
    // than the record's older values.
    SaveSetting();
    // Clearing before the early return means that with no record or no file the grid shows no
    // stale rows.
    FPreview.Clear();
    if (!aSet || aSet->FileName.isEmpty())
        return;
    // The import target columns, in order: the file's first column goes into field1, the second
    // into field2, and so on.
    QStringList fields;
    for (int n = 1; n <= kPreviewFields; ++n)
        fields << QStringLiteral("field%1").arg(n);
    try {
        // column j is what the placeholder of number j reads: the comma with
        // quoting, any other delimiter without
        const QChar delimiter = aSet->DelimiterChar();
        ImportTextFile(aSet->FileName, TDataSetRef(FPreview), fields, {delimiter}, 0,
                       delimiter == u',' ? TTextSplit::Csv : TTextSplit::Plain);
    } catch (...) {
        FPreview.Clear();
        throw;
    }
    // Puts the preview's cursor on its first row once the import succeeds.
    FPreview.First();
}

void TFmDataTxt::ActionOpenExecute()
{
    // Opens in the current file's folder; with no file, an empty start path leaves the choice to
    // kit::GetOpenFileName.
    const QString start = txtFileName->text().isEmpty() ? QString() : QFileInfo(txtFileName->text()).absolutePath();
    const QString name = kit::GetOpenFileName(this, QString(), start, sFilter);
    // Cancelling the file chooser leaves both the file name and the current line unchanged.
    if (name.isEmpty())
        return;
    txtFileName->setText(name);
    // The preview is not refetched here; it keeps the old file's rows until Get data runs.
    txtCurPos->setValue(1);
}

void TFmDataTxt::ActionSaveExecute()
{
    SaveSetting();
    accept();
}

// Cancel does not undo anything already stored: SetData's fetch and each Get data have written the
// controls into the record.
void TFmDataTxt::ActionCancelExecute() { reject(); }

std::unique_ptr<TFmDataTxt> NewFmDataTxt(TLabelPrint *doc, QWidget *parent)
{
    // Without a document there is no record to bind, so no dialog is made.
    if (!doc)
        return nullptr;
    auto form = std::make_unique<TFmDataTxt>(parent);
    // If SetData throws, the form is destroyed during unwinding and the caller receives nothing.
    form->SetData(&doc->LabelTxtData());
    return form;
}
