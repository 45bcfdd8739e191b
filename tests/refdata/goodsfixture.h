/*
 * Inline helpers that fill the current test database with a small goods catalogue and read it
 * back. seed adds categories through shop::addCategory and goods through addGoods, which maps a
 * Goods record onto named goods columns via shop::insertGoods. seed returns the new ids in an Ids
 * record, and goodsValue uses such an id to fetch one column of a row. makeIndicationList creates
 * the bl table if it is missing and inserts the given names.
 */
#pragma once

// A small goods catalogue for the goods window tests: two top categories, three
// sub-categories (0201 empty) and five goods items.

#include "platform/core/dialect.h"
#include "shopfixture.h"
#include "windowdriver.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariant>

namespace goodsfixture {

using drive::field;
using drive::resultOf;
using drive::showActive;
using drive::typeText;
using shop::addCategory;
using shop::countRows;

// The fields are listed in the same order that seed's brace initialisers fill them. Reordering
// them would silently put values into other columns.
struct Goods {
    QString code, name, shortCode, entry, style, unit, area, producer, fileno, drugform, ccway;
};

inline qint64 addGoods(const Goods &g)
{
    // Each field goes to its own goods column. f_saleprice2 is fixed at 12.5 for every item. The
    // returned id is whatever shop::insertGoods gives back for the new row.
    return shop::insertGoods({{QStringLiteral("F_goodsno"), g.code}, {QStringLiteral("F_goodsname"), g.name},
                              {QStringLiteral("F_simplename"), g.shortCode}, {QStringLiteral("F_goodsentry"), g.entry},
                              {QStringLiteral("f_goodstyle"), g.style}, {QStringLiteral("F_goodsunit"), g.unit},
                              {QStringLiteral("F_goodsarea"), g.area}, {QStringLiteral("F_produceowner"), g.producer},
                              {QStringLiteral("f_fileno"), g.fileno}, {QStringLiteral("F_drugform"), g.drugform},
                              {QStringLiteral("f_ccway"), g.ccway}, {QStringLiteral("f_saleprice2"), 12.5}});
}

struct Ids {
    qint64 amoxicillin, cefradine, yinqiao, ganmaoling, banlangen;
};

inline Ids seed()
{
    // The first argument is 1 for the two top categories and 2 for the three sub-categories. No
    // goods below uses 0201, so that sub-category stays empty.
    addCategory(1, QStringLiteral("01"), QStringLiteral("西药"));
    addCategory(1, QStringLiteral("02"), QStringLiteral("中成药"));
    addCategory(2, QStringLiteral("0101"), QStringLiteral("抗生素"));
    addCategory(2, QStringLiteral("0102"), QStringLiteral("感冒药"));
    addCategory(2, QStringLiteral("0201"), QStringLiteral("清热剂"));
    Ids ids;
    // The first field is the sub-category code: two goods in 0101 and three in 0102. The short
    // codes "w yqp" and "   gml" contain spaces exactly as written.
    ids.amoxicillin = addGoods({"0101", "阿莫西林胶囊", "amxljn", "A001", "0.25g*24粒", "盒", "珠海", "联邦制药",
                                "国药准字H001", "胶囊剂", "密封"});
    ids.cefradine = addGoods({"0101", "头孢拉定胶囊", "tbldjn", "A002", "0.25g*20粒", "盒", "上海", "上海制药",
                              "国药准字H002", "胶囊剂", "阴凉"});
    ids.yinqiao = addGoods({"0102", "维C银翘片", "w yqp", "B001", "12片", "板", "天津", "天津中药", "国药准字Z003",
                            "片剂", "干燥"});
    ids.ganmaoling = addGoods({"0102", "999感冒灵", "   gml", "B999", "10g*9袋", "盒", "深圳", "华润三九",
                               "国药准字Z004", "颗粒剂", "密封"});
    ids.banlangen = addGoods({"0102", "板蓝根颗粒", "blgkl", "B002", "10g*20袋", "袋", "广州", "白云山",
                              "国药准字Z005", "颗粒剂", "干燥"});
    return ids;
}

// The list of indications appears with the first login; the tests make it the same way.
inline void makeIndicationList(const QStringList &names)
{
    QSqlQuery q;
    // IF NOT EXISTS lets this run on a database that already has bl. Dialect's translateSchema
    // resolves the {{ID}} and {{CI}} placeholders for the engine in use. If the table cannot be
    // created, qFatal stops the whole run.
    if (!q.exec(Dialect(QSqlDatabase::database())
                    .translateSchema(QStringLiteral("CREATE TABLE IF NOT EXISTS bl (id {{ID}}, name {{CI}})"))))
        qFatal("bl: %s", qPrintable(q.lastError().text()));
    for (const QString &n : names) {
        // Each name is bound as a value, not spliced into the statement. An empty list creates the
        // table and inserts nothing.
        q.prepare(QStringLiteral("INSERT INTO bl (name) VALUES (?)"));
        q.addBindValue(n);
        q.exec();
    }
}

inline QVariant goodsValue(qint64 id, const QString &column)
{
    QSqlQuery q;
    // The column names come from the tests themselves.
    q.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM goods WHERE F_spid = ?"));
    q.addBindValue(id);
    // An invalid QVariant comes back both when the statement fails and when no goods has this
    // F_spid. Otherwise the result is the single selected column of the first row.
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace goodsfixture
