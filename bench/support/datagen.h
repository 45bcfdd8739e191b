#pragma once

// A realistic pharmacy for the benchmarks and the load tests: goods with Chinese names,
// pack sizes (规格), origins and short codes, storage locations, stock rows with batches and
// expiries and their ledger, members, and three years of counter tickets. Written through the
// program's own tables (its schema scripts make them), in bulk: one prepared INSERT per table
// inside one transaction on SQLite, COPY on PostgreSQL. The same seed gives the same pharmacy.
//
// The data keeps the invariants the program keeps: every goods' total equals the sum of its
// stock rows, every stock row's receipts minus its sales equal its quantity, every ticket has
// its lines and ledger rows, member points are the sum of the members' tickets, and the number
// counters stand after the numbers used.

#include "platform/core/connection.h"

#include <QDate>
#include <QString>

namespace DataGen {

struct Options {
    quint64 seed = 20240611;
    int goods = 50000;
    int stockRows = 150000;     // one front row per goods, the rest spread over the locations
    int members = 20000;
    qint64 ticketLines = 2000000;
    QDate lastDay = QDate(2025, 12, 31); // the tickets cover the three years up to this day
    bool quiet = false;

    // Every count multiplied by `factor` (at least one goods, stock row per goods and member).
    Options scaled(double factor) const;
};

struct Summary {
    int goods = 0, stockRows = 0, members = 0, tickets = 0;
    qint64 lines = 0;
    double seconds = 0;
};

// Creates the database with the program's schema (DatabaseConnector) and fills it. The database
// must not hold goods yet. dataDir: the folder of embedded database files.
bool generate(const ConnectionSettings &settings, const QString &dataDir, const Options &options, Summary *summary,
              QString *error);

} // namespace DataGen
