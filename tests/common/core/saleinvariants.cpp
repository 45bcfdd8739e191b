/*
 * Checks that the sale tables are consistent with each other after any run of counter sales. The
 * local count helper runs one counting query per rule. A result of zero means the rule holds. Any
 * other result, or a query that fails, adds one line to the returned list, so an empty list means
 * every check passed. The tolerances make stored binary fractions compare as equal, and the
 * Options fields turn the negative-stock, numbering and member-points checks on or off.
 */
#include "saleinvariants.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SaleInvariants {

namespace {

// Quantities and money are binary fractions: equal means within these.
const QString kQtyEps = QStringLiteral("0.000001");
// Money totals are rounded to cents, so half a cent is the widest gap that still counts as equal.
const QString kMoneyEps = QStringLiteral("0.005");

// Net quantity each kind of ledger row brings to its stock row.
const QString kLedgerNet = QStringLiteral(
    "SUM(CASE F_iostyle WHEN '进货' THEN F_qty WHEN '零售' THEN -F_qty ELSE 0 END)");

} // namespace

QStringList problems(QSqlDatabase db, const Options &options)
{
    QStringList found;
    // Binds the values in order and reads the first column of the first row. For example, three
    // negative stock rows give "stock rows below zero: 3". A failed exec, or a query that returns
    // no row, is reported as a query failure rather than as passing.
    auto count = [&](const QString &what, const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next()) {
            found << QStringLiteral("%1: query failed: %2").arg(what, q.lastError().text());
            return;
        }
        const qint64 n = q.value(0).toLongLong();
        if (n != 0)
            found << QStringLiteral("%1: %2").arg(what).arg(n);
    };

    // Stock is compared against minus the tolerance, so a row that sums to -0.0000001 through
    // rounding still passes.
    if (options.noNegativeStock)
        count(QStringLiteral("stock rows below zero"),
              QStringLiteral("SELECT count(*) FROM singprof WHERE F_qty < -") + kQtyEps);
    // The LEFT JOIN with COALESCE compares goods that have no stock rows against 0, so a goods
    // total of 5 with no rows is counted.
    count(QStringLiteral("goods whose total differs from their stock rows"),
          QStringLiteral("SELECT count(*) FROM goods g LEFT JOIN (SELECT F_spid, SUM(F_qty) AS s FROM singprof "
                         "GROUP BY F_spid) p ON p.F_spid = g.F_spid WHERE ABS(g.F_qty - COALESCE(p.s, 0)) > ")
              + kQtyEps);
    // Each stock row must equal its receipts minus its counter sales. A row received as 10 and
    // sold as 3 and 4 must hold 3.
    count(QStringLiteral("stock rows the ledger does not account for"),
          QStringLiteral("SELECT count(*) FROM singprof p LEFT JOIN (SELECT F_kcid, ") + kLedgerNet
              + QStringLiteral(" AS s FROM storeacnt GROUP BY F_kcid) a ON a.F_kcid = p.F_id "
                               "WHERE ABS(p.F_qty - COALESCE(a.s, 0)) > ")
              + kQtyEps);

    // Lines and their ledger rows, per ticket and stock row, in both directions.
    const QString lines = QStringLiteral("(SELECT f_proofno AS no, F_kcid AS kcid, SUM(F_qty) AS q FROM lsproofm "
                                         "GROUP BY f_proofno, F_kcid)");
    // Only counter-sale ledger rows are kept here, summed per ticket and stock row so they match
    // the grouping of the ticket lines.
    const QString sales = QStringLiteral("(SELECT f_proofno AS no, F_kcid AS kcid, SUM(F_qty) AS q FROM storeacnt "
                                         "WHERE F_iostyle = '零售' GROUP BY f_proofno, F_kcid)");
    // A group of lines counts when it has no sale rows or a different sum. For example, lines of 2
    // from stock row 7 against ledger rows of 1 are counted.
    count(QStringLiteral("ticket lines without their ledger rows"),
          QStringLiteral("SELECT count(*) FROM ") + lines + QStringLiteral(" m LEFT JOIN ") + sales
              + QStringLiteral(" a ON a.no = m.no AND a.kcid = m.kcid WHERE a.q IS NULL OR ABS(a.q - m.q) > ")
              + kQtyEps);
    // Only missing lines are checked in this direction, because a sum that differs was already
    // counted by the check above.
    count(QStringLiteral("sale ledger rows without their ticket lines"),
          QStringLiteral("SELECT count(*) FROM ") + sales + QStringLiteral(" a LEFT JOIN ") + lines
              + QStringLiteral(" m ON m.no = a.no AND m.kcid = a.kcid WHERE m.q IS NULL"));

    // Heads and lines.
    count(QStringLiteral("ticket heads without lines"),
          QStringLiteral("SELECT count(*) FROM lsproofs s WHERE NOT EXISTS "
                         "(SELECT 1 FROM lsproofm m WHERE m.f_proofno = s.F_proofno)"));
    count(QStringLiteral("ticket lines without a head"),
          QStringLiteral("SELECT count(*) FROM lsproofm m WHERE NOT EXISTS "
                         "(SELECT 1 FROM lsproofs s WHERE s.F_proofno = m.f_proofno)"));
    // The inner join skips heads without lines, which the earlier check counts.
    count(QStringLiteral("ticket heads whose total is not the sum of their lines"),
          QStringLiteral("SELECT count(*) FROM lsproofs s JOIN (SELECT f_proofno, SUM(F_money) AS t FROM lsproofm "
                         "GROUP BY f_proofno) m ON m.f_proofno = s.F_proofno WHERE ABS(s.F_money - m.t) > ")
              + kMoneyEps);

    // Numbers.
    count(QStringLiteral("tickets sharing a settlement number or without one"),
          QStringLiteral("SELECT count(*) - count(DISTINCT medno) + SUM(CASE WHEN COALESCE(medno, '') = '' THEN 1 "
                         "ELSE 0 END) FROM lsproofs"));
    // A counter at 101 with 100 heads gives 0. A number drawn but not given back makes the result
    // positive, and extra heads make it negative. Both are reported, because any non-zero result
    // is.
    if (options.retailNumbersContiguous)
        count(QStringLiteral("settlement numbers drawn but not on a ticket"),
              QStringLiteral("SELECT (SELECT f_curvalue - 1 FROM sysid WHERE f_proofname = 'Retail') - "
                             "(SELECT count(*) FROM lsproofs)"));

    // The start value is bound as a parameter. Tickets with an empty card number are excluded, and
    // members without tickets compare against 0. A member who started at 100 with tickets of 30
    // and 20 must hold 150.
    if (options.memberStartPoints >= 0)
        count(QStringLiteral("members whose points differ from their tickets"),
              QStringLiteral("SELECT count(*) FROM hyzl h LEFT JOIN (SELECT cardno, SUM(F_money) AS t FROM lsproofs "
                             "WHERE cardno <> '' GROUP BY cardno) s ON s.cardno = h.cardno "
                             "WHERE ABS(h.xfje - ? - COALESCE(s.t, 0)) > ")
                  + kMoneyEps,
              {options.memberStartPoints});
    return found;
}

} // namespace SaleInvariants
