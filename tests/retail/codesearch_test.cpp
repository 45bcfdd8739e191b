/*
 * Checks that CounterLookup finds goods by any part of their entry code or short code, or by id.
 * It also checks that the statement from its pickSql returns the same goods. Each test gets a
 * fresh TestDatabase from init, filled with five coded goods, and cleanup deletes it. The
 * data-driven test checks findGoods and pickSql against one sorted list of expected names. The
 * other tests edit or delete goods rows with plain SQL and check that a lookup created before the
 * edit sees the change.
 */
#include "salefixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "retail/counterlookup.h"

#include <QSqlQuery>
#include <QTest>

using namespace SaleFixture;

namespace {

// Adds a goods item, then sets its entry code with a separate UPDATE. It returns the id, or 0 when
// the update or the stock insert fails, so callers can wrap it in QVERIFY. A stock of 0 or less
// adds no stock row at all.
qint64 addCodedGoods(QSqlDatabase db, const QString &name, const QString &entry, const QString &shortCode, double stock)
{
    const qint64 id = addGoods(db, name, 10, 9, 0, shortCode);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE goods SET F_goodsentry = ? WHERE F_spid = ?"));
    q.addBindValue(entry);
    q.addBindValue(id);
    if (!q.exec())
        return 0;
    if (stock > 0 && !addStock(db, id, stock))
        return 0;
    return id;
}

QStringList names(const QList<CounterGoods> &goods)
{
    QStringList out;
    for (const CounterGoods &g : goods)
        out << g.name;
    // Sorted so the tests compare sets of names, not the order findGoods returns them in.
    out.sort();
    return out;
}

} // namespace

// The counter finds goods by any part of their entry code or short code (through the codes'
// trigram index from three characters on), or by their id.
class CounterCodeSearchTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    qint64 mAmox = 0;

private Q_SLOTS:
    void init()
    {
        mDb = new TestDatabase;
        // Without a database no goods are added; every test starts with REQUIRE_DB on mDb.
        if (!mDb->ok())
            return;
        QSqlDatabase db = mDb->db();
        QVERIFY(addLocations(db));
        mAmox = addCodedGoods(db, QStringLiteral("阿莫西林胶囊"), QStringLiteral("6901234567892"), QStringLiteral("amxljn"), 10);
        QVERIFY(mAmox);
        QVERIFY(addCodedGoods(db, QStringLiteral("阿莫西林颗粒"), QStringLiteral("6901234500016"), QStringLiteral("amxlkl"), 5));
        QVERIFY(addCodedGoods(db, QStringLiteral("维C银翘片"), QStringLiteral("6909999000123"), QStringLiteral("w yqp"), 3));
        QVERIFY(addCodedGoods(db, QStringLiteral("折扣券"), QStringLiteral("AB%_12"), QStringLiteral("zkq"), 1));
        // Not in stock: not for sale while stock may not go negative.
        QVERIFY(addCodedGoods(db, QStringLiteral("板蓝根颗粒"), QStringLiteral("6905555000123"), QStringLiteral("blgkl"), 0));
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    void findsByAnyPartOfACode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const QString amox = QStringLiteral("阿莫西林胶囊"), granules = QStringLiteral("阿莫西林颗粒"),
                      vc = QStringLiteral("维C银翘片"), coupon = QStringLiteral("折扣券");
        QTest::newRow("whole entry code") << QStringLiteral("6901234567892") << QStringList{amox};
        QTest::newRow("long part of an entry code") << QStringLiteral("69012345678") << QStringList{amox};
        QTest::newRow("middle of an entry code") << QStringLiteral("4567") << QStringList{amox};
        // 012345 occurs in both 6901234567892 and 6901234500016, so both goods come back.
        QTest::newRow("shared digits") << QStringLiteral("012345") << QStringList{amox, granules};
        // 9000123 ends 6909999000123 only; 6905555000123 holds 5000123 instead.
        QTest::newRow("end of codes") << QStringLiteral("9000123") << QStringList{vc};
        QTest::newRow("whole short code") << QStringLiteral("amxljn") << QStringList{amox};
        QTest::newRow("short code in capitals") << QStringLiteral("AMXL") << QStringList{amox, granules};
        QTest::newRow("short code with a blank") << QStringLiteral("w y") << QStringList{vc};
        // Two characters are below the three-character trigram length, yet they still find both
        // goods.
        QTest::newRow("two characters") << QStringLiteral("am") << QStringList{amox, granules};
        // B%_ finds only AB%_12, so % and _ are compared as characters, not as LIKE wildcards.
        QTest::newRow("percent and underscore are plain characters") << QStringLiteral("B%_") << QStringList{coupon};
        QTest::newRow("a lone percent") << QStringLiteral("%") << QStringList{coupon};
        QTest::newRow("a quote") << QStringLiteral("am\"x") << QStringList();
        QTest::newRow("nothing like it") << QStringLiteral("zzz") << QStringList();
        // blgkl is the out-of-stock goods' own short code, yet nothing is found.
        QTest::newRow("goods out of stock") << QStringLiteral("blgkl") << QStringList();
    }
    void findsByAnyPartOfACode()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Sorted like the output of names(), so the comparison ignores order.
        found.sort();
        CounterLookup lookup(QStringLiteral("0"), mDb->db());
        QCOMPARE(names(lookup.findGoods(typed)), found);
        // The pick list shows the same goods.
        QVariantList values;
        QSqlQuery pick(mDb->db());
        // pickSql returns the statement and fills values with its bind values, which are added in
        // that order. Column 1 of each result row holds the goods name.
        pick.prepare(lookup.pickSql(typed, &values));
        for (const QVariant &v : values)
            pick.addBindValue(v);
        QVERIFY(pick.exec());
        QStringList picked;
        while (pick.next())
            picked << pick.value(1).toString();
        picked.sort();
        QCOMPARE(picked, found);
    }

    void findsByIdAndByCodesHoldingItsDigits()
    {
        REQUIRE_DB(*mDb);
        CounterLookup lookup(QStringLiteral("0"), mDb->db());
        // The id's digits may also occur in other goods' codes, so the test only asks that the
        // goods itself is among the results.
        const QList<CounterGoods> byId = lookup.findGoods(QString::number(mAmox));
        bool hasAmox = false;
        for (const CounterGoods &g : byId)
            hasAmox = hasAmox || g.spid == mAmox;
        QVERIFY(hasAmox);
        // A number no id can be is still a part of a code.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("6909999000123"))), QStringList{QStringLiteral("维C银翘片")});
    }

    void codesFollowEditsOfTheGoods()
    {
        REQUIRE_DB(*mDb);
        QSqlDatabase db = mDb->db();
        CounterLookup lookup(QStringLiteral("0"), db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE goods SET F_goodsentry = ?, F_simplename = ? WHERE F_spid = ?"));
        q.addBindValue(QStringLiteral("6907777000001"));
        q.addBindValue(QStringLiteral("xmc"));
        q.addBindValue(mAmox);
        QVERIFY(q.exec());
        // The old entry code and short code no longer find the goods, while the new ones do, XMC
        // in any case. The lookup used here was created before the edit.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("4567892"))), QStringList());
        QCOMPARE(names(lookup.findGoods(QStringLiteral("amxljn"))), QStringList());
        QCOMPARE(names(lookup.findGoods(QStringLiteral("7777000"))), QStringList{QStringLiteral("阿莫西林胶囊")});
        QCOMPARE(names(lookup.findGoods(QStringLiteral("XMC"))), QStringList{QStringLiteral("阿莫西林胶囊")});
        // A sale changes the goods' quantity, not its codes.
        QVERIFY(q.exec(QStringLiteral("UPDATE goods SET F_qty = F_qty + 1 WHERE F_spid = %1").arg(mAmox)));
        // Editing only F_qty leaves the goods still found by its new code.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("7777000"))), QStringList{QStringLiteral("阿莫西林胶囊")});
        q.prepare(QStringLiteral("DELETE FROM goods WHERE F_spid = ?"));
        q.addBindValue(mAmox);
        QVERIFY(q.exec());
        // After the delete, the code that matched a moment ago finds nothing.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("7777000"))), QStringList());
    }
};

#include "codesearch_test.moc"
PHARMA_TEST(CounterCodeSearchTest, BothEngines)
