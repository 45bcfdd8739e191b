/*
 * Runs the change-payment-style dialog. It shows the ticket's number, amount and current style,
 * then fills the choice box with every other style. Confirming saves the choice for the current
 * user and closes with accept; the other button rejects.
 */
#include "reports/pggskfs.h"
#include "ui_pggskfs.h"

#include "app/core/session.h"
#include "platform/dbfailure.h"
#include "reports/core/retailticketquery.h"

Tfmggskfs::Tfmggskfs(const QString &proofNo, const QString &money, const QString &payStyle, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmggskfs)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmggskfs"));
    mUi->RzStatusPane1->setText(proofNo);
    mUi->RzStatusPane2->setText(money);
    mUi->RzStatusPane3->setText(payStyle);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmggskfs::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

Tfmggskfs::~Tfmggskfs()
{
    delete mUi;
}

void Tfmggskfs::FormShow()
{
    QStringList styles;
    reportIfFailed(RetailTicketQuery::otherPayStyles(mUi->RzStatusPane3->text(), &styles),
                   QStringLiteral("读取收款方式失败"), this);
    mUi->RzComboBox1->addItems(styles);
    // With no other style to offer, the confirm button stays disabled; a failed read leaves the
    // list empty in the same way.
    mUi->RzBitBtn1->setEnabled(!styles.isEmpty());
    mUi->RzComboBox1->setFocus();
}

void Tfmggskfs::RzBitBtn1Click()
{
    const QString style = mUi->RzComboBox1->currentText().trimmed();
    // An empty choice does nothing and keeps the dialog open.
    if (style.isEmpty())
        return;
    // Only the cashier who took the ticket may change it, whoever else has the window open.
    if (!reportIfFailed(RetailTicketQuery::changePayStyle(mUi->RzStatusPane1->text(), style, Session::current().user),
                        QStringLiteral("更改收款方式失败"), this))
        return;
    accept();
}
