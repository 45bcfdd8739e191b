#include "reports/pysjl.h"

#include "platform/prompt.h"
#include "refdata/core/partners.h"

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
    mSupplierName->setReadOnly(true);
    auto *row = qobject_cast<QHBoxLayout *>(extraArea()->layout());
    row->addWidget(mNonDrugs);
    row->addWidget(new QLabel(QStringLiteral("客商编号  ")));
    row->addWidget(mSupplier);
    row->addWidget(mSupplierName);
    row->addStretch();
    connect(mSupplier, &QLineEdit::returnPressed, this, &Tfmysjl::supplierLookup);

    mSupplierMode = PickModes::add(QStringLiteral("ysjlks"), {[this] { return PickSql; },
                                                             [this](Tfxd &d, const QList<int> &rows) {
        if (!rows.isEmpty()) {
            mSupplier->setText(d.value(rows.first(), QStringLiteral("编号")).toString().trimmed());
            mSupplierName->setText(d.value(rows.first(), QStringLiteral("名称")).toString().trimmed());
        }
        return PickOutcome::Done;
    }, {}});
}

Tfmysjl::~Tfmysjl() = default;

void Tfmysjl::supplierLookup()
{
    const Partners::Lookup a = Partners::lookup(mSupplier->text(), Partners::Filter::Suppliers);
    if (a.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    if (a.count == 1) {
        mSupplier->setText(QString::number(a.id));
        mSupplierName->setText(a.name.trimmed());
        return;
    }
    PickSql = a.pick;
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("ysjlks");
    xd.showModal();
}

GspRecords::Filters Tfmysjl::filters() const
{
    GspRecords::Filters f = GspRecordForm::filters();
    f.supplierId = mSupplier->text();
    f.nonDrugs = mNonDrugs->isChecked();
    return f;
}

void Tfmysjl::runQuery()
{
    if (mNonDrugs->isChecked() && mTop->text().trimmed().isEmpty() && mSub->text().trimmed().isEmpty()) {
        Prompt::info(QStringLiteral("请输入类别编号（一级或二级）"), QStringLiteral("提示"), this);
        mTop->setFocus();
        return;
    }
    GspRecordForm::runQuery();
}
