/*
 * Lists the field names of the label's external read query and returns one, bare or as a
 * "[#$name$#]" placeholder. The entry routine sets the settings and source, calls GetFields before
 * showing the dialog, and turns any Exception on the way into the common connection-error message.
 */
#include "automation/pickers/USqlFieldSelect.h"

#include "automation/kit/UWinKit.h"
#include "label/settings/UGLang.h"
#include "label/settings/ULog.h"

TFmSqlFieldSelect::TFmSqlFieldSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmSqlFieldSelect"));
    setWindowTitle(QStringLiteral("选择字段"));
    memData->AddField(QStringLiteral("NAME"), QStringLiteral("字段名称"));
    resize(360, 420);
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmSqlFieldSelect::UpdateMsg()
{
    const TLangSection sec("FmSqlFieldSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择字段"));
    CaptionButtons(sec, "ActionOK", "ActionCancel");
    memData->SetDisplayLabel(QStringLiteral("NAME"), sec.Text("FieldName", QStringLiteral("字段名称")));
}

void TFmSqlFieldSelect::SetData(TLabelSql *set, TLabelPrint::TSqlRowSource *source)
{
    aSet = set;
    FSource = source;
}

void TFmSqlFieldSelect::GetFields()
{
    // Without a source, or for a closed query without settings, an Exception is raised before
    // anything is touched.
    if (!FSource)
        throw Exception(QStringLiteral("No external data source"));
    if (!FSource->IsQueryOpen()) {
        if (!aSet)
            throw Exception(QStringLiteral("No SQL settings"));
        FSource->Connect(TLabelPrint::SqlConnParams(*aSet));
        FSource->OpenQuery(aSet->SqlRead);
    }
    // The rows follow FieldNames order; a query with no fields leaves the grid empty.
    memData->Clear();
    for (const QString &name : FSource->FieldNames())
        memData->Append({name});
    ShowData();
}

void TFmSqlFieldSelect::TakeResult(int row) { FieldName = memData->Value(row, QStringLiteral("NAME")); }

static TPickResult SelectSqlField(TLabelPrint *doc, bool asTag)
{
    try {
        TFmSqlFieldSelect form(PickerParent());
        form.SetData(doc ? &doc->LabelSql() : nullptr, doc ? doc->SqlSource() : nullptr);
        form.GetFields();
        return RunPicker(form, [asTag](TFmSqlFieldSelect &f) {
            // With asTag a field "Code" becomes "[#$Code$#]".
            return asTag ? QStringLiteral("[#$") + f.FieldName + QStringLiteral("$#]") : f.FieldName;
        });
    } catch (const Exception &e) {
        // the driver's own words go to the log; the user reads the common message
        if (TLog *log = TLog::Instance())
            log->WriteString(QStringLiteral("SQL field list: ") + e.Message());
        // Callers therefore see a failure as an Exception, never as a cancelled result.
        throw Exception(LangMsg(&TGLang::sMsgConnectToSqlError, QStringLiteral("无法和数据库建立连接")));
    }
}

TPickResult SelectSqlFieldName(TLabelPrint *doc) { return SelectSqlField(doc, false); }
TPickResult SelectSqlFieldTag(TLabelPrint *doc) { return SelectSqlField(doc, true); }
