#include "reports/pjhbb.h"
#include "ui_pjhbb.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/partnerfield.h"
#include "app/pdy.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "reports/stockwindows.h"
#include "reports/core/purchasereports.h"

#include <QKeyEvent>

Tfmjhbb::Tfmjhbb(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmjhbb), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    mQuery->setColumns({{QStringLiteral("F_Date"), QStringLiteral("日期")},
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
    mQuery->attach(mUi->DBGrid1);
    mUi->DBGrid1Footer->attach(mUi->DBGrid1, mQuery);
    mUi->DBGrid1Footer->setFooter(QStringLiteral("F_Date"), GridFooter::Kind::Text, QStringLiteral("合计"));
    mUi->DBGrid1Footer->setFooter(QStringLiteral("f_taxmoney"), GridFooter::Kind::Sum);
    mUi->DBGrid1Footer->setFooter(QStringLiteral("f_lsmoney"), GridFooter::Kind::Sum);
    mUi->RzEdit1->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmjhbb::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmjhbb::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmjhbb::RzBitBtn3Click);
    mSupplierPick = PickModes::addIdAndName(QStringLiteral("jhbb"), &PickSql, mUi->RzEdit1,
                                               [this](const QString &name) { mUi->RzStatusPane1->setText(name); });
}

Tfmjhbb::~Tfmjhbb()
{
    delete mUi;
}

void Tfmjhbb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (mShown)
        return;
    mShown = true;
    StockWindows::centreOnParentWindow(this);
    mUi->DateTimePicker1->setDate(QDate::currentDate());
    mUi->DateTimePicker2->setDate(QDate::currentDate());
}

bool Tfmjhbb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            supplierSearch();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmjhbb::supplierSearch()
{
    if (PartnerField::search(mUi->RzEdit1, [this](const QString &name) { mUi->RzStatusPane1->setText(name); },
                             Partners::Filter::NotKindOne, Partners::Columns::Short, QStringLiteral("jhbb"), &PickSql, this))
        mUi->RzBitBtn1->setFocus();
}

void Tfmjhbb::RzBitBtn1Click()
{
    if (mUi->DateTimePicker2->date() < mUi->DateTimePicker1->date()) {
        Prompt::info(QStringLiteral("查询起始日期错误，请重新输入 "), QStringLiteral("提示"), this);
        mUi->DateTimePicker1->setFocus();
        return;
    }
    const QString typed = mUi->RzEdit1->text().trimmed();
    if (typed.isEmpty() && mUi->RzStatusPane1->text().isEmpty())
        return;
    std::optional<qint64> supplier;
    if (!typed.isEmpty()) {
        supplier = PurchaseReports::wholeNumber(typed);
        if (!supplier) {
            Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
            return;
        }
    }
    // A name left in the pane with the id field emptied lists nothing.
    const PickQuery q = PurchaseReports::supplierReport(
        mUi->DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
        mUi->DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")), supplier);
    const bool ok = mQuery->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mQuery->lastError()), QStringLiteral("查询失败"), this);
    mUi->RzBitBtn2->setEnabled(ok);
}

// The rows of the last 查询 go to the print module, which stays open beside the window.
void Tfmjhbb::RzBitBtn2Click()
{
    if (!mQuery->isOpen())
        return;
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(QStringLiteral("jhbb"));
    fmdy->bindDataSet(mQuery->reportData());
    fmdy->show();
}

void Tfmjhbb::RzBitBtn3Click()
{
    const QString file = AskExportFileName(this);
    if (!file.isEmpty())
        ExportGridToExcel(mUi->DBGrid1, file);
}
