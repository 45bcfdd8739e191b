/*
 * Builds the per-goods purchase summary on the shared purchase report frame. The constructor hands
 * the frame its pickers, grids, select box and buttons, and names the columns of both grids. 查询
 * reads the range and the goods id, then opens the summary through WSP_QueryBuyGoods. A click on a
 * summary row opens that goods' purchase lines over the same stored range. Edit1 can be filled in
 * two ways, by Enter (goodsSearch) or by the pick mode "spjh". Both write the id to Edit1 and the
 * name to Edit2, and both use PickSql.
 */
#include "reports/pspjh.h"
#include "ui_pspjh.h"

#include "app/dataset.h"
#include "app/goodsfield.h"
#include "app/hiddenselectbox.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "refdata/core/goodssearch.h"
#include "reports/core/purchasereports.h"


TFmspjh::TFmspjh(QWidget *parent) : PurchaseSummaryReport(parent), mUi(new Ui::TFmspjh)
{
    // setupUi has to run first, because it creates every mUi widget handed on below.
    mUi->setupUi(this);
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn4, QStringLiteral("F_spid"), false});
    summary()->setColumns({{QStringLiteral("F_spid"), QStringLiteral("商品id")},
                           {QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                           {QStringLiteral("f_Goodstyle"), QStringLiteral("规格")},
                           {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                           {QStringLiteral("F_BuyQty"), QStringLiteral("进货数量")},
                           {QStringLiteral("F_BuyMoney"), QStringLiteral("进货金额")},
                           {QStringLiteral("F_BuyBackQty"), QStringLiteral("退货数量")},
                           {QStringLiteral("F_BuyBackMoney"), QStringLiteral("退货金额")},
                           {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")}});
    lines()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("发生日期")},
                         {QStringLiteral("F_proofNo"), QStringLiteral("单据号")},
                         {QStringLiteral("F_Staff"), QStringLiteral("职员")},
                         {QStringLiteral("F_ClientName"), QStringLiteral("供应商")},
                         {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                         {QStringLiteral("F_TaxPrice"), QStringLiteral("单价")},
                         {QStringLiteral("F_TaxMoney"), QStringLiteral("金额")},
                         {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                         {QStringLiteral("F_EndDate"), QStringLiteral("有效期")}});
    // Enter in the goods field runs a goods search instead of 查询.
    EnterFocus::onEnter(mUi->Edit1, [this] { goodsSearch(); });
    connect(mUi->BitBtn3, &QPushButton::clicked, this, [this] { exportGrid(mUi->DBGrid2); });
    connect(mUi->BitBtn5, &QPushButton::clicked, this, &QDialog::close);

    // Registers pick mode "spjh" over PickSql with Edit1 as the id field; the chosen name goes to
    // Edit2. The registration is held in mGoodsPick.
    mGoodsPick = PickModes::addIdAndName(QStringLiteral("spjh"), &PickSql, mUi->Edit1,
                                               [this](const QString &name) { mUi->Edit2->setText(name); });
}

TFmspjh::~TFmspjh()
{
    delete mUi;
}

// Goods items only, counted and listed by the same condition, so a single match is always a
// goods and never a category.
void TFmspjh::goodsSearch()
{
    // The callback reads the aliases 编号 and 名称 from row 0, so those aliases in the column list
    // must stay as they are.
    GoodsField::search(GoodsSearch(GoodsSearch::GoodsItems), mUi->Edit1->text().trimmed(),
                       QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地,"
                                      " f_goodsunit AS 单位, f_simplename AS 简码"),
                       QStringLiteral("spjh"), &PickSql, this, [this](const DataSet &row) {
                           // The id is trimmed before it goes back into the field, while the name
                           // is kept as read.
                           mUi->Edit1->setText(row.value(0, QStringLiteral("编号")).toString().trimmed());
                           mUi->Edit2->setText(row.value(0, QStringLiteral("名称")).toString());
                       });
}

void TFmspjh::runQuery()
{
    // A failed range read ends 查询 before anything is opened.
    if (!readRange())
        return;
    // An empty field leaves goods at 0. Text such as "12a" makes readId prompt, and nothing is
    // queried.
    qint64 goods = 0;
    if (!readId(mUi->Edit1, &goods))
        return;
    // The last argument is 1 only while the hidden select box is both shown and ticked, otherwise
    // 0.
    openSummary(PurchaseReports::WSP_QueryBuyGoods(mFilter.start, mFilter.end, goods,
                                                   selectBox()->shownAndTicked() ? 1 : 0));
    // Hidden again, the tick kept for when it is shown next.
    selectBox()->box()->hide();
}

// The lines use the stored range mFilter, so changing the pickers after 查询 does not change them.
void TFmspjh::summaryRowClicked(int, const QVariant &id)
{
    openLines(PurchaseReports::goodsLines(mFilter.start, mFilter.end, id.toLongLong()));
}

void TFmspjh::printReport()
{
    // Previews template "spjh" with the stored range and Edit1's text as ks.
    previewSummary(QStringLiteral("spjh"), mUi->Edit1);
}
