#pragma once

#include "app/core/pickquery.h"
#include "platform/core/dbresult.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The statements behind the retail sales reports: takings per goods, salesperson, cashier and
// promotion goods over a date range of tickets, and the tickets or lines behind a summary row.
// Every typed value is bound; amounts are summed in whole fen and come back in yuan.
namespace RetailSalesQueries {

struct Filter {
    QString start; // yyyy-MM-dd, compared with lsproofs.F_date
    QString end;
    QString salesperson;  // the ticket's salesperson (lsproofs.F_staff); empty: any
    QString cashier;      // lsproofs.F_operator; empty: any
    QString goods;        // "[id]name" as the goods search writes it, or an id; empty: any
    QString supplier;     // a supplier id typed by hand; empty: any
    QString flagPrefix;   // the start of goods.spbz; empty: every promotion goods
    bool includeFlagged = false; // lines whose stock row's supplier is flagged count too
};

// The goods id a "商品" text stands for: the text between "[" and "]" of a search result, or
// a whole number typed. Nothing for any other text (which then matches no goods).
std::optional<qint64> goodsIdOf(const QString &goodsText);

// Per goods, price, cost price, batch and stock quantity: F_spid, pm, gg, dw, cd, F_qty,
// f_price, F_money, cbj, F_goodsproofno, cbje, f_kcqty; on every row the totals over all rows
// in whole fen, money_total_fen and cost_total_fen.
PickQuery goodsSummary(const Filter &f, const QSqlDatabase &db = QSqlDatabase::database());
// Every line of one goods in the range, flagged or not, whoever sold it.
PickQuery goodsLines(const Filter &f, qint64 goodsId);

// Per line salesperson: F_department, f_money.
PickQuery salespersonSummary(const Filter &f, const QSqlDatabase &db = QSqlDatabase::database());
// The tickets of salesperson `department`: with includeFlagged one row per line (flagged
// lines included), otherwise one row per ticket with the sum of that salesperson's lines.
PickQuery salespersonTickets(const Filter &f, const QString &department,
                             const QSqlDatabase &db = QSqlDatabase::database());

// Per cashier and payment style over the ticket heads: F_operator, F_paystyle, f_money,
// f_gathermoney, f_profit (the doctors' fees), xscs (tickets).
PickQuery cashierSummary(const Filter &f);
PickQuery cashierTickets(const Filter &f, const QString &cashier, const QString &payStyle);

// Lines of promotion goods (goods.spbz not empty) per goods: F_spid, F_GoodsName, F_Goodstyle,
// spbz, F_GoodsUnit, xssl, xsje, cbje, cd.
PickQuery promotionSummary(const Filter &f, const QSqlDatabase &db = QSqlDatabase::database());
// The lines behind a summary row: that goods' lines, or with a flag prefix the lines of
// every goods of the prefix.
PickQuery promotionLines(const Filter &f, qint64 goodsId, const QSqlDatabase &db = QSqlDatabase::database());

// The salespersons' names for the combo boxes (staff with a code longer than two
// characters), trimmed, and the users' names.
DbResult salespersonNames(QStringList *names, const QSqlDatabase &db = QSqlDatabase::database());
DbResult userNames(QStringList *names, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace RetailSalesQueries
