/*
 * Runs the supplier purchase report window. The query reads the date range and the supplier id
 * typed in RzEdit1, then opens the rows in the grid, where a footer totals the two money columns.
 * The print button is enabled only by a query that opened, and it hands the open rows to the print
 * module. supplierFound only moves the focus to the query button.
 */
#include "reports/pjhbb.h"
#include "ui_pjhbb.h"

#include "app/dataset.h"
#include "app/pdy.h"
#include "platform/prompt.h"
#include "reports/core/purchasereports.h"

Tfmjhbb::Tfmjhbb(QWidget *parent) : SupplierReportWindow(parent), mUi(new Ui::Tfmjhbb)
{
    mUi->setupUi(this);
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->RzEdit1, mUi->RzStatusPane1, mUi->DBGrid1,
                 mUi->RzBitBtn1, mUi->RzBitBtn3, QStringLiteral("jhbb")});
    ADOQuery1()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("日期")},
                             {QStringLiteral("f_proofno"), QStringLiteral("单据编号")},
                             {QStringLiteral("F_spid"), QStringLiteral("编号")},
                             {QStringLiteral("F_goodsname"), QStringLiteral("品名")},
                             {QStringLiteral("f_goodstyle"), QStringLiteral("规格")},
                             {QStringLiteral("F_goodsunit"), QStringLiteral("单位")},
                             {QStringLiteral("F_goodsarea"), QStringLiteral("产地")},
                             {QStringLiteral("F_qty"), QStringLiteral("数量")},
                             {QStringLiteral("F_taxprice"), QStringLiteral("单价")},
                             {QStringLiteral("f_taxmoney"), QStringLiteral("金额")},
                             {QStringLiteral("F_saleprice2"), QStringLiteral("零售价")},
                             {QStringLiteral("f_lsmoney"), QStringLiteral("零售金额")},
                             {QStringLiteral("lsce"), QStringLiteral("零售差额")},
                             {QStringLiteral("f_goodsproofno"), QStringLiteral("批号")},
                             {QStringLiteral("f_enddate"), QStringLiteral("效期")}});
    mUi->DBGrid1Footer->attach(mUi->DBGrid1, ADOQuery1());
    mUi->DBGrid1Footer->setFooter(QStringLiteral("F_Date"), GridFooter::Kind::Text, QStringLiteral("合计"));
    mUi->DBGrid1Footer->setFooter(QStringLiteral("f_taxmoney"), GridFooter::Kind::Sum);
    mUi->DBGrid1Footer->setFooter(QStringLiteral("f_lsmoney"), GridFooter::Kind::Sum);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmjhbb::RzBitBtn2Click);
}

Tfmjhbb::~Tfmjhbb()
{
    delete mUi;
}

void Tfmjhbb::supplierFound()
{
    mUi->RzBitBtn1->setFocus();
}

void Tfmjhbb::runQuery()
{
    QString from, to;
    // A range that readRange refuses ends the query at once.
    if (!readRange(&from, &to))
        return;
    const QString typed = mUi->RzEdit1->text().trimmed();
    // With neither an id typed nor a name in the pane, nothing is queried and the grid keeps its
    // rows.
    if (typed.isEmpty() && mUi->RzStatusPane1->text().isEmpty())
        return;
    std::optional<qint64> supplier;
    if (!typed.isEmpty()) {
        // A typed id that wholeNumber refuses ends the query with the no-documents notice instead
        // of running it.
        supplier = PurchaseReports::wholeNumber(typed);
        if (!supplier) {
            Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
            return;
        }
    }
    // A name left in the pane with the id field emptied lists nothing.
    mUi->RzBitBtn2->setEnabled(openQuery(PurchaseReports::supplierReport(from, to, supplier)));
}

// The rows of the last 查询 go to the print module, which stays open beside the window.
void Tfmjhbb::RzBitBtn2Click()
{
    if (!ADOQuery1()->isOpen())
        return;
    // An empty optional from printRows ends the click without opening the print module.
    std::optional<ReportData> data = ADOQuery1()->printRows(this);
    if (!data)
        return;
    // Each click makes a new print window, owned by this window and kept in the global fmdy; its
    // templates are loaded before the rows are bound.
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(QStringLiteral("jhbb"));
    fmdy->bindDataSet(*data);
    fmdy->show();
}
