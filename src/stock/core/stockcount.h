#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Stocktaking without a window: which stock rows of a location a count lists, the goods a
// typed text stands for, and the stock effect of a saved count.
namespace StockCount {

// The filters of a location load; empty ones are left out. Texts are used trimmed.
struct Filters {
    QString location;
    QString supplier;    // supplier id, compared as text
    QString topCategory; // the first two characters of the goods' category code
    QString subCategory; // the goods' whole category code
    QString shelf;       // the start of the stock row's shelf or of the goods' f_wpack
};

// One stock row as a count line shows it.
struct Row {
    qint64 goodsId = 0;
    QString name, style, origin, unit;
    qint64 stockId = 0;
    QString batch, expiry;
    double qty = 0;
    double price = 0;
    qint64 supplierId = 0;
};

// The stock rows of the location holding more than nothing, ordered by goods id, then supplier.
DbResult load(const Filters &filters, QList<Row> *rows, QSqlDatabase db = QSqlDatabase::database());

// What a text typed in a line's goods id cell stands for at `location`: stock rows whose goods'
// short code contains it, or whose goods id equals it when it is a whole number; every stock
// row of the location for an empty text. Any quantity counts, the shelf filter does not.
struct Lookup {
    int count = 0;  // 0, 1, or 2 for "two or more"
    Row row;        // the one row
    PickQuery pick; // the pick list's statement (mode "pdgl"), for two or more
    DbResult status;
};
Lookup lookup(const QString &text, const QString &location, const QString &shelf,
              QSqlDatabase db = QSqlDatabase::database());

// One counted line of a saved sheet.
struct CountLine {
    int index = 0;
    qint64 stockId = 0;
    qint64 goodsId = 0;
    double counted = 0;
    double price = 0;
};

// The stock effect of a sheet, inside the caller's transaction: each line sets its stock row to
// the count, moving it from what the row holds now (not the book quantity loaded), and the line's
// F_acntqty and F_money and the head's F_money record what was really moved.
DbResult post(const QString &number, const QString &date, const QList<CountLine> &lines,
              QSqlDatabase db = QSqlDatabase::database());

} // namespace StockCount
