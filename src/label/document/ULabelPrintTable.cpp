// "Table1" of the label file: the in-memory data table and its current row.
#include "label/UHelperPub.h"
#include "label/document/ULabelPrint.h"
#include "label/document/ULabelTableCodec.h"

#include <memory>

void TLabelPrint::SaveTableToXml(pugi::xml_node table1) const
{
    vecSetSonValue(table1, "RecNo", RecNoToText(*FMemTable));
    vecSetSonValue(table1, "Data", MemDataToString(*FMemTable));
}

std::function<void()> TLabelPrint::PrepareTableFromXml(const pugi::xml_node &table1)
{
    if (!table1) {
        return [this] {
            FMemTable->Clear();
            DataCursor().SetRecNo(0);
        };
    }
    // Both are read before anything changes, so a bad one leaves the table as it was.
    const int recNo = RecNoFromText(vecGetSonValue(table1, "RecNo", QStringLiteral("0")));
    auto staged = std::make_shared<TDataTable>(
        MemDataParse(*FMemTable, vecGetSonValue(table1, "Data", QString()), recNo));
    return [this, staged, recNo] {
        FMemTable->TakeContents(std::move(*staged));
        DataCursor().SetRecNo(recNo);
    };
}
