/*
 * Tests the universal query store and the read-only runner beneath it. The runner's checker must
 * accept only a single SELECT or WITH statement, and its column check only plain identifiers.
 * Statements that get past the checker must still fail to write, both on the caller's thread and
 * on a worker's read-only session. Named definitions follow save rules, including case-insensitive
 * unique names and renames. The seeded definitions must build and run with conditions and a date
 * range. The helpers in the anonymous namespace read rows back through the same two paths, so the
 * tests judge by stored rows and returned data rather than internal state.
 */
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/queryconditions.h"
#include "app/core/universalqueries.h"
#include "app/dataset.h"
#include "platform/core/backgroundquery.h"
#include "platform/core/readonlyquery.h"

using namespace apptest;

namespace {

// Where a stored statement is run: on the caller's thread (ReadOnlyQuery::run), or on a
// worker's read-only session as the universal query's grid reads it.
enum class Way { CallersThread, Worker };

// Runs `sql` read-only and returns the first column of its rows.
DbResult readColumn(const QString &sql, const QVariantList &values, QStringList *out, Way way = Way::CallersThread)
{
    // Cleared first so that a failed run never leaves rows from an earlier call.
    // writesFailAndChangeNothing reuses one list across several calls.
    out->clear();
    // The worker path opens a DataSet and copies column 0 of each row. An open failure is returned
    // with the DataSet's own error so that the caller can print its reason.
    if (way == Way::Worker) {
        DataSet ds;
        if (!ds.openReadOnly(sql, values))
            return DbResult::failure(ds.lastError());
        for (int r = 0; r < ds.rowCount(); ++r)
            out->append(ds.value(r, 0).toString());
        return DbResult::success();
    }
    // ReadOnlyQuery::run hands the lambda the connection to use. Values are bound positionally in
    // list order, so they must match the statement's ? placeholders one for one.
    return ReadOnlyQuery::run([&](QSqlDatabase db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // Only an exec error is a failure. A statement that runs but yields no rows is still a
        // success with an empty list.
        if (!q.exec())
            return DbResult::failure(q.lastError());
        while (q.next())
            out->append(q.value(0).toString());
        return DbResult::success();
    });
}

// Looks in the engine's own catalogue: pg_tables on PostgreSQL, sqlite_master otherwise. It uses
// the default connection, and a query error counts as absent. It serves to prove that SELECT INTO
// created nothing.
bool tableExists(const QString &name)
{
    QSqlQuery q;
    q.prepare(TestDatabase::isPostgres() ? QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename = ?")
                                         : QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Only name, SQL and field lines are set; every other member keeps its default, so a test that
// needs a date field sets dateField itself.
QueryDefinition definition(const QString &name, const QString &sql, const QStringList &lines = {})
{
    QueryDefinition d;
    d.name = name;
    d.sql = sql;
    d.fieldLines = lines;
    return d;
}

// Returns the stored F_mx values for one name, ordered by F_id. An exec failure gives an empty
// list, the same as a name with no lines.
QStringList linesOf(const QString &name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_mx FROM wncxmx WHERE F_name = ? ORDER BY F_id"));
    q.addBindValue(name);
    QStringList out;
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace

// Data-driven QtTest cases: QTest runs each slot once for every row that its matching _data slot
// adds.
class UniversalQueryStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The accepted rows are one SELECT or WITH statement, optionally wrapped in comments and ended
    // by a single semicolon. A semicolon or ? inside quotes does not count. Placeholders, dollar
    // quotes, nested comments, a leading parenthesis, an unterminated quote and text holding only
    // a comment are all refused.
    void statementCheck_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("select") << "select * from goods" << true;
        QTest::newRow("comments and one trailing ;") << "-- list\n /* all */ SELECT 1 ; -- done" << true;
        QTest::newRow("; and ? inside literals") << "select 'a;b?', \"x;y\" from goods" << true;
        QTest::newRow("with") << "WITH t AS (SELECT 1 AS n) SELECT n FROM t" << true;
        // The :: cast must not be mistaken for a named placeholder such as :n below.
        QTest::newRow("postgres cast") << "select f_spid::text from goods" << true;
        QTest::newRow("delete") << "delete from users" << false;
        QTest::newRow("second statement") << "select 1; delete from users" << false;
        QTest::newRow("two semicolons") << "select 1;;" << false;
        QTest::newRow("placeholder") << "select * from users where usrnam = ?" << false;
        QTest::newRow("named placeholder") << "select * from users where usrnam = :n" << false;
        QTest::newRow("dollar quote") << "select $$;delete from users$$" << false;
        // Read with backslash escapes, the literal ends before the semicolon and a delete follows.
        // Read without them, the delete looks quoted. Refusal is expected either way.
        QTest::newRow("backslash string") << "select E'\\'' ; delete from users; --'" << false;
        QTest::newRow("unterminated quote") << "select 'abc" << false;
        // PostgreSQL nests block comments and SQLite does not, so the two engines would end this
        // comment at different places.
        QTest::newRow("nested comment") << "select /* /* */ 1 */ 2" << false;
        QTest::newRow("parenthesis first") << "(select 1)" << false;
        QTest::newRow("empty") << " -- nothing" << false;
    }

    void statementCheck()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QString statement;
        // check returns an empty reason when it accepts and hands the accepted statement back
        // through the pointer.
        const QString why = ReadOnlyQuery::check(sql, 0, &statement);
        QCOMPARE(why.isEmpty(), accepted);
        // The accepted text comes back without its trailing semicolon, as the row ending in "; --
        // done" exercises.
        if (accepted)
            QVERIFY(!statement.endsWith(u';'));
    }

    // Accepted are identifiers with at most one qualifying prefix and dot, non-Latin letters
    // included, starting with a letter or underscore. Refused are empty text, a leading digit, two
    // dots, blanks, quotes, calls and anything carrying SQL punctuation.
    void plainColumns()
    {
        for (const char *ok : {"F_name", "s.F_date", "_x1", "品名"})
            QVERIFY2(ReadOnlyQuery::isPlainColumn(QString::fromUtf8(ok)), ok);
        for (const char *bad : {"", "1a", "a.b.c", "a b", "name);drop table x;--", "\"x\"", "lower(x)"})
            QVERIFY2(!ReadOnlyQuery::isPlainColumn(QString::fromUtf8(bad)), bad);
    }

    // Whatever passes the check still runs where nothing can be written, on the caller's thread
    // and on a worker's read-only session.
    void writesFailAndChangeNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("onWorker");
        const QList<std::pair<const char *, const char *>> writes = {
            {"writable CTE", "WITH d AS (DELETE FROM users RETURNING usrnam) SELECT * FROM d"},
            {"select into", "SELECT * INTO users2 FROM users"},
            {"delete", "DELETE FROM users"},
            {"two statements", "SELECT 1; DELETE FROM users"},
        };
        // Each write gets one row per path, so the four statements yield eight rows.
        for (const auto &[name, sql] : writes) {
            QTest::addRow("%s, caller's thread", name) << QString::fromLatin1(sql) << false;
            QTest::addRow("%s, worker", name) << QString::fromLatin1(sql) << true;
        }
    }

    void writesFailAndChangeNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        // Counted after addUser, so only the statement under test could change this number.
        const int users = count(QStringLiteral("SELECT count(*) FROM users"));
        QFETCH(QString, sql);
        QFETCH(bool, onWorker);
        const Way way = onWorker ? Way::Worker : Way::CallersThread;
        if (way == Way::Worker)
            QVERIFY(BackgroundQuery::usable(QSqlDatabase::database(), BackgroundQuery::Session::ReadOnly));
        // A SELECT that turns the session's default to writable must not help the next one.
        QStringList rows;
        // The result is ignored. On PostgreSQL this tries to turn the session default writable; on
        // SQLite set_config does not exist and the call just fails. Either way the next statement
        // must still be refused.
        readColumn(QStringLiteral("SELECT set_config('default_transaction_read_only', 'off', false)"), {}, &rows, way);
        // Failure alone is not enough. The unchanged count and the absent users2 show that nothing
        // was committed.
        QVERIFY(!readColumn(sql, {}, &rows, way).ok);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), users);
        QVERIFY(!tableExists(QStringLiteral("users2")));
        // Reading still works afterwards, and so does the program's own connection.
        QVERIFY(readColumn(QStringLiteral("SELECT usrnam FROM users WHERE usrnam = ?"), {QStringLiteral("clerk")}, &rows, way).ok);
        QCOMPARE(rows, QStringList{QStringLiteral("clerk")});
        // addUser goes through the program's own connection, so the raised count shows that the
        // read-only setting stayed off it.
        addUser(QStringLiteral("second"), QStringLiteral("pw"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), users + 1);
    }

    // The second argument of save names the definition being edited and is empty for a new one.
    // The result carries an outcome, a message and the database reason.
    void saveRulesAndRename()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        using O = UniversalQueries::SaveOutcome;
        const QString sql = QStringLiteral("SELECT F_spid AS 编号, F_goodsname AS 品名 FROM goods");
        QCOMPARE(UniversalQueries::save(definition(QStringLiteral("  "), sql), QString()).message,
                 QStringLiteral("名称不能为空!"));
        auto saved = UniversalQueries::save(
            definition(QStringLiteral(" 测试 "), sql, {QStringLiteral("品名?F_goodsname?S"), QString(), QStringLiteral(" 编号?F_spid?I ")}),
            QString());
        QVERIFY2(saved.outcome == O::Saved, qPrintable(saved.message + saved.db.reason));
        // The blank middle line is dropped and the third line is stored trimmed, in the order
        // given.
        QCOMPARE(linesOf(QStringLiteral("测试")), (QStringList{QStringLiteral("品名?F_goodsname?S"), QStringLiteral("编号?F_spid?I")}));
        QVERIFY(UniversalQueries::save(definition(QStringLiteral("Abc"), sql), QString()).outcome == O::Saved);
        // Names are unique trimmed and without regard to case.
        QCOMPARE(UniversalQueries::save(definition(QStringLiteral("ABC "), sql), QString()).message,
                 QStringLiteral("名称已经存在!"));
        // Renaming 测试 to abc clashes with the stored Abc; an edit is checked against every name
        // but its own.
        QCOMPARE(UniversalQueries::save(definition(QStringLiteral("abc"), sql), QStringLiteral("测试")).message,
                 QStringLiteral("名称已经存在!"));
        // Refused texts and columns are named and nothing is stored.
        const QList<QueryDefinition> bad = {
            definition(QStringLiteral("x1"), QStringLiteral("delete from users")),
            definition(QStringLiteral("x2"), QStringLiteral("select 1; delete from users")),
            definition(QStringLiteral("x3"), sql, {QStringLiteral("品名?F_goodsname) or 1=1 --?S")}),
        };
        // The first two rows are refused by the statement check. The third puts SQL into the
        // column part of a field line and is refused by the column check.
        for (const QueryDefinition &d : bad)
            QCOMPARE(int(UniversalQueries::save(d, QString()).outcome), int(O::Refused));
        QueryDefinition dated = definition(QStringLiteral("x4"), sql);
        dated.dateField = QStringLiteral("日期?F_date; drop table goods");
        // A date field whose column part is not a plain column is refused with a message naming
        // the date field.
        QVERIFY(UniversalQueries::save(dated, QString()).message.contains(QStringLiteral("日期字段")));
        // Counts stored definitions named x1 to x4, proving that no refused save wrote a row.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncx WHERE F_name LIKE 'x%'")), 0);

        // A rename carries the lines to the new name and leaves none behind; a letter-case
        // change of its own name is no clash.
        saved = UniversalQueries::save(definition(QStringLiteral("测试二"), sql, {QStringLiteral("产地?F_goodsarea?S")}),
                                       QStringLiteral("测试"));
        QVERIFY2(saved.outcome == O::Saved, qPrintable(saved.message + saved.db.reason));
        // The old name keeps no lines and the new name holds only the lines passed, so a rename
        // replaces the lines rather than merging them.
        QVERIFY(linesOf(QStringLiteral("测试")).isEmpty());
        QCOMPARE(linesOf(QStringLiteral("测试二")), QStringList{QStringLiteral("产地?F_goodsarea?S")});
        // ABC over abc is the definition's own name in another case, so save accepts it.
        QVERIFY(UniversalQueries::save(definition(QStringLiteral("ABC"), sql), QStringLiteral("abc")).outcome == O::Saved);
        QStringList names;
        QVERIFY(UniversalQueries::names(&names).ok);
        QVERIFY(names.contains(QStringLiteral("测试二")) && names.contains(QStringLiteral("ABC")));
        QVERIFY(!names.contains(QStringLiteral("测试")));
        // An edit of a definition deleted meanwhile says so.
        QVERIFY(UniversalQueries::save(definition(QStringLiteral("y"), sql), QStringLiteral("gone")).message.contains(QStringLiteral("删除")));
    }

    // The shipped definitions run on this engine, with a condition and with their date range.
    void seededDefinitionsRun_data()
    {
        // Rows name seeded definitions by the names they are stored under.
        QTest::addColumn<QString>("name");
        QTest::newRow("goods") << "商品";
        QTest::newRow("tickets") << "零售单";
        QTest::newRow("members") << "会员";
    }

    void seededDefinitionsRun()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(QString, name);
        // The only goods row, so the unconditioned 商品 query at the end must return exactly one
        // row.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_qty) VALUES (3, '阿莫西林', 5)")));
        QueryDefinition d;
        bool found = false;
        QVERIFY(UniversalQueries::load(name, &d, &found).ok);
        QVERIFY(found);
        QCOMPARE(UniversalQueries::check(d), QString());
        QVERIFY(d.fieldLines.size() >= 4);
        // Each field line is tried alone with its first comparison. Number fields get 1.5 and the
        // others a text fragment, so both kinds of bound value run on each engine.
        for (const QString &line : std::as_const(d.fieldLines)) {
            const QueryField f = QueryField::parse(line);
            QueryConditions c;
            QueryConditions::Input in;
            in.text = f.kind == QueryField::Kind::Number ? QStringLiteral("1.5") : QStringLiteral("阿莫");
            QCOMPARE(c.add(f, f.comparisons().first(), in, false, false, QueryConditions::Connector::And), QString());
            // The date range is added only when the definition has a date field. Here it runs from
            // 1 January to 31 January 2024, both at midnight.
            const auto where = c.finish(!d.dateField.isEmpty(), d.dateColumn(), at(2024, 1), at(2024, 31));
            QString why;
            // statement joins the definition's SQL with the WHERE text and its values; a non-empty
            // why means that it refused to build.
            const PickQuery q = UniversalQueries::statement(d, where.sqlWhere, where.values, &why);
            QCOMPARE(why, QString());
            QStringList rows;
            const DbResult r = readColumn(q.text, q.values, &rows);
            QVERIFY2(r.ok, qPrintable(line + u' ' + r.reason));
        }
        QString why;
        // With no condition and no values, the bare statement must run as well.
        const PickQuery all = UniversalQueries::statement(d, QString(), {}, &why);
        QStringList rows;
        QVERIFY2(readColumn(all.text, {}, &rows).ok, qPrintable(all.text));
        if (name == u"商品")
            QCOMPARE(rows.size(), 1);
    }

private:
    // Builds midnight on the given day of January, so day must lie between 1 and 31.
    static QDateTime at(int year, int day) { return QDateTime(QDate(year, 1, day), QTime(0, 0)); }
};

#include "universalquery_test.moc"
PHARMA_TEST(UniversalQueryStoreTest, BothEngines)
