/*
 * Tests that PrescriptionTransfer::build turns a stored prescription (rows in cfm under one
 * prescription number) into a counter ticket. The ticket spreads each goods line over the usable
 * stock rows, earliest first, and applies member prices when asked. A shortage or a bad quantity
 * refuses the whole ticket. Each test opens its own TestDatabase and seeds it through the shop
 * fixture helpers. Where the build succeeds, saveAsCounter saves the ticket the way the payment
 * does, and scalarOf and column read the tables back to check stock rows, stored lines, head fees
 * and a later return.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/money.h"
#include "retail/core/prescriptiontransfer.h"
#include "retail/core/retailreturn.h"
#include "retail/core/ticketmodel.h"
#include "retail/core/ticketsave.h"

#include <QSqlQuery>
#include <QTest>

#include <numeric>

using namespace shop;

namespace {

// Runs one statement with positional bind values and gives the first column of its first row as a
// double, or -1 when the statement fails or returns no row, so a missing row shows up as a clear
// mismatch.
double scalarOf(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A NULL from an aggregate over no rows converts to 0, not -1.
    return q.exec() && q.next() ? q.value(0).toDouble() : -1;
}

// Stores one prescription line: the goods and its quantity for a single dose, under the given
// prescription number.
void addLine(const QString &no, qint64 goods, double perDose)
{
    exec(QStringLiteral("INSERT INTO cfm (F_cfbh, F_spid, F_qty) VALUES (?, ?, ?)"), {no, goods, perDose});
}

// Places a transferred ticket on a counter model and saves it as the payment does.
TicketSaveResult saveAsCounter(const CounterTicket &t, const QString &proofNo = QStringLiteral("LS0000001"))
{
    // Line i of the model comes from line i of the ticket, so stored line order follows the
    // transfer's row order.
    TicketModel model;
    for (int i = 0; i < t.lines.size(); ++i) {
        const CounterTicketLine &l = t.lines[i];
        model.placeLine(i, l.goods, l.stock, l.frontStockQty, l.qty, l.price, l.amountFen, l.salesperson);
    }
    TicketDraft d;
    d.proofNo = proofNo;
    d.date = QStringLiteral("2026-12-12");
    d.staff = QStringLiteral("张三");
    d.doses = t.doses;
    // The model's total is the price of one dose; the ticket's total is that times the doses plus
    // both fees, e.g. 600 × 4 + 1250 + 300 = 3950 fen in the first test.
    d.perDoseFen = model.totalFen();
    d.doctorFeeFen = t.doctorFeeFen;
    d.processingFeeFen = t.processingFeeFen;
    d.totalFen = d.perDoseFen * d.doses + d.doctorFeeFen + d.processingFeeFen;
    d.prescriptionNo = t.prescriptionNo;
    d.operatorName = QStringLiteral("收银员");
    d.minusStoresFlag = QStringLiteral("0");
    TicketSaveResult failed;
    // A draft that cannot take the model's lines returns a failed result carrying only the
    // message, and nothing is saved.
    if (!d.takeLines(model, &failed.message))
        return failed;
    TicketPayment paid;
    // Paying exactly the total leaves no change, so the save is checked only on stock and stored
    // rows.
    paid.receivedFen = d.totalFen;
    return SaveTicket(d, paid);
}

// Collects the first column of every row in order; a failing statement gives an empty list rather
// than an error.
QList<double> column(const QString &sql)
{
    QList<double> out;
    QSqlQuery q;
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toDouble();
    return out;
}

} // namespace

class PrescriptionTransferTest : public QObject
{
    Q_OBJECT

    qint64 mHerb = 0, mRoot = 0;
    // Ids of the herb's stock rows, set by makeShop and read back from singprof by F_id after a
    // save.
    qint64 mRow5 = 0, mRow20 = 0, mRejected = 0;

    // A herb with rows of 5 and 20 (earliest first) in the store and at the counter, and an
    // earlier row of 50 in the rejected-goods store; a root with 6 at the counter.
    void makeShop()
    {
        // The counter location takes the last argument 0 while both stores take 1; the transfer
        // draws on the counter and the qualified store and never on the rejected-goods store.
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        addLocation(QStringLiteral("库房"), QStringLiteral("合格品库"), 1);
        addLocation(QStringLiteral("不合格"), QStringLiteral("不合格品库"), 1);
        // The herb sells at 2 and at 1.5 to members; the root sells at 1 and at 0.8, the price
        // seen when member prices are on.
        mHerb = addGoods({QStringLiteral("当归"), QStringLiteral("dg"), QStringLiteral("7001"), 2, 1.5});
        mRoot = addGoods({QStringLiteral("黄芪"), QStringLiteral("hq"), QStringLiteral("7002"), 1, 0.8});
        mRejected = addStock(mHerb, QStringLiteral("不合格"), 50, QStringLiteral("2026-01-01"), QStringLiteral("X"));
        mRow5 = addStock(mHerb, QStringLiteral("库房"), 5, QStringLiteral("2026-06-01"), QStringLiteral("D1"));
        mRow20 = addStock(mHerb, QStringLiteral("前台"), 20, QStringLiteral("2027-06-01"), QStringLiteral("D2"));
        addStock(mRoot, QStringLiteral("前台"), 6, QStringLiteral("2027-06-01"), QStringLiteral("H1"));
        addMember(QStringLiteral("M1"), QStringLiteral("李会员"), QStringLiteral("0"), 10);
    }

    // Builds a request for prescription CF0000001, the number every test stores its lines under.
    // Fees are in fen: 1250 and 300 come back from lsproofs as 12.5 and 3.0.
    PrescriptionTransfer::Request request(int doses, bool member)
    {
        PrescriptionTransfer::Request r;
        r.prescriptionNo = QStringLiteral("CF0000001");
        r.doses = doses;
        r.memberPrices = member;
        if (member) {
            r.cardNo = QStringLiteral("M1");
            r.memberName = QStringLiteral("李会员");
        }
        r.doctor = QStringLiteral("李医生");
        r.doctorFeeFen = 1250;
        r.processingFeeFen = 300;
        return r;
    }

private Q_SLOTS:
    void spreadsOverRowsAndIsPaidDosesTimesQuantity()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        addLine(QStringLiteral("CF0000001"), mHerb, 3);
        // Herb needs 3 × 4 = 12. The 5-row gives all it has, 5 / 4 = 1.25 a dose, and the 20-row
        // gives the other 1.75.
        const PrescriptionTransfer::Result r = PrescriptionTransfer::build(request(4, false));
        QVERIFY2(r.ok(), qPrintable(r.shortages.join(u' ') + r.status.reason));
        const CounterTicket &t = r.ticket;
        QCOMPARE(t.lines.size(), 2);
        QCOMPARE(t.lines[0].stock.id, mRow5); // the rejected row, though earliest, is skipped
        QCOMPARE(t.lines[0].qty, 1.25);
        QCOMPARE(t.lines[1].stock.id, mRow20);
        QCOMPARE(t.lines[1].qty, 1.75);
        QCOMPARE(t.lines[0].stock.storeloc, QStringLiteral("库房"));
        QCOMPARE(t.lines[0].price, 2.0);
        // 3 × 200 fen a dose × 4 doses = 2400, plus 1550 in fees = 3950.
        QCOMPARE(t.totalFen, qint64(3 * 200 * 4 + 1250 + 300));
        // Spread at the member price 1.5: 1.875 + 2.625 per dose, charged as the 4.50 of the whole line.
        const PrescriptionTransfer::Result member = PrescriptionTransfer::build(request(4, true));
        QCOMPARE(member.ticket.lines[0].amountFen + member.ticket.lines[1].amountFen, qint64(450));
        QCOMPARE(member.ticket.totalFen, qint64(450 * 4 + 1250 + 300));

        // Paid as the counter pays it: each row loses doses x its line.
        const TicketSaveResult saved = saveAsCounter(t);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // Each row loses doses times its line: 5 − 1.25 × 4 = 0 and 20 − 1.75 × 4 = 13, while the
        // rejected row keeps its 50.
        QCOMPARE(scalarOf(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow5}), 0.0);
        QCOMPARE(scalarOf(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow20}), 13.0);
        QCOMPARE(scalarOf(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRejected}), 50.0);
        // Stored lines hold all doses, 5 and 7, totalling 12, and carry the draft's staff name in
        // F_department.
        QCOMPARE(scalarOf(QStringLiteral("SELECT sum(F_qty) FROM lsproofm")), 12.0);
        QCOMPARE(scalarOf(QStringLiteral("SELECT count(*) FROM lsproofm WHERE F_qty IN (5, 7) AND F_department = '张三'")), 2.0);
        // The head keeps the dose count, both fees in yuan and the full 39.50 charged, once per
        // prescription number.
        QCOMPARE(scalarOf(QStringLiteral("SELECT f_fs FROM lsproofs")), 4.0);
        QCOMPARE(scalarOf(QStringLiteral("SELECT f_zf FROM lsproofs")), 12.5);
        QCOMPARE(scalarOf(QStringLiteral("SELECT f_jgf FROM lsproofs")), 3.0);
        QCOMPARE(scalarOf(QStringLiteral("SELECT F_money FROM lsproofs")), 24 + 15.5);
        QCOMPARE(scalarOf(QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_cfh = 'CF0000001'")), 1.0);
    }

    void refusesWhatTheStockCannotGive_data()
    {
        QTest::addColumn<double>("herbPerDose");
        QTest::addColumn<double>("rootPerDose");
        QTest::addColumn<int>("doses");
        // An empty value leaves goods.F_qty as the stock rows made it, 50 + 5 + 20 = 75.
        QTest::addColumn<QString>("goodsTotal"); // goods.F_qty of the herb set to this; empty: as stocked
        QTest::addColumn<QStringList>("shortOf"); // "herb", "root"
        QTest::newRow("both fit") << 3.0 << 1.0 << 4 << QString() << QStringList{};
        // Root 2 × 4 = 8 exceeds its 6, so only the root is named, yet the herb's lines are not
        // transferred either.
        QTest::newRow("root short blocks the herb too") << 3.0 << 2.0 << 4 << QString() << QStringList{"root"};
        // 25 usable (the rejected row does not count) while the goods total says 75.
        QTest::newRow("rows short of the goods total") << 7.0 << 1.0 << 4 << QString() << QStringList{"herb"};
        // The herb's 12 fits the rows' 25 but not a goods total of 10, so both totals must cover
        // the need.
        QTest::newRow("goods total short") << 3.0 << 1.0 << 4 << QStringLiteral("10") << QStringList{"herb"};
        // The rows give all doses together: 24.99 of 25, and 25.02 is short.
        QTest::newRow("rows give all doses") << 8.33 << 1.0 << 3 << QString() << QStringList{};
        QTest::newRow("rows short by a hundredth") << 8.34 << 1.0 << 3 << QString() << QStringList{"herb"};
    }
    void refusesWhatTheStockCannotGive()
    {
        QFETCH(double, herbPerDose);
        QFETCH(double, rootPerDose);
        QFETCH(int, doses);
        QFETCH(QString, goodsTotal);
        QFETCH(QStringList, shortOf);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        if (!goodsTotal.isEmpty())
            exec(QStringLiteral("UPDATE goods SET F_qty = ? WHERE F_spid = ?"), {goodsTotal.toDouble(), mHerb});
        addLine(QStringLiteral("CF0000001"), mHerb, herbPerDose);
        addLine(QStringLiteral("CF0000001"), mRoot, rootPerDose);
        // Members' prices are on, so the root's line is priced at 0.8.
        const PrescriptionTransfer::Result r = PrescriptionTransfer::build(request(doses, true));
        // Shortages do not fail the status; they are reported through shortages and make ok()
        // false.
        QVERIFY(r.status.ok);
        QStringList expected;
        for (const QString &g : shortOf)
            expected << QString::number(g == u"herb" ? mHerb : mRoot) + QStringLiteral("库存数量不足");
        QCOMPARE(r.shortages, expected);
        QCOMPARE(r.ok(), shortOf.isEmpty());
        if (!r.ok()) {
            // A refused transfer returns no lines at all, not the lines that did fit.
            QVERIFY(r.ticket.lines.isEmpty());
            return;
        }
        // Member prices apply; the root takes its one row.
        QCOMPARE(r.ticket.lines.last().price, 0.8);
        // The root's single row of 6 covers the whole need, so its one line keeps the per-dose
        // quantity unchanged.
        QCOMPARE(r.ticket.lines.last().qty, rootPerDose);
        QCOMPARE(r.ticket.cardNo, QStringLiteral("M1"));
    }

    // The stored lines are those of all doses: quantity times the doses, amount that quantity
    // times the price to the fen, and together what the counter charged (its total less the
    // fees).
    void storedLinesAreAllDoses_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("perDose");
        QTest::addColumn<int>("doses");
        QTest::addColumn<QList<double>>("rows");   // stock rows of the goods, earliest first
        QTest::addColumn<QList<double>>("qty");    // the stored lines
        QTest::addColumn<QList<double>>("amount");
        QTest::newRow("three rows of one, three doses") << 0.35 << 1.0 << 3 << QList<double>{1, 1, 1}
                                                       << QList<double>{1, 1, 1} << QList<double>{0.35, 0.35, 0.35};
        // 3 × 4 = 12 takes all 5 of the first row and 7 of the second; at 2.5 that is 12.50 and
        // 17.50.
        QTest::newRow("4 doses over 5 and 20") << 2.5 << 3.0 << 4 << QList<double>{5, 20} << QList<double>{5, 7}
                                               << QList<double>{12.5, 17.5};
        // 0.33 a dose charges 0.11 x 3 = 0.33 in all, the rows' 0.99 x 0.34 = 0.3366: the
        // fen goes to the last line.
        QTest::newRow("a fen of rounding") << 0.34 << 0.33 << 3 << QList<double>{0.5, 5} << QList<double>{0.5, 0.49}
                                           << QList<double>{0.17, 0.16};
    }
    void storedLinesAreAllDoses()
    {
        QFETCH(double, price);
        QFETCH(double, perDose);
        QFETCH(int, doses);
        QFETCH(QList<double>, rows);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        // Retail and member price are the same, so the non-member request prices at the row's
        // price.
        const qint64 herb = addGoods({QStringLiteral("人参"), QStringLiteral("rs"), QStringLiteral("7101"), price, price});
        for (int i = 0; i < rows.size(); ++i)
            addStock(herb, QStringLiteral("前台"), rows[i], QStringLiteral("2027-0%1-01").arg(i + 1));
        addLine(QStringLiteral("CF0000001"), herb, perDose);
        const PrescriptionTransfer::Result r = PrescriptionTransfer::build(request(doses, false));
        QVERIFY2(r.ok(), qPrintable(r.shortages.join(u' ') + r.status.reason));
        const TicketSaveResult saved = saveAsCounter(r.ticket);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // QTEST compares against the data row's qty and amount columns for the current row.
        QTEST(column(QStringLiteral("SELECT F_qty FROM lsproofm ORDER BY F_index")), "qty");
        QTEST(column(QStringLiteral("SELECT F_money FROM lsproofm ORDER BY F_index")), "amount");
        // The retail ledger's amounts, in stock-row order, equal the stored lines in line order,
        // which holds because lines are spread over rows earliest first.
        QCOMPARE(column(QStringLiteral("SELECT F_money FROM storeacnt WHERE F_iostyle = '零售' ORDER BY F_kcid")),
                 column(QStringLiteral("SELECT F_money FROM lsproofm ORDER BY F_index")));
        // The head's money less both fees is what the counter charged for the goods; the lines'
        // sum and the ticket's own total must both match it to the fen.
        const qint64 charged = Money::toFen(scalarOf(QStringLiteral("SELECT F_money - f_zf - f_jgf FROM lsproofs")));
        QCOMPARE(Money::toFen(scalarOf(QStringLiteral("SELECT SUM(F_money) FROM lsproofm"))), charged);
        QCOMPARE(r.ticket.totalFen - r.ticket.doctorFeeFen - r.ticket.processingFeeFen, charged);
        // Stock across all rows falls by exactly per dose × doses, e.g. 5.5 − 0.99 = 4.51 in the
        // rounding row.
        QCOMPARE(scalarOf(QStringLiteral("SELECT SUM(F_qty) FROM singprof")),
                 std::accumulate(rows.begin(), rows.end(), 0.0) - perDose * doses);
    }

    // The 5 sold of the 4-dose ticket above come back for what they were sold for.
    void returnRefundsWhatWasStored()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        // After this update the refund of 5 comes to 1250 fen, 2.50 each, the price the stored
        // line was sold for rather than the 2 of the first test.
        exec(QStringLiteral("UPDATE goods SET f_saleprice2 = 2.5 WHERE F_spid = ?"), {mHerb});
        addLine(QStringLiteral("CF0000001"), mHerb, 3);
        const PrescriptionTransfer::Result r = PrescriptionTransfer::build(request(4, false));
        QVERIFY(r.ok());
        QVERIFY(saveAsCounter(r.ticket).ok);
        RetailReturn::Draft back;
        back.returnNo = QStringLiteral("LS0000002");
        back.soldProofNo = QStringLiteral("LS0000001");
        back.date = QStringLiteral("2026-12-13");
        back.operatorName = QStringLiteral("收银员");
        back.lines = {{1, 1, 5}};
        const RetailReturn::Result refunded = RetailReturn::save(back);
        QVERIFY2(refunded.ok, qPrintable(refunded.message));
        QCOMPARE(refunded.totalFen, qint64(1250));
        // The returned 5 go back to the row they were taken from, which the sale had emptied.
        QCOMPARE(scalarOf(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow5}), 5.0);
    }

    // A line of 0 or less (typed before the window refused it) is named and nothing is
    // transferred.
    void refusesLinesOfNoQuantity_data()
    {
        QTest::addColumn<double>("qty");
        QTest::newRow("0") << 0.0;
        QTest::newRow("-1") << -1.0;
    }
    void refusesLinesOfNoQuantity()
    {
        QFETCH(double, qty);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        // A valid root line comes first, so the check refuses the whole prescription over one bad
        // line rather than stopping at the first line.
        addLine(QStringLiteral("CF0000001"), mRoot, 1);
        addLine(QStringLiteral("CF0000001"), mHerb, qty);
        const PrescriptionTransfer::Result r = PrescriptionTransfer::build(request(2, false));
        // As with shortages, a bad line fails ok() without failing the status.
        QVERIFY(r.status.ok);
        QVERIFY(!r.ok());
        // The bad line is named by goods id followed by the fixed quantity text.
        QCOMPARE(r.badLines, QStringList{QString::number(mHerb) + QStringLiteral("的处方数量必须大于0")});
        QVERIFY(r.ticket.lines.isEmpty());
    }
};

#include "prescriptiontransfer_test.moc"
// Registers the class through the test registry macro with the BothEngines option.
PHARMA_TEST(PrescriptionTransferTest, BothEngines)
