/*
 * Builds the goods flow browser on StockBrowserWindow from two hooks and the column names. When a
 * goods is chosen, the master grid opens every stock row of that goods. For a master row, the
 * detail grid opens the ledger of that row's F_id. setUpBrowser takes seven edit fields, both
 * grids, the pick mode name "splxsp" and the hooks. All query logic sits in StockBrowser; this
 * file only wires it to the widgets.
 */
#include "reports/psplx.h"
#include "ui_psplx.h"

#include "app/dataset.h"
#include "reports/core/stockbrowser.h"

Tfmsplx::Tfmsplx(QWidget *parent) : StockBrowserWindow(parent), mUi(new Ui::Tfmsplx)
{
    mUi->setupUi(this);
    // Both hooks are filled before setUpBrowser receives them.
    Hooks hooks;
    hooks.goodsChosen = [this](qint64 goodsId) {
        openMaster(StockBrowser::allStockRows(goodsId));
    };
    hooks.detailQuery = [this](int row) {
        // The master row's F_id, labelled 库存id, is the key of the ledger, so that column must stay
        // in the master list.
        return StockBrowser::ledger(master()->value(row, QStringLiteral("F_id")).toLongLong());
    };
    setUpBrowser({mUi->RzEdit3, mUi->RzEdit4, mUi->RzEdit1, mUi->RzEdit2, mUi->RzEdit5, mUi->RzEdit6, mUi->RzEdit7},
                 mUi->RzDBGrid1, mUi->RzDBGrid2, QStringLiteral("splxsp"), hooks);
    // The master grid holds one line per stock row of the chosen goods.
    master()->setColumns({{QStringLiteral("F_id"), QStringLiteral("库存id")},
                          {QStringLiteral("F_spid"), QStringLiteral("商品id")},
                          {QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                          {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                          {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                          {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")},
                          {QStringLiteral("F_JRdate"), QStringLiteral("入库日期")},
                          {QStringLiteral("F_StoreLoc"), QStringLiteral("货位")},
                          {QStringLiteral("F_qty"), QStringLiteral("数量")},
                          {QStringLiteral("F_Price"), QStringLiteral("单价")},
                          {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                          {QStringLiteral("F_mjph"), QStringLiteral("灭菌批号")},
                          {QStringLiteral("F_EndDate"), QStringLiteral("有效期")},
                          {QStringLiteral("F_ksid"), QStringLiteral("客商id")},
                          {QStringLiteral("f_proofno"), QStringLiteral("进货单号")},
                          {QStringLiteral("f_hjh"), QStringLiteral("货架")},
                          {QStringLiteral("f_remark"), QStringLiteral("备注")}});
    // The ledger lines of one stock row. F_IOStyle shows the movement's flag, and F_kcid carries
    // the same 库存id label as the master's F_id.
    detail()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("日期")},
                          {QStringLiteral("F_ProofNo"), QStringLiteral("单据号")},
                          {QStringLiteral("F_StoreLoc"), QStringLiteral("货位")},
                          {QStringLiteral("F_qty"), QStringLiteral("发生数量")},
                          {QStringLiteral("sl"), QStringLiteral("单价")},
                          {QStringLiteral("F_money"), QStringLiteral("金额")},
                          {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                          {QStringLiteral("f_enddate"), QStringLiteral("有效期")},
                          {QStringLiteral("F_IOStyle"), QStringLiteral("标志")},
                          {QStringLiteral("F_kcid"), QStringLiteral("库存id")},
                          {QStringLiteral("F_ksid"), QStringLiteral("客商id")},
                          {QStringLiteral("F_clientname"), QStringLiteral("客商名称")}});
}

Tfmsplx::~Tfmsplx()
{
    // mUi is owned by hand, while the grids' data sets belong to the base.
    delete mUi;
}
