/*
 * Tests the quality sheets against databases that qualityfixture's shops fill. It covers the
 * near-expiry query and its line filling, and the saved near-expiry sheet with its drawn number,
 * reload and report data. It also covers the maintenance pick list and count under date,
 * key-variety, shelf and search filters, the stamps a maintenance save writes, and the display
 * check by shelf. Results are compared either as goods-name lists or as stock ids taken by index
 * from the fixture's r array.
 */
#include "qualityfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/qualitysheets.h"

#include <QSqlQuery>
#include <QTest>

using namespace qualityfixture;
using namespace QualitySheets;

namespace {

// Goods names in the order returned, so a comparison checks both which rows came back and their
// order.
QStringList names(const QList<StockLine> &rows)
{
    QStringList out;
    for (const StockLine &s : rows)
        out << s.name;
    return out;
}

// The stock ids the maintenance pick list offers, in its order.
QList<qint64> pickIds(const MaintenanceFilter &f)
{
    // Runs the pick query with its values bound by position; an exec failure is only logged and
    // leaves an empty list.
    const PickQuery p = maintenancePick(f);
    QSqlQuery q;
    q.prepare(p.text);
    for (const QVariant &v : p.values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(QStringLiteral("库存编号")).toLongLong();
    return ids;
}

DocumentLine maintenanceLine(int index, qint64 stockId, qint64 goods)
{
    // Starts with one empty cell for each column of the maintenance kind. GoodsId and StockId tie
    // the line to a goods item and to the stock row whose stamp the save updates.
    QStringList cells(QList<QString>(maintenanceKind().columnCount()));
    cells[GoodsId] = QString::number(goods);
    cells[Qty] = QStringLiteral("1");
    cells[Price] = QStringLiteral("2.00");
    cells[Amount] = QStringLiteral("2");
    cells[QualityState] = QStringLiteral("未见异常");
    cells[Advice] = QStringLiteral("继续销售");
    cells[StockId] = QString::number(stockId);
    return DocumentLine{index, cells};
}

DocumentHead maintenanceHead(const QString &date)
{
    DocumentHead h;
    h.date = date;
    h.operatorName = QStringLiteral("admin");
    // F_scyhdate is day(-30), the same since-date byDate uses; F_hjh is present but empty.
    h.extra = {{QStringLiteral("F_storeloc"), QStringLiteral("前台")},
               {QStringLiteral("F_scyhdate"), day(-30)},
               {QStringLiteral("F_hjh"), QString()}};
    return h;
}

} // namespace

class QualitySheetsTest : public QObject
{
    Q_OBJECT

    qint64 r[6] = {};
    // Goods ids that pair index for index with the stock row ids in r, as maintenanceLine pairs
    // r[i] with goods[i]. Both arrays start zeroed until setUpMaintenanceShop fills them.
    qint64 goods[6] = {};

    void setUpMaintenanceShop()
    {
        const MaintenanceShop shop = maintenanceShop();
        // Copies the fixture's ids into the members so test rows can refer to them by index; each
        // test calls it only after REQUIRE_DB.
        std::copy(std::begin(shop.r), std::end(shop.r), std::begin(r));
        std::copy(std::begin(shop.goods), std::end(shop.goods), std::begin(goods));
    }

    MaintenanceFilter byDate() const
    {
        // The shared filter: location 前台, since day(-30), sheet dated day(0); tests change only
        // keyVarieties, shelf and search.
        MaintenanceFilter f;
        f.location = QStringLiteral("前台");
        f.since = day(-30);
        f.sheetDate = day(0);
        return f;
    }

private slots:
    // Only drugs with stock at the location, of a supplier not known as non-drug, within N
    // days (expired ones included), earliest expiry first.
    void nearExpirySelects_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("30 days") << 30 << QStringList{QStringLiteral("药C"), QStringLiteral("药A")};
        // 0 days keeps only stock already past expiry, 药C.
        QTest::newRow("0 days: expired only") << 0 << QStringList{QStringLiteral("药C")};
        // Widening to 60 days adds 药B last, its expiry being later than 药A's.
        QTest::newRow("60 days") << 60 << QStringList{QStringLiteral("药C"), QStringLiteral("药A"), QStringLiteral("药B")};
    }
    void nearExpirySelects()
    {
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        nearExpiryShop();
        QList<StockLine> rows;
        QVERIFY(nearExpiry(QStringLiteral("前台"), day(0), days, &rows).ok);
        QCOMPARE(names(rows), expected);
    }

    // A drug whose supplier row is missing, or whose expiry is no date, is still listed: left
    // off, it would be a gap in the report.
    void nearExpiryKeepsDoubtfulRows()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const NearExpiryShop shop = nearExpiryShop();
        const qint64 orphan = addDrug(QStringLiteral("无供应商药"), QStringLiteral("wg"));
        // The stock row names supplier 9999, which has no supplier row here.
        addStock(orphan, QStringLiteral("前台"), 1, 1, day(3), QVariant(9999));
        const qint64 odd = addDrug(QStringLiteral("效期不明药"), QStringLiteral("xq"));
        // 2099-02-30 is not a real date and 长期 is not a date at all; both rows must still appear.
        addStock(odd, QStringLiteral("前台"), 1, 1, QStringLiteral("2099-02-30"), shop.supplier);
        addStock(odd, QStringLiteral("前台"), 1, 1, QStringLiteral("长期"), shop.supplier);
        QList<StockLine> rows;
        QVERIFY(nearExpiry(QStringLiteral("前台"), day(0), 30, &rows).ok);
        // Dated rows sort by expiry, so 无供应商药 at day(3) falls between 药C and 药A, and the two
        // undated rows come last.
        QCOMPARE(names(rows), QStringList({QStringLiteral("药C"), QStringLiteral("无供应商药"), QStringLiteral("药A"),
                                           QStringLiteral("效期不明药"), QStringLiteral("效期不明药")}));
        QCOMPARE(daysToExpiry(day(-5), day(0)), QStringLiteral("-5"));
        // An invalid expiry yields an empty day count rather than a number.
        QCOMPARE(daysToExpiry(QStringLiteral("2099-02-30"), day(0)), QString());
    }

    void daysToExpiryInLine()
    {
        DocumentLines lines(nearExpiryKind());
        StockLine s;
        s.goodsId = QStringLiteral("7");
        s.qty = 3;
        s.price = 0.335;
        s.expiry = QStringLiteral("2026-03-01");
        s.supplier = 4;
        // 2026-02-27 to 2026-03-01 is 2 days, since 2026 has no 29 February.
        fillNearExpiryLine(lines, 1, s, QStringLiteral("2026-02-27"));
        QCOMPARE(lines.text(1, DaysLeft), QStringLiteral("2")); // across the end of February
        // 0.335 is shown rounded to two decimals.
        QCOMPARE(lines.text(1, Price), QStringLiteral("0.34"));
        QCOMPARE(lines.text(1, Amount), QStringLiteral("1.02")); // 3 x the price shown
        QCOMPARE(lines.text(1, SupplierOfReport), QStringLiteral("4"));
    }

    // The saved sheet agrees with its lines: the head's total, the number drawn in the save.
    void nearExpirySaveAndPrint()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        nearExpiryShop();
        DocumentLines lines(nearExpiryKind());
        QList<StockLine> rows;
        QVERIFY(nearExpiry(QStringLiteral("前台"), day(0), 30, &rows).ok);
        for (int i = 0; i < rows.size(); ++i)
            fillNearExpiryLine(lines, i + 1, rows[i], day(0));
        // 1450 fen is 14.50; the report below shows the second line at 6.50, which leaves 8.00 for
        // the first.
        QCOMPARE(lines.totalFen(), qint64(1450));
        DocumentHead h;
        h.date = day(0);
        h.operatorName = QStringLiteral("admin");
        h.totalFen = lines.totalFen();
        h.extra = {{QStringLiteral("F_days"), QStringLiteral("30")}, {QStringLiteral("F_storeloc"), QStringLiteral("前台")}};
        DocumentStore store(nearExpiryKind());
        const DocResult saved = store.save(h, lines.keptLines());
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        // The first sheet of this kind draws number 1, after which the xqproof counter holds 2.
        QCOMPARE(saved.number, QStringLiteral("XQ0000001"));
        QCOMPARE(scalar(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'xqproof'")).toInt(), 2);
        Document doc;
        QVERIFY(store.load(saved.number, &doc).ok());
        QCOMPARE(doc.lines.size(), 2);
        QCOMPARE(doc.lines[0].cells[DaysLeft], QStringLiteral("-5"));
        QCOMPARE(doc.lines[1].cells[DaysLeft], QStringLiteral("10"));
        QCOMPARE(doc.lines[0].cells[Name], QStringLiteral("药C"));
        QCOMPARE(doc.head.totalFen, qint64(1450));
        QCOMPARE(doc.head.extra.value(QStringLiteral("F_days")).toString(), QStringLiteral("30"));

        ReportData data;
        QVERIFY(store.reportData(saved.number, &data).ok);
        QCOMPARE(data.rows.size(), 2);
        // Finds a report column by name ignoring case and returns that row's value, or an invalid
        // QVariant when no column matches.
        auto value = [&](int row, const char *name) {
            for (int c = 0; c < data.columns.size(); ++c)
                if (data.columns[c].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return data.rows[row].value(c);
            return QVariant();
        };
        // F_money on a report row carries the head's total, 14.5, while line_F_money is that
        // line's own amount.
        QCOMPARE(value(0, "F_money").toDouble(), 14.5);
        QCOMPARE(value(1, "line_F_money").toDouble(), 6.5);
        QCOMPARE(value(0, "F_goodsname").toString(), QStringLiteral("药C"));
    }

    // Due by date and key varieties; the count and the pick list agree, whatever is typed.
    void maintenanceSelects_data()
    {
        QTest::addColumn<bool>("keyVarieties");
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QString>("search");
        // Indexes into r, in the order the pick list must return them.
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("due by date") << false << QString() << QString() << QList<int>{1, 3};
        QTest::newRow("key varieties and near expiry") << true << QString() << QString() << QList<int>{4, 5};
        QTest::newRow("shelf prefix") << false << QStringLiteral("A1") << QString() << QList<int>{1};
        QTest::newRow("shelf prefix, key") << true << QStringLiteral("A1") << QString() << QList<int>{4};
        // The shelf prefix matches regardless of case.
        QTest::newRow("shelf in lower case") << false << QStringLiteral("a1") << QString() << QList<int>{1};
        // % and _ are matched as literal characters rather than wildcards, so neither finds a row.
        QTest::newRow("shelf % literal") << false << QStringLiteral("%") << QString() << QList<int>{};
        QTest::newRow("shelf _ literal") << false << QStringLiteral("_1") << QString() << QList<int>{};
        // A quote in the shelf or search text is taken as plain text and matches nothing.
        QTest::newRow("shelf quote") << false << QStringLiteral("x'; --") << QString() << QList<int>{};
        QTest::newRow("short code") << false << QString() << QStringLiteral("yhy3") << QList<int>{3};
        QTest::newRow("search % literal") << false << QString() << QStringLiteral("%") << QList<int>{};
        QTest::newRow("search quote") << false << QString() << QStringLiteral("x'; --") << QList<int>{};
    }
    void maintenanceSelects()
    {
        QFETCH(bool, keyVarieties);
        QFETCH(QString, shelf);
        QFETCH(QString, search);
        QFETCH(QList<int>, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        setUpMaintenanceShop();
        MaintenanceFilter f = byDate();
        f.keyVarieties = keyVarieties;
        f.shelf = shelf;
        f.search = search;
        QList<qint64> want;
        for (int i : expected)
            want << r[i];
        QCOMPARE(pickIds(f), want);
        int count = -1;
        QVERIFY(maintenanceCount(f, &count).ok);
        QCOMPARE(count, int(want.size()));
    }

    // The goods id finds a row too; a non-drug supplier's drug is never offered, typed or not.
    void maintenanceSearchById()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        setUpMaintenanceShop();
        // The second argument 1 creates the supplier whose stock must stay out of the list even
        // when its goods id is searched.
        const qint64 sundries = addSupplier(QStringLiteral("百货公司"), 1);
        // A second stock row of goods[1] under that supplier, expiring at day(400); only r[1] is
        // expected.
        addStock(goods[1], QStringLiteral("前台"), 1, 1, day(400), sundries);
        MaintenanceFilter f = byDate();
        f.search = QString::number(goods[1]);
        QCOMPARE(pickIds(f), QList<qint64>{r[1]});
        int count = 0;
        QVERIFY(maintenanceCount(f, &count).ok);
        QCOMPARE(count, 1);
    }

    // The save stamps exactly the maintained rows, which then drop out of the due list; the
    // stamp never moves back; a failed save leaves neither lines nor stamps.
    void maintenanceSaveStamps()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        setUpMaintenanceShop();
        DocumentStore store(maintenanceKind());
        const QList<DocumentLine> lines{maintenanceLine(1, r[1], goods[1]), maintenanceLine(2, r[3], goods[3])};
        const DocResult saved = store.save(maintenanceHead(day(0)), lines);
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        auto stamp = [](qint64 id) { return scalar(QStringLiteral("SELECT f_yhdate FROM singprof WHERE F_id = ?"), {id}).toString(); };
        QCOMPARE(stamp(r[1]), day(0));
        QCOMPARE(stamp(r[3]), day(0));
        // Rows not on the sheet keep their day(-5) stamp.
        QCOMPARE(stamp(r[2]), day(-5));
        QCOMPARE(stamp(r[4]), day(-5));
        // With r[1] and r[3] stamped at day(0), the date filter finds nothing due.
        QCOMPARE(pickIds(byDate()), QList<qint64>{});
        int count = -1;
        QVERIFY(maintenanceCount(byDate(), &count).ok);
        QCOMPARE(count, 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM yhdm WHERE f_proofno = ?"), {saved.number}).toInt(), 2);

        // An older sheet saved later keeps the newer stamp.
        QVERIFY(store.save(maintenanceHead(day(-10)), {maintenanceLine(1, r[1], goods[1])}).ok());
        // The stamp stays day(0) even though the later save is dated day(-10).
        QCOMPARE(stamp(r[1]), day(0));

        // The head cannot be written (its number is taken): nothing of the save stays.
        exec(QStringLiteral("INSERT INTO yhds (F_proofno) VALUES (?)"), {store.previewNumber()});
        const DocResult failed = store.save(maintenanceHead(day(5)), {maintenanceLine(1, r[2], goods[2])});
        QCOMPARE(failed.status, DocStatus::Failed);
        QCOMPARE(stamp(r[2]), day(-5));
        // Three lines: two from the first sheet and one from the older sheet; the failed save adds
        // none.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM yhdm")).toInt(), 3);
    }

    // An exact shelf: the stock row's or the goods' own shelf code; none: the whole location.
    void displayCheckShelf_data()
    {
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("A1") << QStringLiteral("A1") << QStringList{QStringLiteral("X"), QStringLiteral("Y")};
        // Spaces around the shelf are trimmed before matching.
        QTest::newRow("trimmed") << QStringLiteral(" A1 ") << QStringList{QStringLiteral("X"), QStringLiteral("Y")};
        QTest::newRow("empty") << QString() << QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
        // % is no wildcard here, so "A%" matches no shelf.
        QTest::newRow("wildcard literal") << QStringLiteral("A%") << QStringList{};
    }
    void displayCheckShelf()
    {
        QFETCH(QString, shelf);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        displayShop();
        QList<StockLine> rows;
        QVERIFY(displayCheck(QStringLiteral("前台"), shelf, &rows).ok);
        QCOMPARE(names(rows), expected);
    }
};

#include "qualitysheets_test.moc"

PHARMA_TEST(QualitySheetsTest, BothEngines)
