/*
 * Loads, checks, stores and runs the universal query definitions of tables wncx (one row per
 * definition) and wncxmx (its field lines). Both save and statement pass through check. The base
 * SQL with order and tail must pass ReadOnlyQuery::check, and the date column and every field
 * line's column must be plain columns. save does the duplicate test, the row write and the
 * field-line replacement in one Transaction and commits only when all succeed. statement joins the
 * parts with the bound condition and has ReadOnlyQuery check the whole text against the number of
 * values.
 */
#include "app/core/universalqueries.h"

#include "app/core/queryconditions.h"
#include "platform/core/readonlyquery.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The parts of a definition in the order they are run. Blanks between them, so an order
// clause still stands apart from the table name when no condition is set.
QString joined(const QStringList &parts)
{
    // Each part is trimmed and blank parts are dropped. Example: {"SELECT * FROM t", "", "ORDER BY
    // a"} gives "SELECT * FROM t ORDER BY a".
    QStringList nonEmpty;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            nonEmpty << p.trimmed();
    return nonEmpty.join(u' ');
}

QStringList nonEmptyLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

// Texts are stored empty rather than NULL.
QString notNull(const QString &text)
{
    // A null QString would bind as SQL NULL; the empty literal binds as an empty text.
    return text.isNull() ? QStringLiteral("") : text;
}

DbResult exec(QSqlQuery &q)
{
    return q.exec() ? DbResult::success() : DbResult::failure(q.lastError());
}

} // namespace

QString QueryDefinition::dateCaption() const
{
    const QString f = dateField.trimmed();
    // Example: "日期?F_rq" gives the caption "日期"; text without "?" gives no caption.
    const qsizetype at = f.indexOf(u'?');
    return at < 0 ? QString() : f.left(at);
}

QString QueryDefinition::dateColumn() const
{
    const QString f = dateField.trimmed();
    // Without "?", indexOf gives -1 and mid(0) takes the whole text as the column.
    return f.mid(f.indexOf(u'?') + 1).trimmed();
}

DbResult UniversalQueries::names(QStringList *out)
{
    out->clear();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_name FROM wncx ORDER BY F_name"));
    if (DbResult r = exec(q); !r)
        return r;
    while (q.next())
        out->append(q.value(0).toString().trimmed());
    return DbResult::success();
}

DbResult UniversalQueries::load(const QString &name, QueryDefinition *out, bool *found)
{
    *out = QueryDefinition();
    *found = false;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT F_name, F_sql1, F_rqzd, F_px, F_fz FROM wncx WHERE F_name = ?"));
    // The lookup is an equality on the trimmed name.
    q.addBindValue(name.trimmed());
    if (DbResult r = exec(q); !r)
        return r;
    // No row is still a success: *found stays false and *out stays default.
    if (!q.next())
        return DbResult::success();
    *found = true;
    out->name = q.value(0).toString().trimmed();
    out->sql = q.value(1).toString().trimmed();
    out->dateField = q.value(2).toString().trimmed();
    out->order = q.value(3).toString().trimmed();
    out->tail = q.value(4).toString().trimmed();
    QSqlQuery lines;
    lines.setForwardOnly(true);
    lines.prepare(QStringLiteral("SELECT F_mx FROM wncxmx WHERE F_name = ? ORDER BY F_id"));
    // Field lines are read under the name as stored, in F_id order.
    lines.addBindValue(out->name);
    if (DbResult r = exec(lines); !r)
        return r;
    while (lines.next())
        out->fieldLines << lines.value(0).toString().trimmed();
    return DbResult::success();
}

QString UniversalQueries::check(const QueryDefinition &d)
{
    // The base statement is checked with its order and tail but without a condition; the condition
    // is checked only when the statement is run.
    const QString why = ReadOnlyQuery::check(joined({d.sql, d.order, d.tail}));
    if (!why.isEmpty())
        return why;
    // The date column is tested only when a date field is set.
    if (!d.dateField.trimmed().isEmpty() && !ReadOnlyQuery::isPlainColumn(d.dateColumn()))
        return QStringLiteral("日期字段的列名不合法：%1").arg(d.dateColumn());
    // Blank field lines are skipped here, just as save skips them.
    for (const QString &line : nonEmptyLines(d.fieldLines)) {
        const QueryField f = QueryField::parse(line);
        if (!ReadOnlyQuery::isPlainColumn(f.column))
            return QStringLiteral("条件字段的列名不合法：%1").arg(line);
    }
    return QString();
}

UniversalQueries::SaveResult UniversalQueries::save(const QueryDefinition &d, const QString &loadedName)
{
    // Refused carries a message for the user; Failed carries the database error.
    auto refused = [](const QString &message) { return SaveResult{SaveOutcome::Refused, message, {}}; };
    auto failed = [](const DbResult &r) { return SaveResult{SaveOutcome::Failed, QString(), r}; };

    const QString name = d.name.trimmed();
    if (name.isEmpty())
        return refused(QStringLiteral("名称不能为空!"));
    if (const QString why = check(d); !why.isEmpty())
        return refused(why);

    // Every return after this point happens without a commit, including the refusals below.
    Transaction tx;
    if (!tx.isActive())
        return failed(DbResult::failure(tx.error()));
    const bool isNew = loadedName.trimmed().isEmpty();
    QSqlQuery q;
    // For a rename, the row's own current name is excluded. Saving "A" loaded as "A" therefore
    // counts 0 and is not refused as a duplicate.
    q.prepare(isNew ? QStringLiteral("SELECT count(*) FROM wncx WHERE F_name = ?")
                    : QStringLiteral("SELECT count(*) FROM wncx WHERE F_name = ? AND NOT F_name = ?"));
    q.addBindValue(name);
    if (!isNew)
        q.addBindValue(loadedName.trimmed());
    if (DbResult r = exec(q); !r)
        return failed(r);
    if (q.next() && q.value(0).toInt() > 0)
        return refused(QStringLiteral("名称已经存在!"));
    // Releases the count result before the writes on the same transaction.
    q.finish();

    QSqlQuery write;
    if (isNew) {
        // A new definition starts with empty order and tail texts.
        write.prepare(QStringLiteral("INSERT INTO wncx (F_name, F_sql1, F_rqzd, F_px, F_fz) VALUES (?, ?, ?, '', '')"));
        write.addBindValue(name);
        write.addBindValue(notNull(d.sql));
        write.addBindValue(notNull(d.dateField).trimmed());
    } else {
        write.prepare(QStringLiteral("UPDATE wncx SET F_name = ?, F_sql1 = ?, F_rqzd = ? WHERE F_name = ?"));
        write.addBindValue(name);
        write.addBindValue(notNull(d.sql));
        write.addBindValue(notNull(d.dateField).trimmed());
        write.addBindValue(loadedName.trimmed());
    }
    if (DbResult r = exec(write); !r)
        return failed(r);
    // An update that changed no row means the loaded name no longer exists.
    if (!isNew && write.numRowsAffected() != 1)
        return refused(QStringLiteral("该查询定义已被删除!"));

    // The old name's lines go with the rename; lines left under the new name by an older
    // version would otherwise join the definition.
    QSqlQuery drop;
    // Removes the lines of both the old and the new name. For a new definition both placeholders
    // bind the same name.
    drop.prepare(QStringLiteral("DELETE FROM wncxmx WHERE F_name = ? OR F_name = ?"));
    drop.addBindValue(isNew ? name : loadedName.trimmed());
    drop.addBindValue(name);
    if (DbResult r = exec(drop); !r)
        return failed(r);
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO wncxmx (F_name, F_mx) VALUES (?, ?)"));
    // Lines are inserted in list order; load reads them back ordered by F_id.
    for (const QString &line : nonEmptyLines(d.fieldLines)) {
        insert.addBindValue(name);
        insert.addBindValue(line);
        if (DbResult r = exec(insert); !r)
            return failed(r);
    }
    if (!tx.commit())
        return failed(DbResult::failure(tx.error()));
    // A default SaveResult has the outcome Saved.
    return {};
}

PickQuery UniversalQueries::statement(const QueryDefinition &d, const QString &sqlWhere, const QVariantList &values,
                                      QString *error)
{
    *error = check(d);
    if (!error->isEmpty())
        return {};
    QString text;
    *error = ReadOnlyQuery::check(joined({d.sql, sqlWhere, d.order, d.tail}), int(values.size()), &text);
    if (!error->isEmpty())
        return {};
    return {text, values};
}
