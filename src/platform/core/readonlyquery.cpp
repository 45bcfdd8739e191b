#include "platform/core/readonlyquery.h"

#include "platform/core/databaselink.h"
#include "platform/core/dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The connection a stored statement runs on, cloned once per program connection and opened
// again when the program's connection now points elsewhere.
QSqlDatabase readOnlyClone(const QSqlDatabase &db, QString *error)
{
    const QString name = db.connectionName() + QStringLiteral("-readonly");
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase ro = QSqlDatabase::database(name, false);
        if (ro.isOpen() && ro.driverName() == db.driverName() && ro.databaseName() == db.databaseName()
            && ro.hostName() == db.hostName() && ro.port() == db.port() && ro.userName() == db.userName())
            return ro;
        ro.close();
        ro = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase ro = QSqlDatabase::cloneDatabase(db, name);
    if (!ReadOnlyQuery::open(ro, error)) {
        ro = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return {};
    }
    return ro;
}

} // namespace

namespace ReadOnlyQuery {

QString check(const QString &sql, int placeholders, QString *statement)
{
    const qsizetype n = sql.size();
    QString firstWord;
    bool seenCode = false;  // something other than blanks and comments
    qsizetype end = -1;     // position of the closing ";"
    int marks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace())
            continue;
        if (c == u'-' && next == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            // PostgreSQL nests block comments and SQLite does not; a comment that would read
            // differently on the two is refused rather than guessed.
            if (close < 0 || sql.mid(i + 2, close - i - 2).contains(QStringLiteral("/*")))
                return QStringLiteral("查询语句中的注释没有结束");
            i = close + 1;
            continue;
        }
        if (end >= 0)
            return QStringLiteral("查询语句只能是一条语句（\";\"只能在最后）");
        if (c == u';') {
            end = i;
            continue;
        }
        if (!seenCode) {
            seenCode = true;
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            firstWord = sql.mid(i, j - i);
            if (firstWord.compare(QStringLiteral("SELECT"), Qt::CaseInsensitive) != 0
                && firstWord.compare(QStringLiteral("WITH"), Qt::CaseInsensitive) != 0)
                return QStringLiteral("查询语句必须以SELECT或WITH开头");
            i = j - 1;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // PostgreSQL's E'...' strings end differently (backslash escapes).
            if (c == u'\'' && i > 0 && (sql.at(i - 1) == u'E' || sql.at(i - 1) == u'e')
                && (i < 2 || !isWordChar(sql.at(i - 2))))
                return QStringLiteral("查询语句中不能用E'...'字符串");
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return QStringLiteral("查询语句中的引号没有结束");
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == u'$')
            return QStringLiteral("查询语句中不能有\"$\"");
        if (c == u'?')
            ++marks;
        else if (c == u':' && isWordChar(next) && (i == 0 || sql.at(i - 1) != u':'))
            return QStringLiteral("查询语句中不能有参数\":名称\"");
        if (isWordChar(c)) {
            while (i + 1 < n && isWordChar(sql.at(i + 1)))
                ++i;
        }
    }
    if (!seenCode)
        return QStringLiteral("查询语句为空");
    if (marks != placeholders)
        return placeholders == 0 ? QStringLiteral("查询语句中不能有参数\"?\"")
                                 : QStringLiteral("查询条件没有进入查询语句（被注释或引号吞掉了）");
    if (statement)
        *statement = (end >= 0 ? sql.left(end) : sql).trimmed();
    return QString();
}

bool isPlainColumn(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*(\\.[\\p{L}_][\\p{L}\\p{N}_]*)?$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(name).hasMatch();
}

bool open(QSqlDatabase &ro, QString *error)
{
    const bool sqlite = Dialect(ro).isSQLite();
    if (sqlite)
        ro.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!ro.open()) {
        *error = ro.lastError().text();
        return false;
    }
    QSqlQuery q(ro);
    if (sqlite)
        q.exec(QStringLiteral("PRAGMA query_only = ON"));
    else
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

DbResult inTransaction(QSqlDatabase ro, const std::function<DbResult(QSqlDatabase)> &read)
{
    if (Dialect(ro).isSQLite())
        return read(ro);
    QSqlQuery q(ro);
    if (!q.exec(QStringLiteral("START TRANSACTION READ ONLY"))) {
        const DbResult failed = DbResult::failure(q.lastError());
        // A connection the server dropped is opened afresh next time.
        ro.close();
        return failed;
    }
    const DbResult r = read(ro);
    if (!q.exec(QStringLiteral("ROLLBACK"))) {
        ro.close();
        return r;
    }
    // A statement that failed inside the transaction could not be freed there (Qt frees it
    // when its query goes, which was before the rollback); free it now. A failed read keeps
    // nothing open, so no statement still in use goes with it.
    if (!r)
        q.exec(QStringLiteral("DEALLOCATE ALL"));
    return r;
}

namespace {

DbResult runOnce(const std::function<DbResult(QSqlDatabase)> &read, const QSqlDatabase &db)
{
    QString error;
    QSqlDatabase ro = readOnlyClone(db, &error);
    if (!ro.isValid())
        return DbResult::failure(error);
    return inTransaction(ro, read);
}

} // namespace

DbResult run(const std::function<DbResult(QSqlDatabase)> &read, const QSqlDatabase &db)
{
    // The whole run only reads, so a run the lost connection broke (inside its read-only
    // transaction, where the link runs nothing again by itself) runs once more on the new one.
    const quint64 losses = DatabaseLink::losses();
    DbResult r = runOnce(read, db);
    if (!r && DatabaseLink::losses() != losses) {
        r = runOnce(read, db);
        if (r)
            DatabaseLink::takeNote();
    }
    return r;
}

} // namespace ReadOnlyQuery
