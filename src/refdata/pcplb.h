#pragma once

#include "refdata/categorydialog.h"

namespace Ui {
class Tfmcplb;
}

class QTreeWidgetItem;

// The category dialog "商品类别设置" of the goods catalogue: a new top category (under the
// root) or sub-category (under a top category), 2 characters of its own, or a new name for an
// existing one. The catalogue's tree follows what was stored.
class Tfmcplb : public CategoryDialog
{
    Q_OBJECT
public:
    // editMode "edit": rename the category of tree node `node` (nodeLevel "1" top, "2"
    // sub-category); empty: a new category under `node` (nodeLevel "0" the root, "1" a top
    // category, whose caption then shows as 父类).
    Tfmcplb(const QString &editMode, const QString &nodeLevel, QTreeWidgetItem *node, QWidget *parent = nullptr);
    ~Tfmcplb() override;

    QString NodeLevel;
    QString ParentCode; // the top category's code when a sub-category is added

private:
    Ui::Tfmcplb *mUi;
};
