// Goods lookup and line fill at the counter on a large catalogue: 50,000 goods and 150,000
// stock rows. Each iteration is what Enter on a typed code does: find the goods, read its
// front stock, fill a line.
//
//   PHARMA_TEST_ENGINE=sqlite build/bin/bench_counter
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=<socketdir>:<port> build/bin/bench_counter
// (scripts/bench.sh runs it on both engines.)

#include "benchdb.h"

#include "testdb.h"

#include "platform/core/dialect.h"
#include "retail/core/counterlookup.h"
#include "retail/core/ticketmodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each goods gets exactly three stock rows, because 150,000 rows are dealt out as r % kGoods.
// kBatch is the number of goods per INSERT statement. The stock statements flush every kBatch / 3
// = 166 goods, which is about 498 rows.
constexpr int kGoods = 50000;
constexpr int kStockRows = 150000;
constexpr int kBatch = 500;

// Unique codes derived from the goods number: a 13-digit entry code and a five-letter short
// code (the multipliers are odd and prime to the ranges, so no two goods share one).
QString entryCode(int i)
{
    // The code is "69" followed by 11 zero-padded digits, for example 1 * 7919 + 12345 = 20264
    // gives "6900000020264". The largest value is 49999 * 7919 + 12345 = 395,954,426, which is
    // below 10^11, so the modulus never wraps and the codes rise with i.
    return QStringLiteral("69%1").arg((qint64(i) * 7919 + 12345) % 100000000000LL, 11, 10, QLatin1Char('0'));
}

QString shortCode(int i)
{
    // n is taken below 26^5 = 11,881,376 and written as five base-26 letters, most significant
    // first. For example i = 0 gives n = 777 = 1*676 + 3*26 + 23, which becomes "aabdx".
    qint64 n = (qint64(i) * 104729 + 777) % (26LL * 26 * 26 * 26 * 26);
    QString s;
    for (int k = 0; k < 5; ++k) {
        s.prepend(QChar(u'a' + int(n % 26)));
        n /= 26;
    }
    return s;
}

// Sends the flat value list as one multi-row INSERT with a "(?,…,?)" group per row. For example
// columns = 3 and 6 values give head + "(?,?,?),(?,?,?)". An empty list runs nothing and counts as
// success. A failed exec prints the driver error and returns false.
bool execRows(QSqlDatabase db, const QString &head, int columns, const QVariantList &values)
{
    if (values.isEmpty())
        return true;
    const QString one = u'(' + QStringList(columns, QStringLiteral("?")).join(u',') + u')';
    const int rows = int(values.size()) / columns;
    QSqlQuery q(db);
    q.prepare(head + QStringList(rows, one).join(u','));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// tdb being set means seeding has been tried. ok becomes true only when every goods id was read
// back.
struct Fixture {
    std::unique_ptr<TestDatabase> tdb;
    std::vector<qint64> ids; // goods id of goods number i
    bool ok = false;
};

// A global, so that main's teardown can drop the database while the application still exists.
Fixture gFixture;

// Seeds lazily, only on the first call. Later calls return the same fixture even if seeding
// failed, so every benchmark then skips instead of seeding again.
Fixture &fixture()
{
    Fixture &f = gFixture;
    if (f.tdb)
        return f;
    f.tdb = std::make_unique<TestDatabase>();
    if (!f.tdb->ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(f.tdb->error()));
        return f;
    }
    QSqlDatabase db = f.tdb->db();
    // A fixed seed, so stock quantities, locations, batch numbers and end dates repeat from run to
    // run.
    QRandomGenerator rng(20240611);
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_simplename, F_loctype, F_flag) VALUES "
                          "('前台', 'qt', '前台', 0), ('前台二', 'qte', '前台', 1), ('仓库', 'ck', '合格品库', 1)"));
    // Stock first, so each goods' total is the sum of its rows.
    std::vector<std::vector<double>> rows(kGoods);
    // Each goods gets quantities between 1 and 100.
    for (int r = 0; r < kStockRows; ++r)
        rows[r % kGoods].push_back(1 + rng.bounded(100));
    QVariantList values;
    for (int i = 0; i < kGoods; ++i) {
        double total = 0;
        for (double v : rows[i])
            total += v;
        // Twelve values per goods, in the column order of the INSERT below. The quantity is the
        // sum of its stock rows. Every tenth goods gets 5.0 in f_dbsl and the rest get 0. Both
        // prices cycle with i % 50.
        values << 3 << QStringLiteral("商品%1").arg(i) << shortCode(i) << entryCode(i) << QStringLiteral("10片")
               << QStringLiteral("盒") << QStringLiteral("某药厂") << 10.0 + i % 50 << 9.0 + i % 50 << total << 0
               << (i % 10 == 0 ? 5.0 : 0.0);
        // 50,000 is a multiple of 500, so the final flush falls on a full batch.
        if ((i + 1) % kBatch == 0 || i + 1 == kGoods) {
            if (!execRows(db, QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, F_goodsentry, "
                                             "f_goodstyle, F_goodsunit, F_goodsarea, f_saleprice2, F_hyj, F_qty, "
                                             "f_tsflag, f_dbsl) VALUES "),
                          12, values))
                return f;
            values.clear();
        }
    }
    // From here on, f.ids[i] is taken as the id of goods number i. The stock rows and the lookup
    // checks both index by that rule.
    q.exec(QStringLiteral("SELECT F_spid FROM goods ORDER BY F_spid"));
    while (q.next())
        f.ids.push_back(q.value(0).toLongLong());
    const QString locs[] = {QStringLiteral("前台"), QStringLiteral("前台二"), QStringLiteral("仓库")};
    // Stock rows need the goods ids, so they go in after the goods. The same generator keeps
    // drawing, so locations, batches and dates follow the quantities deterministically.
    for (int i = 0; i < kGoods; ++i) {
        for (double qty : rows[i])
            values << f.ids[size_t(i)] << locs[rng.bounded(3)] << qty << 5.5 << QStringLiteral("B%1").arg(rng.bounded(100000))
                   << QStringLiteral("20%1-%2-01").arg(26 + rng.bounded(5)).arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
                   << 1;
        if ((i + 1) % (kBatch / 3) == 0 || i + 1 == kGoods) {
            if (!execRows(db, QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, "
                                             "F_enddate, F_ksid) VALUES "),
                          7, values))
                return f;
            values.clear();
        }
    }
    db.commit();
    // ANALYZE covers the whole database on SQLite and only the two seeded tables otherwise. Its
    // result is not checked.
    q.exec(Dialect(db).isSQLite() ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE goods; ANALYZE singprof"));
    // The fixture counts as usable only if all 50,000 goods ids came back.
    f.ok = int(f.ids.size()) == kGoods;
    return f;
}

enum class By { EntryCode, ShortCode, Id };

// Each iteration picks a goods number, forms the text a cashier would type, and times search,
// goods read, front stock and line fill together. The percentile counters come from the sorted
// per-iteration times.
void lookupAndFill(benchmark::State &state, By by)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("fixture failed");
        return;
    }
    CounterLookup lookup(QStringLiteral("0"), f.tdb->db());
    TicketModel model;
    // Seed 7 in every variant, so all three benchmarks visit the same sequence of goods numbers.
    QRandomGenerator rng(7);
    std::vector<double> micros;
    int found = 0;
    for (auto _ : state) {
        const int i = int(rng.bounded(kGoods));
        const QString typed = by == By::EntryCode ? entryCode(i)
            : by == By::ShortCode                 ? shortCode(i)
                                                  : QString::number(f.ids[size_t(i)]);
        const auto t0 = std::chrono::steady_clock::now();
        const GoodsSearch::Answer answer = lookup.search(typed);
        // Several matches go to the pick list; the cashier's choice there is the goods looked for.
        const qint64 chosen = answer.count == 1 ? answer.id : answer.count > 1 ? f.ids[size_t(i)] : 0;
        bool known = false;
        const CounterGoods g = chosen ? lookup.goods(chosen, &known) : CounterGoods();
        // An iteration counts as found only when the goods read is the one typed and the line fill
        // succeeds.
        if (known && g.spid == f.ids[size_t(i)]
            && model.fillLine(0, g, lookup.frontStock(g.spid), false, QStringLiteral("张三")))
            ++found;
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        // With 400 samples, the median is index 200 and p99 is min(399, 396) = 396.
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["filled_pct"] = 100.0 * found / double(micros.size());
    }
}

void BM_LookupByEntryCode(benchmark::State &state) { lookupAndFill(state, By::EntryCode); }
void BM_LookupByShortCode(benchmark::State &state) { lookupAndFill(state, By::ShortCode); }
void BM_LookupById(benchmark::State &state) { lookupAndFill(state, By::Id); }

// A fixed 400 iterations each, so every variant gets the same sample size for its percentiles.
BENCHMARK(BM_LookupByEntryCode)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_LookupByShortCode)->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_LookupById)->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    // The PostgreSQL database is dropped while the application still exists.
    return runBenchmarksInCoreApplication(argc, argv, [] { gFixture.tdb.reset(); });
}
