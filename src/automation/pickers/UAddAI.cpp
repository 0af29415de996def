/*
 * Fills a grid picker with every entry of the GS1 identifier table and turns the chosen row into a
 * template fragment. Each row keeps the label form of its identifier in the hidden CODE column,
 * with any measure digit already substituted. UpdateMsg rewrites REMARK from the table in the
 * current language, so it relies on rows having been appended in table order. SelectGs1AITag joins
 * the identifier, its sample and the optional FNC1 placeholder into one string.
 */
#include "automation/pickers/UAddAI.h"

#include "automation/kit/UWinKit.h"
#include "label/settings/UGSet.h"

#include <QHeaderView>

QString Gs1AICode(const TGs1AI &ai)
{
    QString code = QString::fromUtf16(ai.AI);
    // The identifier changes only when it ends in "n" and Dec is non-zero. For example, "31n" with
    // Dec u'2' gives "312", while "01", or an "n" entry whose Dec is zero, comes back unchanged.
    if (ai.Dec != u'\0' && code.endsWith(u'n'))
        code.back() = QChar(ai.Dec);
    return code;
}

TFmAddAI::TFmAddAI(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmAddAI"));
    setWindowTitle(QStringLiteral("选择AI"));
    memData->AddField(QStringLiteral("AI"), QStringLiteral("AI"));
    memData->AddField(QStringLiteral("REMARK"), QStringLiteral("描述"));
    memData->AddField(QStringLiteral("FMT"), QStringLiteral("格式"));
    memData->AddField(QStringLiteral("FUC1"), QStringLiteral("FUC1"));
    memData->AddField(QStringLiteral("DEMO"), QStringLiteral("样本"));
    memData->AddField(QStringLiteral("REMARK_E"), QStringLiteral("REMARK_E"));
    memData->AddField(QStringLiteral("CODE"), QStringLiteral("CODE"), false);
    // The rows are appended one per table entry in table order, which UpdateMsg depends on. FUC1
    // holds the literal "FUC1" or nothing, and TakeResult compares it against that literal.
    for (const TGs1AI &ai : Gs1AITable())
        memData->Append({QString::fromUtf16(ai.AI), QString::fromUtf16(ai.Remark), QString::fromUtf16(ai.Fmt),
                         ai.Fuc1 ? QStringLiteral("FUC1") : QString(), QString::fromUtf16(ai.Demo),
                         QString::fromUtf16(ai.RemarkE), Gs1AICode(ai)});
    // the descriptions share the room the short columns leave
    for (const char *field : {"AI", "FMT", "FUC1", "DEMO"})
        grid->horizontalHeader()->setSectionResizeMode(memData->FieldIndex(QString::fromLatin1(field)),
                                                       QHeaderView::ResizeToContents);
    resize(980, 600);
    ShowData();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmAddAI::UpdateMsg()
{
    // The dialog's texts from its section; a reader of neither Chinese
    // interface gets the English descriptions in the description column.
    const TLangSection sec("FmAddAI");
    sec.Caption(this, "Caption", QStringLiteral("选择AI"));
    CaptionButtons(sec, "OK", "Cancel");
    memData->SetDisplayLabel(QStringLiteral("REMARK"), sec.Text("Remark", QStringLiteral("描述")));
    memData->SetDisplayLabel(QStringLiteral("FMT"), sec.Text("Format", QStringLiteral("格式")));
    memData->SetDisplayLabel(QStringLiteral("DEMO"), sec.Text("Sample", QStringLiteral("样本")));
    // With no settings the dialog behaves as Chinese. Any other language name, compared without
    // regard to case, switches REMARK to RemarkE.
    const QString language = GSet() ? GSet()->Language : QStringLiteral("CHINESE");
    const bool chinese = language.compare(QLatin1String("CHINESE"), Qt::CaseInsensitive) == 0 ||
                         language.compare(QLatin1String("TRADITIONAL"), Qt::CaseInsensitive) == 0;
    const auto table = Gs1AITable();
    for (int r = 0; r < memData->RecordCount() && size_t(r) < table.size(); ++r)
        memData->SetValue(r, QStringLiteral("REMARK"),
                          QString::fromUtf16(chinese ? table[size_t(r)].Remark : table[size_t(r)].RemarkE));
    // the English column would only repeat them there
    grid->setColumnHidden(memData->FieldIndex(QStringLiteral("REMARK_E")), !chinese);
}

void TFmAddAI::TakeResult(int row)
{
    // The value comes from CODE, not AI, so a measure identifier is returned with its decimal
    // digit in place of "n".
    AIName = memData->Value(row, QStringLiteral("CODE"));
    AIDemo = memData->Value(row, QStringLiteral("DEMO"));
    AIFuc1 = memData->Value(row, QStringLiteral("FUC1")) == u"FUC1";
}

TPickResult SelectGs1AITag()
{
    TFmAddAI form(PickerParent());
    return RunPicker(form, [](TFmAddAI &f) {
        // For example, AIName "01" with sample "123" gives "[#A01A#]123", followed by "[#<FUC1>#]"
        // for a marked row.
        QString s = QStringLiteral("[#A") + f.AIName + QStringLiteral("A#]") + f.AIDemo;
        if (f.AIFuc1)
            s += QStringLiteral("[#<FUC1>#]");
        return s;
    });
}
