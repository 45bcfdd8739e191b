/*
 * Tests that a DataSet already read keeps showing, printing, exporting and finding its rows after
 * the PostgreSQL server ends the program's sessions. The first test reads 1500 rows in both fetch
 * modes and records the cells, the printed report and an exported workbook. It then ends the
 * sessions and compares everything again, then reopens the query with a new bound value. The
 * second test forbids connections to the test database, opens a query and checks the single prompt
 * that reportIfFailed shows. Both tests skip on the embedded engine.
 */
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// n runs from 1 and rows are ordered by n, so row index r holds n = r + 1.
constexpr int kRows = 1500;

// Every cell of a data set, as the grid shows it and as a window reads it.
QList<QVariantList> cellsOf(DataSet &ds, const QTableView &grid)
{
    QList<QVariantList> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < ds.columnCount(); ++c) {
            // Each cell is read both from the data set and from the grid's model, so a blank on
            // either side shows up in the comparison.
            row << ds.value(r, c);
            row << grid.model()->index(r, c).data();
        }
        out << row;
    }
    return out;
}

QStringList exportedCells(QTableView *grid, const QString &file)
{
    // An export or read error becomes a one-item list, which then differs from the recorded cells
    // in the caller's comparison.
    if (!ExportGridToExcel(grid, file))
        return {QStringLiteral("export failed")};
    const XlsxFile x = readXlsx(file);
    if (!x.ok || x.sheets.isEmpty())
        return {x.error};
    QStringList out;
    for (auto it = x.sheets.first().cells.cbegin(); it != x.sheets.first().cells.cend(); ++it)
        out << it.key() + u'=' + it.value().value.toString();
    // Cells are sorted as "key=value" strings, so the comparison does not depend on the map's
    // iteration order.
    out.sort();
    return out;
}

} // namespace

// A result read before the server ended the session (a restart) stays what it was: shown,
// printed, exported and searched as it was read, never blank.
class ResultAfterLossTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsStayAfterTheSessionEnds_data()
    {
        QTest::addColumn<bool>("asShown");
        QTest::newRow("all rows") << false;
        QTest::newRow("read as shown") << true;
    }

    void rowsStayAfterTheSessionEnds()
    {
        QFETCH(bool, asShown);
        const DataSet::Fetch fetch = asShown ? DataSet::Fetch::AsShown : DataSet::Fetch::All;
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE shownrows (n INTEGER, name TEXT, money NUMERIC(12, 2), day DATE)")));
        // Row n gets the name 会员n and money n × 1.25. For example n = 1234 gives 1542.5, which is
        // checked after the sessions end.
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO shownrows SELECT i, '会员' || i, i * 1.25, DATE '2025-01-01' + i % 365 "
                                         "FROM generate_series(1, ?) AS i")));
        q.addBindValue(kRows);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        const QString select = QStringLiteral("SELECT n AS 编号, name AS 名称, money AS 金额, day AS 日期 FROM shownrows "
                                              "WHERE n > ? ORDER BY n");
        ScriptedPrompt prompts;
        QWidget window;
        QTableView grid(&window);
        DataSet ds;
        ds.attach(&grid);
        // The bound 0 in "n > ?" lets all 1500 rows through.
        QVERIFY2(ds.open(select, {0}, QSqlDatabase::database(), fetch), qPrintable(ds.lastError()));
        // The rest of the rows are read before anything is recorded, so the AsShown mode also
        // holds every row.
        QVERIFY(ds.fetchAll());
        QTemporaryDir dir;
        const auto named = [&ds](const QString &name) {
            return ds.findRow([&](int r) { return ds.value(r, QStringLiteral("名称")).toString() == name; });
        };

        const QList<QVariantList> cells = cellsOf(ds, grid);
        const std::optional<ReportData> printed = ds.printRows(&window);
        const QStringList exported = exportedCells(&grid, dir.filePath(QStringLiteral("before.xlsx")));
        QCOMPARE(cells.size(), kRows);
        QVERIFY(printed);
        QCOMPARE(printed->rows.size(), kRows);
        QCOMPARE(printed->rows.at(999).at(1).toString(), QStringLiteral("会员1000"));
        // 会员1234 has n = 1234, so it sits at row 1233.
        QCOMPARE(named(QStringLiteral("会员1234")), 1233);

        // The server ends every session of the program (a restart), and the next statement of
        // the window (a row click, 定位) finds the connection opened again.
        QVERIFY(tdb.endOtherSessions());
        QSqlQuery after;
        // This statement must succeed on the default connection after the sessions end, so the
        // rest of the test runs on a working connection.
        QVERIFY(after.exec(QStringLiteral("SELECT 1")));

        QCOMPARE(cellsOf(ds, grid), cells);
        const std::optional<ReportData> printedAfter = ds.printRows(&window);
        QVERIFY(printedAfter);
        QCOMPARE(printedAfter->columns, printed->columns);
        QCOMPARE(printedAfter->rows, printed->rows);
        QCOMPARE(exportedCells(&grid, dir.filePath(QStringLiteral("after.xlsx"))), exported);
        QCOMPARE(named(QStringLiteral("会员1234")), 1233);
        QCOMPARE(ds.value(1233, QStringLiteral("金额")).toDouble(), 1542.5);

        // And 查询 again reads through the connection opened again, beside the program too.
        QVERIFY(tdb.endOtherSessions());
        // Binding 1000 leaves n from 1001 to 1500: 500 rows, the first named 会员1001.
        QVERIFY2(ds.open(select, {1000}, QSqlDatabase::database(), fetch), qPrintable(ds.lastError()));
        QVERIFY(ds.fetchAll());
        QCOMPARE(ds.rowCount(), kRows - 1000);
        QCOMPARE(ds.value(0, QStringLiteral("名称")).toString(), QStringLiteral("会员1001"));
        // No prompt mentioning 数据库 was shown anywhere in the test, so the lost session was never
        // reported.
        QCOMPARE(prompts.texts().filter(QStringLiteral("数据库")), QStringList());
    }

    // A 查询 while the server takes no connections says so in its box, as a statement of the
    // window's own connection does, whichever of the query's connections found out.
    void queryWithoutServerSaysWhy()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no server");
        ScriptedPrompt prompts;
        QWidget window;
        QTableView grid(&window);
        DataSet ds;
        ds.attach(&grid);
        QVERIFY2(ds.open(QStringLiteral("SELECT 1 AS n")), qPrintable(ds.lastError()));
        const QString name = QSqlDatabase::database().databaseName();
        const auto allowConnections = [&name](bool allow) {
            return TestDatabase::onServer([&](const QSqlDatabase &admin) {
                QSqlQuery q(admin);
                return q.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                                  .arg(name, allow ? QStringLiteral("true") : QStringLiteral("false")));
            });
        };
        // Connections are refused and the existing sessions ended, so the next open has to connect
        // again and cannot.
        QVERIFY(allowConnections(false));
        QVERIFY(tdb.endOtherSessions());
        const bool opened = ds.open(QStringLiteral("SELECT 2 AS n"));
        reportIfFailed(DbResult::failure(ds.lastError()), QStringLiteral("查询失败"), &window);
        // Connections are allowed again before any assertion, so a failed check here does not
        // leave the database closed to later tests.
        QVERIFY(allowConnections(true));
        QVERIFY(!opened);
        QCOMPARE(prompts.texts().size(), 1);
        // Exactly one prompt is expected, starting with the caption and then the connection
        // reason.
        QVERIFY2(prompts.texts().first().startsWith(QStringLiteral("查询失败\n无法连接数据库：")),
                 qPrintable(prompts.texts().first()));
    }
};

#include "resultafterloss_test.moc"
PHARMA_TEST(ResultAfterLossTest, BothEngines)
