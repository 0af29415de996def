/*
 * Shows and edits the label's SQL source: connection settings, a read statement whose rows appear
 * in a grid, a write-back statement, and a transfer of the read rows into a data table. The form
 * works on the data module's connection and query (qrSql); the grid model dsSql reads that query.
 * The query's scroll callback and the grid's current-row signal keep both on the same record, and
 * FSyncing stops each side echoing the other. Settings move from a TLabelSql record into the
 * controls in SetData and back in done. NewFmDataSql builds the form with the document's cursor as
 * the transfer target and its SQL record.
 */
#include "automation/data/UDataSql.h"

#include "automation/data/UData.h"
#include "automation/kit/UGridKit.h"
#include "automation/kit/UMainLink.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMBar.h"
#include "label/settings/UGSet.h"
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "platform/PlatformUi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A memo's lines as the record keeps them: none for an empty memo, and no
// empty last line after a closing line break.
QStringList MemoLines(const QPlainTextEdit *memo)
{
    // Example: "a\nb\n" gives "a" and "b". Only one trailing empty line is dropped, so "a\n\n"
    // gives "a" and "", and "\n" gives one empty line.
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The read query's first column: the row's position from 1.
constexpr int kRowNumberWidth = 56;
// The read query's field columns.
constexpr int kFieldWidth = 120;
// The transfer fills field1 ... field20 at most.
constexpr int kTransferFields = 20;

// An explicitly given module wins, else the global one. The function throws when there is neither,
// so FDm never refers to nothing.
TdmBar &DataModule(TdmBar *dm)
{
    if (!dm && !dmBar)
        throw Exception(QStringLiteral("No data module"));
    return dm ? *dm : *dmBar;
}

} // namespace

TFmDataSql::TFmDataSql(QWidget *parent, TdmBar *dm) : TVoskForm(parent), FDm(DataModule(dm))
{
    setObjectName(QStringLiteral("FmDataSql"));
    setWindowTitle(QStringLiteral("数据库"));
    dsSql = new TSqlRowsModel(FDm.qrSql, this);
    dsSql->setObjectName(QStringLiteral("dsSql"));
    dsSql->SetRowNumberCaption(QStringLiteral("序号"));
    // Requests are gathered by the timer, so several scrolls lead to one grid update;
    // UpdateActions runs after either branch.
    FUpdate = new kit::TUpdateTimer(
        [this] {
            // a print (the print server's) may have read the query again meanwhile
            if (dsSql->Stale())
                ShowColumns();
            else
                SyncGridRow();
            UpdateActions();
        },
        this);
    BuildControls();
    resize(960, 680);
    // the grid follows the query's current row, whoever moves it
    FDm.qrSql.OnAfterScroll = [this] { FUpdate->Request(); };
    // A query that is already open shows its rows at once; otherwise the grid waits for
    // OpenReadQuery.
    if (FDm.qrSql.Active())
        ShowColumns();
    UpdateMsg();
    // The captions are applied again whenever the language changes.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
    UpdateActions();
}

TFmDataSql::~TFmDataSql() { FDm.qrSql.OnAfterScroll = nullptr; }

void TFmDataSql::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Each action runs its handler as a member function pointer on this form.
    auto action = [this](const char *name, const char *icon, void (TFmDataSql::*handler)()) {
        return kit::AddAction(this, name, icon, [this, handler] { (this->*handler)(); });
    };
    ActionSave = action("ActionSave", "document-save", &TFmDataSql::ActionSaveExecute);
    ActionTest = action("ActionTest", "network-connect", &TFmDataSql::ActionTestExecute);
    ActionCancel = action("ActionCancel", "dialog-cancel", &TFmDataSql::ActionCancelExecute);
    ActionGetData = action("ActionGetData", "view-refresh", &TFmDataSql::ActionGetDataExecute);
    ActionTestWrite = action("ActionTestWrite", "document-edit", &TFmDataSql::ActionTestWriteExecute);
    ActionSaveAs1 = action("ActionSaveAs1", "insert-table", &TFmDataSql::ActionSaveAs1Execute);

    ToolBar1 = kit::NewToolBar(this);
    ToolBar1->addAction(ActionSave);
    ToolBar1->addAction(ActionTest);
    ToolBar1->addAction(ActionCancel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionGetData);
    ToolBar1->addAction(ActionTestWrite);
    // the transfer: a button whose list names the data table the rows go to
    btSaveTo = new QToolButton(ToolBar1);
    btSaveTo->setObjectName(QStringLiteral("btSaveTo"));
    btSaveTo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btSaveTo->setAutoRaise(true);
    auto *saveToMenu = new QMenu(btSaveTo);
    saveToMenu->addAction(ActionSaveAs1);
    btSaveTo->setMenu(saveToMenu);
    btSaveTo->setPopupMode(QToolButton::MenuButtonPopup);
    btSaveTo->setDefaultAction(ActionSaveAs1);
    ToolBar1->addWidget(btSaveTo);
    root->addWidget(ToolBar1);

    auto label = [this](QLabel *&l, const char *name, const QString &text) {
        l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
    };
    auto edit = [this](QLineEdit *&e, const char *name) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
    };
    auto combo = [this](QComboBox *&c, const char *name, const QStringList &items) {
        c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentIndex(0);
    };
    label(lbDriverID, "lbDriverID", QStringLiteral("数据库类型"));
    combo(cmbDriverID, "cmbDriverID",
          {QStringLiteral("MS SQL Server"), QStringLiteral("FireBird"), QStringLiteral("MySQL")});
    label(lbServer, "lbServer", QStringLiteral("服务器地址"));
    edit(txtServer, "txtServer");
    label(lbUser, "lbUser", QStringLiteral("数据库账号"));
    edit(txtUser, "txtUser");
    label(lbPass, "lbPass", QStringLiteral("服务器密码"));
    edit(txtPass, "txtPass");
    // the password is never shown
    txtPass->setEchoMode(QLineEdit::Password);
    label(lbDBName, "lbDBName", QStringLiteral("数据库名称"));
    edit(txtDBName, "txtDBName");
    label(lbBeginPos, "lbBeginPos", QStringLiteral("打印起始位置"));
    combo(cmbBeginPos, "cmbBeginPos", {QStringLiteral("从第一笔记录开始打印"), QStringLiteral("从当前记录开始打印")});
    label(lbRecStep, "lbRecStep", QStringLiteral("记录移动"));
    combo(cmbRecStep, "cmbRecStep", {QStringLiteral("不移动"), QStringLiteral("打印一笔向下移动一行")});
    ckEnabeWrite = new QCheckBox(QStringLiteral("启用回写"), this);
    ckEnabeWrite->setObjectName(QStringLiteral("ckEnabeWrite"));
    label(lbSqlRead, "lbSqlRead", QStringLiteral("获取数据SQL"));
    label(lbSqlWrite, "lbSqlWrite", QStringLiteral("回写数据SQL"));
    auto memo = [this](QPlainTextEdit *&m, const char *name) {
        m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setTabChangesFocus(true);
        m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    };
    memo(txtSqlRead, "txtSqlRead");
    memo(txtSqlWrite, "txtSqlWrite");

    // the settings on the left, the two statements on the right
    auto *top = new QHBoxLayout;
    auto *form = new QGridLayout;
    form->setVerticalSpacing(6);
    // The labels and controls, in display order; setBuddy links each label's mnemonic to its
    // control.
    const std::pair<QLabel *, QWidget *> rows[] = {{lbDriverID, cmbDriverID}, {lbServer, txtServer},
                                                   {lbDBName, txtDBName},     {lbUser, txtUser},
                                                   {lbPass, txtPass},         {lbBeginPos, cmbBeginPos},
                                                   {lbRecStep, cmbRecStep}};
    int r = 0;
    for (const auto &[l, w] : rows) {
        l->setBuddy(w);
        form->addWidget(l, r, 0);
        form->addWidget(w, r, 1);
        ++r;
    }
    // The checkbox sits in the controls' column below the last row, and the stretch row after it
    // pushes the rows to the top.
    form->addWidget(ckEnabeWrite, r++, 1);
    form->setRowStretch(r, 1);
    form->setColumnMinimumWidth(1, 220);
    top->addLayout(form);
    auto *statements = new QGridLayout;
    statements->addWidget(lbSqlRead, 0, 0);
    statements->addWidget(txtSqlRead, 1, 0);
    statements->addWidget(lbSqlWrite, 0, 1);
    statements->addWidget(txtSqlWrite, 1, 1);
    // The statements get stretch 1, so extra width goes to them and not to the settings.
    top->addLayout(statements, 1);
    auto *topHost = new QWidget(this);
    topHost->setLayout(top);

    cxGrid1 = NewDataGrid(this, dsSql);
    // The default width for new sections; ShowColumns sets the widths again after each reload.
    cxGrid1->horizontalHeader()->setDefaultSectionSize(kFieldWidth);
    // A row the user picks in the grid moves the query to it; GridRowChanged ignores moves made by
    // SyncGridRow.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kit::Guarded([this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid())
                    GridRowChanged(current.row());
            }));

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    split->addWidget(topHost);
    split->addWidget(cxGrid1);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);
}

void TFmDataSql::UpdateMsg()
{
    const TLangSection sec("FmDataSql");
    // Without the section the controls keep their own texts; a key missing
    // from it gives its built-in text.
    auto text = [&](const char *key, const QString &builtIn, const QString &own) {
        // With the section present, a missing key gives the built-in text; without the section,
        // the control's own text is kept.
        return sec.Exists() ? sec.Text(key, builtIn) : own;
    };
    auto caption = [&](QObject *c, const char *key, const QString &builtIn) { sec.Caption(c, key, builtIn); };
    caption(this, "Title", QStringLiteral("数据库"));
    caption(ActionTest, "ActionTest", QStringLiteral("测试连接"));
    caption(ActionGetData, "ActionGetData", QStringLiteral("获取数据"));
    caption(ActionTestWrite, "ActionTestWrite", QStringLiteral("回写测试"));
    caption(ActionSave, "ActionSave", QStringLiteral("保存"));
    dsSql->SetRowNumberCaption(sec.Text("ID", QStringLiteral("序号")));
    caption(ActionCancel, "ActionCancel", QStringLiteral("取消"));
    // the button takes its text, then shows the caption of its action
    const QString saveTo = sec.Text("SaveTo", QStringLiteral("转存"));
    btSaveTo->setText(saveTo);
    caption(ActionSaveAs1, "Table1", QStringLiteral("数据表1"));
    ActionSaveAs1->setToolTip(saveTo + QStringLiteral(": ") + ActionSaveAs1->text());
    caption(lbDriverID, "DatabaseType", QStringLiteral("数据库类型"));
    caption(lbServer, "ServerIP", QStringLiteral("服务器地址"));
    caption(lbUser, "DBUser", QStringLiteral("数据库账号"));
    caption(lbPass, "DBPass", QStringLiteral("服务器密码"));
    caption(lbDBName, "DBName", QStringLiteral("数据库名称"));
    caption(lbBeginPos, "StartPos", QStringLiteral("打印起始位置"));
    caption(lbRecStep, "CursorMove", QStringLiteral("记录移动"));
    lbSqlRead->setText(text("ReadSql", QStringLiteral("获取数据Sql"), QStringLiteral("获取数据SQL")));
    lbSqlWrite->setText(text("WriteSql", QStringLiteral("回写数据Sql"), QStringLiteral("回写数据SQL")));
    caption(ckEnabeWrite, "EnableWrite", QStringLiteral("启用回写"));
    cmbBeginPos->setItemText(0, text("FromFirstRecord", QStringLiteral("第一笔记录"), QStringLiteral("从第一笔记录开始打印")));
    cmbBeginPos->setItemText(1, text("FromCurRecord", QStringLiteral("当前记录"), QStringLiteral("从当前记录开始打印")));
    cmbRecStep->setItemText(0, text("RecStep0", QStringLiteral("不移动"), QStringLiteral("不移动")));
    cmbRecStep->setItemText(1, text("RecStep1", QStringLiteral("打印一笔向下移动一行"), QStringLiteral("打印一笔向下移动一行")));
    sMsgTestWriteAsk = sec.Text("sMsgTestWriteAsk",
                                QStringLiteral("回写测试将用当前记录的数据执行回写SQL，数据库中的数据会被修改。确定要执行吗？"));

    // these follow the program's language setting only
    const TGSET *gset = GSet();
    // With no settings, the texts are Chinese; any language value other than CHINESE gives the
    // English texts.
    const bool chinese = !gset || gset->Language.compare(QLatin1String("CHINESE"), Qt::CaseInsensitive) == 0;
    sMsgSaveOK = chinese ? QStringLiteral("转存完成") : QStringLiteral("Save complete");
    sMsgSave = chinese ? QStringLiteral("转存") : QStringLiteral("save");
    sMsgConnectOK = chinese ? QStringLiteral("连接成功") : QStringLiteral("Connect OK");
    sMsgExeOK = chinese ? QStringLiteral("执行成功") : QStringLiteral("Execute complete");
    sMsgField = chinese ? QStringLiteral("字段") : QStringLiteral("Field");
    sMsgNotExist = chinese ? QStringLiteral("不存在") : QStringLiteral("is not exist");
}

// ---- the record ----------------------------------------------------------------------

void TFmDataSql::SetData(TLabelSql *aLabelSql)
{
    aSet = aLabelSql;
    // Keeps the record so that SaveSetting later writes the controls back into this same record.
    ReadSetting();
}

void TFmDataSql::ReadSetting()
{
    if (!aSet)
        return;
    // a value outside the lists shows as its first entry
    auto index = [](QComboBox *c, int v) { c->setCurrentIndex(v >= 0 && v < c->count() ? v : 0); };
    index(cmbDriverID, aSet->DriverID);
    txtServer->setText(aSet->Server);
    txtUser->setText(aSet->UserName);
    txtPass->setText(aSet->Password);
    txtDBName->setText(aSet->Database);
    index(cmbBeginPos, aSet->BeginPos);
    index(cmbRecStep, aSet->RecStep);
    // Only the value 1 counts as enabled; SaveSetting writes back 1 or 0.
    ckEnabeWrite->setChecked(aSet->EnableWrite == 1);
    txtSqlRead->setPlainText(aSet->SqlRead.join(u'\n'));
    txtSqlWrite->setPlainText(aSet->SqlWrite.join(u'\n'));
}

void TFmDataSql::SaveSetting()
{
    if (!aSet)
        return;
    aSet->DriverID = cmbDriverID->currentIndex();
    aSet->Server = txtServer->text();
    aSet->UserName = txtUser->text();
    aSet->Password = txtPass->text();
    aSet->Database = txtDBName->text();
    aSet->BeginPos = cmbBeginPos->currentIndex();
    aSet->RecStep = cmbRecStep->currentIndex();
    aSet->EnableWrite = ckEnabeWrite->isChecked() ? 1 : 0;
    // The memos become line lists through MemoLines, so an empty memo stores no lines and
    // ReadSetting joins them back with line breaks.
    aSet->SqlRead = MemoLines(txtSqlRead);
    aSet->SqlWrite = MemoLines(txtSqlWrite);
}

void TFmDataSql::done(int r)
{
    // the settings reach the record however the dialog closes
    plat::Guard([this] { SaveSetting(); });
    TVoskForm::done(r);
}

void TFmDataSql::ActionSaveExecute() { accept(); }

void TFmDataSql::ActionCancelExecute() { reject(); }

// ---- the database ----------------------------------------------------------------------

void TFmDataSql::Connect()
{
    // The connection is closed and its parameters cleared first, so no parameter from an earlier
    // driver survives into the new one.
    FDm.conn.Close();
    FDm.conn.Params.Clear();
    SetSqlConnParams(FDm.conn.Params, cmbDriverID->currentIndex(), txtServer->text(), txtDBName->text(),
                     txtUser->text(), txtPass->text());
    FDm.conn.Open();
}

void TFmDataSql::OpenReadQuery()
{
    // If Connect throws, Shown is not yet constructed, so the grid is left as it was.
    Connect();
    // the grid is told of the query's new rows (or of none) however the opening ends
    struct Shown {
        TFmDataSql *form;
        // The destructor runs both when OpenSql returns and when it throws, so the grid always
        // reloads after an attempt to open the query.
        ~Shown() { plat::Guard([this] { form->ShowColumns(); }); }
    } shown{this};
    FDm.OpenSql(MemoLines(txtSqlRead));
}

void TFmDataSql::ShowColumns()
{
    dsSql->Reload();
    QHeaderView *h = cxGrid1->horizontalHeader();
    // Column 0 is the row-number column; every field column gets the same width.
    h->resizeSection(0, kRowNumberWidth);
    for (int c = 1; c < dsSql->columnCount(); ++c)
        h->resizeSection(c, kFieldWidth);
    SyncGridRow();
    UpdateActions();
}

void TFmDataSql::SyncGridRow()
{
    // RecNo counts from 1 and grid rows from 0: RecNo 1 is grid row 0.
    const int row = FDm.qrSql.RecNo() - 1;
    // Nothing is done when the grid is already on the row, so no currentRowChanged is sent back.
    if (row < 0 || row >= dsSql->rowCount() || cxGrid1->currentIndex().row() == row)
        return;
    // The flag makes GridRowChanged ignore the move this sets off; the Reset guard clears the flag
    // even if setCurrentIndex throws.
    FSyncing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FSyncing};
    // Selection lands in column 1, the first field, rather than the row-number column; std::min
    // falls back to column 0 when the grid has only that column.
    cxGrid1->setCurrentIndex(dsSql->index(row, std::min(1, dsSql->columnCount() - 1)));
}

void TFmDataSql::GridRowChanged(int row)
{
    // Ignores moves made by SyncGridRow and rows the query does not have.
    if (FSyncing || row < 0 || row >= FDm.qrSql.RecordCount())
        return;
    FDm.qrSql.SetRecNo(row + 1);
    // After the query moves, the main link, when there is one, is told to refresh its values.
    if (TMainLink *link = MainLink())
        link->RefreshValues();
}

void TFmDataSql::UpdateActions()
{
    // The transfer is enabled only while an open, non-empty query is shown by a grid that is not
    // stale.
    ActionSaveAs1->setEnabled(FDm.qrSql.Active() && !FDm.qrSql.IsEmpty() && !dsSql->Stale());
}

void TFmDataSql::ActionTestExecute()
{
    // A failure to connect propagates from Connect, so the success message appears only when the
    // connection opened.
    Connect();
    plat::MessageBox(sMsgConnectOK, windowTitle(), plat::mbOK, plat::miInformation);
}

void TFmDataSql::ActionGetDataExecute() { OpenReadQuery(); }

void TFmDataSql::ActionTestWriteExecute()
{
    // The query is opened first if needed, so a current row exists to give the parameter values.
    if (!FDm.qrSql.Active())
        OpenReadQuery();
    const QStringList names = GetQueryFieldNames(FDm.qrSql);
    const QString text = txtSqlWrite->toPlainText();
    FDm.cmdWrite.ClearParams();
    FDm.cmdWrite.SetText(text);
    // every ":name" must be a field of the read query; the command's
    // parameters take the current row's values (a ":name" inside quotes is
    // checked too, but it is text, not a parameter)
    static const QRegularExpression param(QStringLiteral(":\\w+"));
    // Example: "update t set a=:qty where id=:id" checks both qty and id against the read query's
    // field names.
    for (auto it = param.globalMatch(text); it.hasNext();) {
        // mid(1) drops the leading colon from the match.
        const QString name = it.next().captured(0).mid(1);
        if (!StrInArray(name, names))
            throw Exception(QStringLiteral("%1 %2 %3").arg(sMsgField, name, sMsgNotExist));
        // A name found only inside quotes passes the field check but is not a parameter of the
        // command, so no value is set for it.
        if (FDm.cmdWrite.HasParam(name))
            FDm.cmdWrite.SetParam(name, FDm.qrSql.FieldValue(name));
    }
    // the command is the real one: it changes the database
    if (plat::MessageBox(sMsgTestWriteAsk, windowTitle(), plat::mbYesNo, plat::miWarning) != plat::idYes)
        return;
    // The command runs only after the user answers yes; any other answer returns before anything
    // is executed.
    FDm.ExecWrite();
    plat::MessageBox(sMsgExeOK, windowTitle(), plat::mbOK, plat::miInformation);
}

// Without a set target, the data module's qrS is used.
TDataCursor *TFmDataSql::Target() const { return FTarget ? FTarget : FDm.qrS(); }

void TFmDataSql::ActionSaveAs1Execute()
{
    if (!FDm.qrSql.Active() || FDm.qrSql.IsEmpty())
        return;
    TDataCursor *target = Target();
    // Query columns go into field1 and the fields after it in the target.
    const int first = target->FieldIndex(QStringLiteral("field1"));
    if (first < 0)
        throw EDatabaseError(QStringLiteral("Field 'field1' not found"));
    // Example: a query with 25 columns fills 20 fields; a query with 3 columns fills 3.
    const int n = std::min<int>(kTransferFields, int(FDm.qrSql.FieldNames().size()));
    if (auto *table = dynamic_cast<TDataTable *>(target)) {
        // every row is tried on an empty copy first, so a value the table
        // refuses adds no row at all (the shared table adds them in one
        // transaction)
        TDataTable trial = table->CloneEmpty();
        CopyQueryToDataSet(TDataSetRef(FDm.qrSql), TDataSetRef(trial), n, first);
        CopyQueryToDataSet(TDataSetRef(FDm.qrSql), TDataSetRef(*table), n, first);
    } else {
        CopyQueryToDataSet(TDataSetRef(FDm.qrSql), TDataSetRef(*target), n, first);
        // This target announces no changes to a model, so the data window, if open, is told to
        // show its table again.
        if (TFmData *data = FmData())
            data->RefreshTable();
    }
    plat::MessageBox(sMsgSaveOK, sMsgSave, plat::mbOK, plat::miInformation);
}

std::unique_ptr<TFmDataSql> NewFmDataSql(TLabelPrint *doc, QWidget *parent)
{
    // Without a document or a data module, no dialog is made.
    if (!doc || !dmBar)
        return nullptr;
    auto form = std::make_unique<TFmDataSql>(parent, dmBar);
    // The transfer target is set before SetData fills the controls from the document's SQL record.
    form->SetTransferTarget(&doc->DataCursor());
    form->SetData(&doc->LabelSql());
    return form;
}
