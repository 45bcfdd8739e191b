/*
 * Binds the maintenance register to GspRecordForm under the object name fmyhjl.
 */
#include "reports/pyhjl.h"

Tfmyhjl::Tfmyhjl(QWidget *parent)
    : GspRecordForm(GspRecords::Register::Maintenance, QStringLiteral("fmyhjl"), QStringLiteral("药品养护记录"),
                    QStringLiteral("药品养护记录"), parent)
{
}
