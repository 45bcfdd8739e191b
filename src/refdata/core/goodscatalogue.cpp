/*
 * Builds the two-level goods category tree with two reads: every top category, then every
 * sub-category. Each sub-category is then filed under each top category whose first two code
 * characters begin its code.
 */
#include "refdata/core/goodscatalogue.h"


#include <QSqlError>
#include <QSqlQuery>

namespace GoodsCatalogue {

QList<Category> categoryTree(const QSqlDatabase &db)
{
    QList<Category> tops;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT F_goodsno, F_goodsname FROM goods WHERE bz = 1 ORDER BY F_spid"))) {
        qWarning("goods categories: %s", qPrintable(q.lastError().text()));
        return tops;
    }
    while (q.next())
        tops.append(Category{q.value(0).toString(), q.value(1).toString(), {}});
    // One read for every sub-category instead of one per top category.
    if (!q.exec(QStringLiteral("SELECT F_goodsno, F_goodsname FROM goods WHERE bz = 2 ORDER BY F_spid"))) {
        qWarning("goods sub-categories: %s", qPrintable(q.lastError().text()));
        // When the second read fails, the top categories are still returned, each without
        // children.
        return tops;
    }
    QList<Category> subs;
    while (q.next())
        subs.append(Category{q.value(0).toString(), q.value(1).toString(), {}});
    // Matching is by prefix only: for top code "0100" the prefix is "01", so sub-categories "0103"
    // and "01A" both join it.
    for (Category &top : tops) {
        const QString prefix = top.code.left(2);
        for (const Category &sub : std::as_const(subs))
            if (sub.code.startsWith(prefix))
                top.children.append(sub);
    }
    return tops;
}

} // namespace GoodsCatalogue
