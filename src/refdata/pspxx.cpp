/*
 * Runs the goods catalogue window. On first show it builds a category tree from GoodsCatalogue and
 * fills a GoodsGrid, which is reopened with a code prefix taken from each clicked node. Clicking,
 * locating or keyboard-moving to a grid row records its id in SelectedGoodsId and its texts in
 * GoodsPrefill. The toolbar then acts on that goods when one is recorded, and otherwise on the
 * current tree node: Tfmcplb for categories, Tfmspbj or Tfmspjj for goods. The locate box either
 * moves straight to a single match or fills PickSql and opens the pick list in mode "sp".
 */
#include "refdata/pspxx.h"
#include "ui_pspxx.h"

#include "app/core/session.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "app/codetree.h"
#include "platform/dbfailure.h"
#include "refdata/core/categorystore.h"
#include "refdata/core/goodscatalogue.h"
#include "refdata/core/goodschanges.h"
#include "refdata/core/goodssearch.h"
#include "refdata/core/goodsstore.h"
#include "refdata/core/goodsgrid.h"
#include "refdata/pcplb.h"
#include "refdata/pspjj.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeWidget>

// Holds the one catalogue that reacts to goods saves; being a QPointer, it becomes null when that
// window is destroyed.
QPointer<Tfmspxx> fmspxx;

namespace {

const QString kRootCaption = QStringLiteral("商品类别");

// The tree's pictures: every node starts closed, a clicked node shows open.
QIcon nodeIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
}

QIcon clickedNodeIcon()
{
    QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    icon.addPixmap(QApplication::style()->standardIcon(QStyle::SP_DirLinkOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

} // namespace

Tfmspxx::Tfmspxx(QWidget *parent) : QWidget(parent), mUi(new Ui::Tfmspxx), mGrid(new GoodsGrid(this))
{
    mUi->setupUi(this);
    mNode = std::make_unique<CodeTree::CurrentNode>(mUi->RzTreeView1, [this](QTreeWidgetItem *node) { RzTreeView1Click(node); });
    setObjectName(QStringLiteral("fmspxx"));
    mUi->RzSplitter1->setSizes({220, 680});
    mUi->RzSplitter1->setStretchFactor(1, 1);

    QTableView *grid = mUi->RzDBGrid1;
    grid->setModel(mGrid);
    grid->horizontalHeader()->setSectionsClickable(true);
    for (int c = 0; c < GoodsGrid::columns().size(); ++c)
        grid->setColumnWidth(c, GoodsGrid::columns().at(c).width);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, mGrid, &GoodsGrid::sortByColumn);
    connect(grid, &QTableView::clicked, this, &Tfmspxx::RzDBGrid1CellClick);
    // Only row moves made while the grid has focus count as a click. The currentRowChanged that
    // setCurrentIndex raises in an unfocused grid is ignored, which is why locateGoods calls
    // RzDBGrid1CellClick itself.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, grid](const QModelIndex &now) {
        if (grid->hasFocus() && now.isValid())
            RzDBGrid1CellClick(now);
    });
    connect(grid, &QTableView::doubleClicked, this, &Tfmspxx::RzDBGrid1DblClick);

    QTreeWidget *tree = mUi->RzTreeView1;
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { RzTreeView1Click(node); });
    // Nodes the category dialog adds get the first picture too.
    connect(tree->model(), &QAbstractItemModel::rowsInserted, this,
            [tree](const QModelIndex &parentIndex, int first, int last) {
                // itemFromIndex gives null for rows added at the top level, so those get no
                // picture here; buildTree sets the root's own.
                QTreeWidgetItem *parentNode = tree->itemFromIndex(parentIndex);
                for (int i = first; i <= last && parentNode; ++i)
                    if (QTreeWidgetItem *child = parentNode->child(i); child && child->icon(0).isNull())
                        child->setIcon(0, nodeIcon());
            });

    // A save in the goods editor shows in the catalogue the menu opened.
    connect(&GoodsChanges::instance(), &GoodsChanges::saved, this, [this](qint64 goodsId) {
        // A Tfmspxx that is not the one held in fmspxx ignores the signal.
        if (fmspxx == this)
            reopenAndLocate(goodsId);
    });
    connect(mUi->RzToolButton1, &QToolButton::clicked, this, &Tfmspxx::RzToolButton1Click);
    connect(mUi->RzToolButton2, &QToolButton::clicked, this, &Tfmspxx::RzToolButton2Click);
    connect(mUi->RzToolButton3, &QToolButton::clicked, this, &Tfmspxx::RzToolButton3Click);
    connect(mUi->RzToolButton5, &QToolButton::clicked, this, &QWidget::close);
    connect(mUi->RzToolButton6, &QToolButton::clicked, this, &Tfmspxx::RzToolButton6Click);
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, &Tfmspxx::RzEdit1Enter);

    // The third callback only puts a row's id into the locate box. pickWriteBack does the same and
    // also moves the grid to that id.
    mPickSp = PickModes::add(QStringLiteral("sp"),
                             {[this] { return PickSql; },
                              [this](Tfxd &xd, const QList<int> &rows) { return pickWriteBack(xd, rows.first()); },
                              [this](Tfxd &xd, int row) {
                                  mUi->RzEdit1->setText(xd.value(row, QStringLiteral("编号")).toString());
                              }});

    // A connection that dropped is tried once more; the window opens either way.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (db.isValid() && !db.isOpen())
        db.open();
}

Tfmspxx::~Tfmspxx()
{
    delete mUi;
}

void Tfmspxx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only when firstShowMaximized reports true, with mShown as its flag, so later
    // shows keep the tree and grid as the user left them.
    if (Windows::firstShowMaximized(this, &mShown))
        FormShow();
}

void Tfmspxx::FormShow()
{
    // The remembered goods and node are cleared before the tree is rebuilt, so no selection points
    // at a row or node that is gone.
    GoodsPrefill = {};
    NodeCode.clear();
    SelectedGoodsId.clear();
    buildTree();
    openGrid(QString());
}

void Tfmspxx::buildTree()
{
    QTreeWidget *tree = mUi->RzTreeView1;
    tree->clear();
    mRoot = new QTreeWidgetItem(tree, {kRootCaption});
    mRoot->setIcon(0, nodeIcon());
    const QList<GoodsCatalogue::Category> tops = GoodsCatalogue::categoryTree();
    for (const GoodsCatalogue::Category &top : tops) {
        // Captions have the form "[code]name" and the code is later read back from them. Top
        // captions are written untrimmed, while sub-category code and name are trimmed.
        auto *topNode = new QTreeWidgetItem(mRoot, {u'[' + top.code + u']' + top.name});
        for (const GoodsCatalogue::Category &sub : top.children)
            new QTreeWidgetItem(topNode, {u'[' + sub.code.trimmed() + u']' + sub.name.trimmed()});
    }
    // The tree starts on its root, as a focused tree does: 添加, 编辑 and 删除 then act at once.
    tree->setCurrentItem(mRoot);
    tree->setFocus();
    tree->expandAll();
    NodeText.clear();
    mNode->shown();
}

QTreeWidgetItem *Tfmspxx::selectedNode()
{
    return mNode->get();
}

int Tfmspxx::levelOf(QTreeWidgetItem *node) const
{
    if (!node || node == mRoot)
        return 0;
    // Any node below the root that is not its direct child counts as 2.
    return node->parent() == mRoot ? 1 : 2;
}

void Tfmspxx::openGrid(const QString &codePrefix)
{
    QTableView *grid = mUi->RzDBGrid1;
    // Updates are off while the model reloads, so the view repaints once. The error is reported
    // only after updates are back on.
    grid->setUpdatesEnabled(false);
    const bool ok = mGrid->open(codePrefix);
    grid->setUpdatesEnabled(true);
    if (!ok)
        reportIfFailed(DbResult::failure(mGrid->lastError()), QStringLiteral("读取商品失败"), this);
}

void Tfmspxx::reopenAndLocate(qint64 id)
{
    QTableView *grid = mUi->RzDBGrid1;
    grid->setUpdatesEnabled(false);
    const bool ok = mGrid->reopen();
    // locateGoods runs even when reopen failed. It returns false, moving nothing, when the id is
    // not among the rows.
    locateGoods(id);
    grid->setUpdatesEnabled(true);
    if (!ok)
        reportIfFailed(DbResult::failure(mGrid->lastError()), QStringLiteral("读取商品失败"), this);
}

bool Tfmspxx::locateGoods(qint64 id)
{
    const int row = mGrid->rowOfId(id);
    if (row < 0)
        return false;
    QTableView *grid = mUi->RzDBGrid1;
    grid->setCurrentIndex(mGrid->index(row, 0));
    grid->scrollTo(mGrid->index(row, 0));
    // The highlighted goods is the one 编辑 and 删除 act on.
    RzDBGrid1CellClick(mGrid->index(row, 0));
    return true;
}

void Tfmspxx::RzTreeView1Click(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // A tree click drops the goods selection first, so 编辑 and 删除 act on the node until a grid row
    // is chosen again.
    SelectedGoodsId.clear();
    mUi->RzToolButton6->setEnabled(false);
    mNode->shown();
    NodeText = node->text(0).trimmed();
    const int level = levelOf(node);
    if (level == 0) {
        openGrid(QString());
    } else {
        NodeCode = CodeTree::codeOfCaption(NodeText);
        // A top node filters by the first 2 characters of its code, and a sub-category by the
        // first 4. For example, code "0102" gives "01" on a level-1 node and "0102" on a level-2
        // node.
        openGrid(NodeCode.left(level == 1 ? 2 : 4));
    }
    node->setIcon(0, clickedNodeIcon());
}

void Tfmspxx::RzDBGrid1CellClick(const QModelIndex &index)
{
    // The row clicked, located or reached by keyboard is the one chosen for 编辑 and 删除.
    if (!index.isValid() || mGrid->idAt(index.row()) == 0) {
        SelectedGoodsId.clear();
        mUi->RzToolButton6->setEnabled(false);
        return;
    }
    const int row = index.row();
    // An id of 0 counts as no goods. Otherwise the id is kept as text, and the eight texts fill
    // GoodsPrefill in its field order for a later new goods and for the 配伍禁忌 dialog.
    SelectedGoodsId = QString::number(mGrid->idAt(row));
    auto text = [&](const char *field) { return mGrid->value(row, QString::fromLatin1(field)).toString(); };
    GoodsPrefill = {text("F_goodsname"), text("f_goodstyle"), text("F_goodsunit"), text("F_goodsarea"),
                    text("F_produceowner"), text("f_fileno"), text("F_drugform"), text("f_ccway")};
    mUi->RzToolButton6->setEnabled(true);
}

void Tfmspxx::RzDBGrid1DblClick(const QModelIndex &index)
{
    if (!index.isValid() || mGrid->idAt(index.row()) == 0)
        return;
    Tfmspbj::editGoods(QString::number(mGrid->idAt(index.row())), this);
}

void Tfmspxx::RzToolButton1Click()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    // On the root, 添加 opens the category dialog at level "0", and on a top category at level "1".
    // On a sub-category it starts a new goods with that sub-category's code and the last clicked
    // row's texts as prefill.
    switch (levelOf(node)) {
    case 0: {
        NodeLevel = QStringLiteral("0");
        Tfmcplb dialog(QString(), NodeLevel, node, this);
        Modal::exec(&dialog);
        break;
    }
    case 1: {
        NodeLevel = QStringLiteral("1");
        Tfmcplb dialog(QString(), NodeLevel, node, this);
        Modal::exec(&dialog);
        break;
    }
    default:
        NodeLevel = QStringLiteral("3");
        Tfmspbj::newGoods(CodeTree::codeOfCaption(node->text(0)), GoodsPrefill, this);
        break;
    }
}

void Tfmspxx::RzToolButton2Click()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    // A selected goods wins over the node; the node here only has to be non-null.
    if (!SelectedGoodsId.isEmpty()) {
        Tfmspbj::editGoods(SelectedGoodsId, this);
        return;
    }
    const int level = levelOf(node);
    if (level == 0)
        return;
    // Level 1 or 2 becomes NodeLevel "1" or "2" for the category dialog in "edit" mode.
    NodeLevel = QString::number(level);
    Tfmcplb dialog(QStringLiteral("edit"), NodeLevel, node, this);
    Modal::exec(&dialog);
}

void Tfmspxx::RzToolButton3Click()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    if (!SelectedGoodsId.isEmpty()) {
        deleteGoods();
        return;
    }
    if (levelOf(node) > 0)
        deleteCategory(node);
}

void Tfmspxx::RzToolButton6Click()
{
    if (SelectedGoodsId.isEmpty())
        return;
    // The Goods fields take GoodsPrefill in the struct's order: id, name, style, area, unit.
    const Tfmspjj::Goods goods{SelectedGoodsId.toLongLong(), GoodsPrefill.goodsname, GoodsPrefill.goodstyle,
                               GoodsPrefill.goodsarea, GoodsPrefill.goodsunit};
    Tfmspjj pairs(goods, this);
    Modal::exec(&pairs);
}

void Tfmspxx::deleteGoods()
{
    // Only "admin" itself (exactly, letter case included) deletes goods; others are not told.
    if (!Session::current().isExactAdmin())
        return;
    const qint64 id = SelectedGoodsId.toLongLong();
    const int row = mGrid->rowOfId(id);
    // A goods missing from the grid's rows is still asked about, with an empty name after its id.
    const QString name = row < 0 ? QString() : mGrid->value(row, QStringLiteral("F_goodsname")).toString().trimmed();
    // The question names the goods, so the user sees which one goes.
    if (!Prompt::askDefaultNo(QStringLiteral("[%1]%2\n").arg(id).arg(name)
                                  + QStringLiteral("如果发生了业务，删除此商品可能造成数据丢失，确认删除此信息吗？"),
                              QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // The row leaves the grid only after the store reports success; on failure the selection
    // stays.
    if (!reportIfFailed(GoodsStore().remove(id), QStringLiteral("删除商品失败"), this))
        return;
    mGrid->removeId(id);
    SelectedGoodsId.clear();
    mUi->RzToolButton6->setEnabled(false);
}

void Tfmspxx::deleteCategory(QTreeWidgetItem *node)
{
    // The tree now highlights a neighbour: the grid shows its goods.
    if (deleteCategoryNode(CategoryStore::Kind::Goods, node, levelOf(node), this))
        mNode->get();
}

void Tfmspxx::RzEdit1Enter()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    const GoodsSearch search;
    const GoodsSearch::Answer found = search.find(text);
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), this))
        return;
    if (found.count == 0) {
        Prompt::plain(QStringLiteral("没有符合条件的单据"), this);
        return;
    }
    if (found.count == 1) {
        // When the single match is not among the grid's current rows, locateGoods returns false
        // and nothing moves or is said.
        locateGoods(found.id);
        return;
    }
    // PickSql must be set before showModal, because the "sp" registration returns it as the list's
    // query. Its aliases, 编号 above all, are the names pickWriteBack and the third callback read.
    PickSql = search.pick(text, QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "f_simplename AS 简码, F_saleprice2 AS 零售价, F_hyj AS 会员价, F_qty AS 数量"), QStringLiteral("F_spid"));
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("sp");
    xd.showModal();
}

PickOutcome Tfmspxx::pickWriteBack(Tfxd &xd, int row)
{
    const QString id = xd.value(row, QStringLiteral("编号")).toString();
    mUi->RzEdit1->setText(id);
    locateGoods(id.toLongLong());
    // Done is returned even when the goods is not in the grid's rows.
    return PickOutcome::Done;
}
