// The business reports over the generated pharmacy: from "查询" to the filled grid of each retail
// sales summary and of the category summary, over the year 2025 and over June 2025, a summary
// row's click, opening the stock balance browser, and one stock row's ledger.
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_reports      (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_reports

#include "platform/core/reportdata.h"
#include "benchdb.h"
#include "gridclick.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/stockbrowser.h"
#include "reports/pcxsp.h"
#include "reports/pkcyeb.h"
#include "reports/pksjh.h"
#include "reports/psky.h"
#include "reports/psp.h"
#include "reports/pspflb.h"
#include "reports/pspjh.h"
#include "reports/pspjxc.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/pxsy.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// One database shared by every benchmark here, released by the lambda in main.
std::unique_ptr<BenchDatabase> gDb;

bool ensureDb(benchmark::State &state)
{
    if (openOnce(gDb))
        return true;
    state.SkipWithError("no benchmark database");
    return false;
}

// Argument 0 selects the year 2025 throughout, and argument 1 selects June 2025.
const QDate kYearFrom(2025, 1, 1), kYearTo(2025, 12, 31), kMonthFrom(2025, 6, 1), kMonthTo(2025, 6, 30);

// Windows name their date pickers differently, so the caller passes the object names.
void setRange(QWidget *w, const char *from, const char *to, bool year)
{
    w->findChild<QDateEdit *>(QString::fromLatin1(from))->setDate(year ? kYearFrom : kMonthFrom);
    w->findChild<QDateEdit *>(QString::fromLatin1(to))->setDate(year ? kYearTo : kMonthTo);
}

// One window, "查询" clicked once per iteration; the time is the click's.
template <typename W>
void runSummary(benchmark::State &state, const char *button, bool tick, const char *rowsLabel)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    W w;
    w.show();
    // Here argument 0 means the year and 1 means June.
    const bool year = state.range(0) == 0;
    // Tfmspflb is the one window using the Rz-named pickers and the grid QLDBGrid1. The others use
    // DateTimePicker1/2 and DBGrid1.
    if (std::is_same_v<W, Tfmspflb>)
        setRange(&w, "RzDateTimePicker1", "RzDateTimePicker2", year);
    else
        setRange(&w, "DateTimePicker1", "DateTimePicker2", year);
    QAbstractItemModel *model = nullptr;
    for (auto _ : state) {
        // Each check box is made visible and checked again every iteration, before the timer
        // starts, so the ticking is never counted.
        if (tick) {
            for (auto *box : w.template findChildren<QCheckBox *>()) {
                box->setHidden(false);
                box->setChecked(true);
            }
        }
        QElapsedTimer t;
        t.start();
        w.template findChild<QPushButton *>(QString::fromLatin1(button))->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // The model is looked up after each click, and the last one is kept for the row count.
        model = w.template findChild<QTableView *>(std::is_same_v<W, Tfmspflb> ? QStringLiteral("QLDBGrid1")
                                                                      : QStringLiteral("DBGrid1"))
                    ->model();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    // A grid that reads its rows as it scrolls has read only the first when the click returns;
    // the count is of every row.
    if (model)
        fetchAllRows(*model);
    // If the loop never ran, the model stays null and the counter is 0.
    state.counters[rowsLabel] = model ? model->rowCount() : 0;
    state.SetLabel(year ? "2025" : "2025-06");
}

void BM_GoodsSales(benchmark::State &state) { runSummary<Tfmsp>(state, "BitBtn1", false, "rows"); }
void BM_SalespersonSales(benchmark::State &state) { runSummary<Tfmxsy>(state, "BitBtn1", false, "rows"); }
// Only CashierTakings and CategorySales tick the check boxes before each click.
void BM_CashierTakings(benchmark::State &state) { runSummary<Tfmsky>(state, "BitBtn1", true, "rows"); }
void BM_PromotionSales(benchmark::State &state) { runSummary<Tfmcxsp>(state, "BitBtn1", false, "rows"); }
void BM_CategorySales(benchmark::State &state) { runSummary<Tfmspflb>(state, "RzBitBtn1", true, "rows"); }
void BM_SupplierPurchases(benchmark::State &state) { runSummary<TFmksjh>(state, "BitBtn1", false, "rows"); }
void BM_GoodsPurchases(benchmark::State &state) { runSummary<TFmspjh>(state, "BitBtn1", false, "rows"); }

// A title click on the year's goods summary (109,543 rows), all rows read: argument 0 by the
// goods name, 1 by the amount.
void BM_GoodsSalesTitleClick(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmsp w;
    w.show();
    setRange(&w, "DateTimePicker1", "DateTimePicker2", true);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    // Every row is read before timing, so each title click orders the whole summary.
    w.summary()->fetchAll();
    auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    // Column "pm" is used for argument 0 and "F_money" for 1.
    const int column = w.summary()->fieldIndex(state.range(0) == 0 ? QStringLiteral("pm") : QStringLiteral("F_money"));
    for (auto _ : state)
        state.SetIterationTime(timedTitleClick(grid, column));
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["rows"] = w.summary()->rowCount();
}

// A click on a random summary row of a year's summary: the documents or lines behind it.
template <typename W>
void runRowClick(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    W w;
    w.show();
    setRange(&w, "DateTimePicker1", "DateTimePicker2", true);
    w.template findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    auto *grid = w.template findChild<QTableView *>(QStringLiteral("DBGrid1"));
    // The count is of the rows read after the click. Random rows are drawn only from these.
    const int rows = grid->model()->rowCount();
    if (rows == 0) {
        state.SkipWithError("no summary rows");
        return;
    }
    // A fixed seed makes every run click the same sequence of rows.
    std::mt19937 rng(7);
    int lines = 0;
    for (auto _ : state) {
        // The bounds are inclusive: with 100 rows, row numbers fall in 0..99.
        const int row = std::uniform_int_distribution<int>(0, rows - 1)(rng);
        QElapsedTimer t;
        t.start();
        // The click signal is emitted directly on column 0 of the chosen row.
        emit grid->clicked(grid->model()->index(row, 0));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Lines are summed over the clicks. kAvgIterations divides by the iteration count, so 50
        // clicks totalling 1,000 lines report 20.
        lines += w.lines()->rowCount();
    }
    state.counters["lines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
}

// The purchase-sales-stock summary from "查询"; argument 0 the year, 1 June.
void BM_PurchaseSalesStock(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmspjxc w;
    w.show();
    const bool year = state.range(0) == 0;
    setRange(&w, "RzDateTimePicker1", "RzDateTimePicker2", year);
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"))->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // This reports the rows read so far. Unlike runSummary, there is no fetchAll here.
        rows = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"))->model()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["rows"] = rows;
    state.SetLabel(year ? "2025" : "2025-06");
}

// One random goods' documents of the year.
void BM_PurchaseSalesStockDocuments(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    QSqlQuery q;
    // This finds the highest goods id with bz = 3. With no row returned, maxId falls back to 1.
    q.exec(QStringLiteral("SELECT MAX(F_spid) FROM goods WHERE bz = 3"));
    const qint64 maxId = q.next() ? q.value(0).toLongLong() : 1;
    std::mt19937 rng(13);
    DataSet documents;
    int rows = 0;
    for (auto _ : state) {
        const PickQuery pq = PurchaseSalesStock::WSP_vbkBuylsStorelx(
            kYearFrom.toString(Qt::ISODate), kYearTo.toString(Qt::ISODate),
            std::uniform_int_distribution<qint64>(1, maxId)(rng));
        QElapsedTimer t;
        t.start();
        // The query text is built before the timer starts, so only the open is timed.
        documents.open(pq.text, pq.values);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rows += documents.rowCount();
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void BM_GoodsSalesRowClick(benchmark::State &state) { runRowClick<Tfmsp>(state); }
void BM_SupplierPurchasesRowClick(benchmark::State &state) { runRowClick<TFmksjh>(state); }
void BM_GoodsPurchasesRowClick(benchmark::State &state) { runRowClick<TFmspjh>(state); }

void BM_StockBalanceOpen(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    int goods = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Only construction is timed, and the window is never shown. The row count is read from
        // the master right after it is built.
        Tfmkcyeb w;
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        goods = w.master()->rowCount();
    }
    state.counters["goods"] = goods;
}

void BM_StockRowLedger(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    QSqlQuery q;
    // Ledger ids are drawn from 1 to the highest F_id in singprof.
    q.exec(QStringLiteral("SELECT MAX(F_id) FROM singprof"));
    const qint64 maxId = q.next() ? q.value(0).toLongLong() : 1;
    std::mt19937 rng(11);
    DataSet ledger;
    int rows = 0;
    for (auto _ : state) {
        // Each iteration opens the ledger of a different random stock row, reusing one DataSet.
        const PickQuery pq = StockBrowser::ledger(std::uniform_int_distribution<qint64>(1, maxId)(rng));
        QElapsedTimer t;
        t.start();
        ledger.open(pq.text, pq.values);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rows += ledger.rowCount();
    }
    // This reports the mean number of ledger rows per open.
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

// Argument 0: the year 2025, 1: June 2025.
BENCHMARK(BM_GoodsSales)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalespersonSales)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CashierTakings)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PromotionSales)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CategorySales)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SupplierPurchases)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsPurchases)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Argument 0 runs the year and argument 1 runs June, three iterations each.
BENCHMARK(BM_PurchaseSalesStock)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsSalesTitleClick)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// Single-goods lookups are quick and vary by goods, so fifty random draws are averaged.
BENCHMARK(BM_PurchaseSalesStockDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_GoodsSalesRowClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SupplierPurchasesRowClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_GoodsPurchasesRowClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StockBalanceOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Two hundred random stock rows are opened, each timed alone.
BENCHMARK(BM_StockRowLedger)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    // The lambda releases the shared database. It is passed to runBenchmarksInApplication with the
    // arguments.
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
