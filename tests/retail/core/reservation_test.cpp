/*
 * Tests the Reservation lookups, line rules, save and the ReservationQuery functions against a
 * real TestDatabase. init opens a fresh database before every test function and every data row,
 * seeding one location, three goods, ten of one goods in stock and member 8001 with 100; cleanup
 * deletes it, so no test sees another's rows. fillTwoLines and draftOf build the same 16.00
 * reservation that most tests start from, and checks read the stored ydm and yds rows, the
 * member's hyzl row and the print rows back through SQL.
 */
#include "shopfixture.h"
#include "sqlsteps.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlines.h"
#include "retail/core/reservation.h"

#include <QTest>

using namespace shop;
using namespace Reservation;

// Reservations without a window: the lines' rules, the all-or-nothing save with the member's
// points, and the query's reads and delete.
class ReservationTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Goods ids from init; mStopped is the goods created with the extra trailing arguments and is
    // found by its code in goodsLookup.
    qint64 mAmox = 0, mBlg = 0, mStopped = 0;

    QVariantMap goodsRow(qint64 id)
    {
        // Looks the goods up by its id typed as text, the same way a typed entry is resolved.
        const LineLookup a = findGoods(QString::number(id));
        // Anything but one match ends the whole test run, since every caller needs that single
        // row.
        if (a.count != 1)
            qFatal("goods %lld not found", id);
        return a.row;
    }

    // Two lines: 2 x 5.5 (member price) and 1 x 5 (typed over), 16 in all.
    void fillTwoLines(DocumentLines &lines)
    {
        fillLine(lines, 1, goodsRow(mAmox), true);
        lines.setText(1, Qty, QStringLiteral("2"));
        lines.setText(1, Batch, QStringLiteral("B1"));
        lines.setText(1, Expiry, QStringLiteral("2027-06"));
        QVERIFY(lines.recomputeAmount(1));
        fillLine(lines, 2, goodsRow(mBlg), false);
        lines.setText(2, Price, QStringLiteral("5"));
        QVERIFY(lines.recomputeAmount(2));
    }

    // card is what was typed and foundCard the card a lookup found; only the found card earns
    // points, as unfoundMemberEarnsNothing shows.
    Draft draftOf(const DocumentLines &lines, const QString &card, const QString &foundCard)
    {
        Draft d;
        d.number = QStringLiteral("yls0000001");
        d.date = QStringLiteral("2026-12-12");
        d.arrival = QStringLiteral("下周三");
        d.remark = QStringLiteral("电话通知");
        d.cardNo = card;
        d.memberCard = foundCard;
        d.operatorName = QStringLiteral("u1");
        d.lines = linesOf(lines);
        // The head's total is taken from the lines, 1600 fen for fillTwoLines.
        d.totalFen = totalOf(d.lines);
        return d;
    }

    // The table name is pasted into the SQL, so it is only ever given literal names here.
    static int count(const char *table)
    {
        return queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

private slots:
    void init()
    {
        // Created per test and data row and deleted in cleanup, so each run starts from empty
        // tables.
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        mAmox = addGoods({QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("6901"), 6, 5.5});
        mBlg = addGoods({QStringLiteral("板蓝根"), QStringLiteral("blg"), QStringLiteral("6902"), 8, 7});
        mStopped = addGoods({QStringLiteral("停售药"), QStringLiteral("tsy"), QStringLiteral("6903"), 3, 3, 0, 1});
        addStock(mAmox, QStringLiteral("前台"), 10, QStringLiteral("2027-01-01"));
        // Member 8001 starts with 100 in xfje, which a saved reservation raises by its total.
        addMember(QStringLiteral("8001"), QStringLiteral("王五"), QStringLiteral("0"), 100);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Goods items with or without stock, stopped from sale or not, are all reservable.
    void goodsLookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << QStringLiteral("zzz") << 0 << QString();
        QTest::newRow("no stock") << QStringLiteral("blg") << 1 << QStringLiteral("板蓝根");
        QTest::newRow("stopped from sale") << QStringLiteral("tsy") << 1 << QStringLiteral("停售药");
        // The quote is matched as literal text, so the condition finds nothing instead of every
        // row.
        QTest::newRow("typed quote") << QStringLiteral("x' OR '1'='1") << 0 << QString();
        // Empty text matches more than one goods item; as with no match, the returned row carries
        // no name.
        QTest::newRow("several") << QString() << 2 << QString();
    }
    void goodsLookup()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, name);
        const LineLookup a = findGoods(text);
        QVERIFY(a.status.ok);
        QCOMPARE(a.count, count);
        QCOMPARE(a.row.value(QStringLiteral("名称")).toString(), name);
    }

    // The member price once the member number holds anything; amounts in fen.
    void fillAndAmounts()
    {
        DocumentLines lines(kind());
        // A new line set has 16 rows, numbered from 1 in these tests.
        QCOMPARE(lines.lineRows(), 16);
        lines.setText(1, Batch, QStringLiteral("old"));
        // Filling a row clears what it held before, such as the batch, and sets quantity 1 at the
        // retail price of 6.
        fillLine(lines, 1, goodsRow(mAmox), false);
        QCOMPARE(lines.text(1, Qty), QStringLiteral("1"));
        QCOMPARE(lines.text(1, Price), QStringLiteral("6"));
        QCOMPARE(lines.text(1, Amount), QStringLiteral("6.00"));
        QCOMPARE(lines.text(1, Batch), QString());
        fillLine(lines, 1, goodsRow(mAmox), true);
        QCOMPARE(lines.text(1, Price), QStringLiteral("5.5"));
        // A price of 0.335 counts as the 0.34 it shows: 3 x 0.34, and the total is the lines' sum.
        lines.setText(1, Qty, QStringLiteral("3"));
        // The amount uses the price rounded to the fen, 0.34, so 3 × 0.34 = 1.02 rather than
        // 1.005.
        lines.setText(1, Price, QStringLiteral("0.335"));
        QVERIFY(lines.recomputeAmount(1));
        QCOMPARE(lines.text(1, Amount), QStringLiteral("1.02"));
        QCOMPARE(totalOf(linesOf(lines)), 102);
        // Keys: goods columns and the amount take none; 数量 and 单价 one "." at most.
        QVERIFY(!lines.mayType(1, Name, u'x', QString()));
        QVERIFY(!lines.mayType(1, Amount, u'1', QString()));
        QVERIFY(!lines.mayType(1, Qty, u'.', QStringLiteral("1.5")));
        QVERIFY(!lines.mayType(1, Price, u'a', QString()));
        QVERIFY(lines.mayType(1, Batch, u'a', QString()));
        QVERIFY(!lines.mayType(3, GoodsId, u'1', QString())); // under a row without goods
    }

    void check_data()
    {
        QTest::addColumn<int>("setRow");
        QTest::addColumn<int>("setCol");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("fine") << 0 << 0 << QString() << QString() << 0 << 0;
        // A blank name leaves row 1 without goods, and the problem points at its goods id column.
        QTest::newRow("no goods in row 1") << 1 << int(Name) << QString() << QStringLiteral("请输入数据") << 1 << int(GoodsId);
        QTest::newRow("row 1 amount zero") << 1 << int(Price) << QStringLiteral("0") << QStringLiteral("请输入数据") << 1 << int(Amount);
        QTest::newRow("quantity a lone point") << 1 << int(Qty) << QStringLiteral(".") << QStringLiteral("输入格式错误") << 1 << int(Qty);
        QTest::newRow("price emptied in row 2") << 2 << int(Price) << QString() << QStringLiteral("输入格式错误") << 2 << int(Price);
        // Row 2's zero amount is reported with a different message and column than row 1's zero
        // price.
        QTest::newRow("row 2 amount zero") << 2 << int(Qty) << QStringLiteral("0") << QStringLiteral("预订金额不能为０") << 2 << int(Amount);
        // 0.0001 × 5 is 0.0005, which rounds to 0 fen and counts as a zero amount.
        QTest::newRow("amount under a fen") << 2 << int(Qty) << QStringLiteral("0.0001") << QStringLiteral("预订金额不能为０") << 2 << int(Amount);
    }
    void check()
    {
        QFETCH(int, setRow);
        QFETCH(int, setCol);
        QFETCH(QString, value);
        QFETCH(QString, message);
        DocumentLines lines(kind());
        fillTwoLines(lines);
        if (setRow)
            lines.setText(setRow, setCol, value);
        // Returns the first problem found, or none; "fine" leaves both lines untouched and expects
        // none.
        const std::optional<Problem> p = Reservation::check(lines);
        QCOMPARE(p ? p->message : QString(), message);
        if (p) {
            QTEST(p->row, "row");
            QTEST(p->col, "col");
        }
    }

    // The lines, the head and the member's points; stock, ledger and goods untouched.
    void saveStoresEverything()
    {
        DocumentLines lines(kind());
        fillTwoLines(lines);
        const double goodsBefore = goodsQty(mAmox);
        const int ledgerBefore = count("storeacnt");
        const Draft d = draftOf(lines, QStringLiteral("8001"), QStringLiteral("8001"));
        QCOMPARE(d.totalFen, 1600);
        const DbResult saved = save(d);
        QVERIFY2(saved.ok, qPrintable(saved.reason));

        QSqlQuery m;
        // Lines are stored in ydm in index order, with batch and expiry as typed.
        QVERIFY(m.exec(QStringLiteral("SELECT F_index, F_spid, F_qty, F_price, F_money, F_goodsproofno, F_enddate "
                                      "FROM ydm ORDER BY F_index")));
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toInt(), 1);
        QCOMPARE(m.value(1).toLongLong(), mAmox);
        QCOMPARE(m.value(2).toDouble(), 2.0);
        QCOMPARE(m.value(3).toDouble(), 5.5);
        QCOMPARE(m.value(4).toDouble(), 11.0);
        QCOMPARE(m.value(5).toString(), QStringLiteral("B1"));
        QCOMPARE(m.value(6).toString(), QStringLiteral("2027-06"));
        QVERIFY(m.next());
        QCOMPARE(m.value(1).toLongLong(), mBlg);
        QCOMPARE(m.value(4).toDouble(), 5.0);
        QVERIFY(!m.next());

        QSqlQuery h;
        // The head keeps the typed arrival and remark. The save time is stored as hh:mm:ss, and
        // the pay style and both payment amounts stay empty or zero, since a reservation takes no
        // money.
        QVERIFY(h.exec(QStringLiteral("SELECT F_date, F_money, F_operator, f_time, f_dhsj, cardno, f_paystyle, "
                                      "F_gathermoney, F_backmoney, F_remark FROM yds WHERE F_proofno = 'yls0000001'")));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(h.value(1).toDouble(), 16.0);
        QCOMPARE(h.value(2).toString(), QStringLiteral("u1"));
        QVERIFY(QTime::fromString(h.value(3).toString(), QStringLiteral("hh:mm:ss")).isValid());
        QCOMPARE(h.value(4).toString(), QStringLiteral("下周三"));
        QCOMPARE(h.value(5).toString(), QStringLiteral("8001"));
        QCOMPARE(h.value(6).toString(), QString());
        QCOMPARE(h.value(7).toDouble(), 0.0);
        QCOMPARE(h.value(8).toDouble(), 0.0);
        QCOMPARE(h.value(9).toString(), QStringLiteral("电话通知"));

        // The member's xfje rises by the 16 saved, from 100 to 116.
        QCOMPARE(queryValue(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = '8001'")).toDouble(), 116.0);
        // A reservation moves no stock: goods quantity, ledger row count and stock rows stay as
        // they were.
        QCOMPARE(goodsQty(mAmox), goodsBefore);
        QCOMPARE(count("storeacnt"), ledgerBefore);
        QCOMPARE(queryValue(QStringLiteral("SELECT SUM(F_qty) FROM singprof")).toDouble(), 10.0);

        ReportData slip;
        QVERIFY(printRows(QStringLiteral("yls0000001"), &slip).ok);
        QCOMPARE(slip.rows.size(), 2);
        // Finds a column of the print rows by name regardless of case; an unknown name gives an
        // invalid QVariant.
        const auto at = [&slip](int row, const char *column) {
            for (int c = 0; c < slip.columns.size(); ++c)
                if (slip.columns[c].compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    return slip.rows[row][c];
            return QVariant();
        };
        QCOMPARE(at(0, "F_goodsname").toString(), QStringLiteral("阿莫西林"));
        QCOMPARE(at(1, "F_goodsname").toString(), QStringLiteral("板蓝根"));
        QCOMPARE(at(0, "hyname").toString(), QStringLiteral("王五"));
        // F_money on the second print row reads 16, the head's total, not that line's 5.
        QCOMPARE(at(1, "F_money").toDouble(), 16.0);
    }

    // A typed card that no lookup found is stored as typed and earns nothing.
    void unfoundMemberEarnsNothing()
    {
        DocumentLines lines(kind());
        fillTwoLines(lines);
        QVERIFY(save(draftOf(lines, QStringLiteral("9999"), QString())).ok);
        QCOMPARE(queryValue(QStringLiteral("SELECT cardno FROM yds")).toString(), QStringLiteral("9999"));
        // With no found card, xfje stays at the 100 that member 8001 already had.
        QCOMPARE(queryValue(QStringLiteral("SELECT SUM(xfje) FROM hyzl")).toDouble(), 100.0);
    }

    // Any failed step leaves nothing: the lines are not kept without their head and points.
    void failedSaveLeavesNothing()
    {
        DocumentLines lines(kind());
        fillTwoLines(lines);
        Draft noNumber = draftOf(lines, QString(), QString());
        // A number of blanks only is refused before anything is written.
        noNumber.number = QStringLiteral("  ");
        QVERIFY(!save(noNumber).ok);
        // Dropping the member table makes the points step fail after the lines and head could have
        // been written, so an empty ydm and yds show the whole save was undone.
        QVERIFY(execSql(QStringLiteral("DROP TABLE hyzl")));
        QVERIFY(!save(draftOf(lines, QStringLiteral("8001"), QStringLiteral("8001"))).ok);
        QCOMPARE(count("ydm") + count("yds"), 0);
    }

    // The query: date range and user, lines in order, locating by part of a number, delete.
    void query()
    {
        DocumentLines lines(kind());
        fillTwoLines(lines);
        const auto store = [&](const QString &no, const QString &date, const QString &user) {
            Draft d = draftOf(lines, QString(), QString());
            d.number = no;
            d.date = date;
            d.operatorName = user;
            QVERIFY(save(d).ok);
        };
        store(QStringLiteral("yls0000001"), QStringLiteral("2026-12-01"), QStringLiteral("u1"));
        store(QStringLiteral("yls0000002"), QStringLiteral("2026-12-02"), QStringLiteral("admin"));
        // Dated the day before the range, this reservation is outside every query below.
        store(QStringLiteral("yls0000010"), QStringLiteral("2026-11-30"), QStringLiteral("u1"));
        const auto heads = [](const QString &from, const QString &to, const QString &user) {
            const PickQuery q = ReservationQuery::heads(from, to, user);
            QSqlQuery s;
            s.prepare(q.text);
            for (const QVariant &v : q.values)
                s.addBindValue(v);
            QStringList numbers;
            // A failing query returns its error text as the only entry, so the comparison shows
            // the error.
            if (!s.exec())
                return QStringList{s.lastError().text()};
            while (s.next())
                numbers << s.value(2).toString();
            return numbers;
        };
        const QString dec1 = QStringLiteral("2026-12-01"), dec2 = QStringLiteral("2026-12-02");
        QCOMPARE(heads(dec1, dec2, QString()), QStringList({QStringLiteral("yls0000001"), QStringLiteral("yls0000002")}));
        // The user is matched after trimming and without regard to case.
        QCOMPARE(heads(dec1, dec2, QStringLiteral(" U1 ")), QStringList({QStringLiteral("yls0000001")}));
        QCOMPARE(heads(dec1, dec2, QStringLiteral("nobody")), QStringList());
        // The date range includes both ends, so one day as from and to still finds that day.
        QCOMPARE(heads(dec2, dec2, QString()), QStringList({QStringLiteral("yls0000002")}));

        const PickQuery l = ReservationQuery::lines(QStringLiteral("yls0000001"));
        QSqlQuery s;
        s.prepare(l.text);
        s.addBindValue(l.values.first());
        QVERIFY(s.exec());
        QVERIFY(s.next());
        QCOMPARE(s.value(2).toString(), QStringLiteral("阿莫西林"));
        QVERIFY(s.next());
        // The second line's index is 2, so lines come back in their stored order.
        QCOMPARE(s.value(0).toInt(), 2);

        using ReservationQuery::locate;
        // Locating matches any part of the number, and only within the date range.
        QCOMPARE(locate(QStringLiteral("0000"), dec1, dec2).count, 2);
        // Case is ignored, and the stored number is returned as saved.
        QCOMPARE(locate(QStringLiteral("YLS0000001"), dec1, dec2).number, QStringLiteral("yls0000001"));
        QCOMPARE(locate(QStringLiteral("10"), dec1, dec2).count, 0); // outside the range
        QCOMPARE(locate(QStringLiteral("%"), dec1, dec2).count, 0);  // taken literally

        QVERIFY(ReservationQuery::remove(QStringLiteral("yls0000001")).ok);
        QCOMPARE(count("yds"), 2);
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM ydm WHERE f_proofno = 'yls0000001'")).toInt(), 0);
        // Removing one reservation deletes its head and both its lines, leaving 2 heads and 4
        // lines.
        QCOMPARE(count("ydm"), 4);
    }
};

#include "reservation_test.moc"

// Registers the class through the test registry macro with the BothEngines option.
PHARMA_TEST(ReservationTest, BothEngines)
