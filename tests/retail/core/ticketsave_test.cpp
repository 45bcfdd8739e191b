/*
 * Exercises SaveTicket, which turns a TicketDraft of lines plus a payment into rows across the
 * retail tables, against a database seeded afresh before each test. The draft and line helpers
 * build a ticket whose line amounts come from quantity times price, and each test overrides only
 * the fields it is about. init resets the session and seeds two goods with three stock rows, a
 * supplier and a member holding 100 points; cleanup drops the database, so no test sees another's
 * rows. The tests read back the written tables and check that goods totals and stock rows stay in
 * step. Two threads with their own connections check that concurrent saves are either refused
 * whole or all saved.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/money.h"
#include "platform/core/statementcache.h"
#include "retail/core/ticketsave.h"

#include <QSqlQuery>
#include <QTest>
#include <QMutex>
#include <QThread>

#include <atomic>

using namespace shop;

namespace {

// Builds a ticket head for one cashier on a fixed date, with its total parsed from yuan into fen;
// tests set the cost, card, doses and stock flag themselves when they need them.
TicketDraft draft(const QString &no, const QString &total, const QList<TicketDraftLine> &lines)
{
    TicketDraft d;
    d.proofNo = no;
    d.date = QStringLiteral("2026-12-12");
    d.staff = QStringLiteral("王药师");
    d.shift = QStringLiteral("早班");
    d.location = QStringLiteral("前台二"); // not the stock rows' location: the ledger names the row's own
    Money::parseFen(total, &d.totalFen);
    // One dose by default, so the per-dose price equals the whole total;
    // dosesMultiplyWhatIsSoldAndTaken overrides it.
    d.perDoseFen = d.totalFen;
    d.operatorName = QStringLiteral("收银员");
    // With "0", drawing a row below zero fails the save, as aFailedSaveLeavesNothing shows;
    // negativeStockIsAllowedWhenTheParameterSaysSo sets "1".
    d.minusStoresFlag = QStringLiteral("0");
    d.lines = lines;
    return d;
}

// Builds one line under the given grid row number, goods and stock row; its amount is quantity
// times price in fen, so 2 at 3.3 gives 660, read back later as 6.6.
TicketDraftLine line(int index, qint64 goods, qint64 stock, double qty, double price)
{
    TicketDraftLine l;
    l.index = index;
    l.goodsId = goods;
    l.stockId = stock;
    l.qty = qty;
    l.price = price;
    l.amountFen = Money::lineFen(qty, price);
    l.batch = QStringLiteral("B1");
    l.expiry = QStringLiteral("2027-06-30");
    l.salesperson = QStringLiteral("王药师");
    return l;
}

} // namespace

class TicketSaveTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    // Ids of the rows seeded by init, used by the tests to name goods and stock rows in drafts and
    // queries.
    qint64 mSupplier = 0;
    qint64 mAmox = 0, mVc = 0;
    // mAmoxRow holds 10 at 前台; mVcRow holds 5 at 前台 and mVcRow2 holds 20 at 库房, which is why the
    // goods total of mVc is reset to 25 further down.
    qint64 mAmoxRow = 0, mVcRow = 0, mVcRow2 = 0;

    QSqlDatabase db() { return mDb->db(); }
    // Runs one query on the test connection and returns its single value as a double, which is how
    // every count and amount below is compared.
    double q(const QString &sql, const QVariantList &values = {}) { return scalar(db(), sql, values); }

private Q_SLOTS:
    void init()
    {
        // The session is global: resetting it keeps a user or return flag set by an earlier test
        // from reaching this one.
        Session::current() = Session();
        Session::current().user = QStringLiteral("admin");
        mDb = new TestDatabase;
        // Without a database the fixture stays empty; each test runs its REQUIRE_DB check before
        // touching any rows.
        if (!mDb->ok())
            return;
        QVERIFY(addLocations(db()));
        mSupplier = addSupplier(db(), QStringLiteral("广州医药公司"));
        mAmox = addGoods(db(), QStringLiteral("阿莫西林胶囊"), 12.5, 11);
        mVc = addGoods(db(), QStringLiteral("维生素C片"), 3.2, 3);
        mAmoxRow = addStock(db(), mAmox, 10, QStringLiteral("前台"), QStringLiteral("2027-01-31"), mSupplier, 8);
        mVcRow = addStock(db(), mVc, 5, QStringLiteral("前台"), QStringLiteral("2027-02-28"), mSupplier, 1.5);
        mVcRow2 = addStock(db(), mVc, 20, QStringLiteral("库房"), QStringLiteral("2027-03-31"), mSupplier, 1.5);
        QVERIFY(mAmoxRow && mVcRow && mVcRow2);
        QVERIFY(addMember(db(), QStringLiteral("M001"), QStringLiteral("李会员"), 100));
    }
    void cleanup()
    {
        // Deleting the database after every test means each test starts from the seeds in init.
        delete mDb;
        mDb = nullptr;
    }

    void walkInSaleWritesEveryRow()
    {
        REQUIRE_DB(*mDb);
        TicketDraft d = draft(QStringLiteral("LS0000007"), QStringLiteral("31.6"),
                              {line(1, mAmox, mAmoxRow, 2, 12.5), line(3, mVc, mVcRow, 2, 3.3)});
        // Cost of the whole ticket in fen, read back as 19.0 in the head's F_zcb.
        d.costFen = 1900;
        // Paid 3200 fen against a total of 3160, with 40 fen change; the head shows them as 32.0
        // and 0.4.
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), 3200, 40}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        // The first ticket saved on a fresh database takes the first sales number.
        QCOMPARE(r.medNo, QStringLiteral("XS0000001"));
        // Lines under their grid row numbers.
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofm WHERE f_proofno = 'LS0000007'")), 2.0);
        // The second line keeps grid number 3 rather than being renumbered 2; 2 at 3.3 is 6.6.
        QCOMPARE(q(QStringLiteral("SELECT F_money FROM lsproofm WHERE f_proofno = 'LS0000007' AND F_index = 3")), 6.6);
        // Goods totals, stock rows, and the invariant between them.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mAmox}), 8.0);
        // Each line draws only on the stock row it names: mVcRow drops from 5 to 3 while mVcRow2
        // keeps its 20, just as the goods total of mAmox goes from 10 to 8.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mVcRow}), 3.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mVcRow2}), 20.0);
        QCOMPARE(stockDrift(db()), 0.0);
        // Ledger rows of kind 零售 at the stock row's own location.
        QSqlQuery led(db());
        // The test expects the mAmoxRow line first in stock row order and checks it: 2 units,
        // 25.0, at the row's 前台, on the draft's date and with the row's supplier.
        QVERIFY(led.exec(QStringLiteral("SELECT F_qty, F_money, F_storeloc, F_date, F_ksid, F_kcid FROM storeacnt "
                                        "WHERE f_proofno = 'LS0000007' AND F_iostyle = '零售' ORDER BY F_kcid")));
        QVERIFY(led.next());
        QCOMPARE(led.value(0).toDouble(), 2.0);
        QCOMPARE(led.value(1).toDouble(), 25.0);
        QCOMPARE(led.value(2).toString(), QStringLiteral("前台"));
        QCOMPARE(led.value(3).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(led.value(4).toLongLong(), mSupplier);
        QVERIFY(led.next());
        // Exactly two ledger rows, one per line.
        QVERIFY(!led.next());
        // The head.
        QSqlQuery head(db());
        QVERIFY(head.exec(QStringLiteral("SELECT F_money, F_gathermoney, F_backmoney, medno, f_paystyle, F_operator, "
                                         "f_time, cardno, F_zcb, f_fs FROM lsproofs WHERE F_proofno = 'LS0000007'")));
        QVERIFY(head.next());
        QCOMPARE(head.value(0).toDouble(), 31.6);
        QCOMPARE(head.value(1).toDouble(), 32.0);
        QCOMPARE(head.value(2).toDouble(), 0.4);
        QCOMPARE(head.value(3).toString(), QStringLiteral("XS0000001"));
        QCOMPARE(head.value(4).toString(), QStringLiteral("现金"));
        QCOMPARE(head.value(5).toString(), QStringLiteral("收银员"));
        // The time is stamped at save, so only its shape is checked.
        QVERIFY(QTime::fromString(head.value(6).toString(), QStringLiteral("hh:mm:ss")).isValid());
        // No card on this draft: the head's card number is empty and the member's 100 points stay
        // as they were.
        QCOMPARE(head.value(7).toString(), QString());
        QCOMPARE(head.value(8).toDouble(), 19.0);
        QCOMPARE(q(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")), 100.0);
        // The view: one row per line with its goods, stock row and supplier flag.
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM vlsproofm WHERE f_proofno = 'LS0000007' AND f_flag = 0 "
                                  "AND F_storeloc = '前台' AND pm IS NOT NULL")),
                 2.0);
    }

    void memberPointsFollowTheTotal_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("stockAfter");
        // Starting from 100 points, a sale of 2 at 11 adds 22 to reach 122 and takes the row from
        // 10 to 8; a line of -1 takes off 11 to leave 89 and puts one unit back to make 11.
        QTest::newRow("sale") << 2.0 << QStringLiteral("22") << 122.0 << 8.0;
        QTest::newRow("negative line") << -1.0 << QStringLiteral("-11") << 89.0 << 11.0;
    }
    void memberPointsFollowTheTotal()
    {
        REQUIRE_DB(*mDb);
        QFETCH(double, qty);
        QFETCH(QString, total);
        QFETCH(double, points);
        QFETCH(double, stockAfter);
        TicketDraft d = draft(QStringLiteral("LS0000008"), total, {line(1, mAmox, mAmoxRow, qty, 11)});
        // Blanks around the card number do not stop the points from reaching member M001.
        d.cardNo = QStringLiteral(" M001 ");
        // The payment equals the total, e.g. 22 yuan as 2200 fen, with no change.
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("微信"), Money::toFen(total.toDouble()), 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(q(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")), points);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mAmoxRow}), stockAfter);
        // The ledger row carries the signed quantity, so the return shows as -1.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM storeacnt WHERE f_proofno = 'LS0000008'")), qty);
        QCOMPARE(q(QStringLiteral("SELECT cardno FROM lsproofs WHERE F_proofno = 'LS0000008'")), 0.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    void dosesMultiplyWhatIsSoldAndTaken()
    {
        REQUIRE_DB(*mDb);
        TicketDraft d = draft(QStringLiteral("LS0000009"), QStringLiteral("75"), {line(1, mAmox, mAmoxRow, 2, 12.5)});
        // Each dose costs 2500 fen, the 2 × 12.5 of the single line; with 3 doses the ticket total
        // is 75.
        d.perDoseFen = 2500;
        d.doses = 3;
        d.costFen = 60; // one dose's cost, as the lines hold it
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), 7500, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        // The line stores what was sold over all doses: 2 × 3 = 6 units worth 75, so the row falls
        // from 10 to 4.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM lsproofm WHERE f_proofno = 'LS0000009'")), 6.0);
        QCOMPARE(q(QStringLiteral("SELECT F_money FROM lsproofm WHERE f_proofno = 'LS0000009'")), 75.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mAmoxRow}), 4.0);
        // The head keeps the dose count and the per-dose price of 2500 fen as 25.0; its cost,
        // checked last, is 60 fen × 3 = 180 fen, 1.8.
        QCOMPARE(q(QStringLiteral("SELECT f_fs FROM lsproofs WHERE F_proofno = 'LS0000009'")), 3.0);
        QCOMPARE(q(QStringLiteral("SELECT f_dj FROM lsproofs WHERE F_proofno = 'LS0000009'")), 25.0);
        // The ticket's cost is that of every dose, as the lines and the ledger count them.
        QCOMPARE(q(QStringLiteral("SELECT F_zcb FROM lsproofs WHERE F_proofno = 'LS0000009'")), 1.8);
    }

    void shortageRegisterTakesTheNewestAuditedAcceptance()
    {
        REQUIRE_DB(*mDb);
        const qint64 other = addSupplier(db(), QStringLiteral("北京药业"));
        QSqlQuery low(db());
        // Every goods gets a low mark of 9, so taking mAmoxRow from 10 to 8 goes below it.
        QVERIFY(low.exec(QStringLiteral("UPDATE goods SET f_lowqty = 9")));
        QVERIFY(addAcceptance(db(), QStringLiteral("JH0000001"), QStringLiteral("2026-01-05"), mSupplier, mAmox, 7.5));
        // Two audited acceptances for mAmox; the entry must take the later one, from the second
        // supplier at 7.9.
        QVERIFY(addAcceptance(db(), QStringLiteral("JH0000002"), QStringLiteral("2026-03-05"), other, mAmox, 7.9));
        // Goods 2 has no audited acceptance: below its mark, it gets no entry.
        const TicketSaveResult r = SaveTicket(draft(QStringLiteral("LS0000010"), QStringLiteral("28.2"),
                                                    {line(1, mAmox, mAmoxRow, 2, 12.5), line(2, mVc, mVcRow, 1, 3.2)}),
                                              {QStringLiteral("现金"), 2820, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        QSqlQuery e(db());
        // One entry only: mAmox with an arrival quantity of 0, the newest acceptance's price and
        // supplier name, the operator's name followed by 系统 as registrant, and the date of the
        // save.
        QVERIFY(e.exec(QStringLiteral("SELECT F_spid, F_dhsj, F_dj, F_remark, F_djr, F_date FROM qhdj")));
        QVERIFY(e.next());
        QCOMPARE(e.value(0).toLongLong(), mAmox);
        QCOMPARE(e.value(1).toDouble(), 0.0);
        QCOMPARE(e.value(2).toDouble(), 7.9);
        QCOMPARE(e.value(3).toString(), QStringLiteral("北京药业"));
        QCOMPARE(e.value(4).toString(), QStringLiteral("收银员系统"));
        QVERIFY(QDate::fromString(e.value(5).toString(), QStringLiteral("yyyy-MM-dd")).isValid());
        QVERIFY(!e.next());
    }

    void shortageCountsTheLinesOfOneGoodsOneAfterTheOther()
    {
        REQUIRE_DB(*mDb);
        // 10 in stock, mark 7: the first line leaves 8, the second 6. Only the second goes below.
        QSqlQuery low(db());
        QVERIFY(low.exec(QStringLiteral("UPDATE goods SET f_lowqty = 7 WHERE F_spid = %1").arg(mAmox)));
        QVERIFY(addAcceptance(db(), QStringLiteral("JH0000001"), QStringLiteral("2026-01-05"), mSupplier, mAmox, 7.5));
        const TicketSaveResult r = SaveTicket(draft(QStringLiteral("LS0000013"), QStringLiteral("50"),
                                                    {line(1, mAmox, mAmoxRow, 2, 12.5), line(2, mAmox, mAmoxRow, 2, 12.5)}),
                                              {QStringLiteral("现金"), 5000, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
        // Stock is counted line by line within one save: a single entry, the row at 10 − 2 − 2 =
        // 6, and one ledger row per line.
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM qhdj WHERE F_spid = ?"), {mAmox}), 1.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mAmoxRow}), 6.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM storeacnt WHERE f_proofno = 'LS0000013'")), 2.0);
    }

    void aFailedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("againOnLine3"); // 0: no third line
        QTest::addColumn<qint64>("stockId");
        QTest::addColumn<QString>("returnFlag");
        QTest::addColumn<bool>("insufficient");
        QTest::addColumn<QString>("shortText"); // what the cashier reads, with the goods' id
        // %1 is filled with mAmox's id when compared; each shortage case here is one unit short,
        // either 11 asked of 10 or 6 + 5 of 10.
        const QString amoxShortByOne = QStringLiteral("阿莫西林胶囊（编号 %1）库存不足，还差 1");
        QTest::newRow("more than the row holds") << "0" << 11.0 << 0.0 << qint64(-1) << "0" << true << amoxShortByOne;
        QTest::newRow("two lines of one row add up to more")
            << "0" << 6.0 << 5.0 << qint64(-1) << "0" << true << amoxShortByOne;
        // Even with negative stock allowed, a stock row that does not exist or that belongs to
        // other goods fails the save, without being reported as a shortage.
        QTest::newRow("stock row missing") << "1" << 1.0 << 0.0 << qint64(999999) << "0" << false << QString();
        QTest::newRow("stock row of other goods") << "1" << 1.0 << 0.0 << qint64(-2) << "0" << false << QString();
        // With the session's return flag at "1" for the user cashier, a line of -1 is refused and
        // reported through returnRefused.
        QTest::newRow("negative line without the return right")
            << "1" << -1.0 << 0.0 << qint64(-1) << "1" << false << QString();
    }
    void aFailedSaveLeavesNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, flag);
        QFETCH(double, qty);
        QFETCH(double, againOnLine3);
        QFETCH(qint64, stockId);
        QFETCH(QString, returnFlag);
        QFETCH(bool, insufficient);
        QFETCH(QString, shortText);
        // -1 and -2 stand for fixture rows whose ids are known only after init.
        if (stockId == -1)
            stockId = mAmoxRow;
        if (stockId == -2)
            stockId = mVcRow;
        Session::current().user = QStringLiteral("cashier");
        Session::current().retailReturnFlag = returnFlag;
        // The first, vitamin line would succeed alone; its row must still hold 5 afterwards,
        // showing the whole ticket was undone.
        QList<TicketDraftLine> lines{line(1, mVc, mVcRow, 1, 3.2), line(2, mAmox, stockId, qty, 12.5)};
        if (againOnLine3 != 0)
            lines << line(3, mAmox, stockId, againOnLine3, 12.5);
        TicketDraft d = draft(QStringLiteral("LS0000011"), QStringLiteral("99"), lines);
        d.minusStoresFlag = flag;
        // A card is given so that unchanged points show the member update was undone too.
        d.cardNo = QStringLiteral("M001");
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), 9900, 0}, db());
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(r.insufficientStock, insufficient);
        // Only shortage cases carry a text for the cashier; the others compare against an empty
        // one.
        QCOMPARE(r.shortText, shortText.contains(u'%') ? shortText.arg(mAmox) : shortText);
        QCOMPARE(r.returnRefused, qty < 0);
        for (const char *table : {"lsproofs", "lsproofm", "qhdj"})
            QCOMPARE(q(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM storeacnt WHERE F_iostyle = '零售'")), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mVcRow}), 5.0);
        QCOMPARE(q(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")), 100.0);
        // The counter still reads 1, so a failed save takes no ticket number.
        QCOMPARE(q(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'Retail'")), 1.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    void negativeStockIsAllowedWhenTheParameterSaysSo()
    {
        REQUIRE_DB(*mDb);
        TicketDraft d = draft(QStringLiteral("LS0000012"), QStringLiteral("137.5"), {line(1, mAmox, mAmoxRow, 11, 12.5)});
        // With negative stock allowed, 11 taken from a row of 10 leaves -1, and goods and rows
        // still agree.
        d.minusStoresFlag = QStringLiteral("1");
        QVERIFY(SaveTicket(d, {QStringLiteral("现金"), 13750, 0}, db()).ok);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mAmoxRow}), -1.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    void twoTillsSellingTheLastUnitsAtOnce()
    {
        REQUIRE_DB(*mDb);
        // Two workstations each sell 4 of the 5 units left in one stock row, ten times over, at
        // the same moment: one of each pair wins, the other is refused and leaves nothing.
        int saved = 0;
        // Each round puts the row back to 5 and the goods total back to 25 (these 5 plus the 20 in
        // mVcRow2), so both tills start from the same stock.
        for (int round = 0; round < 10; ++round) {
            QSqlQuery reset(db());
            QVERIFY(reset.exec(QStringLiteral("UPDATE singprof SET F_qty = 5 WHERE F_id = %1").arg(mVcRow)));
            QVERIFY(reset.exec(QStringLiteral("UPDATE goods SET F_qty = 25 WHERE F_spid = %1").arg(mVc)));
            std::atomic<int> ok{0};
            QStringList errors;
            QMutex mutex;
            // A connection belongs to the thread that opened it: each till opens its own.
            auto till = [&](int n) {
                const QString conn = QStringLiteral("till%1").arg(n);
                QString error;
                // A till that cannot open its connection records the open error and saves nothing,
                // which fails the round's check of exactly one save.
                if (mDb->openAnother(conn, &error)) {
                    // Ticket numbers differ per round and till, so the two saves collide only on
                    // stock.
                    const TicketDraft d = draft(QStringLiteral("LS%1-%2").arg(round).arg(n), QStringLiteral("12.8"),
                                                {line(1, mVc, mVcRow, 4, 3.2)});
                    const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), 1280, 0}, QSqlDatabase::database(conn));
                    if (r.ok)
                        ++ok;
                    error = r.message;
                    StatementCache::forget(conn);
                    QSqlDatabase::database(conn).close();
                }
                // Removed outside the if, so the name is freed even when opening failed.
                QSqlDatabase::removeDatabase(conn);
                // Both threads append to errors, so the list is guarded.
                QMutexLocker lock(&mutex);
                errors << error;
            };
            QThread *a = QThread::create(till, 1);
            QThread *b = QThread::create(till, 2);
            a->start();
            b->start();
            a->wait();
            b->wait();
            delete a;
            delete b;
            // 4 of 5 fits only once: the winner leaves 1 and the loser, which would leave -3, is
            // refused; if not, the joined messages show why.
            QVERIFY2(ok.load() == 1, qPrintable(errors.join(u'|')));
            saved += ok;
            QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mVcRow}), 1.0);
            QCOMPARE(stockDrift(db()), 0.0);
        }
        // Every saved ticket wrote one head and one line and got its own sales number.
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofs")), double(saved));
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofm")), double(saved));
        QCOMPARE(q(QStringLiteral("SELECT count(DISTINCT medno) FROM lsproofs")), double(saved));
    }

    void tillsSellingTheSameGoodsInOppositeOrderBothSave()
    {
        REQUIRE_DB(*mDb);
        // Two workstations sell the same two stock rows, listed in opposite orders, at the same
        // moment, twenty times over. Each save waits for the other's rows instead of deadlocking
        // with it, so every save goes through.
        const qint64 amoxFront = addStock(db(), mAmox, 1000);
        const qint64 vcFront = addStock(db(), mVc, 1000);
        QVERIFY(amoxFront && vcFront);
        std::atomic<int> ok{0};
        QStringList errors;
        QMutex mutex;
        auto till = [&](int n) {
            const QString conn = QStringLiteral("order%1").arg(n);
            QString error;
            if (mDb->openAnother(conn, &error)) {
                for (int round = 0; round < 20; ++round) {
                    // Till 2 lists the same rows the other way round.
                    QList<TicketDraftLine> lines{line(1, mAmox, amoxFront, 1, 12.5), line(2, mVc, vcFront, 1, 3.2)};
                    if (n == 2)
                        std::swap(lines[0], lines[1]);
                    const TicketSaveResult r = SaveTicket(draft(QStringLiteral("LS%1-%2").arg(n).arg(round),
                                                                QStringLiteral("15.7"), lines),
                                                          {QStringLiteral("现金"), 1570, 0}, QSqlDatabase::database(conn));
                    // Only the last failure message of each till is kept for the report.
                    if (r.ok)
                        ++ok;
                    else
                        error = r.message;
                }
            }
            // Runs whether or not the connection opened, freeing the name either way.
            StatementCache::forget(conn);
            QSqlDatabase::database(conn).close();
            QSqlDatabase::removeDatabase(conn);
            QMutexLocker lock(&mutex);
            if (!error.isEmpty())
                errors << error;
        };
        QThread *a = QThread::create(till, 1);
        QThread *b = QThread::create(till, 2);
        a->start();
        b->start();
        a->wait();
        b->wait();
        delete a;
        delete b;
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        // 20 rounds on each of 2 tills make 40 saves, each taking 1 from both rows, so 1000 − 40 =
        // 960.
        QCOMPARE(ok.load(), 40);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {amoxFront}), 960.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {vcFront}), 960.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }
};

#include "ticketsave_test.moc"
PHARMA_TEST(TicketSaveTest, BothEngines)
