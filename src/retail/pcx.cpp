/*
 * Transfers a prescription to the retail counter. The user may find a member card with Enter in
 * RzEdit1, choose a doctor whose fee is looked up, enter a processing fee and give the number of
 * doses. RzBitBtn1Click builds the ticket through PrescriptionTransfer, refuses when lines are bad
 * or stock is short, and hands the ticket to the counter window only when that counter holds no
 * line, then accepts. Tfmcf closes itself on that acceptance.
 */
#include "retail/pcx.h"
#include "ui_pcx.h"

#include "app/windows.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "refdata/core/membersearch.h"
#include "retail/core/counterstore.h"
#include "retail/core/prescriptiontransfer.h"
#include "retail/plskp.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

Tfmcx::Tfmcx(const Prescription &prescription, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmcx), mPrescription(prescription)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmcx"));
    // Doses range 0 to 9999 while typing; 0 is refused when confirming.
    mUi->RzNumericEdit1->setValidator(new QIntValidator(0, 9999, this));
    // No sign is accepted, so the processing fee cannot be negative.
    mUi->RzEdit4->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this));
    CounterStore::Lists lists;
    if (reportIfFailed(CounterStore::readLists(&lists), QStringLiteral("读取医生失败"), this))
        mUi->RzComboBox1->addItems(lists.doctors);
    // Starts with no doctor selected, so no fee is looked up until one is chosen.
    mUi->RzComboBox1->setCurrentIndex(-1);
    mUi->RzComboBox1->setEditText(QString());
    // Member prices belong to the card a lookup found: a changed number drops them.
    connect(mUi->RzEdit1, &QLineEdit::textEdited, this, [this] {
        mUi->RzEdit2->clear();
        mUi->RzEdit3->clear();
    });
    connect(mUi->RzComboBox1, &QComboBox::currentTextChanged, this, &Tfmcx::doctorChanged);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmcx::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmcx::RzBitBtn2Click);
    for (QWidget *w : {static_cast<QWidget *>(mUi->RzEdit1), static_cast<QWidget *>(mUi->RzComboBox1),
                       static_cast<QWidget *>(mUi->RzEdit4), static_cast<QWidget *>(mUi->RzNumericEdit1)})
        w->installEventFilter(this);
    // Pick mode "cxmk" fills the card number, name and spent amount from the chosen member row.
    mPick = PickModes::add(QStringLiteral("cxmk"), {[this] { return PickSql; },
                                                    [this](Tfxd &xd, const QList<int> &rows) {
                                                        const int r = rows.first();
                                                        mUi->RzEdit1->setText(xd.value(r, QStringLiteral("编号")).toString());
                                                        mUi->RzEdit2->setText(xd.value(r, QStringLiteral("名称")).toString());
                                                        mUi->RzEdit3->setText(Money::numberText(
                                                            xd.value(r, QStringLiteral("消费金额")).toDouble()));
                                                        return PickOutcome::Done;
                                                    },
                                                    {}});
    mUi->RzEdit1->setFocus();
}

Tfmcx::~Tfmcx()
{
    delete mUi;
}

bool Tfmcx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter walks card, doctor, fee, doses, then the confirm button, and is consumed so it
        // never reaches the dialog's default-button handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == mUi->RzEdit1)
                memberLookup();
            else if (watched == mUi->RzComboBox1)
                mUi->RzEdit4->setFocus();
            else if (watched == mUi->RzEdit4)
                mUi->RzNumericEdit1->setFocus();
            else if (watched == mUi->RzNumericEdit1)
                mUi->RzBitBtn1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmcx::memberLookup()
{
    const QString t = mUi->RzEdit1->text().trimmed();
    if (t.isEmpty())
        return;
    // Only cards in use: a replaced card must not collect points.
    const MemberSearch::Answer found = MemberSearch::find(t, MemberSearch::Scope::ActiveCards);
    if (!reportIfFailed(found.status, QStringLiteral("查询会员失败"), this))
        return;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的会员"), kCaption, this);
        return;
    }
    // With several matches the pick list fills the fields through the "cxmk" registration; either
    // way the focus then moves to the doctor.
    if (found.count == 1) {
        mUi->RzEdit1->setText(found.member.cardNo);
        mUi->RzEdit2->setText(found.member.name);
        mUi->RzEdit3->setText(Money::numberText(found.member.spent));
    } else {
        PickSql = MemberSearch::pick(t, MemberSearch::Scope::ActiveCards,
                                     MemberSearch::salePickColumns(),
                                     QStringLiteral("cardno"));
        Tfxd xd(this);
        xd.PickMode = QStringLiteral("cxmk");
        xd.showModal();
    }
    mUi->RzComboBox1->setFocus();
}

void Tfmcx::doctorChanged()
{
    const QString doctor = mUi->RzComboBox1->currentText().trimmed();
    // An emptied doctor field returns here, so mDoctorFeeFen keeps the fee of the doctor chosen
    // before.
    if (doctor.isEmpty())
        return;
    QList<qint64> fees;
    if (!reportIfFailed(CounterStore::doctorFees(doctor, &fees), QStringLiteral("读取诊费失败"), this))
        return;
    // Only a doctor with exactly one fee row gets a fee; none or two rows both give 0.
    mDoctorFeeFen = fees.size() == 1 ? fees.first() : 0;
}

void Tfmcx::RzBitBtn1Click()
{
    const int doses = mUi->RzNumericEdit1->text().toInt();
    if (doses < 1) {
        Prompt::info(QStringLiteral("请输入付数"), kCaption, this);
        mUi->RzNumericEdit1->setFocus();
        return;
    }
    qint64 processingFen = 0;
    const QString fee = mUi->RzEdit4->text().trimmed();
    // An empty fee counts as 0; otherwise the text must parse into fen.
    if (!fee.isEmpty() && !Money::parseFen(fee, &processingFen)) {
        Prompt::info(QStringLiteral("输入格式错误"), kCaption, this);
        mUi->RzEdit4->setFocus();
        return;
    }
    PrescriptionTransfer::Request r;
    r.prescriptionNo = mPrescription.number;
    r.source = mPrescription.source;
    r.patient = mPrescription.patient;
    r.doses = doses;
    r.cardNo = mUi->RzEdit1->text().trimmed();
    r.memberName = mUi->RzEdit2->text();
    r.memberBalance = mUi->RzEdit3->text().toDouble();
    // Member prices apply only when a lookup filled the name or the spent amount; editing the card
    // number clears both, so a typed card without a lookup sells at retail prices.
    r.memberPrices = !mUi->RzEdit2->text().isEmpty() || !mUi->RzEdit3->text().isEmpty();
    r.doctor = mUi->RzComboBox1->currentText().trimmed();
    r.doctorFeeFen = mDoctorFeeFen;
    r.processingFeeFen = processingFen;
    const PrescriptionTransfer::Result t = PrescriptionTransfer::build(r);
    if (!reportIfFailed(t.status, QStringLiteral("读取处方失败"), this))
        return;
    if (!t.badLines.isEmpty()) {
        for (const QString &text : t.badLines)
            Prompt::info(text, kCaption, this);
        return;
    }
    // Any shortage refuses the whole transfer after each shortage message and the refusal text.
    if (!t.shortages.isEmpty()) {
        for (const QString &text : t.shortages)
            Prompt::info(text, kCaption, this);
        Prompt::info(PrescriptionTransfer::refusedText(), kCaption, this);
        return;
    }
    Tfmlskp *counter = Windows::openSingle<Tfmlskp>(fmlskp);
    // A counter already holding a line refuses the hand-over, so the prescription never joins
    // another sale; the dialog stays open.
    if (counter->holdsLine()) {
        Prompt::info(QStringLiteral("当前零售单还有商品，请先收款或挂单"), kCaption, this);
        return;
    }
    counter->receivePrescription(t.ticket);
    // Accepting only after the counter received the ticket is what lets Tfmcf close.
    accept();
}

void Tfmcx::RzBitBtn2Click()
{
    reject();
}
