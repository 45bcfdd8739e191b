// The two stock queries over the generated pharmacy (50,000 goods, 150,000 stock rows): the
// limit warning in each of its four conditions and the slow movers of 90 days, each statement
// run and fetched into the grid's data set as the windows do.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_stockwatch
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=host:port PHARMA_BENCH_DATABASE=bench build/bin/bench_stockwatch
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "app/core/services.h"
#include "app/dataset.h"
#include "stock/core/stockwatch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

bool openDatabase()
{
    return openOnce(gDb);
}

// Runs `make()`'s statement into a data set per iteration; rows as a counter.
template <class Make>
void runQuery(benchmark::State &state, Make make, DataSet::Fetch fetch = DataSet::Fetch::All)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    DataSet data;
    int rows = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const PickQuery q = make();
        if (!data.open(q.text, q.values, QSqlDatabase::database(), fetch)) {
            state.SkipWithError(qPrintable(data.lastError()));
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        rows = data.rowCount();
        data.close();
    }
    state.counters["rows"] = rows;
}

void BM_StockLimits(benchmark::State &state)
{
    const auto side = state.range(0) ? StockLimits::Side::Above : StockLimits::Side::Below;
    const bool hideZero = state.range(1) != 0;
    runQuery(state, [&] { return StockLimits::query(side, hideZero); });
}

// The cutoff is a day of the generated receipts' span, so part of the rows qualify.
void BM_SlowMovers(benchmark::State &state)
{
    const int days = int(state.range(0));
    runQuery(state, [&] {
        return SlowMovers::query(SlowMovers::cutoffDate(ServerDateText(), days), QString(), QString());
    });
}

// As the slow-mover window opens it: the rows a grid shows first, the rest as it scrolls.
void BM_SlowMoversShown(benchmark::State &state)
{
    const int days = int(state.range(0));
    runQuery(state, [&] {
        return SlowMovers::query(SlowMovers::cutoffDate(ServerDateText(), days), QString(), QString());
    }, DataSet::Fetch::AsShown);
}

// The statement alone, every value read forward only: what the database takes without the grid.
void BM_SlowMoversStatement(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const PickQuery q = SlowMovers::query(SlowMovers::cutoffDate(ServerDateText(), int(state.range(0))), QString(), QString());
        QSqlQuery query;
        query.setForwardOnly(true);
        query.prepare(q.text);
        for (const QVariant &v : q.values)
            query.addBindValue(v);
        if (!query.exec()) {
            state.SkipWithError(qPrintable(query.lastError().text()));
            return;
        }
        rows = 0;
        const int columns = query.record().count();
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(query.value(c));
            ++rows;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_SlowMoversStatement)->Arg(90)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockLimits)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SlowMovers)->Arg(90)->Arg(900)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SlowMoversShown)->Arg(90)->Arg(900)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv, [] { gDb.reset(); });
}
