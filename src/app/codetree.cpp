#include "app/codetree.h"

#include <QTreeWidget>

namespace CodeTree {

QString caption(const QString &code, const QString &name)
{
    return u'[' + code + u']' + name;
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
