#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Taking goods of a saved retail ticket back: the sold ticket's lines with what is still
// returnable, and the save of a return as a ticket of negative lines.
namespace RetailReturn {

// One line of a sold ticket as the return window shows it.
struct SoldLine {
    int index = 0;        // F_index of the sold line
    qint64 goodsId = 0;
    QString name, spec, origin, unit;
    QString location;     // the sold stock row's
    QString batch;
    double sold = 0;      // F_qty
    double returned = 0;  // F_thqty: taken back by earlier returns
    double price = 0;
    double money = 0;     // amount sold
    qint64 stockId = 0;
    double costPrice = 0; // the stock row's purchase price
    QString expiry;
    qint64 supplierId = 0;
    QString salesperson;  // F_department

    double returnable() const { return sold - returned; }
};

// The lines of ticket `proofNo` (trimmed) in F_index order.
DbResult readLines(const QString &proofNo, QList<SoldLine> *lines, const QSqlDatabase &db = QSqlDatabase::database());

// What is taken back of one sold line.
struct ReturnLine {
    int row = 0;        // the return's own F_index (the grid row)
    int soldIndex = 0;  // F_index of the sold line
    double qty = 0;     // positive: units coming back
};

struct Draft {
    QString returnNo;     // the "LSProof" number drawn when the return window opened
    QString soldProofNo;  // the ticket the goods come back from
    QString date;         // yyyy-MM-dd
    QString payStyle;
    QString operatorName; // the cashier
    QList<ReturnLine> lines; // lines with a quantity of 0 are not written
};

struct Result {
    bool ok = false;
    QString message;      // why it failed, for the log
    int overReturnedRow = 0; // a line asked for more than is still returnable: its row
    QString medNo;        // the return's "Retail" number
    qint64 totalFen = 0;  // the refund (positive)
    double points = 0;    // points taken back (zero or negative)
};

// Saves the return in one transaction: its lines (negative), the sold lines' returned
// quantities (refused when a line would return more than sold minus earlier returns, which
// stops two tills refunding the same units), stock back onto the sold batches through the stock
// service, the member's points and the head. Nothing is kept when a step fails.
Result save(const Draft &draft, QSqlDatabase db = QSqlDatabase::database());

// "<row>行退货数量大于销售数量"
QString overReturnedText(int row);
QString saveFailedText();

} // namespace RetailReturn
