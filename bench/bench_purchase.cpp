// Purchasing on the generated pharmacy (an audited, posted acceptance behind every stock row):
// a goods' newest acceptance line, the audit of a 30-line acceptance with its stock posting,
// a supplier's batches for a purchase return's pick list, and a settlement's open lines and
// supplier panes.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_purchase
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=host:port PHARMA_BENCH_DATABASE=bench build/bin/bench_purchase
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)
// Every audit adds an acceptance and its stock rows to the database it runs on.

#include "benchdb.h"

#include "app/core/session.h"
#include "document/acceptance.h"
#include "document/documentstore.h"
#include "document/purchasesources.h"
#include "stock/core/lastacceptance.h"
#include "stock/core/openlines.h"
#include "stock/core/supplierpanes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <memory>
#include <algorithm>
#include <random>

namespace {

// Shared by every benchmark in this file: opened on first use by openDatabase and released by the
// teardown lambda passed in main.
std::unique_ptr<BenchDatabase> gDb;

// Opens the database once per process, so later benchmarks reuse the first connection. On failure
// the pointer is reset, which makes the next benchmark try to open it again rather than use a
// half-opened one.
bool openDatabase()
{
    if (gDb)
        return true;
    gDb = std::make_unique<BenchDatabase>();
    QString error;
    if (!gDb->open(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        gDb.reset();
        return false;
    }
    return true;
}

// Answers the first column of the first row as an integer, or 0 when the statement fails or
// returns no row.
qint64 scalar(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

// Elapsed wall time as fractional seconds on the monotonic clock, which is what SetIterationTime
// expects.
double secondsSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Reads a pick list's rows to the end, as the list does; answers how many there were.
int readAll(const PickQuery &pick)
{
    QSqlQuery q = runForwardOnly(pick);
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

// Callers push each iteration's time multiplied by 1e6, so the median and 99th percentile are
// reported in microseconds. This is alongside the mean that the library reports from the manual
// times.
void report(benchmark::State &state, std::vector<double> micros)
{
    const Percentiles p = percentiles(std::move(micros));
    state.counters["median_us"] = p.median;
    state.counters["p99_us"] = p.p99;
}

void BM_LastAcceptance(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    const qint64 goods = scalar(QStringLiteral("SELECT MAX(F_spid) FROM goods"));
    // A fixed seed gives every run the same sequence of goods ids. The id lands in 1..goods; for
    // example, with goods = 5000, rng() % 5000 is 0..4999, and adding 1 gives 1..5000.
    std::mt19937_64 rng(7);
    std::vector<double> micros;
    for (auto _ : state) {
        const qint64 id = 1 + qint64(rng() % quint64(goods));
        // Only the lookup is inside the timed span. Drawing the id and recording the sample are
        // outside it.
        const auto started = std::chrono::steady_clock::now();
        std::optional<LastAcceptance::Line> line;
        LastAcceptance::find(QSqlDatabase::database(), id, &line);
        const double took = secondsSince(started);
        benchmark::DoNotOptimize(line);
        micros.push_back(took * 1e6);
        state.SetIterationTime(took);
    }
    report(state, micros);
}

void BM_AuditAndPost30Lines(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    // Set once before the loop, so every save and audit below runs under the same session values.
    Session::current().user = QStringLiteral("admin");
    Session::current().checkInOutMode = QStringLiteral("0");
    const qint64 goods = scalar(QStringLiteral("SELECT MAX(F_spid) FROM goods"));
    const DocumentKind &k = Acceptance::kind();
    DocumentStore store(k);
    std::mt19937_64 rng(11);
    std::vector<double> micros;
    for (auto _ : state) {
        QList<DocumentLine> lines;
        qint64 total = 0;
        // Each line costs 10 × 2.5 = 25, added as 2500 to the total in fen. Thirty lines give
        // totalFen = 75000, which matches the sum of the Amount cells.
        for (int i = 1; i <= 30; ++i) {
            // Sized to the kind's column count, so every column index assigned below exists.
            // Columns not set stay empty strings.
            QStringList cells(QList<QString>(k.columnCount()));
            cells[Acceptance::GoodsId] = QString::number(1 + qint64(rng() % quint64(goods)));
            cells[Acceptance::Location] = QStringLiteral("药库");
            cells[Acceptance::Batch] = QStringLiteral("B%1").arg(i);
            cells[Acceptance::Expiry] = QStringLiteral("2028-06-30");
            cells[Acceptance::Qty] = QStringLiteral("10");
            cells[Acceptance::Price] = QStringLiteral("2.5");
            cells[Acceptance::Amount] = QStringLiteral("25");
            total += 2500;
            lines.append(DocumentLine{i, cells});
        }
        DocumentHead head;
        head.date = QStringLiteral("2026-12-01");
        head.staff = QStringLiteral("张采购");
        head.partnerId = qint64(1);
        head.operatorName = QStringLiteral("admin");
        head.totalFen = total;
        // The save is deliberately left outside the timed span, so the time covers only the audit
        // and its posting.
        const DocResult saved = store.save(head, lines);
        if (!saved) {
            state.SkipWithError(qPrintable(saved.reason));
            return;
        }
        // Timing starts after the save succeeds; a failed save or audit skips the benchmark with
        // the store's reason.
        const auto started = std::chrono::steady_clock::now();
        const DocResult audited = store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-01"));
        const double took = secondsSince(started);
        if (!audited) {
            state.SkipWithError(qPrintable(audited.reason));
            return;
        }
        micros.push_back(took * 1e6);
        state.SetIterationTime(took);
    }
    report(state, micros);
}

// The supplier with the most batches holding stock: his whole pick list, every row fetched.
void BM_SupplierStockRows(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    // Picks the supplier with the most in-stock batch rows. If no batch holds stock, scalar
    // answers 0 and the pick list is read for id 0.
    const qint64 supplier = scalar(QStringLiteral(
        "SELECT F_ksid FROM singprof WHERE F_qty > 0 GROUP BY F_ksid ORDER BY COUNT(*) DESC LIMIT 1"));
    DocumentHead head;
    head.partnerId = supplier;
    std::vector<double> micros;
    int rows = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // The timed span covers running the pick query and fetching every row. rows keeps the last
        // iteration's count for the counter.
        rows = readAll(PurchaseSources::stockRows(head, QString(), QSqlDatabase::database()).pick);
        const double took = secondsSince(started);
        micros.push_back(took * 1e6);
        state.SetIterationTime(took);
    }
    state.counters["rows"] = rows;
    report(state, micros);
}

// The busiest supplier's open lines, read to the end as the settlement's pick list reads them.
void BM_SettlementOpenLines(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    // Picks the supplier with the most proofs rows whose f_checkflag and F_transflag are both 1,
    // passed as text because OpenLines::find takes a string id.
    const QString supplier = QString::number(scalar(QStringLiteral(
        "SELECT f_ksid FROM proofs WHERE f_checkflag = 1 AND F_transflag = 1 GROUP BY f_ksid ORDER BY COUNT(*) DESC LIMIT 1")));
    std::vector<double> micros;
    int rows = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        rows = readAll(OpenLines::find(supplier, QString()).pick);
        const double took = secondsSince(started);
        micros.push_back(took * 1e6);
        state.SetIterationTime(took);
    }
    state.counters["rows"] = rows;
    report(state, micros);
}

// The two supplier panes, as one key in the supplier box reads them.
void BM_SupplierPanes(benchmark::State &state)
{
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    const qint64 suppliers = scalar(QStringLiteral("SELECT MAX(F_ksid) FROM client"));
    // Uses the same seed as the audit benchmark but its own generator, so the supplier ids do not
    // depend on which benchmarks ran before.
    std::mt19937_64 rng(11);
    std::vector<double> micros;
    for (auto _ : state) {
        // std::max keeps the modulus at least 1. With an empty client table, suppliers is 0, so
        // every id is "1" instead of dividing by zero.
        const QString id = QString::number(1 + qint64(rng() % quint64(std::max<qint64>(1, suppliers))));
        const auto started = std::chrono::steady_clock::now();
        const SupplierPanes::Figures f = SupplierPanes::of(id);
        const double took = secondsSince(started);
        benchmark::DoNotOptimize(f);
        micros.push_back(took * 1e6);
        state.SetIterationTime(took);
    }
    report(state, micros);
}

} // namespace

// UseManualTime makes the reported times come only from SetIterationTime. Fixed iteration counts
// bound the run, which matters most for the audit, since each iteration adds rows to the database.
BENCHMARK(BM_SettlementOpenLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SupplierPanes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_LastAcceptance)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_AuditAndPost30Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SupplierStockRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    // The teardown lambda frees the shared database before the application object goes away.
    return runBenchmarksInCoreApplication(argc, argv, [] { gDb.reset(); });
}
