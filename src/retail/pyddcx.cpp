/*
 * Browses reservations. 查询 reads the date range and user into mFrom, mTo and mUser, and every
 * later reload (after a delete) and every 定位 search uses those stored values rather than the
 * widgets. A HeadLinesBrowser owns both grids and the data sets behind heads() and lines(). It
 * loads the lines of whichever head is current and finds a head by part of its number. Printing
 * and deleting both act on the browser's current number and do nothing when there is none.
 */
#include "retail/pyddcx.h"
#include "ui_pyddcx.h"

#include "app/core/session.h"
#include "app/core/users.h"
#include "app/daterange.h"
#include "app/gridnavigator.h"
#include "app/headlinesbrowser.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "retail/core/reservation.h"
#include "retail/reservationslip.h"

#include <QAction>

namespace {

// Caption of the delete confirmation.
const QString kCaption = QStringLiteral("提示");

} // namespace

TFMYDDCX::TFMYDDCX(QWidget *parent) : QDialog(parent), mUi(new Ui::TFMYDDCX)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("FMYDDCX"));
    setWindowFlag(Qt::Tool);

    HeadLinesBrowser::Setup b;
    b.headGrid = mUi->QLDBGrid1;
    b.lineGrid = mUi->RzDBGrid2;
    b.locateBox = mUi->RzEdit1;
    // The field named here is the number of a head; that number is what the lines query, printing
    // and deletion are given.
    b.numberField = QStringLiteral("F_proofno");
    // Each entry is a field, its caption and its column width.
    b.headColumns = {{QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                     {QStringLiteral("F_Time"), QStringLiteral("时间"), 70},
                     {QStringLiteral("F_proofNo"), QStringLiteral("单号"), 100},
                     {QStringLiteral("F_Money"), QStringLiteral("预定金额"), 80},
                     {QStringLiteral("f_dhsj"), QStringLiteral("到货日期"), 80},
                     {QStringLiteral("F_Operator"), QStringLiteral("制单"), 70},
                     {QStringLiteral("F_remark"), QStringLiteral("备注"), 160},
                     {QStringLiteral("cardno"), QStringLiteral("会员"), 100}};
    b.lineColumns = {{QStringLiteral("F_Index"), QStringLiteral("序号"), 40},
                     {QStringLiteral("F_spid"), QStringLiteral("编号"), 60},
                     {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 140},
                     {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
                     {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 50},
                     {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 80},
                     {QStringLiteral("F_Qty"), QStringLiteral("数量"), 60},
                     {QStringLiteral("F_Price"), QStringLiteral("单价"), 60},
                     {QStringLiteral("F_Money"), QStringLiteral("金额"), 70},
                     {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 80},
                     {QStringLiteral("f_enddate"), QStringLiteral("有效期"), 80}};
    // Called with the current head's number to load its lines.
    b.lines = [](const QString &number) { return ReservationQuery::lines(number); };
    // Under a user filter the reservation found may not be listed: the cursor then stays.
    b.locate = [this](const QString &fragment) { return ReservationQuery::locate(fragment, mFrom, mTo); };
    b.headsFailure = QStringLiteral("查询预订单失败");
    b.linesFailure = QStringLiteral("读取预订单明细失败");
    mBrowser = new HeadLinesBrowser(b, this);
    // The footer is attached to the browser's heads data set, so it must come after mBrowser
    // exists. It labels the F_Date column 合计 and sums F_Money over the listed reservations.
    mUi->QLDBGrid1Footer->attach(mUi->QLDBGrid1, heads());
    mUi->QLDBGrid1Footer->setFooter(QStringLiteral("F_Date"), GridFooter::Kind::Text, QStringLiteral("合计"));
    mUi->QLDBGrid1Footer->setFooter(QStringLiteral("F_Money"), GridFooter::Kind::Sum);
    GridNavigator::attach(mUi->QLDBGrid1, mUi->nbFirst, mUi->nbPrior, mUi->nbNext, mUi->nbLast);

    // Delete is offered only through the heads grid's context menu; N1Click itself checks for the
    // exact admin.
    auto *remove = new QAction(QStringLiteral("删除"), mUi->QLDBGrid1);
    remove->setObjectName(QStringLiteral("N1"));
    mUi->QLDBGrid1->addAction(remove);
    mUi->QLDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, &TFMYDDCX::N1Click);

    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &TFMYDDCX::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &TFMYDDCX::RzBitBtn2Click);

    mUi->RzDateTimePicker1->setDate(QDate::currentDate());
    mUi->RzDateTimePicker2->setDate(QDate::currentDate());
    QString error;
    const std::optional<QStringList> names = Users::names(&error);
    // A failed user read is reported and leaves the list empty; names are trimmed before they are
    // added.
    if (reportIfFailed(names ? DbResult::success() : DbResult::failure(error), QStringLiteral("读取用户失败"), this))
        for (const QString &name : *names)
            mUi->RzComboBox1->addItem(name.trimmed());
    // Clears both selection and text so no user is chosen at first; RzBitBtn1Click takes whatever
    // text is shown, typed or picked.
    mUi->RzComboBox1->setCurrentIndex(-1);
    mUi->RzComboBox1->setEditText(QString());
}

TFMYDDCX::~TFMYDDCX()
{
    delete mUi;
}

void TFMYDDCX::RzBitBtn1Click()
{
    // When readDateRange rejects the range, nothing is stored or reloaded, so the previous 查询
    // stays in effect.
    if (!readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &mFrom, &mTo))
        return;
    // The combo's text is taken as is, so a typed name is used as well as a listed one.
    mUser = mUi->RzComboBox1->currentText();
    openHeads(0);
}

// Opens the heads of the last 查询 with the row `row` current (as near as the list allows).
void TFMYDDCX::openHeads(int row)
{
    // The query is rebuilt from the stored criteria on each call, so a reload after a delete
    // repeats the last 查询 even if the widgets have changed since.
    mBrowser->openHeads(ReservationQuery::heads(mFrom, mTo, mUser), row);
}

void TFMYDDCX::RzEdit1Enter()
{
    mBrowser->locate();
}

void TFMYDDCX::RzBitBtn2Click()
{
    const QString number = mBrowser->currentNumber();
    if (!number.isEmpty())
        PrintReservationSlip(number, this);
}

void TFMYDDCX::N1Click()
{
    // Only the exact admin may delete; for anyone else the menu item does nothing.
    if (!Session::current().isExactAdmin())
        return;
    const QString number = mBrowser->currentNumber();
    if (number.isEmpty())
        return;
    if (!Prompt::ask(QStringLiteral("确认要将[") + number + QStringLiteral("]删除吗?"), kCaption,
                     PromptService::Icon::Question, this))
        return;
    // Taken before the delete and reload, so the cursor returns to the same position in the
    // refreshed list.
    const int row = mUi->QLDBGrid1->currentIndex().row();
    // A failed delete is reported and the list is not reloaded.
    if (!reportIfFailed(ReservationQuery::remove(number), QStringLiteral("删除预订单失败"), this))
        return;
    openHeads(row);
}

DataSet *TFMYDDCX::heads() const
{
    return mBrowser->heads();
}

DataSet *TFMYDDCX::lines() const
{
    return mBrowser->lines();
}
