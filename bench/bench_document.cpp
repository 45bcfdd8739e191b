// A document line over 50,000 goods: the goods lookup of a typed id or short code and the line
// fill after one match (names, price, the last supplier from the acceptances), with p99 as a
// counter; and the price adjustment's "全选" of every goods into its grid.
//
//   build/bin/bench_document                                   (SQLite)
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=dir:port build/bin/bench_document

#include "testdb.h"

#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/goodspairs.h"
#include "document/purchaseplan.h"
#include "platform/core/transaction.h"
#include "retail/core/prescriptionstore.h"

#include "app/linegrid.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/psptj.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr int kGoods = 50000;
std::unique_ptr<TestDatabase> gDb;
QList<qint64> gIds;

bool fill()
{
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> letter(0, 25), price(100, 9999);
    QSqlQuery q;
    Transaction tx;
    q.prepare(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_simplename, f_goodstyle, F_goodsunit, F_goodsarea, "
                             "f_buyprice, F_qty) VALUES (3, ?, ?, '10g', '盒', '广州', ?, 10) RETURNING F_spid"));
    for (int i = 0; i < kGoods; ++i) {
        QString code;
        for (int c = 0; c < 6; ++c)
            code += QChar(u'a' + letter(rng));
        q.addBindValue(QStringLiteral("药品%1").arg(i));
        q.addBindValue(code);
        q.addBindValue(price(rng) / 100.0);
        if (!q.exec() || !q.next())
            return false;
        gIds.append(q.value(0).toLongLong());
        q.finish();
    }
    QSqlQuery c;
    if (!c.exec(QStringLiteral("INSERT INTO client (F_clientname, F_simplename) VALUES ('广州医药', 'gzyy')")))
        return false;
    // One audited acceptance line for every tenth goods.
    for (int i = 0; i < kGoods; i += 10) {
        const QString no = QStringLiteral("JH%1").arg(i, 7, 10, QLatin1Char('0'));
        c.prepare(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag) VALUES (?, 1, '2026-11-01', 1, 1)"));
        c.addBindValue(no);
        if (!c.exec())
            return false;
        c.prepare(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_taxprice) VALUES (?, 1, ?, 5)"));
        c.addBindValue(no);
        c.addBindValue(gIds[i]);
        if (!c.exec())
            return false;
    }
    return tx.commit();
}

// p99 of the timed step, as a counter.
void reportP99(benchmark::State &state, QList<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms.isEmpty() ? 0 : ms[qMin(ms.size() - 1, qsizetype(ms.size() * 0.99))];
}

void lookupById(benchmark::State &state)
{
    const DocumentKind &kind = PurchasePlan::kind();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, kGoods - 1);
    QList<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(kind.hooks.goodsLookup(QString::number(gIds[pick(rng)]), QSqlDatabase::database()).count);
        ms.append(t.nsecsElapsed() / 1e6);
    }
    reportP99(state, ms);
}
BENCHMARK(lookupById)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void lineFill(benchmark::State &state)
{
    const DocumentKind &kind = PurchasePlan::kind();
    DocumentLines lines(kind);
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> pick(0, kGoods - 1);
    QList<double> ms;
    for (auto _ : state) {
        const QVariantMap goods{{QStringLiteral("编号"), gIds[pick(rng)]}, {QStringLiteral("名称"), QStringLiteral("药品")},
                                {QStringLiteral("参考价"), 12.5}};
        QElapsedTimer t;
        t.start();
        kind.hooks.fillLine(lines, 1, goods, QSqlDatabase::database());
        lines.recomputeAmount(1);
        ms.append(t.nsecsElapsed() / 1e6);
    }
    reportP99(state, ms);
}
BENCHMARK(lineFill)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void lookupByShortCode(benchmark::State &state)
{
    QList<double> ms;
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> letter(0, 25);
    for (auto _ : state) {
        QString text;
        for (int c = 0; c < 4; ++c)
            text += QChar(u'a' + letter(rng));
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(DocumentLookups::purchasableGoods(text).count);
        ms.append(t.nsecsElapsed() / 1e6);
    }
    reportP99(state, ms);
}
BENCHMARK(lookupByShortCode)->Iterations(500)->Unit(benchmark::kMicrosecond);

// p99 of `lookup` over texts typed alternately as a goods id and as a random four-letter short code.
template <typename Lookup>
void timeTypedIdsAndCodes(benchmark::State &state, unsigned seed, Lookup lookup)
{
    QList<double> ms;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, kGoods - 1), letter(0, 25);
    int n = 0;
    for (auto _ : state) {
        QString text;
        if (n++ % 2) {
            for (int c = 0; c < 4; ++c)
                text += QChar(u'a' + letter(rng));
        } else {
            text = QString::number(gIds[pick(rng)]);
        }
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(lookup(text));
        ms.append(t.nsecsElapsed() / 1e6);
    }
    reportP99(state, ms);
}

// The incompatible-goods dialog's lookup of a typed id or short code (goods items, any stock).
void pairsLookup(benchmark::State &state)
{
    timeTypedIdsAndCodes(state, 10, [](const QString &text) { return GoodsPairs::findGoods(text).count; });
}
BENCHMARK(pairsLookup)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The herbal prescription's goods lookup (goods items with stock) of a typed id or short code.
void prescriptionLookup(benchmark::State &state)
{
    timeTypedIdsAndCodes(state, 11, [](const QString &text) { return PrescriptionStore::findGoods(text).count; });
}
BENCHMARK(prescriptionLookup)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The pick list of every purchasable goods (an empty goods cell), loaded as the plan opens it.
void pickListOfAllGoods(benchmark::State &state)
{
    const LineLookup all = DocumentLookups::purchasableGoods(QString());
    const PickModes::Registration mode = PickModes::add(QStringLiteral("benchsp"), {[all] { return all.pick; }, {}, {}});
    QList<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Tfxd xd;
        xd.PickMode = QStringLiteral("benchsp");
        benchmark::DoNotOptimize(xd.load());
        ms.append(t.nsecsElapsed() / 1e6);
    }
    reportP99(state, ms);
}
BENCHMARK(pickListOfAllGoods)->Iterations(10)->Unit(benchmark::kMillisecond);

// The price adjustment's goods pick with nothing typed and "全选" ticked: from Enter in an
// empty goods cell to every goods written into the grid, shown.
void priceAdjustmentSelectAll(benchmark::State &state)
{
    ScriptedPrompt prompts;
    Modal::ScopedHook hook([](QDialog *d) {
        auto *xd = qobject_cast<Tfxd *>(d);
        if (!xd)
            return int(QDialog::Rejected);
        xd->findChild<QCheckBox *>(QStringLiteral("RzCheckBox1"))->setChecked(true);
        xd->RzBitBtn1Click();
        return d->result();
    });
    QList<double> ms;
    for (auto _ : state) {
        Tfmsptj w;
        w.resize(1300, 700);
        w.show();
        w.findChild<QAbstractButton *>(QStringLiteral("RzToolButton1"))->click();
        auto *grid = w.findChild<LineGrid *>(QStringLiteral("RzStringGrid1"));
        grid->setCell(1, 1);
        QElapsedTimer t;
        t.start();
        w.goodsLookup(1);
        QApplication::processEvents();
        ms.append(t.nsecsElapsed() / 1e6);
        if (w.lines()->lineRows() < kGoods || w.lines()->text(kGoods, 1).isEmpty()) {
            state.SkipWithError("not every goods in the grid");
            break;
        }
    }
    reportP99(state, ms);
}
BENCHMARK(priceAdjustmentSelectAll)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a display is asked for (the grid's painting timed on a real screen).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gDb = std::make_unique<TestDatabase>();
    if (!gDb->ok() || !fill()) {
        fprintf(stderr, "database: %s\n", qPrintable(gDb->error()));
        return 1;
    }
    // A live PostgreSQL has had autovacuum analyse these tables; planning over freshly filled,
    // never-analysed tables times a plan no pharmacy runs.
    if (QSqlDatabase::database().driverName() == QLatin1String("QPSQL") && !QSqlQuery().exec(QStringLiteral("ANALYZE"))) {
        fprintf(stderr, "ANALYZE failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    gDb.reset();
    return 0;
}
