// The quality record selections at the generated pharmacy's 前台 (about 47,500 stock rows):
// the near-expiry report (N 180), the maintenance lookup by date (count and every pick-list
// row fetched) and the display check of the whole location; the near-expiry window from Enter
// in its days box to the filled sheet.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_qualitysheets
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/qualitysheets.h"
#include "platform/prompt.h"
#include "reports/pxqyb.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {

// Shared by all four benchmarks. It is opened on the first call that needs it and released by the
// lambda in main.
std::unique_ptr<BenchDatabase> gDb;
// All three selections and the window read this one location.
const QString kLocation = QStringLiteral("前台");

// The database is opened only while gDb is empty. A failed open prints its error and empties gDb
// again, so the next benchmark retries the open. Every call with no database marks its own
// benchmark as skipped.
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

// The selections run relative to the day of the run, so their row counts change from one day to
// the next.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void BM_NearExpiry(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    // Declared outside the loop, so after the loop it holds the last iteration's rows for the
    // counter.
    QList<QualitySheets::StockLine> rows;
    for (auto _ : state) {
        if (!QualitySheets::nearExpiry(kLocation, today(), 180, &rows)) {
            state.SkipWithError("near-expiry selection failed");
            return;
        }
    }
    state.counters["rows"] = double(rows.size());
}

// The near-expiry window: a new sheet, 前台, N days, Enter until the lines fill the grid.
void BM_NearExpiryWindow(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    ScriptedPrompt prompts;
    Session::current().user = QStringLiteral("admin");
    int lines = 0;
    for (auto _ : state) {
        // A fresh window is built each iteration. Its construction, the toolbar click and the
        // location choice all happen before the timer starts.
        Tfmxqyb w;
        w.show();
        w.findChild<QAbstractButton *>(QStringLiteral("RzToolButton1"))->click();
        w.findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(kLocation);
        auto *days = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        // The days come from the registration's argument, 30 or 180.
        days->setText(QString::number(state.range(0)));
        // Events queued by the text and combo changes are run here, before the timer starts, so
        // they stay out of the measured span.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // Emitting the signal reaches the same slots as pressing Enter. The processEvents after it
        // lets queued work finish inside the timed span.
        emit days->returnPressed();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        lines = w.lines()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["lines"] = lines;
}

void BM_MaintenanceByDate(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    QualitySheets::MaintenanceFilter f;
    f.location = kLocation;
    // The lookup starts 30 days before today.
    f.since = QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    f.sheetDate = today();
    int rows = 0;
    for (auto _ : state) {
        int count = 0;
        if (!QualitySheets::maintenanceCount(f, &count)) {
            state.SkipWithError("maintenance count failed");
            return;
        }
        // The pick query's values are bound by position, in the order the list holds them.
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
        // Reset each iteration, so the counter is the last pass's row count, not a sum.
        rows = 0;
        while (q.next()) {
            // Only column 0 is read from each row. DoNotOptimize keeps that read from being
            // dropped.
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

// Without UseManualTime the whole loop body is timed, and the library chooses the iteration count.
BENCHMARK(BM_NearExpiry)->Unit(benchmark::kMillisecond);
// Each argument runs three iterations. Only the span set by SetIterationTime counts.
BENCHMARK(BM_NearExpiryWindow)->Arg(30)->Arg(180)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaintenanceByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayCheck)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The lambda releases the shared database. It is passed to runBenchmarksInApplication with the
    // arguments.
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
