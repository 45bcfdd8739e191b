/*
 * Shows one member's point redemptions and records new ones against the member's balance. The
 * constructor fills the header labels from the caller's values and loads the history grid. 新增
 * stamps the server date and unlocks the entry fields; 保存 hands the amount to
 * MemberPoints::redeem. On success it refreshes the balance label from the store and reloads the
 * history. Every query reads the card number back from RzLabel7, so that label is the dialog's
 * key.
 */
#include "refdata/phyjf.h"
#include "ui_phyjf.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "refdata/core/memberpoints.h"
#include "refdata/members.h"
#include "platform/core/numbertext.h"

Tfmhyjf::Tfmhyjf(const QString &cardNo, const QString &name, const QString &balanceText, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmhyjf), mHistory(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmhyjf"));
    EnterFocus::install(this);
    mUi->RzLabel7->setText(cardNo);
    mUi->RzLabel8->setText(name);
    // This text is shown as the caller gave it until a successful save replaces it through
    // showBalance.
    mUi->RzLabel9->setText(balanceText);
    mHistory->setColumns({{QStringLiteral("rq"), QStringLiteral("日期")},
                          {QStringLiteral("card"), QStringLiteral("会员编号"), 110},
                          {QStringLiteral("cjje"), QStringLiteral("冲减金额")},
                          {QStringLiteral("bz"), QStringLiteral("备注"), 200},
                          {QStringLiteral("jsr"), QStringLiteral("经手人")}});
    mHistory->attach(mUi->QLDBGrid1);
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmhyjf::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmhyjf::RzToolButton2Click);
    // Loading here means the grid already holds the card's history when the caller shows the
    // dialog.
    FormShow();
}

Tfmhyjf::~Tfmhyjf()
{
    delete mUi;
}

void Tfmhyjf::FormShow()
{
    const PickQuery rows = MemberPoints::historyQuery(mUi->RzLabel7->text());
    // A failed read is only reported; the dialog still opens.
    if (!mHistory->open(rows.text, rows.values))
        reportIfFailed(DbResult::failure(mHistory->lastError()), QStringLiteral("读取积分记录失败"), this);
}

// 新增 and 保存 are never enabled together by this toggle, and the note and amount fields accept input
// only while entering.
void Tfmhyjf::setEntering(bool entering)
{
    mUi->RzToolButton1->setEnabled(!entering);
    mUi->RzToolButton2->setEnabled(entering);
    mUi->RzEdit1->setReadOnly(!entering);
    mUi->RzNumericEdit1->setReadOnly(!entering);
}

void Tfmhyjf::RzToolButton1Click()
{
    // The status pane holds the redemption date that 保存 passes to redeem, so 新增 must come before a
    // save.
    mUi->RzStatusPane1->setText(ServerDateText());
    setEntering(true);
    mUi->RzEdit1->setFocus();
}

void Tfmhyjf::RzToolButton2Click()
{
    const qint64 amount = Money::toFen(mUi->RzNumericEdit1->value());
    // Disabled for the duration of the call so a second click cannot save twice; each failure
    // branch turns it back on.
    mUi->RzToolButton2->setEnabled(false);
    // The stored balance decides, not the label: another workstation may have redeemed since
    // the dialog opened.
    const MemberPoints::Outcome r =
        MemberPoints::redeem(mUi->RzLabel7->text().trimmed(), amount, mUi->RzStatusPane1->text(), mUi->RzEdit1->text(),
                             Session::current().user);
    if (r.status == MemberPoints::Status::Refused) {
        mUi->RzToolButton2->setEnabled(true);
        Members::plainMessage(QStringLiteral("冲减金额不能大于消费金额"), this);
        mUi->RzNumericEdit1->setFocus();
        return;
    }
    if (r.status == MemberPoints::Status::Failed) {
        qWarning("redemption not saved: %s", qPrintable(r.reason));
        Members::plainMessage(QStringLiteral("保存失败！！"), this);
        // After a failure the entry is kept and only 保存 is enabled, so the same entry can be saved
        // again without retyping.
        mUi->RzToolButton1->setEnabled(false);
        mUi->RzToolButton2->setEnabled(true);
        return;
    }
    setEntering(false);
    mUi->RzEdit1->clear();
    mUi->RzNumericEdit1->setValue(0);
    // Clearing the date means the next entry gets a fresh server date from 新增.
    mUi->RzStatusPane1->clear();
    showBalance();
    Members::plainMessage(QStringLiteral("保存成功！！"), this);
    FormShow();
}

void Tfmhyjf::showBalance()
{
    // When balanceFen yields no value, the label keeps its previous text.
    if (const std::optional<qint64> fen = MemberPoints::balanceFen(mUi->RzLabel7->text()))
        mUi->RzLabel9->setText(NumberText::plain(Money::fromFen(*fen)));
}
