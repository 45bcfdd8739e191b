/*
 * Builds a purchase query dialog from a Setup and hands its two grids to a HeadLinesBrowser, which
 * owns the heads and lines datasets that heads() and lines() return. 查询 reads the two date pickers
 * into mFrom and mTo and loads the heads of that range. Locating by a fragment of the number
 * reuses those stored dates, so it searches the range of the last 查询. Clicking a head enables 打印
 * only when that row has a number. 打印 fetches the report rows for the browser's current number and
 * opens a Tfmdy on them.
 */
#include "stock/purchasequerywindow.h"
#include "ui_purchasequery.h"

#include "app/daterange.h"
#include "app/excelexport.h"
#include "app/gridnavigator.h"
#include "app/headlinesbrowser.h"
#include "app/pdy.h"
#include "platform/dbfailure.h"


PurchaseQueryWindow::PurchaseQueryWindow(const Setup &setup, QWidget *parent)
    : QDialog(parent), mUi(new Ui::PurchaseQueryWindow), mKind(setup.kind)
{
    // setupUi has to run first, because every later step reads its widgets from mUi.
    mUi->setupUi(this);
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);

    HeadLinesBrowser::Setup b;
    b.headGrid = mUi->RzDBGrid1;
    b.lineGrid = mUi->RzDBGrid2;
    b.locateBox = mUi->RzEdit1;
    b.numberField = QStringLiteral("F_ProofNo");
    // Only the sixth head column varies by kind: its field is amountField, which defaults to
    // F_AllMoney, and its title is amountTitle.
    b.headColumns = {{QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                     {QStringLiteral("F_ProofNo"), QStringLiteral("单据编号"), 110},
                     {QStringLiteral("F_Staff"), QStringLiteral("采购员"), 70},
                     {QStringLiteral("F_Operator"), QStringLiteral("制单人"), 70},
                     {QStringLiteral("F_ClientName"), QStringLiteral("供应商"), 180},
                     {setup.amountField, setup.amountTitle, 80},
                     {QStringLiteral("F_Remark"), QStringLiteral("备注"), 160}};
    b.lineColumns = setup.lineColumns;
    // Both callbacks read mKind when they run. locate also reads mFrom and mTo, so it always uses
    // the dates of the last 查询 rather than what the pickers show now.
    b.lines = [this](const QString &number) { return PurchaseQueries::lines(mKind, number); };
    b.locate = [this](const QString &fragment) { return PurchaseQueries::locate(mKind, fragment, mFrom, mTo); };
    b.headsFailure = QStringLiteral("查询单据失败");
    b.linesFailure = QStringLiteral("读取单据明细失败");
    mBrowser = new HeadLinesBrowser(b, this);
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &PurchaseQueryWindow::RzDBGrid1CellClick);
    GridNavigator::attach(mUi->RzDBGrid1, mUi->nbFirst, mUi->nbPrior, mUi->nbNext, mUi->nbLast);

    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn3Click);
    // 明细导出 is shown only for kinds whose Setup sets exportsLines, which is false by default.
    mUi->RzBitBtn3->setVisible(setup.exportsLines);

    // Both pickers start at today, so a first 查询 with no edits covers a single day.
    mUi->RzDateTimePicker1->setDate(QDate::currentDate());
    mUi->RzDateTimePicker2->setDate(QDate::currentDate());
}

PurchaseQueryWindow::~PurchaseQueryWindow()
{
    delete mUi;
}

QList<GridColumn> PurchaseQueryWindow::planLineColumns()
{
    return {{QStringLiteral("F_index"), QStringLiteral("序号"), 40},
            {QStringLiteral("F_spid"), QStringLiteral("商品编号"), 70},
            {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 140},
            {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
            {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 50},
            {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 100},
            {QStringLiteral("F_Qty"), QStringLiteral("数量"), 60},
            {QStringLiteral("F_Taxprice"), QStringLiteral("单价"), 60},
            {QStringLiteral("F_TaxMoney"), QStringLiteral("金额"), 70}};
}

void PurchaseQueryWindow::RzBitBtn2Click()
{
    // The heads are reloaded only when readDateRange accepts the two pickers.
    if (readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &mFrom, &mTo))
        mBrowser->openHeads(PurchaseQueries::heads(mKind, mFrom, mTo));
}

void PurchaseQueryWindow::RzDBGrid1CellClick(const QModelIndex &index)
{
    // An invalid index, or a row whose number is empty, disables 打印.
    mUi->RzBitBtn1->setEnabled(index.isValid() && !mBrowser->numberAt(index.row()).isEmpty());
}

void PurchaseQueryWindow::RzEdit1Enter()
{
    mBrowser->locate();
}

void PurchaseQueryWindow::RzBitBtn1Click()
{
    const QString number = mBrowser->currentNumber();
    if (number.isEmpty())
        return;
    ReportData data;
    // If reading the report rows fails, the failure is reported under 打印失败 and no preview opens.
    if (!reportIfFailed(PurchaseQueries::printRows(mKind, number, &data), QStringLiteral("打印失败"), this))
        return;
    // Each print creates a new Tfmdy child of this window and stores it in the global fmdy. The
    // template set comes from the kind's report key.
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(PurchaseQueries::reportKey(mKind));
    fmdy->bindDataSet(data);
    fmdy->show();
}

void PurchaseQueryWindow::RzBitBtn3Click()
{
    // Exports only the line grid, and nothing happens when the returned name is empty.
    const QString name = AskExportFileName(this);
    if (!name.isEmpty())
        ExportGridToExcel(mUi->RzDBGrid2, name);
}

DataSet *PurchaseQueryWindow::heads() const
{
    return mBrowser->heads();
}

DataSet *PurchaseQueryWindow::lines() const
{
    return mBrowser->lines();
}
