/*
 * Reads and writes the categories of goods, members and staff with one set of statements, filled
 * in from Table. Goods categories are told apart by their level in bz, every cardp row is a member
 * category, and staff categories are staff rows with a 2-character code. add(), rename() and
 * removeIfEmpty() each test their precondition inside the statement that writes, and read the
 * outcome from the affected row count. contentsCondition() and contentsValues() define what a
 * category holds; checkEmpty() counts it and removeIfEmpty() embeds it in its DELETE.
 */
#include "refdata/core/categorystore.h"

#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The table, code and name columns and the condition that makes a row a category, per kind.
// Fixed texts: nothing a user typed becomes part of a statement.
struct Table {
    QString table;
    QString code;
    QString name;
    // Statements put isCategory after "code = ?", so the code binds first and, for goods, the
    // level second.
    QString isCategory; // with one "?" for the goods level, or none
};

Table tableOf(CategoryStore::Kind kind)
{
    switch (kind) {
    case CategoryStore::Kind::Goods:
        return {QStringLiteral("goods"), QStringLiteral("F_goodsno"), QStringLiteral("F_goodsname"),
                QStringLiteral("bz = ?")};
    case CategoryStore::Kind::Member:
        return {QStringLiteral("cardp"), QStringLiteral("cardpno"), QStringLiteral("cardname"), QStringLiteral("1 = 1")};
    case CategoryStore::Kind::Staff:
        break;
    }
    return {QStringLiteral("staff"), QStringLiteral("F_staffno"), QStringLiteral("f_staffname"),
            QStringLiteral("length(F_staffno) = 2")};
}

CategoryStore::Result failed(const QSqlQuery &q)
{
    return {CategoryStore::Outcome::Failed, DbResult::failure(q.lastError())};
}

} // namespace

CategoryStore::CategoryStore(Kind kind, QSqlDatabase db) : mKind(kind), mDb(std::move(db))
{
}

QString CategoryStore::name(const QString &code, int level) const
{
    const Table t = tableOf(mKind);
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4").arg(t.name, t.table, t.code, t.isCategory));
    q.addBindValue(code);
    // The level narrows goods to one level, so a code stored at another level yields no name.
    if (mKind == Kind::Goods)
        q.addBindValue(level);
    if (!q.exec()) {
        qWarning("category name: %s", qPrintable(q.lastError().text()));
        // A failed query is only logged, and it returns an empty string just as when no row
        // matches.
        return QString();
    }
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

bool CategoryStore::codeTaken(const QString &code) const
{
    const Table t = tableOf(mKind);
    QSqlQuery q(mDb);
    // Counts every row with the code, not only categories: any goods row using it counts as well.
    // A failed query counts as free.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t.table, t.code));
    q.addBindValue(code);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

CategoryStore::Result CategoryStore::add(const QString &code, const QString &name, int level)
{
    const QString trimmed = name.trimmed();
    // A blank name or a blank code fails before any statement runs.
    if (trimmed.isEmpty() || code.trimmed().isEmpty())
        return {Outcome::Failed, DbResult::failure(QStringLiteral("a category needs a code and a name"))};
    const Table t = tableOf(mKind);
    // The code is checked again in the statement that writes the row: another workstation may
    // have taken it since the dialog checked.
    QSqlQuery q(mDb);
    if (mKind == Kind::Goods) {
        // Goods has its own statement because the level goes into bz. Values bind in placeholder
        // order: code, name, level, then the code again for NOT EXISTS.
        q.prepare(QStringLiteral("INSERT INTO goods (F_goodsno, F_goodsname, bz) SELECT ?, ?, ? "
                                 "WHERE NOT EXISTS (SELECT 1 FROM goods WHERE F_goodsno = ?)"));
        q.addBindValue(code);
        q.addBindValue(trimmed);
        q.addBindValue(level);
        q.addBindValue(code);
    } else {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                      .arg(t.table, t.code, t.name));
        q.addBindValue(code);
        q.addBindValue(trimmed);
        q.addBindValue(code);
    }
    if (!q.exec())
        return failed(q);
    // When the code exists, the SELECT yields no row and nothing is inserted, so 0 affected rows
    // means Duplicate, not an error.
    if (q.numRowsAffected() != 1)
        return {Outcome::Duplicate, DbResult::failure(QStringLiteral("category code %1 is taken").arg(code))};
    return {};
}

CategoryStore::Result CategoryStore::rename(const QString &code, const QString &name, int level)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {Outcome::Failed, DbResult::failure(QStringLiteral("a category needs a name"))};
    const Table t = tableOf(mKind);
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4").arg(t.table, t.name, t.code, t.isCategory));
    q.addBindValue(trimmed);
    q.addBindValue(code);
    if (mKind == Kind::Goods)
        q.addBindValue(level);
    if (!q.exec())
        return failed(q);
    // The WHERE carries the category condition, so a row that is gone, or for goods a row at
    // another level, updates nothing and reads as Missing.
    if (q.numRowsAffected() != 1)
        return {Outcome::Missing, DbResult::failure(QStringLiteral("category %1 is gone").arg(code))};
    return {};
}

QString CategoryStore::contentsCondition(int level) const
{
    switch (mKind) {
    case Kind::Goods:
        // Sub-categories of a top category, goods of either: rows of a lower level whose code
        // begins with the category's own part.
        Q_UNUSED(level);
        // Traced with contentsValues(): top category "01" binds 1, 2 and "01", matching rows with
        // bz above 1 whose code starts with "01". Level 2 code "0103" binds 2, 4 and "0103".
        return QStringLiteral("SELECT 1 FROM goods c WHERE c.bz > ? AND substr(c.F_goodsno, 1, ?) = ?");
    case Kind::Member:
        return QStringLiteral("SELECT 1 FROM hyzl c WHERE c.cardpno = ?");
    case Kind::Staff:
        break;
    }
    // A staff category's contents are the longer staff codes that begin with its two characters.
    return QStringLiteral("SELECT 1 FROM staff c WHERE length(c.F_staffno) > 2 AND substr(c.F_staffno, 1, 2) = ?");
}

QVariantList CategoryStore::contentsValues(const QString &code, int level) const
{
    if (mKind != Kind::Goods)
        return {code};
    const int width = level == 1 ? 2 : 4;
    return {level, width, code.left(width)};
}

CategoryStore::Result CategoryStore::checkEmpty(const QString &code, int level) const
{
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + contentsCondition(level) + QStringLiteral(") x"));
    for (const QVariant &v : contentsValues(code, level))
        q.addBindValue(v);
    // No row from COUNT is also Failed; a count of 0 gives Done.
    if (!q.exec() || !q.next())
        return failed(q);
    return {q.value(0).toInt() > 0 ? Outcome::NotEmpty : Outcome::Done, {}};
}

CategoryStore::Result CategoryStore::removeIfEmpty(const QString &code, int level)
{
    const Table t = tableOf(mKind);
    // One statement: the emptiness it tests is the emptiness at the moment the row goes. The
    // transaction makes SQLite hold the write lock across both, so nothing is filed between.
    Transaction tx(mDb);
    QSqlQuery q(mDb);
    // Placeholders bind in order: the code, the goods level for isCategory, then contentsValues().
    // Goods binds five values and the other kinds bind two.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 AND NOT EXISTS (").arg(t.table, t.code, t.isCategory)
              + contentsCondition(level) + u')');
    q.addBindValue(code);
    if (mKind == Kind::Goods)
        q.addBindValue(level);
    for (const QVariant &v : contentsValues(code, level))
        q.addBindValue(v);
    if (!q.exec())
        return failed(q);
    const int deleted = q.numRowsAffected();
    // Zero deleted rows is reported as NotEmpty, whether content blocked the delete or no category
    // row matched the code.
    if (deleted == 0)
        return {Outcome::NotEmpty, DbResult::failure(QStringLiteral("category %1 is not empty").arg(code))};
    if (!tx.commit())
        return {Outcome::Failed, DbResult::failure(tx.error())};
    return {};
}

QList<CategoryStore::Category> CategoryStore::list() const
{
    const Table t = tableOf(mKind);
    QList<Category> out;
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1").arg(t.code, t.name, t.table, t.isCategory));
    if (mKind == Kind::Goods)
        q.addBindValue(1); // the top categories
    if (!q.exec()) {
        qWarning("categories: %s", qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}
