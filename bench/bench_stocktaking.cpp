// Stocktaking on a realistic pharmacy (support/datagen.h): loading every stock row of the front
// location "前台" as the count window does, and saving a sheet of 5,000 counted lines (each
// sets its stock row, writes its ledger row and moves its goods' total) in one transaction.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=DIR build/bin/bench_stocktaking
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_stocktaking
// Without PHARMA_BENCH_DATABASE a throwaway database is generated first (support/benchdb.h).
// The save changes the database: each run counts the rows one unit below what they hold.

#include "benchdb.h"

#include "document/documentstore.h"
#include "document/stocktaking.h"
#include "stock/core/stockcount.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 5000;
const QString kFront = QStringLiteral("前台");

std::unique_ptr<BenchDatabase> gDb;

bool open()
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

void BM_LoadFrontLocation(benchmark::State &state)
{
    if (!open()) {
        state.SkipWithError("no database");
        return;
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        QList<StockCount::Row> got;
        StockCount::Filters f;
        f.location = kFront;
        const DbResult r = StockCount::load(f, &got);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.reason));
            return;
        }
        rows = got.size();
    }
    state.counters["rows"] = double(rows);
}

void BM_SaveCountedLines(benchmark::State &state)
{
    if (!open()) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QList<StockCount::Row> rows;
        StockCount::Filters f;
        f.location = kFront;
        StockCount::load(f, &rows);
        if (rows.size() < kLines) {
            state.SkipWithError("too few stock rows at the front location");
            return;
        }
        const DocumentKind &k = Stocktaking::kind();
        QList<DocumentLine> lines;
        for (int i = 0; i < kLines; ++i) {
            const StockCount::Row &r = rows[i];
            DocumentLine l;
            l.index = i + 1;
            l.cells = QStringList(k.columnCount());
            l.cells[Stocktaking::GoodsId] = QString::number(r.goodsId);
            l.cells[Stocktaking::StockId] = QString::number(r.stockId);
            l.cells[Stocktaking::Batch] = r.batch;
            l.cells[Stocktaking::Expiry] = r.expiry;
            l.cells[Stocktaking::Book] = QString::number(r.qty);
            l.cells[Stocktaking::Price] = QString::number(r.price, 'f', 2);
            l.cells[Stocktaking::Amount] = QStringLiteral("0");
            l.cells[Stocktaking::Counted] = QString::number(r.qty - 1);
            l.cells[Stocktaking::Supplier] = QString::number(r.supplierId);
            lines << l;
        }
        DocumentHead h;
        h.date = QStringLiteral("2026-12-12");
        h.operatorName = QStringLiteral("bench");
        h.extra.insert(QStringLiteral("F_remark"), QString());
        h.extra.insert(QStringLiteral("F_storeloc"), kFront);
        DocumentStore store(k);
        state.ResumeTiming();
        const DocResult r = store.save(h, lines);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.reason));
            return;
        }
    }
    state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(BM_LoadFrontLocation)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveCountedLines)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv, [] { gDb.reset(); });
}
