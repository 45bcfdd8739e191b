/*
 * Lists every ticket line bought on one card, read-only. The constructor defines the grid's
 * columns, attaches the grid, and opens MemberStore::ticketLines once for the given card. Nothing
 * reloads it afterwards, so the dialog shows the rows as they stood when it was built.
 */
#include "refdata/phyxfmx.h"
#include "ui_phyxfmx.h"

#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "refdata/core/memberstore.h"

Tfmhyxfmx::Tfmhyxfmx(const QString &cardNo, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmhyxfmx), mRows(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhyxfmx"));
    // Each entry pairs a query field with its caption and, where a third value is given, a column
    // width.
    mRows->setColumns({{QStringLiteral("F_proofNo"), QStringLiteral("单号"), 110},
                       {QStringLiteral("F_Date"), QStringLiteral("日期"), 80},
                       {QStringLiteral("F_Staff"), QStringLiteral("销售员")},
                       {QStringLiteral("F_PayStyle"), QStringLiteral("付款方式")},
                       {QStringLiteral("F_Time"), QStringLiteral("时间")},
                       {QStringLiteral("pm"), QStringLiteral("品名"), 120},
                       {QStringLiteral("dw"), QStringLiteral("单位"), 40},
                       {QStringLiteral("gg"), QStringLiteral("规格")},
                       {QStringLiteral("cd"), QStringLiteral("产地"), 100},
                       {QStringLiteral("F_Qty"), QStringLiteral("数量"), 50},
                       {QStringLiteral("F_Price"), QStringLiteral("单价"), 60},
                       {QStringLiteral("F_Money"), QStringLiteral("金额"), 60},
                       {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80},
                       {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")}});
    mRows->attach(mUi->QLDBGrid1);
    // The amount is the line's, not the ticket's.
    const PickQuery lines = MemberStore::ticketLines(cardNo);
    // A failed read is reported, and the dialog is still constructed with whatever the grid holds.
    if (!mRows->open(lines.text, lines.values))
        reportIfFailed(DbResult::failure(mRows->lastError()), QStringLiteral("读取会员消费明细失败"), this);
}

Tfmhyxfmx::~Tfmhyxfmx()
{
    delete mUi;
}
