// 查询 on the generated pharmacy as the user waits for it: 商品零售汇总 (its summary grouped by
// goods) over 2025 and over its three years, the prescription register over 2025. The time is
// from the click on "查询" to its return (the first rows shown, the sums in the labels and the
// footer), `all_ms` until every row is read beside the program (what 打印, 导出 and Ctrl+End wait
// for), `stall_ms` the longest the event loop stood still during the click (a 2 ms timer).
// BM_TitleClick: a title click on three years of rows, all read (零售单据查询 by 单据编号,
// 处方药销售登记记录 by 药品名称), each click turning the order; the time until the grid shows the
// new order, `stall_ms` as above.
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_query         (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_query

#include "benchdb.h"
#include "stallwatch.h"

#include "app/dataset.h"
#include "platform/prompt.h"
#include "reports/pcfxs.h"
#include "reports/plsdcx.h"
#include "reports/psp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

// The grid's data set: its model's rows as read so far.
DataSet *dataSetOf(QTableView *grid)
{
    for (DataSet *ds : grid->window()->findChildren<DataSet *>())
        if (ds->model() == grid->model())
            return ds;
    return nullptr;
}

// The window shown (its first show sets today's dates), its range from `from` to the generated
// tickets' last day, "查询" clicked once per iteration.
void runQuery(benchmark::State &state, QWidget &w, const char *fromField, const char *toField, const char *from,
              QPushButton *run, QTableView *grid, const char *sums)
{
    ScriptedPrompt prompts;
    w.show();
    QCoreApplication::processEvents();
    w.findChild<QDateEdit *>(QString::fromLatin1(fromField))->setDate(QDate::fromString(QString::fromLatin1(from), Qt::ISODate));
    w.findChild<QDateEdit *>(QString::fromLatin1(toField))->setDate(QDate(2025, 12, 31));
    DataSet *ds = dataSetOf(grid);
    if (!ds) {
        state.SkipWithError("no data set");
        return;
    }
    qint64 stall = 0;
    double all = 0;
    int first = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        run->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        stall = qMax(stall, watch.longestGapMs());
        first = ds->rowCount();
        ds->fetchAll();
        all += double(t.nsecsElapsed()) / 1e6;
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["first_rows"] = first;
    state.counters["rows"] = ds->rowCount();
    state.counters["all_ms"] = all / double(state.iterations());
    state.counters["stall_ms"] = double(stall);
    if (sums)
        state.SetLabel(w.findChild<QLabel *>(QString::fromLatin1(sums))->text().toStdString());
}

// 商品零售汇总 from `from` to 2025-12-31 (the generated tickets end there).
void BM_GoodsSummary(benchmark::State &state, const char *from)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return;
    }
    Tfmsp w;
    runQuery(state, w, "DateTimePicker1", "DateTimePicker2", from, w.findChild<QPushButton *>(QStringLiteral("BitBtn1")), w.findChild<QTableView *>(QStringLiteral("DBGrid1")),
             "LabelMoney");
}

void BM_PrescriptionRegister(benchmark::State &state)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return;
    }
    Tfmcfxs w;
    runQuery(state, w, "RzDateTimePicker1", "RzDateTimePicker2", "2025-01-01", w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1")), w.findChild<QTableView *>(QStringLiteral("RzDBGrid1")),
             nullptr);
}

// Argument 0: 零售单据查询 from 2023-01-01 by 单据编号 (839,063 tickets on the generated
// pharmacy); 1: 处方药销售登记记录 from 2023-01-01 by 药品名称 (347,560 rows).
void BM_TitleClick(benchmark::State &state)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return;
    }
    ScriptedPrompt prompts;
    const bool tickets = state.range(0) == 0;
    std::unique_ptr<QWidget> w;
    if (tickets)
        w = std::make_unique<Tfmlsdcx>();
    else
        w = std::make_unique<Tfmcfxs>();
    w->show();
    QCoreApplication::processEvents();
    w->findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(QDate(2023, 1, 1));
    w->findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(QDate(2025, 12, 31));
    w->findChild<QPushButton *>(tickets ? QStringLiteral("RzBitBtn2") : QStringLiteral("rzbitbtn1"))->click();
    auto *grid = w->findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    DataSet *ds = grid ? dataSetOf(grid) : nullptr;
    if (!ds || !ds->fetchAll()) {
        state.SkipWithError("no rows");
        return;
    }
    const int column = ds->fieldIndex(tickets ? QStringLiteral("F_proofNo") : QStringLiteral("f_goodsname"));
    if (column < 0) {
        state.SkipWithError("no such column");
        return;
    }
    qint64 stall = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        emit grid->horizontalHeader()->sectionClicked(column);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        stall = qMax(stall, watch.longestGapMs());
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["rows"] = ds->rowCount();
    state.counters["stall_ms"] = double(stall);
    state.SetLabel(tickets ? "tickets by number" : "prescriptions by goods");
}

} // namespace

BENCHMARK(BM_TitleClick)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_GoodsSummary, year, "2025-01-01")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_GoodsSummary, three_years, "2023-01-01")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrescriptionRegister)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
