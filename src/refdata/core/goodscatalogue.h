#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The goods catalogue's two levels of categories, read without a window (the goods a typed
// text stands for: GoodsSearch).
namespace GoodsCatalogue {

struct Category {
    QString code;
    QString name;
    QList<Category> children; // sub-categories of a top category
};

// Top categories (bz 1) in the order they were added, each with the sub-categories (bz 2)
// whose code begins with its first two characters. Codes and names as stored.
QList<Category> categoryTree(const QSqlDatabase &db = QSqlDatabase::database());

} // namespace GoodsCatalogue
