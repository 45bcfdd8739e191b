/*
 * Finds goods for the price adjustment sheet, tests price cells and applies a saved sheet's lines
 * to the goods' retail and member prices. apply() needs a transaction already open on db. It
 * prepares one read and one update, then reuses both for each line, reading the current prices
 * first so each Change records its old and stored prices and whether anything was written. Prices
 * are compared in fen, so texts that differ only in formatting count as the same price.
 */
#include "stock/core/priceadjustment.h"

#include "platform/core/dialect.h"
#include "platform/core/money.h"
#include "platform/core/transaction.h"
#include "refdata/core/goodssearch.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PriceAdjustment {

PickQuery goods(const QString &typed, const QSqlDatabase &db)
{
    return GoodsSearch(GoodsSearch::GoodsItems, db)
        .pick(typed.trimmed(),
              QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, F_goodstyle AS 规格, F_goodsarea AS 产地, "
                             "F_goodsunit AS 单位, F_qty AS 数量, f_saleprice2 AS 零售价, F_hyj AS 会员价"),
              QStringLiteral("F_spid"));
}

bool isPrice(const QString &text)
{
    qint64 fen = 0;
    return Money::parseFen(text, &fen) && fen >= 0;
}

namespace {

QString priceText(const QVariant &v)
{
    // A null price gives empty text; any other value is rounded to fen before it is formatted.
    return v.isNull() ? QString() : Money::plainText(Money::toFen(v.toDouble()));
}

} // namespace

DbResult apply(const QSqlDatabase &db, QList<Change> *changes)
{
    if (!Transaction::isOpen(db))
        return DbResult::failure(QStringLiteral("price adjustment outside a transaction"));
    QSqlQuery read(db);
    // The row stays locked to the commit, so the prices recorded are the ones replaced even when
    // another workstation reprices the same goods meanwhile (SQLite's write lock already is).
    read.prepare(QStringLiteral("SELECT f_saleprice2, F_hyj FROM goods WHERE F_spid = ? AND bz = 3")
                 + (Dialect(db).isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()));
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE goods SET f_saleprice2 = ?, F_hyj = ? WHERE F_spid = ?"));
    // Lines are handled in order and the first failure returns at once; the lines before it are
    // already updated inside the caller's transaction and have their fields filled.
    for (Change &c : *changes) {
        qint64 retailFen = 0, memberFen = 0;
        const bool keepMember = c.member.trimmed().isEmpty();
        if (!Money::parseFen(c.retail, &retailFen) || retailFen < 0
            || (!keepMember && (!Money::parseFen(c.member, &memberFen) || memberFen < 0)))
            return DbResult::failure(QStringLiteral("goods %1: not a price").arg(c.goodsId));
        read.addBindValue(c.goodsId);
        if (!read.exec())
            return DbResult::failure(read.lastError());
        if (!read.next())
            return DbResult::failure(QStringLiteral("goods %1: no such goods item").arg(c.goodsId));
        const QVariant oldRetail = read.value(0), oldMember = read.value(1);
        // Releases the result so that the same prepared read can run again for the next line.
        read.finish();
        // A null retail price is shown as 0, yet retailSame stays false for it, so a line for such
        // goods is written, or refused when its member cell is empty.
        c.oldRetail = priceText(oldRetail.isNull() ? QVariant(0.0) : oldRetail);
        c.oldMember = priceText(oldMember);
        // Example: a stored 9.5 and a typed "9.50" both give 950 fen, so the retail price counts
        // as unchanged.
        const bool retailSame = !oldRetail.isNull() && Money::toFen(oldRetail.toDouble()) == retailFen;
        const bool memberSame = keepMember || (!oldMember.isNull() && Money::toFen(oldMember.toDouble()) == memberFen);
        // A new retail price comes with its member price: the two are set together.
        if (keepMember && !retailSame)
            return DbResult::failure(QStringLiteral("goods %1: a new retail price without a member price").arg(c.goodsId));
        c.storedRetail = Money::plainText(retailFen);
        c.storedMember = keepMember ? c.oldMember : Money::plainText(memberFen);
        // A line with an empty member cell passes only beside an unchanged retail price; both
        // comparisons then hold, so nothing is written for it.
        c.changed = !(retailSame && memberSame);
        if (!c.changed)
            continue;
        write.addBindValue(Money::fromFen(retailFen));
        write.addBindValue(keepMember ? oldMember : QVariant(Money::fromFen(memberFen)));
        write.addBindValue(c.goodsId);
        if (!write.exec())
            return DbResult::failure(write.lastError());
        // The update must hit exactly one row; any other count fails the save.
        if (write.numRowsAffected() != 1)
            return DbResult::failure(QStringLiteral("goods %1: price not set").arg(c.goodsId));
    }
    return DbResult::success();
}

} // namespace PriceAdjustment
