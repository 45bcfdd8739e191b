#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <sys/resource.h>

// A database step the disk refuses: the program goes on and the user reads what failed and why.
class DiskFailureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A 查询 whose sort the embedded database spills into temporary files, under the file size
    // limit the program was started with (`ulimit -f`): the statement fails instead of the
    // system ending the program, and the box says why.
    void sortPastTheSizeLimit()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        if (TestDatabase::isPostgres())
            QSKIP("the server sorts in files of its own");
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE spill (n INTEGER, name TEXT)")));
        // About 6 MB to sort, more than the database keeps in memory.
        QVERIFY2(q.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) "
                                       "INSERT INTO spill SELECT x, hex(randomblob(64)) FROM c")),
                 qPrintable(q.lastError().text()));
        ScriptedPrompt prompts;
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);

        struct rlimit unlimited;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        struct rlimit small = unlimited;
        small.rlim_cur = 256 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool opened = ds.open(QStringLiteral("SELECT n, name FROM spill ORDER BY name"));
        const QString error = ds.lastError();
        reportIfFailed(opened ? DbResult::success() : DbResult::failure(error), QStringLiteral("查询失败"), &grid);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);

        QVERIFY(!opened);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询失败\n数据库的文件太大（超过了系统允许的文件大小）")});
        // The same 查询 without the limit reads every row.
        QVERIFY2(ds.open(QStringLiteral("SELECT n, name FROM spill ORDER BY name")), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), 40000);
    }

    // What the box says for the database's own texts of a disk it could not write.
    void reasonOfTheDisk_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("embedded, full") << QStringLiteral("database or disk is full Unable to fetch row")
                                        << QStringLiteral("查询失败\n磁盘空间不足");
        QTest::newRow("embedded, disk error") << QStringLiteral("disk I/O error Unable to fetch row")
                                              << QStringLiteral("查询失败\n磁盘读写错误");
        QTest::newRow("server, full")
            << QStringLiteral("ERROR:  could not extend file \"base/16384/16385\": No space left on device\n(53100) "
                              "QPSQL: Unable to create query")
            << QStringLiteral("查询失败\n数据库服务器的磁盘空间不足");
        QTest::newRow("not the disk") << QStringLiteral("no such table: spill Unable to execute statement")
                                      << QStringLiteral("查询失败");
    }

    void reasonOfTheDisk()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        ScriptedPrompt prompts;
        QVERIFY(!reportIfFailed(DbResult::failure(reason), QStringLiteral("查询失败")));
        QCOMPARE(prompts.texts(), QStringList{shown});
    }
};

#include "diskfailure_test.moc"
PHARMA_TEST(DiskFailureTest, BothEngines)
