/*
 * Lists the held tickets and, below them, the lines of the one under the cursor; the line list
 * follows the head grid's current row and is closed whenever no head is current. 确定, or Enter on
 * the heads, recalls the current ticket into recalled() and accepts. When the recall fails the
 * head list is read again and the dialog stays open, and with no ticket chosen the dialog rejects.
 */
#include "retail/pqd.h"
#include "ui_pqd.h"

#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "retail/core/heldtickets.h"

#include <QKeyEvent>

Tfmqd::Tfmqd(QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmqd), mHeads(new DataSet(this)), mLines(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmqd"));

    mHeads->setColumns({{QStringLiteral("F_proofNo"), QStringLiteral("单号"), 110},
                        {QStringLiteral("cardno"), QStringLiteral("会员"), 90},
                        {QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                        {QStringLiteral("F_Staff"), QStringLiteral("销售员"), 70},
                        {QStringLiteral("F_Operator"), QStringLiteral("收款员"), 70},
                        {QStringLiteral("F_Money"), QStringLiteral("金额"), 70},
                        {QStringLiteral("F_StoreLoc"), QStringLiteral("货位"), 70},
                        {QStringLiteral("F_Time"), QStringLiteral("时间"), 70}});
    mHeads->attach(mUi->RzDBGrid1);
    mLines->setColumns({{QStringLiteral("F_Index"), QStringLiteral("序号"), 40},
                        {QStringLiteral("F_spid"), QStringLiteral("商品编号"), 70},
                        {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 130},
                        {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
                        {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 40},
                        {QStringLiteral("F_Qty"), QStringLiteral("数量"), 50},
                        {QStringLiteral("F_Price"), QStringLiteral("售价"), 60},
                        {QStringLiteral("F_Money"), QStringLiteral("金额"), 60},
                        {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                        {QStringLiteral("f_enddate"), QStringLiteral("有效期"), 80},
                        {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 80},
                        {QStringLiteral("F_kcid"), QStringLiteral("库存id"), 60}});
    mLines->attach(mUi->RzDBGrid2);
    // Each move of the current head reopens the lines for that ticket.
    connect(mUi->RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfmqd::showLines);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmqd::RzButton1Click);
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmqd::RzButton2Click);
    mUi->RzDBGrid1->installEventFilter(this);
    openHeads();
    mUi->RzDBGrid1->setFocus();
}

Tfmqd::~Tfmqd()
{
    delete mUi;
}

bool Tfmqd::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the head grid acts as 确定 and never reaches the grid.
    if (watched == mUi->RzDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmqd::openHeads()
{
    const PickQuery q = HeldTickets::heads();
    // The lines are closed first so a failed or empty head list leaves no lines of an earlier
    // ticket on show.
    mLines->close();
    if (!mHeads->open(q.text, q.values)) {
        reportIfFailed(DbResult::failure(mHeads->lastError()), QStringLiteral("读取挂单失败"), this);
        return;
    }
    // Selecting row 0 moves the current row; showLines is also called directly so an empty list
    // gets its lines closed without relying on a row change.
    if (mHeads->rowCount() > 0)
        mUi->RzDBGrid1->selectRow(0);
    showLines();
}

QString Tfmqd::currentNumber() const
{
    const int row = mUi->RzDBGrid1->currentIndex().row();
    // A row outside the head set, including -1 for no current index, gives an empty number.
    if (row < 0 || row >= mHeads->rowCount())
        return {};
    return mHeads->value(row, QStringLiteral("F_proofNo")).toString().trimmed();
}

void Tfmqd::showLines()
{
    const QString number = currentNumber();
    if (number.isEmpty()) {
        mLines->close();
        return;
    }
    const PickQuery q = HeldTickets::lines(number);
    if (!mLines->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mLines->lastError()), QStringLiteral("读取挂单明细失败"), this);
}

void Tfmqd::RzButton1Click()
{
    const QString number = currentNumber();
    // No current ticket means nothing to recall, so the dialog rejects.
    if (number.isEmpty()) {
        reject();
        return;
    }
    const DbResult taken = HeldTickets::recall(number, &mRecalled);
    if (!taken) {
        // Another till took it (or the read failed): what is still held is listed again.
        if (!taken.userText.isEmpty())
            Prompt::warning(taken.userText, QStringLiteral("提示"), this);
        else
            reportIfFailed(taken, QStringLiteral("取单失败"), this);
        openHeads();
        return;
    }
    // Accepted only after the recall succeeded, so recalled() is filled whenever the dialog was
    // accepted.
    accept();
}

void Tfmqd::RzButton2Click()
{
    reject();
}
