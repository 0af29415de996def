// Until the picker dialogs exist every routine answers "cancelled", so their
// callers can be built and tested against the real signatures.
#include "automation/UPickers.h"

TPickResult SelectParaName(TLabelPrint *) { return {}; }
TPickResult SelectParaTag(TLabelPrint *) { return {}; }
TPickResult SelectSNTag(TLabelPrint *) { return {}; }
TPickResult SelectExpTag(TLabelPrint *) { return {}; }
TPickResult SelectSqlFieldName(TLabelPrint *) { return {}; }
TPickResult SelectSqlFieldTag(TLabelPrint *) { return {}; }
TPickResult SelectControlCharTag() { return {}; }
TPickResult SelectDateTimeTag() { return {}; }
TPickResult SelectSysVarTag() { return {}; }
TPickResult SelectTxtFieldTag() { return {}; }
TPickResult SelectTableFieldTag() { return {}; }
TPickResult SelectGs1AITag() { return {}; }
TPickResult SelectCodePage() { return {}; }
