#pragma once

#include "app/core/pickquery.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The goods catalogue's reading of table goods, without a window: the two levels of
// categories and the goods a typed locate text stands for.
namespace GoodsCatalogue {

struct Category {
    QString code;
    QString name;
    QList<Category> children; // sub-categories of a top category
};

// Top categories (bz 1) in the order they were added, each with the sub-categories (bz 2)
// whose code begins with its first two characters. Codes and names as stored.
QList<Category> categoryTree(const QSqlDatabase &db = QSqlDatabase::database());

// The code inside a tree caption "[0101]西药": from the second character up to the one
// before the first "]".
QString codeOfCaption(const QString &caption);

// The goods items (bz 3) a trimmed locate text stands for: its id when the text is a whole
// number, or any goods whose short code or entry code contains the text (letter case
// ignored); every goods item when the text is empty. `columns` is the select list.
PickQuery matching(const QString &text, const QString &columns,
                   const QSqlDatabase &db = QSqlDatabase::database());

// Up to `limit` ids of matching(text), in id order: the locate box needs only to know
// whether there are none, one or more.
QList<qint64> matchingIds(const QString &text, int limit, const QSqlDatabase &db = QSqlDatabase::database());

// The pick list's rows for the same text (mode "sp"): 编号, 名称, 规格, 产地, 单位, 简码,
// 零售价, 会员价, 数量.
PickQuery pickList(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace GoodsCatalogue
