/*
 * Lists goods whose total stock is outside their lower or upper limit, and can export that list.
 * The constructor binds a DataSet to the grid with fixed columns and wires the close, query and
 * export buttons. 查询 opens the StockLimits query for the side chosen in the radio group, together
 * with the check box. 导出 writes the grid to a spreadsheet file only after a query has opened the
 * data set.
 */
#include "stock/pkcxe.h"
#include "ui_pkcxe.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/dbfailure.h"
#include "stock/core/stockwatch.h"

QPointer<Tfmxe> fmxe;

Tfmxe::Tfmxe(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmxe), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    fmxe = this;
    mQuery->attach(mUi->RzDBGrid1);
    mQuery->setColumns({{QStringLiteral("f_spid"), QStringLiteral("编号"), 60},
                        {QStringLiteral("F_GoodsName"), QStringLiteral("名称"), 150},
                        {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 100},
                        {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 40},
                        {QStringLiteral("F_Qty"), QStringLiteral("库存总量"), 70},
                        {QStringLiteral("F_LowQty"), QStringLiteral("最低限额"), 70},
                        {QStringLiteral("F_HighQty"), QStringLiteral("最高限额"), 70},
                        {QStringLiteral("F_BuyPrice"), QStringLiteral("最近进价"), 70},
                        {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 120}});
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmxe::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmxe::RzBitBtn3Click);
}

Tfmxe::~Tfmxe()
{
    delete mUi;
}

void Tfmxe::RzBitBtn2Click()
{
    // The first radio item asks for goods above their upper limit; any other choice asks for goods
    // below their lower limit.
    const PickQuery q = StockLimits::query(mUi->RzRadioGroup1Item1->isChecked() ? StockLimits::Side::Above
                                                                                : StockLimits::Side::Below,
                                           mUi->RzCheckBox1->isChecked());
    // Painting is off while the rows load and is turned back on before the result is checked, so a
    // failed open never leaves the grid frozen.
    mUi->RzDBGrid1->setUpdatesEnabled(false);
    const bool ok = mQuery->open(q.text, q.values);
    mUi->RzDBGrid1->setUpdatesEnabled(true);
    if (!ok)
        reportIfFailed(DbResult::failure(mQuery->lastError()), QStringLiteral("查询库存限额失败"), this);
}

void Tfmxe::RzBitBtn3Click()
{
    // Nothing to write before the first 查询; the button stays for later.
    if (!mQuery->isOpen())
        return;
    mUi->RzBitBtn3->setEnabled(false);
    const QString fileName = AskExportFileName(this);
    if (fileName.isEmpty())
        return;
    ExportGridToExcelAsText(mUi->RzDBGrid1, fileName);
}
