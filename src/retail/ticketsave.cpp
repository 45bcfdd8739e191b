#include "retail/ticketsave.h"

#include "retail/ticketmodel.h"

bool TicketDraft::takeLines(const TicketModel &, QString *error)
{
    if (error)
        error->clear();
    return true;
}

TicketSaveResult SaveTicket(const TicketDraft &, const QString &, double, double, QSqlDatabase)
{
    return TicketSaveResult{};
}

QString TicketSaveFailedText()
{
    return QStringLiteral("警告：数据保存保存失败！！可能由商品编号或数量错误引起");
}
