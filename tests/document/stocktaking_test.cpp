/*
 * Tests the stocktaking sheet on a database seeded by build() from the count fixture.
 * StockCount::load and StockCount::lookup decide which stock rows a count shows.
 * DocumentStore::save for Stocktaking::kind() writes the header (storechks), the lines (storechkm)
 * and ledger rows (storeacnt), and moves each stock row and its goods total to the counted
 * quantity. The line() helper rebuilds what the grid holds after a load, so each save runs on
 * realistic cells. init() creates a fresh TestDatabase for every test, so counters and quantities
 * always start from the seed.
 */
#include "countfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentstore.h"
#include "document/stocktaking.h"
#include "stock/core/stockcount.h"
#include "stock/core/stockposting.h"

#include <QSqlQuery>
#include <QTest>

using namespace docfixture;
using namespace countfixture;
using Stocktaking::Column;

// The stocktaking store: which rows a count lists and what its save does to stock.
class StocktakingStoreTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

    // Keeps the order in which the rows came, so a comparison also checks the ordering that load
    // returns.
    static QList<qint64> ids(const QList<StockCount::Row> &rows)
    {
        QList<qint64> out;
        for (const StockCount::Row &r : rows)
            out << r.stockId;
        return out;
    }

    // A line as the grid holds it after a load, with `counted` typed.
    static DocumentLine line(int index, qint64 stockId, const QString &counted)
    {
        // Loads every row at 库房 with no other filter and copies the one whose stockId matches;
        // stock ids are unique, so at most one row fills the cells.
        QList<StockCount::Row> rows;
        StockCount::Filters f;
        f.location = QStringLiteral("库房");
        StockCount::load(f, &rows);
        DocumentLine l;
        l.index = index;
        l.cells = QStringList(Stocktaking::kind().columnCount());
        for (const StockCount::Row &r : rows) {
            if (r.stockId != stockId)
                continue;
            l.cells[Column::GoodsId] = QString::number(r.goodsId);
            l.cells[Column::StockId] = QString::number(r.stockId);
            l.cells[Column::Batch] = r.batch;
            l.cells[Column::Book] = QString::number(r.qty);
            l.cells[Column::Price] = QString::number(r.price, 'f', 2);
            // Amount is not derived from the count here; the money checked by the tests is what
            // the save itself computes.
            l.cells[Column::Amount] = QStringLiteral("0");
            l.cells[Column::Supplier] = QString::number(r.supplierId);
        }
        // An id the load does not list (999, or 0 from empty text) gets goods 1001, book 1 and
        // price 1.00, so the save's own checks decide the outcome rather than blank cells.
        if (l.cells[Column::StockId].isEmpty()) { // a stock row the load does not list
            l.cells[Column::GoodsId] = QStringLiteral("1001");
            l.cells[Column::StockId] = QString::number(stockId);
            l.cells[Column::Book] = QStringLiteral("1");
            l.cells[Column::Price] = QStringLiteral("1.00");
        }
        l.cells[Column::Counted] = counted;
        return l;
    }

    // The location travels in extra under F_storeloc and lands in the header and each ledger row.
    // The extra F_remark stays empty, while the remark argument is stored in the header's
    // F_ownerno, as saveSetsCountedRows checks.
    static DocResult save(const QList<DocumentLine> &lines, const QString &remark = QString())
    {
        DocumentHead h;
        h.date = QStringLiteral("2026-12-12");
        h.operatorName = QStringLiteral("admin");
        h.remark = remark;
        h.extra.insert(QStringLiteral("F_remark"), QString());
        h.extra.insert(QStringLiteral("F_storeloc"), QStringLiteral("库房"));
        return DocumentStore(Stocktaking::kind()).save(h, lines);
    }

    static int count(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }

private slots:
    // With the seed, goods 1001 totals 17: row 100 holds 10 and row 101 holds 7, as the later
    // totals confirm.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        build();
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Text filters are trimmed (" 前台 ", " 6"), and the shelf text is matched as plain text, so "%"
    // finds nothing. A quote in the location is bound as data: the load still succeeds, with no
    // rows.
    void loadFilters_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::newRow("all, by goods then supplier") << "库房" << "" << "" << "" << "" << QList<qint64>{100, 101, 102, 103};
        QTest::newRow("location trimmed") << " 前台 " << "" << "" << "" << "" << QList<qint64>{104};
        QTest::newRow("supplier") << "库房" << " 6" << "" << "" << "" << QList<qint64>{100, 102};
        QTest::newRow("top category") << "库房" << "" << "01" << "" << "" << QList<qint64>{100, 101, 103};
        QTest::newRow("sub category") << "库房" << "" << "" << "0201" << "" << QList<qint64>{102};
        QTest::newRow("shelf or packing start") << "库房" << "" << "" << "" << "A" << QList<qint64>{100, 103};
        QTest::newRow("shelf is literal") << "库房" << "" << "" << "" << "%" << QList<qint64>{};
        QTest::newRow("filters combine") << "库房" << "7" << "01" << "" << "A" << QList<qint64>{103};
        QTest::newRow("typed quote is data") << "库房' OR '1'='1" << "" << "" << "" << "" << QList<qint64>{};
    }
    void loadFilters()
    {
        QFETCH(QString, location);
        QFETCH(QString, supplier);
        QFETCH(QString, top);
        QFETCH(QString, sub);
        QFETCH(QString, shelf);
        QFETCH(QList<qint64>, rows);
        QList<StockCount::Row> got;
        // The braced list fills StockCount::Filters member by member in declaration order, so the
        // columns above must follow that struct.
        QVERIFY(StockCount::load({location, supplier, top, sub, shelf}, &got).ok);
        QCOMPARE(ids(got), rows);
    }

    // One hit returns the row itself; two or more return a prepared pick query. The pick shelf
    // filters only that list, and exactly: 1002 with shelf B still counts 2 but lists nothing. Row
    // 105, which load never lists at 库房, is found by goods id.
    void lookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("picked"); // the pick list's 库存编号, or the one row
        QTest::newRow("goods id, one row") << "1003" << "" << 1 << QList<qint64>{103};
        QTest::newRow("short code contains") << "mx" << "" << 2 << QList<qint64>{100, 101};
        QTest::newRow("empty quantity found") << "1002" << "" << 2 << QList<qint64>{102, 105};
        QTest::newRow("pick shelf is exact") << "1002" << "B" << 2 << QList<qint64>{};
        QTest::newRow("pick shelf equal") << "" << "A-1" << 2 << QList<qint64>{100};
        QTest::newRow("none") << "zz" << "" << 0 << QList<qint64>{};
        QTest::newRow("percent is literal") << "%" << "" << 0 << QList<qint64>{};
    }
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(QString, shelf);
        QFETCH(int, count);
        QFETCH(QList<qint64>, picked);
        const StockCount::Lookup a = StockCount::lookup(text, QStringLiteral("库房"), shelf);
        QVERIFY(a.status.ok);
        QCOMPARE(a.count, count);
        if (count == 1)
            QCOMPARE(QList<qint64>{a.row.stockId}, picked);
        // With zero or one hit there is no pick query to run.
        if (count < 2)
            return;
        // Runs the pick query on the default connection, binding its values positionally in the
        // given order and reading 库存编号 by column name.
        QSqlQuery q;
        q.prepare(a.pick.text);
        for (const QVariant &v : a.pick.values)
            q.addBindValue(v);
        QVERIFY(q.exec());
        QList<qint64> got;
        while (q.next())
            got << q.value(QStringLiteral("库存编号")).toLongLong();
        QCOMPARE(got, picked);
    }

    // Row 100 counted 8 of 10, row 102 counted as booked: both lines and ledger rows are written,
    // row 100 and its goods' total move by -2, goods 1002 stays.
    void saveSetsCountedRows()
    {
        // Row 100 changes by -2 at price 2, giving money -4, and goods 1001 goes from 17 to 15.
        // Row 102 matches its book of 5, so its ledger row carries 0 and the sheet total stays -4.
        // The first number comes from the StoreChk counter.
        const DocResult r = save({line(1, 100, QStringLiteral("8")), line(3, 102, QStringLiteral("5"))},
                                 QStringLiteral("年底盘点"));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(r.number, QStringLiteral("PD0000001"));
        QCOMPARE(stockQty(100), 8.0);
        QCOMPARE(goodsQty(1001), 15.0);
        QCOMPARE(goodsQty(1002), 8.0);
        // Ordered by F_kcid, the first ledger row is row 100's; it carries goods 1001, supplier 6
        // and batch B100 from the loaded row.
        QSqlQuery q = run(QStringLiteral("SELECT F_qty, F_money, F_iostyle, F_storeloc, F_date, f_proofno, F_spid, F_ksid, "
                                         "f_goodsproofno FROM storeacnt ORDER BY F_kcid"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), -2.0);
        QCOMPARE(q.value(1).toDouble(), -4.0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("盘点"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("库房"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(q.value(5).toString(), r.number);
        QCOMPARE(q.value(6).toLongLong(), 1001);
        QCOMPARE(q.value(7).toLongLong(), 6);
        QCOMPARE(q.value(8).toString(), QStringLiteral("B100"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 0.0);
        QCOMPARE(q.value(1).toDouble(), 0.0);
        QVERIFY(!q.next());
        q = run(QStringLiteral("SELECT F_money, F_remark, F_ownerno, F_storeloc, F_operator FROM storechks"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), -4.0);
        QCOMPARE(q.value(1).toString(), QString());
        QCOMPARE(q.value(2).toString(), QStringLiteral("年底盘点"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("库房"));
        // F_acntqty holds the book quantity and F_realqty the count.
        q = run(QStringLiteral("SELECT F_index, F_acntqty, F_realqty, F_money, F_kcid FROM storechkm ORDER BY F_index"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDouble(), 10.0);
        QCOMPARE(q.value(2).toDouble(), 8.0);
        QCOMPARE(q.value(3).toDouble(), -4.0);
        QCOMPARE(q.value(4).toLongLong(), 100);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3); // the grid row: gaps stay
    }

    // Another workstation sells 3 from row 100 after the count was loaded: the count still
    // ends at 8, the sale is not undone in the goods' total, and the sheet records the 7 the
    // row held at the save.
    void saleBetweenLoadAndSave()
    {
        // The line is built before the sale, so its Book cell still says 10.
        const DocumentLine counted = line(1, 100, QStringLiteral("8"));
        QString error;
        // The inner block destroys the StockService before removeDatabase, so the second
        // connection is no longer in use when it is removed.
        QVERIFY2(mDb->openAnother(QStringLiteral("till"), &error), qPrintable(error));
        {
            Stock::LedgerRow sale;
            sale.kind = Stock::Kind::Retail;
            sale.qty = 3;
            sale.date = QStringLiteral("2026-12-12");
            QVERIFY(Stock::StockService(QSqlDatabase::database(QStringLiteral("till"))).moveRow(100, -3, sale));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("till"));
        // The sale takes row 100 from 10 to 7 and the goods from 17 to 14.
        QCOMPARE(goodsQty(1001), 14.0);
        const DocResult r = save({counted});
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(stockQty(100), 8.0);
        QCOMPARE(goodsQty(1001), 15.0); // = rows 100 + 101
        // The save moves row 100 from the 7 it now holds to 8, ignoring the stale Book cell. That
        // gives ledger +1, goods 14 + 1 = 15 and sheet money 1 × 2 = 2.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM storeacnt WHERE F_iostyle = '盘点'")).toDouble(), 1.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_acntqty FROM storechkm")).toDouble(), 7.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storechks")).toDouble(), 2.0);
    }

    // One stock row on two lines ends at the later count; the total follows it.
    void oneRowOnTwoLines()
    {
        // The first line takes row 100 from 10 to 8 (money -4). The second books 8 rather than its
        // cell's 10 and moves to 6.5 (money -1.5 × 2 = -3). The sheet totals -7, and goods 1001
        // falls by 3.5 to 13.5.
        QVERIFY(save({line(1, 100, QStringLiteral("8")), line(2, 100, QStringLiteral("6.5"))}).ok());
        QCOMPARE(stockQty(100), 6.5);
        QCOMPARE(goodsQty(1001), 13.5);
        QSqlQuery q = run(QStringLiteral("SELECT F_acntqty, F_money FROM storechkm ORDER BY F_index"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 10.0);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 8.0);
        QCOMPARE(q.value(1).toDouble(), -3.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storechks")).toDouble(), -7.0);
    }

    // A line that cannot be posted or a count that is no number: nothing of the sheet is kept
    // and its number is not used up; the refusal names the line and why for the user.
    void failedSaveKeepsNothing_data()
    {
        QTest::addColumn<QString>("lastStock");
        QTest::addColumn<QString>("lastGoods"); // empty: the stock row's own
        QTest::addColumn<QString>("lastCount");
        QTest::addColumn<QString>("userText");
        QTest::newRow("missing stock row") << "999" << "" << "1" << "第2行 库存id999已不存在";
        QTest::newRow("no stock row") << "" << "1002" << "1" << "第2行 没有库存id";
        QTest::newRow("another goods' stock row") << "101" << "1002" << "1" << "第2行 编号1002与库存id101的商品(编号1001)不符";
        QTest::newRow("count is no number") << "101" << "" << "-" << "第2行 实际数量 输入格式错误";
        QTest::newRow("trailing minus") << "101" << "" << "1-" << "第2行 实际数量 输入格式错误";
    }
    void failedSaveKeepsNothing()
    {
        QFETCH(QString, lastStock);
        QFETCH(QString, lastGoods);
        QFETCH(QString, lastCount);
        // An empty lastStock gives id 0, which line() fills with defaults; the StockId cell is
        // then cleared to model a line that has no stock id.
        DocumentLine last = line(2, lastStock.toLongLong(), lastCount);
        if (lastStock.isEmpty())
            last.cells[Column::StockId].clear();
        if (!lastGoods.isEmpty())
            last.cells[Column::GoodsId] = lastGoods;
        const DocResult r = save({line(1, 100, QStringLiteral("8")), last});
        QVERIFY(!r.ok());
        QTEST(r.userText, "userText");
        QCOMPARE(count("storechks") + count("storechkm") + count("storeacnt"), 0);
        QCOMPARE(stockQty(100), 10.0);
        QCOMPARE(goodsQty(1001), 17.0);
        // The StoreChk counter still reads 1, so the next save gets the number this one would have
        // used.
        QCOMPARE(scalar(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'StoreChk'")).toInt(), 1);
    }

    // A sheet with no lines still stores its header, with zero money.
    void sheetWithoutLinesIsSaved()
    {
        QVERIFY(save({}).ok());
        QCOMPARE(count("storechks"), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storechks")).toDouble(), 0.0);
    }
};

#include "stocktaking_test.moc"

PHARMA_TEST(StocktakingStoreTest, BothEngines)
