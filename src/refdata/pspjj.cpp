#include "refdata/pspjj.h"
#include "ui_pspjj.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/goodspairs.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

using namespace GoodsPairs;

Tfmspjj::Tfmspjj(const Goods &goods, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmspjj), mLines(new DocumentLines(GoodsPairs::kind(), this)), mGoods(goods.id)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmspjj"));
    setWindowFlag(Qt::Tool);
    mUi->RzStatusPane1->setText(QString::number(goods.id));
    mUi->RzStatusPane2->setText(goods.name);
    mUi->RzStatusPane3->setText(goods.style);
    mUi->RzStatusPane4->setText(goods.area);
    mUi->RzStatusPane5->setText(goods.unit);

    LineGrid *g = mUi->RzStringGrid1;
    g->setLines(mLines);
    connect(g, &LineGrid::enterPressed, this, &Tfmspjj::gridEnter);
    connect(g, &LineGrid::cellTyped, this, &Tfmspjj::gridTyped);
    connect(g, &LineGrid::deleteLineRequested, this, &Tfmspjj::gridDeleteLine);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmspjj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmspjj::RzBitBtn2Click);

    mPick = PickModes::add(QStringLiteral("spjj"), {[this] { return PickSql; },
                                                    [this](Tfxd &xd, const QList<int> &rows) {
                                                        QVariantMap goods;
                                                        for (const char *alias : {"编号", "名称", "规格", "产地", "单位"}) {
                                                            const QString name = QString::fromUtf8(alias);
                                                            goods.insert(name, xd.value(rows.first(), name));
                                                        }
                                                        return fill(mLines->CurrentRow, goods) ? PickOutcome::Done
                                                                                               : PickOutcome::StayOpen;
                                                    },
                                                    {}});

    reportIfFailed(load(mGoods, mLines), QStringLiteral("读取配伍禁忌失败"), this);
    g->setFocus();
    g->setCell(1, GoodsId);
}

Tfmspjj::~Tfmspjj()
{
    delete mUi;
}

LineGrid *Tfmspjj::grid() const
{
    return mUi->RzStringGrid1;
}

void Tfmspjj::gridEnter(int row, int col)
{
    if (col == GoodsId && (row == 1 || !mLines->text(row - 1, Name).trimmed().isEmpty()))
        goodsLookup(row);
}

void Tfmspjj::gridTyped(int row, int col)
{
    if (col == GoodsId)
        goodsRetyped(*mLines, row);
}

void Tfmspjj::goodsLookup(int row)
{
    mLines->CurrentRow = row;
    mLines->CurrentCol = GoodsId;
    const LineLookup a = findGoods(mLines->text(row, GoodsId));
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), this))
        return;
    if (a.count == 0) {
        Prompt::plain(QStringLiteral("没有符合条件的商品."), this);
        grid()->setCell(row, GoodsId);
        return;
    }
    if (a.count == 1) {
        if (!fill(row, a.row))
            grid()->setCell(row, GoodsId);
        return;
    }
    PickSql = a.pick;
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("spjj");
    xd.showModal();
}

bool Tfmspjj::fill(int row, const QVariantMap &goods)
{
    // A goods listed against itself would make every prescription holding it refuse it.
    if (goods.value(QStringLiteral("编号")).toLongLong() == mGoods) {
        Prompt::plain(QStringLiteral("不能与本商品配伍"), this);
        return false;
    }
    fillLine(*mLines, row, goods);
    grid()->setCell(row, Reason);
    return true;
}

void Tfmspjj::gridDeleteLine(int row)
{
    if (Prompt::ask(QStringLiteral("确认要删除当前行吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        mLines->removeLine(row);
    grid()->setCell(qMin(row, mLines->lineRows()), GoodsId);
}

void Tfmspjj::RzBitBtn1Click()
{
    if (!Prompt::ask(QStringLiteral("确认要保存单据吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    const DbResult saved = save(mGoods, *mLines);
    if (!saved) {
        qWarning("goods pairs of %lld not saved: %s", mGoods, qPrintable(saved.reason));
        Prompt::plain(QStringLiteral("保存失败！！"), this);
        return;
    }
    Prompt::plain(QStringLiteral("保存成功！！"), this);
    accept();
}

void Tfmspjj::RzBitBtn2Click()
{
    reject();
}
