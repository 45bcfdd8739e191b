/*
 * Stateless helpers that each run on the connection they are given. They draw document numbers
 * from table sysid, read the server's date, time and a default expiry through scalarText, and read
 * or create the print mark in syspara. They also derive pinyin initials from the GBK encoding of a
 * character and build escaped LIKE patterns. The getpy overloads feed into one another: a QChar
 * becomes a QString, the QString is GBK-encoded, and the bytes become one code that getpyCode
 * looks up in its range table.
 */
#include "app/core/services.h"

#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>

namespace {

// Runs a one-value SELECT. A failed statement or one without a row is logged and gives the empty
// text, so callers cannot tell it from an empty value.
QString scalarText(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("server query failed: %s", qPrintable(q.lastError().text()));
        return QString();
    }
    return q.value(0).toString();
}

} // namespace

QString NextDocumentNumber(const QString &key, QSqlDatabase db)
{
    // One statement reads and advances the counter: the row lock (PostgreSQL) or the write
    // lock (SQLite) makes a second workstation wait and then see the advanced value. Inside a
    // caller's transaction the statement simply runs in it.
    QSqlQuery &q = StatementCache::prepared(db, QStringLiteral("UPDATE sysid SET f_curvalue = f_curvalue + 1 "
                                                               "WHERE f_proofname = ? RETURNING f_curvalue - 1, f_prev"));
    // The statement already hands back the value before the advance. With the counter at 23 after
    // the update, it returns 22 and f_prev.
    q.addBindValue(key);
    if (!q.exec()) {
        qWarning("document number for %s: %s", qPrintable(key), qPrintable(q.lastError().text()));
        // A failed draw inside the caller's save must fail that save as a whole.
        if (Transaction::isOpen(db))
            Transaction(db).rollback();
        return QString();
    }
    // A key without a row matches nothing in the UPDATE, so no counter moves and no row comes
    // back.
    if (!q.next())
        return QString();
    const qlonglong n = q.value(0).toLongLong();
    const QString prefix = q.value(1).toString().trimmed();
    // The query is a reference held outside this call, so its result is released here before
    // returning.
    q.finish();
    // The range check comes after the counter has already advanced.
    if (n < 1 || n > 9999999)
        return QString();
    // Example: n 22 with prefix "JH" gives "JH" followed by 22 padded with zeros to seven digits,
    // "JH0000022".
    return prefix + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

QString ServerDateText(QSqlDatabase db)
{
    return scalarText(db, QStringLiteral("SELECT ") + Dialect(db).currentDateExpr() + QStringLiteral(" AS dd"));
}

QString ServerTimeText(QSqlDatabase db)
{
    return scalarText(db, QStringLiteral("SELECT ") + Dialect(db).currentTimeExpr() + QStringLiteral(" AS tt"));
}

QString DefaultExpiryText(QSqlDatabase db)
{
    // The date is computed on the server in the dialect's own syntax, 1095 days after its local
    // current time, as "YYYY-MM-DD".
    const QString expr = Dialect(db).isSQLite()
        ? QStringLiteral("strftime('%Y-%m-%d','now','localtime','+1095 days')")
        : QStringLiteral("to_char(localtimestamp + interval '1095 days','YYYY-MM-DD')");
    return scalarText(db, QStringLiteral("SELECT ") + expr + QStringLiteral(" AS dd"));
}

QString PrintMarkText(const QString &name, QSqlDatabase db)
{
    QSqlQuery q(db);
    // The lookup always reads 'dybj'; `name` is used only as F_name of an inserted row. A failed
    // SELECT also falls through to the insert.
    if (q.exec(QStringLiteral("SELECT F_value FROM syspara WHERE F_name = 'dybj'")) && q.next())
        return q.value(0).toString();
    // Two workstations may both find the row missing; the second insert is then a no-op.
    q.prepare(QStringLiteral("INSERT INTO syspara (F_name, F_desc, F_value, F_type) VALUES (?, ?, ?, 1) "
                             "ON CONFLICT (F_name) DO NOTHING"));
    q.addBindValue(name);
    q.addBindValue(QStringLiteral("打印标记符"));
    q.addBindValue(QStringLiteral("*"));
    if (!q.exec())
        qWarning("print mark: %s", qPrintable(q.lastError().text()));
    // "*" is returned whether the insert ran, was skipped by the conflict, or failed.
    return QStringLiteral("*");
}

QChar getpyCode(uint code)
{
    // GB2312 orders its level-1 characters by pinyin; each initial owns one range of codes.
    struct Range {
        uint first;
        uint last;
        char initial;
    };
    static const Range ranges[] = {
        {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
        {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
        {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
        {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
        {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
        {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
    };
    // The ranges are tried in order and the first one that contains the code gives the initial; a
    // code in no range gives a blank.
    for (const Range &r : ranges)
        if (code >= r.first && code <= r.last)
            return QLatin1Char(r.initial);
    return QLatin1Char(' ');
}

QChar getpy(const QByteArray &gbkBytes)
{
    if (gbkBytes.isEmpty())
        return QLatin1Char(' ');
    const uint first = static_cast<uchar>(gbkBytes.at(0));
    // A single byte gets 0 as its second byte. ASCII 'A' (0x41) thus gives 0x4100, which lies
    // below every range and yields a blank.
    const uint second = gbkBytes.size() > 1 ? static_cast<uchar>(gbkBytes.at(1)) : 0;
    return getpyCode(first * 256 + second);
}

QChar getpy(const QString &text)
{
    if (text.isEmpty())
        return QLatin1Char(' ');
    // Only the first character counts (a surrogate pair is one character).
    const qsizetype len = (text.size() > 1 && text.at(0).isHighSurrogate()) ? 2 : 1;
    // Both halves of a surrogate pair are encoded together, so a character outside the BMP is
    // converted whole.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QStringView(text).left(len));
    // A character GBK cannot encode sets the error, and the function returns a blank rather than
    // looking up partial bytes.
    if (gbk.hasError())
        return QLatin1Char(' ');
    return getpy(bytes);
}

QChar getpy(QChar ch)
{
    return getpy(QString(ch));
}

QString PinyinInitials(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A high surrogate at the very end of the text has no partner and is taken alone.
        const qsizetype len = (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        out += getpy(name.mid(i, len));
        // Skips the low surrogate that was just consumed, so each character adds exactly one entry
        // to `out`.
        i += len - 1;
    }
    // Lower-casing changes only the initials; blanks stay where getpy gave them.
    return out.toLower();
}

QString LikeContains(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first. Otherwise the backslashes added for "%" and "_" would be
    // doubled too. Example: "50%_a" gives "%50\%\_a%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
