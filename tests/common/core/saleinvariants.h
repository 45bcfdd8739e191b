#pragma once

#include <QSqlDatabase>
#include <QStringList>

// What must hold after any number of counter sales, whatever happened to the tills in between
// (refused saves, several tills at once, a till killed in the middle of a save). Each check that
// fails adds a line saying what and how many. The stock ledger is assumed to hold receipts
// (进货) and counter sales (零售) only, as in the load tests and the generated pharmacy.
namespace SaleInvariants {

struct Options {
    bool noNegativeStock = true;   // "minusStores" "0": no stock row below zero
    // Every ticket head was made by a save: the "Retail" counter stands right after the count of
    // heads, so a refused or interrupted save gave its number back.
    bool retailNumbersContiguous = true;
    // Every member started with these points; each member's points are then the start plus the
    // totals of the member's tickets. Negative: not checked.
    double memberStartPoints = -1;
};

QStringList problems(QSqlDatabase db, const Options &options);

} // namespace SaleInvariants
