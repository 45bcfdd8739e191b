#include "retail/core/counterlookup.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

const QString kGoodsColumns = QStringLiteral(
    "F_spid, F_goodsname, f_goodstyle, F_goodsarea, F_goodsunit, f_wpack, f_saleprice2, F_hyj, f_dbsl, F_qty");

CounterGoods readGoods(const QSqlQuery &q)
{
    CounterGoods g;
    g.spid = q.value(0).toLongLong();
    g.name = q.value(1).toString();
    g.style = q.value(2).toString();
    g.area = q.value(3).toString();
    g.unit = q.value(4).toString();
    g.shelf = q.value(5).toString();
    g.retailPrice = q.value(6).toDouble();
    g.memberPrice = q.value(7).toDouble();
    g.saleLimit = q.value(8).toDouble();
    g.totalQty = q.value(9).toDouble();
    return g;
}

} // namespace

CounterLookup::CounterLookup(const QString &minusStoresFlag, QSqlDatabase db)
    : mDb(std::move(db)), mNoNegativeStock(!Session::mayStockGoNegative(minusStoresFlag))
{
}

QString CounterLookup::goodsCondition(const QString &typed, QVariantList *values) const
{
    QString where = QStringLiteral(" WHERE f_tsflag = 0 AND ")
        + (mNoNegativeStock ? QStringLiteral("F_qty > 0") : QStringLiteral("bz = 3"));
    if (typed.isEmpty())
        return where;
    // "Contains" cannot use a plain index; each engine has a trigram index over the two codes
    // (see the schema script on goods code search), which the statement must be shaped to use.
    QStringList alternatives;
    const Dialect dialect(mDb);
    if (dialect.isPostgres()) {
        // citext's LIKE is ILIKE on the text; spelt so, it matches the pg_trgm indexes.
        alternatives << QStringLiteral("F_goodsentry::text ILIKE ? ESCAPE '\\'")
                     << QStringLiteral("F_simplename::text ILIKE ? ESCAPE '\\'");
        *values << LikeContains(typed) << LikeContains(typed);
    } else if (const QList<uint> chars = typed.toUcs4(); chars.size() >= 3) {
        // An FTS5 trigram phrase matches wherever its text occurs, in either code. Each further
        // character makes the phrase slower (a whole 13-digit entry code took three times as
        // long as six characters), so the index is asked for the goods holding the last six
        // characters typed (every goods holding the whole text is among them) and LIKE keeps
        // those that hold all of it.
        QString phrase = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData())
                                               + std::max<qsizetype>(0, chars.size() - 6),
                                           std::min<qsizetype>(6, chars.size()));
        phrase.replace(u'"', QStringLiteral("\"\""));
        alternatives << QStringLiteral("(F_spid IN (SELECT rowid FROM goods_codes WHERE goods_codes MATCH ?) "
                                       "AND (F_goodsentry LIKE ? ESCAPE '\\' OR F_simplename LIKE ? ESCAPE '\\'))");
        *values << QString(u'"' + phrase + u'"') << LikeContains(typed) << LikeContains(typed);
    } else {
        // Shorter than a trigram: the index cannot help, the codes are scanned.
        alternatives << QStringLiteral("F_goodsentry LIKE ? ESCAPE '\\'")
                     << QStringLiteral("F_simplename LIKE ? ESCAPE '\\'");
        *values << LikeContains(typed) << LikeContains(typed);
    }
    // An id is compared as a number, and only when the text is one that an id can be (a
    // 13-digit barcode is not, and must not make the statement fail).
    bool isNumber = false;
    const qlonglong id = typed.trimmed().toLongLong(&isNumber);
    if (isNumber && id > 0 && id <= std::numeric_limits<qint32>::max()) {
        alternatives << QStringLiteral("F_spid = ?");
        *values << id;
    }
    return where + QStringLiteral(" AND (") + alternatives.join(QStringLiteral(" OR ")) + u')';
}

QList<CounterGoods> CounterLookup::findGoods(const QString &typed) const
{
    QVariantList values;
    // Enter at the counter runs these again and again: prepared once per connection.
    QSqlQuery &q = StatementCache::prepared(mDb, QStringLiteral("SELECT ") + kGoodsColumns + QStringLiteral(" FROM goods")
                                                     + goodsCondition(typed, &values)
                                                     + QStringLiteral(" ORDER BY F_qty DESC, F_spid"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    QList<CounterGoods> found;
    if (q.exec())
        while (q.next())
            found << readGoods(q);
    return found;
}

CounterGoods CounterLookup::goods(qint64 spid, bool *found) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT ") + kGoodsColumns + QStringLiteral(" FROM goods WHERE F_spid = ?"));
    q.addBindValue(spid);
    const bool ok = q.exec() && q.next();
    if (found)
        *found = ok;
    return ok ? readGoods(q) : CounterGoods();
}

FrontStock CounterLookup::frontStock(qint64 spid) const
{
    QSqlQuery &q = StatementCache::prepared(mDb, QStringLiteral(
                  "SELECT p.F_id, p.F_storeloc, p.F_goodsproofno, p.F_enddate, p.F_ksid, p.F_hjh, p.F_jrdate, "
                  "p.F_remark, p.F_qty, p.F_price FROM singprof p LEFT JOIN storeloc s ON p.F_storeloc = s.F_storeloc "
                  "WHERE ")
              + (mNoNegativeStock ? QStringLiteral("p.F_qty > 0") : QStringLiteral("p.F_qty <> 0"))
              + QStringLiteral(" AND s.F_loctype = '前台' AND p.F_spid = ? "
                               "ORDER BY CASE WHEN s.F_flag = 0 THEN 0 ELSE 1 END, p.F_enddate, p.F_id"));
    q.addBindValue(spid);
    FrontStock stock;
    if (!q.exec())
        return stock;
    double total = 0;
    while (q.next()) {
        FrontStockRow r;
        r.id = q.value(0).toLongLong();
        r.storeloc = q.value(1).toString().trimmed();
        r.batch = q.value(2).toString();
        r.expiry = q.value(3).toString();
        r.supplierId = q.value(4).toString();
        r.shelfNo = q.value(5).toString();
        r.entryDate = q.value(6).toString();
        r.remark = q.value(7).toString();
        r.qty = q.value(8).toDouble();
        r.price = q.value(9).toDouble();
        total += r.qty;
        stock.rows << r;
    }
    stock.total = TicketModel::round2(total);
    return stock;
}

QString CounterLookup::pickSql(const QString &typed, QVariantList *values) const
{
    return QStringLiteral("SELECT F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, F_goodsarea AS 产地, "
                          "F_goodsunit AS 单位, F_qty AS 数量, f_saleprice2 AS 零售价, F_hyj AS 会员价, "
                          "f_dbsl AS 单笔限售, f_wpack AS 静货架 FROM goods")
        + goodsCondition(typed, values) + QStringLiteral(" ORDER BY F_qty DESC");
}
