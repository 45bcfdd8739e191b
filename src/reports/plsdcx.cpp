/*
 * Lists the retail tickets of a date range and keeps the line grid and the reprint, return and
 * payment-style buttons in step with the current ticket through followCurrent. 查询 stores the
 * statement, its dates and the all-lines choice, so later reopenings and 定位 reuse them.
 * openTickets reruns that stored statement and places the current row. A row change made by the
 * user calls followCurrent and hides the F5 selection box again, while a layout change only calls
 * followCurrent. 定位 looks a ticket number up and moves to it when it is in the loaded list.
 */
#include "reports/plsdcx.h"
#include "ui_plsdcx.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/daterange.h"
#include "app/hiddenselectbox.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/retailticketquery.h"
#include "reports/pggskfs.h"
#include "retail/plsth.h"
#include "retail/receipt.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

// Four-digit year, month and day joined by hyphens, used for mStart and mEnd.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

void info(const QString &text, QWidget *parent)
{
    Prompt::info(text, QStringLiteral("提示"), parent);
}

} // namespace

// Both DataSets have the dialog as their QObject parent; only mUi is deleted by hand.
Tfmlsdcx::Tfmlsdcx(QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmlsdcx), mTickets(new DataSet(this)), mLines(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmlsdcx"));
    mTickets->setColumns({{QStringLiteral("F_proofNo"), QStringLiteral("单据编号"), 90},
                          {QStringLiteral("cardno"), QStringLiteral("会员卡号"), 80},
                          {QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                          {QStringLiteral("F_Time"), QStringLiteral("时间"), 70},
                          {QStringLiteral("F_Staff"), QStringLiteral("销售员"), 70},
                          {QStringLiteral("F_Operator"), QStringLiteral("收款人"), 70},
                          {QStringLiteral("F_Money"), QStringLiteral("零售金额"), 75},
                          {QStringLiteral("F_PayStyle"), QStringLiteral("收款方式"), 70},
                          {QStringLiteral("F_WorkName"), QStringLiteral("班次"), 60},
                          {QStringLiteral("MedNO"), QStringLiteral("结算编号"), 90}});
    mLines->setColumns({{QStringLiteral("F_Index"), QStringLiteral("序号"), 40},
                        {QStringLiteral("F_spid"), QStringLiteral("商品编号"), 70},
                        {QStringLiteral("pm"), QStringLiteral("品名"), 120},
                        {QStringLiteral("gg"), QStringLiteral("规格"), 90},
                        {QStringLiteral("dw"), QStringLiteral("单位"), 40},
                        {QStringLiteral("cd"), QStringLiteral("产地"), 80},
                        {QStringLiteral("F_Qty"), QStringLiteral("数量"), 50},
                        {QStringLiteral("F_Price"), QStringLiteral("单价"), 60},
                        {QStringLiteral("F_Money"), QStringLiteral("金额"), 70},
                        {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                        {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80}});
    mTickets->attach(mUi->RzDBGrid1);
    mLines->attach(mUi->RzDBGrid2);
    // The box sits over RzPanel3, and F5 in keyPressEvent reveals it. Its tick at the moment of 查询
    // decides mAllLines.
    mSelect = new HiddenSelectBox(mUi->RzCheckBox1, mUi->RzPanel3);

    // A user's move to another ticket (click, keys, navigator, 定位) shows its lines and hides
    // the selection box again; a sort keeps the ticket but its row number changes.
    connect(mUi->RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        followCurrent();
        mSelect->reset();
    });
    // A layout change only refreshes the lines and buttons; unlike a row change, it leaves the
    // selection box as it is.
    connect(mTickets->model(), &QAbstractItemModel::layoutChanged, this, &Tfmlsdcx::followCurrent);
    // All four navigator buttons go through moveTo, which clamps. With no current row,
    // currentRow() is -1, so Prior asks for -2 and lands on row 0.
    connect(mUi->RzDBNavigatorFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(mUi->RzDBNavigatorPrior, &QToolButton::clicked, this, [this] { moveTo(currentRow() - 1); });
    connect(mUi->RzDBNavigatorNext, &QToolButton::clicked, this, [this] { moveTo(currentRow() + 1); });
    connect(mUi->RzDBNavigatorLast, &QToolButton::clicked, this, [this] { moveTo(mTickets->rowCount() - 1); });
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmlsdcx::RzBitBtn2Click);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmlsdcx::RzBitBtn1Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmlsdcx::RzBitBtn3Click);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmlsdcx::RzButton1Click);
    // The filter takes Enter from RzEdit1 and runs 定位.
    mUi->RzEdit1->installEventFilter(this);

    const QDate today = QDate::currentDate();
    mUi->RzDateTimePicker1->setDate(today);
    mUi->RzDateTimePicker2->setDate(today);
    // Until the first 查询, 定位 searches today's dates. The followCurrent call below finds no ticket
    // and so disables the three buttons.
    mStart = mEnd = today.toString(kDateFormat);
    followCurrent();
}

Tfmlsdcx::~Tfmlsdcx()
{
    delete mUi;
}

void Tfmlsdcx::keyPressEvent(QKeyEvent *event)
{
    // F5 reveals the selection box and is not passed on to QDialog.
    if (event->key() == Qt::Key_F5) {
        mSelect->show();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfmlsdcx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzEdit1Enter();
            return true; // not the dialog's default button as well
        }
    }
    return QDialog::eventFilter(watched, event);
}

int Tfmlsdcx::currentRow() const
{
    const QModelIndex i = mUi->RzDBGrid1->currentIndex();
    // Returns -1 when the grid has no current cell, for example on an empty list.
    return i.isValid() ? i.row() : -1;
}

QString Tfmlsdcx::currentValue(const char *field) const
{
    const int row = currentRow();
    // An empty string stands for no ticket: every caller that reads F_proofNo stops on it.
    return row < 0 ? QString() : mTickets->value(row, QString::fromLatin1(field)).toString().trimmed();
}

void Tfmlsdcx::moveTo(int row)
{
    // With no rows there is nothing to select, and the clamp below needs a last row to exist.
    if (mTickets->rowCount() == 0)
        return;
    // For example, with 10 rows, Next on row 9 asks for 10 and stays on 9.
    row = qBound(0, row, mTickets->rowCount() - 1);
    mUi->RzDBGrid1->setCurrentIndex(mTickets->model()->index(row, 0));
}

void Tfmlsdcx::RzBitBtn2Click()
{
    // When readDateRange refuses, no query runs and the list stays as it was.
    if (!readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &mStart, &mEnd))
        return;
    // The tick is captured here so that followCurrent opens the lines with the same filter the
    // list used, even after a row change hides the box.
    mAllLines = mSelect->shownAndTicked();
    mQuery = RetailTicketQuery::tickets(mStart, mEnd, mAllLines);
    openTickets();
}

void Tfmlsdcx::openTickets(const QString &keep)
{
    // Blocking the selection model keeps the row placement below from firing currentRowChanged. As
    // a result the box is not reset, and followCurrent runs once, explicitly, at the end.
    const QSignalBlocker block(mUi->RzDBGrid1->selectionModel());
    // A year holds a quarter of a million tickets: the grid reads them as it scrolls.
    const bool ok = mTickets->open(mQuery.text, mQuery.values, QSqlDatabase::database(), DataSet::Fetch::AsShown);
    // A failed open is reported, but the method goes on, so followCurrent still clears the lines
    // and buttons when no row is current.
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mTickets->lastError()), QStringLiteral("查询失败"), this);
    // An empty keep gives -1 and row 0. A kept ticket found at row 37 gives 37, and one no longer
    // listed falls back to row 0.
    const int kept = keep.isEmpty() ? -1 : rowOf(keep);
    const int row = kept < 0 ? 0 : kept;
    if (mTickets->rowCount() > 0)
        mUi->RzDBGrid1->setCurrentIndex(mTickets->model()->index(row, 0));
    followCurrent();
}

void Tfmlsdcx::followCurrent()
{
    const QString no = currentValue("F_proofNo");
    // With no current ticket, the lines close and all three buttons are disabled.
    if (no.isEmpty()) {
        mLines->close();
        mUi->RzBitBtn1->setEnabled(false);
        mUi->RzBitBtn3->setEnabled(false);
        mUi->RzButton1->setEnabled(false);
        return;
    }
    const Session &s = Session::current();
    mUi->RzBitBtn1->setEnabled(true);
    // Only the cashier who took the ticket may change its payment style; both names are trimmed
    // before the comparison.
    mUi->RzButton1->setEnabled(currentValue("F_Operator") == s.user.trimmed());
    // The return button is enabled only when the session's retailReturnFlag, trimmed, equals "0".
    mUi->RzBitBtn3->setEnabled(s.retailReturnFlag.trimmed() == QStringLiteral("0"));
    // The lines are filtered as the list was: a ticket listed for its flagged lines shows them.
    const PickQuery q = RetailTicketQuery::lines(no, mAllLines);
    const bool ok = mLines->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mLines->lastError()), QStringLiteral("查询失败"), this);
}

void Tfmlsdcx::RzEdit1Enter()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    if (text.isEmpty()) {
        info(QStringLiteral("请输入查询单据编号"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    // Three years of tickets are searched beside the program, behind the progress with 取消;
    // stopped, the window stays as it was and nothing is said.
    const PickQuery q = RetailTicketQuery::locate(text, mStart, mEnd);
    // found is local and discarded on return. The first column of its single row is taken as the
    // ticket number.
    DataSet found(this);
    if (!found.open(q.text, q.values)) {
        reportIfFailed(DbResult::failure(found.lastError()), QStringLiteral("查询失败"), this);
        return;
    }
    if (found.rowCount() == 0) {
        info(QStringLiteral("没有符合条件的单据"), this);
        return;
    }
    // For more than one match, the input is cleared so that a fuller number has to be typed.
    if (found.rowCount() > 1) {
        info(QStringLiteral("请输入精确单据编号"), this);
        mUi->RzEdit1->clear();
        mUi->RzEdit1->setFocus();
        return;
    }
    // A match that is not in the loaded list gives -1, and the current row stays where it was.
    const int row = rowOf(found.value(0, 0).toString().trimmed());
    if (row >= 0)
        moveTo(row);
}

int Tfmlsdcx::rowOf(const QString &number) const
{
    // The column index is resolved once, so the predicate does not look the name up for every row.
    const int column = mTickets->fieldIndex(QStringLiteral("F_proofNo"));
    return mTickets->findRow([this, column, &number](int r) {
        // The comparison ignores letter case. The stored value is trimmed but number is used as
        // given, which is why every caller passes trimmed text.
        return mTickets->value(r, column).toString().trimmed().compare(number, Qt::CaseInsensitive) == 0;
    });
}

void Tfmlsdcx::RzBitBtn1Click()
{
    const QString no = currentValue("F_proofNo");
    // Reprints the current ticket; with no current ticket nothing happens.
    if (!no.isEmpty())
        PrintRetailReceipt(this, no, ReceiptCopy::Reprint);
}

void Tfmlsdcx::RzBitBtn3Click()
{
    const QString no = currentValue("F_proofNo");
    if (no.isEmpty())
        return;
    // The head carries the current row's trimmed number, date, card, salesperson, shift and money,
    // in that order.
    SoldTicketHead head{no,
                        currentValue("F_Date"),
                        currentValue("cardno"),
                        currentValue("F_Staff"),
                        currentValue("F_WorkName"),
                        currentValue("F_Money")};
    // The return dialog is stack-allocated and run modally; the ticket list is not reopened
    // afterwards.
    Tfmlsth ret(head, this);
    Modal::exec(&ret);
}

void Tfmlsdcx::RzButton1Click()
{
    const QString no = currentValue("F_proofNo");
    if (no.isEmpty())
        return;
    {
        Tfmggskfs dialog(no, currentValue("F_Money"), currentValue("F_PayStyle"), this);
        Modal::exec(&dialog);
    }
    // The stored query is rerun with this number, so the same ticket becomes current and a changed
    // payment style shows. If the ticket has left the list, row 0 becomes current.
    openTickets(no);
}
