/*
 * Edits the rights of each user: a fixed check tree of rights codes built from kNodes, a list of
 * the users other than the admin, and separate check boxes for codes that have no node in the
 * tree. Choosing a user makes showUser tick every node and box whose code occurs in that user's
 * stored rights text. RzBitBtn1 joins the ticked codes in a fixed order through checkedCodes and
 * stores them with the retail-return flag. RightsUserId is set by showUser and read by the save,
 * so a save always goes to the user shown last.
 */
#include "app/pqx.h"
#include "ui_pqx.h"

#include "app/core/users.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QTreeWidgetItem>

namespace {

// The check tree in its fixed order: caption, rights code (empty for groups and the display
// check, which everybody has), and the index of the parent node (-1 at the top).
struct RightsNode {
    const char *caption;
    const char *code;
    int parent;
};

// Each entry's parent index must be smaller than its own, because the constructor looks the parent
// up in mNodes, which holds only the nodes built so far. The position in this array is also the
// index that checkedCodes and rightsNode use, so inserting an entry shifts every range in
// checkedCodes.
const RightsNode kNodes[] = {
    {"零售管理", "", -1},       // 0
    {"零售开票", "A01", 0},
    {"零售单查询", "A02", 0},
    {"商品零售汇总", "A03", 0},
    {"销售员零售汇总", "A04", 0},
    {"收款员收款汇总", "A05", 0},
    {"促销查询", "A06", 0},
    {"进货业务", "", -1},       // 7
    {"采购计划", "B01", 7},
    {"药品验收", "B02", 7},
    {"进货结算", "B03", 7},
    {"进货退货", "B04", 7},
    {"进货订价估正", "B05", 7},
    {"进货单据查询", "", 7},    // 13
    {"计划单查询", "B06", 13},
    {"验收单查询", "B07", 13},
    {"结算单查询", "B08", 13},
    {"退货单查询", "B09", 13},
    {"订价单查询", "B0a", 13},
    {"库房管理", "", -1},       // 19
    {"进货入库审核", "C01", 19},
    {"商品拆零", "C02", 19},
    {"调拨管理", "C03", 19},
    {"盘点管理", "C04", 19},
    {"入库单查询", "C05", 19},
    {"限额查询", "C06", 19},
    {"商品调价", "C07", 19},
    {"质量管理", "", -1},       // 27
    {"效期月报", "D01", 27},
    {"药品养护", "D02", 27},
    {"GSP单据查询", "", 27},    // 30
    {"购进记录", "D03", 30},
    {"验收记录", "D04", 30},
    {"药品养护记录", "D05", 30},
    {"进口药品验收记录", "D06", 30},
    {"供应商一览表", "D07", 30},
    {"药品拆零记录", "D08", 30},
    {"处方药销售登记", "D09", 30},
    {"陈列药品", "", 27},       // 38
    {"基础信息设置", "", -1},   // 39
    {"商品信息管理", "E01", 39},
    {"客商信息管理", "E02", 39},
    {"职员信息管理", "E03", 39},
    {"货位信息管理", "E04", 39},
    {"会员管理", "E05", 39},
    {"系统维护", "", -1},       // 45
    {"增加用户", "F01", 45},
    {"权限管理", "F02", 45},
    {"决策支持", "", -1},       // 48
    {"商品流向", "G01", 48},
    {"库存余额", "G02", 48},
    {"客商进货汇总", "G03", 48},
    {"商品进货汇总", "G04", 48},
    {"客商应付账款", "G05", 48},
    {"万能查询", "G06", 48},
    {"进货报表", "G07", 48},
};

// The check tree keeps each node's rights code under the first role, and the user tree keeps each
// user's id under the second.
const int kCodeRole = Qt::UserRole;
const int kUserIdRole = Qt::UserRole + 1;

} // namespace

Tfmqx::Tfmqx(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmqx)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmqx"));
    for (const RightsNode &n : kNodes) {
        // For 零售开票, whose parent is 0, the parent is mNodes.at(0), that is 零售管理, which was
        // appended while index 0 was built.
        auto *item = n.parent < 0 ? new QTreeWidgetItem(mUi->RzCheckTree1)
                                  : new QTreeWidgetItem(mNodes.at(n.parent));
        item->setText(0, QString::fromUtf8(n.caption));
        item->setData(0, kCodeRole, QString::fromLatin1(n.code));
        // Each node is ticked on its own; a group does not tick its members.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Nodes are appended in array order, so mNodes.at(i) is the node of kNodes[i].
        mNodes << item;
    }
    mUi->RzCheckTree1->expandAll();
    connect(mUi->RzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { showUser(node); });
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmqx::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

Tfmqx::~Tfmqx()
{
    delete mUi;
}

QTreeWidgetItem *Tfmqx::rightsNode(int index) const
{
    // value() gives null for an index outside the list instead of failing.
    return mNodes.value(index);
}

void Tfmqx::FormShow()
{
    RightsUserId.clear();
    QString error;
    const QList<Users::Record> users = Users::allButAdmin(&error);
    // A failed read is reported, but the list is still built from whatever users came back,
    // possibly none.
    if (!error.isEmpty())
        reportIfFailed(DbResult::failure(error), QStringLiteral("读取用户失败"), this);
    // showUser recognises this root item and ignores it.
    mRoot = new QTreeWidgetItem(mUi->RzTreeView1, QStringList{QStringLiteral("人员用户")});
    for (const Users::Record &u : users) {
        auto *node = new QTreeWidgetItem(
            mRoot, QStringList{u'[' + QString::number(u.id) + u']' + u.name});
        node->setData(0, kUserIdRole, u.id);
    }
    mUi->RzTreeView1->expandAll();
}

void Tfmqx::showUser(QTreeWidgetItem *node)
{
    // The root stands for nobody: the user shown before stays shown, and a save goes to him.
    if (!node || node == mRoot)
        return;
    const int id = node->data(0, kUserIdRole).toInt();
    // This is set before the lookup, so a later save still targets this id even when the user has
    // been deleted meanwhile; RzBitBtn1Click then reports NotFound.
    RightsUserId = QString::number(id);
    QString error;
    const auto user = Users::findById(id, &error);
    if (!error.isEmpty())
        reportIfFailed(DbResult::failure(error), QStringLiteral("读取用户权限失败"), this);
    // A user deleted meanwhile shows no rights at all.
    const QString rights = user && !Users::isAdminName(user->name) ? user->rights : QString();
    const QString returnFlag = user && !Users::isAdminName(user->name) ? user->retailReturnFlag : QString();
    for (QTreeWidgetItem *item : std::as_const(mNodes)) {
        const QString code = item->data(0, kCodeRole).toString();
        if (!code.isEmpty())
            item->setCheckState(0, rights.contains(code) ? Qt::Checked : Qt::Unchecked);
    }
    // These codes have no node in the tree, so the separate boxes show them.
    mUi->RzCheckBox2->setChecked(rights.contains(u"A07"));
    mUi->RzCheckBox3->setChecked(rights.contains(u"A08"));
    mUi->RzCheckBox4->setChecked(rights.contains(u"G08"));
    mUi->RzCheckBox5->setChecked(rights.contains(u"G09"));
    mUi->RzCheckBox6->setChecked(rights.contains(u"AAA"));
    // Only a flag of "0" ticks the box, which is the value RzBitBtn1Click stores for a ticked box.
    // An empty flag for an unknown user leaves the box clear.
    mUi->RzCheckBox1->setChecked(returnFlag.trimmed() == u"0");
}

QString Tfmqx::checkedCodes() const
{
    auto node = [this](int index) { return mNodes.at(index)->checkState(0) == Qt::Checked; };
    QString codes;
    auto take = [&codes](bool ticked, const char *code) {
        if (ticked)
            codes += QLatin1String(code);
    };
    // The ranges below leave out the group nodes 0, 7, 13, 19, 27, 30, 38, 39, 45 and 48, whose
    // codes are empty.
    auto nodes = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            take(node(i), mNodes.at(i)->data(0, kCodeRole).toString().toLatin1().constData());
    };
    // The order is fixed whatever was ticked first. For example, with 零售开票 and 商品零售汇总 ticked,
    // RzCheckBox2 ticked and 库存余额 ticked, the result is "A01A03A07G02".
    nodes(1, 6);
    take(mUi->RzCheckBox2->isChecked(), "A07");
    take(mUi->RzCheckBox3->isChecked(), "A08");
    nodes(8, 12);
    nodes(14, 18);
    nodes(20, 26);
    nodes(28, 29);
    nodes(31, 37);
    nodes(40, 44);
    nodes(46, 47);
    nodes(49, 55);
    take(mUi->RzCheckBox4->isChecked(), "G08");
    take(mUi->RzCheckBox5->isChecked(), "G09");
    take(mUi->RzCheckBox6->isChecked(), "AAA");
    return codes;
}

void Tfmqx::RzBitBtn1Click()
{
    // Without a user shown there is nobody to store the rights for.
    if (RightsUserId.isEmpty())
        return;
    QString error;
    // A ticked RzCheckBox1 stores "0" and a clear one stores "1", the values showUser reads back.
    const Users::Result result = Users::setRights(RightsUserId.toInt(), checkedCodes(),
                                                  mUi->RzCheckBox1->isChecked() ? QStringLiteral("0")
                                                                                : QStringLiteral("1"),
                                                  &error);
    // A user who is no longer there gets this message of its own instead of the database failure
    // report.
    if (result == Users::Result::NotFound)
        Prompt::error(QStringLiteral("该用户已不存在"), QStringLiteral("错误"), this);
    else if (reportIfFailed(Users::asDbResult(result, error), QStringLiteral("权限分配失败"), this))
        Prompt::info(QStringLiteral("权限分配成功"), QStringLiteral("提示"), this);
}
