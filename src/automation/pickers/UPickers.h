#pragma once
// The placeholder pickers: each routine shows its picker modally and returns
// whether it was cancelled and the text chosen (as a rule a ready
// placeholder; empty when cancelled). The content editor, the record editors,
// the scan and search settings and the panels call them.

#include <QString>

class TLabelPrint;

struct TPickResult {
    bool Cancelled = true;
    QString Text;
};

TPickResult SelectParaName(TLabelPrint *doc);
TPickResult SelectParaTag(TLabelPrint *doc);
TPickResult SelectSNTag(TLabelPrint *doc);
TPickResult SelectExpTag(TLabelPrint *doc);
TPickResult SelectSqlFieldName(TLabelPrint *doc);
TPickResult SelectSqlFieldTag(TLabelPrint *doc);
TPickResult SelectControlCharTag();
TPickResult SelectDateTimeTag();
TPickResult SelectSysVarTag();
TPickResult SelectTxtFieldTag();
TPickResult SelectTableFieldTag();
TPickResult SelectGs1AITag();
TPickResult SelectCodePage();
