#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The stock side of a transfer sheet ("货位调拨"): what its audit moves. The sheet itself is
// saved and re-saved by the document store; its audit stamps the head and then calls
// moveStock inside the same transaction.
namespace TransferSheet {

inline const QString NoInLocation = QStringLiteral("请选择调入货位");
inline const QString SameLocation = QStringLiteral("同一货位调拨，没实际意义，重新选择调入或调出货位");
inline const QString MoreThanStock = QStringLiteral("调拨数量不能大于零售库存量");

// One stored line of a sheet.
struct Line {
    int index = 0;
    qint64 goodsId = 0;
    qint64 stockId = 0; // the source stock row
    double qty = 0;
    double price = 0;
    double money = 0;
    QString shelf;
};

// Why two locations cannot make a transfer (empty in, or in = out, both trimmed); empty when
// they can.
QString locationProblem(const QString &out, const QString &in);

// The audit's stock effect, in the caller's transaction: every source row loses its line's
// quantity (refused as a whole, with MoreThanStock for the user, when a row holds less), and a
// new row at `in` takes it with the source row's batch, expiry, supplier, entry date and the
// sheet's number; two "调拨" ledger rows per line, goods totals unchanged.
DbResult moveStock(const QSqlDatabase &db, const QString &number, const QString &date, const QString &out,
                   const QString &in, const QList<Line> &lines);

} // namespace TransferSheet
