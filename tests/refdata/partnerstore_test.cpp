/*
 * Tests PartnerStore's type list, list query, editing and loading, and Partners::lookup, against
 * the client rows partnerfixture seeds. List and pick statements are returned as text with bound
 * values, and namesOf runs them to compare the names they list. Several rows feed quotes, SQL
 * fragments and LIKE wildcards to check they are treated as plain data.
 */
#include "partnerfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "refdata/core/partners.h"
#include "refdata/core/partnerstore.h"

#include <QSqlQuery>
#include <QTest>

using namespace partnerfixture;

namespace {

// The names a statement with its bound values lists, in its order.
QStringList namesOf(const PickQuery &pq, const QString &nameColumn)
{
    // Binds the values positionally in their given order. A failing statement becomes a one-item
    // list with the error text, so the QCOMPARE shows why.
    QSqlQuery q;
    q.prepare(pq.text);
    for (const QVariant &v : pq.values)
        q.addBindValue(v);
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList out;
    while (q.next())
        out << q.value(nameColumn).toString();
    return out;
}

} // namespace

class PartnerStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only two-character codes are listed: '0101' and '7' are dropped, ' 医院 ' is trimmed, and the
    // result is in code order.
    void typesAreTheTwoCharacterCodes()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO clientstyle (F_ClientNo, F_clientname) VALUES ('0101', '一级供应商'),"
                                      " ('7', '其他'), ('04', ' 医院 ')")));
        QList<PartnerType> types;
        QVERIFY(PartnerStore().types(&types).ok);
        QStringList shown;
        for (const PartnerType &t : types)
            shown << t.code + u'|' + t.name;
        QCOMPARE(shown, QStringList({"01|供应商", "02|生产企业", "03|购货单位", "04|医院"}));
    }

    // allTypes lists every type including the root row with an empty type. withNonDrug adds the
    // partner seeded with flag 1. "0%" matches nothing, so the code is compared literally and not
    // as a LIKE pattern.
    void listsByTypeAndNonDrugFlag_data()
    {
        QTest::addColumn<bool>("allTypes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withNonDrug");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("root") << true << QString() << false
                              << QStringList{"广药集团", "九州通医药", "华润三九", "市第一医院"};
        QTest::newRow("root, non-drug too") << true << QString() << true
                                            << QStringList{"广药集团", "九州通医药", "华润三九", "杭州日用百货",
                                                           "市第一医院"};
        QTest::newRow("suppliers") << false << "01" << false << QStringList{"广药集团", "九州通医药"};
        QTest::newRow("suppliers, non-drug too") << false << "01" << true
                                                 << QStringList{"广药集团", "九州通医药", "杭州日用百货"};
        QTest::newRow("a type without partners") << false << "03" << true << QStringList{};
        QTest::newRow("a code with LIKE characters") << false << "0%" << true << QStringList{};
    }
    void listsByTypeAndNonDrugFlag()
    {
        QFETCH(bool, allTypes);
        QFETCH(QString, code);
        QFETCH(bool, withNonDrug);
        QFETCH(QStringList, names);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        // The braces fill the list options in the order allTypes, type code, non-drug.
        QCOMPARE(namesOf(PartnerStore::listQuery({allTypes, code, withNonDrug}), QStringLiteral("f_clientname")), names);
    }

    void editorRoundTrip()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        PartnerStore store;
        Partner p;
        p.typeCode = QStringLiteral("02");
        p.name = QStringLiteral("O'Brien's Pharma");
        p.shortCode = QStringLiteral("obp");
        // A name with quotes and an address shaped like SQL must round-trip unchanged.
        p.address = QStringLiteral("x'); DELETE FROM client; --");
        p.telephone = QStringLiteral("0571-1234");
        p.linkman = QStringLiteral("李四");
        p.remark = QStringLiteral("备注");
        p.licenceNo = QStringLiteral("YY9");
        p.gspNo = QStringLiteral("GSP9");
        p.permitNo = QStringLiteral("XK9");
        p.gmpNo = QStringLiteral("GMP9");
        p.kindText = QStringLiteral("批发");
        p.postcode = QStringLiteral("310000");
        qint64 id = 0;
        QVERIFY(store.insert(p, &id).ok);
        QVERIFY(id > 0);
        // A new partner starts with f_flag and F_kslx both 0.
        QCOMPARE(partnerValue(id, QStringLiteral("f_flag")).toInt(), 0);
        QCOMPARE(partnerValue(id, QStringLiteral("F_kslx")).toInt(), 0);

        Partner read;
        bool found = false;
        // Blanks around the id are accepted.
        QVERIFY(store.load(QStringLiteral(" %1 ").arg(id), &read, &found).ok);
        QVERIFY(found);
        p.id = id;
        // Compares every text field plus the id, which is set on p only after the insert returned
        // it.
        const auto fields = [](const Partner &x) {
            return QStringList{x.typeCode, x.name,     x.shortCode, x.address, x.telephone,
                               x.linkman,  x.remark,   x.licenceNo, x.gspNo,   x.permitNo,
                               x.gmpNo,    x.kindText, x.postcode,  QString::number(x.id)};
        };
        QCOMPARE(fields(read), fields(p));
        QVERIFY(!read.nonDrug);

        // An update writes every field but the type.
        read.typeCode = QStringLiteral("01");
        read.name = QStringLiteral("改名");
        read.nonDrug = true;
        QVERIFY(store.update(read).ok);
        // The type stays "02" while the name and the non-drug flag are written.
        QCOMPARE(partnerValue(id, QStringLiteral("F_clientno")).toString(), QStringLiteral("02"));
        QCOMPARE(partnerValue(id, QStringLiteral("F_clientname")).toString(), QStringLiteral("改名"));
        QCOMPARE(partnerValue(id, QStringLiteral("f_flag")).toInt(), 1);

        // A partner deleted meanwhile is not reported as saved, and not written anew.
        QVERIFY(store.remove(id).ok);
        // Updating a removed partner fails, and the count of 0 shows it did not re-insert the row.
        // Removing it a second time still succeeds.
        QVERIFY(!store.update(read).ok);
        QCOMPARE(partnerCount(), 0);
        QVERIFY(store.remove(id).ok);

        // Filed under the root: an empty type code, not NULL.
        p.typeCode = QString();
        QVERIFY(store.insert(p, &id).ok);
        QVERIFY(!partnerValue(id, QStringLiteral("F_clientno")).isNull());
        QCOMPARE(partnerValue(id, QStringLiteral("F_clientno")).toString(), QString());
    }

    // Text that is not a positive id in range must end as "not found" without an error.
    void loadOfATextThatIsNoIdFindsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << QStringLiteral("1a");
        QTest::newRow("quote") << QStringLiteral("1' OR '1'='1");
        QTest::newRow("too large for an id") << QStringLiteral("99999999999");
        QTest::newRow("negative") << QStringLiteral("-1");
    }
    void loadOfATextThatIsNoIdFindsNothing()
    {
        QFETCH(QString, typed);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        Partner p;
        // Starts true so the test proves load sets it to false.
        bool found = true;
        QVERIFY(PartnerStore().load(typed, &p, &found).ok);
        QVERIFY(!found);
        QVERIFY(p.name.isEmpty());
    }

    // names lists the expected pick rows. The test expects count 0 for none, 1 with the name for
    // one, and 2 for two or more.
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("notKindOne");
        QTest::addColumn<QStringList>("names"); // the pick list's rows; one row: that partner found
        QTest::newRow("id") << QStringLiteral("id:sanjiu") << false << QStringList{"华润三九"};
        QTest::newRow("short code, any case, blanks around") << QStringLiteral(" JZT ") << false
                                                              << QStringList{"九州通医药"};
        // "gy" matches inside both gyjt and hzgyrybh.
        QTest::newRow("several, non-drug included") << QStringLiteral("gy") << false
                                                    << QStringList{"广药集团", "杭州日用百货"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << false << QStringList{};
        QTest::newRow("quote") << QStringLiteral("' or '1'='1") << false << QStringList{};
        QTest::newRow("percent is a plain character") << QStringLiteral("%") << false << QStringList{};
        QTest::newRow("empty: every partner") << QString() << false
                                              << QStringList{"广药集团", "九州通医药", "华润三九", "杭州日用百货",
                                                             "市第一医院"};
        QTest::newRow("kind 1 left out") << QStringLiteral("gy") << true << QStringList{"广药集团"};
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(bool, notKindOne);
        QFETCH(QStringList, names);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Ids ids = seed();
        QSqlQuery q;
        // Marks the non-drug partner as kind 1 so the NotKindOne filter leaves it out.
        QVERIFY(q.exec(QStringLiteral("UPDATE client SET F_kslx = 1 WHERE F_clientname = '杭州日用百货'")));
        // Ids are known only after seeding, so the placeholder is swapped for 华润三九's id.
        if (typed == u"id:sanjiu")
            typed = QString::number(ids.sanjiu);
        const Partners::Lookup found =
            Partners::lookup(typed, notKindOne ? Partners::Filter::NotKindOne : Partners::Filter::All,
                             Partners::Columns::Contacts);
        // The count is capped at 2: five rows give 2, one gives 1.
        QCOMPARE(found.count, std::min<int>(int(names.size()), 2));
        if (names.size() == 1)
            QCOMPARE(found.name, names.first());
        QCOMPARE(namesOf(found.pick, QStringLiteral("名称")), names);
        // No lookup, including the quote row, changes the five seeded partners.
        QCOMPARE(partnerCount(), 5);
    }
};

#include "partnerstore_test.moc"
PHARMA_TEST(PartnerStoreTest, BothEngines)
