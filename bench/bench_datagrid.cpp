// The data window's grid with 100,000 rows of 20 fields: the time to show a
// freshly loaded table (the label's table takes the rows, the grid shows the
// first page; into an empty table, and replacing a full one), to apply a filter (a field containing a text; the grid shows
// the rows left), and to scroll from the first row to the last (the grid
// paints the last page). Each time ends when the grid has painted.
//
// Beside them, peers on the same rows: a QStandardItemModel in a plain
// QTableView with the same fixed row height (fill and scroll), and Qt's own
// fixed-string filter of QSortFilterProxyModel over our model (filter).
#include "automation/data/UData.h"
#include "label/document/ULabelPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kFields = 20;

QString Cell(int row, int field)
{
    // a mix of codes and Chinese texts, as packing lists have
    return field % 4 == 1 ? QStringLiteral("产品%1-规格%2").arg(row).arg(field)
                          : QStringLiteral("R%1-F%2").arg(row, 6, 10, QChar(u'0')).arg(field, 2, 10, QChar(u'0'));
}

TDataTable MakeRows()
{
    TDataTable t;
    for (int r = 0; r < kRows; ++r) {
        const int row = t.Append();
        for (int f = 1; f <= kFields; ++f)
            t.SetValue(row, f, TDataValue(Cell(r, f)));
    }
    t.First();
    return t;
}

// The data window shown at a usual size, on a document with no rows yet.
struct TShownWindow {
    TLabelPrint doc;
    TFmData form;
    TShownWindow()
    {
        form.SetaLabelPrint(&doc);
        form.resize(1200, 800);
        form.show();
        QApplication::processEvents();
    }
    ~TShownWindow() { form.SetaLabelPrint(nullptr); }
    void Paint()
    {
        QApplication::processEvents();
        form.view1()->viewport()->repaint();
    }
};

TDataFilter Contains(const QString &field, const QString &text)
{
    TDataFilter f;
    f.Conds << TFilterCond{field, TFilterOp::Contains, text};
    return f;
}

void BM_DataGridFill(benchmark::State &state)
{
    TShownWindow w;
    double take = 0, paint = 0;
    for (auto _ : state) {
        TDataTable rows = MakeRows();
        // Arg 0: an empty table takes the rows; Arg 1: a full one is replaced
        // (a re-import), its old rows freed inside the time
        if (state.range(0) == 0)
            w.doc.MemTable().Clear();
        else if (w.doc.MemTable().Count() == 0)
            w.doc.MemTable().TakeContents(MakeRows());
        w.Paint();
        QElapsedTimer clock;
        clock.start();
        w.doc.MemTable().TakeContents(std::move(rows));
        const qint64 taken = clock.nsecsElapsed();
        w.Paint();
        const qint64 all = clock.nsecsElapsed();
        state.SetIterationTime(double(all) / 1e9);
        take += double(taken) / 1e6;
        paint += double(all - taken) / 1e6;
        benchmark::DoNotOptimize(w.form.GridRows().Count());
    }
    state.counters["rows"] = w.form.GridRows().Count();
    state.counters["model_ms"] = take / double(state.iterations());
    state.counters["paint_ms"] = paint / double(state.iterations());
}
BENCHMARK(BM_DataGridFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_DataGridFilter(benchmark::State &state)
{
    TShownWindow w;
    w.doc.MemTable().TakeContents(MakeRows());
    w.Paint();
    int shown = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.form.SetFilter(Contains(QStringLiteral("field3"), QStringLiteral("77")));
        w.Paint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        shown = w.form.GridRows().Count();
        w.form.SetFilter(TDataFilter());
        w.Paint();
    }
    state.counters["rows_shown"] = shown;
}
BENCHMARK(BM_DataGridFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_DataGridScrollToEnd(benchmark::State &state)
{
    TShownWindow w;
    w.doc.MemTable().TakeContents(MakeRows());
    w.Paint();
    QTableView *view = w.form.view1();
    for (auto _ : state) {
        view->scrollToTop();
        w.Paint();
        QElapsedTimer clock;
        clock.start();
        view->scrollToBottom();
        w.Paint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["last_row_shown"] = view->rowAt(view->viewport()->height() - 1) + 1;
}
BENCHMARK(BM_DataGridScrollToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// ---- peers ------------------------------------------------------------------------------

// A plain table view over a model with the window's fixed row height.
void SetUpPeerView(QTableView &view, QAbstractItemModel *model)
{
    view.setModel(model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setDefaultSectionSize(120);
    view.resize(1200, 700);
    view.show();
}

void BM_PeerStandardItemModelFill(benchmark::State &state)
{
    // the same texts, made before the clock starts
    std::vector<QString> texts;
    texts.reserve(size_t(kRows) * kFields);
    for (int r = 0; r < kRows; ++r)
        for (int f = 1; f <= kFields; ++f)
            texts.push_back(Cell(r, f));
    for (auto _ : state) {
        QTableView view;
        QElapsedTimer clock;
        clock.start();
        QStandardItemModel model(kRows, kFields);
        size_t i = 0;
        for (int r = 0; r < kRows; ++r)
            for (int f = 0; f < kFields; ++f)
                model.setItem(r, f, new QStandardItem(texts[i++]));
        SetUpPeerView(view, &model);
        QApplication::processEvents();
        view.viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        view.setModel(nullptr);
    }
}
BENCHMARK(BM_PeerStandardItemModelFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PeerQtFixedStringFilter(benchmark::State &state)
{
    TDataTable rows = MakeRows();
    TDataGridModel model;
    model.SetSource(&rows);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    SetUpPeerView(view, &proxy);
    QApplication::processEvents();
    int shown = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        proxy.setFilterKeyColumn(model.ColumnOfField(QStringLiteral("field3")));
        proxy.setFilterFixedString(QStringLiteral("77"));
        QApplication::processEvents();
        view.viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        shown = proxy.rowCount();
        proxy.setFilterFixedString(QString());
        QApplication::processEvents();
    }
    state.counters["rows_shown"] = shown;
    view.setModel(nullptr);
}
BENCHMARK(BM_PeerQtFixedStringFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PeerStandardItemModelScrollToEnd(benchmark::State &state)
{
    QStandardItemModel model(kRows, kFields);
    for (int r = 0; r < kRows; ++r)
        for (int f = 0; f < kFields; ++f)
            model.setItem(r, f, new QStandardItem(Cell(r, f + 1)));
    QTableView view;
    SetUpPeerView(view, &model);
    QApplication::processEvents();
    for (auto _ : state) {
        view.scrollToTop();
        QApplication::processEvents();
        view.viewport()->repaint();
        QElapsedTimer clock;
        clock.start();
        view.scrollToBottom();
        QApplication::processEvents();
        view.viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    view.setModel(nullptr);
}
BENCHMARK(BM_PeerStandardItemModelScrollToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
