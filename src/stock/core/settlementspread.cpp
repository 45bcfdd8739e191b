/*
 * Spreads an amount over line payables from the top: with payables of 100, 200 and 300 fen, 250
 * gives 100 then 150, 700 gives all three in full and leaves 100 over, and 80 gives one row of 80.
 */
#include "stock/core/settlementspread.h"

#include "platform/core/money.h"

namespace SettlementSpread {

QList<QString> spread(const QList<qint64> &p, qint64 amount)
{
    QList<QString> out;
    if (p.isEmpty())
        return out;
    if (amount <= p[0]) {
        out << Money::plainText(amount);
        return out;
    }
    qint64 rest = amount;
    int r = 0;
    for (;;) {
        rest -= p[r];
        out << Money::plainText(p[r]);
        ++r;
        if (r >= p.size())
            return out;
        if (rest - p[r] <= 0) {
            out << Money::text(rest);
            return out;
        }
    }
}

} // namespace SettlementSpread
