/*
 * Reads the two settlement-pane figures for a typed supplier id in one query and formats each as
 * plain money text, with "0" where there is no data.
 */
#include "stock/core/supplierpanes.h"

#include "platform/core/money.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SupplierPanes {

Figures of(const QString &supplierText, const QSqlDatabase &db)
{
    Figures f;
    f.owed = f.stock = QStringLiteral("0");
    bool whole = false;
    const qlonglong id = supplierText.trimmed().toLongLong(&whole);
    // Text that is not a whole number returns "0", "0" without querying, with status left at its
    // default.
    if (!whole)
        return f;
    // One statement: the panes follow every key in the supplier box.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT (SELECT ROUND(F_BuyMoney * 100) - ROUND(F_BuyPAYMoney * 100) - ROUND(F_BuybackMoney * 100) "
        "FROM clientinfo WHERE F_ksid = ?), "
        "(SELECT SUM(F_qty * F_price) FROM singprof WHERE F_ksid = ?)"));
    q.addBindValue(id);
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        f.status = DbResult::failure(q.lastError());
        return f;
    }
    if (!q.value(0).isNull())
        f.owed = Money::plainText(qint64(q.value(0).toDouble()));
    if (!q.value(1).isNull())
        f.stock = Money::plainText(Money::toFen(q.value(1).toDouble()));
    return f;
}

} // namespace SupplierPanes
