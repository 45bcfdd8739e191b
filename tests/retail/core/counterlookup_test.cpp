/*
 * Tests which goods CounterLookup offers for typed text under flag "0" or "1". It covers matching
 * by id, requiring the whole typed text inside a code, seeing code edits at once, the order and
 * total of frontStock rows, and whether pickSql builds a statement that runs. Most tests build the
 * same shop through makeShop, which places stock for four of the fixture's confusable goods across
 * two front locations and a store. Every test and every data row starts from a fresh TestDatabase.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "retail/core/counterlookup.h"

#include <QSqlQuery>
#include <QTest>

using namespace shop;

namespace {

struct Shop {
    QMap<QString, qint64> ids; // goods by name
};

Shop makeShop()
{
    Shop s;
    addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
    addLocation(QStringLiteral("前台二"), QStringLiteral("前台"), 1);
    addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 1);
    const QList<Goods> goods = confusableGoods();
    for (const Goods &g : goods)
        s.ids.insert(g.name, addGoods(g));
    // Only these four goods get stock. 板蓝根's stock is in the 仓库 location only, and the remaining
    // fixture goods, such as 无库存, have none.
    addStock(s.ids[QStringLiteral("阿莫西林")], QStringLiteral("前台"), 5, QStringLiteral("2026-03-01"));
    addStock(s.ids[QStringLiteral("阿莫西林颗粒")], QStringLiteral("前台"), 2, QStringLiteral("2026-03-01"));
    addStock(s.ids[QStringLiteral("板蓝根")], QStringLiteral("仓库"), 40, QStringLiteral("2026-03-01"));
    addStock(s.ids[QStringLiteral("停售药")], QStringLiteral("前台"), 5, QStringLiteral("2026-03-01"));
    return s;
}

QStringList names(const QList<CounterGoods> &found)
{
    QStringList out;
    for (const CounterGoods &g : found)
        out << g.name;
    out.sort();
    return out;
}

} // namespace

class CounterLookupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsGoods_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QString amx = QStringLiteral("阿莫西林");
        const QString amxkl = QStringLiteral("阿莫西林颗粒");
        const QString blg = QStringLiteral("板蓝根");
        QTest::newRow("entry code part") << "0" << "12345678" << QStringList{amx};
        QTest::newRow("whole barcode") << "0" << "6901234567890" << QStringList{amx};
        // AmX finds the short codes of both 阿莫西林 goods regardless of case.
        QTest::newRow("short code, any case") << "0" << "AmX" << QStringList{amx, amxkl};
        QTest::newRow("two letters") << "0" << "kl" << QStringList{amxkl};
        QTest::newRow("percent and underscore are literal") << "0" << "%5_" << QStringList{blg};
        QTest::newRow("percent alone") << "0" << "%" << QStringList{blg};
        // 停售药 has front stock yet is not offered, even under flag "1".
        QTest::newRow("stopped goods never") << "1" << "tsy" << QStringList{};
        // Without negative stock only goods with stock; otherwise every goods item.
        QTest::newRow("no stock, barred") << "0" << "wkc" << QStringList{};
        QTest::newRow("no stock, allowed") << "1" << "wkc" << QStringList{QStringLiteral("无库存")};
        // Empty text lists every goods item on offer under flag "0": the three with stock, but not
        // 停售药 or the stockless 无库存. 板蓝根 counts even though its stock is only in the store.
        QTest::newRow("nothing typed") << "0" << "" << QStringList{amx, amxkl, blg};
    }
    void findsGoods()
    {
        QFETCH(QString, flag);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        CounterLookup lookup(flag);
        expected.sort();
        QCOMPARE(names(lookup.findGoods(typed)), expected);
    }

    void findsByIdAsANumber()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop s = makeShop();
        // Flag "1" lets the stockless 无库存 be found at all. Other goods whose codes hold the id's
        // digits may also come back, hence any_of.
        CounterLookup lookup(QStringLiteral("1"));
        const qint64 id = s.ids[QStringLiteral("无库存")];
        const QList<CounterGoods> found = lookup.findGoods(QString::number(id));
        QVERIFY(!found.isEmpty());
        QVERIFY(std::any_of(found.cbegin(), found.cend(), [&](const CounterGoods &g) { return g.spid == id; }));
        // An id the column cannot hold is no error, and matches no id.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("99999999999999"))), QStringList{});
    }

    void theWholeTypedTextMustBeInTheCode()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        // Both codes end in the same six characters; only one holds the longer text typed.
        const qint64 a = addGoods({QStringLiteral("甲药"), QStringLiteral("jy"), QStringLiteral("1111222333444"), 5, 5});
        const qint64 b = addGoods({QStringLiteral("乙药"), QStringLiteral("yy"), QStringLiteral("9999222333444"), 5, 5});
        addStock(a, QStringLiteral("前台"), 3, QStringLiteral("2026-03-01"));
        addStock(b, QStringLiteral("前台"), 3, QStringLiteral("2026-03-01"));
        CounterLookup lookup(QStringLiteral("0"));
        // 1222333444 lies inside 1111222333444 but not inside 9999222333444, though the two codes
        // share most of its three-character pieces.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("1222333444"))), QStringList{QStringLiteral("甲药")});
        // The expectation is sorted like names(), which puts 乙药 before 甲药.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("222333444"))),
                 (QStringList{QStringLiteral("乙药"), QStringLiteral("甲药")}));
        // A double quote is a character like any other, not the index's syntax.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("33\"44"))), QStringList{});
    }

    void changedCodesAreFoundAtOnce()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop s = makeShop();
        exec(QStringLiteral("UPDATE goods SET F_simplename = 'xinmz' WHERE F_spid = ?"), {s.ids[QStringLiteral("阿莫西林")]});
        CounterLookup lookup(QStringLiteral("0"));
        // The new short code is found by a middle part. amx now finds only the other 阿莫西林 goods,
        // since the edited item lost its old short code.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("inm"))), QStringList{QStringLiteral("阿莫西林")});
        QCOMPARE(names(lookup.findGoods(QStringLiteral("amx"))), QStringList{QStringLiteral("阿莫西林颗粒")});
        exec(QStringLiteral("DELETE FROM goods WHERE F_spid = ?"), {s.ids[QStringLiteral("阿莫西林")]});
        // After the delete, the changed code matches nothing.
        QCOMPARE(names(lookup.findGoods(QStringLiteral("inm"))), QStringList{});
    }

    void frontStockOrder_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<double>("total");
        // Default front location first, then the earliest expiry; the store is never offered.
        QTest::newRow("positive rows only") << "0" << QList<double>{5, 3, 10} << 18.0;
        QTest::newRow("negative rows offered") << "1" << QList<double>{5, -2, 3, 10} << 16.0;
    }
    void frontStockOrder()
    {
        QFETCH(QString, flag);
        QFETCH(QList<double>, qtys);
        QFETCH(double, total);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        addLocation(QStringLiteral("前台二"), QStringLiteral("前台"), 1);
        addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 1);
        const qint64 id = addGoods({QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("1"), 1, 1});
        addStock(id, QStringLiteral("前台二"), 10, QStringLiteral("2026-01-01"));
        addStock(id, QStringLiteral("前台"), 3, QStringLiteral("2026-09-01"));
        addStock(id, QStringLiteral("仓库"), 50, QStringLiteral("2025-01-01"));
        addStock(id, QStringLiteral("前台"), 5, QStringLiteral("2026-03-01"));
        addStock(id, QStringLiteral("前台"), -2, QStringLiteral("2026-05-01"));
        // A zero row with the earliest front expiry, expected in neither list.
        addStock(id, QStringLiteral("前台"), 0, QStringLiteral("2025-05-01"));
        const FrontStock stock = CounterLookup(flag).frontStock(id);
        QList<double> got;
        for (const FrontStockRow &r : stock.rows)
            got << r.qty;
        QCOMPARE(got, qtys);
        QCOMPARE(stock.total, total);
        // Under both flags the first row is the 前台 one from 2026-03-01, whose storeloc, price and
        // supplier id are checked.
        QCOMPARE(stock.rows.first().storeloc, QStringLiteral("前台"));
        QCOMPARE(stock.rows.first().price, 4.0);
        QCOMPARE(stock.rows.first().supplierId, QStringLiteral("9"));
    }

    void pickListStatementRuns()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QVariantList values;
        const QString sql = CounterLookup(QStringLiteral("0")).pickSql(QStringLiteral("amx"), &values);
        QSqlQuery q;
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // On failure the database error text is printed.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList found;
        while (q.next())
            found << q.value(QStringLiteral("名称")).toString() + u'|' + q.value(QStringLiteral("零售价")).toString();
        // Most stock first.
        QCOMPARE(found, (QStringList{QStringLiteral("阿莫西林|12.5"), QStringLiteral("阿莫西林颗粒|9")}));
    }
};

#include "counterlookup_test.moc"
PHARMA_TEST(CounterLookupTest, BothEngines)
