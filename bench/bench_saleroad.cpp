// The counter's main road on a realistic pharmacy (support/datagen.h), measured against the
// engine's floor:
//   Lookup/EntryCode, Lookup/ShortCode, Lookup/Id  typed text -> goods found -> front stock read
//                                                  -> line filled (CounterLookup + TicketModel)
//   SaveTicket   a 5-line member ticket saved through SaveTicket, as the payment dialog does;
//                alternated with the same statements issued straight through sqlite3 / libpq
//                (prepared once, as a program written on the C API would), reported as a ratio.
// Each timed step is kept, so the counters carry the median and the 99th percentile (us).
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=DIR build/bin/bench_saleroad
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_saleroad
// Without PHARMA_BENCH_DATABASE a throwaway database is generated first (support/benchdb.h).

#include "benchdb.h"
#include "rawdb.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/money.h"
#include "retail/core/counterlookup.h"
#include "retail/core/ticketmodel.h"
#include "retail/core/ticketsave.h"
#include "stock/core/stockposting.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// One goods row the lookup benchmarks type at the counter: its id (F_spid), entry code
// (F_goodsentry) and short code (F_simplename), each used as typed text according to By.
struct LookupGoods {
    qint64 id = 0;
    QString entry, shortCode;
};

// A front stock row with at least 40 units, which memberTicket sells one unit at a time: goods id,
// stock row id (F_id), retail price F_hyj, batch, expiry, and supplier id kept as text.
struct SaleRow {
    qint64 goods = 0, stock = 0;
    double price = 0;
    QString batch, expiry, supplier;
};

// Shared by every benchmark and built once by setup(); ok turns true only when the database and
// the raw connection both opened and enough rows were found.
struct Setup {
    BenchDatabase db;
    // A second connection, beside Qt's, used only by floorSave to issue the same statements
    // through sqlite3 or libpq.
    std::unique_ptr<Raw::Connection> raw;
    std::vector<LookupGoods> lookups;
    // Filled from one shuffled list by alternating index (even to saveRows, odd to floorRows), so
    // the two paths sell from different stock rows.
    std::vector<SaleRow> saveRows, floorRows;
    QString cardNo;
    bool ok = false;
};

// Made on first use; freed by main before the application object goes (Qt's connections must
// not outlive it).
std::unique_ptr<Setup> gSetup;

// The first call builds gSetup; every later call returns that same object, even after a failure,
// so a failed setup is not retried and each benchmark skips on ok being false.
Setup &setup()
{
    if (gSetup)
        return *gSetup;
    gSetup = std::make_unique<Setup>();
    Setup &s = *gSetup;
    QString error;
    // On failure the object is returned with ok still false.
    if (!s.db.open(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return s;
    }
    QSqlDatabase db = QSqlDatabase::database();
    // A fixed seed, with the ORDER BY clauses below, gives the same shuffled order on every run,
    // so runs on either engine look up the same goods in the same order.
    std::mt19937_64 rng(7);
    QSqlQuery q(db);
    // Goods the counter can sell: in stock, with a front stock row holding some.
    if (!q.exec(QStringLiteral(
            "SELECT g.F_spid, g.F_goodsentry, g.F_simplename FROM goods g WHERE g.bz = 3 AND g.f_tsflag = 0 "
            "AND g.F_qty > 0 AND EXISTS (SELECT 1 FROM singprof p JOIN storeloc s ON s.F_storeloc = p.F_storeloc "
            "WHERE p.F_spid = g.F_spid AND p.F_qty > 0 AND s.F_loctype = '前台') ORDER BY g.F_spid"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return s;
    }
    while (q.next())
        s.lookups.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    // Shuffling before the 4,000 cap spreads the looked-up goods over the whole catalogue instead
    // of keeping only the lowest ids.
    std::shuffle(s.lookups.begin(), s.lookups.end(), rng);
    if (s.lookups.size() > 4000)
        s.lookups.resize(4000);

    // Rows with plenty to sell, half for the save and half for the floor.
    q.exec(QStringLiteral("SELECT g.F_spid, p.F_id, g.F_hyj, p.F_goodsproofno, p.F_enddate, p.F_ksid FROM goods g "
                          "JOIN singprof p ON p.F_spid = g.F_spid WHERE p.F_storeloc = '前台' AND p.F_qty >= 40 "
                          "AND g.f_tsflag = 0 ORDER BY p.F_id"));
    std::vector<SaleRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString()});
    std::shuffle(rows.begin(), rows.end(), rng);
    for (size_t i = 0; i < rows.size(); ++i)
        (i % 2 ? s.floorRows : s.saveRows).push_back(rows[i]);
    // Every benchmark ticket is a member ticket, so one card number is needed; an empty result
    // leaves cardNo empty and makes ok false.
    q.exec(QStringLiteral("SELECT cardno FROM hyzl ORDER BY cardno LIMIT 1"));
    if (q.next())
        s.cardNo = q.value(0).toString();
    // Releases the query's result set before the raw connection is opened on the same database.
    q.finish();

    // The raw connection targets the same SQLite file, or the same PostgreSQL server, database and
    // user, as Qt's connection.
    if (s.db.isSQLite()) {
        auto c = std::make_unique<Raw::SqliteConnection>();
        if (!c->open(s.db.sqliteFile())) {
            std::fprintf(stderr, "sqlite3: %s\n", c->error().c_str());
            return s;
        }
        s.raw = std::move(c);
    } else {
        auto c = std::make_unique<Raw::PgConnection>();
        if (!c->open(s.db.settings().server, s.db.settings().database, s.db.settings().user)) {
            std::fprintf(stderr, "libpq: %s\n", c->error().c_str());
            return s;
        }
        s.raw = std::move(c);
    }
    // Minimum sizes for a meaningful run: 100 goods to look up, 50 rows for each ticket path and a
    // member card.
    s.ok = s.lookups.size() >= 100 && s.saveRows.size() >= 50 && s.floorRows.size() >= 50 && !s.cardNo.isEmpty();
    if (!s.ok)
        std::fprintf(stderr, "the database holds too few goods to sell\n");
    return s;
}

// Writes the median and 99th percentile under the prefix, e.g. "save_" gives save_median_us and
// save_p99_us.
void report(benchmark::State &state, const char *prefix, const std::vector<double> &micros)
{
    const Percentiles p = percentiles(micros);
    state.counters[std::string(prefix) + "median_us"] = p.median;
    state.counters[std::string(prefix) + "p99_us"] = p.p99;
}

// ---------------------------------------------------------------- lookup and line fill

enum class By { EntryCode, ShortCode, Id };

void lookupAndFill(benchmark::State &state, By by)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no data");
        return;
    }
    // Built once, outside the loop, so only the per-keystroke work is timed.
    CounterLookup lookup(QStringLiteral("0"), QSqlDatabase::database());
    TicketModel model;
    std::vector<double> micros;
    size_t next = 0;
    int filled = 0, candidates = 0;
    for (auto _ : state) {
        // Walks the shuffled list and wraps with the modulo; with 2,000 iterations and 1,500
        // goods, the first 500 goods are looked up twice.
        const LookupGoods &g = s.lookups[next++ % s.lookups.size()];
        const QString typed = by == By::EntryCode ? g.entry : by == By::ShortCode ? g.shortCode : QString::number(g.id);
        QElapsedTimer t;
        t.start();
        const GoodsSearch::Answer found = lookup.search(typed);
        candidates += found.count;
        // Several matches go to the pick list, which reads its rows as it shows them; the
        // cashier's choice there is the goods looked for.
        const qint64 chosen = found.count == 1 ? found.id : found.count > 1 ? g.id : 0;
        bool known = false;
        // With no match, chosen is 0, an empty CounterGoods is used and known stays false, so the
        // line is not filled.
        const CounterGoods c = chosen ? lookup.goods(chosen, &known) : CounterGoods();
        if (known && c.spid == g.id && model.fillLine(0, c, lookup.frontStock(c.spid), false, QStringLiteral("王药师")))
            ++filled;
        // The measured time covers the search, the goods read, the front stock read and the fill
        // together.
        const double us = double(t.nsecsElapsed()) / 1000.0;
        micros.push_back(us);
        // UseManualTime is set below, so this value, in seconds, is the time the framework
        // reports.
        state.SetIterationTime(us / 1e6);
    }
    report(state, "", micros);
    // Percent of iterations that filled a line; the max with 1 avoids dividing by zero when no
    // iteration ran.
    state.counters["filled_pct"] = 100.0 * filled / double(std::max<size_t>(1, micros.size()));
    // Mean number of candidates the search returned per lookup.
    state.counters["found_upto2"] = double(candidates) / double(std::max<size_t>(1, micros.size()));
}

void BM_Lookup_EntryCode(benchmark::State &state) { lookupAndFill(state, By::EntryCode); }
void BM_Lookup_ShortCode(benchmark::State &state) { lookupAndFill(state, By::ShortCode); }
void BM_Lookup_Id(benchmark::State &state) { lookupAndFill(state, By::Id); }

// ---------------------------------------------------------------- ticket save and its floor

TicketDraft memberTicket(const std::vector<SaleRow> &pool, size_t *next, const QString &cardNo)
{
    TicketDraft d;
    d.date = Stock::StockService::today();
    d.staff = QStringLiteral("王药师");
    d.shift = QStringLiteral("早班");
    d.location = QStringLiteral("前台");
    d.cardNo = cardNo;
    d.operatorName = QStringLiteral("收银员");
    d.minusStoresFlag = QStringLiteral("0");
    // Draws five consecutive rows from the pool and advances *next, so successive tickets move on
    // through the pool and wrap at its end.
    for (int i = 1; i <= 5; ++i) {
        const SaleRow &r = pool[(*next)++ % pool.size()];
        TicketDraftLine l;
        l.index = i;
        l.goodsId = r.goods;
        l.stockId = r.stock;
        l.qty = 1;
        l.price = r.price;
        // One unit per line, so the line amount is the price converted to fen.
        l.amountFen = Money::toFen(r.price);
        l.batch = r.batch;
        l.expiry = r.expiry;
        l.supplierId = r.supplier;
        l.salesperson = d.staff;
        d.totalFen += l.amountFen;
        d.lines << l;
    }
    d.perDoseFen = d.totalFen;
    return d;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// The save's statements, in the save's order, through the C API. Kept in step with SaveTicket
// (src/retail/ticketsave.cpp) and StockService::moveRows (src/stock/stockposting.cpp).
bool floorSave(Raw::Connection &c, const TicketDraft &d, std::string *error)
{
    using Raw::Value;
    // On SQLite, BEGIN IMMEDIATE takes the write lock at the start of the transaction rather than
    // at its first write.
    const bool sqlite = c.isSQLite();
    // The error is copied before ROLLBACK so the rollback's own outcome cannot replace it; every
    // failing step returns through here.
    auto fail = [&] {
        *error = c.error();
        c.exec("ROLLBACK");
        return false;
    };
    if (!c.exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN"))
        return fail();
    const std::string proofNo = utf8(d.proofNo);
    const std::string date = utf8(d.date);
    std::vector<Raw::Row> rows;

    // One multi-row INSERT for all lines, ten placeholders per line: five lines bind 50 values.
    std::string sql = "INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, "
                      "F_goodsproofno, F_enddate, F_department) VALUES ";
    std::vector<Value> values;
    for (const TicketDraftLine &l : d.lines) {
        sql += values.empty() ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        for (Value v : {Value(proofNo), Value(l.index), Value((long long)l.goodsId), Value((long long)l.stockId),
                        Value(l.qty), Value(l.price), Value(Money::fromFen(l.amountFen)), Value(utf8(l.batch)), Value(utf8(l.expiry)),
                        Value(utf8(l.salesperson))})
            values.push_back(v);
    }
    if (!c.run(sql, values))
        return fail();

    // Stock rows by id, then goods by id.
    std::vector<const TicketDraftLine *> byRow;
    for (const TicketDraftLine &l : d.lines)
        byRow.push_back(&l);
    // Stock rows are updated in ascending id order; stable_sort keeps ticket order for lines
    // sharing a stock row.
    std::stable_sort(byRow.begin(), byRow.end(), [](auto a, auto b) { return a->stockId < b->stockId; });
    std::map<long long, double> goodsDelta;
    std::map<const TicketDraftLine *, Raw::Row> stockRows;
    for (const TicketDraftLine *l : byRow) {
        // The guard lets a row drop to at most -0.000001; a row that would go lower returns
        // nothing, rows is empty, and the whole save rolls back.
        if (!c.run("UPDATE singprof SET F_qty = F_qty + ? WHERE F_id = ? AND F_qty + ? >= -0.000001 "
                   "RETURNING F_spid, F_ksid, F_goodsproofno, F_enddate, F_storeloc",
                   {-l->qty, (long long)l->stockId, -l->qty}, &rows)
            || rows.empty())
            return fail();
        // Keeps the RETURNING row (goods, supplier, batch, expiry, location) for the ledger insert
        // below, keyed by the line's address in d.lines.
        stockRows[l] = rows.front();
        // Sums per goods: two lines of goods 12 at one unit each give a delta of -2 and a single
        // goods update; std::map then visits goods in ascending id.
        goodsDelta[rows.front().integer(0)] -= l->qty;
    }
    // Gets one placeholder per updated goods, added in the loop below.
    std::string lowSql = "SELECT F_spid, f_lowqty FROM goods WHERE f_lowqty > 0 AND F_spid IN (";
    std::vector<Value> goodsIds;
    for (const auto &[goods, delta] : goodsDelta) {
        if (!c.run("UPDATE goods SET F_qty = F_qty + ? WHERE F_spid = ? RETURNING F_qty", {delta, goods}, &rows)
            || rows.empty())
            return fail();
        lowSql += goodsIds.empty() ? "?" : ", ?";
        goodsIds.push_back(goods);
    }
    // Ledger rows: fourteen values per line; cells 2, 3 and 4 of the stock row give batch, expiry
    // and location.
    sql = "INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_money, F_ksid, f_goodsproofno, f_enddate,"
          " F_kcid, F_storeloc, F_iostyle, F_date, F_remark, clr, f_clspid) VALUES ";
    values.clear();
    for (const TicketDraftLine &l : d.lines) {
        // The pointers in stockRows point into d.lines, so this lookup finds the row stored for
        // the same line.
        const Raw::Row &row = stockRows[&l];
        sql += values.empty() ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        // A supplier text that is not a number binds 0; the last Value() binds NULL for f_clspid.
        for (Value v : {Value(proofNo), Value((long long)l.goodsId), Value(l.qty), Value(Money::fromFen(l.amountFen)),
                        Value((long long)l.supplierId.toLongLong()), Value(row.cells[2]), Value(row.cells[3]),
                        Value((long long)l.stockId), Value(row.cells[4]), Value("零售"), Value(date), Value(""),
                        Value(""), Value()})
            values.push_back(v);
    }
    if (!c.run(sql, values))
        return fail();
    // The shortage register's check (no acceptances in the generated data: nothing to register).
    if (!c.run(lowSql + ")", goodsIds, &rows))
        return fail();

    // The ticket total in yuan, used for the member's xfje and the head row.
    const double total = Money::fromFen(d.totalFen);
    if (!c.run("UPDATE hyzl SET xfje = xfje + ? WHERE cardno = ?", {total, utf8(d.cardNo)}))
        return fail();
    if (!c.run(sqlite ? "SELECT strftime('%H:%M:%S','now','localtime') AS tt"
                      : "SELECT to_char(localtimestamp,'HH24:MI:SS') AS tt",
               {}, &rows))
        return fail();
    // With no row the time is stored as an empty string.
    const std::string time = rows.empty() ? std::string() : rows[0].cells[0];
    // Draws the next Retail number: the counter is raised and the old value is returned with the
    // f_prev prefix.
    if (!c.run("UPDATE sysid SET f_curvalue = f_curvalue + 1 WHERE f_proofname = ? RETURNING f_curvalue - 1, f_prev",
               {"Retail"}, &rows)
        || rows.empty())
        return fail();
    char medNo[32];
    // Prefix plus the number padded to seven digits: prefix "AB" and value 42 give "AB0000042".
    std::snprintf(medNo, sizeof medNo, "%s%07lld", rows[0].cells[1].c_str(), rows[0].integer(0));
    // Twenty-three columns and twenty-three values.
    if (!c.run("INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator, f_time, f_workname, cardno, "
               "f_paystyle, F_zcb, F_gathermoney, F_backmoney, F_cfly, F_hzxm, F_lxdh, F_ys, F_cfsh, F_cfh, medno, "
               "f_dj, f_fs, f_zf, f_jgf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {proofNo, date, utf8(d.staff), total, utf8(d.operatorName), time, utf8(d.shift), utf8(d.cardNo), "现金",
                0.0, total, 0.0, "", "", "", "", "", "", medNo, total, 1, 0.0, 0.0}))
        return fail();
    if (!c.exec("COMMIT"))
        return fail();
    return true;
}

// Each iteration saves one ticket through SaveTicket and one through floorSave; only the first is
// the iteration's time.
void BM_SaveTicket(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no data");
        return;
    }
    QSqlDatabase db = QSqlDatabase::database();
    std::vector<double> saves, floors;
    size_t nextSave = 0, nextFloor = 0;
    int failed = 0;
    for (auto _ : state) {
        // The counter has drawn the ticket number before the payment; that is not the save.
        TicketDraft d = memberTicket(s.saveRows, &nextSave, s.cardNo);
        // The number is drawn outside the timer, as the comment above states.
        d.proofNo = NextDocumentNumber(QStringLiteral("LSProof"), db);
        QElapsedTimer t;
        t.start();
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), d.totalFen, 0}, db);
        const double saveUs = double(t.nsecsElapsed()) / 1000.0;
        // Every failure is counted, but only the first is printed.
        if (!r.ok && ++failed == 1)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.message));
        saves.push_back(saveUs);

        // The floor ticket comes from its own pool and gets its own number through the Qt
        // connection, also outside the timer.
        TicketDraft f = memberTicket(s.floorRows, &nextFloor, s.cardNo);
        f.proofNo = NextDocumentNumber(QStringLiteral("LSProof"), db);
        std::string error;
        t.restart();
        if (!floorSave(*s.raw, f, &error) && ++failed == 1)
            std::fprintf(stderr, "floor failed: %s\n", error.c_str());
        floors.push_back(double(t.nsecsElapsed()) / 1000.0);
        // The floor's time is kept only in floors and the ratio counters.
        state.SetIterationTime(saveUs / 1e6);
    }
    report(state, "save_", saves);
    report(state, "floor_", floors);
    const Percentiles a = percentiles(saves), b = percentiles(floors);
    // Save over floor: a 2,000 us save median against an 800 us floor median gives 2.5; a floor of
    // 0 gives 0.
    state.counters["ratio_median"] = b.median > 0 ? a.median / b.median : 0;
    state.counters["ratio_p99"] = b.p99 > 0 ? a.p99 / b.p99 : 0;
    state.counters["failed"] = failed;
}

} // namespace

// Fixed iteration counts give each counter the same number of samples on every run.
BENCHMARK(BM_Lookup_EntryCode)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_Lookup_ShortCode)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_Lookup_Id)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SaveTicket)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

int main(int argc, char **argv)
{
    // The lambda frees gSetup, and with it every connection, before the application object goes.
    return runBenchmarksInCoreApplication(argc, argv, [] { gSetup.reset(); });
}
