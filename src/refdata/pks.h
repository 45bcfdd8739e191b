#pragma once

#include "app/xd.h"
#include "refdata/core/partnerstore.h"

#include <QPointer>
#include <QWidget>

namespace Ui {
class Tfmks;
}

class DataSet;
class QModelIndex;
class QTreeWidgetItem;

// The business partners "客商信息": the partner types as a tree, the partners of the chosen
// type in the grid, add and edit through Tfmksbj, delete (user "admin" only), and the locate
// box with the pick list in mode "ks". Non-drug suppliers are listed only while the hidden box
// (shown by a double-click on the toolbar) is ticked at a tree click.
// A single-instance child window of the main window, kept in `fmks`.
class Tfmks : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmks(QWidget *parent = nullptr);
    ~Tfmks() override;

    QString NodeCode;          // type code of the last clicked node, empty for the root
    QString NodeText;          // trimmed caption of the last clicked node
    QString SelectedPartnerId; // id of the partner row last clicked, empty after a tree click
    PickQuery PickSql;         // the pick list's rows in mode "ks"

    DataSet *ADOQuery2() const { return mGrid; }
    // The grid's query again with the condition of the last tree click.
    void reopenGrid();
    // Moves the grid to partner `id` when it is listed; false when it is not.
    bool locatePartner(qint64 id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void buildTree();
    void openGrid(const PartnerStore::Condition &condition);
    // The type code of a node: empty for the root.
    QString codeOf(QTreeWidgetItem *node) const;
    void RzTreeView1Click(QTreeWidgetItem *node);
    void RzDBGrid1CellClick(const QModelIndex &index);
    void RzToolButton1Click(); // 添加
    void RzToolButton2Click(); // 编辑
    void RzToolButton3Click(); // 删除
    void RzEdit1Enter();       // the locate box
    void afterEditor(int result);
    PickOutcome pickWriteBack(Tfxd &xd, int row);

    Ui::Tfmks *mUi;
    DataSet *mGrid;
    QTreeWidgetItem *mRoot = nullptr;
    PartnerStore::Condition mCondition;
    PickModes::Registration mPickKs;
    bool mShown = false;
};

extern QPointer<Tfmks> fmks;
