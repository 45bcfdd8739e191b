#pragma once

#include "refdata/core/categorystore.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

// What the goods, member and staff category dialogs share: the checks, the save through
// CategoryStore, the one message when the database refuses, and the tree following what was
// stored. Each dialog keeps its own form and calls setUp() after building it.
class CategoryDialog : public QDialog
{
    Q_OBJECT
public:
    ~CategoryDialog() override;

    QString EditMode; // "edit": rename the category; empty: a new one

protected:
    struct Setup {
        CategoryStore::Kind kind = CategoryStore::Kind::Goods;
        int level = 1;            // goods: the level of the category added or renamed
        QString codePrefix;       // goods: the top category's code in front of a sub-category's own
        bool fixedWidthCode = true; // a new code has exactly 2 characters (else: not empty)
        bool reportTakenCode = false; // leaving the code edit says when the code is taken
        bool reloadName = true;   // editing shows the stored name (else the name is typed again)
    };

    CategoryDialog(const QString &editMode, QTreeWidgetItem *node, QWidget *parent);
    void setUp(const Setup &setup, QLineEdit *code, QLineEdit *name, QPushButton *ok, QPushButton *cancel);
    bool isEdit() const { return EditMode == u"edit"; }
    // The full code of the category: the prefix and what the code edit holds.
    QString fullCode() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void reportTaken();

    Setup mSetup;
    QTreeWidgetItem *mNode;
    QLineEdit *mCode = nullptr;
    QLineEdit *mName = nullptr;
};

// Deletes the category of tree node `node` once the user confirms, only while it holds nothing
// (refused with a message otherwise, also when something was filed under it meanwhile); the
// node goes with it. level: the goods level (1 top, 2 sub-category). True when it went.
bool deleteCategoryNode(CategoryStore::Kind kind, QTreeWidgetItem *node, int level, QWidget *parent);
