#pragma once

#include "app/xd.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Tfmhygl;
}

class DataSet;
namespace CodeTree {
class CurrentNode;
}
class QModelIndex;
class QTreeWidgetItem;

// Members and member categories (会员管理): the categories as a tree, the members of the
// chosen category in the grid, the clicked member's retail tickets below it. Categories are
// added and renamed through Tfmhylb, members through Tfmhybj. Opened modally from the menu.
//
// 编辑 and 删除 act on the member last clicked in the grid now shown (SelectedCardNo), else on
// the selected category: a click on a category forgets the clicked member.
class Tfmhygl : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmhygl(QWidget *parent = nullptr);
    ~Tfmhygl() override;

    QString NodeText;       // trimmed caption of the last clicked tree node
    QString NodeCode;       // category code of the last clicked category node
    QString SelectedCardNo; // card number of the member row last clicked, or empty
    PickQuery PickSql;      // the rows the pick list shows in mode "yyhy"

    // Lists the members again with the grid's current condition (after a save).
    void reloadMembers();

    DataSet *ADOQuery2() const { return mMembers; }
    DataSet *ADO3() const { return mTickets; }

private:
    void FormShow();
    void listMembers(const QString &categoryCode); // empty: every member
    void setSelectedCard(const QString &cardNo);
    void RzTreeView1Click(QTreeWidgetItem *item);
    void RzDBGrid1CellClick(const QModelIndex &index);
    void RzDBGrid1DblClick();
    void RzToolButton1Click(); // 添加
    void RzToolButton2Click(); // 编辑
    void RzToolButton3Click(); // 删除
    void RzToolButton5Click(); // 导出
    void RzToolButton9Click(); // 会员消费明细
    void RzToolButton11Click(); // 过滤
    void RzEdit1Enter();       // Enter in the locate box
    bool isCategoryNode(QTreeWidgetItem *node) const;
    void editMember(const QString &cardNo);
    // Moves the member grid to the member with exactly this number; false when it is not
    // listed.
    bool locateCard(const QString &cardNo);
    // Moves the member grid to the first member whose number begins with `prefix`.
    void locateCardPrefix(const QString &prefix);

    // The points functions: 积分兑奖, the panels 补积分 and 会员补卡, 批量积分清除.
    void connectPoints();
    void updatePointButtons();
    QVariant currentMemberValue(const QString &field) const; // of the grid's current row
    void RzToolButton6Click();  // 积分兑奖
    void RzToolButton7Click();  // 补积分: shows its panel
    void RzToolButton8Click();  // 补卡: shows its panel
    void RzToolButton10Click(); // 批量积分清除
    void RzBitBtn1Click();      // 补积分 确定
    void RzBitBtn3Click();      // 补卡 确定

    Ui::Tfmhygl *mUi;
    DataSet *mMembers;
    DataSet *mTickets;
    QTreeWidgetItem *actedNode();

    QTreeWidgetItem *mRoot = nullptr;
    std::unique_ptr<CodeTree::CurrentNode> mNode;
    QString mGridCategory; // the member grid's current condition
    PickModes::Registration mPickMode;
};
