/*
 * Tests the goods, member and category lookups against a seeded test database. Each slot builds
 * its own TestDatabase, lets REQUIRE_DB decide whether it can run, and seeds rows through the
 * fixture helpers. The search tests check both halves of a lookup: find() gives a count capped at
 * two plus the single id, and pick() gives a query text with bind values that pickedNames() runs
 * to compare the listed rows. The category tests drive CategoryStore outcomes, and one uses a
 * second connection to change data between checkEmpty() and removeIfEmpty().
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "refdata/core/categorystore.h"
#include "refdata/core/goodssearch.h"
#include "refdata/core/membersearch.h"

#include <QSqlQuery>
#include <QTest>

using namespace shop;

namespace {

// The confusable goods, all but "无库存" with stock, under a category.
void seedGoods()
{
    addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
    // A top category and a sub-category whose code extends it by two digits, the same shape the
    // delete test builds with 02 and 0201.
    addCategory(1, QStringLiteral("01"), QStringLiteral("西药"));
    addCategory(2, QStringLiteral("0101"), QStringLiteral("amx类"));
    // Every confusable item gets a goods row, and all but 无库存 get stock, which is what the InStock
    // filter rows below depend on.
    for (const Goods &g : confusableGoods()) {
        const qint64 id = addGoods(g);
        if (g.name != u"无库存")
            addStock(id, QStringLiteral("前台"), 5, QStringLiteral("2027-03-01"));
    }
}

// Runs a pick query as a prepared statement, binding its values in order to the positional
// placeholders, and returns column 0 of each row sorted, so tests compare sets of names without
// depending on row order.
QStringList pickedNames(const PickQuery &pick)
{
    QSqlQuery q;
    q.prepare(pick.text);
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    // A statement that fails to run ends the whole test process through qFatal, not just the
    // current test.
    if (!q.exec())
        qFatal("pick: %s", qPrintable(q.lastError().text()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    return names;
}

// Exact-name lookup of a goods id; a failed query or no matching row gives 0.
qint64 goodsId(const QString &name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_spid FROM goods WHERE F_goodsname = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

class ReferenceStoresTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The answer (none, one, several) and the pick list's rows agree, for every kind of text.
    void goodsSearch_data()
    {
        // The filter flags travel through the test data as a plain int and are turned back into
        // GoodsSearch::Filters in goodsSearch().
        QTest::addColumn<int>("filters");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const int items = GoodsSearch::GoodsItems;
        const int counter = GoodsSearch::ForSale | GoodsSearch::InStock;
        const QString amx = QStringLiteral("阿莫西林"), amxkl = QStringLiteral("阿莫西林颗粒");
        // Mixed-case text must match both items case-insensitively, so the expected list holds two
        // names.
        QTest::newRow("short code, any case") << items << QStringLiteral("AmX") << QStringList{amx, amxkl};
        QTest::newRow("short code, one") << items << QStringLiteral("amxlk") << QStringList{amxkl};
        QTest::newRow("two characters") << items << QStringLiteral("bl") << QStringList{QStringLiteral("板蓝根")};
        QTest::newRow("end of an entry code") << items << QStringLiteral("567890") << QStringList{amx};
        // Thirteen digits are searched as text rather than taken as an id, and they still find the
        // item they belong to.
        QTest::newRow("whole barcode is no id") << items << QStringLiteral("6901234567890") << QStringList{amx};
        // No match here is an empty answer, not an error: status.ok is checked for every row.
        QTest::newRow("number too big for an id") << items << QStringLiteral("99999999999") << QStringList{};
        QTest::newRow("LIKE characters literal") << items << QStringLiteral("%5_") << QStringList{QStringLiteral("板蓝根")};
        // As a wildcard, a lone % would match all five items of the empty-text row; expecting only
        // one item shows that it is searched as a character.
        QTest::newRow("percent alone") << items << QStringLiteral("%") << QStringList{QStringLiteral("板蓝根")};
        // A double quote inside the text must neither break the statement nor match anything.
        QTest::newRow("quote in text") << items << QStringLiteral("33\"44") << QStringList{};
        // Without ForSale or InStock, empty text lists the stopped item and the one without stock
        // too.
        QTest::newRow("empty: every goods item")
            << items << QString()
            << QStringList{amx, amxkl, QStringLiteral("停售药"), QStringLiteral("无库存"), QStringLiteral("板蓝根")};
        // The counter flags drop 停售药 and 无库存 (seeded without stock), leaving three names.
        QTest::newRow("counter: no stopped, no empty")
            << counter << QStringLiteral("69") << QStringList{amx, amxkl, QStringLiteral("板蓝根")};
        // Text that points only at a stopped item gives no match, rather than falling back to the
        // stopped row.
        QTest::newRow("counter: stopped is not found") << counter << QStringLiteral("tsy") << QStringList{};
    }
    void goodsSearch()
    {
        QFETCH(int, filters);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // pickedNames() sorts its result, so the expected list is sorted too and row order in the
        // data table does not matter.
        expected.sort();
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedGoods();
        const GoodsSearch search{GoodsSearch::Filters(filters)};
        const GoodsSearch::Answer answer = search.find(typed);
        QVERIFY(answer.status.ok);
        // find() counts no further than two, which is enough to tell none, one and several apart:
        // the five-name row expects 2 and a one-name row expects 1.
        QCOMPARE(answer.count, std::min<int>(int(expected.size()), 2));
        // The id is compared only for a single match; for none or several it carries no one item.
        if (answer.count == 1)
            QCOMPARE(answer.id, goodsId(expected.first()));
        // The second argument is the column that pickedNames() reads as column 0. The pick list
        // must list exactly the names that find() counted.
        QCOMPARE(pickedNames(search.pick(typed, QStringLiteral("F_goodsname"), QStringLiteral("F_spid"))), expected);
    }

    // A typed id finds its goods; blanks around it do not matter.
    void goodsSearchById()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seedGoods();
        // The item without stock is used, so the id lookup on a default-constructed search is
        // shown to reach it.
        const qint64 id = goodsId(QStringLiteral("无库存"));
        const GoodsSearch search;
        const GoodsSearch::Answer padded = search.find(u' ' + QString::number(id) + u' ');
        QCOMPARE(padded.count, 1);
        QCOMPARE(padded.id, id);
        // 0 and -1 can name no seeded id, but they must still give an ok status; their count is
        // not checked here.
        QVERIFY(search.find(QStringLiteral("0")).status.ok);
        QVERIFY(search.find(QStringLiteral("-1")).status.ok);
    }

    // Thousands of matches: the answer reads two, the pick list reads what it shows.
    void manyMatchesAreNotAllRead()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlQuery q;
        // The 600 inserts run inside one transaction, so they commit together rather than one by
        // one.
        q.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 600; ++i)
            addGoods({QStringLiteral("药%1").arg(i), QStringLiteral("yao"), QStringLiteral("690") + QString::number(i).rightJustified(10, u'0')});
        q.exec(QStringLiteral("COMMIT"));
        const GoodsSearch search;
        // Although 600 rows match, find() stops counting at two.
        QCOMPARE(search.find(QStringLiteral("yao")).count, 2);
        const PickQuery pick = search.pick(QStringLiteral("YAO"), QStringLiteral("F_spid AS 编号"), QStringLiteral("F_spid"));
        DataSet rows;
        // Fetch::AsShown reads only what is shown, so the row count stays below 600 until
        // fetchAll() reads the rest.
        QVERIFY(rows.open(pick.text, pick.values, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        if (!TestDatabase::isPostgres()) // the PostgreSQL driver holds every row once it ran
            QVERIFY(rows.rowCount() < 600);
        rows.fetchAll();
        QCOMPARE(rows.rowCount(), 600);
    }

    void memberSearch()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addMember(QStringLiteral("A1001"), QStringLiteral("Zhang San"), QStringLiteral("0"), 120, QStringLiteral("81234567"));
        addMember(QStringLiteral("A1002"), QStringLiteral("李四"), QStringLiteral("0"), 80);
        // Its flag "1" keeps it out of ActiveCards: zhang finds two members under All but only
        // A1001 under ActiveCards.
        addMember(QStringLiteral("B2001"), QStringLiteral("zhang wu"), QStringLiteral("1"), 10);
        using MemberSearch::Scope;
        // Letter case never matters, on either engine; stopped cards are not sold to.
        const MemberSearch::Answer counter = MemberSearch::find(QStringLiteral(" ZHANG "), Scope::ActiveCards);
        QCOMPARE(counter.count, 1);
        QCOMPARE(counter.member.cardNo, QStringLiteral("A1001"));
        QCOMPARE(counter.member.name, QStringLiteral("Zhang San"));
        QCOMPARE(counter.member.spent, 120.0);
        QCOMPARE(MemberSearch::find(QStringLiteral("zhang"), Scope::All).count, 2);
        // a100 is a prefix of both A1001 and A1002, so All counts two.
        QCOMPARE(MemberSearch::find(QStringLiteral("a100"), Scope::All).count, 2);
        // The counter takes a card number only whole; the member window finds it by a part.
        exec(QStringLiteral("INSERT INTO hyzl (cardno, name, userflag, xfje, bh) VALUES ('C3001', '王五', '0', 0, 'X')"));
        QCOMPARE(MemberSearch::find(QStringLiteral("C300"), Scope::ActiveCards).count, 0);
        QCOMPARE(MemberSearch::find(QStringLiteral("C3001"), Scope::ActiveCards).member.name, QStringLiteral("王五"));
        QCOMPARE(MemberSearch::find(QStringLiteral("C300"), Scope::All).member.name, QStringLiteral("王五"));
        // 1234 is found inside the phone number 81234567 of A1001.
        QCOMPARE(MemberSearch::find(QStringLiteral("1234"), Scope::All).member.cardNo, QStringLiteral("A1001"));
        // A % as a wildcard would match every member; it finds none, so it is searched literally.
        QCOMPARE(MemberSearch::find(QStringLiteral("%"), Scope::All).count, 0);
        // Every text column the search reads ignores letter case.
        exec(QStringLiteral("INSERT INTO hyzl (cardno, name, userflag, xfje, phone, bh, add_no, bz) "
                            "VALUES ('D4001', '赵六', '0', 0, 'TEL-Q', 'BHQ', 'ADDQ', 'BZQ')"));
        // Each of the phone, bh, add_no and bz columns is tried in lower case against upper-case
        // data.
        for (const char *typed : {"tel-q", "bhq", "addq", "bzq"})
            QCOMPARE(MemberSearch::find(QString::fromLatin1(typed), Scope::ActiveCards).member.cardNo, QStringLiteral("D4001"));
        // The pick list applies the same case rule, listing both zhang members under All.
        QCOMPARE(pickedNames(MemberSearch::pick(QStringLiteral("ZHANG"), Scope::All, QStringLiteral("name"))),
                 QStringList({"Zhang San", "zhang wu"}));
    }

    // One save rule for the three kinds: a blank name is refused, a code taken meanwhile is
    // caught as the row is written, a category gone meanwhile is not "renamed".
    void categorySaveRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("table");
        // The third column holds a count query, not a table name. Goods categories are counted in
        // the goods table with bz below 3, while the goods filed in the delete test use bz 3.
        QTest::newRow("goods") << int(CategoryStore::Kind::Goods) << QStringLiteral("01")
                               << QStringLiteral("SELECT COUNT(*) FROM goods WHERE bz < 3");
        QTest::newRow("members") << int(CategoryStore::Kind::Member) << QStringLiteral("01")
                                 << QStringLiteral("SELECT COUNT(*) FROM cardp");
        QTest::newRow("staff") << int(CategoryStore::Kind::Staff) << QStringLiteral("01")
                               << QStringLiteral("SELECT COUNT(*) FROM staff");
    }
    void categorySaveRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, taken);
        QFETCH(QString, table);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        CategoryStore store{CategoryStore::Kind(kind)};
        // Blanks around the name are trimmed, so " 第一 " is stored as 第一.
        QVERIFY(store.add(taken, QStringLiteral(" 第一 ")).done());
        QCOMPARE(store.name(taken), QStringLiteral("第一"));
        QCOMPARE(countRows(table), 1);

        // Names made only of blanks are refused by both add and rename.
        QCOMPARE(store.add(QStringLiteral("02"), QStringLiteral("   ")).outcome, CategoryStore::Outcome::Failed);
        QCOMPARE(store.rename(taken, QStringLiteral("  ")).outcome, CategoryStore::Outcome::Failed);
        QCOMPARE(store.add(taken, QStringLiteral("重复")).outcome, CategoryStore::Outcome::Duplicate);
        QCOMPARE(store.rename(QStringLiteral("09"), QStringLiteral("无")).outcome, CategoryStore::Outcome::Missing);
        // None of the refused calls wrote a row or changed the stored name.
        QCOMPARE(countRows(table), 1);
        QCOMPARE(store.name(taken), QStringLiteral("第一"));

        // rename trims as add does: 新名 with a trailing blank is stored without it.
        QVERIFY(store.rename(taken, QStringLiteral("新名 ")).done());
        QCOMPARE(store.name(taken), QStringLiteral("新名"));
    }

    // The user confirms a delete the window found empty; meanwhile another workstation filed
    // goods (or a member) under the category. Nothing of it is deleted.
    void deleteWhileAnotherWorkstationFilesUnderIt()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QString error;
        QVERIFY2(tdb.openAnother(QStringLiteral("other"), &error), qPrintable(error));
        // The closer is declared before the other handle and the query, so both are destroyed
        // before the connection is closed and removed. It also runs when a failed check returns
        // early from the slot.
        struct Closer {
            ~Closer()
            {
                QSqlDatabase::database(QStringLiteral("other")).close();
                QSqlDatabase::removeDatabase(QStringLiteral("other"));
            }
        } closer;
        const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
        addCategory(1, QStringLiteral("02"), QStringLiteral("中成药"));
        addCategory(2, QStringLiteral("0201"), QStringLiteral("清热剂"));
        exec(QStringLiteral("INSERT INTO cardp (cardpno, cardname) VALUES ('05', '钻石卡')"));

        CategoryStore goods(CategoryStore::Kind::Goods);
        CategoryStore members(CategoryStore::Kind::Member);
        // Both categories are empty when the window checks them.
        QVERIFY(goods.checkEmpty(QStringLiteral("0201"), 2).done());
        QVERIFY(members.checkEmpty(QStringLiteral("05")).done());
        QSqlQuery q(other);
        // The second connection files a goods item (bz 3) under 0201 and a member under card type
        // 05 after the check.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO goods (bz, F_goodsno, F_goodsname) VALUES (3, '0201', '新药')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO hyzl (cardno, name, cardpno) VALUES ('9001', '新会员', '05')")));

        // removeIfEmpty() checks again as it deletes, so both deletes are refused.
        QCOMPARE(goods.removeIfEmpty(QStringLiteral("0201"), 2).outcome, CategoryStore::Outcome::NotEmpty);
        QCOMPARE(members.removeIfEmpty(QStringLiteral("05")).outcome, CategoryStore::Outcome::NotEmpty);
        // Two rows with code 0201 remain: the category itself and the goods item filed under it.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM goods WHERE F_goodsno = '0201'")), 2);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM cardp WHERE cardpno = '05'")), 1);
        // The top category holds the sub-category: refused too; an empty one goes, alone.
        QCOMPARE(goods.removeIfEmpty(QStringLiteral("02"), 1).outcome, CategoryStore::Outcome::NotEmpty);
        // Once the other connection removes the member, the card type is empty again and its
        // delete goes through.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM hyzl WHERE cardno = '9001'")));
        QVERIFY(members.removeIfEmpty(QStringLiteral("05")).done());
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM cardp")), 0);
    }
};

#include "stores_test.moc"
// Registers the test class with the test registry under BothEngines.
PHARMA_TEST(ReferenceStoresTest, BothEngines)
