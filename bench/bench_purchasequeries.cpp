// The buyer's document queries and the shortage register over the generated pharmacy: from
// "查询" to the filled head list with the first head's lines, for a month and for a year of
// acceptances and plans, and the register's "查询" of a month (entries with what came in).
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_purchasequeries      (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_purchasequeries

#include "benchdb.h"

#include "app/dataset.h"
#include "platform/prompt.h"
#include "retail/pqhdj.h"
#include "stock/pjhcx.h"
#include "stock/pysdcx.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

bool ensureDb(benchmark::State &state)
{
    if (openOnce(gDb))
        return true;
    state.SkipWithError("no benchmark database");
    return false;
}

void setRange(QWidget &w, bool year)
{
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(year ? QDate(2025, 12, 31) : QDate(2025, 6, 30));
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(year ? QDate(2025, 1, 1) : QDate(2025, 6, 1));
}

// Argument 0: June 2025; 1: the year 2025.
template <class Window>
void documents(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Window w;
    w.show();
    const bool year = state.range(0) == 1;
    setRange(w, year);
    int heads = 0, lines = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.template findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        heads = w.heads()->rowCount();
        lines = w.lines()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["heads"] = heads;
    state.counters["first_lines"] = lines;
    state.SetLabel(year ? "2025" : "2025-06");
}

void BM_AcceptanceQuery(benchmark::State &state) { documents<Tfmysdcx>(state); }
void BM_PlanQuery(benchmark::State &state) { documents<Tfmjhcx>(state); }

void BM_ShortageQuery(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    auto *w = new Tfmqhdj;
    w->show();
    setRange(*w, false);
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rows = w->list()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["entries"] = rows;
    state.SetLabel("2025-06");
    delete w;
}

} // namespace

BENCHMARK(BM_AcceptanceQuery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlanQuery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShortageQuery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
