/*
 * Sets up the stock balance browser. The master grid lists goods in stock, and the detailQuery
 * hook gives the detail grid the non-empty stock rows of the master row's f_spid. The goodsChosen
 * hook moves the master grid to the goods a locate finds by scanning the open rows. Both hooks go
 * to setUpBrowser before the column titles are set, and the master query is opened last.
 */
#include "reports/pkcyeb.h"
#include "ui_pkcyeb.h"

#include "app/dataset.h"
#include "reports/core/stockbrowser.h"

Tfmkcyeb::Tfmkcyeb(QWidget *parent) : StockBrowserWindow(parent), mUi(new Ui::Tfmkcyeb)
{
    mUi->setupUi(this);
    Hooks hooks;
    // A goods without stock is not listed: the grid then stays where it was.
    hooks.goodsChosen = [this](qint64 goodsId) {
        // A linear scan compares each row's f_spid with the id; the first match wins and the hook
        // returns.
        for (int r = 0; r < master()->rowCount(); ++r)
            if (master()->value(r, QStringLiteral("f_spid")).toLongLong() == goodsId) {
                // Column 0 only serves to make a valid index for that row.
                masterGrid()->setCurrentIndex(master()->model()->index(r, 0));
                return;
            }
    };
    hooks.detailQuery = [this](int row) {
        // The row is the master grid's; its f_spid is read as a 64-bit id and bound into the
        // stock-row statement.
        return StockBrowser::stockRows(master()->value(row, QStringLiteral("f_spid")).toLongLong());
    };
    setUpBrowser({mUi->RzEdit3, mUi->RzEdit4, mUi->RzEdit1, mUi->RzEdit2, mUi->RzEdit5}, mUi->RzDBGrid1,
                 mUi->RzDBGrid2, QStringLiteral("kcyeb"), hooks);
    master()->setColumns({{QStringLiteral("f_spid"), QStringLiteral("商品id")},
                          {QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                          {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                          {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                          {QStringLiteral("F_SimpleName"), QStringLiteral("简码")},
                          {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")},
                          {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                          {QStringLiteral("F_FileNo"), QStringLiteral("批准文号")},
                          {QStringLiteral("F_SalePrice2"), QStringLiteral("零售价")},
                          {QStringLiteral("f_hyj"), QStringLiteral("会员价")}});
    detail()->setColumns({{QStringLiteral("F_id"), QStringLiteral("库存id")},
                          {QStringLiteral("F_JRdate"), QStringLiteral("日库日期")},
                          {QStringLiteral("F_StoreLoc"), QStringLiteral("货位")},
                          {QStringLiteral("F_qty"), QStringLiteral("库存数量")},
                          {QStringLiteral("F_Price"), QStringLiteral("库存单价")},
                          {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                          {QStringLiteral("F_EndDate"), QStringLiteral("有效期")},
                          {QStringLiteral("f_hjh"), QStringLiteral("货架号")},
                          {QStringLiteral("F_ksid"), QStringLiteral("客商id")},
                          {QStringLiteral("f_proofno"), QStringLiteral("进货单据")},
                          {QStringLiteral("f_remark"), QStringLiteral("备注")}});
    openMaster(StockBrowser::goodsInStock());
}

Tfmkcyeb::~Tfmkcyeb()
{
    delete mUi;
}
