/*
 * Shows every supplier in a grid through a DataSet with fixed captions and widths, and loads the
 * rows once, on the first show. 打印 hands the loaded rows to a Tfmdy report window, and 导出 writes
 * the grid to a file the user picks.
 */
#include "refdata/pgys.h"
#include "ui_pgys.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/pdy.h"
#include "platform/dbfailure.h"
#include "refdata/core/partnerstore.h"

Tfmgys::Tfmgys(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmgys), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmgys"));
    // Each entry gives the field name, the column caption and the column width.
    mQuery->setColumns({{QStringLiteral("F_ksid"), QStringLiteral("客商编号"), 70},
                        {QStringLiteral("F_ClientName"), QStringLiteral("客商名称"), 170},
                        {QStringLiteral("F_Address"), QStringLiteral("地址"), 180},
                        {QStringLiteral("F_Telephone"), QStringLiteral("联系电话"), 110},
                        {QStringLiteral("F_LinkMan"), QStringLiteral("联系人"), 80},
                        {QStringLiteral("F_MLNO"), QStringLiteral("营业证号"), 110},
                        {QStringLiteral("F_PLNO"), QStringLiteral("许可证号"), 110}});
    mQuery->attach(mUi->QLDBGrid1);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmgys::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmgys::RzBitBtn2Click);
}

Tfmgys::~Tfmgys()
{
    delete mUi;
}

void Tfmgys::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The query runs only on the first show. Showing the window again keeps the rows it already
    // has.
    if (mQuery->isOpen())
        return;
    const PickQuery q = PartnerStore::supplierListQuery();
    if (!mQuery->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mQuery->lastError()), QStringLiteral("读取客商信息失败"), this);
}

void Tfmgys::RzBitBtn1Click()
{
    // Owned by the list and shown without waiting, so it works over this modal window.
    fmdy = new Tfmdy(this);
    // Loads the print templates stored under the report key "client".
    fmdy->LoadTemplates(QStringLiteral("client"));
    fmdy->bindDataSet(ReportData::fromModel(*mQuery->model()));
    fmdy->show();
}

void Tfmgys::RzBitBtn2Click()
{
    const QString fileName = AskExportFileName(this);
    // An empty name means the user cancelled the file dialog.
    if (fileName.isEmpty())
        return;
    ExportGridToExcelAsText(mUi->QLDBGrid1, fileName);
}
