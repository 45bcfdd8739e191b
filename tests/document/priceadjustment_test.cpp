/*
 * Tests the price adjustment sheet against a test database seeded with three goods. Rows typed
 * into a DocumentLines grid first go through the kind's cell check and then DocumentStore::save.
 * The test then compares the goods' prices, the stored goodspricem lines and the goodsprices row
 * count with the expected outcome. Further cases check that a line which cannot be applied rolls
 * back the whole save, that a saved sheet loads back and the counter sees the new prices, and
 * which rows the goods lookup offers.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/priceadjustmentsheet.h"
#include "retail/core/counterlookup.h"
#include "stock/core/priceadjustment.h"

#include <QTest>

using namespace docfixture;
using namespace PriceAdjustmentSheet;

namespace {

// One grid row as the user typed it: goods id, new retail price and new member price. All three
// are raw text, so malformed input such as "5-" or "" reaches the check unchanged.
struct Typed {
    QString id, retail, member;
};

// Goods 1001 (10 / 9), 1002 (5 / 4) and 1003 (8, no member price).
void addPricedGoods()
{
    // Each list is bound in order to the five placeholders; bz and F_qty are fixed for all three
    // goods, and 1003's null member price is what later prints as "8/".
    for (const QVariantList &g : {QVariantList{1001, QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 10.0, 9.0},
                                  QVariantList{1002, QStringLiteral("维生素C片"), QStringLiteral("wss"), 5.0, 4.0},
                                  QVariantList{1003, QStringLiteral("创可贴"), QStringLiteral("ckt"), 8.0, QVariant()}})
        exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, F_simplename, f_saleprice2, F_hyj, F_qty) "
                            "VALUES (?, 3, ?, ?, ?, ?, 7)"),
             g);
}

// Reads a goods item's current prices as "retail/member", leaving the member part blank when F_hyj
// is null (1003 gives "8/") and returning "?" when the id has no goods row.
QString prices(qint64 id)
{
    QSqlQuery q = run(QStringLiteral("SELECT f_saleprice2, F_hyj FROM goods WHERE F_spid = ?"), {id});
    if (!q.next())
        return QStringLiteral("?");
    return DocumentLines::numberText(q.value(0).toDouble()) + u'/'
        + (q.value(1).isNull() ? QString() : DocumentLines::numberText(q.value(1).toDouble()));
}

// The stored lines as "id old-retail/old-member>retail/member", in F_index order.
QStringList storedLines()
{
    QStringList out;
    // Both member prices are taken with toString rather than numberText, so a null old member
    // price prints as nothing, as in "1003 8/>8/7".
    QSqlQuery q = run(QStringLiteral("SELECT F_spid, F_oldsp2, F_oldhyj, F_saleprice2, f_hyj FROM goodspricem ORDER BY F_index"));
    while (q.next())
        out << q.value(0).toString() + u' ' + DocumentLines::numberText(q.value(1).toDouble()) + u'/' + q.value(2).toString()
                + u'>' + DocumentLines::numberText(q.value(3).toDouble()) + u'/' + q.value(4).toString();
    return out;
}

// Fills grid rows 1.. as a user would after picking: names shown, old prices as picked.
void fill(DocumentLines &lines, const QList<Typed> &typed)
{
    // Rows are numbered from 1, so typed[i] goes to row i + 1, matching the 1-based row number in
    // the check's message.
    lines.ensureRows(int(typed.size()));
    for (int i = 0; i < typed.size(); ++i) {
        lines.setText(i + 1, GoodsId, typed[i].id);
        lines.setText(i + 1, Name, QStringLiteral("x"));
        // The old prices are 1 in every row, yet the expected stored lines carry the goods' real
        // prices (10/9 for 1001), so the save must take old prices from the goods table rather
        // than these cells.
        lines.setText(i + 1, OldRetail, QStringLiteral("1"));
        lines.setText(i + 1, OldMember, QStringLiteral("1"));
        lines.setText(i + 1, Retail, typed[i].retail);
        lines.setText(i + 1, Member, typed[i].member);
    }
}

} // namespace

// Lets QTest store and fetch QList<Typed> as a data column.
Q_DECLARE_METATYPE(QList<Typed>)

// What a price adjustment sheet's save writes: the goods' prices and the lines that record them.
class PriceAdjustmentTest : public QObject
{
    Q_OBJECT
private slots:
    void save_data()
    {
        QTest::addColumn<QList<Typed>>("typed");
        QTest::addColumn<QString>("refused"); // the check's message; empty: saved
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("after"); // prices of 1001, 1002, 1003

        // The prices of 1001, 1002 and 1003 as seeded; every refused row expects them unchanged.
        const QStringList before{QStringLiteral("10/9"), QStringLiteral("5/4"), QStringLiteral("8/")};
        QTest::newRow("one changed, one unchanged")
            << QList<Typed>{{"1001", "12", "11"}, {"1002", "5", "4"}} << QString()
            << QStringList{QStringLiteral("1001 10/9>12/11")}
            << QStringList{QStringLiteral("12/11"), QStringLiteral("5/4"), QStringLiteral("8/")};
        // "10.00" and "9" equal the stored 10/9, so no line is written, yet the save still
        // succeeds and writes its goodsprices row.
        QTest::newRow("nothing changed: head only")
            << QList<Typed>{{"1001", "10.00", "9"}} << QString() << QStringList() << before;
        // An empty member price is refused even beside a changed retail price; the message names
        // grid row 2, and row 1's valid change is not written either.
        QTest::newRow("empty member price beside a new retail price")
            << QList<Typed>{{"1002", "6", "5"}, {"1001", "12", ""}} << QStringLiteral("2行价格错误") << QStringList() << before;
        // 1003 has no member price, so setting only the member price still counts as a change,
        // stored with a blank old member price.
        QTest::newRow("member price alone")
            << QList<Typed>{{"1003", "8", "7"}} << QString() << QStringList{QStringLiteral("1003 8/>8/7")}
            << QStringList{QStringLiteral("10/9"), QStringLiteral("5/4"), QStringLiteral("8/7")};
        // The second line's old prices are 12/11, the values the first line just wrote, so lines
        // are applied in row order and each reads the price current at that point.
        QTest::newRow("same goods twice: the later line wins")
            << QList<Typed>{{"1001", "12", "11"}, {"1001", "13", "12"}} << QString()
            << QStringList{QStringLiteral("1001 10/9>12/11"), QStringLiteral("1001 12/11>13/12")}
            << QStringList{QStringLiteral("13/12"), QStringLiteral("5/4"), QStringLiteral("8/")};
        QTest::newRow("negative retail price")
            << QList<Typed>{{"1002", "6", "5"}, {"1001", "-1", "9"}} << QStringLiteral("2行价格错误") << QStringList() << before;
        QTest::newRow("negative member price")
            << QList<Typed>{{"1001", "12", "-1"}} << QStringLiteral("1行价格错误") << QStringList() << before;
        // A minus sign after the digits is refused like a leading one, and the check points at the
        // Retail column.
        QTest::newRow("minus after digits")
            << QList<Typed>{{"1001", "5-", "4"}} << QStringLiteral("1行价格错误") << QStringList() << before;
    }
    void save()
    {
        QFETCH(QList<Typed>, typed);
        QFETCH(QString, refused);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, after);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addPricedGoods();
        DocumentLines grid(kind());
        fill(grid, typed);
        // The check sees only the grid; its text is compared now, and its row and column are
        // checked at the end.
        const CellProblem bad = kind().hooks.cellCheck(grid);
        QCOMPARE(bad.text, refused);

        DocumentHead head;
        head.date = QStringLiteral("2026-12-12");
        head.operatorName = QStringLiteral("admin");
        DocumentStore store(kind());
        const DocResult r = store.save(head, grid.keptLines());
        // Past the check, the store itself refuses what is no price and writes nothing.
        QCOMPARE(r.ok(), refused.isEmpty());
        QCOMPARE(storedLines(), lines);
        QCOMPARE(QStringList({prices(1001), prices(1002), prices(1003)}), after);
        // One goodsprices row for each successful save, the nothing-changed case included; none
        // when refused.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM goodsprices")).toInt(), refused.isEmpty() ? 1 : 0);
        if (bad.text.isEmpty())
            return;
        // Each refused row with a bad retail value uses "-1" or a trailing minus, so those expect
        // Retail, while the empty and negative member prices expect Member.
        QCOMPARE(bad.col, typed[bad.row - 1].retail == QStringLiteral("-1") || typed[bad.row - 1].retail.endsWith(u'-')
                              ? int(Retail) : int(Member));
    }

    // A line that cannot be applied rolls back the lines before it: no price changes.
    void failureOnSecondLineChangesNothing_data()
    {
        QTest::addColumn<QString>("secondId");
        // 999999 names no goods, so the second line fails after 1002's line has already been
        // applied.
        QTest::newRow("no such goods") << QStringLiteral("999999");
        // If this text matched 1001, its prices would become 1/1; the test expects a failed save
        // and 10/9 kept.
        QTest::newRow("quote in the id") << QStringLiteral("1001' or '1'='1");
    }
    void failureOnSecondLineChangesNothing()
    {
        QFETCH(QString, secondId);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addPricedGoods();
        DocumentLines grid(kind());
        fill(grid, {{"1002", "6", "5"}, {secondId, "1", "1"}});
        DocumentStore store(kind());
        QVERIFY(!store.save(DocumentHead(), grid.keptLines()).ok());
        QCOMPARE(QStringList({prices(1001), prices(1002), prices(1003)}),
                 QStringList({QStringLiteral("10/9"), QStringLiteral("5/4"), QStringLiteral("8/")}));
        // Not even the first line's record remains, so the lines and the price changes roll back
        // together.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM goodspricem")).toInt(), 0);
    }

    // The stored sheet reads back in row order, and the counter sells at the new prices.
    void savedSheetAndCounter()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addPricedGoods();
        DocumentLines grid(kind());
        fill(grid, {{"1002", "6", "5"}, {"1001", "12", "11"}});
        // Only row 1's Stock cell is set; it reads back as the "7" in the loaded cells.
        grid.setText(1, Stock, QStringLiteral("7"));
        DocumentStore store(kind());
        DocumentHead head;
        head.remark = QStringLiteral("冬季调价");
        const DocResult r = store.save(head, grid.keptLines());
        QVERIFY2(r.ok(), qPrintable(r.reason));
        Document doc;
        QVERIFY(store.load(r.number, &doc).ok());
        QCOMPARE(doc.head.remark, QStringLiteral("冬季调价"));
        QCOMPARE(doc.lines.size(), 2);
        // The name comes from the goods table (the grid held "x"), the old prices are 5/4 from the
        // goods rather than the typed 1/1, and the three blank cells were never filled.
        QCOMPARE(doc.lines[0].cells.mid(1), QStringList({"1002", "维生素C片", "", "", "", "7", "5", "4", "6", "5"}));
        QCOMPARE(doc.lines[1].cells.value(Name), QStringLiteral("阿莫西林胶囊"));

        // The counter reads 1001 after the save, so it must report the new 12 and 11.
        CounterLookup counter(QStringLiteral("0"));
        bool found = false;
        const CounterGoods g = counter.goods(1001, &found);
        QVERIFY(found);
        QCOMPARE(g.retailPrice, 12.0);
        QCOMPARE(g.memberPrice, 11.0);
    }

    // Every goods item is offered, drugs or not, with or without stock; never category rows.
    void lookupOffersGoodsItems()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addPricedGoods();
        // A category row (bz 1) that shares 1001's short code "amxl"; the pick list must leave it
        // out.
        exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, F_simplename) VALUES (2000, 1, '西药', 'amxl')"));
        const LineLookup none = kind().hooks.goodsLookup(QStringLiteral("zzz"), QSqlDatabase::database());
        QCOMPARE(none.count, 0);
        // One match still goes through the pick list.
        const LineLookup one = kind().hooks.goodsLookup(QStringLiteral("amxl"), QSqlDatabase::database());
        QVERIFY(one.status.ok);
        QCOMPARE(one.count, 2);
        // The pick query's text and values are run as returned, and its first column holds the
        // goods id.
        QSqlQuery q = run(one.pick.text, one.pick.values);
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        QCOMPARE(ids, QStringList{QStringLiteral("1001")});
        const LineLookup all = kind().hooks.goodsLookup(QString(), QSqlDatabase::database());
        // An empty search is accepted and reports the same count as the short-code search.
        QCOMPARE(all.count, 2);
    }
};
#include "priceadjustment_test.moc"

PHARMA_TEST(PriceAdjustmentTest, BothEngines)
