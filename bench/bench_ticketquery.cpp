// The retail document query over the generated pharmacy: from "查询" to the filled ticket list
// with the first ticket's lines, for one day, one month and one year (normal and with "选择"), and a
// move to another ticket (its lines and buttons).
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_ticketquery      (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_ticketquery

#include "benchdb.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "platform/prompt.h"
#include "reports/plsdcx.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

std::unique_ptr<BenchDatabase> gDb;

bool ensureDb(benchmark::State &state)
{
    if (openOnce(gDb))
        return true;
    state.SkipWithError("no benchmark database");
    return false;
}

// Argument 0: 2025-06-15; 1: June 2025; 2: the year 2025. `all`: with "选择" shown and ticked.
void query(benchmark::State &state, bool all)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    w.show();
    const QDate from[] = {QDate(2025, 6, 15), QDate(2025, 6, 1), QDate(2025, 1, 1)};
    const QDate to[] = {QDate(2025, 6, 15), QDate(2025, 6, 30), QDate(2025, 12, 31)};
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(from[state.range(0)]);
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(to[state.range(0)]);
    int rows = 0, lines = 0;
    for (auto _ : state) {
        if (all) {
            w.selectBox()->show();
            w.selectBox()->box()->setChecked(true);
        }
        QElapsedTimer t;
        t.start();
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        lines = w.lines()->rowCount();
    }
    // A list read as shown holds its first rows after the click; the count is of all of them.
    w.tickets()->fetchAll();
    rows = w.tickets()->rowCount();
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["tickets"] = rows;
    state.counters["first_lines"] = lines;
    const char *labels[] = {"2025-06-15", "2025-06", "2025"};
    state.SetLabel(labels[state.range(0)]);
}

void BM_TicketQuery(benchmark::State &state) { query(state, false); }
void BM_TicketQuerySelected(benchmark::State &state) { query(state, true); }

// A move to a random ticket of the month: its lines and the buttons.
void BM_TicketRowChange(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    w.show();
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(QDate(2025, 6, 1));
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(QDate(2025, 6, 30));
    w.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
    auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    const int rows = w.tickets()->rowCount();
    if (rows == 0) {
        state.SkipWithError("no tickets");
        return;
    }
    std::mt19937 rng(5);
    for (auto _ : state) {
        const int row = std::uniform_int_distribution<int>(0, rows - 1)(rng);
        QElapsedTimer t;
        t.start();
        grid->setCurrentIndex(w.tickets()->model()->index(row, 0));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_TicketQuery)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TicketQuerySelected)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TicketRowChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
