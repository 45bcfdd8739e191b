/*
 * Sets up the base register form for the prescription sales register.
 */
#include "reports/pcfxs.h"

Tfmcfxs::Tfmcfxs(QWidget *parent)
    : GspRecordForm(GspRecords::Register::Prescriptions, QStringLiteral("fmcfxs"), QStringLiteral("处方销售登记表"),
                    QStringLiteral("处方药销售登记"), parent)
{
}
