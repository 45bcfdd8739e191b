#include "refdata/core/goodssearch.h"

#include "app/core/services.h"
#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// The id a text stands for: only a whole number an id column can hold (a 13-digit barcode is
// none, and must not make PostgreSQL refuse the statement).
bool idOf(const QString &text, qint64 *id)
{
    bool whole = false;
    const qlonglong n = text.trimmed().toLongLong(&whole);
    if (!whole || n <= 0 || n > std::numeric_limits<qint32>::max())
        return false;
    *id = n;
    return true;
}

// "Contains" cannot use a plain index; each engine has a trigram index over the two codes
// (see the schema script on goods code search), and the statements are shaped to use it.
// An FTS5 trigram phrase matches wherever its text occurs, in either code. Each further
// character makes the phrase slower (a whole 13-digit entry code took three times as long as
// six characters), so the index is asked for the goods holding the last six characters typed
// (every goods holding the whole text is among them) and LIKE keeps those holding all of it.
QString trigramPhrase(const QString &text)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() < 3)
        return QString(); // shorter than a trigram: the index cannot help
    QString phrase = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData())
                                           + std::max<qsizetype>(0, chars.size() - 6),
                                       std::min<qsizetype>(6, chars.size()));
    phrase.replace(u'"', QStringLiteral("\"\""));
    return u'"' + phrase + u'"';
}

// Entry code or short code containing the text, on columns qualified by `alias`; with
// `shortCodeOnly` the short code alone.
QString codesContain(const Dialect &dialect, const QString &alias, const QString &text, QVariantList *values,
                     bool shortCodeOnly)
{
    if (shortCodeOnly) {
        *values << LikeContains(text);
        return (dialect.isPostgres() ? QStringLiteral("%1F_simplename::text ILIKE ? ESCAPE '\\'")
                                     : QStringLiteral("%1F_simplename LIKE ? ESCAPE '\\'"))
            .arg(alias);
    }
    *values << LikeContains(text) << LikeContains(text);
    if (dialect.isPostgres())
        // citext's LIKE is ILIKE on the text; spelt so, it matches the pg_trgm indexes.
        return QStringLiteral("(%1F_goodsentry::text ILIKE ? ESCAPE '\\' OR %1F_simplename::text ILIKE ? ESCAPE '\\')")
            .arg(alias);
    return QStringLiteral("(%1F_goodsentry LIKE ? ESCAPE '\\' OR %1F_simplename LIKE ? ESCAPE '\\')").arg(alias);
}

} // namespace

GoodsSearch::GoodsSearch(Filters filters, QSqlDatabase db) : mDb(std::move(db)), mFilters(filters)
{
}

QString GoodsSearch::filterCondition(const QString &alias) const
{
    QStringList parts{QStringLiteral("1 = 1")};
    if (mFilters & ForSale)
        parts << alias + QStringLiteral("f_tsflag = 0");
    if (mFilters & InStock)
        parts << alias + QStringLiteral("F_qty > 0");
    if (mFilters & NonZeroStock)
        parts << alias + QStringLiteral("F_qty <> 0");
    if (mFilters & GoodsItems)
        parts << alias + QStringLiteral("bz = 3");
    if (mFilters & Purchasable)
        parts << QStringLiteral("COALESCE(") + alias + QStringLiteral("f_tgflag, 0) = 0");
    return parts.join(QStringLiteral(" AND "));
}

qint64 GoodsSearch::aloneId(const QString &text, DbResult *status) const
{
    qint64 id = 0;
    if (!(mFilters & IdAlone) || !idOf(text, &id))
        return 0;
    QSqlQuery &q = StatementCache::prepared(
        mDb, QStringLiteral("SELECT F_spid FROM goods WHERE ") + filterCondition(QString()) + QStringLiteral(" AND F_spid = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *status = DbResult::failure(q.lastError());
        return 0;
    }
    const bool found = q.next();
    q.finish();
    return found ? id : 0;
}

GoodsSearch::Answer GoodsSearch::find(const QString &text) const
{
    Answer answer;
    if (const qint64 id = aloneId(text, &answer.status))
        return {1, id, {}};
    if (!answer.status)
        return answer;
    const Dialect dialect(mDb);
    QString sql;
    QVariantList values;
    qint64 id = 0;
    const bool byId = !text.isEmpty() && idOf(text, &id);
    if (byId) {
        sql = QStringLiteral("SELECT F_spid FROM goods WHERE ") + filterCondition(QString())
            + QStringLiteral(" AND F_spid = ? UNION ALL ");
        values << id;
    }
    // Only whether there are none, one or more is wanted: the statement stops at the second
    // goods found, so a short text held by thousands of codes costs no more than a rare one.
    const QString phrase = dialect.isSQLite() ? trigramPhrase(text) : QString();
    if (text.isEmpty()) {
        sql += QStringLiteral("SELECT g.F_spid FROM goods g WHERE ") + filterCondition(QStringLiteral("g."));
    } else if (!phrase.isEmpty()) {
        // The index drives the join (CROSS JOIN keeps SQLite from turning it round on a table
        // without statistics), so rows come as the index yields them, never all at once.
        sql += QStringLiteral("SELECT g.F_spid FROM goods_codes CROSS JOIN goods g ON g.F_spid = goods_codes.rowid "
                              "WHERE goods_codes MATCH ? AND ")
            + filterCondition(QStringLiteral("g.")) + QStringLiteral(" AND ");
        values << phrase;
        sql += codesContain(dialect, QStringLiteral("g."), text, &values, mFilters & ShortCodeOnly);
    } else {
        sql += QStringLiteral("SELECT g.F_spid FROM goods g WHERE ") + filterCondition(QStringLiteral("g."))
            + QStringLiteral(" AND ") + codesContain(dialect, QStringLiteral("g."), text, &values, mFilters & ShortCodeOnly);
    }
    if (byId) {
        sql += QStringLiteral(" AND g.F_spid <> ?");
        values << id;
    }
    sql += QStringLiteral(" LIMIT 2");

    // Enter at the counter runs this again and again: prepared once per connection.
    QSqlQuery &q = StatementCache::prepared(mDb, sql);
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        answer.status = DbResult::failure(q.lastError());
        return answer;
    }
    while (q.next())
        if (++answer.count == 1)
            answer.id = q.value(0).toLongLong();
    q.finish();
    return answer;
}

PickQuery GoodsSearch::pick(const QString &text, const QString &columns, const QString &orderBy) const
{
    PickQuery q;
    q.text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM goods WHERE ") + filterCondition(QString());
    // A failed read here leaves the wider statement: the pick list reading it says if it fails.
    DbResult unread;
    if (const qint64 id = aloneId(text, &unread)) {
        q.text += QStringLiteral(" AND F_spid = ?");
        q.values << id;
    } else if (!text.isEmpty()) {
        const Dialect dialect(mDb);
        QStringList alternatives;
        if (const QString phrase = dialect.isSQLite() ? trigramPhrase(text) : QString(); !phrase.isEmpty()) {
            q.values << phrase;
            alternatives << QStringLiteral("(F_spid IN (SELECT rowid FROM goods_codes WHERE goods_codes MATCH ?) AND ")
                    + codesContain(dialect, QString(), text, &q.values, mFilters & ShortCodeOnly) + u')';
        } else {
            alternatives << codesContain(dialect, QString(), text, &q.values, mFilters & ShortCodeOnly);
        }
        if (qint64 id = 0; idOf(text, &id)) {
            alternatives << QStringLiteral("F_spid = ?");
            q.values << id;
        }
        q.text += QStringLiteral(" AND (") + alternatives.join(QStringLiteral(" OR ")) + u')';
    }
    if (!orderBy.isEmpty())
        q.text += QStringLiteral(" ORDER BY ") + orderBy;
    return q;
}
