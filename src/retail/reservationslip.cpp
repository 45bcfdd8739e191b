/*
 * Reads a reservation's print rows and shows them in the global print dialog fmdy with the lsyd
 * templates; a failed read is reported and stops there.
 */
#include "retail/reservationslip.h"

#include "app/pdy.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "retail/core/reservation.h"

void PrintReservationSlip(const QString &number, QWidget *owner)
{
    ReportData rows;
    if (!reportIfFailed(Reservation::printRows(number, &rows), QStringLiteral("读取预订单失败"), owner))
        return;
    fmdy = new Tfmdy(owner);
    fmdy->LoadTemplates(QStringLiteral("lsyd"));
    fmdy->bindDataSet(rows);
    Modal::exec(fmdy);
}
