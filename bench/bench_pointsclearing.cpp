// A chain's points clearing on a realistic pharmacy (support/datagen.h): a 20,000-row
// workbook (.xls, as the central office sends it) read and applied for one unit type, which
// lowers the listed members' balances, unbinds their tickets up to the cut-off date and writes
// the history, in one transaction. The sheet lists every member once for the chosen type and
// a quarter of them again under another type, plus cards nobody has.
//
//   PHARMA_TEST_ENGINE=sqlite PHARMA_BENCH_DATABASE=bench PHARMA_BENCH_DATADIR=DIR build/bin/bench_pointsclearing
//   PHARMA_TEST_ENGINE=psql PHARMA_TEST_PGSERVER=127.0.0.1:PORT PHARMA_BENCH_DATABASE=bench build/bin/bench_pointsclearing
// Without PHARMA_BENCH_DATABASE a throwaway database is generated first (support/benchdb.h).

#include "benchdb.h"
#include "workbookwrite.h"

#include "platform/core/sheetreader.h"
#include "refdata/core/memberpoints.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSheetRows = 20000;

struct Setup {
    BenchDatabase db;
    QTemporaryDir dir;
    QString book;
    bool ok = false;
};

std::unique_ptr<Setup> gSetup;

Setup &setup()
{
    if (gSetup)
        return *gSetup;
    gSetup = std::make_unique<Setup>();
    Setup &s = *gSetup;
    QString error;
    if (!s.db.open(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return s;
    }
    QSqlQuery q(QStringLiteral("SELECT cardno FROM hyzl ORDER BY cardno"));
    QStringList cards;
    while (q.next())
        cards << q.value(0).toString();
    q.finish();
    if (cards.isEmpty()) {
        std::fprintf(stderr, "the pharmacy has no members\n");
        return s;
    }
    QList<QVariantList> rows{{QStringLiteral("kh"), QStringLiteral("lb"), QStringLiteral("jf"), QStringLiteral("rq")}};
    for (int i = 0; i < kSheetRows; ++i) {
        const bool stranger = i % 50 == 49;
        const QString card = stranger ? QStringLiteral("X%1").arg(i) : cards.at(i % cards.size());
        const QString type = i % 4 == 3 ? QStringLiteral("b_zy") : QStringLiteral("a_xy");
        rows << QVariantList{card + (i % 10 == 0 ? QStringLiteral("\t") : QString()), type, 1.0 + (i % 7) * 0.5,
                             QDate(2025, 12, 31)};
    }
    s.book = s.dir.filePath(QStringLiteral("clear.xls"));
    const QString written = writeWorkbook(s.book, {{QStringLiteral("Sheet1"), rows}});
    if (!written.isEmpty()) {
        std::fprintf(stderr, "workbook: %s\n", qPrintable(written));
        return s;
    }
    s.ok = true;
    return s;
}

void BM_ClearFromWorkbook(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no setup");
        return;
    }
    double readSeconds = 0, clearSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SheetReader::Result sheet = SheetReader::read(s.book);
        const double read = t.nsecsElapsed() / 1e9;
        if (!sheet.ok) {
            state.SkipWithError(qPrintable(sheet.error));
            return;
        }
        t.restart();
        const MemberPoints::Outcome r =
            MemberPoints::clearFromSheet(sheet.sheet, QStringLiteral("a_xy"), QStringLiteral("2024-06-30"));
        const double clear = t.nsecsElapsed() / 1e9;
        if (!r.done()) {
            state.SkipWithError(qPrintable(r.reason));
            return;
        }
        readSeconds += read;
        clearSeconds += clear;
        state.SetIterationTime(read + clear);
    }
    state.counters["read_s"] = readSeconds / double(state.iterations());
    state.counters["clear_s"] = clearSeconds / double(state.iterations());
    state.counters["rows"] = kSheetRows;
}

} // namespace

BENCHMARK(BM_ClearFromWorkbook)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runBenchmarksInCoreApplication(argc, argv, [] { gSetup.reset(); });
}
