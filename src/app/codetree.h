#pragma once

#include <QString>

class QTreeWidgetItem;

// The code trees of the goods, staff and member windows: nodes captioned "[code]name".
namespace CodeTree {

QString caption(const QString &code, const QString &name);

// After a category was stored: a new node under `node` (isNew) or `node` renamed, and the
// tree opened out. Called only once the row is in the database, so the tree never shows a
// category that is stored nowhere.
void showStored(QTreeWidgetItem *node, bool isNew, const QString &caption);

} // namespace CodeTree
