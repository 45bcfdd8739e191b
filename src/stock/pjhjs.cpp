/*
 * Drives the settlement-by-amount sheet on top of the shared settlement form. Picking lines
 * refreshes RzStatusPane5 with the sum of the picked payables. Leaving a cell caps the settled and
 * written-off amounts of the row that was left, and typing in an amount column validates that row
 * and refreshes the total. 计算 checks the amounts in RzEdit5 and RzEdit6 against the picked sum and
 * the owed amount in RzStatusPane3, then spreads them over the payables from the top; 清零 empties
 * both amount columns. Both edits are cleared when a sheet starts and after an audit.
 */
#include "stock/pjhjs.h"
#include "ui_pjhjs.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/settlement.h"
#include "platform/core/money.h"
#include "platform/prompt.h"
#include "stock/core/settlementaudit.h"
#include "stock/core/settlementspread.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

QPointer<Tfmjhjs> fmjhjs;

using namespace SettlementByAmount;

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kBadNumber = QStringLiteral("输入格式错误");

} // namespace

Tfmjhjs::Tfmjhjs(QWidget *parent)
    : SettlementForm(SettlementByAmount::kind(), SettlementAudit::ByAmount, parent), mUi(new Ui::Tfmjhjs)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhjs"));
    attachSettlement();
    // Digits, one point and one minus sign.
    auto *amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this);
    // The pattern also admits partial text such as "-" or ".", so calculateClick still parses each
    // edit before using it.
    mUi->RzEdit5->setValidator(amount);
    mUi->RzEdit6->setValidator(amount);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmjhjs::calculateClick);
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmjhjs::clearClick);
    // Leaving a cell caps the row that was left; previous is zero-based and the lines are
    // one-based.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                if (previous.isValid())
                    capAmounts(previous.row() + 1);
            });
    connect(grid(), &LineGrid::cellTyped, this, &Tfmjhjs::checkTyped);
}

Tfmjhjs::~Tfmjhjs()
{
    delete mUi;
}

void Tfmjhjs::goodsShown(int)
{
    // After a pick: what the lines picked so far are owed.
    qint64 sum = 0;
    DocumentLines *l = lines();
    // Only rows with a goods id count, and a payable that does not parse adds nothing instead of
    // stopping the sum.
    for (int row = 1; row <= l->lineRows(); ++row) {
        qint64 fen = 0;
        if (!l->text(row, GoodsId).trimmed().isEmpty() && Money::parseFen(l->text(row, Payable), &fen))
            sum += fen;
    }
    mUi->RzStatusPane5->setText(Money::text(sum));
}

void Tfmjhjs::started()
{
    // The base start runs first, then both amount edits are emptied so that a new sheet begins
    // with no amounts.
    SettlementForm::started();
    mUi->RzEdit5->clear();
    mUi->RzEdit6->clear();
}

void Tfmjhjs::afterAudit(const QString &number)
{
    for (QLineEdit *e : {mUi->RzEdit5, mUi->RzEdit6})
        e->clear();
    SettlementForm::afterAudit(number);
}

void Tfmjhjs::capAmounts(int row)
{
    DocumentLines *l = lines();
    if (row < 1 || l->text(row, Name).trimmed().isEmpty())
        return;
    qint64 payable = 0;
    if (!Money::parseFen(l->text(row, Payable), &payable))
        return;
    bool changed = false;
    for (int col : {int(Settled), int(WrittenOff)}) {
        const QString t = l->text(row, col).trimmed();
        qint64 fen = 0;
        // A lone minus sign is reported and replaced by 0, and it counts as a change so that the
        // total is refreshed.
        if (t == QLatin1String("-")) {
            Prompt::warning(kBadNumber, kTitle, this);
            l->setText(row, col, QStringLiteral("0"));
            changed = true;
            continue;
        }
        if (!Money::parseFen(t, &fen))
            continue;
        // A return's payable is negative: the amounts are held between it and 0 the other way.
        const bool beyond = payable >= 0 ? fen > payable : fen < payable;
        // With a payable of -50.00, a settled -60.00 is beyond and is set back to -50.00, while
        // -30.00 stays.
        if (!beyond)
            continue;
        Prompt::warning(col == Settled ? QStringLiteral("结算金额不能大于应付金额") : QStringLiteral("冲账金额不能大于应付金额"),
                        kTitle, this);
        l->setText(row, col, l->text(row, Payable));
        changed = true;
    }
    // The total is refreshed only when a cell was rewritten.
    if (changed)
        l->refreshTotal();
}

void Tfmjhjs::checkTyped(int row, int col)
{
    if (col != Payable && col != Settled && col != WrittenOff)
        return;
    DocumentLines *l = lines();
    const QString settled = l->text(row, Settled).trimmed();
    // While the settled cell holds just "-", the row is left alone until typing is finished.
    if (l->text(row, GoodsId).trimmed().isEmpty() || settled == QLatin1String("-"))
        return;
    for (int c : {int(Settled), int(WrittenOff)}) {
        const QString t = l->text(row, c).trimmed();
        // An empty or lone-minus write-off is skipped; the settled amount gets no such exemption
        // here.
        if (c == WrittenOff && (t.isEmpty() || t == QLatin1String("-")))
            continue;
        qint64 fen = 0;
        // The first bad cell is reset to 0 and ends the check without a total refresh.
        if (!Money::parseFen(t, &fen)) {
            Prompt::warning(kBadNumber, kTitle, this);
            l->setText(row, c, QStringLiteral("0"));
            return;
        }
    }
    l->refreshTotal();
}

void Tfmjhjs::calculateClick()
{
    QLineEdit *paid = mUi->RzEdit5, *written = mUi->RzEdit6;
    // Both edits must hold text, otherwise 计算 does nothing.
    if (paid->text().trimmed().isEmpty() || written->text().trimmed().isEmpty())
        return;
    qint64 selected = 0;
    if (!Money::parseFen(mUi->RzStatusPane5->text(), &selected))
        return; // nothing picked yet: there is nothing to spread over
    qint64 paidFen = 0, writtenFen = 0;
    // Each edit is parsed first; the first one that fails is reset to 0 and focused, and nothing
    // is spread.
    for (QLineEdit *e : {paid, written}) {
        qint64 fen = 0;
        if (!Money::parseFen(e->text(), &fen)) {
            Prompt::warning(kBadNumber, kTitle, this);
            e->setText(QStringLiteral("0"));
            e->setFocus();
            return;
        }
    }
    // Both edits are now known to parse, so the values are read again into paidFen and writtenFen.
    Money::parseFen(paid->text(), &paidFen);
    Money::parseFen(written->text(), &writtenFen);
    // Paying more than the picked lines owe is cut to their sum: 120.00 paid against 100.00 picked
    // sets both the edit and paidFen to 100.00.
    if (paidFen > selected) {
        Prompt::warning(QStringLiteral("本次结算金额不能大于所选商品应付合计金额"), kTitle, this);
        paid->setText(mUi->RzStatusPane5->text());
        paidFen = selected;
        written->setFocus();
    }
    qint64 owed = 0;
    Money::parseFen(mUi->RzStatusPane3->text(), &owed);
    // Exceeding the owed amount only warns and moves the focus; the spread still goes ahead with
    // paidFen unchanged.
    if (paidFen > owed) {
        Prompt::warning(QStringLiteral("本次结算金额不能大于挂帐金额"), kTitle, this);
        paid->setFocus();
    }

    DocumentLines *l = lines();
    QList<qint64> payables;
    // Rows are taken from the top until the first row that has no name or an unparsable payable;
    // rows below that gap get no share.
    for (int row = 1; row <= l->lineRows(); ++row) {
        qint64 fen = 0;
        if (l->text(row, Name).trimmed().isEmpty() || !Money::parseFen(l->text(row, Payable), &fen))
            break;
        payables << fen;
    }
    if (payables.isEmpty())
        return;
    // spread returns one text per payable, written into the rows from 1 downward in the same
    // order.
    const QList<QString> settled = SettlementSpread::spread(payables, paidFen);
    for (int i = 0; i < settled.size(); ++i)
        l->setText(i + 1, Settled, settled[i]);
    // The written-off amount is spread over the same payables separately, so each row gets a share
    // of both amounts.
    const QList<QString> off = SettlementSpread::spread(payables, writtenFen);
    for (int i = 0; i < off.size(); ++i)
        l->setText(i + 1, WrittenOff, off[i]);
    l->refreshTotal();
}

void Tfmjhjs::clearClick()
{
    DocumentLines *l = lines();
    // Only the two amount columns are emptied; the goods and payables stay.
    for (int row = 1; row <= l->lineRows(); ++row) {
        l->setText(row, Settled, QString());
        l->setText(row, WrittenOff, QString());
    }
}

