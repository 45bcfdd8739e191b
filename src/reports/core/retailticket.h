#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One counter ticket as the document viewer shows it: the head and its lines with the goods'
// names, every value as the text the viewer prints.
struct RetailTicket {
    bool found = false;
    QString proofNo;
    QString date;      // f_date
    QString cardNo;    // cardno
    QString operatorName; // f_operator, 制单
    QString staff;     // f_staff, 业务
    QString payStyle;  // f_paystyle, 备注
    QString money;     // f_money, 金额合计
    // Per line in f_index order: F_index, F_spid, F_goodsname, f_goodstyle, F_goodsarea,
    // F_goodsunit, F_goodsproofno, F_qty, F_price, F_money, F_kcid, F_enddate, F_wpack,
    // F_department.
    QList<QStringList> lines;

    // The ticket `proofNo` (trimmed); found stays false when there is none.
    static DbResult load(const QString &proofNo, RetailTicket *ticket,
                         const QSqlDatabase &db = QSqlDatabase::database());
};
