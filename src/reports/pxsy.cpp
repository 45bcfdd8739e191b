/*
 * Shows takings per salesperson on RetailSalesReport. The summary is keyed by F_department, shown
 * as 销售员. A click on a row lists that salesperson's tickets with the columns of kTicketColumns.
 * Flagged tickets are included only while the hidden select box is shown and ticked.
 */
#include "reports/pxsy.h"
#include "ui_pxsy.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "platform/reportprinter.h"

namespace {

const QList<GridColumn> kTicketColumns{
    {QStringLiteral("F_Date"), QStringLiteral("日期")},      {QStringLiteral("F_Time"), QStringLiteral("时间")},
    {QStringLiteral("F_proofNo"), QStringLiteral("单据号")}, {QStringLiteral("cardno"), QStringLiteral("会员")},
    {QStringLiteral("F_Money"), QStringLiteral("零售金额")}, {QStringLiteral("F_PayStyle"), QStringLiteral("收款方式")},
    {QStringLiteral("F_WorkName"), QStringLiteral("班次")},  {QStringLiteral("F_Operator"), QStringLiteral("收款人")},
};

} // namespace

Tfmxsy::Tfmxsy(QWidget *parent) : RetailSalesReport(parent), mUi(new Ui::Tfmxsy)
{
    mUi->setupUi(this);
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn2, QStringLiteral("F_department")});
    summary()->setColumns({{QStringLiteral("F_department"), QStringLiteral("销售员")},
                           {QStringLiteral("f_money"), QStringLiteral("销售金额")}});
    lines()->setColumns(kTicketColumns);
}

Tfmxsy::~Tfmxsy()
{
    delete mUi;
}

// The box keeps its state over 查询; the next row click resets it.
void Tfmxsy::runQuery()
{
    if (!readRange())
        return;
    // The box state at 查询 is stored in mFilter for the summary.
    mFilter.includeFlagged = selectBox()->shownAndTicked();
    openSummary(RetailSalesQueries::salespersonSummary(mFilter));
}

void Tfmxsy::summaryRowClicked(int, const QVariant &salesperson)
{
    // The lines use a copy of the filter carrying the box state at click time, so mFilter keeps
    // the state from 查询.
    RetailSalesQueries::Filter f = mFilter;
    f.includeFlagged = selectBox()->shownAndTicked();
    openLines(RetailSalesQueries::salespersonTickets(f, salesperson.toString().trimmed()));
    // The reset comes after the lines are opened, so it affects only the next click.
    selectBox()->reset();
}

void Tfmxsy::printReport()
{
    ReportMarks marks;
    // Template "xsy" gets the stored range only.
    marks.variables = {{QStringLiteral("rq1"), mFilter.start}, {QStringLiteral("rq2"), mFilter.end}};
    if (const auto data = summaryReportData())
        ReportOutput::previewTemplate(QStringLiteral("xsy"), *data, marks, this);
}
