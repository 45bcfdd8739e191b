#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QTreeWidgetItem;

// The code trees of the goods, staff and member windows: nodes captioned "[code]name".
namespace CodeTree {

QString caption(const QString &code, const QString &name);

// The code inside a caption "[0101]西药" (trimmed): between the leading "[" and the first "]";
// empty for a caption that is no category's, such as the root's.
QString codeOfCaption(const QString &caption);

// After a category was stored: a new node under `node` (isNew) or `node` renamed, and the
// tree opened out. Called only once the row is in the database, so the tree never shows a
// category that is stored nowhere.
void showStored(QTreeWidgetItem *node, bool isNew, const QString &caption);

} // namespace CodeTree

class QTreeWidget;

namespace CodeTree {

// The node a tree window's buttons act on: the current one, however it became current. A
// click shows the node's contents at once; a node reached with the keyboard shows them when a
// button asks for it, so the grid, the chosen row and the category code never belong to
// another node than the one the user sees marked.
class CurrentNode
{
public:
    // `show` is the window's click handler.
    CurrentNode(QTreeWidget *tree, std::function<void(QTreeWidgetItem *)> show);
    ~CurrentNode();
    CurrentNode(const CurrentNode &) = delete;
    CurrentNode &operator=(const CurrentNode &) = delete;

    // The current node, its contents shown first when they are not yet.
    QTreeWidgetItem *get();
    // The window shows the current node's contents (after a click, after building the tree).
    void shown() { mMoved = false; }

private:
    QTreeWidget *mTree;
    std::function<void(QTreeWidgetItem *)> mShow;
    QMetaObject::Connection mConnection;
    bool mMoved = false;
};

} // namespace CodeTree
