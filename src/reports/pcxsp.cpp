/*
 * Shows the promotion-goods sales query: one summary row per goods with quantity, takings and
 * cost, and under it the ticket lines of the clicked row. runQuery reads the range and the filter
 * boxes into mFilter, opens the summary and fills the three total labels from it. A row click uses
 * that stored mFilter, so its lines follow the last query rather than what the boxes hold now. The
 * print takes its dates from mFilter but its salesperson and flag marks from the boxes at print
 * time.
 */
#include "reports/pcxsp.h"
#include "ui_pcxsp.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/reportprinter.h"

Tfmcxsp::Tfmcxsp(QWidget *parent) : RetailSalesReport(parent), mUi(new Ui::Tfmcxsp)
{
    mUi->setupUi(this);
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn2, QStringLiteral("F_spid")});
    summary()->setColumns({{QStringLiteral("spbz"), QStringLiteral("促销标志")},
                           {QStringLiteral("F_spid"), QStringLiteral("编号")},
                           {QStringLiteral("F_GoodsName"), QStringLiteral("商品名称")},
                           {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                           {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                           {QStringLiteral("xssl"), QStringLiteral("数量")},
                           {QStringLiteral("xsje"), QStringLiteral("销售金额")},
                           {QStringLiteral("cd"), QStringLiteral("产地")}});
    lines()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("销售日期")},
                         {QStringLiteral("F_Time"), QStringLiteral("时间")},
                         {QStringLiteral("F_Operator"), QStringLiteral("收款员")},
                         {QStringLiteral("F_Staff"), QStringLiteral("销售员")},
                         {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                         {QStringLiteral("F_Money"), QStringLiteral("金额")},
                         {QStringLiteral("F_Price"), QStringLiteral("售价")},
                         {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                         {QStringLiteral("F_ProofNo"), QStringLiteral("单据号")}});
    connect(mUi->BitBtn3, &QPushButton::clicked, this, [this] { exportGrid(mUi->DBGrid1); });
    connect(mUi->BitBtn4, &QPushButton::clicked, this, [this] { exportGrid(mUi->DBGrid2); });
    connect(mUi->BitBtn5, &QPushButton::clicked, this, &QDialog::close);
}

Tfmcxsp::~Tfmcxsp()
{
    delete mUi;
}

void Tfmcxsp::firstShown()
{
    QStringList staff, users;
    if (reportIfFailed(RetailSalesQueries::salespersonNames(&staff), QStringLiteral("读取销售员失败"), this))
        mUi->ComboBox1->addItems(staff);
    if (reportIfFailed(RetailSalesQueries::userNames(&users), QStringLiteral("读取用户失败"), this))
        mUi->ComboBox2->addItems(users);
    // Index -1 leaves both boxes with nothing chosen and their text empty until the user picks a
    // name.
    mUi->ComboBox1->setCurrentIndex(-1);
    mUi->ComboBox2->setCurrentIndex(-1);
}

void Tfmcxsp::runQuery()
{
    if (!readRange())
        return;
    mFilter.salesperson = mUi->ComboBox1->currentText();
    mFilter.cashier = mUi->ComboBox2->currentText();
    mFilter.flagPrefix = mUi->Edit1->text();
    // The select box's state counts for this one query only: it is reset once the summary is open.
    mFilter.includeFlagged = selectBox()->shown();
    openSummary(RetailSalesQueries::promotionSummary(mFilter));
    // The labels are filled from the summary just opened, so they always match its rows.
    mUi->LabelQty->setText(Money::text(summaryFen(QStringLiteral("xssl"))));
    mUi->LabelMoney->setText(Money::text(summaryFen(QStringLiteral("xsje"))));
    mUi->LabelCost->setText(Money::text(summaryFen(QStringLiteral("cbje"))));
    selectBox()->reset();
}

// The lines follow the last 查询's filter; with a flag prefix every goods of the prefix.
void Tfmcxsp::summaryRowClicked(int, const QVariant &id)
{
    // The key is the clicked row's value of F_spid, the key column passed to setUpReport.
    openLines(RetailSalesQueries::promotionLines(mFilter, id.toLongLong()));
}

void Tfmcxsp::printReport()
{
    ReportMarks marks;
    // RQ1 and RQ2 are the range of the last query, while YW and SP come from the boxes as they
    // stand now, so editing them after 查询 changes the print head but not the rows.
    marks.variables = {{QStringLiteral("RQ1"), mFilter.start},
                       {QStringLiteral("RQ2"), mFilter.end},
                       {QStringLiteral("YW"), mUi->ComboBox1->currentText()},
                       {QStringLiteral("SP"), mUi->Edit1->text()}};
    // When summaryReportData gives no data, nothing is previewed.
    if (const auto data = summaryReportData())
        ReportOutput::previewTemplate(QStringLiteral("CXSP"), *data, marks, this);
}
