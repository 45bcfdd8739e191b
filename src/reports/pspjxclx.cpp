/*
 * Shows, in a tool window, the document lines behind one goods' row of the purchase-sales-stock
 * summary. The caller constructs it, calls load with the range and the goods id, and then runs it.
 * load opens WSP_vbkBuylsStorelx into mQuery, which is attached to the grid. A double-click passes
 * the row's f_proofno to RetailTicketView, and RzBitBtn1 exports the grid to Excel. mQuery is
 * parented to the dialog, while mUi is deleted in the destructor.
 */
#include "reports/pspjxclx.h"
#include "ui_pspjxclx.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/dbfailure.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/retailticketview.h"

Tfmspjxclx::Tfmspjxclx(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmspjxclx), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    setWindowFlag(Qt::Tool);
    mQuery->setColumns({{QStringLiteral("F_date"), QStringLiteral("日期")},
                        {QStringLiteral("f_proofno"), QStringLiteral("单据编号")},
                        {QStringLiteral("F_spid"), QStringLiteral("编号")},
                        {QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                        {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                        {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                        {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")},
                        {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                        {QStringLiteral("f_price"), QStringLiteral("单价")},
                        {QStringLiteral("F_Money"), QStringLiteral("金额")},
                        {QStringLiteral("f_ksid"), QStringLiteral("客商编号")},
                        {QStringLiteral("f_operator"), QStringLiteral("制单")},
                        {QStringLiteral("f_staff"), QStringLiteral("业务员")},
                        {QStringLiteral("F_ClientName"), QStringLiteral("客商名称")}});
    mQuery->attach(mUi->RzDBGrid1);
    connect(mUi->RzDBGrid1, &QTableView::doubleClicked, this, &Tfmspjxclx::documentDoubleClicked);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmspjxclx::RzBitBtn1Click);
}

Tfmspjxclx::~Tfmspjxclx()
{
    delete mUi;
}

void Tfmspjxclx::load(const QString &start, const QString &end, qint64 goods)
{
    const PickQuery q = PurchaseSalesStock::WSP_vbkBuylsStorelx(start, end, goods);
    const bool ok = mQuery->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mQuery->lastError()), QStringLiteral("查询失败"), this);
    // Export is enabled only after a successful open that returned at least one row. A failed or
    // empty result leaves it disabled.
    mUi->RzBitBtn1->setEnabled(ok && mQuery->rowCount() > 0);
}

void Tfmspjxclx::documentDoubleClicked()
{
    // Without an open query or a current cell there is no proof number to read.
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    if (!mQuery->isOpen() || !current.isValid())
        return;
    RetailTicketView::showDocument(mQuery->value(current.row(), QStringLiteral("f_proofno")).toString(), this);
}

void Tfmspjxclx::RzBitBtn1Click()
{
    // An empty name means the user cancelled, so nothing is written.
    const QString file = AskExportFileName(this);
    if (!file.isEmpty())
        ExportGridToExcel(mUi->RzDBGrid1, file);
}
