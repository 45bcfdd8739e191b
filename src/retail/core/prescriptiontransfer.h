#pragma once

#include "platform/core/dbresult.h"
#include "retail/core/counterticket.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Turns a herbal prescription into a counter ticket for a number of doses. Each goods' quantity
// for all doses is spread over its stock rows; the counter's lines carry each piece's share of
// one dose (the counter's save multiplies by the doses again).
namespace PrescriptionTransfer {

struct Request {
    QString prescriptionNo;
    int doses = 1;
    QString cardNo, memberName;
    double memberBalance = 0;
    bool memberPrices = false; // a member was found: member prices apply
    QString doctor;
    qint64 doctorFeeFen = 0;
    qint64 processingFeeFen = 0;
    QString source, patient;
};

struct Result {
    DbResult status;
    // One badLineText() per line whose quantity is 0 or less; nothing is transferred.
    QStringList badLines;
    // One "<id>库存数量不足" per goods the stock cannot give for all doses; the transfer is
    // refused (with refusedText()) when there is any.
    QStringList shortages;
    CounterTicket ticket;
    bool ok() const { return status.ok && badLines.isEmpty() && shortages.isEmpty(); }
};

// Reads the prescription's lines and stock; writes nothing.
Result build(const Request &request, const QSqlDatabase &db = QSqlDatabase::database());

QString refusedText(); // "有付数库存不足的商品，不能转入零售单"
QString badLineText(qint64 goodsId); // "<id>的处方数量必须大于0"

} // namespace PrescriptionTransfer
