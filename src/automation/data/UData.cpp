// The data window: its controls, settings, language and filter bar. The
// commands are in UDataCommands.cpp.
#include "automation/data/UData.h"

#include "automation/kit/UGridKit.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGSet.h"
#include "label/document/ULabelPrint.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>


// ---- creation ------------------------------------------------------------------------

TFmData::TFmData(QWidget *parent) : TVoskForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmData"));
    setModal(false);
    // FModel reads the document's data cursor. FProxy wraps it: it filters the rows and tracks the
    // current row. The view and the print engine both use FProxy, so the filter decides which rows
    // print.
    FModel = new TDataGridModel(this);
    FProxy = new TDataGridProxy(FModel, this);
    // FGridSync holds sync requests and runs SyncGridRow afterwards. Many moves of the current row
    // close together therefore lead to one change of the grid's selection.
    FGridSync = new kit::TUpdateTimer([this] { SyncGridRow(); }, this);
    // A move of the proxy's current row, as in print stepping, does not touch the view directly.
    // It only asks for a later sync.
    FProxy->OnMoved = [this] { FGridSync->Request(); };
    // BuildControls must come first. ConnectControls, UpdateMsg and UpdateActions all use the
    // widget and action pointers it fills.
    BuildControls();
    ConnectControls();
    // 900×560 is the default that each stored value below overrides. A stored value of 0 or less
    // keeps the default. For example, stored left 120, top 0 and width 0 give left 120, the
    // default top and a width of 900.
    resize(900, 560);
    // the place of the last session, each value only when it was stored
    if (const TGSET *gset = GSet()) {
        QRect r = geometry();
        if (gset->DataFormLeft > 0)
            r.moveLeft(gset->DataFormLeft);
        if (gset->DataFormTop > 0)
            r.moveTop(gset->DataFormTop);
        if (gset->DataFormWidth > 0)
            r.setWidth(gset->DataFormWidth);
        if (gset->DataFormHeight > 0)
            r.setHeight(gset->DataFormHeight);
        // Without a stored place the window is placed when it shows (the
        // middle of the screen), not at the corner with its title above it.
        if (gset->DataFormLeft > 0 || gset->DataFormTop > 0)
            setGeometry(r);
        else
            resize(r.size());
    }
    // No document is set yet, so captions are set and the filter text is shown against no table.
    UpdateMsg();
    // UpdateMsg runs again on each change of language, so every caption and filter text is
    // rebuilt.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    FTimer1.setObjectName(QStringLiteral("Timer1"));
    FTimer1.setInterval(3000);
    // The timer runs whether or not a document is set; each tick calls Timer1Timer.
    connect(&FTimer1, &QTimer::timeout, this, kit::Guarded([this] { Timer1Timer(); }));
    FTimer1.start();
    // With no document yet, this disables every command and toolbar button.
    UpdateActions();
}

namespace {
// Registered through SetFmData; FmData returns it to the rest of the program.
TFmData *gFmData = nullptr;
} // namespace

TFmData *FmData() { return gFmData; }
void SetFmData(TFmData *form) { gFmData = form; }

TFmData::~TFmData()
{
    // The global is cleared only if it still names this window, so another registered window stays
    // registered.
    if (gFmData == this)
        gFmData = nullptr;
    // The timer is stopped first, so no import tick runs while the window is being torn down.
    FTimer1.stop();
    // FProxy is a child of this window and is freed with it. The document's print rows are
    // detached only while they still point at this window's proxy.
    if (FALabelPrint && &FALabelPrint->PrintRows() == FProxy)
        FALabelPrint->SetPrintRows(nullptr);
    // The model drops its pointer to the document's cursor before the document can outlive it.
    FModel->SetSource(nullptr);
}

void TFmData::BuildControls()
{
    // From top to bottom: toolbar, settings row, filter bar, the grid (stretch 1, so it takes the
    // spare height) and the footer.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Each action gets a name and an optional icon. It is added to the window, so its shortcut
    // works while the window is active.
    auto action = [this](QAction *&a, const char *name, const char *icon) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (icon)
            a->setIcon(kit::Icon(QLatin1String(icon)));
        addAction(a);
    };
    action(ActionBatchGen, "ActionBatchGen", "view-list-details");
    action(ActionFirstNoPrint, "ActionFirstNoPrint", "go-jump");
    // The actions without an icon appear only in the drop-down menus of the toolbar buttons.
    action(ActionClearNoPrint, "ActionClearNoPrint", nullptr);
    action(ActionClearPrint, "ActionClearPrint", nullptr);
    action(ActionClearAll, "ActionClearAll", nullptr);
    action(ActionImportTxt, "ActionImportTxt", nullptr);
    action(ActionImportExcel, "ActionImportExcel", nullptr);
    action(ActionImportCSV, "ActionImportCSV", nullptr);
    action(ActionExportTxt, "ActionExportTxt", nullptr);
    action(ActionExportExcel, "ActionExportExcel", nullptr);
    action(ActionGenBmp, "ActionGenBmp", "insert-image");
    action(ActionFilterByValue, "ActionFilterByValue", "view-filter");

    // the toolbar, left to right
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setIconSize(QSize(22, 22));
    // The helper returns the action that addWidget gives back. Showing or hiding a widget placed
    // in a toolbar goes through that action, which is why FGenBmpButton is kept.
    auto button = [this](QToolButton *&b, const char *name, const char *icon, QMenu *menu) {
        b = new QToolButton(FToolBar);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        if (icon)
            b->setIcon(kit::Icon(QLatin1String(icon)));
        if (menu) {
            b->setMenu(menu);
            // InstantPopup makes a click open the menu at once. For that reason btClear, btImport
            // and btExport are not connected to any command of their own.
            b->setPopupMode(QToolButton::InstantPopup);
        }
        return FToolBar->addWidget(b);
    };
    auto *clearMenu = new QMenu(this);
    clearMenu->addActions({ActionClearNoPrint, ActionClearPrint, ActionClearAll});
    auto *importMenu = new QMenu(this);
    importMenu->addActions({ActionImportTxt, ActionImportExcel, ActionImportCSV});
    auto *exportMenu = new QMenu(this);
    exportMenu->addActions({ActionExportTxt, ActionExportExcel});
    button(btClear, "btClear", "edit-clear", clearMenu);
    button(btBatchGen, "btBatchGen", "view-list-details", nullptr);
    button(btImport, "btImport", "document-import", importMenu);
    button(btExport, "btExport", "document-export", exportMenu);
    button(btLocate, "btLocate", "go-jump", nullptr);
    FGenBmpButton = button(btGenBmp, "btGenBmp", "insert-image", nullptr);
    // The picture button stays hidden until Ctrl+F12 reveals it.
    FGenBmpButton->setVisible(false);
    root->addWidget(FToolBar);

    // the label's data settings
    auto *settings = new QHBoxLayout;
    settings->setSpacing(6);
    // The two radios get ids 0 and 1 in an exclusive QButtonGroup. These ids are what WriteSetting
    // stores through checkedId. The first radio starts checked.
    auto radios = [this](QGroupBox *&box, const char *name, QRadioButton *&a, QRadioButton *&b, QButtonGroup *&group) {
        box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        a = new QRadioButton(box);
        a->setObjectName(QLatin1String(name) + QStringLiteral("_0"));
        b = new QRadioButton(box);
        b->setObjectName(QLatin1String(name) + QStringLiteral("_1"));
        group = new QButtonGroup(box);
        group->addButton(a, 0);
        group->addButton(b, 1);
        a->setChecked(true);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(6, 2, 6, 2);
        l->addWidget(a);
        l->addWidget(b);
        return box;
    };
    // The print-start group uses id 0 for the first record and id 1 for the current record.
    settings->addWidget(radios(rgPrintPos1, "rgPrintPos1", rbPrintPosFirst, rbPrintPosCur, FPrintPos));
    settings->addWidget(radios(rgMoveStep1, "rgMoveStep1", rbMoveStep0, rbMoveStep1, FMoveStep));
    // The step group starts on id 1, "move to the next", instead of the helper's default of id 0.
    rbMoveStep1->setChecked(true);
    auto *checks = new QGroupBox(this);
    checks->setObjectName(QStringLiteral("gbImport"));
    auto *cl = new QGridLayout(checks);
    cl->setContentsMargins(6, 2, 6, 2);
    cbPrintOnce1 = new QCheckBox(checks);
    cbPrintOnce1->setObjectName(QStringLiteral("cbPrintOnce1"));
    Check_AutoImport1 = new QCheckBox(checks);
    Check_AutoImport1->setObjectName(QStringLiteral("Check_AutoImport1"));
    Check_IgnoreFirstLine1 = new QCheckBox(checks);
    Check_IgnoreFirstLine1->setObjectName(QStringLiteral("Check_IgnoreFirstLine1"));
    Edit_ImportFileName1 = new QLineEdit(checks);
    Edit_ImportFileName1->setObjectName(QStringLiteral("Edit_ImportFileName1"));
    cl->addWidget(cbPrintOnce1, 0, 0);
    cl->addWidget(Check_AutoImport1, 0, 1);
    cl->addWidget(Check_IgnoreFirstLine1, 0, 2);
    // The import file name spans row 1 across all three columns, under the checkboxes.
    cl->addWidget(Edit_ImportFileName1, 1, 0, 1, 3);
    // The stretch on column 2 keeps the first two checkboxes at their natural width.
    cl->setColumnStretch(2, 1);
    // The check group takes the spare width of the settings row; the radio groups keep theirs.
    settings->addWidget(checks, 1);
    root->addLayout(settings);

    auto *filterHost = new QWidget(this);
    BuildFilterBar(filterHost);
    root->addWidget(filterHost);

    // the grid: read-only, fixed row height, no sorting, tooltips with the whole text
    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("view1"));
    // The view shows the proxy, so grid row numbers are filtered row numbers, not positions in the
    // table.
    FView->setModel(FProxy);
    SetupDataGrid(FView);
    // The context menu is built on each request by GridContextMenu.
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(FView, 1);
    // The footer's count is kept current by the `counted` handler in ConnectControls.
    FFooter = new TGridFooter(FView, this);
    root->addWidget(FFooter);
}

void TFmData::BuildFilterBar(QWidget *host)
{
    auto *l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    labFilter = new QLabel(host);
    labFilter->setObjectName(QStringLiteral("labFilter"));
    cbFilterField = new QComboBox(host);
    cbFilterField->setObjectName(QStringLiteral("cbFilterField"));
    cbFilterOp = new QComboBox(host);
    cbFilterOp->setObjectName(QStringLiteral("cbFilterOp"));
    txtFilterValue = new QLineEdit(host);
    txtFilterValue->setObjectName(QStringLiteral("txtFilterValue"));
    txtFilterValue->setClearButtonEnabled(true);
    cbFilterJoin = new QComboBox(host);
    cbFilterJoin->setObjectName(QStringLiteral("cbFilterJoin"));
    btFilterAdd = new QPushButton(host);
    btFilterAdd->setObjectName(QStringLiteral("btFilterAdd"));
    btFilterAdd->setIcon(kit::Icon(QStringLiteral("view-filter")));
    btFilterClear = new QPushButton(host);
    btFilterClear->setObjectName(QStringLiteral("btFilterClear"));
    btFilterClear->setIcon(kit::Icon(QStringLiteral("edit-clear")));
    // Enter belongs to the field it is pressed in, never to a button
    for (QPushButton *b : {btFilterAdd, btFilterClear}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    labFilterText = new QLabel(host);
    labFilterText->setObjectName(QStringLiteral("labFilterText"));
    // The filter text can be selected and copied, but it cannot be edited.
    labFilterText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labFilterText->setMinimumWidth(80);
    // An Ignored horizontal policy lets a long filter text be cut off instead of widening the
    // window. ShowFilterText puts the whole text in the tooltip.
    labFilterText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(labFilter);
    l->addWidget(cbFilterField);
    l->addWidget(cbFilterOp);
    // The value field gets one part of the spare width and the filter text two parts.
    l->addWidget(txtFilterValue, 1);
    l->addWidget(cbFilterJoin);
    l->addWidget(btFilterAdd);
    l->addWidget(btFilterClear);
    l->addWidget(labFilterText, 2);
}

void TFmData::ConnectControls()
{
    // Each action's triggered signal runs the matching Execute member through kit::Guarded.
    auto on = [this](QAction *a, void (TFmData::*handler)()) {
        connect(a, &QAction::triggered, this, kit::Guarded([this, handler] { (this->*handler)(); }));
    };
    on(ActionBatchGen, &TFmData::ActionBatchGenExecute);
    on(ActionFirstNoPrint, &TFmData::ActionFirstNoPrintExecute);
    on(ActionClearNoPrint, &TFmData::ActionClearNoPrintExecute);
    on(ActionClearPrint, &TFmData::ActionClearPrintExecute);
    on(ActionClearAll, &TFmData::ActionClearAllExecute);
    on(ActionImportTxt, &TFmData::ActionImportTxtExecute);
    on(ActionImportExcel, &TFmData::ActionImportExcelExecute);
    on(ActionImportCSV, &TFmData::ActionImportCSVExecute);
    on(ActionExportTxt, &TFmData::ActionExportTxtExecute);
    on(ActionExportExcel, &TFmData::ActionExportExcelExecute);
    on(ActionGenBmp, &TFmData::ActionGenBmpExecute);
    // Toolbar buttons without a menu forward their clicks to their actions. UpdateActions still
    // enables the buttons and the actions separately.
    connect(btBatchGen, &QToolButton::clicked, ActionBatchGen, &QAction::trigger);
    connect(btLocate, &QToolButton::clicked, ActionFirstNoPrint, &QAction::trigger);
    connect(btGenBmp, &QToolButton::clicked, ActionGenBmp, &QAction::trigger);
    // the picture export's button shows once Ctrl+F12 is pressed in the window
    auto *reveal = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    // WindowShortcut limits the key to this window while it is active. Once shown, the button
    // stays visible; nothing hides it again.
    reveal->setContext(Qt::WindowShortcut);
    connect(reveal, &QShortcut::activated, this, kit::Guarded([this] { FGenBmpButton->setVisible(true); }));

    // the grid's current row is the table's
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kit::Guarded([this](const QModelIndex &current, const QModelIndex &) {
                // SyncGridRow sets FSyncing, so its own selection change does not call MoveTo
                // again. For example: the proxy moves to row 5, the sync selects row 5,
                // currentRowChanged(5) fires, and the guard stops it. A click on the row that is
                // already current also does nothing.
                if (!FSyncing && current.isValid() && current.row() != FProxy->Current())
                    FProxy->MoveTo(current.row());
            }));
    // The footer count is refreshed after every kind of change to the proxy's rows, including a
    // new filter, which arrives as a reset or a layout change.
    auto counted = kit::Guarded([this] { FFooter->SetCount(FProxy->rowCount()); });
    connect(FProxy, &QAbstractItemModel::modelReset, this, counted);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, counted);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, counted);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, counted);
    // A model reset loses the view's current index, so the grid must be moved to the proxy's
    // current row again.
    connect(FProxy, &QAbstractItemModel::modelReset, this, kit::Guarded([this] { FGridSync->Request(); }));
    connect(FView, &QTableView::customContextMenuRequested, this,
            kit::Guarded([this](const QPoint &pos) { GridContextMenu(pos); }));

    // the filter bar
    auto add = [this] {
        // The index is -1 when the field list is empty, for example with no table, and then no
        // condition is added.
        const int field = cbFilterField->currentIndex();
        if (field < 0)
            return;
        TFilterCond c;
        // Each item's data holds the field name; its visible text is the caption.
        c.Field = cbFilterField->currentData().toString();
        // An index outside the operator list is clamped. For example, -1 while the combo is being
        // refilled becomes the first operator.
        c.Op = TFilterOp(std::clamp(cbFilterOp->currentIndex(), 0, kFilterOpCount - 1));
        c.Value = txtFilterValue->text();
        AddFilterCondition(c);
    };
    connect(btFilterAdd, &QPushButton::clicked, this, kit::Guarded(add));
    connect(txtFilterValue, &QLineEdit::returnPressed, this, kit::Guarded(add));
    connect(btFilterClear, &QPushButton::clicked, this, kit::Guarded([this] { SetFilter(TDataFilter()); }));
    connect(cbFilterOp, &QComboBox::currentIndexChanged, this, kit::Guarded([this](int op) {
                // Operators that take no value disable the value field. An index of -1, seen while
                // the combo is cleared, leaves it enabled.
                txtFilterValue->setEnabled(op < 0 || FilterOpTakesValue(TFilterOp(op)));
            }));
}

// ---- the document and its settings ------------------------------------------------------

void TFmData::SetaLabelPrint(TLabelPrint *doc)
{
    // The document's print rows become this window's filtered proxy, so the grid filter also
    // limits what prints.
    FALabelPrint = doc;
    if (doc)
        doc->SetPrintRows(FProxy);
    // RefreshTable must run before ReadSetting. The filter stored in the document is checked
    // against FieldNames, which come from the model's source table.
    RefreshTable();
    ReadSetting();
    UpdateActions();
}

void TFmData::RefreshTable()
{
    // With no document the source is null and the grid is emptied.
    TDataCursor *rows = FALabelPrint ? &FALabelPrint->DataCursor() : nullptr;
    // A shared cursor's table is re-read first, so changes made outside this window appear.
    if (auto *shared = dynamic_cast<TSharedCursor *>(rows))
        shared->Table().Refresh();
    // The same cursor is reloaded in place; a different one replaces the model's source.
    if (FModel->Source() == rows)
        FModel->Reload();
    else
        FModel->SetSource(rows);
    // Captions, the filter's field list and column widths all depend on the new columns.
    ApplyFieldLabels();
    FFooter->SetCount(FProxy->rowCount());
    ShowFilterText();
    // After the model changes, the current row is selected again once the sync runs.
    FGridSync->Request();
}

void TFmData::CurrentRowChanged() { FGridSync->Request(); }

void TFmData::SyncGridRow()
{
    // A current row of -1 means no row, and the grid is left as it is.
    const int row = FProxy->Current();
    const QModelIndex now = FView->currentIndex();
    // Returning when the row is already current avoids resetting the selection and scrolling for
    // nothing.
    if (row < 0 || (now.isValid() && now.row() == row))
        return;
    FSyncing = true;
    // The column of the current cell is kept. For example, if the current cell is in column 3 and
    // the proxy moves from row 4 to row 7, the target is (7, 3); with no current cell it is (7,
    // 0).
    const QModelIndex target = FProxy->index(row, now.isValid() ? now.column() : 0);
    // The whole row is selected, and the old selection is dropped.
    FView->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FView->scrollTo(target);
    FSyncing = false;
}

void TFmData::ReadSetting()
{
    if (!FALabelPrint)
        return;
    const TLabelPrint &d = *FALabelPrint;
    // the print engine starts at the first row only for 0 and steps only for 1
    (d.dataPrintPos1() == 0 ? rbPrintPosFirst : rbPrintPosCur)->setChecked(true);
    (d.dataMoveStep1() == 1 ? rbMoveStep1 : rbMoveStep0)->setChecked(true);
    // Any non-zero print-once value checks the box; WriteSetting stores only 0 or 1.
    cbPrintOnce1->setChecked(d.dataPrintOnce1() != 0);
    Check_AutoImport1->setChecked(d.dataAutoImport1());
    Check_IgnoreFirstLine1->setChecked(d.dataIgnoreFirsLine1());
    Edit_ImportFileName1->setText(d.dataImportFile1());
    // a filter that cannot be read back leaves the grid unfiltered
    const std::optional<TDataFilter> filter = TDataFilter::FromHex(d.dataFilterText(), FieldNames());
    SetFilter(filter ? *filter : TDataFilter());
}

void TFmData::WriteSetting()
{
    if (!FALabelPrint)
        return;
    TLabelPrint &d = *FALabelPrint;
    // checkedId gives -1 when no radio is checked, and max turns that into 0. The radios start
    // checked, so one is normally set.
    d.SetdataPrintPos1(std::max(0, FPrintPos->checkedId()));
    d.SetdataMoveStep1(std::max(0, FMoveStep->checkedId()));
    d.SetdataPrintOnce1(cbPrintOnce1->isChecked() ? 1 : 0);
    d.SetdataAutoImport1(Check_AutoImport1->isChecked());
    d.SetdataIgnoreFirsLine1(Check_IgnoreFirstLine1->isChecked());
    // Spaces around the import file name are not stored.
    d.SetdataImportFile1(Edit_ImportFileName1->text().trimmed());
    // An empty filter is stored as an empty string instead of hex text.
    d.SetdataFilterText(Filter().IsEmpty() ? QString() : Filter().ToHex());
    d.SetSettingChanged(true);
}

void TFmData::showEvent(QShowEvent *e)
{
    TVoskForm::showEvent(e);
    // Spontaneous show events come from the window system, for example restoring from minimised.
    // Only a real show() reloads the controls from the document.
    if (!e->spontaneous())
        plat::Guard([this] {
            ReadSetting();
            UpdateActions();
        });
}

void TFmData::hideEvent(QHideEvent *e)
{
    TVoskForm::hideEvent(e);
    // closing the window, not minimising it
    if (!e->spontaneous())
        plat::Guard([this] {
            WriteSetting();
            StorePlace();
        });
}

void TFmData::StorePlace()
{
    TGSET *gset = GSet();
    if (!gset)
        return;
    // geometry() leaves out the window frame, just as the constructor's setGeometry does, so the
    // window reopens at the same place.
    const QRect r = geometry();
    gset->DataFormLeft = r.left();
    gset->DataFormTop = r.top();
    gset->DataFormWidth = r.width();
    gset->DataFormHeight = r.height();
    // The global settings are written at once, so the place survives even if the program does not
    // end normally.
    gset->WriteSetting();
}

QStringList TFmData::FieldNames() const
{
    QStringList names;
    // Without a source table, the data module's field list is used instead.
    if (const TDataCursor *rows = FModel->Source())
        for (int f = 0; f < rows->FieldCount(); ++f)
            names << rows->Field(f).Name;
    else
        names = TdmBar::DataFieldNames();
    return names;
}

QString TFmData::FieldCaption(const QString &field) const
{
    const TDataCursor *rows = FModel->Source();
    // An unknown field, or no source at all, returns the field name itself.
    const int f = rows ? rows->FieldIndex(field) : -1;
    if (f < 0)
        return field;
    // An empty display label falls back to the field's name.
    return rows->Field(f).DisplayLabel.isEmpty() ? rows->Field(f).Name : rows->Field(f).DisplayLabel;
}

void TFmData::UpdateActions()
{
    // Every command needs a document, so all commands are enabled together or disabled together.
    const bool table = FALabelPrint != nullptr;
    for (QAction *a : {ActionBatchGen, ActionFirstNoPrint, ActionClearNoPrint, ActionClearPrint, ActionClearAll,
                       ActionGenBmp, ActionImportTxt, ActionImportExcel, ActionImportCSV, ActionExportTxt,
                       ActionExportExcel})
        a->setEnabled(table);
    // The buttons are not tied to the actions' enabled state, so each one is set here as well.
    btBatchGen->setEnabled(table);
    btLocate->setEnabled(table);
    btGenBmp->setEnabled(table);
    btImport->setEnabled(table);
    btExport->setEnabled(table);
    btClear->setEnabled(table);
}

// ---- language -----------------------------------------------------------------------------

namespace {
// Sets a field's display label on every table that shows it.
void SetFieldLabel(TDataCursor *rows, const QString &field, const QString &label)
{
    // Only these two cursor kinds carry display labels; any other cursor is left as it is.
    if (auto *t = dynamic_cast<TDataTable *>(rows))
        t->SetDisplayLabel(field, label);
    else if (auto *s = dynamic_cast<TSharedCursor *>(rows))
        s->SetDisplayLabel(field, label);
}
} // namespace

void TFmData::ApplyFieldLabels()
{
    const TLangSection sec("FmData");
    QList<std::pair<QString, QString>> labels{
        {QStringLiteral("id"), sec.Text("ID", QStringLiteral("序号"))},
        {QStringLiteral("print_cnt"), sec.Text("PrintCnt", QStringLiteral("打印次数"))},
        {QStringLiteral("print_time"), sec.Text("PrintTime", QStringLiteral("打印时间"))},
    };
    const QString field = sec.Text("Field", QStringLiteral("字段"));
    // Fields field1 to field20 get the language's word for "field" followed by their number. For
    // example, field7 gets that word plus 7.
    for (int n = 1; n <= 20; ++n)
        labels.append({QStringLiteral("field%1").arg(n), field + QString::number(n)});
    // the table in use, the label's own table and the data module's tables
    std::vector<TDataCursor *> tables;
    // The same labels go on every listed table, so a table used elsewhere shows the same captions.
    if (FALabelPrint) {
        tables.push_back(&FALabelPrint->DataCursor());
        tables.push_back(&FALabelPrint->MemTable());
    }
    if (dmBar) {
        tables.push_back(&dmBar->qrData);
        tables.push_back(&dmBar->qrData_ACursor);
    }
    for (TDataCursor *t : tables)
        for (const auto &[name, label] : labels)
            if (t->FieldIndex(name) >= 0)
                SetFieldLabel(t, name, label);
    // The model's headers are refreshed after the labels change.
    FModel->HeadersChanged();
    // the filter bar's field list follows the captions (the id column shows
    // positions, so it is not offered)
    const QString keep = cbFilterField->currentData().toString();
    cbFilterField->clear();
    if (const TDataCursor *rows = FModel->Source()) {
        // Columns are walked in view order, and FieldOfColumn maps each one to its field index.
        for (int c = 0; c < FModel->columnCount(); ++c) {
            const int f = FModel->FieldOfColumn(c);
            if (rows->Field(f).Name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
                continue;
            cbFilterField->addItem(FieldCaption(rows->Field(f).Name), rows->Field(f).Name);
        }
    }
    const int again = cbFilterField->findData(keep);
    cbFilterField->setCurrentIndex(again >= 0 ? again : 0);
    // column widths by kind, once per table
    if (FModel->columnCount() > 0) {
        // The first column is set to 64 px, and the count and time columns only when the table has
        // them.
        FView->setColumnWidth(0, 64);
        const int cnt = FModel->ColumnOfField(QStringLiteral("print_cnt"));
        const int time = FModel->ColumnOfField(QStringLiteral("print_time"));
        if (cnt >= 0)
            FView->setColumnWidth(cnt, 72);
        if (time >= 0)
            FView->setColumnWidth(time, 140);
    }
}

void TFmData::UpdateMsg()
{
    const TLangSection sec("FmData");
    sec.Caption(this, "Title", QStringLiteral("数据"));
    sec.Caption(btBatchGen, "ButtonGenData", QStringLiteral("批量生成数据"));
    sec.Caption(btLocate, "ButtonLocate", QStringLiteral("定位至未打印"));
    sec.Caption(btClear, "ButtonClear", QStringLiteral("清空"));
    sec.Caption(btImport, "ButtonImport", QStringLiteral("导入"));
    sec.Caption(btExport, "ButtonExport", QStringLiteral("导出"));
    sec.Caption(ActionBatchGen, "ActionBatchGen", QStringLiteral("数据生成"));
    sec.Caption(ActionFirstNoPrint, "ActionFirstNoPrint", QStringLiteral("快速定位"));
    sec.Caption(ActionImportTxt, "ActionImportTxt", QStringLiteral("导入文本"));
    sec.Caption(ActionImportExcel, "ActionImportExcel", QStringLiteral("导入Excel"));
    sec.Caption(ActionImportCSV, "ActionImportCSV", QStringLiteral("导入CSV"));
    sec.Caption(ActionExportTxt, "ActionExportTxt", QStringLiteral("导出文本"));
    sec.Caption(ActionExportExcel, "ActionExportExcel", QStringLiteral("导出Excel"));
    sec.Caption(ActionClearNoPrint, "ActionClearNoPrint", QStringLiteral("清空未打印"));
    sec.Caption(ActionClearPrint, "ActionClearPrint", QStringLiteral("清空已打印"));
    sec.Caption(ActionClearAll, "ActionClearAll", QStringLiteral("清空所有"));
    sec.Caption(ActionGenBmp, "ActionGenBmp", QStringLiteral("生成图片"));
    // btGenBmp is not bound to ActionGenBmp, so it copies the action's caption.
    btGenBmp->setText(ActionGenBmp->text());
    sec.Caption(rgPrintPos1, "PrintPos", QStringLiteral("打印开始位置"));
    sec.Caption(rbPrintPosFirst, "PrintPosFirst", QStringLiteral("第一笔记录"));
    sec.Caption(rbPrintPosCur, "PrintPosCur", QStringLiteral("当前记录"));
    sec.Caption(rgMoveStep1, "PrintStep", QStringLiteral("每打印一笔"));
    sec.Caption(rbMoveStep0, "PrintStep0", QStringLiteral("位置不移动"));
    sec.Caption(rbMoveStep1, "PrintStep1", QStringLiteral("移动到下一笔"));
    sec.Caption(cbPrintOnce1, "PrintOnce", QStringLiteral("防重复打印"));
    sec.Caption(Check_AutoImport1, "AutoImport", QStringLiteral("自动导入"));
    sec.Caption(Check_IgnoreFirstLine1, "IgnoreFirstLine", QStringLiteral("跳过首行"));
    sec.Hint(Edit_ImportFileName1, "ImportFileName", QStringLiteral("自动导入的文件"));
    // The placeholder repeats the hint, so the empty field says what belongs in it.
    Edit_ImportFileName1->setPlaceholderText(Edit_ImportFileName1->toolTip());
    sMsgExport = sec.Text("sMsgExport", QStringLiteral("数据导出"));
    sMsgExportComplete = sec.Text("sMsgExportComplete", QStringLiteral("导出完成"));
    sMsgSureClear = sec.Text("sMsgSureClear", QStringLiteral("确定要清空数据吗?"));
    sMsgClear = sec.Text("sMsgClear", QStringLiteral("清空"));

    // the filter bar
    sec.Caption(labFilter, "FilterLabel", QStringLiteral("筛选:"));
    sec.Caption(btFilterAdd, "FilterAdd", QStringLiteral("添加条件"));
    sec.Caption(btFilterClear, "FilterClear", QStringLiteral("清除筛选"));
    sec.Caption(ActionFilterByValue, "FilterByValue", QStringLiteral("按此值筛选"));
    FFilterNone = sec.Text("FilterNone", QStringLiteral("(无筛选)"));
    // Both arrays are indexed by the TFilterOp value. Their order must match the combo index that
    // ConnectControls casts to TFilterOp.
    static const char *const opKeys[kFilterOpCount] = {"FilterOp1", "FilterOp2", "FilterOp3",  "FilterOp4",
                                                       "FilterOp5", "FilterOp6", "FilterOp7",  "FilterOp8",
                                                       "FilterOp9", "FilterOp10", "FilterOp11", "FilterOp12"};
    static const char16_t *const opTexts[kFilterOpCount] = {u"包含",   u"不包含",   u"等于", u"不等于",
                                                            u"开头是", u"结尾是",   u"小于", u"小于等于",
                                                            u"大于",   u"大于等于", u"为空", u"不为空"};
    FFilterOps.clear();
    for (int i = 0; i < kFilterOpCount; ++i)
        FFilterOps << sec.Text(opKeys[i], QString::fromUtf16(opTexts[i]));
    FFilterJoins = {sec.Text("FilterAnd", QStringLiteral("且")), sec.Text("FilterOr", QStringLiteral("或"))};
    // clear() resets the index to -1, so the old choice is saved first. For example, index 3 is
    // restored to 3 after the refill; -1 becomes 0.
    const int op = std::max(0, cbFilterOp->currentIndex());
    cbFilterOp->clear();
    cbFilterOp->addItems(FFilterOps);
    cbFilterOp->setCurrentIndex(op);
    const int join = std::max(0, cbFilterJoin->currentIndex());
    cbFilterJoin->clear();
    cbFilterJoin->addItems(FFilterJoins);
    cbFilterJoin->setCurrentIndex(join);

    // The field captions and the filter text use this language's texts, so they are rebuilt last.
    ApplyFieldLabels();
    ShowFilterText();
}

// ---- the filter --------------------------------------------------------------------------

void TFmData::SetFilter(const TDataFilter &filter)
{
    FProxy->SetFilter(filter);
    // printing from the current row never starts on a row the filter hides
    FProxy->ShowCurrent();
    // A loaded filter sets the join combo. Clearing the filter leaves the user's last choice
    // alone.
    if (!filter.IsEmpty())
        cbFilterJoin->setCurrentIndex(filter.Or ? 1 : 0);
    FFooter->SetCount(FProxy->rowCount());
    ShowFilterText();
    FGridSync->Request();
}

void TFmData::AddFilterCondition(const TFilterCond &cond)
{
    // The join in the combo applies to the whole filter. For example, with "A and B" and the combo
    // on "or", adding C gives "A or B or C".
    TDataFilter f = Filter();
    f.Or = cbFilterJoin->currentIndex() == 1;
    f.Conds << cond;
    // The new filter is applied at once. It reaches the document only through WriteSetting.
    SetFilter(f);
}

void TFmData::ShowFilterText()
{
    const TDataFilter &f = Filter();
    // Conditions are shown with field captions and the operator and join texts of the current
    // language.
    const QString text = f.IsEmpty()
                             ? FFilterNone
                             : f.Text([this](const QString &field) { return FieldCaption(field); }, FFilterOps,
                                      FFilterJoins);
    labFilterText->setText(text);
    labFilterText->setToolTip(text);
    // Clear is disabled while there is nothing to clear.
    btFilterClear->setEnabled(!f.IsEmpty());
}

void TFmData::GridContextMenu(const QPoint &pos)
{
    // A click outside any cell gives field -1, and no menu opens.
    const QModelIndex at = FView->indexAt(pos);
    const int field = at.isValid() ? FModel->FieldOfColumn(at.column()) : -1;
    const TDataCursor *rows = FModel->Source();
    // the id column shows positions, not values
    if (field < 0 || !rows || rows->Field(field).Name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
        return;
    QMenu menu(this);
    menu.addAction(ActionFilterByValue);
    // exec blocks until the menu closes. A dismissal returns null, which ends the handler like any
    // other choice.
    if (menu.exec(FView->viewport()->mapToGlobal(pos)) != ActionFilterByValue)
        return;
    // at.row() is a proxy row, so the value comes from the row the user sees.
    const TDataValue v = FProxy->ValueAt(at.row(), field);
    TFilterCond c;
    c.Field = rows->Field(field).Name;
    // A null or empty value becomes a Blank condition; any other value becomes Equal with the
    // value as text.
    c.Op = v.IsNull() || v.AsString().isEmpty() ? TFilterOp::Blank : TFilterOp::Equal;
    c.Value = v.AsString();
    AddFilterCondition(c);
}
