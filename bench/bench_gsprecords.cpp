// The six good-supply-practice registers on the generated pharmacy: the prescription sales
// register over its last year, every other register over its last month, each statement run
// and every row read as the grid reads them.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_gsprecords
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "reports/core/gsprecords.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

bool openDatabase(benchmark::State &state)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return false;
    }
    return true;
}

// The generated pharmacy's tickets run up to 2025-12-31.
void BM_Register(benchmark::State &state, GspRecords::Register reg, const char *start)
{
    if (!openDatabase(state))
        return;
    GspRecords::Filters f;
    f.start = QString::fromLatin1(start);
    f.end = QStringLiteral("2025-12-31");
    const PickQuery p = GspRecords::query(reg, f);
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(p.text);
        for (const QVariant &v : p.values)
            q.addBindValue(v);
        if (!q.exec()) {
            state.SkipWithError("register query failed");
            return;
        }
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK_CAPTURE(BM_Register, prescriptions_year, GspRecords::Register::Prescriptions, "2025-01-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, purchases_month, GspRecords::Register::Purchases, "2025-12-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, acceptances_month, GspRecords::Register::Acceptances, "2025-12-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, imported_month, GspRecords::Register::ImportedAcceptances, "2025-12-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, maintenance_month, GspRecords::Register::Maintenance, "2025-12-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, splits_month, GspRecords::Register::Splits, "2025-12-01")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register, prescriptions_month, GspRecords::Register::Prescriptions, "2025-12-01")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDb.reset();
    return 0;
}
