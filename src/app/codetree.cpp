/*
 * Builds and reads the "[code]name" captions of the code-tree nodes and shows a newly stored
 * category in the tree. CurrentNode sets a flag whenever the tree's current node changes, and
 * get() runs the window's show handler for a node that became current without being shown.
 */
#include "app/codetree.h"

#include <QTreeWidget>

namespace CodeTree {

QString caption(const QString &code, const QString &name)
{
    return u'[' + code + u']' + name;
}

QString codeOfCaption(const QString &caption)
{
    const QString t = caption.trimmed();
    const qsizetype close = t.indexOf(u']');
    // For "[0101]西药" the first "]" is at 5, so mid(1, 4) gives "0101"; "[]x" gives an empty code.
    return t.startsWith(u'[') && close > 0 ? t.mid(1, close - 1) : QString();
}

void showStored(QTreeWidgetItem *node, bool isNew, const QString &caption)
{
    if (!node)
        return;
    if (isNew)
        new QTreeWidgetItem(node, {caption});
    else
        node->setText(0, caption);
    if (QTreeWidget *tree = node->treeWidget())
        tree->expandAll();
}

} // namespace CodeTree

namespace CodeTree {

CurrentNode::CurrentNode(QTreeWidget *tree, std::function<void(QTreeWidgetItem *)> show)
    : mTree(tree), mShow(std::move(show))
{
    mConnection = QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { mMoved = true; });
}

CurrentNode::~CurrentNode()
{
    // Disconnecting here keeps the lambda, which captures this object, from running after it is
    // gone while the tree lives on.
    QObject::disconnect(mConnection);
}

QTreeWidgetItem *CurrentNode::get()
{
    QTreeWidgetItem *node = mTree->currentItem();
    // The flag is cleared even when there is no current node, so a later node change is needed
    // before the handler runs again.
    if (mMoved && node)
        mShow(node);
    mMoved = false;
    return node;
}

} // namespace CodeTree
