/*
 * Checks CounterStore, which reads and seeds what the retail counter offers: front locations,
 * shifts, prescription sources, doctors, reviewers, pay styles, salespeople, doctor fees and the
 * till's parameter row. Each test opens its own TestDatabase, adds rows with the fixture helpers
 * and reads back the lists CounterStore returns; the queries in this file use the default
 * connection. The data-driven cases cover disabled locations, trimmed names, departments mixed
 * with persons, wildcard and quote characters, and tables that no longer exist.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "retail/core/counterstore.h"

#include <QTest>

using namespace shop;

namespace {

// Concatenates F_flag of every front location in name order, e.g. "01" for an enabled 前台A and a
// disabled 前台B, so a case can compare all flags at once.
QString flags()
{
    QSqlQuery q(QStringLiteral("SELECT F_flag FROM storeloc WHERE F_loctype = '前台' ORDER BY F_storeloc"));
    QString out;
    while (q.next())
        out += q.value(0).toString();
    return out;
}

} // namespace

class CounterStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frontLocations_data()
    {
        QTest::addColumn<QStringList>("names");   // front locations to add
        QTest::addColumn<QString>("flagsBefore"); // their F_flag, in name order
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("flagsAfter");
        QTest::newRow("the enabled ones only") << QStringList{"前台A", "前台B"} << "01" << QStringList{"前台A"} << "01";
        // A lone disabled front location is offered and switched to enabled, and its trailing
        // blank is trimmed in what is returned.
        QTest::newRow("a single disabled one becomes the default")
            << QStringList{"前台A "} << "1" << QStringList{"前台A"} << "0";
        // With several disabled ones and none enabled, all are offered and none is changed.
        QTest::newRow("several disabled ones stay as they are")
            << QStringList{"前台A", "前台B"} << "11" << QStringList{"前台A", "前台B"} << "11";
        QTest::newRow("none") << QStringList{} << "" << QStringList{} << "";
    }
    void frontLocations()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, flagsBefore);
        QFETCH(QStringList, offered);
        QFETCH(QString, flagsAfter);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // flagsBefore holds one digit per name, taken in the same order.
        for (int i = 0; i < names.size(); ++i)
            addLocation(names[i], QStringLiteral("前台"), flagsBefore.mid(i, 1).toInt());
        // A location of another type, never offered and absent from flags().
        addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 0); // not a front location
        QStringList got;
        const DbResult r = CounterStore::frontLocations(&got);
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(got, offered);
        QCOMPARE(flags(), flagsAfter);
    }

    void listsAndTillRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addStaff(QStringLiteral("01"), QStringLiteral("药房"), QStringLiteral("yf"));
        // The trailing blank is expected trimmed in the reviewer list.
        addStaff(QStringLiteral("0101"), QStringLiteral("张三 "), QStringLiteral("zs"));
        addStaff(QStringLiteral("0102"), QStringLiteral("李四"), QStringLiteral("ls"));
        // Marks 李四 with f_editflag 1, which the reviewer list leaves out.
        exec(QStringLiteral("UPDATE staff SET f_editflag = 1 WHERE F_staffno = '0102'"));
        addDoctor(QStringLiteral("李医生"), 10);
        // The source is stored and read back without its trailing blank.
        QVERIFY(CounterStore::addPrescriptionSource(QStringLiteral("社区医院 ")).ok);

        CounterStore::Lists lists;
        const DbResult r = CounterStore::readLists(&lists);
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(lists.shifts, (QStringList{"早班", "中班", "晚班"}));
        QCOMPARE(lists.prescriptionSources, QStringList{"社区医院"});
        QCOMPARE(lists.doctors, QStringList{"李医生"});
        // Persons who are not disabled; a department is no reviewer.
        QCOMPARE(lists.reviewers, QStringList{"张三"});

        QStringList styles;
        QVERIFY(CounterStore::payStyles(&styles).ok);
        QVERIFY(styles.contains(QStringLiteral("现金")));

        // The till's row is created once, however often the counter opens.
        QVERIFY(CounterStore::ensureTillParameters().ok);
        // Calling again must not add a second lspara row; the single row's values are checked
        // below.
        QVERIFY(CounterStore::ensureTillParameters().ok);
        QSqlQuery q(QStringLiteral("SELECT count(*), min(F_skjno), min(F_cdport) FROM lspara"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("ls"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2"));
    }

    void salespeople_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("short code") << "zs" << QStringList{"张三"};
        QTest::newRow("short code in capitals") << "ZS" << QStringList{"张三"};
        // 01 is part of both persons' numbers and all of the department's; only the persons come
        // back.
        QTest::newRow("part of the number: persons only") << "01" << QStringList{"张三", "李四"};
        QTest::newRow("whole number") << "0102" << QStringList{"李四"};
        QTest::newRow("a department is no salesperson") << "yf" << QStringList{};
        // % and a quote are matched literally and must neither widen the search nor make the query
        // fail.
        QTest::newRow("wildcards are plain characters") << "%" << QStringList{};
        QTest::newRow("quote") << "z's" << QStringList{};
    }
    void salespeople()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addStaff(QStringLiteral("01"), QStringLiteral("药房"), QStringLiteral("yf"));
        addStaff(QStringLiteral("0101"), QStringLiteral("张三"), QStringLiteral("zs"));
        addStaff(QStringLiteral("0102"), QStringLiteral("李四"), QStringLiteral("ls"));
        QStringList names;
        const DbResult r = CounterStore::salespeople(typed, &names);
        QVERIFY2(r.ok, qPrintable(r.reason));
        // Both sides are sorted so the comparison ignores the order rows come back in.
        names.sort();
        found.sort();
        QCOMPARE(names, found);
    }

    void doctorFeesInFen()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addDoctor(QStringLiteral("李医生"), 10.5);
        // 0.29 must give 29 fen; since 0.29 × 100 is just under 29 in double arithmetic, the
        // conversion has to round, not truncate.
        addDoctor(QStringLiteral("王医生"), 0.29);
        // Two doctors share a name, so both fees come back.
        addDoctor(QStringLiteral("王医生"), 5);
        QList<qint64> fees;
        QVERIFY(CounterStore::doctorFees(QStringLiteral("李医生"), &fees).ok);
        QCOMPARE(fees, QList<qint64>{1050});
        QVERIFY(CounterStore::doctorFees(QStringLiteral("王医生"), &fees).ok);
        std::sort(fees.begin(), fees.end());
        QCOMPARE(fees, (QList<qint64>{29, 500}));
        // An unknown name succeeds with an empty list, replacing the fees from the previous call.
        QVERIFY(CounterStore::doctorFees(QStringLiteral("张医生"), &fees).ok);
        QVERIFY(fees.isEmpty());
        addDoctor(QStringLiteral(" 赵医生  "), 3); // stored with blanks by an older version
        QVERIFY(CounterStore::doctorFees(QStringLiteral("赵医生"), &fees).ok);
        QCOMPARE(fees, QList<qint64>{300});
    }

    // A store step that the database refuses says so, with the database's reason.
    void aRefusedStepIsReported()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Renaming the tables makes every query on them fail while the database stays open.
        for (const char *table : {"paystyle", "cfly"})
            QVERIFY(QSqlQuery().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(QLatin1String(table))));
        QStringList styles;
        DbResult r = CounterStore::payStyles(&styles);
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
        // A failed read leaves the output list empty.
        QVERIFY(styles.isEmpty());
        r = CounterStore::addPrescriptionSource(QStringLiteral("社区医院"));
        QVERIFY(!r.ok);
        CounterStore::Lists lists;
        QVERIFY(!CounterStore::readLists(&lists).ok);
    }
};

#include "counterstore_test.moc"
PHARMA_TEST(CounterStoreTest, BothEngines)
