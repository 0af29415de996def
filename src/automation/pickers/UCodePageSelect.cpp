/*
 * Lists the platform's code pages in a grid, disables those the system cannot convert, and returns
 * the chosen number as text. UpdateMsg re-reads the list and addresses rows by index, so it
 * assumes the constructor appended them in that same order. The result is returned bare, not
 * wrapped in a placeholder.
 */
#include "automation/pickers/UCodePageSelect.h"

#include "automation/kit/UWinKit.h"
#include "platform/PlatformCodePage.h"

TFmCodePageSelect::TFmCodePageSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmCodePageSelect"));
    setWindowTitle(QStringLiteral("选择代码页"));
    memData->AddField(QStringLiteral("CODE_PAGE"), QStringLiteral("代码页"));
    memData->AddField(QStringLiteral("SHORT_NAME"), QStringLiteral("说明"));
    memData->AddField(QStringLiteral("FULL_NAME"), QStringLiteral("说明"));
    for (const plat::TCodePageInfo &cp : plat::CodePageList())
        memData->Append({QString::number(cp.CodePage), QLatin1String(cp.ShortName), QLatin1String(cp.DisplayName)});
    resize(620, 560);
    ShowData();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmCodePageSelect::UpdateMsg()
{
    const TLangSection sec("FmCodePageSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择代码页"));
    CaptionButtons(sec, "btOK", "btCancel");
    memData->SetDisplayLabel(QStringLiteral("CODE_PAGE"), sec.Text("CODE_PAGE", QStringLiteral("代码页")));
    memData->SetDisplayLabel(QStringLiteral("SHORT_NAME"), sec.Text("SHORT_NAME", QStringLiteral("说明")));
    memData->SetDisplayLabel(QStringLiteral("FULL_NAME"), sec.Text("FULL_NAME", QStringLiteral("说明")));
    const QString unusable = sec.Text("sMsgNotSupported", QStringLiteral("本系统无法转换此代码页"));
    const auto list = plat::CodePageList();
    for (int r = 0; r < int(list.size()); ++r)
        memData->SetRowDisabled(r, plat::IsCodePageSupported(list[size_t(r)].CodePage) ? QString() : unusable);
}

void TFmCodePageSelect::TakeResult(int row) { CodePage = memData->Value(row, QStringLiteral("CODE_PAGE")); }

TPickResult SelectCodePage()
{
    TFmCodePageSelect form(PickerParent());
    return RunPicker(form, [](TFmCodePageSelect &f) { return f.CodePage; });
}
