#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// A goods' newest audited acceptance line (acceptances are purchase documents of kind 1): the
// later document date wins, then the later number. Purchase returns and unaudited
// acceptances do not count.
namespace LastAcceptance {

struct Line {
    QString proofNo;
    QString date;
    qint64 supplierId = 0;
    QString supplierName; // trimmed; empty when the supplier is gone
    double price = 0;     // the line's tax price
};

// Sets *out (nullopt when the goods was never accepted); false and *error on a database failure.
bool find(const QSqlDatabase &db, qint64 goodsId, std::optional<Line> *out, QString *error = nullptr);

} // namespace LastAcceptance
