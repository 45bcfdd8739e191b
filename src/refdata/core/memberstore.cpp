#include "refdata/core/memberstore.h"

#include <QSqlQuery>

MemberStore::MemberStore(QSqlDatabase db) : mDb(std::move(db))
{
}

PickQuery MemberStore::list(const QString &categoryCode)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT cardno, name, phone, address, sj, bh, xfje, userflag, health, medrequ, cardpno FROM hyzl");
    if (!categoryCode.isEmpty()) {
        q.text += QStringLiteral(" WHERE cardpno = ?");
        q.values << categoryCode;
    }
    q.text += QStringLiteral(" ORDER BY cardno");
    return q;
}

PickQuery MemberStore::tickets(const QString &cardNo)
{
    return {QStringLiteral("SELECT F_proofNo, F_Date, F_Time, F_Staff, F_Operator, F_Money, F_Profit, F_PayStyle "
                           "FROM lsproofs WHERE cardno = ? ORDER BY f_date, F_proofNo"),
            {cardNo.trimmed()}};
}

DbResult MemberStore::remove(const QString &cardNo)
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM hyzl WHERE cardno = ?"));
    q.addBindValue(cardNo);
    if (!q.exec())
        return DbResult::failure(q.lastError());
    return DbResult::success();
}
