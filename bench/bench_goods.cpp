// The goods catalogue with 50,000 goods: opening it, locating goods by short code and by id
// through its locate box, and the reads behind them.
//
//   build/bin/bench_goods                                   (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=dir:port build/bin/bench_goods
//
// The database is filled once, from a fixed seed: 100 sub-categories, names of 3 to 7
// GB2312 characters (so short codes are pinyin initials as the editor makes them), 13-digit
// bar codes as entry codes.

#include "testdb.h"

#include "app/core/services.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/core/transaction.h"
#include "refdata/core/goodscatalogue.h"
#include "refdata/core/goodssearch.h"
#include "refdata/core/goodsgrid.h"
#include "refdata/pspxx.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// kTargets goods are picked once and cycled with i % kTargets by the locate and search benchmarks.
constexpr int kGoods = 50000;
constexpr int kTargets = 1000;

struct Target {
    qint64 id;
    QString shortCode;
};

std::unique_ptr<TestDatabase> gDb;
QList<Target> gTargets;

// Joins 3 to 7 two-byte codes and decodes them as GB18030, which contains GB2312, so each name has
// 3 to 7 characters.
QString randomName(std::mt19937 &rng)
{
    // GB2312 level-1 characters: rows 0xB0..0xD7, cells 0xA1..0xFE (0xD7FA.. unused).
    std::uniform_int_distribution<int> length(3, 7), row(0xB0, 0xD7), cell(0xA1, 0xFE);
    QByteArray gb;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        int r = row(rng), c = cell(rng);
        if (r == 0xD7 && c > 0xF9)
            c = 0xF9;
        gb.append(char(r)).append(char(c));
    }
    return QStringDecoder("GB18030").decode(gb);
}

// Builds 10 top categories (bz 1, numbered "00".."09") and 10 sub-categories under each (bz 2,
// "0000".."0909"). It then adds 50,000 goods (bz 3) in multi-row statements, picks the targets,
// and analyses the tables. Everything up to the commit is one transaction.
bool fill()
{
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> sub(0, 99), digit(0, 9), price(100, 9999);
    QSqlQuery q;
    Transaction tx;
    for (int top = 0; top < 10; ++top) {
        q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES (1, ?, ?)"));
        q.addBindValue(QStringLiteral("%1").arg(top, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("大类%1").arg(top));
        if (!q.exec())
            return false;
        for (int s = 0; s < 10; ++s) {
            q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES (2, ?, ?)"));
            q.addBindValue(QStringLiteral("%1%2").arg(top, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("小类%1-%2").arg(top).arg(s));
            if (!q.exec())
                return false;
        }
    }
    // 50,000 / 200 = 250 statements exactly. The last flush happens at i + 1 = 50,000, so no
    // partial statement is left over.
    const int perStatement = 200;
    // bz is written as the literal 3 in each group, and ten placeholders match the ten bound
    // columns.
    QString rowMarks = QStringLiteral("(3,?,?,?,?,?,?,?,?,?,?)");
    QStringList marks;
    for (int i = 0; i < perStatement; ++i)
        marks << rowMarks;
    const QString insert = QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname, F_simplename, F_goodsentry,"
                                          " f_goodstyle, F_goodsunit, F_goodsarea, F_produceowner, f_saleprice2, F_hyj)"
                                          " VALUES ") + marks.join(u',');
    // Bind values pile up positionally, 200 rows × 10 = 2,000 per statement. The query is prepared
    // again after each exec to start a fresh list.
    q.prepare(insert);
    for (int i = 0; i < kGoods; ++i) {
        const int category = sub(rng);
        const QString name = randomName(rng);
        QString barcode = QStringLiteral("69");
        for (int d = 0; d < 11; ++d)
            barcode += QChar(u'0' + digit(rng));
        const double retail = price(rng) / 100.0;
        // The category number is split into two padded halves, for example 37 gives "0307". This
        // matches a sub-category number built above.
        q.addBindValue(QStringLiteral("%1%2").arg(category / 10, 2, 10, QLatin1Char('0')).arg(category % 10, 2, 10, QLatin1Char('0')));
        q.addBindValue(name);
        // The short code is computed from the generated name.
        q.addBindValue(PinyinInitials(name));
        q.addBindValue(barcode);
        q.addBindValue(QStringLiteral("%1片").arg(12 * (1 + i % 4)));
        q.addBindValue(QStringLiteral("盒"));
        q.addBindValue(QStringLiteral("产地%1").arg(i % 50));
        q.addBindValue(QStringLiteral("厂家%1").arg(i % 300));
        q.addBindValue(retail);
        // F_hyj is 95% of retail, for example 12.00 gives 11.40.
        q.addBindValue(retail * 0.95);
        if ((i + 1) % perStatement == 0) {
            if (!q.exec()) {
                qWarning("fill: %s", qPrintable(q.lastError().text()));
                return false;
            }
            q.prepare(insert);
        }
    }
    if (!tx.commit())
        return false;
    // Targets: goods spread over the whole table whose short code is long enough to be told
    // apart (the locate box looks for the typed text inside short codes and entry codes).
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_spid, F_simplename FROM goods WHERE bz = 3 ORDER BY F_spid")))
        return false;
    QList<Target> all;
    while (q.next())
        all.append({q.value(0).toLongLong(), q.value(1).toString()});
    std::uniform_int_distribution<int> pick(0, int(all.size()) - 1);
    // Draws with replacement until 1,000 are accepted, so a goods can appear more than once. Short
    // codes under six letters or containing a space are passed over.
    while (gTargets.size() < kTargets) {
        const Target &t = all.at(pick(rng));
        if (t.shortCode.size() >= 6 && !t.shortCode.contains(u' '))
            gTargets.append(t);
    }
    QSqlQuery analyse;
    // Runs on either engine, and its result is not checked.
    analyse.exec(QStringLiteral("ANALYZE"));
    return true;
}

// The window as a user has it: shown, painted.
struct OpenCatalogue {
    Tfmspxx window;
    QTableView *grid;
    QLineEdit *locateBox;

    OpenCatalogue()
    {
        // The global fmspxx points at this window for as long as the object lives.
        fmspxx = &window;
        window.resize(1200, 700);
        window.show();
        grid = window.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
        locateBox = window.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        // A synchronous repaint, so painting is part of what each benchmark measures.
        grid->viewport()->repaint();
    }
};

// Types `text` into the locate box, presses Enter and paints the grid at its new row.
// Returns the number of rows the pick list offered (0 when the grid moved at once).
int locate(OpenCatalogue &c, const QString &text)
{
    int offered = 0;
    // Any modal dialog is answered at once with Rejected. Only a Tfxd reports its row count, so
    // any other dialog leaves offered at 0.
    Modal::ScopedHook hook([&](QDialog *d) {
        if (auto *xd = qobject_cast<Tfxd *>(d))
            offered = xd->rowCount();
        return int(QDialog::Rejected);
    });
    c.locateBox->setText(text);
    // The locate runs inside the key click while the hook is installed. The hook is removed when
    // locate returns.
    QTest::keyClick(c.locateBox, Qt::Key_Return);
    c.grid->viewport()->repaint();
    return offered;
}

// Each iteration constructs, shows, paints and destroys a whole window.
void BM_OpenCatalogue(benchmark::State &state)
{
    for (auto _ : state) {
        OpenCatalogue c;
        benchmark::DoNotOptimize(c.grid->model()->rowCount());
    }
}

// Typed in upper case. Because kAvgIterations divides by the iteration count, pick_list_share
// becomes the fraction of locates that opened a pick list, and rows_offered the mean rows offered.
void BM_LocateByShortCode(benchmark::State &state)
{
    OpenCatalogue c;
    int i = 0, picked = 0, offered = 0;
    for (auto _ : state) {
        const Target &t = gTargets.at(i++ % kTargets);
        const int rows = locate(c, t.shortCode.toUpper());
        picked += rows > 0;
        offered += rows;
    }
    state.counters["pick_list_share"] = benchmark::Counter(picked, benchmark::Counter::kAvgIterations);
    state.counters["rows_offered"] = benchmark::Counter(offered, benchmark::Counter::kAvgIterations);
}

// Every target's short code has at least six letters, so left(3) always gives three.
void BM_LocateByShortCodeStart(benchmark::State &state)
{
    // Three initials: the usual typing, which finds many goods and opens the pick list.
    OpenCatalogue c;
    int i = 0, offered = 0;
    for (auto _ : state)
        offered += locate(c, gTargets.at(i++ % kTargets).shortCode.left(3));
    state.counters["rows_offered"] = benchmark::Counter(offered, benchmark::Counter::kAvgIterations);
}

void BM_LocateById(benchmark::State &state)
{
    OpenCatalogue c;
    int i = 0, picked = 0, offered = 0;
    for (auto _ : state) {
        const int rows = locate(c, QString::number(gTargets.at(i++ % kTargets).id));
        picked += rows > 0;
        offered += rows;
    }
    state.counters["pick_list_share"] = benchmark::Counter(picked, benchmark::Counter::kAvgIterations);
    state.counters["rows_offered"] = benchmark::Counter(offered, benchmark::Counter::kAvgIterations);
}

// Only 3 iterations, since each one offers all goods.
void BM_LocateEmptyText(benchmark::State &state)
{
    // Enter on an empty locate box offers every goods in the pick list.
    OpenCatalogue c;
    int offered = 0;
    for (auto _ : state)
        offered += locate(c, QString());
    state.counters["rows_offered"] = benchmark::Counter(offered, benchmark::Counter::kAvgIterations);
}

// A new GoodsSearch each iteration, given the stored (not upper-cased) short code.
void BM_MatchingIdsByShortCode(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GoodsSearch().find(gTargets.at(i++ % kTargets).shortCode));
}

void BM_MatchingIdsById(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GoodsSearch().find(QString::number(gTargets.at(i++ % kTargets).id)));
}

// The grid is opened once with empty text. Only the id-to-row lookup and one value read are
// repeated.
void BM_GridRowOfId(benchmark::State &state)
{
    GoodsGrid grid;
    grid.open(QString());
    int i = 0;
    for (auto _ : state) {
        const int row = grid.rowOfId(gTargets.at(i++ % kTargets).id);
        benchmark::DoNotOptimize(grid.value(row, QStringLiteral("F_goodsname")));
    }
}

// Cycles through the 100 sub-category numbers "0000".."0909" built by fill.
void BM_GridOpenSubCategory(benchmark::State &state)
{
    GoodsGrid grid;
    int i = 0;
    for (auto _ : state) {
        const int category = i++ % 100;
        grid.open(QStringLiteral("%1%2").arg(category / 10, 2, 10, QLatin1Char('0')).arg(category % 10, 2, 10, QLatin1Char('0')));
        benchmark::DoNotOptimize(grid.value(0, QStringLiteral("F_goodsname")));
    }
}

// The same grid is sorted by column 1 on every iteration.
void BM_GridSortByName(benchmark::State &state)
{
    GoodsGrid grid;
    grid.open(QString());
    for (auto _ : state) {
        grid.sortByColumn(1);
        benchmark::DoNotOptimize(grid.value(0, QStringLiteral("F_goodsname")));
    }
}

} // namespace

BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateByShortCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateByShortCodeStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateEmptyText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MatchingIdsByShortCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchingIdsById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRowOfId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridOpenSubCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortByName)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Offscreen unless a platform is already set, so the windows can be shown without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Benchmark flags are parsed before the database is built and filled.
    benchmark::Initialize(&argc, argv);
    gDb = std::make_unique<TestDatabase>();
    if (!gDb->ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(gDb->error()));
        return 1;
    }
    ScriptedPrompt prompts; // a locate that finds nothing must not wait for a click
    if (!fill()) {
        std::fprintf(stderr, "filling the goods failed\n");
        return 1;
    }
    // Records the engine and the goods count alongside the results.
    benchmark::AddCustomContext("engine", TestDatabase::isPostgres() ? "PostgreSQL" : "SQLite");
    benchmark::AddCustomContext("goods", std::to_string(kGoods));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database is dropped while the application still exists.
    gDb.reset();
    return 0;
}
