// What 打印 reads for one document on the generated pharmacy: a ticket's receipt
// (ReadRetailReceipt) against reading the same ticket's head and lines (RetailTicket::load),
// alternated on the same random tickets so their ratio comes from one run; and the print data
// of one acceptance (PurchaseQueries::printRows) against its head and lines (DocumentStore::load).
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=/tmp/perf build/bin/bench_documentprint
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=host:port PHARMA_BENCH_DATABASE=bench build/bin/bench_documentprint
// (support/benchdb.h: without PHARMA_BENCH_DATABASE a throwaway pharmacy is generated first.)

#include "benchdb.h"

#include "document/acceptance.h"
#include "document/documentstore.h"
#include "document/purchasequeries.h"
#include "reports/core/retailticket.h"
#include "retail/core/receiptdata.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<BenchDatabase> gDb;

constexpr int kSample = 200;

QStringList randomNumbers(const QString &sql)
{
    QSqlQuery q;
    QStringList out;
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString().trimmed();
    return out;
}

double microsOf(const std::function<bool()> &work, bool *ok)
{
    const auto started = std::chrono::steady_clock::now();
    *ok = work() && *ok;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
}

// Times `printRead` and `plainRead` on each document in turn; the iteration's time is the print
// read, the counters give both medians and their ratio.
void alternate(benchmark::State &state, const QStringList &numbers,
               const std::function<bool(const QString &)> &printRead,
               const std::function<bool(const QString &)> &plainRead)
{
    if (numbers.isEmpty()) {
        state.SkipWithError("no documents");
        return;
    }
    std::vector<double> print, plain;
    int i = 0;
    bool ok = true;
    for (auto _ : state) {
        const QString &no = numbers.at(i++ % numbers.size());
        plain.push_back(microsOf([&] { return plainRead(no); }, &ok));
        const double took = microsOf([&] { return printRead(no); }, &ok);
        print.push_back(took);
        state.SetIterationTime(took / 1e6);
    }
    if (!ok) {
        state.SkipWithError("a read failed");
        return;
    }
    const Percentiles pr = percentiles(print), pl = percentiles(plain);
    state.counters["print_median_us"] = pr.median;
    state.counters["print_p99_us"] = pr.p99;
    state.counters["plain_median_us"] = pl.median;
    state.counters["plain_p99_us"] = pl.p99;
    state.counters["ratio_median"] = pl.median > 0 ? pr.median / pl.median : 0;
}

void BM_RetailReceipt(benchmark::State &state)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList tickets = randomNumbers(
        QStringLiteral("SELECT F_proofno FROM lsproofs ORDER BY random() LIMIT %1").arg(kSample));
    alternate(
        state, tickets,
        [](const QString &no) {
            RetailReceipt r;
            return ReadRetailReceipt(no, &r).ok && !r.rows.rows.isEmpty();
        },
        [](const QString &no) {
            RetailTicket t;
            return RetailTicket::load(no, &t).ok && t.found;
        });
}

void BM_AcceptancePrintData(benchmark::State &state)
{
    if (!openOnce(gDb)) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList documents = randomNumbers(
        QStringLiteral("SELECT F_proofno FROM proofs WHERE f_proofflag = 1 ORDER BY random() LIMIT %1").arg(kSample));
    const DocumentStore store(Acceptance::kind());
    alternate(
        state, documents,
        [](const QString &no) {
            ReportData d;
            return PurchaseQueries::printRows(PurchaseQueries::Kind::Acceptances, no, &d).ok && !d.rows.isEmpty();
        },
        [&store](const QString &no) {
            Document doc;
            return bool(store.load(no, &doc));
        });
}

} // namespace

BENCHMARK(BM_RetailReceipt)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_AcceptancePrintData)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv, [] { gDb.reset(); });
}
