/*
 * Splits packs of one goods into units of another. Entering the source goods finds its id and
 * lists its stock rows. A row with a name enables the button that moves on to the target goods,
 * which has its own lookup. Enter in the rate box shows the rate and the unit price and enables
 * save. Save checks its inputs, confirms, then calls PackSplit::split and resets the form. The two
 * ids count only while their boxes hold what a lookup found.
 */
#include "stock/pspcl.h"
#include "ui_pspcl.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "stock/core/packsplit.h"
#include "stock/core/stockposting.h"
#include "platform/core/numbertext.h"

#include <QKeyEvent>

QPointer<Tfmspcl> fmspcl;

namespace {
const QString kHint = QStringLiteral("提示");
}

Tfmspcl::Tfmspcl(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmspcl), mRows(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmspcl"));
    setWindowFlag(Qt::Tool);
    fmspcl = this;

    // The date box only shows today's date; at save time the request takes today() again.
    mUi->RzEdit1->setText(Stock::StockService::today());
    mRows->setColumns({{QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 120},
                       {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
                       {QStringLiteral("F_StoreLoc"), QStringLiteral("货位"), 60},
                       {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 40},
                       {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 80},
                       {QStringLiteral("F_qty"), QStringLiteral("数量"), 50},
                       {QStringLiteral("F_Price"), QStringLiteral("进价"), 60},
                       {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号"), 70},
                       {QStringLiteral("F_EndDate"), QStringLiteral("有效期"), 80},
                       {QStringLiteral("F_JRdate"), QStringLiteral("入库日期"), 80},
                       {QStringLiteral("F_id"), QStringLiteral("库存id"), 50},
                       {QStringLiteral("F_ksid"), QStringLiteral("客商id"), 50},
                       {QStringLiteral("f_proofno"), QStringLiteral("单据号"), 90}});
    mRows->attach(mUi->RzDBGrid1);

    connect(mUi->RzEdit2, &QLineEdit::returnPressed, this, &Tfmspcl::sourceLookup);
    connect(mUi->RzEdit4, &QLineEdit::returnPressed, this, &Tfmspcl::targetLookup);
    // An id counts only as its lookup found it.
    connect(mUi->RzEdit2, &QLineEdit::textEdited, this, [this] { mSourceId = 0; });
    connect(mUi->RzEdit4, &QLineEdit::textEdited, this, [this] { mTargetId = 0; });
    connect(mUi->RzDBGrid1, &QAbstractItemView::clicked, this, &Tfmspcl::rowClicked);
    connect(mUi->RzButton1, &QPushButton::clicked, this, [this] { mUi->RzEdit4->setFocus(); });
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmspcl::saveClick);
    // Unticked, the pack count is fixed at 1. Ticking the box or clearing it resets the count to 1
    // each time.
    connect(mUi->RzCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        mUi->RzNumericEdit2->setValue(1);
        mUi->RzNumericEdit2->setReadOnly(!on);
        if (on)
            mUi->RzNumericEdit2->setFocus();
    });
    // Enter in the rate box first commits the half-typed text, so rateEntered() reads the value
    // that is shown. Enter on either button clicks it. Enter is consumed in both cases.
    for (QWidget *w : {static_cast<QWidget *>(mUi->RzNumericEdit1), static_cast<QWidget *>(mUi->RzButton1),
                       static_cast<QWidget *>(mUi->RzButton2)})
        w->installEventFilter(this);

    // Both pick modes read the same PickSql, which goodsLookup sets just before it opens the
    // picker.
    auto sql = [this] { return PickSql; };
    // Only the first chosen row is used, and its "编号" becomes both the id and the text in the box.
    mSourceMode = PickModes::add(QStringLiteral("spcl"), {sql, [this](Tfxd &d, const QList<int> &rows) {
        if (!rows.isEmpty()) {
            mSourceId = d.value(rows.first(), QStringLiteral("编号")).toLongLong();
            mUi->RzEdit2->setText(d.value(rows.first(), QStringLiteral("编号")).toString());
            mUi->RzEdit3->setText(d.value(rows.first(), QStringLiteral("名称")).toString().trimmed());
        }
        return PickOutcome::Done;
    }, {}});
    mTargetMode = PickModes::add(QStringLiteral("spcl1"), {sql, [this](Tfxd &d, const QList<int> &rows) {
        if (!rows.isEmpty()) {
            mTargetId = d.value(rows.first(), QStringLiteral("编号")).toLongLong();
            mUi->RzEdit4->setText(d.value(rows.first(), QStringLiteral("编号")).toString());
            mUi->RzEdit5->setText(d.value(rows.first(), QStringLiteral("名称")).toString().trimmed());
            mUi->RzLabel7->setText(d.value(rows.first(), QStringLiteral("单位")).toString().trimmed());
        }
        return PickOutcome::Done;
    }, {}});
}

Tfmspcl::~Tfmspcl()
{
    delete mUi;
}

bool Tfmspcl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == mUi->RzNumericEdit1) {
                mUi->RzNumericEdit1->interpretText();
                rateEntered();
            } else if (auto *b = qobject_cast<QPushButton *>(watched)) {
                b->click();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false on a read error or on no match, so the caller does not go on. It returns true when
// one goods was found or when the picker was shown, even if the picker set nothing. For that
// reason showStockRows() checks mSourceId again.
bool Tfmspcl::goodsLookup(const PackSplit::GoodsAnswer &a, const QString &pickMode, qint64 *id, QLineEdit *idEdit,
                          QLineEdit *nameEdit, QLabel *unitLabel)
{
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), this))
        return false;
    if (a.count == 0) {
        Prompt::warning(PackSplit::NoMatch, kHint, this);
        return false;
    }
    if (a.count == 1) {
        *id = a.id;
        idEdit->setText(QString::number(a.id));
        nameEdit->setText(a.name);
        if (unitLabel)
            unitLabel->setText(a.unit);
    } else {
        PickSql = a.pick;
        Tfxd xd(this);
        xd.PickMode = pickMode;
        xd.showModal();
    }
    return true;
}

void Tfmspcl::sourceLookup()
{
    if (goodsLookup(PackSplit::sourceGoods(mUi->RzEdit2->text()), QStringLiteral("spcl"), &mSourceId, mUi->RzEdit2,
                    mUi->RzEdit3, nullptr))
        showStockRows();
}

void Tfmspcl::showStockRows()
{
    // The old rows are closed and the next button is disabled first, so the stock of an earlier
    // source cannot be used.
    mRows->close();
    mUi->RzButton1->setEnabled(false);
    if (mSourceId == 0)
        return;
    const PickQuery q = PackSplit::stockRows(mSourceId);
    if (!mRows->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mRows->lastError()), QStringLiteral("读取库存失败"), this);
    mUi->RzDBGrid1->setFocus();
}

int Tfmspcl::selectedRow() const
{
    const QModelIndex i = mUi->RzDBGrid1->currentIndex();
    // Returns -1 when no rows are open, when no cell is current, or when the current row lies past
    // the data.
    return mRows->isOpen() && i.isValid() && i.row() < mRows->rowCount() ? i.row() : -1;
}

void Tfmspcl::rowClicked()
{
    const int row = selectedRow();
    // Only a row with a non-blank goods name lets the user go on to the target.
    mUi->RzButton1->setEnabled(row >= 0 && !mRows->value(row, QStringLiteral("F_GoodsName")).toString().trimmed().isEmpty());
}

void Tfmspcl::targetLookup()
{
    if (goodsLookup(PackSplit::targetGoods(mUi->RzEdit4->text()), QStringLiteral("spcl1"), &mTargetId, mUi->RzEdit4,
                    mUi->RzEdit5, mUi->RzLabel7))
        mUi->RzNumericEdit1->setFocus();
}

void Tfmspcl::rateEntered()
{
    const double rate = mUi->RzNumericEdit1->value();
    const int row = selectedRow();
    // A rate of 0 (or below) has no unit price.
    if (rate <= 0 || row < 0)
        return;
    mUi->RzEdit6->setText(NumberText::plain(rate));
    // The unit price is worked out from the purchase price of the current row and the rate.
    mUi->RzEdit7->setText(PackSplit::unitPriceText(mRows->value(row, QStringLiteral("F_Price")).toDouble(), rate));
    mUi->RzButton2->setEnabled(true);
    mUi->RzButton2->setFocus();
}

void Tfmspcl::saveClick()
{
    const int row = selectedRow();
    // The checks run in this order: source and row, pack count, the batch's quantity, the choices
    // PackSplit::missingChoice reports, and the rate. Each failure puts focus on the box it
    // concerns.
    if (mSourceId == 0 || row < 0) {
        Prompt::warning(PackSplit::NoSource, kHint, this);
        mUi->RzEdit2->setFocus();
        return;
    }
    const int packs = mUi->RzNumericEdit2->value();
    if (packs < 1) {
        Prompt::warning(PackSplit::NoPacks, kHint, this);
        mUi->RzNumericEdit2->setFocus();
        return;
    }
    // The packs are compared with the row's stock; for example, 3 packs against a quantity of 2
    // are refused.
    if (packs > mRows->value(row, QStringLiteral("F_qty")).toDouble()) {
        Prompt::warning(PackSplit::MoreThanBatch, kHint, this);
        mUi->RzNumericEdit2->setFocus();
        return;
    }
    PackSplit::Request rq;
    rq.sourceGoods = mSourceId;
    rq.targetGoods = mTargetId;
    rq.stockId = mRows->value(row, QStringLiteral("F_id")).toLongLong();
    const QString missing = PackSplit::missingChoice(rq);
    if (!missing.isEmpty()) {
        Prompt::warning(missing, kHint, this);
        mUi->RzEdit4->setFocus();
        return;
    }
    rq.rate = mUi->RzNumericEdit1->value();
    if (rq.rate <= 0) {
        Prompt::warning(PackSplit::NoTarget, kHint, this);
        mUi->RzNumericEdit1->setFocus();
        return;
    }
    // The unit price of the row selected now, as shown.
    rq.unitPrice = PackSplit::unitPriceText(mRows->value(row, QStringLiteral("F_Price")).toDouble(), rq.rate);
    // The price and rate shown are rewritten, because the selected row can change after Enter in
    // the rate box.
    mUi->RzEdit7->setText(rq.unitPrice);
    mUi->RzEdit6->setText(NumberText::plain(rq.rate));
    rq.packs = packs;
    rq.several = mUi->RzCheckBox1->isChecked();
    rq.date = Stock::StockService::today();
    rq.user = Session::current().user;
    // A refused confirmation still reaches reset(), which clears the entries. A failed split
    // returns before reset(), so the entries stay for another try.
    if (Prompt::ask(QStringLiteral("确认要进行此拆零吗?"), kHint, PromptService::Icon::Question, this)) {
        const PackSplit::Result r = PackSplit::split(rq);
        if (!r.ok) {
            if (!r.userText.isEmpty())
                Prompt::warning(r.userText, kHint, this);
            reportIfFailed(DbResult::failure(r.reason), QStringLiteral("保存失败！！"), this);
            return;
        }
        Prompt::info(QStringLiteral("保存成功！！"), kHint, this);
    }
    reset();
}

void Tfmspcl::reset()
{
    mUi->RzButton2->setEnabled(false);
    mUi->RzButton1->setEnabled(false);
    mUi->RzEdit4->clear();
    mUi->RzEdit6->clear();
    mUi->RzEdit2->clear();
    mSourceId = mTargetId = 0;
    // Clearing the box fires its toggled handler if it was ticked; that handler sets the count to
    // 1 and makes it read-only again.
    mUi->RzCheckBox1->setChecked(false);
    mUi->RzNumericEdit2->setValue(1);
    mRows->close();
    mUi->RzEdit2->setFocus();
}
