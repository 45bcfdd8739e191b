#include "stock/purchasequerywindow.h"
#include "ui_purchasequery.h"

#include "app/daterange.h"
#include "app/excelexport.h"
#include "app/gridnavigator.h"
#include "app/locatebox.h"
#include "app/pdy.h"
#include "platform/dbfailure.h"

#include <QKeyEvent>

PurchaseQueryWindow::PurchaseQueryWindow(const Setup &setup, QWidget *parent)
    : QDialog(parent), mUi(new Ui::PurchaseQueryWindow), mKind(setup.kind), mHeads(new DataSet(this)),
      mLines(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);

    mHeads->setColumns({{QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                        {QStringLiteral("F_ProofNo"), QStringLiteral("单据编号"), 110},
                        {QStringLiteral("F_Staff"), QStringLiteral("采购员"), 70},
                        {QStringLiteral("F_Operator"), QStringLiteral("制单人"), 70},
                        {QStringLiteral("F_ClientName"), QStringLiteral("供应商"), 180},
                        {setup.amountField, setup.amountTitle, 80},
                        {QStringLiteral("F_Remark"), QStringLiteral("备注"), 160}});
    mHeads->attach(mUi->RzDBGrid1);
    mLines->setColumns(setup.lineColumns);
    mLines->attach(mUi->RzDBGrid2);
    connect(mUi->RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PurchaseQueryWindow::showLines);
    connect(mUi->RzDBGrid1, &QTableView::clicked, this, &PurchaseQueryWindow::RzDBGrid1CellClick);
    GridNavigator::attach(mUi->RzDBGrid1, mUi->nbFirst, mUi->nbPrior, mUi->nbNext, mUi->nbLast);

    mUi->RzEdit1->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &PurchaseQueryWindow::RzBitBtn3Click);
    mUi->RzBitBtn3->setVisible(setup.exportsLines);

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

bool PurchaseQueryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzEdit1Enter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PurchaseQueryWindow::RzBitBtn2Click()
{
    if (!readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &mFrom, &mTo))
        return;
    const PickQuery q = PurchaseQueries::heads(mKind, mFrom, mTo);
    mLines->close();
    if (!mHeads->open(q.text, q.values)) {
        reportIfFailed(DbResult::failure(mHeads->lastError()), QStringLiteral("查询单据失败"), this);
        return;
    }
    if (mHeads->rowCount() > 0)
        mUi->RzDBGrid1->selectRow(0);
    showLines();
}

QString PurchaseQueryWindow::currentNumber() const
{
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    if (!mHeads->isOpen() || !current.isValid())
        return QString();
    return mHeads->value(current.row(), QStringLiteral("F_ProofNo")).toString().trimmed();
}

void PurchaseQueryWindow::showLines()
{
    const QString number = currentNumber();
    if (number.isEmpty()) {
        mLines->close();
        return;
    }
    const PickQuery q = PurchaseQueries::lines(mKind, number);
    if (!mLines->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mLines->lastError()), QStringLiteral("读取单据明细失败"), this);
}

void PurchaseQueryWindow::RzDBGrid1CellClick(const QModelIndex &index)
{
    const bool numbered = index.isValid()
                          && !mHeads->value(index.row(), QStringLiteral("F_ProofNo")).toString().trimmed().isEmpty();
    mUi->RzBitBtn1->setEnabled(numbered);
}

void PurchaseQueryWindow::RzEdit1Enter()
{
    if (!mHeads->isOpen())
        return;
    locateNumber(mUi->RzEdit1, mHeads, mUi->RzDBGrid1, QStringLiteral("F_ProofNo"),
                 [this](const QString &fragment) { return PurchaseQueries::locate(mKind, fragment, mFrom, mTo); },
                 QStringLiteral("查询单据失败"));
}

void PurchaseQueryWindow::RzBitBtn1Click()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    ReportData data;
    if (!reportIfFailed(PurchaseQueries::printRows(mKind, number, &data), QStringLiteral("打印失败"), this))
        return;
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(PurchaseQueries::reportKey(mKind));
    fmdy->bindDataSet(data);
    fmdy->show();
}

void PurchaseQueryWindow::RzBitBtn3Click()
{
    const QString name = AskExportFileName(this);
    if (!name.isEmpty())
        ExportGridToExcel(mUi->RzDBGrid2, name);
}
