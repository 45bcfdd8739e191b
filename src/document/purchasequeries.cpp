/*
 * Builds the queries behind the buyer's purchase query windows. shapeOf maps each Kind to its head
 * and line tables, its proofs flag and extra line columns; heads, lines and locate compose their
 * SQL from that shape and from rangeCondition, binding every value in placeholder order.
 * Settlements use their own tables and columns, so lines and printRows give them dedicated
 * queries. printRows for the other kinds goes through the DocumentStore of the matching document
 * kind.
 */
#include "document/purchasequeries.h"

#include "app/core/services.h"
#include "document/acceptance.h"
#include "document/documentkind.h"
#include "document/documentstore.h"
#include "document/pricecorrection.h"
#include "document/purchaseplan.h"
#include "document/purchasereturn.h"
#include "platform/core/dialect.h"

#include "platform/core/reportdata.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PurchaseQueries {

namespace {

struct Shape {
    const char *head;
    const char *line;
    // Returns use -1, which is non-zero and so is still filtered on.
    int flag;          // proofs' f_proofflag; 0: a table of its own
    const char *extra; // line columns after the amount
};

Shape shapeOf(Kind kind)
{
    switch (kind) {
    case Kind::Plans:
        return {"buyjhsps", "buyjhspm", 0, ""};
    case Kind::Acceptances:
        return {"proofs", "proofm", 1,
                ", m.f_goodsproofno AS F_GoodsProofNo, m.f_enddate AS F_EndDate, m.f_clast AS F_Clast,"
                " m.f_dlast AS F_Dlast"};
    case Kind::Returns:
        return {"proofs", "proofm", -1, ", m.f_goodsproofno AS F_GoodsProofNo, m.f_enddate AS F_EndDate"};
    case Kind::Corrections:
        return {"proofs", "proofm", 7, ", m.f_goodsproofno AS F_GoodsProofNo, m.f_enddate AS F_EndDate"};
    case Kind::Settlements:
        return {"payproofs", "payproofm", 0, ""};
    }
    // Reached only for a Kind value outside the enumerators; it falls back to the acceptance shape
    // without extra columns.
    return {"proofs", "proofm", 1, ""};
}

const DocumentKind &documentKind(Kind kind)
{
    switch (kind) {
    case Kind::Plans:
        return PurchasePlan::kind();
    case Kind::Returns:
        return PurchaseReturn::kind();
    case Kind::Corrections:
        return PriceCorrection::kind();
    case Kind::Acceptances:
    case Kind::Settlements:
        break;
    }
    // Acceptances and settlements both end here. printRows handles settlements itself, so this
    // kind serves only acceptances.
    return Acceptance::kind();
}

// The kind's condition on head alias h: its dates, and its flag in the shared table.
QString rangeCondition(const Shape &s, QVariantList *values, const QString &from, const QString &to)
{
    // The condition always starts with " WHERE ". Values are appended in placeholder order: from,
    // to, then the flag when there is one.
    QString where = QStringLiteral(" WHERE h.F_date >= ? AND h.F_date <= ?");
    *values << from << to;
    // A flag of 0 marks a table of its own, where every row is of this kind, so no flag filter is
    // added.
    if (s.flag != 0) {
        where += QStringLiteral(" AND h.f_proofflag = ?");
        *values << s.flag;
    }
    return where;
}

PickQuery settlementLines(const QString &number, const QSqlDatabase &db)
{
    const Dialect dialect(db);
    PickQuery q;
    // je, lsje and lsce are built by the dialect's atFen from quantity × purchase price, quantity
    // × retail price, and their difference. Left joins keep a line whose goods or source document
    // is missing, with nulls in those columns.
    q.text = QStringLiteral(
        "SELECT m.F_index AS F_index, m.F_spid AS F_spid, g.F_goodsname AS F_GoodsName, g.F_goodstyle AS F_Goodstyle,"
        " g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea, m.f_jsqty AS F_jsQty, m.f_jsprice AS F_jsprice,"
        " m.F_actmoney AS F_ActMoney, m.F_money AS F_Money, m.F_czmoney AS f_czmoney,"
        " m.f_goodsproofno AS F_GoodsProofNo, m.f_enddate AS F_EndDate, s.F_date AS F_jhdate, m.F_qty AS F_Qty,"
        " m.F_price AS f_price, %1 AS je, g.f_saleprice2 AS F_SalePrice2, %2 AS lsje, %3 AS lsce"
        " FROM payproofm m LEFT JOIN goods g ON m.F_spid = g.F_spid"
        " LEFT JOIN proofs s ON m.F_sourceproofno = s.F_proofno WHERE m.f_proofno = ? ORDER BY m.F_index")
                 .arg(dialect.atFen(QStringLiteral("m.F_qty * m.F_price")),
                      dialect.atFen(QStringLiteral("m.F_qty * g.f_saleprice2")),
                      dialect.atFen(QStringLiteral("m.F_qty * g.f_saleprice2 - m.F_qty * m.F_price")));
    q.values << number.trimmed();
    return q;
}

} // namespace

QString reportKey(Kind kind)
{
    switch (kind) {
    case Kind::Plans:
        return QStringLiteral("buyjhsp");
    case Kind::Acceptances:
        return QStringLiteral("buy");
    case Kind::Returns:
        return QStringLiteral("BuyBack");
    case Kind::Corrections:
        return QStringLiteral("Buybj");
    case Kind::Settlements:
        return QStringLiteral("BuyPay");
    }
    return QString();
}

PickQuery heads(Kind kind, const QString &from, const QString &to)
{
    const Shape s = shapeOf(kind);
    // Settlement heads show F_Money instead of F_AllMoney and are ordered by date, then number;
    // the other kinds are ordered by number only.
    const bool settlements = kind == Kind::Settlements;
    PickQuery q;
    q.text = QStringLiteral("SELECT h.F_date AS F_Date, h.F_proofno AS F_ProofNo, h.F_staff AS F_Staff,"
                            " h.F_operator AS F_Operator, c.F_clientname AS F_ClientName, ")
             + (settlements ? QStringLiteral("h.F_money AS F_Money") : QStringLiteral("h.F_allmoney AS F_AllMoney"))
             + QStringLiteral(", h.F_remark AS F_Remark FROM ") + QLatin1String(s.head)
             + QStringLiteral(" h LEFT JOIN client c ON h.f_ksid = c.F_ksid") + rangeCondition(s, &q.values, from, to)
             + (settlements ? QStringLiteral(" ORDER BY h.F_date, h.F_proofno") : QStringLiteral(" ORDER BY h.F_proofno"));
    return q;
}

PickQuery lines(Kind kind, const QString &number, const QSqlDatabase &db)
{
    if (kind == Kind::Settlements)
        return settlementLines(number, db);
    const Shape s = shapeOf(kind);
    PickQuery q;
    // s.extra begins with a comma, so the kind's extra columns follow F_TaxMoney directly. Plans
    // add nothing.
    q.text = QStringLiteral("SELECT m.F_index AS F_index, m.F_spid AS F_spid, g.F_goodsname AS F_GoodsName,"
                            " g.F_goodstyle AS F_Goodstyle, g.F_goodsunit AS F_GoodsUnit, g.F_goodsarea AS F_GoodsArea,"
                            " m.F_qty AS F_Qty, m.F_taxprice AS F_Taxprice, m.F_taxmoney AS F_TaxMoney")
             + QLatin1String(s.extra) + QStringLiteral(" FROM ") + QLatin1String(s.line)
             + QStringLiteral(" m LEFT JOIN goods g ON m.F_spid = g.F_spid WHERE m.f_proofno = ? ORDER BY m.F_index");
    q.values << number.trimmed();
    return q;
}

Located locate(Kind kind, const QString &fragment, const QString &from, const QString &to, const QSqlDatabase &db)
{
    const Shape s = shapeOf(kind);
    // The LIKE pattern is bound first because its placeholder comes before the range condition's.
    QVariantList values{LikeContains(fragment.trimmed())};
    const QString sql = QStringLiteral("SELECT h.F_proofno FROM ") + QLatin1String(s.head)
                        + QStringLiteral(" h WHERE h.F_proofno ") + Dialect(db).likeCi()
                        + QStringLiteral(" ? ESCAPE '\\' AND ")
                        + rangeCondition(s, &values, from, to).mid(QStringLiteral(" WHERE ").size())
                        + QStringLiteral(" ORDER BY h.F_proofno LIMIT 2");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return readLocatedNumber(q);
}

DbResult printRows(Kind kind, const QString &number, ReportData *out, const QSqlDatabase &db)
{
    if (kind == Kind::Settlements) {
        QSqlQuery q(db);
        // The line's F_money is aliased line_F_money so it does not clash with the head's paid
        // total F_money.
        q.prepare(QStringLiteral(
            "SELECT h.F_proofno, h.F_date, h.F_staff, h.F_operator, h.F_remark, h.F_money, h.f_czje,"
            " h.f_checkdate, h.f_checkman, c.F_clientname, m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle,"
            " g.F_goodsarea, g.F_goodsunit, m.F_qty, m.F_price, m.F_money AS line_F_money, m.F_actmoney, m.F_czmoney,"
            " m.f_goodsproofno, m.f_enddate, m.f_jsqty, m.f_jsprice, m.F_sourceproofno, s.F_date AS F_jhdate"
            " FROM payproofs h LEFT JOIN payproofm m ON h.F_proofno = m.f_proofno"
            " LEFT JOIN client c ON h.f_ksid = c.F_ksid LEFT JOIN goods g ON m.F_spid = g.F_spid"
            " LEFT JOIN proofs s ON m.F_sourceproofno = s.F_proofno WHERE h.F_proofno = ? ORDER BY m.F_index"));
        q.addBindValue(number.trimmed());
        if (!q.exec())
            return DbResult::failure(q.lastError());
        *out = ReportData::fromQuery(q);
        return DbResult::success();
    }
    return DocumentStore(documentKind(kind), db).reportData(number.trimmed(), out);
}

} // namespace PurchaseQueries
