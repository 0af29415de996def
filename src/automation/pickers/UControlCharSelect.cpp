/*
 * Lists the 33 ASCII control codes, 0 through 31 and DEL, with their decimal value, hex value and
 * name. The chosen code is returned as a character placeholder. The decimal column is what is
 * returned, giving the same "[#{n}#]" form that StoredText produces for these characters in the
 * content editor.
 */
#include "automation/pickers/UControlCharSelect.h"

#include "automation/kit/UWinKit.h"

namespace {
// The names of the codes 0 to 31 (ASCII), then DEL.
const char *const kNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT  (TAB)", "LF  (Line Feed)",
    "VT",  "FF",  "CR  (Enter)", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};

// Gives two upper-case hex digits, zero-padded: 9 gives "09" and 127 gives "7F".
QString Hex2(int code) { return QStringLiteral("%1").arg(code, 2, 16, QChar(u'0')).toUpper(); }
} // namespace

TFmControlCharSelect::TFmControlCharSelect(QWidget *parent) : TFmGridPicker(parent)
{
    setObjectName(QStringLiteral("FmControlCharSelect"));
    setWindowTitle(QStringLiteral("选择控制字符"));
    memData->AddField(QStringLiteral("VALUE_DEC"), QStringLiteral("十进制"));
    memData->AddField(QStringLiteral("VALUE_HEX"), QStringLiteral("十六进制"));
    memData->AddField(QStringLiteral("NAME"), QStringLiteral("说明"));
    // Row r holds code r for r from 0 to 31, and DEL follows as row 32.
    for (int code = 0; code < 32; ++code)
        memData->Append({QString::number(code), Hex2(code), QLatin1String(kNames[code])});
    memData->Append({QStringLiteral("127"), Hex2(127), QStringLiteral("DEL")});
    resize(420, 520);
    ShowData();
    UpdateMsg();
    kit::TrackLanguage(this, [this] { UpdateMsg(); });
}

void TFmControlCharSelect::UpdateMsg()
{
    const TLangSection sec("FmControlCharSelect");
    sec.Caption(this, "Caption", QStringLiteral("选择控制字符"));
    memData->SetDisplayLabel(QStringLiteral("VALUE_DEC"), sec.Text("memDataVALUE_DEC", QStringLiteral("十进制")));
    memData->SetDisplayLabel(QStringLiteral("VALUE_HEX"), sec.Text("memDataVALUE_HEX", QStringLiteral("十六进制")));
    memData->SetDisplayLabel(QStringLiteral("NAME"), sec.Text("memDataNAME", QStringLiteral("说明")));
    CaptionButtons(sec, "btOK", "btCancel");
}

void TFmControlCharSelect::TakeResult(int row) { CharName = memData->Value(row, QStringLiteral("VALUE_DEC")); }

TPickResult SelectControlCharTag()
{
    TFmControlCharSelect form(PickerParent());
    return RunPicker(form,
                     [](TFmControlCharSelect &f) { return QStringLiteral("[#{") + f.CharName + QStringLiteral("}#]"); });
}
