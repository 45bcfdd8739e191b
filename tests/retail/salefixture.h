#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A small pharmacy for retail tests: a front location (the default) and a back store, one
// supplier, a member, a salesperson, and goods with stock rows made through the stock service.
namespace SaleFixture {

bool addLocations(QSqlDatabase db);
qint64 addSupplier(QSqlDatabase db, const QString &name, int flag = 0);
qint64 addGoods(QSqlDatabase db, const QString &name, double retail, double member, double lowQty = 0,
                const QString &shortCode = QString());
// A stock row at a location, with its receipt ledger row; returns its id (0 on failure).
qint64 addStock(QSqlDatabase db, qint64 goods, double qty, const QString &location = QStringLiteral("前台"),
                const QString &expiry = QStringLiteral("2027-06-30"), qint64 supplier = 0, double price = 1.0);
bool addMember(QSqlDatabase db, const QString &cardNo, const QString &name, double points, const QString &flag = "0");
bool addStaff(QSqlDatabase db, const QString &no, const QString &name);
// An audited acceptance of one goods from a supplier on a date, at a price.
bool addAcceptance(QSqlDatabase db, const QString &no, const QString &date, qint64 supplier, qint64 goods,
                   double price);
bool setParameter(QSqlDatabase db, const QString &name, const QString &value);

double scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// goods.F_qty minus the sum of the goods' stock rows, over all goods (0 when they agree).
double stockDrift(QSqlDatabase db);

} // namespace SaleFixture
