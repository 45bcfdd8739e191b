/*
 * Summarises ticket lines per goods for a date range and filters, with takings, cost and gross
 * profit shown below. A clicked summary row opens that goods' lines. Goods can be chosen by
 * pressing Enter in Edit1, which runs goodsSearch, or through the pick mode registered under "2".
 * Both routes fill Edit1 as "[id]name" and share PickSql. Each 查询 copies the widgets into mFilter,
 * which summaryRowClicked and printReport reuse.
 */
#include "reports/psp.h"
#include "ui_psp.h"

#include "app/dataset.h"
#include "app/goodsfield.h"
#include "app/hiddenselectbox.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "platform/reportprinter.h"
#include "refdata/core/goodssearch.h"


Tfmsp::Tfmsp(QWidget *parent) : RetailSalesReport(parent), mUi(new Ui::Tfmsp)
{
    mUi->setupUi(this);
    // F_spid is the goods id column, and its value reaches summaryRowClicked as the key.
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn2, QStringLiteral("F_spid")});
    summary()->setColumns({{QStringLiteral("F_spid"), QStringLiteral("编号")},
                           {QStringLiteral("pm"), QStringLiteral("品名")},
                           {QStringLiteral("gg"), QStringLiteral("规格")},
                           {QStringLiteral("cd"), QStringLiteral("产地")},
                           {QStringLiteral("dw"), QStringLiteral("单位")},
                           {QStringLiteral("F_qty"), QStringLiteral("数量")},
                           {QStringLiteral("f_price"), QStringLiteral("售价")},
                           {QStringLiteral("F_money"), QStringLiteral("金额")},
                           {QStringLiteral("cbj"), QStringLiteral("成本价")},
                           {QStringLiteral("cbje"), QStringLiteral("成本金额")},
                           {QStringLiteral("f_kcqty"), QStringLiteral("库存")}});
    lines()->setColumns({{QStringLiteral("F_ProofNo"), QStringLiteral("单据号")},
                         {QStringLiteral("F_Date"), QStringLiteral("日期")},
                         {QStringLiteral("F_Time"), QStringLiteral("时间")},
                         {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                         {QStringLiteral("F_Price"), QStringLiteral("售价")},
                         {QStringLiteral("F_Money"), QStringLiteral("金额")},
                         {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                         {QStringLiteral("F_EndDate"), QStringLiteral("效期")},
                         {QStringLiteral("f_staff"), QStringLiteral("销售员")},
                         {QStringLiteral("F_Operator"), QStringLiteral("收款员")},
                         {QStringLiteral("F_WorkName"), QStringLiteral("班次")},
                         {QStringLiteral("F_StoreLoc"), QStringLiteral("货位")}});
    EnterFocus::onEnter(mUi->Edit1, [this] { goodsSearch(); });
    // Exports the summary grid (DBGrid1), not the lines.
    connect(mUi->BitBtn3, &QPushButton::clicked, this, [this] { exportGrid(mUi->DBGrid1); });

    // Registered under "2", the same key goodsSearch passes. The query comes from PickSql at the
    // moment of picking.
    mGoodsPick = PickModes::add(QStringLiteral("2"),
                                {[this] { return PickSql; },
                                 [this](Tfxd &xd, const QList<int> &rows) {
                                     // Only the first picked row is used, so rows must not be
                                     // empty.
                                     const int r = rows.first();
                                     // For example, id 1024 with the name "X" gives "[1024]X";
                                     // both parts are trimmed.
                                     mUi->Edit1->setText(
                                         QLatin1Char('[') + xd.value(r, QStringLiteral("编号")).toString().trimmed()
                                         + QLatin1Char(']') + xd.value(r, QStringLiteral("名称")).toString().trimmed());
                                     return PickOutcome::Done;
                                 },
                                 {}});
}

Tfmsp::~Tfmsp()
{
    delete mUi;
}

void Tfmsp::firstShown()
{
    QStringList names;
    // After a failed read the combo stays empty. Index -1 leaves no salesperson selected either
    // way.
    if (reportIfFailed(RetailSalesQueries::salespersonNames(&names), QStringLiteral("读取销售员失败"), this))
        mUi->ComboBox1->addItems(names);
    mUi->ComboBox1->setCurrentIndex(-1);
}

// Goods items only: the lines of a sale never name a category.
void Tfmsp::goodsSearch()
{
    // Both callbacks read the aliases 编号 and 名称, so renaming them here also breaks the pick
    // registration.
    GoodsField::search(GoodsSearch(GoodsSearch::GoodsItems), mUi->Edit1->text().trimmed(),
                       QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, F_goodsunit AS 单位,"
                                      " F_goodsarea AS 产地, F_qty AS 数量, f_saleprice2 AS 零售价"),
                       QStringLiteral("2"), &PickSql, this, [this](const DataSet &row) {
                           mUi->Edit1->setText(QLatin1Char('[') + row.value(0, QStringLiteral("编号")).toString()
                                               + QLatin1Char(']')
                                               + row.value(0, QStringLiteral("名称")).toString().trimmed());
                       });
}

void Tfmsp::runQuery()
{
    if (!readRange())
        return;
    // Every filter is taken as text; the goods filter is the whole "[id]name" string from Edit1.
    mFilter.salesperson = mUi->ComboBox1->currentText();
    mFilter.goods = mUi->Edit1->text();
    mFilter.supplier = mUi->Edit2->text();
    // Showing the box is enough for the flagged lines to count.
    mFilter.includeFlagged = selectBox()->shown();
    // A year holds some hundred thousand rows: the grid reads them as it scrolls.
    openSummary(RetailSalesQueries::goodsSummary(mFilter), DataSet::Fetch::AsShown);
    // Both totals are read in fen from their total columns.
    const qint64 money = summaryTotalFen(QStringLiteral("money_total_fen"));
    const qint64 cost = summaryTotalFen(QStringLiteral("cost_total_fen"));
    mUi->LabelMoney->setText(Money::text(money));
    mUi->LabelCost->setText(Money::text(cost));
    // Profit is subtracted in fen before formatting, so no rounding enters it. For example, 50000
    // − 32000 gives 18000 fen.
    mUi->LabelProfit->setText(Money::text(money - cost));
    // The box is hidden again, so flagged lines count in the next 查询 only if the box is shown
    // again.
    selectBox()->reset();
}

void Tfmsp::summaryRowClicked(int, const QVariant &id)
{
    // id is read as a 64-bit goods id, and the lines use the same mFilter as the summary.
    openLines(RetailSalesQueries::goodsLines(mFilter, id.toLongLong()));
}

void Tfmsp::printReport()
{
    ReportMarks marks;
    // RQ1 and RQ2 come from the last 查询, but YW and SP are read from the widgets at print time, so
    // any edits made since then appear on the print.
    marks.variables = {{QStringLiteral("RQ1"), mFilter.start},
                       {QStringLiteral("RQ2"), mFilter.end},
                       {QStringLiteral("YW"), mUi->ComboBox1->currentText()},
                       {QStringLiteral("SP"), mUi->Edit1->text()}};
    // With no summary data, no preview opens.
    if (const auto data = summaryReportData())
        ReportOutput::previewTemplate(QStringLiteral("spxs"), *data, marks, this);
}
