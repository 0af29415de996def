// Placeholder resolution per printed label: ten templates with several
// placeholders each, resolved as the print engine does before every label.
// Beside it, what only finding the placeholder kinds costs when the nine
// search patterns are compiled for every template, as a resolver built on
// per-call regular expressions would do.

#include "label/document/ULabelPrint.h"
#include "platform/PlatformLocale.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

const QStringList kTemplates = {
    "Lot [#%Lot%#] / [#@yyyymmdd@#]",
    "[#&SN1&#]",
    "[#(field1)#]-[#(field2,1,3)#]-[#(field3,B,2)#]",
    "[#A01A#][#%GTIN%#][#A17A#][#@yymmdd@#][#A10A#][#%Lot%#][#<FUC1>#]",
    "S/N [#&SN2&#] of [#<DataCnt>#] page [#<PageIdx>#]",
    "[#?Check?#] [#?Code?#]",
    "[#%Name,0,10%#] [#(field4)#] [#%Name,10%#]",
    "[#T0T#]|[#T2T#]|[#T1T#]",
    "Made [#@week@#]/[#@y@#][#{0X0D}#][#%Plant%#] [#@hh:nn@#]",
    "Plain text of the label",
};

struct Label {
    Label()
    {
        plat::SetClock([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 20, 30)); });
        doc.AddPara(std::make_unique<TLabelPara>("Lot", "L240305A"));
        doc.AddPara(std::make_unique<TLabelPara>("GTIN", "0950110153001"));
        doc.AddPara(std::make_unique<TLabelPara>("Name", "Widget, blue, large"));
        doc.AddPara(std::make_unique<TLabelPara>("Plant", "North"));
        for (const char *name : {"SN1", "SN2"}) {
            auto sn = std::make_unique<TLabelSN>(name);
            sn->Prefix = "SN";
            sn->ValueCur = "4711";
            doc.AddSN(std::move(sn));
        }
        TDataTable &t = doc.MemTable();
        const int row = t.Append();
        t.SetValue(row, "field1", "ORD-20250305");
        t.SetValue(row, "field2", "Customer A");
        t.SetValue(row, "field3", "Berlin");
        t.SetValue(row, "field4", "Shelf 12");
        doc.listTxtData = {"a,b,c", "first,second,third"};
        doc.LabelTxtData().CurPos = 1;
        for (auto [name, action, para] : {std::tuple{"Check", "CheckSum_Mod10", "[#%GTIN%#]"},
                                          std::tuple{"Code", "KeskEncode", "[#%Lot%#]"}}) {
            auto e = std::make_unique<TLabelExp>();
            e->Name = name;
            e->CacuAction = action;
            e->ParaA = para;
            doc.ExpItems().push_back(std::move(e));
        }
    }
    ~Label() { plat::ResetClock(); }

    TLabelPrint doc;
};

void BM_ResolveLabel(benchmark::State &state)
{
    Label label;
    for (auto _ : state)
        for (const QString &t : kTemplates)
            benchmark::DoNotOptimize(label.doc.GetTextValue(t, true));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("labels of ten templates");
}
BENCHMARK(BM_ResolveLabel);

void BM_ResolvePlainTemplate(benchmark::State &state)
{
    Label label;
    const QString plain = kTemplates.last();
    for (auto _ : state)
        benchmark::DoNotOptimize(label.doc.GetTextValue(plain, false));
}
BENCHMARK(BM_ResolvePlainTemplate);

// Peer: only the kind tests of the same label, with the nine patterns
// compiled anew for every template.
void BM_PeerFindKindsCompiledPerCall(benchmark::State &state)
{
    static const char *const patterns[] = {
        R"(\[#\{.+?\}#\])", R"(\[#@.+?@#\])", R"(\[#%.+?%#\])", R"(\[#&.+?&#\])", R"(\[#\(.+?\)#\])",
        R"(\[#\$.+?\$#\])", R"(\[#<.+?>#\])", R"(\[#T.+?T#\])", R"(\[#A.+?A#\])",
    };
    for (auto _ : state)
        for (const QString &t : kTemplates)
            for (const char *p : patterns)
                benchmark::DoNotOptimize(QRegularExpression(QString::fromLatin1(p)).match(t).hasMatch());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("labels of ten templates");
}
BENCHMARK(BM_PeerFindKindsCompiledPerCall);

} // namespace

BENCHMARK_MAIN();
