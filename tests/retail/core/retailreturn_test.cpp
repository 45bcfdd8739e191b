/*
 * Drives RetailReturn against a test database. For each test, init builds a fresh database, stocks
 * two goods, adds a member and sells one ticket, and each test then saves returns against that
 * ticket and reads the tables back. The private helpers build the shared sold ticket and the
 * return drafts, and q reads single figures for the checks. The tests cover what the return window
 * reads, every row a return writes, member points taken back, the cap on what can still be
 * returned, two tills racing for the same units, and full rollback when a step fails or a quantity
 * is too large.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "workstations.h"

#include "platform/core/money.h"
#include "retail/core/retailreturn.h"
#include "retail/core/ticketsave.h"

#include <QMutex>
#include <QSqlQuery>
#include <QTest>

#include <atomic>

using namespace shop;

class RetailReturnTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    // Ids that the fixture helpers return in init: the two goods, their stock rows at the front
    // counter and the supplier; sell and the checks refer back to them.
    qint64 mGoods = 0, mOther = 0, mRow = 0, mOtherRow = 0, mSupplier = 0;

    QSqlDatabase db() { return mDb->db(); }
    // Runs one query through scalar and returns its value as a double, the form in which every
    // count and stored figure below is compared.
    double q(const QString &sql, const QVariantList &values = {}) { return scalar(db(), sql, values); }

    // Ticket LS0000001 of member M001, shift 早班: 5 of mGoods at 3.00 from its stock row at
    // 前台 (line 1) and 1 of mOther at 10.00 (line 2).
    void sell()
    {
        // The ticket totals 2500 fen (1500 + 1000) and is paid with 2500 in cash and no change.
        // Afterwards the goods stand at 5 of 10 and 9 of 10, the levels that the rollback and
        // zero-quantity tests expect to find unchanged.
        TicketDraft d;
        d.proofNo = QStringLiteral("LS0000001");
        d.date = QStringLiteral("2026-12-01");
        d.staff = QStringLiteral("王药师");
        d.shift = QStringLiteral("早班");
        d.cardNo = QStringLiteral("M001");
        d.operatorName = QStringLiteral("收银员");
        d.minusStoresFlag = QStringLiteral("0");
        d.totalFen = d.perDoseFen = 2500;
        TicketDraftLine a;
        a.index = 1;
        a.goodsId = mGoods;
        a.stockId = mRow;
        a.qty = 5;
        a.price = 3;
        a.amountFen = 1500;
        a.batch = QStringLiteral("B1");
        a.expiry = QStringLiteral("2027-06-30");
        a.salesperson = QStringLiteral("李店员");
        // The second line copies batch, expiry and salesperson from the first, so both sold lines
        // carry the same values for them.
        TicketDraftLine b = a;
        b.index = 2;
        b.goodsId = mOther;
        b.stockId = mOtherRow;
        b.qty = 1;
        b.price = 10;
        b.amountFen = 1000;
        d.lines = {a, b};
        const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), 2500, 0}, db());
        QVERIFY2(r.ok, qPrintable(r.message));
    }

    // Every return here points at the one sold ticket and is dated after it; only the return
    // number and the lines vary. The third number of each return line is the quantity to return.
    RetailReturn::Draft draft(const QString &no, const QList<RetailReturn::ReturnLine> &lines)
    {
        RetailReturn::Draft d;
        d.returnNo = no;
        d.soldProofNo = QStringLiteral("LS0000001");
        d.date = QStringLiteral("2026-12-12");
        d.payStyle = QStringLiteral("现金");
        d.operatorName = QStringLiteral("退货员");
        d.lines = lines;
        return d;
    }

    // The member's stored figure; tests take its difference across a save to see the points taken
    // back.
    double balance() { return q(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = 'M001'")); }

private Q_SLOTS:
    void init()
    {
        // A fresh database for each test function, so returns saved in one test never count in
        // another. When it cannot open, init stops here and the REQUIRE_DB check at the top of
        // each test handles it.
        mDb = new TestDatabase;
        if (!mDb->ok())
            return;
        QVERIFY(addLocations(db()));
        mSupplier = addSupplier(db(), QStringLiteral("广州医药公司"));
        mGoods = addGoods(db(), QStringLiteral("板蓝根颗粒"), 3, 3);
        mOther = addGoods(db(), QStringLiteral("阿莫西林胶囊"), 10, 10);
        // Both rows start at 10 with cost prices 1.2 and 6; the 1.2 is what gives the return a
        // cost of -240 fen in returnWritesEveryRow.
        mRow = addStock(db(), mGoods, 10, QStringLiteral("前台"), QStringLiteral("2027-06-30"), mSupplier, 1.2);
        mOtherRow = addStock(db(), mOther, 10, QStringLiteral("前台"), QStringLiteral("2027-06-30"), mSupplier, 6);
        QVERIFY(mRow && mOtherRow);
        // The member starts at 100, but only differences of this figure are ever checked.
        QVERIFY(addMember(db(), QStringLiteral("M001"), QStringLiteral("李会员"), 100));
        sell();
    }
    void cleanup()
    {
        // Drops the database that init built, whether or not it opened.
        delete mDb;
        mDb = nullptr;
    }

    // What the window shows: every sold line with its goods, stock row and what is still
    // returnable once earlier returns are counted.
    void readsTheSoldLines()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 2}})).ok);
        QList<RetailReturn::SoldLine> lines;
        // The proof number is given with blanks around it and still finds the ticket.
        QVERIFY(RetailReturn::readLines(QStringLiteral(" LS0000001 "), &lines, db()));
        QCOMPARE(lines.size(), 2);
        const RetailReturn::SoldLine &l = lines[0];
        QCOMPARE(l.index, 1);
        QCOMPARE(l.goodsId, mGoods);
        QCOMPARE(l.name, QStringLiteral("板蓝根颗粒"));
        QCOMPARE(l.location, QStringLiteral("前台"));
        QCOMPARE(l.stockId, mRow);
        QCOMPARE(l.supplierId, mSupplier);
        QCOMPARE(l.salesperson, QStringLiteral("李店员"));
        QCOMPARE(l.sold, 5.0);
        QCOMPARE(l.returned, 2.0);
        QCOMPARE(l.returnable(), 3.0);
        QCOMPARE(lines[1].returnable(), 1.0);
    }

    // Two of five at 3.00 back onto stock row S at 前台: every row the return writes.
    void returnWritesEveryRow()
    {
        REQUIRE_DB(*mDb);
        // Points are turned on for the goods at factor 0.5, so the head's points figure and the
        // balance change are not zero: 6.00 × 0.5 = 3.00.
        exec(QStringLiteral("UPDATE goods SET f_editflag = 1, f_discount = 0.5 WHERE F_spid = ?"), {mGoods});
        const double before = balance();
        const RetailReturn::Result r = RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 2}, {2, 2, 0}}), db());
        QVERIFY2(r.ok, qPrintable(r.message));
        // Two units at 3.00 give 600 fen; the second draft line has quantity 0 and adds nothing.
        QCOMPARE(r.totalFen, qint64(600));

        // One negative line under the grid row; the line left at 0 is not written.
        QSqlQuery m(db());
        QVERIFY(m.exec(QStringLiteral("SELECT F_index, F_spid, F_kcid, F_qty, F_price, F_money, F_goodsproofno, F_enddate, "
                                      "F_department FROM lsproofm WHERE f_proofno = 'LS0000101'")));
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toInt(), 1);
        QCOMPARE(m.value(1).toLongLong(), mGoods);
        QCOMPARE(m.value(2).toLongLong(), mRow);
        QCOMPARE(m.value(3).toDouble(), -2.0);
        QCOMPARE(m.value(4).toDouble(), 3.0);
        QCOMPARE(m.value(5).toDouble(), -6.0);
        QCOMPARE(m.value(6).toString(), QStringLiteral("B1"));
        QCOMPARE(m.value(7).toString(), QStringLiteral("2027-06-30"));
        QCOMPARE(m.value(8).toString(), QStringLiteral("李店员"));
        QVERIFY(!m.next());
        // The sold line records the 2 returned in F_thqty, the figure later returns are counted
        // against.
        QCOMPARE(q(QStringLiteral("SELECT F_thqty FROM lsproofm WHERE f_proofno = 'LS0000001' AND F_index = 1")), 2.0);

        // Goods and stock row up by 2, a 零售 ledger row of -2 at the stock row's location.
        QCOMPARE(goodsQty(mGoods), 7.0);
        // The stock row goes back up from 5 to 7.
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}), 7.0);
        QCOMPARE(stockDrift(db()), 0.0);
        QSqlQuery led(db());
        QVERIFY(led.exec(QStringLiteral("SELECT F_qty, F_money, F_storeloc, F_iostyle, F_date, F_kcid, F_ksid FROM storeacnt "
                                        "WHERE f_proofno = 'LS0000101'")));
        QVERIFY(led.next());
        QCOMPARE(led.value(0).toDouble(), -2.0);
        QCOMPARE(led.value(1).toDouble(), -6.0);
        QCOMPARE(led.value(2).toString(), QStringLiteral("前台"));
        QCOMPARE(led.value(3).toString(), QStringLiteral("零售"));
        QCOMPARE(led.value(4).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(led.value(5).toLongLong(), mRow);
        QCOMPARE(led.value(6).toLongLong(), mSupplier);
        QVERIFY(!led.next());

        // The head: refund, the sold ticket's people and shift, the cost of the batch.
        QSqlQuery h(db());
        QVERIFY(h.exec(QStringLiteral("SELECT F_money, F_gathermoney, F_backmoney, F_staff, cardno, f_workname, F_operator, "
                                      "f_paystyle, F_zcb, F_profit, F_saleproofno, medno, F_date FROM lsproofs "
                                      "WHERE F_proofno = 'LS0000101'")));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toDouble(), -6.0);
        QCOMPARE(h.value(1).toDouble(), -6.0);
        QCOMPARE(h.value(2).toDouble(), 0.0);
        // Staff, card and shift come from the sold ticket, while the operator and pay style come
        // from the return draft.
        QCOMPARE(h.value(3).toString(), QStringLiteral("王药师"));
        QCOMPARE(h.value(4).toString(), QStringLiteral("M001"));
        QCOMPARE(h.value(5).toString(), QStringLiteral("早班"));
        QCOMPARE(h.value(6).toString(), QStringLiteral("退货员"));
        QCOMPARE(h.value(7).toString(), QStringLiteral("现金"));
        // The cost of the returned units at the row's cost price: -2 × 1.20 = -2.40. It is
        // compared in fen so that a binary tail cannot fail the check.
        QCOMPARE(Money::toFen(h.value(8).toDouble()), qint64(-240));
        // F_profit carries the points taken back, -6.00 × 0.5 = -3.00, the same amount the balance
        // loses below.
        QCOMPARE(h.value(9).toDouble(), -3.0);
        QCOMPARE(h.value(10).toString(), QStringLiteral("LS0000001"));
        QCOMPARE(h.value(11).toString(), r.medNo);
        // The return gets its own non-empty medno, which is also handed back in the result.
        QVERIFY(!r.medNo.isEmpty());
        QCOMPARE(h.value(12).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(Money::toFen(balance() - before), qint64(-300));
    }

    // Points taken back: only goods that earn points, by their factor.
    void takesBackPoints_data()
    {
        // Points taken back are amount × factor, and only when f_editflag is 1 and a factor is
        // set. So 2 × 3.00 × 0.5 = 3.00 and 1.5 × 3.00 × 1 = 4.50 come off, while a flag of 0 or a
        // NULL factor takes nothing.
        QTest::addColumn<QVariant>("editFlag");
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<double>("qty");
        QTest::addColumn<qint64>("pointsFen");
        QTest::newRow("factor 0.5") << QVariant(1) << QVariant(0.5) << 2.0 << qint64(-300);
        QTest::newRow("factor 1, fraction") << QVariant(1) << QVariant(1.0) << 1.5 << qint64(-450);
        QTest::newRow("earns no points") << QVariant(0) << QVariant(0.5) << 2.0 << qint64(0);
        QTest::newRow("no factor") << QVariant(1) << QVariant() << 2.0 << qint64(0);
    }
    void takesBackPoints()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QVariant, editFlag);
        QFETCH(QVariant, factor);
        QFETCH(double, qty);
        QFETCH(qint64, pointsFen);
        // A missing factor is bound as a null QVariant of type double, so the column is set to
        // NULL.
        exec(QStringLiteral("UPDATE goods SET f_editflag = ?, f_discount = ? WHERE F_spid = ?"),
             {editFlag, factor.isValid() ? factor : QVariant(QMetaType(QMetaType::Double)), mGoods});
        const double before = balance();
        const RetailReturn::Result r = RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, qty}}), db());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(Money::toFen(balance() - before), pointsFen);
        // In every row, the head's F_profit must equal the change in the balance.
        QCOMPARE(Money::toFen(q(QStringLiteral("SELECT F_profit FROM lsproofs WHERE F_proofno = 'LS0000101'"))), pointsFen);
    }

    // Returns count earlier returns: 3 and then 2 of 5 pass, a third return finds nothing left
    // and keeps nothing, not even its other lines.
    void neverReturnsMoreThanSold()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 3}}), db()).ok);
        QVERIFY(RetailReturn::save(draft(QStringLiteral("LS0000102"), {{1, 1, 2}}), db()).ok);
        // One line asks for the single unit of mOther, which is still returnable. The other asks
        // for more of mGoods, whose 5 are all back, so the save is refused and reports row 2.
        const RetailReturn::Result third =
            RetailReturn::save(draft(QStringLiteral("LS0000103"), {{1, 2, 1}, {2, 1, 1}}), db());
        QVERIFY(!third.ok);
        QCOMPARE(third.overReturnedRow, 2);
        QCOMPARE(RetailReturn::overReturnedText(third.overReturnedRow), QStringLiteral("2行退货数量大于销售数量"));
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofm WHERE f_proofno = 'LS0000103'")), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_proofno = 'LS0000103'")), 0.0);
        // mOther's sold line shows nothing returned and its stock stays at 9: the valid line was
        // rolled back along with the rest.
        QCOMPARE(q(QStringLiteral("SELECT F_thqty FROM lsproofm WHERE f_proofno = 'LS0000001' AND F_index = 2")), 0.0);
        // mGoods is back at 10: the 5 left after the sale plus the 3 and 2 returned.
        QCOMPARE(goodsQty(mGoods), 10.0);
        QCOMPARE(goodsQty(mOther), 9.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    // Two tills return the same 3 units at the same moment: one refund, never two.
    void twoTillsReturnTheSameUnits()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 2}}), db()).ok);
        // The counters are atomic and the error list is guarded by the mutex because the callback
        // runs once per workstation connection, at the same moment.
        std::atomic<int> saved{0}, refused{0};
        QStringList errors;
        QMutex mutex;
        errors << onWorkstations(*mDb, 2, [&](int n, QSqlDatabase conn) {
            const RetailReturn::Result r =
                RetailReturn::save(draft(QStringLiteral("LS000020%1").arg(n), {{1, 1, 3}}), conn);
            // A refusal must come as an over-return on row 1; any other failure is collected as an
            // error and fails the test.
            if (r.ok)
                ++saved;
            else if (r.overReturnedRow == 1)
                ++refused;
            else {
                QMutexLocker lock(&mutex);
                errors << r.message;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        QCOMPARE(saved.load(), 1);
        QCOMPARE(refused.load(), 1);
        // 2 + 3 = 5 returned in all and stock back at 10, with two return heads on the sold
        // ticket: LS0000101 and the one till that won.
        QCOMPARE(q(QStringLiteral("SELECT F_thqty FROM lsproofm WHERE f_proofno = 'LS0000001' AND F_index = 1")), 5.0);
        QCOMPARE(goodsQty(mGoods), 10.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_saleproofno = 'LS0000001'")), 2.0);
        QCOMPARE(stockDrift(db()), 0.0);
    }

    // A failing last step (no settlement number) keeps nothing of the return.
    void failureKeepsNothing()
    {
        REQUIRE_DB(*mDb);
        // Points are on at factor 1, so a committed return would move the balance; that makes the
        // unchanged balance at the end meaningful.
        exec(QStringLiteral("UPDATE goods SET f_editflag = 1, f_discount = 1 WHERE F_spid = ?"), {mGoods});
        // Deleting the 'Retail' row in sysid takes away the settlement number, so the save fails
        // at that step.
        exec(QStringLiteral("DELETE FROM sysid WHERE f_proofname = 'Retail'"));
        const double before = balance();
        const RetailReturn::Result r = RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 2}}), db());
        QVERIFY(!r.ok);
        // An overReturnedRow of 0 tells this failure apart from a refused quantity.
        QCOMPARE(r.overReturnedRow, 0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofm WHERE f_proofno = 'LS0000101'")), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM storeacnt WHERE f_proofno = 'LS0000101'")), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT F_thqty FROM lsproofm WHERE f_proofno = 'LS0000001' AND F_index = 1")), 0.0);
        // Goods and stock row stay at 5, the level sell left them at.
        QCOMPARE(goodsQty(mGoods), 5.0);
        QCOMPARE(q(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}), 5.0);
        QCOMPARE(balance(), before);
    }

    // A return without any quantity still writes its head, with amount 0, and moves nothing.
    void emptyReturnWritesAZeroHead()
    {
        REQUIRE_DB(*mDb);
        // A quantity of 0 on the only line still saves successfully.
        const RetailReturn::Result r = RetailReturn::save(draft(QStringLiteral("LS0000101"), {{1, 1, 0}}), db());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(q(QStringLiteral("SELECT F_money FROM lsproofs WHERE F_proofno = 'LS0000101'")), 0.0);
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM lsproofm WHERE f_proofno = 'LS0000101'")), 0.0);
        QCOMPARE(goodsQty(mGoods), 5.0);
    }
};

PHARMA_TEST(RetailReturnTest, BothEngines)
#include "retailreturn_test.moc"
