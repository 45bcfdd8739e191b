/*
 * Tests the company store and the report-file name lookup against a test database, registered with
 * PHARMA_TEST as BothEngines. Each test creates a TestDatabase and checks it with REQUIRE_DB. run
 * and organizeRows send raw SQL on the default connection, to insert or delete rows and to count
 * Organize.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/core/company.h"
#include "app/core/reportfiles.h"

#include <QSqlQuery>
#include <QTest>

namespace {

bool run(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql);
}

int organizeRows()
{
    QSqlQuery q(QStringLiteral("SELECT count(*) FROM Organize"));
    // Returns -1 when the count query fails, so a failed count never matches an expected number of
    // rows.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// The widget-free stores of the shell's windows, without a screen.
class AppStoresTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void companyRowIsCreatedOnceAndSavedWhole()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        Company::Info first;
        QVERIFY(Company::loadOrCreate(QStringLiteral("本公司"), &first).ok);
        Company::Info again;
        // This call passes a different name, yet it must return the first row as it is, with the
        // name stored the first time.
        QVERIFY(Company::loadOrCreate(QStringLiteral("别的名字"), &again).ok);
        QCOMPARE(organizeRows(), 1);
        QCOMPARE(again.id, first.id);
        QCOMPARE(again.values.size(), Company::FieldCount);
        QCOMPARE(again.values.first(), QStringLiteral("本公司"));

        // A later row is never the company's.
        QVERIFY(run(QStringLiteral("INSERT INTO Organize (F_Name) VALUES ('second')")));
        // Every field gets a distinct value containing a single quote; for example, field 2
        // becomes 值2 'x'. The compare then checks quoting and each field's position.
        Company::Info edited = again;
        for (int c = 0; c < Company::FieldCount; ++c)
            edited.values[c] = QStringLiteral("值%1 'x'").arg(c);
        const DbResult saved = Company::save(edited);
        QVERIFY2(saved.ok, qPrintable(saved.reason));
        Company::Info read;
        // An empty name still reads the existing row. Matching first.id proves the save went to
        // the first row and not to 'second'.
        QVERIFY(Company::loadOrCreate(QString(), &read).ok);
        QCOMPARE(read.id, first.id);
        QCOMPARE(read.values, edited.values);
        QCOMPARE(organizeRows(), 2);
    }

    // Saving a company row deleted meanwhile is a failure, not a silent success.
    void savingARowDeletedMeanwhileFails()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        Company::Info info;
        QVERIFY(Company::loadOrCreate(QStringLiteral("本公司"), &info).ok);
        QVERIFY(run(QStringLiteral("DELETE FROM Organize")));
        // Index 1 exists because loadOrCreate fills values up to FieldCount.
        info.values[1] = QStringLiteral("张三");
        const DbResult r = Company::save(info);
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
    }

    void templateNamesByReportKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("as registered") << "Stock" << QStringList{"stock_a", "stock_b"};
        QTest::newRow("any letter case") << "sTOCK" << QStringList{"stock_a", "stock_b"};
        // The lookup ignores letter case. A key containing a quote gives an empty list and a
        // successful result, not a failure.
        QTest::newRow("no templates") << "Nothing" << QStringList{};
        QTest::newRow("a quote in the key") << "St'ock" << QStringList{};
    }
    void templateNamesByReportKey()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(run(QStringLiteral("INSERT INTO reportfile (f_tplid, F_filename) VALUES "
                                   "('Stock', 'stock_a '), ('Stock', 'stock_b'), ('Other', 'other')")));
        QStringList got;
        const DbResult r = ReportFiles::templateNames(key, &got);
        QVERIFY2(r.ok, qPrintable(r.reason));
        // Sorting makes the compare independent of row order.
        got.sort();
        QCOMPARE(got, names);
    }
};

#include "appstores_test.moc"
PHARMA_TEST(AppStoresTest, BothEngines)
