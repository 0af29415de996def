#include "label/UHelperPub.h"
#include "label/ULabelPrint.h"

void TLabelPrint::SaveTableToXml(pugi::xml_node table1) const
{
    vecSetSonInt(table1, "RecNo", 0);
    vecSetSonValue(table1, "Data", QString());
}

std::function<void()> TLabelPrint::PrepareTableFromXml(const pugi::xml_node &)
{
    return [] {};
}
