/*
 * Sets up the purchase register and adds its two-level category filter boxes, which a trailing
 * stretch keeps packed to the left.
 */
#include "reports/pgjjl.h"

#include <QHBoxLayout>

Tfmgjjl::Tfmgjjl(QWidget *parent)
    : GspRecordForm(GspRecords::Register::Purchases, QStringLiteral("fmgjjl"), QStringLiteral("药品购进记录"),
                    QStringLiteral("药品购进记录"), parent)
{
    addCategoryGroup(QStringLiteral("一级："), QStringLiteral("二级："));
    qobject_cast<QHBoxLayout *>(extraArea()->layout())->addStretch();
}
