#include "stock/pjhjs.h"
#include "ui_pjhjs.h"

#include "app/core/services.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/settlement.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "stock/core/settlementaudit.h"
#include "stock/core/settlementspread.h"
#include "stock/core/supplierpanes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

QPointer<Tfmjhjs> fmjhjs;

using namespace SettlementByAmount;

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kBadNumber = QStringLiteral("输入格式错误");

} // namespace

Tfmjhjs::Tfmjhjs(QWidget *parent) : DocSheetForm(SettlementByAmount::kind(), parent), mUi(new Ui::Tfmjhjs)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhjs"));
    mUi->RzStatusPane2->setText(ServerDateText());
    // The panes follow the supplier box: one read per change of its text.
    connect(mUi->RzEdit2, &QLineEdit::textChanged, this, &Tfmjhjs::showSupplierPanes);
    attach();
    // Digits, one point and one minus sign.
    auto *amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this);
    mUi->RzEdit5->setValidator(amount);
    mUi->RzEdit6->setValidator(amount);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmjhjs::calculateClick);
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmjhjs::clearClick);
    grid()->installEventFilter(this);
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

void Tfmjhjs::showSupplierPanes(const QString &supplierText)
{
    if (supplierText.trimmed().isEmpty())
        return;
    const SupplierPanes::Figures f = SupplierPanes::of(supplierText);
    if (!reportIfFailed(f.status, QStringLiteral("读取供应商失败"), this))
        return;
    mUi->RzStatusPane3->setText(f.owed);
    mUi->RzStatusPane4->setText(f.stock);
}

void Tfmjhjs::showPayableTotal()
{
    qint64 sum = 0;
    DocumentLines *l = lines();
    for (int row = 1; row <= l->lineRows(); ++row) {
        qint64 fen = 0;
        if (!l->text(row, GoodsId).trimmed().isEmpty() && Money::parseFen(l->text(row, Payable), &fen))
            sum += fen;
    }
    mUi->RzStatusPane5->setText(Money::text(sum));
}

void Tfmjhjs::goodsShown(int)
{
    showPayableTotal();
}

void Tfmjhjs::headFilled(DocumentHead &head) const
{
    head.date = mUi->RzStatusPane2->text().trimmed();
    head.extra.insert(QStringLiteral("f_jsfs"), int(SettlementAudit::ByAmount));
}

void Tfmjhjs::headShown(const DocumentHead &head)
{
    if (!head.date.isEmpty())
        mUi->RzStatusPane2->setText(head.date);
    mShownWay = wayOf(head);
}

void Tfmjhjs::started()
{
    mUi->RzEdit5->clear();
    mUi->RzEdit6->clear();
    mUi->RzStatusPane2->setText(ServerDateText());
}

void Tfmjhjs::stateChanged()
{
    // A consignment settlement read through these columns would be re-saved with the wrong
    // meanings: it is edited in its own window only.
    if (mShownWay == SettlementAudit::Consignment && !session().isEntry())
        mUi->RzToolButton3->setEnabled(false);
}

void Tfmjhjs::afterAudit(const QString &number)
{
    for (QLineEdit *e : {mUi->RzEdit5, mUi->RzEdit6})
        e->clear();
    for (QLabel *p : {mUi->RzStatusPane1, mUi->RzStatusPane3, mUi->RzStatusPane4, mUi->RzStatusPane5})
        p->clear();
    DocSheetForm::afterAudit(number);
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
        if (!beyond)
            continue;
        Prompt::warning(col == Settled ? QStringLiteral("结算金额不能大于应付金额") : QStringLiteral("冲账金额不能大于应付金额"),
                        kTitle, this);
        l->setText(row, col, l->text(row, Payable));
        changed = true;
    }
    if (changed)
        l->refreshTotal();
}

void Tfmjhjs::checkTyped(int row, int col)
{
    if (col != Payable && col != Settled && col != WrittenOff)
        return;
    DocumentLines *l = lines();
    const QString settled = l->text(row, Settled).trimmed();
    if (l->text(row, GoodsId).trimmed().isEmpty() || settled == QLatin1String("-"))
        return;
    for (int c : {int(Settled), int(WrittenOff)}) {
        const QString t = l->text(row, c).trimmed();
        if (c == WrittenOff && (t.isEmpty() || t == QLatin1String("-")))
            continue;
        qint64 fen = 0;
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
    if (paid->text().trimmed().isEmpty() || written->text().trimmed().isEmpty())
        return;
    qint64 selected = 0;
    if (!Money::parseFen(mUi->RzStatusPane5->text(), &selected))
        return; // nothing picked yet: there is nothing to spread over
    qint64 paidFen = 0, writtenFen = 0;
    for (QLineEdit *e : {paid, written}) {
        qint64 fen = 0;
        if (!Money::parseFen(e->text(), &fen)) {
            Prompt::warning(kBadNumber, kTitle, this);
            e->setText(QStringLiteral("0"));
            e->setFocus();
            return;
        }
    }
    Money::parseFen(paid->text(), &paidFen);
    Money::parseFen(written->text(), &writtenFen);
    if (paidFen > selected) {
        Prompt::warning(QStringLiteral("本次结算金额不能大于所选商品应付合计金额"), kTitle, this);
        paid->setText(mUi->RzStatusPane5->text());
        paidFen = selected;
        written->setFocus();
    }
    qint64 owed = 0;
    Money::parseFen(mUi->RzStatusPane3->text(), &owed);
    if (paidFen > owed) {
        Prompt::warning(QStringLiteral("本次结算金额不能大于挂帐金额"), kTitle, this);
        paid->setFocus();
    }

    DocumentLines *l = lines();
    QList<qint64> payables;
    for (int row = 1; row <= l->lineRows(); ++row) {
        qint64 fen = 0;
        if (l->text(row, Name).trimmed().isEmpty() || !Money::parseFen(l->text(row, Payable), &fen))
            break;
        payables << fen;
    }
    if (payables.isEmpty())
        return;
    const QList<QString> settled = SettlementSpread::spread(payables, paidFen);
    for (int i = 0; i < settled.size(); ++i)
        l->setText(i + 1, Settled, settled[i]);
    const QList<QString> off = SettlementSpread::spread(payables, writtenFen);
    for (int i = 0; i < off.size(); ++i)
        l->setText(i + 1, WrittenOff, off[i]);
    l->refreshTotal();
}

void Tfmjhjs::clearClick()
{
    DocumentLines *l = lines();
    for (int row = 1; row <= l->lineRows(); ++row) {
        l->setText(row, Settled, QString());
        l->setText(row, WrittenOff, QString());
    }
}

bool Tfmjhjs::eventFilter(QObject *watched, QEvent *event)
{
    // Without a supplier there are no lines to settle: Enter stays put.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mUi->RzEdit2->text().trimmed().isEmpty())
            return true;
    }
    return DocSheetForm::eventFilter(watched, event);
}
