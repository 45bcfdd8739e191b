/*
 * Edits the list of goods that must not be given with one goods. The constructor shows that goods
 * in the status panes, binds a DocumentLines model to the grid and loads the stored pairs into it.
 * Typing or Enter in the goods column goes through a LineGoodsLookup, which finds a goods or opens
 * the pick list in mode "spjj". Both that lookup and the pick list's write-back end in fill, which
 * refuses the dialog's own goods. Saving hands every line to save() for mGoods and closes the
 * dialog only when that succeeds.
 */
#include "refdata/pspjj.h"
#include "ui_pspjj.h"

#include "app/linegoodslookup.h"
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
    LineGoodsLookup::Setup lookup;
    lookup.grid = g;
    lookup.find = [](const QString &text) { return findGoods(text); };
    lookup.pickMode = QStringLiteral("spjj");
    lookup.pickSql = &PickSql;
    lookup.noGoods = [this] { Prompt::plain(QStringLiteral("没有符合条件的商品."), this); };
    lookup.fill = [this](int row, const QVariantMap &goods) { return fill(row, goods); };
    mGoodsLookup = std::make_unique<LineGoodsLookup>(lookup, this);
    connect(g, &LineGrid::enterPressed, this, [this](int row, int col) { mGoodsLookup->entered(row, col); });
    connect(g, &LineGrid::cellTyped, this, &Tfmspjj::gridTyped);
    connect(g, &LineGrid::deleteLineRequested, this, &Tfmspjj::gridDeleteLine);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmspjj::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmspjj::RzBitBtn2Click);

    mPick = PickModes::add(QStringLiteral("spjj"), {[this] { return PickSql; },
                                                    [this](Tfxd &xd, const QList<int> &rows) {
                                                        QVariantMap goods;
                                                        for (const char *alias : {"编号", "名称", "规格", "产地", "单位"}) {
                                                            const QString name = QString::fromUtf8(alias);
                                                            // Only the first picked row is used. Its five
                                                            // columns, read by their aliases, become the map
                                                            // fill expects, so the pick query must name its
                                                            // columns 编号, 名称, 规格, 产地 and 单位.
                                                            goods.insert(name, xd.value(rows.first(), name));
                                                        }
                                                        // Returning StayOpen when fill refuses the goods
                                                        // keeps the pick list up for another choice.
                                                        return fill(mLines->CurrentRow, goods) ? PickOutcome::Done
                                                                                               : PickOutcome::StayOpen;
                                                    },
                                                    {}});

    // A failed load is only reported; the dialog still opens.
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

void Tfmspjj::gridTyped(int row, int col)
{
    if (col == GoodsId)
        goodsRetyped(*mLines, row);
}

bool Tfmspjj::fill(int row, const QVariantMap &goods)
{
    // A goods listed against itself would make every prescription holding it refuse it.
    if (goods.value(QStringLiteral("编号")).toLongLong() == mGoods) {
        Prompt::plain(QStringLiteral("不能与本商品配伍"), this);
        return false;
    }
    fillLine(*mLines, row, goods);
    // After a goods is written, the cursor moves to the reason column so the reason is typed next.
    grid()->setCell(row, Reason);
    return true;
}

void Tfmspjj::gridDeleteLine(int row)
{
    if (Prompt::ask(QStringLiteral("确认要删除当前行吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        mLines->removeLine(row);
    // This runs whether or not the user confirmed. qMin keeps the cursor from going past
    // lineRows() once the last line is gone.
    grid()->setCell(qMin(row, mLines->lineRows()), GoodsId);
}

void Tfmspjj::RzBitBtn1Click()
{
    if (!Prompt::ask(QStringLiteral("确认要保存单据吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    const DbResult saved = save(mGoods, *mLines);
    if (!saved) {
        // On failure the reason goes only to the log. The user sees a fixed message, and the
        // dialog stays open with its lines for another try.
        qWarning("goods pairs of %lld not saved: %s", mGoods, qPrintable(saved.reason));
        Prompt::plain(QStringLiteral("保存失败！！"), this);
        return;
    }
    Prompt::plain(QStringLiteral("保存成功！！"), this);
    // accept() comes only after a successful save, so the caller's exec sees Accepted only for a
    // saved list.
    accept();
}

void Tfmspjj::RzBitBtn2Click()
{
    reject();
}
