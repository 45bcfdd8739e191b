// The quality record selections at the generated pharmacy's 前台 (about 47,500 stock rows):
// the near-expiry report (N 180), the maintenance lookup by date (count and every pick-list
// row fetched) and the display check of the whole location.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_qualitysheets
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "document/qualitysheets.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;
const QString kLocation = QStringLiteral("前台");

bool openDatabase(benchmark::State &state)
{
    if (!gDb) {
        gDb = std::make_unique<BenchDatabase>();
        QString error;
        if (!gDb->open(&error)) {
            std::fprintf(stderr, "no database: %s\n", qPrintable(error));
            gDb.reset();
        }
    }
    if (!gDb)
        state.SkipWithError("no database");
    return bool(gDb);
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void BM_NearExpiry(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    QList<QualitySheets::StockLine> rows;
    for (auto _ : state) {
        if (!QualitySheets::nearExpiry(kLocation, today(), 180, &rows)) {
            state.SkipWithError("near-expiry selection failed");
            return;
        }
    }
    state.counters["rows"] = double(rows.size());
}

void BM_MaintenanceByDate(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    QualitySheets::MaintenanceFilter f;
    f.location = kLocation;
    f.since = QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    f.sheetDate = today();
    int rows = 0;
    for (auto _ : state) {
        int count = 0;
        if (!QualitySheets::maintenanceCount(f, &count)) {
            state.SkipWithError("maintenance count failed");
            return;
        }
        const PickQuery p = QualitySheets::maintenancePick(f);
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(p.text);
        for (const QVariant &v : p.values)
            q.addBindValue(v);
        if (!q.exec()) {
            state.SkipWithError("maintenance pick list failed");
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

void BM_DisplayCheck(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    QList<QualitySheets::StockLine> rows;
    for (auto _ : state) {
        if (!QualitySheets::displayCheck(kLocation, QString(), &rows)) {
            state.SkipWithError("display check failed");
            return;
        }
    }
    state.counters["rows"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_NearExpiry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaintenanceByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayCheck)->Unit(benchmark::kMillisecond);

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
