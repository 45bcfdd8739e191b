#pragma once

#include "app/xd.h"
#include "refdata/pspbj.h"

#include <QPointer>
#include <memory>
#include <QWidget>

namespace CodeTree {
class CurrentNode;
}

namespace Ui {
class Tfmspxx;
}

class GoodsGrid;
class QModelIndex;
class QTreeWidgetItem;

// The goods catalogue "商品信息设置": the category tree (top and sub-categories), the goods
// items of the chosen category, the locate box with the pick list in mode "sp", and add, edit
// and delete of categories (Tfmcplb) and goods items (Tfmspbj).
// A single-instance child window of the main window, kept in `fmspxx`.
class Tfmspxx : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmspxx(QWidget *parent = nullptr);
    ~Tfmspxx() override;

    QString NodeText;        // trimmed caption of the last clicked tree node
    QString NodeCode;        // code of the last clicked category
    QString NodeLevel;       // "0".."3": what 添加 or 编辑 opened last
    QString SelectedGoodsId; // id of the goods row last clicked, empty after a tree click
    GoodsPrefillTexts GoodsPrefill; // texts of the goods row last clicked
    PickQuery PickSql;       // the pick list's rows in mode "sp"

    GoodsGrid *ADOQuery2() const { return mGrid; }
    // After a goods save: the grid's query again with its condition, moved to goods `id`.
    void reopenAndLocate(qint64 id);
    // Moves the grid to goods `id` when it is listed; false when it is not.
    bool locateGoods(qint64 id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void buildTree();
    QTreeWidgetItem *selectedNode();
    int levelOf(QTreeWidgetItem *node) const; // 0 root, 1 top category, 2 sub-category
    void openGrid(const QString &codePrefix);
    void RzTreeView1Click(QTreeWidgetItem *node);
    void RzDBGrid1CellClick(const QModelIndex &index);
    void RzDBGrid1DblClick(const QModelIndex &index);
    void RzToolButton1Click(); // 添加
    void RzToolButton2Click(); // 编辑
    void RzToolButton3Click(); // 删除
    void RzToolButton6Click(); // 配伍禁忌
    void RzEdit1Enter();       // the locate box
    void deleteGoods();
    void deleteCategory(QTreeWidgetItem *node);
    PickOutcome pickWriteBack(Tfxd &xd, int row);

    Ui::Tfmspxx *mUi;
    GoodsGrid *mGrid;
    QTreeWidgetItem *mRoot = nullptr;
    std::unique_ptr<CodeTree::CurrentNode> mNode;
    PickModes::Registration mPickSp;
    bool mShown = false;
};

extern QPointer<Tfmspxx> fmspxx;
