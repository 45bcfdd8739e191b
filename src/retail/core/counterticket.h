#pragma once

#include "retail/core/ticketmodel.h"

#include <QList>
#include <QString>

// One line handed to the counter: the goods it sells, the stock row it takes from, and what it
// charges. The counter places it as it stands (no lookup, no cap).
struct CounterTicketLine {
    CounterGoods goods;
    FrontStockRow stock;      // the line's own stock row: its location, batch, expiry, quantity
    double frontStockQty = 0; // the goods' front stock, for the caps of later edits
    double qty = 0;
    double price = 0;
    qint64 amountFen = 0;
    QString salesperson;
};

// A ticket handed to the counter from elsewhere (a recalled held ticket, a prescription):
// the header the counter shows and its lines in order.
struct CounterTicket {
    QString cardNo, memberName;
    double memberBalance = 0;
    QString location; // 零售货位
    QString staff;    // salesperson
    qint64 totalFen = 0;
    int doses = 1;
    qint64 doctorFeeFen = 0;
    qint64 processingFeeFen = 0;
    QString source, patient, phone, doctor, reviewer, prescriptionNo;
    QList<CounterTicketLine> lines;
};

class QSqlQuery;

// The goods columns a handed-over line needs, of goods aliased `g`, in the order
// counterGoodsAt() reads them from column `first` on.
QString counterGoodsColumns();
CounterGoods counterGoodsAt(const QSqlQuery &q, int first);
