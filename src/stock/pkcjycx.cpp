#include "stock/pkcjycx.h"

#include "app/core/services.h"
#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "stock/core/stockwatch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

QPointer<Tfmkcjycx> fmkcjycx;

Tfmkcjycx::Tfmkcjycx(QWidget *parent)
    : Tfmgspmb(parent), mSupplier(new QLineEdit), mSupplierName(new QLineEdit), mDays(new QSpinBox)
{
    setObjectName(QStringLiteral("fmkcjycx"));
    setWindowTitle(QStringLiteral("fmkcjycx"));
    fmkcjycx = this;
    RzLabel1()->setText(QStringLiteral("库存商品积压查询"));
    // Both dates are today and play no part in the query.
    RzDateTimePicker1()->setEnabled(false);
    RzDateTimePicker2()->setEnabled(false);
    outputsFollowQuery();

    mSupplier->setObjectName(QStringLiteral("RzEdit3"));
    mSupplier->setMaximumWidth(90);
    mSupplierName->setObjectName(QStringLiteral("RzEdit4"));
    mDays->setObjectName(QStringLiteral("RzNumericEdit1"));
    mDays->setRange(0, 36500);
    mDays->setValue(90);
    auto *row = qobject_cast<QHBoxLayout *>(extraArea()->layout());
    row->addWidget(new QLabel(QStringLiteral("客商编号  ")));
    row->addWidget(mSupplier);
    row->addWidget(mSupplierName);
    row->addWidget(new QLabel(QStringLiteral("积压天数  ")));
    row->addWidget(mDays);
    row->addStretch();
    // An id counts only with the name its lookup filled.
    connect(mSupplier, &QLineEdit::textEdited, mSupplierName, &QLineEdit::clear);

    ADOQuery1()->setColumns({{QStringLiteral("F_StoreLoc"), QStringLiteral("货位"), 60},
                             {QStringLiteral("F_spid"), QStringLiteral("编号"), 60},
                             {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 140},
                             {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 90},
                             {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 40},
                             {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 110},
                             {QStringLiteral("F_qty"), QStringLiteral("库存"), 60},
                             {QStringLiteral("F_Qty_1"), QStringLiteral("进货"), 60},
                             {QStringLiteral("XL"), QStringLiteral("销量"), 60},
                             {QStringLiteral("F_Price"), QStringLiteral("进价"), 60},
                             {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 90},
                             {QStringLiteral("F_EndDate"), QStringLiteral("效期"), 80},
                             {QStringLiteral("F_JRdate"), QStringLiteral("入库日期"), 80},
                             {QStringLiteral("F_ClientName"), QStringLiteral("供应商"), 140}});

    mSupplierMode = addSupplierLookup(mSupplier, mSupplierName, QStringLiteral("kcjyks"));
}

Tfmkcjycx::~Tfmkcjycx() = default;

void Tfmkcjycx::runQuery()
{
    // The cutoff is computed once from the server's date and compared as text.
    const QString cutoff = SlowMovers::cutoffDate(ServerDateText(), mDays->value());
    const PickQuery q = SlowMovers::query(cutoff, RzEdit1()->text(), mSupplier->text());
    // Over a long period this lists most of the stock; the grid reads rows as it scrolls to
    // them, and sorting, filtering, export and print read the rest first.
    if (!ADOQuery1()->open(q.text, q.values, QSqlDatabase::database(), DataSet::Fetch::AsShown))
        reportIfFailed(DbResult::failure(ADOQuery1()->lastError()), QStringLiteral("查询积压商品失败"), this);
}
