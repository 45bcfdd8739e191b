#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QVariant;

// One counter ticket as the document viewer shows it: the head and its lines with the goods'
// names, every value as the text the viewer prints. A purchase document is shown in the same
// shape (PurchaseSheet), with its own title and second pane.
struct RetailTicket {
    bool found = false;
    QString title = QStringLiteral("零售单");
    QString secondLabel = QStringLiteral("会员编号"); // caption of the second head pane
    QString proofNo;
    QString date;      // f_date
    QString cardNo;    // cardno: the second head pane
    QString operatorName; // f_operator, 制单
    QString staff;     // f_staff, 业务
    QString payStyle;  // f_paystyle, 备注
    QString money;     // f_money, 金额合计
    // Per line in f_index order: F_index, F_spid, F_goodsname, f_goodstyle, F_goodsarea,
    // F_goodsunit, F_goodsproofno, F_qty, F_price, F_money, F_kcid, F_enddate, F_wpack,
    // F_department.
    QList<QStringList> lines;

    // A value as the viewer prints it: numbers as general number text ("20", "2.5").
    static QString cellText(const QVariant &v);

    // The ticket `proofNo` (trimmed); found stays false when there is none.
    static DbResult load(const QString &proofNo, RetailTicket *ticket,
                         const QSqlDatabase &db = QSqlDatabase::database());

    // Reads document `proofNo` (trimmed, bound to both statements) into `sheet`, keeping its
    // title and second label: `headSql` gives date, second pane, 制单, 业务, 备注 and 金额合计,
    // `linesSql` the 14 cells of each line.
    static DbResult loadSheet(const QString &headSql, const QString &linesSql, const QString &proofNo,
                              RetailTicket *sheet, const QSqlDatabase &db);
};
