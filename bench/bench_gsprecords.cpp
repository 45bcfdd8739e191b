// The six good-supply-practice registers on the generated pharmacy: the prescription sales
// register over its last year, every register over its last month. BM_Register runs each
// statement and reads every row forward only (what print and export cost); BM_Window times
// the window from a click on "查询" to the filled grid (what a user waits for); BM_TitleClick a
// title click on the year's register, BM_Export its 导出 into a workbook.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_gsprecords
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_gsprecords
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"
#include "gridclick.h"
#include "stallwatch.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/core/reportdata.h"
#include "platform/prompt.h"
#include "reports/core/gsprecords.h"
#include "reports/pcfxs.h"
#include "reports/pcljl.h"
#include "reports/pgjjl.h"
#include "reports/pjkgjjl.h"
#include "reports/pysjl.h"
#include "reports/pyhjl.h"
#include "stock/pkcjycx.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>
#include <optional>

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

// The window shown, its range set, "查询" clicked once per iteration; the time runs from the
// click until the grid has been laid out and painted.
template <class W>
QWidget *make()
{
    return new W;
}

// With `readAll` the click is followed by reading every remaining row into the grid's data set,
// as 打印 and 导出 (and a title click) do before their own work.
void BM_Window(benchmark::State &state, QWidget *(*makeWindow)(), const char *start, bool readAll = false)
{
    if (!openDatabase(state))
        return;
    ScriptedPrompt prompts;
    const std::unique_ptr<QWidget> window(makeWindow());
    QWidget &w = *window;
    w.show();
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
    w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(QDate(2025, 12, 31));
    auto *run = w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"));
    auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    QCoreApplication::processEvents();
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        run->click();
        QCoreApplication::processEvents();
        QAbstractItemModel *model = grid->model();
        if (readAll)
            fetchAllRows(*model);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rows = grid->model()->rowCount();
    }
    if (!prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(prompts.lastText()));
    // The rows the grid holds after the click: all of them, or those read so far.
    state.counters["rows_read"] = rows;
}

// The year's prescription register shown as after "查询"; each iteration clicks "查询" again
// (not timed) unless the rows are to stay read and sorted.
struct YearRegister {
    ScriptedPrompt prompts;
    Tfmcfxs window;
    QPushButton *run = nullptr;
    QTableView *grid = nullptr;

    YearRegister()
    {
        window.show();
        window.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"))->setDate(QDate(2025, 1, 1));
        window.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"))->setDate(QDate(2025, 12, 31));
        run = window.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"));
        grid = window.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    }
    void query()
    {
        run->click();
        QCoreApplication::processEvents();
    }
    int column(const char *field) const
    {
        return static_cast<const Tfmgspmb &>(window).ADOQuery1()->fieldIndex(QString::fromLatin1(field));
    }
};

// Argument 0: the first click after "查询" (the rows not read yet are read first), by the goods
// name; 1: a click by the goods name on rows read already; 2: by the quantity; 3: by the date.
void BM_TitleClick(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    YearRegister reg;
    const char *fields[] = {"f_goodsname", "f_goodsname", "f_qty", "f_date"};
    reg.query();
    const int column = reg.column(fields[state.range(0)]);
    if (column < 0) {
        state.SkipWithError("no such column");
        return;
    }
    if (state.range(0) > 0)
        fetchAllRows(*reg.grid->model());
    for (auto _ : state) {
        if (state.range(0) == 0)
            reg.query();
        state.SetIterationTime(timedTitleClick(reg.grid, column));
    }
    if (!reg.prompts.shown.isEmpty())
        state.SkipWithError(qPrintable(reg.prompts.lastText()));
    state.counters["rows"] = reg.grid->model()->rowCount();
}

// 打印 of the year's register after "查询": the rows copied for the print module (the rest
// read first), what stands between the click and the module on screen.
void BM_PrintRows(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    YearRegister reg;
    int rows = 0;
    for (auto _ : state) {
        reg.query();
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        const std::optional<ReportData> data = static_cast<Tfmgspmb &>(reg.window).ADOQuery1()->printRows(&reg.window);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        state.counters["stall_ms"] = double(watch.longestGapMs());
        rows = data ? int(data->rows.size()) : 0;
    }
    state.counters["rows"] = rows;
}

// 导出 of the slow movers (滞销品种查询) over `days` after "查询", to the workbook written and
// "数据成功导出" said; stall_ms is the longest the event loop stood still meanwhile.
void BM_SlowMoversExport(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    ScriptedPrompt prompts;
    Tfmkcjycx window;
    window.show();
    window.findChild<QSpinBox *>(QStringLiteral("RzNumericEdit1"))->setValue(int(state.range(0)));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slow.xlsx"));
    for (auto _ : state) {
        window.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"))->click();
        QCoreApplication::processEvents();
        prompts.clear();
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        ExportGridToExcel(grid, file);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        state.counters["stall_ms"] = double(watch.longestGapMs());
        state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
    }
    if (prompts.lastText() != QStringLiteral("数据成功导出"))
        state.SkipWithError(qPrintable(prompts.lastText()));
    state.counters["rows"] = grid->model()->rowCount();
}

// 导出 of the year's register after "查询" (the rows read as shown so far), to the workbook
// written.
void BM_Export(benchmark::State &state)
{
    if (!openDatabase(state))
        return;
    YearRegister reg;
    QTemporaryDir dir;
    for (auto _ : state) {
        reg.query();
        QElapsedTimer t;
        t.start();
        StallWatch watch;
        ExportGridToExcel(reg.grid, dir.filePath(QStringLiteral("register.xlsx")));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        watch.stop();
        state.counters["stall_ms"] = double(watch.longestGapMs());
    }
    if (reg.prompts.lastText() != QStringLiteral("数据成功导出"))
        state.SkipWithError(qPrintable(reg.prompts.lastText()));
    state.counters["rows"] = reg.grid->model()->rowCount();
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

BENCHMARK(BM_PrintRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SlowMoversExport)->Arg(90)->Arg(900)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Window, prescriptions_year, make<Tfmcfxs>, "2025-01-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, prescriptions_year_read_all, make<Tfmcfxs>, "2025-01-01", true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, prescriptions_month, make<Tfmcfxs>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, purchases_month, make<Tfmgjjl>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, acceptances_month, make<Tfmysjl>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, imported_month, make<Tfmjkgjjl>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, maintenance_month, make<Tfmyhjl>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, splits_month, make<Tfmcljl>, "2025-12-01")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_TitleClick)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv, [] { gDb.reset(); });
}
