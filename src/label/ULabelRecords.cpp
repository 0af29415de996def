#include "label/ULabelRecords.h"

TLabelSql::TLabelSql() : Password(DefaultSqlPassword()) {}

QString DefaultSqlPassword() { return QString(); }
