/*
 * Tests Session's rule checks on fields set by hand, and SystemParameters::readInto, which fills a
 * Session from the syspara table. Rights are matched as case-sensitive codes within the rights
 * text; any-case "admin" has every right, but only exact lower-case "admin" may always enter
 * returns. Values are compared after trimming, and a failed read leaves the Session unchanged.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/core/systemparameters.h"

#include <QSqlQuery>
#include <QTest>

class SessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only the trimmed text "0" forbids negative stock; "00" is compared as text, not as a number,
    // so it allows it.
    void stockMayGoNegativeUnlessTheParameterIsZero_data()
    {
        QTest::addColumn<QString>("minusStores");
        QTest::addColumn<bool>("may");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("zero with blanks") << " 0 " << false;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("unset") << QString() << true;
        QTest::newRow("other text") << "00" << true;
    }
    void stockMayGoNegativeUnlessTheParameterIsZero()
    {
        QFETCH(QString, minusStores);
        QFETCH(bool, may);
        Session s;
        s.minusStoresFlag = minusStores;
        QCOMPARE(s.mayStockGoNegative(), may);
        // The static overload must give the same answer as the member for the same text.
        QCOMPARE(Session::mayStockGoNegative(minusStores), may);
    }

    void rightsAndReturns_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("returnFlag");
        QTest::addColumn<bool>("hasB02");
        QTest::addColumn<bool>("returns");
        QTest::newRow("code in the rights") << "clerk" << "A01B02" << "1" << true << false;
        QTest::newRow("codes compare with case") << "clerk" << "A01b02" << "0" << false << true;
        QTest::newRow("admin in any case has every right") << " Admin " << "" << "1" << true << false;
        // Only exact lower-case "admin" may enter returns despite a return flag of "1"; " Admin "
        // gets the rights but not the returns.
        QTest::newRow("exact admin takes goods back") << " admin " << "" << "1" << true << true;
        QTest::newRow("return flag with blanks") << "clerk" << "" << " 0" << false << true;
    }
    void rightsAndReturns()
    {
        QFETCH(QString, user);
        QFETCH(QString, rights);
        QFETCH(QString, returnFlag);
        QFETCH(bool, hasB02);
        QFETCH(bool, returns);
        Session s;
        s.user = user;
        s.rights = rights;
        s.retailReturnFlag = returnFlag;
        QCOMPARE(s.hasRight(QStringLiteral("B02")), hasB02);
        QCOMPARE(s.mayEnterReturns(), returns);
    }
};

class SystemParametersTest : public QObject
{
    Q_OBJECT

    static void setParameter(const QString &name, const QString &value)
    {
        // An UPDATE of a name that is not in syspara changes no row and still succeeds.
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE syspara SET F_value = ? WHERE F_name = ?"));
        q.addBindValue(value);
        q.addBindValue(name);
        QVERIFY(q.exec());
    }

private Q_SLOTS:
    // Values are trimmed when read: " 45 " becomes 45, and "0 " forbids negative stock.
    void readsTheParametersOfTheRun()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        setParameter(QStringLiteral("checkinout"), QStringLiteral("0"));
        setParameter(QStringLiteral("aage"), QStringLiteral(" 45 "));
        setParameter(QStringLiteral("minusStores"), QStringLiteral("0 "));
        Session s;
        QVERIFY(SystemParameters::readInto(s));
        QCOMPARE(s.checkInOutMode, QStringLiteral("0"));
        QCOMPARE(s.nearExpiryDays, 45);
        QVERIFY(!s.mayStockGoNegative());
    }

    void aFailedReadKeepsTheSessionAndGivesTheReason()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // With syspara dropped the read fails: the result is false, carries a reason, and the
        // Session keeps its earlier values.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE syspara")));
        Session s;
        s.minusStoresFlag = QStringLiteral("0");
        s.nearExpiryDays = 30;
        const DbResult r = SystemParameters::readInto(s);
        QVERIFY(!r);
        QVERIFY(!r.reason.isEmpty());
        QCOMPARE(s.minusStoresFlag, QStringLiteral("0"));
        QCOMPARE(s.nearExpiryDays, 30);
    }
};

#include "session_test.moc"
PHARMA_TEST(SessionTest, Plain)
PHARMA_TEST(SystemParametersTest, BothEngines)
