/*
 * Provides the database that benchmarks run on, and the main functions that run them. open() does
 * one of two things. It either attaches to a named database that pharmacy_datagen already filled,
 * or it makes a throwaway TestDatabase and fills it through DataGen. openOnce keeps one
 * BenchDatabase per caller-held pointer and opens it on first use. runBenchmarks calls atEnd after
 * the benchmarks, so the database's destructor can close its connection while the Qt application
 * object still exists. percentiles and runForwardOnly are helpers for timing samples and for
 * reading pick lists.
 */
#include "benchdb.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "datagen.h"
#include "testdb.h"

#include "platform/core/migrations.h"
#include "platform/core/statementcache.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

BenchDatabase::BenchDatabase() = default;
BenchDatabase::~BenchDatabase()
{
    // Statements cached for the default connection are forgotten before that connection is closed
    // and removed.
    StatementCache::forget(QString::fromLatin1(QSqlDatabase::defaultConnection));
    if (!mThrowaway && QSqlDatabase::contains(QString::fromLatin1(QSqlDatabase::defaultConnection))) {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    }
}

QString BenchDatabase::sqliteFile() const
{
    return DatabaseConnector(mDataDir, {}).embeddedFile(mSettings.database);
}

bool BenchDatabase::open(QString *error)
{
    // A non-empty PHARMA_BENCH_DATABASE selects a database that already exists, and nothing is
    // generated. Otherwise the throwaway branch below creates one and fills it.
    const QString named = qEnvironmentVariable("PHARMA_BENCH_DATABASE");
    if (!named.isEmpty()) {
        mSettings = TestDatabase::settingsFor(named);
        mDataDir = qEnvironmentVariable("PHARMA_BENCH_DATADIR", QStringLiteral("data"));
        // A missing SQLite file is reported with a hint to generate it, and no connection is
        // attempted.
        if (isSQLite() && !QFileInfo::exists(sqliteFile())) {
            *error = QStringLiteral("%1 does not exist; make it with pharmacy_datagen").arg(sqliteFile());
            return false;
        }
        return openAnother(QString(), error);
    }
    mThrowaway = std::make_unique<TestDatabase>();
    if (!mThrowaway->ok()) {
        *error = mThrowaway->error();
        return false;
    }
    mSettings = mThrowaway->settings();
    mDataDir = QDir(mThrowaway->baseDir()).filePath(QStringLiteral("data"));
    bool ok = false;
    // If PHARMA_BENCH_SCALE is missing, unparsable, zero or negative, full size 1.0 is used. For
    // example, "0.1" gives a tenth of the goods, members, stock rows and ticket lines.
    const double scale = qEnvironmentVariable("PHARMA_BENCH_SCALE").toDouble(&ok);
    DataGen::Options options = DataGen::Options().scaled(ok && scale > 0 ? scale : 1.0);
    DataGen::Summary summary;
    if (!DataGen::generate(mSettings, mDataDir, options, &summary, error))
        return false;
    std::fprintf(stderr, "generated %d goods, %d tickets with %lld lines in %.0f s\n", summary.goods, summary.tickets,
                 summary.lines, summary.seconds);
    return true;
}

bool BenchDatabase::openAnother(const QString &connectionName, QString *error) const
{
    // Each call builds a connector carrying the shipped migrations. The connection is then opened
    // under connectionName; an empty name (as from open()) is Qt's default connection.
    DatabaseConnector connector(mDataDir, Migrations::shipped());
    return connector.open(mSettings, connectionName, error);
}

bool openOnce(std::unique_ptr<BenchDatabase> &db)
{
    // Later calls do nothing once a database is held, so every benchmark in the process shares it.
    if (db)
        return true;
    db = std::make_unique<BenchDatabase>();
    QString error;
    if (!db->open(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        // On failure the pointer is cleared, so the next call starts over and tries again.
        db.reset();
        return false;
    }
    return true;
}

// The samples are taken by value because they are sorted here. The median is the upper middle for
// an even count: 4 samples give index 2. p99 takes index min(n-1, floor(n*0.99)), so 100 samples
// give index 99 (the maximum) and 1000 give index 990. Empty input returns zeros with count 0.
Percentiles percentiles(std::vector<double> micros)
{
    Percentiles p;
    p.count = micros.size();
    if (micros.empty())
        return p;
    std::sort(micros.begin(), micros.end());
    p.median = micros[micros.size() / 2];
    p.p99 = micros[std::min(micros.size() - 1, size_t(double(micros.size()) * 0.99))];
    p.max = micros.back();
    return p;
}

// Runs on the default connection. Values are bound positionally in the order of pick.values.
// Failures are not reported here; the caller sees an inactive query.
QSqlQuery runForwardOnly(const PickQuery &pick)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(pick.text);
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    q.exec();
    return q;
}

namespace {

// Unrecognised arguments return 1 before any benchmark runs, and in that case atEnd is not called.
int runBenchmarks(int &argc, char **argv, const std::function<void()> &atEnd)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

} // namespace

int runBenchmarksInApplication(int argc, char **argv, const std::function<void()> &atEnd)
{
    // The offscreen platform is used unless one is already chosen, so widgets can be created
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv, atEnd);
}

int runBenchmarksInCoreApplication(int argc, char **argv, const std::function<void()> &atEnd)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv, atEnd);
}
