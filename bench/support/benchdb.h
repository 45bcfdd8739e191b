#pragma once

// The database a benchmark runs on, chosen by the environment:
//   PHARMA_TEST_ENGINE      sqlite (default) | psql, as for the tests
//   PHARMA_BENCH_DATABASE   a database pharmacy_datagen filled; without it a throwaway database
//                           is made and filled here (minutes at full size)
//   PHARMA_BENCH_DATADIR    (sqlite) the folder holding <database>.db
//   PHARMA_TEST_PGSERVER, PHARMA_TEST_PGUSER   (psql) the server, "host:port" or "/socketdir:port"
//   PHARMA_BENCH_SCALE      size of a throwaway pharmacy (1 = 50,000 goods, 2,000,000 ticket lines)

#include "app/core/pickquery.h"
#include "platform/core/connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TestDatabase;

class BenchDatabase
{
public:
    BenchDatabase();
    ~BenchDatabase();

    // Opens the default connection on the benchmark database (generating it when needed).
    bool open(QString *error);
    bool isSQLite() const { return mSettings.isEmbedded(); }
    const ConnectionSettings &settings() const { return mSettings; }
    QString dataDir() const { return mDataDir; }
    QString sqliteFile() const;
    // A further connection (another till).
    bool openAnother(const QString &connectionName, QString *error) const;

private:
    std::unique_ptr<TestDatabase> mThrowaway;
    ConnectionSettings mSettings;
    QString mDataDir;
};

// Opens `db` on its first use: the benchmark database, generated when needed. False (the reason
// printed) when it cannot be had.
bool openOnce(std::unique_ptr<BenchDatabase> &db);

// The main of a benchmark whose windows or models need a Qt application: runs the benchmarks
// named on the command line offscreen, then `atEnd` (closing the database) while Qt still runs.
int runBenchmarksInApplication(int argc, char **argv, const std::function<void()> &atEnd);
// The same for benchmarks that need no widgets (a QCoreApplication).
int runBenchmarksInCoreApplication(int argc, char **argv, const std::function<void()> &atEnd = {});

// A pick list's statement run forward only, as lists and printouts read it; inactive when it
// failed.
QSqlQuery runForwardOnly(const PickQuery &pick);

// Median and 99th percentile of timed samples, in microseconds.
struct Percentiles {
    double median = 0, p99 = 0, max = 0;
    size_t count = 0;
};
Percentiles percentiles(std::vector<double> micros);
