/*
 * Configures the shared purchase query window as the settlement query. setup fills a
 * PurchaseQueryWindow::Setup with the form's object name, caption, the Settlements query kind, an
 * amount caption and the line grid's columns, each given as field, header and width. It then names
 * the amount field and turns on export of lines. The constructor hands this setup to
 * PurchaseQueryWindow.
 */
#include "stock/jsdcx.h"

namespace {

PurchaseQueryWindow::Setup setup()
{
    // Columns appear in the listed order. F_jsQty and F_Qty both carry the header 数量, so on screen
    // only their position tells them apart.
    PurchaseQueryWindow::Setup s{QStringLiteral("jsdcxfm"), QStringLiteral("结算单查询"),
                                 PurchaseQueries::Kind::Settlements, QStringLiteral("付款金额"),
                                 {{QStringLiteral("F_index"), QStringLiteral("序号"), 40},
                                  {QStringLiteral("F_spid"), QStringLiteral("商品编号"), 70},
                                  {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 140},
                                  {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
                                  {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 50},
                                  {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 100},
                                  {QStringLiteral("F_jsQty"), QStringLiteral("数量"), 60},
                                  {QStringLiteral("F_jsprice"), QStringLiteral("单价"), 60},
                                  {QStringLiteral("F_ActMoney"), QStringLiteral("应付金额"), 70},
                                  {QStringLiteral("F_Money"), QStringLiteral("付款金额"), 70},
                                  {QStringLiteral("f_czmoney"), QStringLiteral("冲账金额"), 70},
                                  {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                                  {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80},
                                  {QStringLiteral("F_jhdate"), QStringLiteral("进货日期"), 80},
                                  {QStringLiteral("F_Qty"), QStringLiteral("数量"), 60},
                                  {QStringLiteral("f_price"), QStringLiteral("进价"), 60},
                                  {QStringLiteral("je"), QStringLiteral("金额"), 70},
                                  {QStringLiteral("F_SalePrice2"), QStringLiteral("零售价"), 60},
                                  {QStringLiteral("lsje"), QStringLiteral("零售金额"), 70},
                                  {QStringLiteral("lsce"), QStringLiteral("差额"), 70}}};
    // F_Money is the column headed 付款金额, matching the amount caption given above.
    s.amountField = QStringLiteral("F_Money");
    s.exportsLines = true;
    return s;
}

} // namespace

Tjsdcxfm::Tjsdcxfm(QWidget *parent) : PurchaseQueryWindow(setup(), parent)
{
}
