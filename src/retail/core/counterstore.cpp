/*
 * Reads and writes the counter's side tables on the default database connection: header box lists,
 * front locations, the till parameter row, salespeople, prescription sources, doctor fees and
 * payment styles. Every statement goes through run(), which prepares it, binds values in order and
 * executes it, turning any error into a failed DbResult. Most reads go through firstColumn(),
 * which appends to the caller's list, so each caller clears or resets the list first.
 */
#include "retail/core/counterstore.h"

#include "app/core/services.h"
#include "platform/core/money.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kFront = QStringLiteral("前台");

// Forward-only is set before prepare, so the rows can be walked only once with next(). Values bind
// to the ? placeholders in list order, so their count and order must match the statement.
DbResult run(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return DbResult::failure(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() ? DbResult::success() : DbResult::failure(q.lastError());
}

// The first column of every row, trimmed.
DbResult firstColumn(const QString &sql, QStringList *out, const QVariantList &values = {})
{
    // Appends to *out rather than replacing it. A failed statement appends nothing.
    QSqlQuery q;
    const DbResult r = run(q, sql, values);
    if (!r)
        return r;
    while (q.next())
        out->append(q.value(0).toString().trimmed());
    return r;
}

} // namespace

namespace CounterStore {

DbResult readLists(Lists *out)
{
    *out = Lists();
    // Each list is read only while the earlier ones succeeded. After the first failure the
    // remaining lists stay empty from the reset above.
    DbResult r = firstColumn(QStringLiteral("SELECT F_name FROM bc"), &out->shifts);
    if (r)
        r = firstColumn(QStringLiteral("SELECT cflymx FROM cfly"), &out->prescriptionSources);
    if (r)
        r = firstColumn(QStringLiteral("SELECT ys FROM ys"), &out->doctors);
    if (r)
        r = firstColumn(QStringLiteral("SELECT f_staffname FROM staff WHERE f_editflag = 0 AND length(F_staffno) > 2"),
                        &out->reviewers);
    return r;
}

DbResult frontLocations(QStringList *names)
{
    names->clear();
    DbResult r = firstColumn(
        QStringLiteral("SELECT F_storeloc FROM storeloc WHERE F_flag = 0 AND F_loctype = ? ORDER BY F_storeloc"), names,
        {kFront});
    // An error, or at least one enabled front location, ends here. Only an empty enabled list
    // falls through to reading every front location.
    if (!r || !names->isEmpty())
        return r;
    QSqlQuery q;
    r = run(q, QStringLiteral("SELECT F_storeloc, F_flag FROM storeloc WHERE F_loctype = ? ORDER BY F_storeloc"),
            {kFront});
    if (!r)
        return r;
    QStringList raw;
    QVariantList flags;
    while (q.next()) {
        raw << q.value(0).toString();
        flags << q.value(1);
        names->append(q.value(0).toString().trimmed());
    }
    // The UPDATE binds the untrimmed name so it matches the stored text exactly. The trimmed names
    // are already in *names, so a failed UPDATE still returns them.
    if (raw.size() == 1 && (flags.first().isNull() || flags.first().toInt() == 1)) {
        QSqlQuery fix;
        return run(fix, QStringLiteral("UPDATE storeloc SET F_flag = 0 WHERE F_storeloc = ?"), {raw.first()});
    }
    return r;
}

DbResult ensureTillParameters()
{
    // No value of the row changes the counter; it is kept for the till's other programs.
    QSqlQuery q;
    // The NOT EXISTS guard makes the insert do nothing once any row exists, so repeated calls are
    // harmless.
    return run(q, QStringLiteral("INSERT INTO lspara (F_skjno, F_cdport) SELECT 'ls', '2' "
                                 "WHERE NOT EXISTS (SELECT 1 FROM lspara)"));
}

DbResult salespeople(const QString &typed, QStringList *names)
{
    names->clear();
    QSqlQuery q;
    const QString pattern = LikeContains(typed);
    // One pattern binds both placeholders. Backslash is the LIKE escape character here, so the
    // pattern from LikeContains must escape with it.
    const DbResult r = run(q, QStringLiteral("SELECT f_staffname FROM staff WHERE length(F_staffno) > 2 "
                                             "AND (F_staffno LIKE ? ESCAPE '\\' OR f_jm LIKE ? ESCAPE '\\')"),
                           {pattern, pattern});
    if (!r)
        return r;
    while (q.next())
        names->append(q.value(0).toString());
    return r;
}

DbResult addPrescriptionSource(const QString &source)
{
    QSqlQuery q;
    return run(q, QStringLiteral("INSERT INTO cfly (cflymx) VALUES (?)"), {source});
}

DbResult doctorFees(const QString &doctor, QList<qint64> *feesFen)
{
    feesFen->clear();
    QSqlQuery q;
    // Names stored before they were trimmed on entry still match.
    const DbResult r = run(q, QStringLiteral("SELECT zf FROM ys WHERE TRIM(ys) = ?"), {doctor.trimmed()});
    if (!r)
        return r;
    while (q.next())
        feesFen->append(Money::toFen(q.value(0).toDouble()));
    return r;
}

DbResult payStyles(QStringList *styles)
{
    styles->clear();
    // Cleared first because firstColumn() only appends.
    return firstColumn(QStringLiteral("SELECT F_paystyle FROM paystyle"), styles);
}

} // namespace CounterStore
