/*
 * Runs the shortage register window: a goods code typed in the first edit is looked up on Enter,
 * taken directly when one goods matches or chosen from the pick list in mode qhdj, and the goods'
 * last supplier is put into the remark. Enter in the quantity moves to the remark, and Enter in
 * the remark saves an entry with the server date, the goods, the quantity and its purchase price.
 * mStatement holds the list's current query, set by a date change, 查询 or the first save, and
 * reopen runs it again after each save and delete.
 */
#include "retail/pqhdj.h"
#include "ui_pqhdj.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/dataset.h"
#include "app/daterange.h"
#include "app/excelexport.h"
#include "platform/core/numbertext.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "platform/slideout.h"
#include "refdata/core/goodssearch.h"
#include "retail/core/shortageregister.h"

#include <QAction>
#include <QKeyEvent>

QPointer<Tfmqhdj> fmqhdj;

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kMode = QStringLiteral("qhdj");

bool isEnter(QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

Tfmqhdj::Tfmqhdj(QWidget *parent)
    : QWidget(parent, Qt::Tool), mUi(new Ui::Tfmqhdj), mList(new DataSet(this))
{
    mUi->setupUi(this);
    // Deleted on close, so fmqhdj turns null once the window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    SlideOut::install(this, 450);

    mList->setColumns({{QStringLiteral("f_id"), QStringLiteral("流水号"), 60},
                       {QStringLiteral("f_date"), QStringLiteral("日期"), 80},
                       {QStringLiteral("F_spid"), QStringLiteral("编号"), 60},
                       {QStringLiteral("F_GoodsName"), QStringLiteral("品名"), 130},
                       {QStringLiteral("F_Goodstyle"), QStringLiteral("规格"), 80},
                       {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位"), 45},
                       {QStringLiteral("F_GoodsArea"), QStringLiteral("产地"), 90},
                       {QStringLiteral("F_dhsj"), QStringLiteral("订货数量"), 60},
                       {QStringLiteral("F_Qty"), QStringLiteral("库存"), 55},
                       {QStringLiteral("F_dj"), QStringLiteral("进价"), 55},
                       {QStringLiteral("zz"), QStringLiteral("执行"), 55},
                       {QStringLiteral("F_remark"), QStringLiteral("备注"), 120},
                       {QStringLiteral("F_djr"), QStringLiteral("登记人"), 70},
                       {QStringLiteral("F_MEDGoodsNo"), QStringLiteral("采购类型"), 70}});
    mList->attach(mUi->QLDBGrid1);

    // The grid's context menu offers only 删除, which runs N1Click on the current row.
    auto *remove = new QAction(QStringLiteral("删除"), mUi->QLDBGrid1);
    remove->setObjectName(QStringLiteral("N1"));
    mUi->QLDBGrid1->addAction(remove);
    mUi->QLDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this, &Tfmqhdj::N1Click);

    for (QLineEdit *edit : {mUi->RzEdit1, mUi->RzEdit2, mUi->RzEdit3})
        edit->installEventFilter(this);
    // A code typed over is no longer the goods looked up.
    connect(mUi->RzEdit1, &QLineEdit::textEdited, this, [this] {
        mGoodsId = 0;
        mUi->RzStatusPane1->clear();
    });
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmqhdj::RzBitBtn1Click);
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmqhdj::RzButton1Click);

    // The first selected row supplies goods id, name and purchase price; an empty selection
    // cancels without touching the form.
    mPick = PickModes::add(kMode, {[this] { return PickSql; },
                                   [this](Tfxd &xd, const QList<int> &rows) {
                                       if (rows.isEmpty())
                                           return PickOutcome::Cancel;
                                       const int r = rows.first();
                                       takeGoods(xd.value(r, QStringLiteral("编号")).toLongLong(),
                                                 xd.value(r, QStringLiteral("名称")).toString(),
                                                 xd.value(r, QStringLiteral("进价")).toDouble());
                                       return PickOutcome::Done;
                                   },
                                   {}});

    // The server date, read as yyyy-MM-dd, sets both pickers; when it does not parse the local
    // date is used instead.
    const QDate today = QDate::fromString(ServerDateText(), kDate);
    mUi->RzDateTimePicker1->setDate(today.isValid() ? today : QDate::currentDate());
    mUi->RzDateTimePicker2->setDate(mUi->RzDateTimePicker1->date());
    // Connected after the first date is set: the list stays empty until the user acts.
    connect(mUi->RzDateTimePicker1, &QDateEdit::dateChanged, this, &Tfmqhdj::RzDateTimePicker1Change);
}

Tfmqhdj::~Tfmqhdj()
{
    delete mUi;
}

bool Tfmqhdj::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are filtered; the quantity edit hands every key to quantityKey, the other
    // two edits act only on Enter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == mUi->RzEdit1 && isEnter(key)) {
        RzEdit1Enter();
        return true;
    }
    if (watched == mUi->RzEdit2)
        return quantityKey(key);
    if (watched == mUi->RzEdit3 && isEnter(key)) {
        RzEdit3Enter();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// 订货数量 takes digits and one decimal point; Enter goes on to 备注.
bool Tfmqhdj::quantityKey(QKeyEvent *key)
{
    if (isEnter(key)) {
        mUi->RzEdit3->setFocus();
        return true;
    }
    const QString text = key->text();
    // Returning false lets the edit handle the key: empty text, Backspace, Delete and control
    // characters pass unchanged.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || !text.at(0).isPrint())
        return false;
    // Text of more than one character from one press is refused as a whole.
    if (text.size() != 1)
        return true;
    const QChar ch = text.at(0);
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        return false;
    // At most one point: with 12 in the field a '.' passes and gives 12., a second '.' is then
    // refused, as is any other character.
    if (ch == QLatin1Char('.') && !mUi->RzEdit2->text().contains(QLatin1Char('.')))
        return false;
    return true;
}

void Tfmqhdj::takeGoods(qint64 id, const QString &name, double buyPrice)
{
    mGoodsId = id;
    // setText does not emit textEdited, so filling the code here keeps mGoodsId instead of
    // resetting it.
    mUi->RzEdit1->setText(QString::number(id));
    mUi->RzStatusPane1->setText(name.trimmed());
    // Kept as the price of the entry RzEdit3Enter saves.
    PickedBuyPrice = buyPrice;
    mUi->RzEdit2->setFocus();
}

void Tfmqhdj::RzEdit1Enter()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    const GoodsSearch search(GoodsSearch::GoodsItems);
    const GoodsSearch::Answer found = search.find(text);
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), this))
        return;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), kCaption, this);
        return;
    }
    // PickSql serves both cases: one match reads its single row with it, several matches show it
    // in the pick list.
    PickSql = search.pick(text, ShortageRegister::pickColumns(), QStringLiteral("F_spid"));
    if (found.count == 1) {
        DataSet one;
        // A query that fails or returns no row is reported and nothing is taken.
        if (!one.open(PickSql.text, PickSql.values) || one.rowCount() == 0) {
            reportIfFailed(DbResult::failure(one.lastError()), QStringLiteral("查询商品失败"), this);
            return;
        }
        takeGoods(one.value(0, QStringLiteral("编号")).toLongLong(), one.value(0, QStringLiteral("名称")).toString(),
                  one.value(0, QStringLiteral("进价")).toDouble());
    } else {
        Tfxd xd(this);
        xd.PickMode = kMode;
        xd.showModal();
    }
    // Without a taken goods (mGoodsId is 0 once the code was typed over and no lookup took one) no
    // supplier is read.
    if (mGoodsId == 0 || mUi->RzStatusPane1->text().isEmpty())
        return;
    QString supplier, error;
    if (!reportIfFailed(ShortageRegister::lastSupplier(mGoodsId, &supplier, &error) ? DbResult::success()
                                                                                     : DbResult::failure(error),
                        QStringLiteral("读取供应商失败"), this))
        return;
    // An empty supplier leaves whatever remark is already typed.
    if (!supplier.isEmpty())
        mUi->RzEdit3->setText(supplier);
}

void Tfmqhdj::RzEdit3Enter()
{
    // Nothing is saved without a looked-up goods; Enter in the remark then does nothing.
    if (mGoodsId == 0 || mUi->RzStatusPane1->text().isEmpty())
        return;
    QString typed = mUi->RzEdit2->text().trimmed();
    if (typed.isEmpty())
        typed = QStringLiteral("0");
    double quantity = 0;
    // The key filter limits single characters but not the whole text, so the quantity is parsed
    // again and must not be negative.
    if (!NumberText::parse(typed, &quantity, NumberText::Sign::NonNegative)) {
        Prompt::info(QStringLiteral("输入格式错误"), kCaption, this);
        mUi->RzEdit2->setFocus();
        return;
    }
    if (!Prompt::ask(QStringLiteral("确认要保存商品缺货登记表吗?"), kCaption, PromptService::Icon::Question, this))
        return;
    ShortageRegister::Entry e;
    e.date = ServerDateText();
    e.goodsId = mGoodsId;
    e.quantity = quantity;
    e.price = PickedBuyPrice;
    e.remark = mUi->RzEdit3->text();
    e.user = Session::current().user;
    if (!reportIfFailed(ShortageRegister::add(e), QStringLiteral("保存缺货登记失败"), this))
        return;
    // A register not yet listed shows the day of the first date, so the new entry is seen.
    if (mStatement.text.isEmpty())
        mStatement = ShortageRegister::day(mUi->RzDateTimePicker1->date().toString(kDate));
    // After the save the list is read again and the form cleared, with focus back on the code for
    // the next goods.
    reopen();
    mGoodsId = 0;
    PickedBuyPrice = 0;
    for (QLineEdit *edit : {mUi->RzEdit1, mUi->RzEdit2, mUi->RzEdit3})
        edit->clear();
    mUi->RzStatusPane1->clear();
    mUi->RzEdit1->setFocus();
}

void Tfmqhdj::reopen()
{
    // Before any date change, 查询 or save the statement is empty and the list is not queried.
    if (mStatement.text.isEmpty())
        return;
    if (!mList->open(mStatement.text, mStatement.values))
        reportIfFailed(DbResult::failure(mList->lastError()), QStringLiteral("查询缺货登记失败"), this);
}

void Tfmqhdj::RzDateTimePicker1Change()
{
    // A change of the first date lists that single day, replacing any period 查询 set.
    mStatement = ShortageRegister::day(mUi->RzDateTimePicker1->date().toString(kDate));
    reopen();
}

void Tfmqhdj::RzBitBtn1Click()
{
    QString from, to;
    // When readDateRange refuses the two dates, the list keeps its current statement.
    if (!readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &from, &to))
        return;
    mStatement = ShortageRegister::period(from, to, mUi->RzEdit4->text());
    reopen();
}

void Tfmqhdj::N1Click()
{
    const QModelIndex current = mUi->QLDBGrid1->currentIndex();
    // An id is read only from an open list with a current cell; otherwise it stays null and
    // nothing is deleted.
    const QVariant id = mList->isOpen() && current.isValid() ? mList->value(current.row(), QStringLiteral("f_id"))
                                                              : QVariant();
    if (!id.isNull() && id.toString().trimmed() != QString()
        && Prompt::ask(QStringLiteral("确认要将[") + id.toString() + QStringLiteral("]号商品删除吗?"), kCaption,
                       PromptService::Icon::Question, this))
        reportIfFailed(ShortageRegister::remove(id.toLongLong()), QStringLiteral("删除缺货登记失败"), this);
    // The list is read again whether the delete ran, was declined or failed.
    reopen();
}

void Tfmqhdj::RzButton1Click()
{
    const QString name = AskExportFileName(this);
    // With no file name chosen nothing is exported.
    if (name.isEmpty())
        return;
    ExportGridToExcel(mUi->QLDBGrid1, name);
}
