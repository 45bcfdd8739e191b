// The retail document query over the generated pharmacy: from "查询" to the filled ticket list
// with the first ticket's lines, for one day, one month and one year (normal and with "选择"), a
// move to another ticket (its lines and buttons), and after 查询 over the three years: 定位 of a
// ticket, and Ctrl+End stopped with 取消 as soon as its progress shows (and the rows that keep
// arriving afterwards); 查询 over the three years right after a statement the program keeps
// prepared; the window closed with the three years sorted, and the next 查询. `stall_ms` is the longest the event loop stood still during the step (a 2 ms timer).
//
//   PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_ticketquery      (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_ticketquery

#include "benchdb.h"
#include "stallwatch.h"

#include "app/core/services.h"
#include "app/dataset.h"
#include "app/resultmodel.h"
#include "app/hiddenselectbox.h"
#include "platform/core/backgroundquery.h"
#include "platform/prompt.h"
#include "refdata/core/goodssearch.h"
#include "reports/plsdcx.h"
#include "retail/core/counterlookup.h"
#include "stock/core/stockposting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QSqlQuery>
#include <QPushButton>
#include <QScrollBar>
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

// The window after 查询 over the three years of generated tickets.
void queryThreeYears(Tfmlsdcx &w)
{
    w.show();
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(QDate(2023, 1, 1));
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(QDate(2025, 12, 31));
    w.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
}

// Sends `key` to `target` as a press of the user's; the time until it returns is the
// iteration's, and the longest stop of the event loop meanwhile is returned.
qint64 pressTimed(benchmark::State &state, QWidget *target, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QElapsedTimer t;
    t.start();
    StallWatch watch;
    QCoreApplication::sendEvent(target, &press);
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    watch.stop();
    return watch.longestGapMs();
}

// 定位 with a ticket's whole number after 查询 over the three years: Enter in 定位 until it
// returns with the grid on the ticket. Argument 0: the last ticket, every row read already (the
// user looked through the list first); 1: the last ticket right after 查询, the rows still
// arriving; 2: a ticket of the first screen, right after 查询.
void BM_Locate(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    auto *edit = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
    auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    const QString number = state.range(0) == 2 ? QStringLiteral("LS0000100") : QStringLiteral("LS0862092");
    qint64 stall = 0;
    QString found;
    for (auto _ : state) {
        queryThreeYears(w);
        if (state.range(0) == 0)
            w.tickets()->fetchAll();
        edit->setText(number);
        stall = qMax(stall, pressTimed(state, edit, Qt::Key_Return));
        found = w.tickets()->value(grid->currentIndex().row(), QStringLiteral("F_proofNo")).toString();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    else if (found != number)
        state.SkipWithError(qPrintable(QStringLiteral("not found: ") + number));
    state.counters["stall_ms"] = double(stall);
    const char *labels[] = {"last ticket, rows read", "last ticket, rows arriving", "first screen"};
    state.SetLabel(labels[state.range(0)]);
}

// Presses 取消 on the progress as soon as it shows, once each time it is started; counts the
// presses.
struct CancelAtProgress {
    QTimer press;
    int cancelled = 0;

    CancelAtProgress()
    {
        press.setInterval(5);
        QObject::connect(&press, &QTimer::timeout, [this] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(top); d && d->objectName() == u"ReportProgress" && d->isVisible()) {
                    press.stop();
                    ++cancelled;
                    d->cancel();
                }
        });
    }
};

// Ctrl+End right after 查询 over the three years, and 取消 as soon as the progress shows: the
// time from the key to the grid back in the user's hands; `row_after` is the current row then
// (it was 0), `scrolled` whether the grid's scroll moved.
void BM_EndCancelled(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    qint64 stall = 0;
    int rowAfter = -1, rowsRead = 0;
    bool scrolled = false;
    CancelAtProgress cancel;
    for (auto _ : state) {
        queryThreeYears(w);
        const int scroll = grid->verticalScrollBar()->value();
        cancel.press.start();
        stall = qMax(stall, pressTimed(state, grid, Qt::Key_End, Qt::ControlModifier));
        cancel.press.stop();
        rowAfter = grid->currentIndex().row();
        rowsRead = w.tickets()->rowCount();
        scrolled = scrolled || grid->verticalScrollBar()->value() != scroll;
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["stall_ms"] = double(stall);
    state.counters["row_after"] = rowAfter;
    state.counters["rows_read"] = rowsRead;
    state.counters["scrolled"] = scrolled ? 1 : 0;
    state.counters["cancelled"] = cancel.cancelled;
}

// Lets the rows of the ticket list arrive with the event loop running, until every one is in.
void untilAllRowsIn(Tfmlsdcx &w)
{
    while (w.tickets()->sourceModel()->isReading()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// After Ctrl+End stopped with 取消 right after 查询 over the three years, the rest of the rows
// keep arriving: `stall_ms` is the longest stop of the event loop from 取消 until every row is in.
void BM_RowsAfterEndCancelled(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    qint64 stall = 0;
    int rows = 0;
    CancelAtProgress cancel;
    for (auto _ : state) {
        queryThreeYears(w);
        cancel.press.start();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid, &end);
        cancel.press.stop();
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        untilAllRowsIn(w);
        watch.stop();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        stall = qMax(stall, watch.longestGapMs());
        rows = w.tickets()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["stall_ms"] = double(stall);
    state.counters["rows"] = rows;
    state.counters["cancelled"] = cancel.cancelled;
}

// A statement the program keeps prepared, as a user's step before 查询 runs it: 0 a goods
// search that finds nothing (商品定位 with "99999x"), 1 a counter lookup, 2 a number drawn, 3 a
// stock posting (one box in and out again of the first stock row).
void runKeptStatement(int kind)
{
    if (kind == 0) {
        GoodsSearch(GoodsSearch::GoodsItems | GoodsSearch::IdAlone | GoodsSearch::ShortCodeOnly).find(QStringLiteral("99999x"));
    } else if (kind == 1) {
        CounterLookup(QStringLiteral("1")).search(QStringLiteral("amx"));
    } else if (kind == 2) {
        NextDocumentNumber(QStringLiteral("LSProof"));
    } else {
        QSqlQuery first(QStringLiteral("SELECT min(F_id) FROM singprof"));
        const qint64 stock = first.next() ? first.value(0).toLongLong() : 0;
        first = QSqlQuery();
        for (const double delta : {1.0, -1.0}) {
            Stock::LedgerRow ledger;
            ledger.proofNo = QStringLiteral("BENCH");
            ledger.kind = Stock::Kind::Stocktaking;
            ledger.qty = delta;
            ledger.date = Stock::StockService::today();
            Stock::StockService().moveRow(stock, delta, ledger);
        }
    }
}

// 查询 over the three years right after a kept statement (the argument, as runKeptStatement),
// the rows left to arrive with the event loop running: the time until every row is in,
// `stall_ms` the longest stop of the event loop meanwhile, `beside` whether the statement went
// to a worker's connection (1) or was read on the program's own (0).
void BM_QueryAfterKeptStatement(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    Tfmlsdcx w;
    qint64 stall = 0;
    int beside = 1, rows = 0;
    for (auto _ : state) {
        runKeptStatement(int(state.range(0)));
        beside = beside && BackgroundQuery::usable(QSqlDatabase::database());
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        queryThreeYears(w);
        untilAllRowsIn(w);
        watch.stop();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        stall = qMax(stall, watch.longestGapMs());
        rows = w.tickets()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["stall_ms"] = double(stall);
    state.counters["beside"] = beside;
    state.counters["rows"] = rows;
    const char *labels[] = {"goods search, none found", "counter lookup", "number drawn", "stock posting"};
    state.SetLabel(labels[state.range(0)]);
}

// What the process holds in memory now, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// 查询 over the three years, every row in, sorted by 零售金额 (a title click), then the window
// closed (Esc): the iteration's time and `close_ms` are the stop while the window and its rows
// go; then 查询 over the three years again in a new window, `next_stall_ms` the longest stop of
// the event loop until every row is in. `rss_mb`: what the process held with the sorted rows
// shown, over what it held before the 查询; `rss_after_mb` the same after the next 查询 (the
// rows held once again).
// Argument 1: the rows as the program holds them. Argument 0 holds them besides as they were
// held before (a QList of rows of QVariants made from the same values, a text block per text),
// freed on the GUI thread at the close as the window's model freed them then: `cells_mb` is
// what that holding took, and `close_ms` includes its freeing.
void BM_CloseSorted(benchmark::State &state)
{
    if (!ensureDb(state))
        return;
    ScriptedPrompt prompts;
    qint64 closeMs = 0, nextStall = 0;
    double held = 0, after = 0, cellsMb = 0;
    int rows = 0;
    for (auto _ : state) {
        const double before = residentMb();
        auto w = std::make_unique<Tfmlsdcx>();
        queryThreeYears(*w);
        untilAllRowsIn(*w);
        if (!w->tickets()->sortBy(w->tickets()->fieldIndex(QStringLiteral("F_Money")), Qt::AscendingOrder, 0)) {
            state.SkipWithError("not sorted");
            return;
        }
        held = qMax(held, residentMb() - before);
        rows = w->tickets()->rowCount();
        QList<QVariantList> cells;
        if (state.range(0) == 0) {
            const double without = residentMb();
            const ResultModel &model = *w->tickets()->sourceModel();
            cells.reserve(model.rowCount());
            for (int r = 0; r < model.rowCount(); ++r)
                cells << model.row(r);
            cellsMb = qMax(cellsMb, residentMb() - without);
        }
        QElapsedTimer t;
        t.start();
        w.reset();
        cells = {};
        const qint64 ms = t.elapsed();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        closeMs = qMax(closeMs, ms);
        StallWatch watch;
        Tfmlsdcx next;
        queryThreeYears(next);
        untilAllRowsIn(next);
        watch.stop();
        nextStall = qMax(nextStall, watch.longestGapMs());
        after = residentMb() - before;
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["close_ms"] = double(closeMs);
    state.counters["next_stall_ms"] = double(nextStall);
    state.counters["rss_mb"] = held;
    state.counters["rss_after_mb"] = after;
    state.counters["rows"] = rows;
    if (state.range(0) == 0)
        state.counters["cells_mb"] = cellsMb;
    state.SetLabel(state.range(0) == 0 ? "with the rows also held as cells" : "rows in blocks");
}

} // namespace

BENCHMARK(BM_CloseSorted)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RowsAfterEndCancelled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryAfterKeptStatement)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Locate)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndCancelled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TicketQuery)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TicketQuerySelected)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TicketRowChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
