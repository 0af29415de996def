/*
 * Shows the records that printing stored in a label's record table for a range of days, and writes
 * them out as a workbook without changing them. SetList sets the table name and save-item list,
 * and ActionSearchExecute fills qrData with a date-bounded query. Then FModel reloads,
 * ApplyColumns picks and captions the visible columns, and the footer shows the row count.
 * UpdateMsg sets the captions ApplyColumns uses, so it runs again whenever the language changes.
 * The export reuses the rows already found, wrapped so the workbook header carries the grid's
 * captions.
 */
#include "automation/data/UDataBrow.h"

#include "automation/kit/UGridKit.h"
#include "automation/sheets/USelectSheet.h"
#include "automation/kit/UWinKit.h"
#include "label/store/UDMMaster.h"
#include "label/document/ULabelRecords.h"
#include "platform/Platform.h"
#include "platform/PlatformUi.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Uses the store passed in, else the global dmMaster, and throws when neither exists; the form
// binds the result as a reference for its whole life.
TdmMaster &RecordStore(TdmMaster *master)
{
    if (!master && !dmMaster)
        throw Exception(QStringLiteral("No record store"));
    return master ? *master : *dmMaster;
}

// The columns of a record table, for a table that printing has not made yet.
QStringList RecordColumns() { return QStringList{QStringLiteral("ID")} + TdmMaster::InsertFieldNames(); }

// The rows found, with the grid's captions as the workbook's header.
class TCaptionedRows final : public TTransferDataSet {
public:
    // The rows are held by reference through TDataSetRef, so the dataset must outlive this object;
    // the export builds it on the stack around a single call.
    TCaptionedRows(TSqlDataSet &rows, QHash<QString, QString> captions)
        : FRows(rows), FCaptions(std::move(captions))
    {
    }
    int FieldCount() const override { return FRows->FieldCount(); }
    QString FieldName(int field) const override { return FRows->FieldName(field); }
    TFieldClass FieldClass(int field) const override { return FRows->FieldClass(field); }
    // Captions are keyed by upper-case field name, so a save item named "code" also labels a field
    // "CODE"; a missing or empty caption falls back to the dataset's own label.
    QString DisplayLabel(int field) const override
    {
        const QString caption = FCaptions.value(FieldName(field).toUpper());
        return caption.isEmpty() ? FRows->DisplayLabel(field) : caption;
    }
    int RecordCount() const override { return FRows->RecordCount(); }
    QVariant Value(int row, int field) const override { return FRows->Value(row, field); }

private:
    TDataSetRef FRows;
    QHash<QString, QString> FCaptions; // upper-case field -> caption
};

} // namespace

// The model is built before BuildControls because NewDataGrid binds the grid to it, and UpdateMsg
// runs after it because it captions those controls and calls ApplyColumns on the grid.
TFmDataBrow::TFmDataBrow(QWidget *parent, TdmMaster *master) : TVoskForm(parent), FMaster(RecordStore(master))
{
    setObjectName(QStringLiteral("FmDataBrow"));
    setWindowTitle(QStringLiteral("数据浏览"));
    FModel = new TSqlRowsModel(qrData, this);
    FModel->SetRowNumberCaption(QStringLiteral("序号"));
    FModel->SetCaption(QStringLiteral("LABEL_DATE"), QStringLiteral("标签日期"));
    FPrintTimeCaption = QStringLiteral("打印时间");
    BuildControls();
    resize(900, 600);
    const QDate today = plat::Now().date();
    dtDateStart->setDate(today);
    dtDateEnd->setDate(today);
    UpdateMsg();
    // UpdateMsg is passed to kit::TrackLanguage, so the captions and the PRINT_TIME width are set
    // again for the new texts.
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

TFmDataBrow::~TFmDataBrow() = default;

void TFmDataBrow::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    ActionSearch = kit::AddAction(this, "ActionSearch", "edit-find", [this] { ActionSearchExecute(); });
    ActionExport = kit::AddAction(this, "ActionExport", "document-export", [this] { ActionExportExecute(); });

    ToolBar1 = kit::NewToolBar(this);
    // Each date edit goes into the toolbar right after its label, and setBuddy points the label's
    // shortcut at that edit.
    auto date = [this](QLabel *&l, const char *labelName, const QString &text, QDateEdit *&e, const char *name) {
        l = new QLabel(text, ToolBar1);
        l->setObjectName(QLatin1String(labelName));
        l->setContentsMargins(6, 0, 4, 0);
        e = new QDateEdit(ToolBar1);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        l->setBuddy(e);
        ToolBar1->addWidget(l);
        ToolBar1->addWidget(e);
    };
    date(Label_DateStart, "Label_DateStart", QStringLiteral("开始日期"), dtDateStart, "dtDateStart");
    date(Label_DateEnd, "Label_DateEnd", QStringLiteral("结束日期"), dtDateEnd, "dtDateEnd");
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionSearch);
    ToolBar1->addAction(ActionExport);
    root->addWidget(ToolBar1);

    // Stretch factor 1 gives the grid all the height the toolbar and footer leave.
    cxGrid1 = NewDataGrid(this, FModel);
    root->addWidget(cxGrid1, 1);
    // the row count under the row numbers
    FFooter = new TGridFooter(cxGrid1, this);
    root->addWidget(FFooter);
}

// The captions of LABEL_DATE, the row-number column and PRINT_TIME are stored in the model or a
// field, and ApplyColumns applies them.
void TFmDataBrow::UpdateMsg()
{
    const TLangSection sec("FmDataBrow");
    sec.Caption(this, "Caption", QStringLiteral("数据浏览"));
    sec.Caption(Label_DateStart, "Label_DateStart", QStringLiteral("开始日期"));
    sec.Caption(Label_DateEnd, "Label_DateEnd", QStringLiteral("结束日期"));
    sec.Caption(ActionSearch, "ActionSearch", QStringLiteral("查找"));
    sec.Caption(ActionExport, "ActionExport", QStringLiteral("导出"));
    FModel->SetRowNumberCaption(sec.Text("ID", QStringLiteral("序号")));
    FModel->SetCaption(QStringLiteral("LABEL_DATE"), sec.Text("LABEL_DATE", QStringLiteral("标签日期")));
    // without the section the column keeps its own caption
    FPrintTimeCaption = sec.Exists() ? sec.Text("PRINT_TIME", QStringLiteral("打印日期")) : QStringLiteral("打印时间");
    sMsgExport = sec.Text("sMsgExport", QStringLiteral("数据导出"));
    sMsgExportComplete = sec.Text("sMsgExportComplete", QStringLiteral("导出完成"));
    ApplyColumns();
}

// Only the pointer to the list is kept, so the list must stay alive while the form shows or
// exports; the search runs at once with the dates already in the editors.
void TFmDataBrow::SetList(const QString &aTableName, const TOwnList<TLabelSaveItem> *aList)
{
    msTableName = aTableName;
    mList = aList;
    ActionSearchExecute();
}

// ---- searching -----------------------------------------------------------------------

std::pair<QDate, QDate> TFmDataBrow::SearchRange(QDate start, QDate end)
{
    // QDate::addMonths moves to the last day of the month when the start's day does not exist
    // there. For example, an end seven months after the start is brought back to start + 6 months.
    const QDate limit = start.addMonths(6);
    if (end > limit)
        end = limit;
    // This runs after the cap, so an end before the start yields a one-day range at the start.
    if (start > end)
        end = start;
    return {start, end};
}

QString TFmDataBrow::SearchSql(const QString &tableName)
{
    // the table's name is one quoted identifier, never a piece of the statement
    return QStringLiteral("select * from ") + QuoteIdent(tableName)
        + QStringLiteral("\nwhere\nDate(PRINT_TIME) >= Date(:date_start) and\nDate(PRINT_TIME) <= "
                         "Date(:date_end)\norder by ID ASC");
}

void TFmDataBrow::ActionSearchExecute()
{
    const auto [start, end] = SearchRange(dtDateStart->date(), dtDateEnd->date());
    // Only the end editor is written back, because SearchRange never changes the start.
    dtDateEnd->setDate(end);
    // The destructor runs on both returns and on a thrown error, so the model, the columns and the
    // footer always follow whatever qrData holds after Open.
    struct Shown {
        TFmDataBrow *form;
        ~Shown()
        {
            plat::Guard([this] {
                form->FModel->Reload();
                form->ApplyColumns();
                form->FFooter->SetCount(form->qrData.RecordCount());
            });
        }
    } shown{this};
    // The dataset is closed before SqlText changes, so the new statement is the one opened.
    qrData.Close();
    // a table that does not exist (no label printed with it yet, or a name
    // that is no table) holds no records: the grid shows its columns empty
    const bool exists = !msTableName.isEmpty() && FMaster.IsTableExist(msTableName);
    if (!exists) {
        QStringList nulls;
        for (const QString &c : RecordColumns())
            nulls << QStringLiteral("NULL AS ") + QuoteIdent(c);
        // Every record column is selected as NULL with a false condition, giving zero rows but the
        // same field names, so ApplyColumns and the export find the columns they expect.
        qrData.SqlText = QStringLiteral("select ") + nulls.join(QStringLiteral(", ")) + QStringLiteral(" where 0");
        qrData.Open(FMaster.connData().Database());
        return;
    }
    qrData.SqlText = SearchSql(msTableName);
    // Date() on both sides compares only the day of PRINT_TIME, so a record printed late on the
    // end day is still included.
    qrData.Open(FMaster.connData().Database(),
                {{QStringLiteral("date_start"), start.toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("date_end"), end.toString(QStringLiteral("yyyy-MM-dd"))}});
}

int TFmDataBrow::FooterCount() const { return FFooter->Count(); }

// Column 0 is the row number and is never hidden. Field columns are shown only when their field is
// a save item, LABEL_DATE or PRINT_TIME, compared without case.
void TFmDataBrow::ApplyColumns()
{
    QStringList shown;
    if (mList) {
        for (const auto &item : *mList) {
            if (!item)
                continue;
            // A save item's caption is set even when its field is a duplicate; only the first
            // spelling enters the shown list.
            FModel->SetCaption(item->FieldName, item->Caption);
            if (!shown.contains(item->FieldName, Qt::CaseInsensitive))
                shown << item->FieldName;
        }
    }
    // These two always come after the save items, so SetLeadingFields puts them right after the
    // list's fields.
    shown << QStringLiteral("LABEL_DATE") << QStringLiteral("PRINT_TIME");
    FModel->SetCaption(QStringLiteral("PRINT_TIME"), FPrintTimeCaption);
    FModel->SetLeadingFields(shown);
    for (int c = 1; c < FModel->columnCount(); ++c)
        cxGrid1->setColumnHidden(c, !shown.contains(FModel->FieldOfColumn(c), Qt::CaseInsensitive));
    cxGrid1->setColumnHidden(0, false);
    QHeaderView *h = cxGrid1->horizontalHeader();
    h->resizeSection(0, 60);
    // the print time whole: date and time of day
    const int time = FModel->ColumnOfField(QStringLiteral("PRINT_TIME"));
    // Only a field column found past the row number is widened. It gets the larger of the default
    // width and a full date-time sample plus 16 pixels of padding.
    if (time > 0)
        h->resizeSection(time, std::max(h->defaultSectionSize(),
                                        cxGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16));
}

// ---- export -----------------------------------------------------------------------

void TFmDataBrow::ActionExportExecute()
{
    QStringList fields;
    QHash<QString, QString> captions;
    if (mList) {
        for (const auto &item : *mList) {
            if (!item)
                continue;
            fields << item->FieldName;
            captions.insert(item->FieldName.toUpper(), item->Caption);
        }
    }
    // USER_NAME is exported although the grid hides it; LABEL_DATE is shown but not exported.
    fields << QStringLiteral("USER_NAME") << QStringLiteral("PRINT_TIME");
    // The PRINT_TIME caption is read back from the model header, so the workbook shows what the
    // grid shows, including a translated caption.
    captions.insert(QStringLiteral("PRINT_TIME"), FModel->headerData(FModel->ColumnOfField(QStringLiteral("PRINT_TIME")),
                                                                      Qt::Horizontal).toString());
    QString name = kit::GetSaveFileName(this, sMsgExport, QString(),
                                        QStringLiteral("Excel (*.xlsx);;Excel 97-2003 (*.xls)"));
    if (name.isEmpty())
        return;
    // a name without a workbook's ending gets ".xlsx", the format it is written in
    if (!name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
        && !name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        name += QStringLiteral(".xlsx");
    // Exports the rows already found by the last search, not a fresh query for the current editor
    // dates.
    TCaptionedRows rows(qrData, captions);
    ExportExcelFile(name, QString(), TDataSetRef(rows), fields);
    plat::MessageBox(sMsgExportComplete, sMsgExport, plat::mbOK, plat::miInformation);
}

std::unique_ptr<TFmDataBrow> NewFmDataBrow(TLabelPrint *doc, QWidget *parent)
{
    // Returns nullptr when there is no document, no record table name or no save items, so callers
    // must check before showing.
    if (!doc || doc->SaveTableName().isEmpty() || doc->SaveItems().empty())
        return nullptr;
    auto form = std::make_unique<TFmDataBrow>(parent);
    // The form points into doc's save items, so doc must outlive the returned form.
    form->SetList(doc->SaveTableName(), &doc->SaveItems());
    return form;
}
