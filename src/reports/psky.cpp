/*
 * Summarises retail takings per cashier and payment style for a date range. The summary opens only
 * when the hidden select box is shown and ticked. Clicking a summary row lists that cashier's
 * tickets for the row's payment style. The retail and collected totals go into two labels after
 * every 查询.
 */
#include "reports/psky.h"
#include "ui_psky.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "app/pdy.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/core/numbertext.h"

Tfmsky::Tfmsky(QWidget *parent) : RetailSalesReport(parent), mUi(new Ui::Tfmsky)
{
    mUi->setupUi(this);
    // F_operator is the summary's cashier column, and summaryRowClicked receives its value as the
    // key.
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn2, QStringLiteral("F_operator")});
    summary()->setColumns({{QStringLiteral("F_operator"), QStringLiteral("收款员")},
                           {QStringLiteral("F_paystyle"), QStringLiteral("收款方式")},
                           {QStringLiteral("f_money"), QStringLiteral("零售金额")},
                           {QStringLiteral("f_gathermoney"), QStringLiteral("收款金额")},
                           {QStringLiteral("f_profit"), QStringLiteral("诊费")},
                           {QStringLiteral("xscs"), QStringLiteral("销售次数")}});
    lines()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("日期")},
                         {QStringLiteral("F_Time"), QStringLiteral("时间")},
                         {QStringLiteral("F_proofNo"), QStringLiteral("单据号")},
                         {QStringLiteral("cardno"), QStringLiteral("会员")},
                         {QStringLiteral("F_Money"), QStringLiteral("零售金额")},
                         {QStringLiteral("F_GatherMoney"), QStringLiteral("收款金额")},
                         {QStringLiteral("F_PayStyle"), QStringLiteral("收款方式")},
                         {QStringLiteral("F_Staff"), QStringLiteral("销售员")},
                         {QStringLiteral("F_WorkName"), QStringLiteral("班次")}});
}

Tfmsky::~Tfmsky()
{
    delete mUi;
}

void Tfmsky::firstShown()
{
    // After a failed read the combo stays empty. Index -1 leaves no cashier selected either way.
    QStringList names;
    if (reportIfFailed(RetailSalesQueries::userNames(&names), QStringLiteral("读取用户失败"), this))
        mUi->ComboBox1->addItems(names);
    mUi->ComboBox1->setCurrentIndex(-1);
}

// The takings show only to whoever knows the box: shown and ticked before each 查询.
void Tfmsky::runQuery()
{
    if (!readRange())
        return;
    // Both grids close first, so an unticked box leaves them empty rather than showing the
    // previous result.
    summary()->close();
    lines()->close();
    if (selectBox()->shownAndTicked()) {
        // The cashier is stored in mFilter, so summaryRowClicked lists tickets under the same
        // filter.
        mFilter.cashier = mUi->ComboBox1->currentText();
        openSummary(RetailSalesQueries::cashierSummary(mFilter));
    }
    // Totals are kept in fen, a hundredth of a yuan. For example, 12345 fen becomes 123.45 yuan
    // before NumberText formats it.
    const auto plain = [](qint64 fen) { return NumberText::plain(Money::fromFen(fen)); };
    mUi->LabelMoney->setText(plain(summaryFen(QStringLiteral("f_money"))));
    mUi->LabelGather->setText(plain(summaryFen(QStringLiteral("f_gathermoney"))));
    // The box is hidden again, so the next 查询 needs it shown and ticked anew.
    selectBox()->reset();
}

void Tfmsky::summaryRowClicked(int row, const QVariant &cashier)
{
    // One cashier can have a row per payment style, so the clicked row's F_paystyle narrows the
    // tickets to that style.
    openLines(RetailSalesQueries::cashierTickets(mFilter, cashier.toString(),
                                                 summary()->value(row, QStringLiteral("F_paystyle")).toString()));
}

void Tfmsky::printReport()
{
    const auto data = summaryReportData();
    // When there is no summary data, nothing is printed.
    if (!data)
        return;
    // The print window has this report as its parent, loads the "skycx" templates and is shown
    // without blocking.
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(QStringLiteral("skycx"));
    fmdy->bindDataSet(*data);
    fmdy->show();
}
