/*
 * Adds three filters to GspRecordForm for the acceptance register: a category group, a non-drugs
 * box, and a supplier id with a lookup under pick mode "ysjlks". filters extends the base filters
 * with the supplier text and the state of the box. runQuery requires a category before it hands
 * over to the base query when the box is ticked.
 */
#include "reports/pysjl.h"

#include "platform/prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

Tfmysjl::Tfmysjl(QWidget *parent)
    : GspRecordForm(GspRecords::Register::Acceptances, QStringLiteral("fmysjl"), QStringLiteral("验收记录"),
                    QStringLiteral("药品（商品）验收记录"), parent),
      mNonDrugs(new QCheckBox(QStringLiteral("非药品"))), mSupplier(new QLineEdit), mSupplierName(new QLineEdit)
{
    addCategoryGroup(QStringLiteral("一级 "), QStringLiteral("二级"));
    mNonDrugs->setObjectName(QStringLiteral("RzCheckBox1"));
    mSupplier->setObjectName(QStringLiteral("RzEdit3"));
    mSupplier->setMaximumWidth(90);
    mSupplierName->setObjectName(QStringLiteral("RzEdit4"));
    auto *row = qobject_cast<QHBoxLayout *>(extraArea()->layout());
    row->addWidget(mNonDrugs);
    row->addWidget(new QLabel(QStringLiteral("客商编号  ")));
    row->addWidget(mSupplier);
    row->addWidget(mSupplierName);
    row->addStretch();
    mSupplierMode = addSupplierLookup(mSupplier, mSupplierName, QStringLiteral("ysjlks"));
}

Tfmysjl::~Tfmysjl() = default;

GspRecords::Filters Tfmysjl::filters() const
{
    GspRecords::Filters f = GspRecordForm::filters();
    // The supplier id is passed on as the raw text of the field.
    f.supplierId = mSupplier->text();
    f.nonDrugs = mNonDrugs->isChecked();
    return f;
}

void Tfmysjl::runQuery()
{
    // Example: with the box ticked and both category fields empty, the user is prompted and focus
    // goes to the first-level field. If either field is filled, the base query runs.
    if (mNonDrugs->isChecked() && mTop->text().trimmed().isEmpty() && mSub->text().trimmed().isEmpty()) {
        Prompt::info(QStringLiteral("请输入类别编号（一级或二级）"), QStringLiteral("提示"), this);
        mTop->setFocus();
        return;
    }
    GspRecordForm::runQuery();
}
