/*
 * Adds a supplier filter and the purchase-sales-stock query to the generic GSP report window. The
 * constructor sets the titles and report key, adds a supplier id and name row, and names
 * ADOQuery1's columns. 查询 turns the goods field RzEdit1 and the supplier field into ids, with 0
 * for empty, and opens WSP_vbkBuylsStore over StartDateText and EndDateText. A double-click on a
 * row opens Tfmspjxclx modally for that row's F_spid. The supplier field is filled either by Enter
 * (a PartnerField search) or by pick mode "jxcks", and both use PickSql.
 */
#include "reports/pspjxc.h"

#include "app/dataset.h"
#include "app/partnerfield.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/stockwindows.h"
#include "reports/core/purchasereports.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/pspjxclx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

Tfmspjxc::Tfmspjxc(QWidget *parent) : Tfmgspmb(parent), mSupplier(new QLineEdit), mSupplierName(new QLineEdit)
{
    setObjectName(QStringLiteral("fmspjxc"));
    setWindowTitle(QStringLiteral("商品进销存汇总"));
    RzLabel1()->setText(QStringLiteral("商品进销存汇总"));
    ReportKey = QStringLiteral("jxc");
    outputsFollowQuery();

    mSupplier->setObjectName(QStringLiteral("RzEdit3"));
    mSupplier->setMaximumWidth(90);
    mSupplierName->setObjectName(QStringLiteral("RzEdit4"));
    // Read-only, because only the lookup and the pick fill the name.
    mSupplierName->setReadOnly(true);
    // The extra area's layout is taken as a horizontal row. The trailing stretch keeps the label
    // and fields packed at the left.
    auto *row = qobject_cast<QHBoxLayout *>(extraArea()->layout());
    row->addWidget(new QLabel(QStringLiteral("供应商：")));
    row->addWidget(mSupplier);
    row->addWidget(mSupplierName);
    row->addStretch();
    connect(mSupplier, &QLineEdit::returnPressed, this, &Tfmspjxc::supplierLookup);

    ADOQuery1()->setColumns({{QStringLiteral("F_spid"), QStringLiteral("商品编号")},
                             {QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                             {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                             {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                             {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")},
                             {QStringLiteral("F_BuyQty"), QStringLiteral("进货数量")},
                             {QStringLiteral("F_BuyMoney"), QStringLiteral("进货金额")},
                             {QStringLiteral("F_BuyBackQty"), QStringLiteral("退货数量")},
                             {QStringLiteral("F_BuyBackMoney"), QStringLiteral("进退金额")},
                             {QStringLiteral("F_lsQty"), QStringLiteral("销售数量")},
                             {QStringLiteral("f_lsmoney"), QStringLiteral("销售金额")},
                             {QStringLiteral("F_EndQty"), QStringLiteral("库存数量")},
                             {QStringLiteral("F_EndMoney"), QStringLiteral("库存金额")}});
    connect(RzDBGrid1(), &QTableView::doubleClicked, this, &Tfmspjxc::rowDoubleClicked);

    // The pick takes the supplier id (trimmed 编号) and name (名称) from the first chosen row.
    mSupplierMode = PickModes::add(QStringLiteral("jxcks"), {[this] { return PickSql; },
                                                            [this](Tfxd &d, const QList<int> &rows) {
        mSupplier->setText(d.value(rows.first(), QStringLiteral("编号")).toString().trimmed());
        mSupplierName->setText(d.value(rows.first(), QStringLiteral("名称")).toString());
        return PickOutcome::Done;
    }, {}});
}

Tfmspjxc::~Tfmspjxc() = default;

// Centring happens on the first show only; mCentred leaves later shows where the user moved the
// window.
void Tfmspjxc::showEvent(QShowEvent *event)
{
    Tfmgspmb::showEvent(event);
    if (mCentred)
        return;
    mCentred = true;
    StockWindows::centreOnParentWindow(this);
}

void Tfmspjxc::supplierLookup()
{
    PartnerField::search(mSupplier, [this](const QString &name) { mSupplierName->setText(name); },
                         Partners::Filter::Suppliers, Partners::Columns::Short, QStringLiteral("jxcks"), &PickSql, this);
}

void Tfmspjxc::runQuery()
{
    // Index 0 holds the goods id and index 1 the supplier id. For example, "" and "15" give 0 and
    // 15, while "abc" is rejected by wholeNumber.
    std::optional<qint64> ids[2];
    const QLineEdit *fields[2] = {RzEdit1(), mSupplier};
    for (int i = 0; i < 2; ++i) {
        const QString text = fields[i]->text().trimmed();
        ids[i] = text.isEmpty() ? std::optional<qint64>(0) : PurchaseReports::wholeNumber(text);
        if (!ids[i]) {
            // Closing empties the grid so that the previous result does not stand for a filter
            // that matched nothing.
            ADOQuery1()->close();
            Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
            return;
        }
    }
    // The goods id comes before the supplier id, matching the order of the fields above.
    const PickQuery q = PurchaseSalesStock::WSP_vbkBuylsStore(StartDateText, EndDateText, *ids[0], *ids[1]);
    const bool ok = ADOQuery1()->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(ADOQuery1()->lastError()), QStringLiteral("查询失败"),
                   this);
}

// Returns silently when the query is closed, there is no current cell, or the row's F_spid is not
// a whole number.
void Tfmspjxc::rowDoubleClicked()
{
    const QModelIndex current = RzDBGrid1()->currentIndex();
    if (!ADOQuery1()->isOpen() || !current.isValid())
        return;
    const QVariant id = ADOQuery1()->value(current.row(), QStringLiteral("F_spid"));
    bool whole = false;
    const qint64 goods = id.toString().trimmed().toLongLong(&whole);
    if (!whole)
        return;
    // The dialog is built on the stack with this as parent and gets the same date texts as the
    // summary. Modal::exec blocks until it closes.
    Tfmspjxclx documents(this);
    documents.load(StartDateText, EndDateText, goods);
    StockWindows::centreOnParentWindow(&documents);
    Modal::exec(&documents);
}
