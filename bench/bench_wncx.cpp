// The universal query's shipped ticket definition ("零售单", ticket lines with their goods)
// for one month of the generated pharmacy's 2,000,000 ticket lines: composing the statement,
// running it on the read-only connection and fetching every row into the grid's data set.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_wncx
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=host:port PHARMA_BENCH_DATABASE=bench build/bin/bench_wncx
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "app/core/queryconditions.h"
#include "app/core/universalqueries.h"
#include "app/dataset.h"
#include "platform/core/readonlyquery.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

bool openDatabase()
{
    return openOnce(gDb);
}

void BM_TicketDefinitionOneMonth(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    QueryDefinition def;
    bool found = false;
    if (!UniversalQueries::load(QStringLiteral("零售单"), &def, &found).ok || !found) {
        state.SkipWithError("no ticket definition");
        return;
    }
    QueryConditions none;
    // The generated tickets end on 2025-12-31.
    const auto where = none.finish(true, def.dateColumn(), QDateTime(QDate(2025, 11, 1), QTime(0, 0)),
                                   QDateTime(QDate(2025, 11, 30), QTime(23, 0)));
    DataSet data;
    int rows = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        QString why;
        const PickQuery q = UniversalQueries::statement(def, where.sqlWhere, where.values, &why);
        const DbResult r = ReadOnlyQuery::run([&](QSqlDatabase db) {
            return data.open(q.text, q.values, db) ? DbResult::success() : DbResult::failure(data.lastError());
        });
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!r) {
            state.SkipWithError(qPrintable(r.reason));
            return;
        }
        rows = data.rowCount();
        data.close();
        state.SetIterationTime(took);
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_TicketDefinitionOneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv, [] { gDb.reset(); });
}
