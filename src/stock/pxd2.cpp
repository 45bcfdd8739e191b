/*
 * Lists the importable purchase plans in one grid and the lines of the current plan in another,
 * both backed by QStandardItemModels that are filled by hand. The plans are read once, at
 * construction. The lines are read again from PurchasePlans every time the current plan row
 * changes, and mLines always holds exactly what the line grid shows. 确定, or Enter in the plan
 * grid, copies the current plan and mLines into chosen and chosenLines and then accepts the
 * dialog.
 */
#include "stock/pxd2.h"
#include "ui_pxd2.h"

#include "app/windows.h"
#include "document/documentlines.h"
#include "platform/dbfailure.h"

#include <QKeyEvent>
#include <QStandardItemModel>

QPointer<Tfmxd2> fmxd2;

namespace {

QStandardItem *item(const QString &text)
{
    return new QStandardItem(text);
}

QString number(double v)
{
    return DocumentLines::numberText(v);
}

} // namespace

Tfmxd2::Tfmxd2(QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmxd2), mPlanModel(new QStandardItemModel(this)),
      mLineModel(new QStandardItemModel(this))
{
    mUi->setupUi(this);
    mPlanModel->setHorizontalHeaderLabels({QStringLiteral("发生日期"), QStringLiteral("客商id"), QStringLiteral("客商名称"),
                                           QStringLiteral("采购员"), QStringLiteral("发生金额"), QStringLiteral("单据编号"),
                                           QStringLiteral("制单人"), QStringLiteral("审核人")});
    mLineModel->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("商品id"), QStringLiteral("品名与剂型"),
                                           QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
                                           QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("产地"),
                                           QStringLiteral("批准文号"), QStringLiteral("备注")});
    mUi->RzDBGrid1->setModel(mPlanModel);
    mUi->RzDBGrid2->setModel(mLineModel);
    // mPlans keeps whatever importable returned. When it is empty, 确定 stays disabled and no plan
    // is selected.
    reportIfFailed(PurchasePlans::importable(&mPlans), QStringLiteral("读取计划单失败"), this);
    for (const PurchasePlans::Head &h : mPlans)
        mPlanModel->appendRow({item(h.date), item(QString::number(h.supplierId)), item(h.supplierName),
                               item(h.buyer), item(number(h.total)), item(h.number), item(h.maker), item(h.approver)});
    mUi->RzBitBtn1->setEnabled(!mPlans.isEmpty());
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmxd2::okClick);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A view creates its selection model only in setModel, so this connection must come after it.
    // Mouse and keyboard moves both refresh the lines.
    connect(mUi->RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showLines(current.row()); });
    // The filter turns Enter in the plan grid into 确定.
    mUi->RzDBGrid1->installEventFilter(this);
    if (!mPlans.isEmpty())
        selectPlan(0);
    // Its grids show their columns whole, the dialog growing within the main window.
    Windows::fitOnFirstShow(this);
}

Tfmxd2::~Tfmxd2()
{
    delete mUi;
}

void Tfmxd2::selectPlan(int row)
{
    // setCurrentIndex emits currentRowChanged only when the row actually changes. The direct call
    // below also covers a row that is already current.
    mUi->RzDBGrid1->setCurrentIndex(mPlanModel->index(row, 0));
    showLines(row);
}

void Tfmxd2::showLines(int row)
{
    // Clearing comes first, so an out-of-range row such as -1 leaves both the line grid and mLines
    // empty.
    mLineModel->removeRows(0, mLineModel->rowCount());
    mLines.clear();
    if (row < 0 || row >= mPlans.size())
        return;
    reportIfFailed(PurchasePlans::lines(mPlans[row].number, &mLines), QStringLiteral("读取计划单失败"), this);
    for (const PurchasePlans::Line &l : mLines)
        mLineModel->appendRow({item(QString::number(l.index)), item(QString::number(l.goodsId)), item(l.name),
                               item(l.spec), item(l.unit), item(number(l.qty)), item(number(l.price)),
                               item(number(l.amount)), item(l.origin), item(l.approvalNo), item(l.remark)});
}

void Tfmxd2::okClick()
{
    const int row = mUi->RzDBGrid1->currentIndex().row();
    // With no current row, or a plan without a number, the dialog stays open and chosen is not
    // touched, so chosen.number stays empty.
    if (row < 0 || row >= mPlans.size() || mPlans[row].number.isEmpty())
        return;
    chosen = mPlans[row];
    // Copies the lines already loaded for this row; nothing is read again.
    chosenLines = mLines;
    accept();
}

bool Tfmxd2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okClick();
            // Returning true stops the grid from also handling Enter itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
