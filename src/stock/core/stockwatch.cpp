/*
 * Builds the SQL text and bound values for two read-only stock lists: goods whose total lies
 * outside their stock limits, and stock rows received on or before a cutoff that still hold stock.
 * StockLimits::query picks one of four fixed WHERE clauses from its two flags and binds nothing.
 * SlowMovers::cutoffDate turns the server date into the cutoff that SlowMovers::query binds as its
 * first value. The typed goods and supplier filters follow as further bound values, in the order
 * their placeholders are appended.
 */
#include "stock/core/stockwatch.h"

#include <QDate>

namespace StockLimits {

PickQuery query(Side side, bool hideZero)
{
    // The four conditions; nothing typed reaches the statement.
    static const char *const kConditions[2][2] = {
        {" WHERE F_qty < f_lowqty", " WHERE F_qty < f_lowqty AND f_lowqty <> 0"},
        {" WHERE F_qty > f_highqty", " WHERE F_qty > f_highqty AND f_highqty <> 0"},
    };
    PickQuery q;
    // The table is indexed [side][hideZero]: Side::Above with hideZero true picks " WHERE F_qty >
    // f_highqty AND f_highqty <> 0". Every column is aliased in lower case, so callers read fixed
    // field names.
    q.text = QStringLiteral("SELECT F_spid AS f_spid, F_goodsname AS f_goodsname, f_goodstyle AS f_goodstyle, "
                            "F_goodsunit AS f_goodsunit, F_qty AS f_qty, f_lowqty AS f_lowqty, f_highqty AS f_highqty, "
                            "f_buyprice AS f_buyprice, F_goodsarea AS f_goodsarea FROM goods")
        + QString::fromLatin1(kConditions[side == Side::Above ? 1 : 0][hideZero ? 1 : 0]);
    return q;
}

} // namespace StockLimits

namespace SlowMovers {

namespace {

// A typed id filter: the whole number, or nothing when the text is none.
bool wholeId(const QString &text, qlonglong *id)
{
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

QString cutoffDate(const QString &serverDate, int days)
{
    // Only the first ten characters are parsed, so a server value with a time after the date still
    // works; text that is no date gives an invalid QDate and so an empty cutoff.
    const QDate today = QDate::fromString(serverDate.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return today.isValid() ? today.addDays(-qint64(days)).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

PickQuery query(const QString &cutoff, const QString &goodsId, const QString &supplierId)
{
    PickQuery q;
    // The LEFT JOIN to proofm on both stock id and document number finds the acceptance line that
    // created the row; rows made any other way get NULL f_qty_1 and xl.
    q.text = QStringLiteral(
        "SELECT f.F_storeloc AS f_storeloc, f.F_spid AS f_spid, g.F_goodsname AS f_goodsname, "
        "g.f_goodstyle AS f_goodstyle, g.F_goodsunit AS f_goodsunit, g.F_goodsarea AS f_goodsarea, f.F_qty AS f_qty, "
        "m.F_qty AS f_qty_1, (m.F_qty - f.F_qty) AS xl, f.F_price AS f_price, f.F_goodsproofno AS f_goodsproofno, "
        "f.F_enddate AS f_enddate, f.F_jrdate AS f_jrdate, c.F_clientname AS f_clientname "
        "FROM singprof f LEFT JOIN proofm m ON f.F_id = m.F_kcid AND f.F_proofno = m.f_proofno "
        "LEFT JOIN goods g ON f.F_spid = g.F_spid LEFT JOIN client c ON f.F_ksid = c.F_ksid "
        "WHERE f.F_qty > 0 AND f.F_jrdate <= ?");
    q.values << cutoff;
    qlonglong id = 0;
    if (!goodsId.trimmed().isEmpty()) {
        if (wholeId(goodsId, &id)) {
            q.text += QStringLiteral(" AND f.F_spid = ?");
            q.values << id;
        } else {
            // A filter that is not a whole number adds an always-false condition instead of being
            // dropped, so bad input lists nothing rather than everything.
            q.text += QStringLiteral(" AND 1 = 0");
        }
    }
    if (!supplierId.trimmed().isEmpty()) {
        // id is reused here; the goods id was already appended to q.values, so overwriting it
        // loses nothing.
        if (wholeId(supplierId, &id)) {
            q.text += QStringLiteral(" AND f.F_ksid = ?");
            q.values << id;
        } else {
            q.text += QStringLiteral(" AND 1 = 0");
        }
    }
    return q;
}

} // namespace SlowMovers
