/*
 * Checks that each figure changed by an amount ends up holding exactly the double its decimal text
 * reads as: member points changed by redemption, accrual or a counter sale, a stock row's
 * quantity, and a supplier's paid total. Each data row gets a fresh test database and seeds the
 * figure at its start value. It then applies the change a number of times through the real service
 * and reads the figure back for a bit-for-bit comparison. apply dispatches on the figure's name to
 * the one service that changes it.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/money.h"
#include "refdata/core/memberpoints.h"
#include "retail/core/ticketsave.h"
#include "retail/core/ticketsteps.h"
#include "stock/core/stockposting.h"
#include "stock/core/supplierbooks.h"

#include <QTest>

using namespace shop;

namespace {

// The double a decimal text stands for (the nearest one), as a stored figure should hold it.
double decimal(const QString &text)
{
    // Aborts the run on a malformed literal in the data table, so a typo there never turns into a
    // 0.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        qFatal("not a number: %s", qPrintable(text));
    return v;
}

QString exact(double v)
{
    // 17 significant digits print any double uniquely, so the failure message shows the tail a
    // stored figure carries, such as 0.30000000000000004.
    return QString::number(v, 'g', 17);
}

} // namespace

// Figures that change by an amount, added to in binary floating point, would carry a tail
// (0.1 + 0.2 = 0.30000000000000004) from one change to the next: each store must leave the
// exact decimal, read back bit for bit.
class StoredFiguresTest : public QObject
{
    Q_OBJECT

    qint64 mSupplier = 0;
    // Set afresh in each row of changesLeaveTheExactDecimal, before apply uses them.
    qint64 mGoods = 0;

    // The default connection; the setup, the reads and every service that apply calls all go
    // through it.
    static QSqlDatabase db() { return QSqlDatabase::database(); }

    // Applies `change` once through the store that `figure` names and returns false with the
    // reason when the store refused.
    bool apply(const QString &figure, const QString &change, qint64 stockRow, int n, QString *error)
    {
        // The money stores take the change in fen. The stock-row store reads the text with decimal
        // instead, keeping digits beyond the fen such as 0.000001.
        qint64 fen = 0;
        Money::parseFen(change, &fen);
        if (figure == u"redemption") {
            // A positive change takes points off and a negative one puts them back: 0.1 - (-0.2) =
            // 0.3.
            const MemberPoints::Outcome o = MemberPoints::redeem(QStringLiteral("M001"), fen, QStringLiteral("2026-12-12"),
                                                                 QStringLiteral("兑奖"), QStringLiteral("admin"), db());
            *error = o.reason;
            return o.done();
        }
        // Adds the fen straight to the member: 1,000 additions of 0.1 starting from 0 must land on
        // exactly 100.
        if (figure == u"counter accrual")
            return TicketSteps::addMemberPoints(db(), QStringLiteral("M001"), fen, error);
        if (figure == u"counter sale") {
            TicketDraft d;
            // n is zero-padded to 7 digits so each sale gets its own number; n = 1 gives
            // LS0000001.
            d.proofNo = QStringLiteral("LS%1").arg(n, 7, 10, QLatin1Char('0'));
            d.date = QStringLiteral("2026-12-12");
            d.staff = QStringLiteral("王药师");
            d.shift = QStringLiteral("早班");
            d.location = QStringLiteral("前台");
            d.operatorName = QStringLiteral("收银员");
            d.minusStoresFlag = QStringLiteral("1");
            d.cardNo = QStringLiteral("M001");
            // One unit priced at the change, so a sale of 0.2 to a member holding 0.1 must leave
            // 0.3.
            d.totalFen = d.perDoseFen = fen;
            TicketDraftLine l;
            l.index = 1;
            l.goodsId = mGoods;
            l.stockId = stockRow;
            l.qty = 1;
            l.price = Money::fromFen(fen);
            l.amountFen = fen;
            d.lines = {l};
            const TicketSaveResult r = SaveTicket(d, {QStringLiteral("现金"), fen, 0}, db());
            *error = r.message;
            return r.ok;
        }
        if (figure == u"stock row") {
            Stock::LedgerRow ledger;
            ledger.proofNo = QStringLiteral("PD0000001");
            ledger.kind = Stock::Kind::Stocktaking;
            ledger.qty = decimal(change);
            ledger.date = QStringLiteral("2026-12-12");
            // The same decimal moves the row and goes on the stocktaking ledger row; the test then
            // checks both the row and the goods' total.
            const Stock::StockResult r = Stock::StockService(db()).moveRow(stockRow, decimal(change), ledger);
            *error = r.reason;
            return r.ok;
        }
        if (figure == u"supplier books") {
            SupplierBooks::Entry e;
            e.kind = SupplierBooks::Kind::Settlement;
            e.supplierId = mSupplier;
            // FK plus the padded n gives each settlement its own number.
            e.number = QStringLiteral("FK%1").arg(n, 7, 10, QLatin1Char('0'));
            e.moneyFen = fen;
            e.date = QStringLiteral("2026-12-12");
            const DbResult r = SupplierBooks::book(db(), e);
            *error = r.reason;
            return r.ok;
        }
        *error = QStringLiteral("no such figure: ") + figure;
        // An unknown figure name fails the row with the reason set above.
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A clean session with user admin, the same operator name the redemption passes.
        Session::current() = Session();
        Session::current().user = QStringLiteral("admin");
    }

    // Each row gives the figure, its start, the change, how many times the change is applied and
    // the decimal it must end at. Sums such as 0.1 + 0.2 = 0.3 and 1 - 10 × 0.1 = 0 are the ones
    // that drift under plain binary addition.
    void changesLeaveTheExactDecimal_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("expected");
        QTest::newRow("redeem 186538.08 of 186538.38") << "redemption" << "186538.38" << "186538.08" << 1 << "0.3";
        QTest::newRow("redeem 99.7 of 100") << "redemption" << "100" << "99.7" << 1 << "0.3";
        QTest::newRow("put back 0.2 on 0.1") << "redemption" << "0.1" << "-0.2" << 1 << "0.3";
        QTest::newRow("redeem 0.1 ten times") << "redemption" << "1" << "0.1" << 10 << "0";
        QTest::newRow("sale of 0.2 to a member holding 0.1") << "counter sale" << "0.1" << "0.2" << 1 << "0.3";
        QTest::newRow("1,000 sales of 0.1 to one member") << "counter accrual" << "0" << "0.1" << 1000 << "100";
        QTest::newRow("a return takes 0.7 of 1") << "counter accrual" << "1" << "-0.7" << 1 << "0.3";
        QTest::newRow("stock row: 0.2 onto 0.1") << "stock row" << "0.1" << "0.2" << 1 << "0.3";
        QTest::newRow("stock row: ten takes of 0.1") << "stock row" << "1" << "-0.1" << 10 << "0";
        QTest::newRow("supplier paid 0.2 onto 0.1") << "supplier books" << "0.1" << "0.2" << 1 << "0.3";
        // A figure imported on a half fen (or a half millionth) is rounded away from zero first,
        // the same on both engines.
        QTest::newRow("supplier paid 0.01 onto half a fen") << "supplier books" << "10.125" << "0.01" << 1 << "10.14";
        // Half a fen rounds away from zero before the change: 10.125 becomes 10.13 and + 0.01
        // gives 10.14, while -10.125 becomes -10.13 and + 0.01 gives -10.12.
        QTest::newRow("supplier paid 0.01 onto minus half a fen") << "supplier books" << "-10.125" << "0.01" << 1 << "-10.12";
        QTest::newRow("member: 0.01 onto half a fen") << "counter accrual" << "10.125" << "0.01" << 1 << "10.14";
        // Quantities round at the millionth the same way: 2.5000005 becomes 2.500001, and +
        // 0.000001 gives 2.500002.
        QTest::newRow("stock row: a millionth onto half a millionth") << "stock row" << "2.5000005" << "0.000001" << 1
                                                                      << "2.500002";
    }

    void changesLeaveTheExactDecimal()
    {
        // A database for each data row, dropped at the end of the function, so the ids and figures
        // of one row never reach the next.
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocations(db()));
        mSupplier = addSupplier(db(), QStringLiteral("广州医药公司"));
        mGoods = addGoods(db(), QStringLiteral("维生素C片"), 0.2, 0.2);
        QFETCH(QString, figure);
        QFETCH(QString, start);
        QFETCH(QString, change);
        QFETCH(int, times);
        QFETCH(QString, expected);
        const bool stock = figure == u"stock row";
        const bool supplier = figure == u"supplier books";
        qint64 row = 0;
        if (stock) {
            // For the stock figure, the row itself holds the start quantity.
            row = addStock(db(), mGoods, decimal(start));
        } else if (supplier) {
            // The supplier's paid total is seeded directly in clientinfo.
            QVERIFY(runStatement(db(), QStringLiteral("INSERT INTO clientinfo (F_ksid, F_BuyPAYMoney) VALUES (?, ?)"),
                                 {mSupplier, decimal(start)}));
        } else {
            // The counter sells from a row that holds enough.
            row = addStock(db(), mGoods, 10);
            QVERIFY(addMember(db(), QStringLiteral("M001"), QStringLiteral("李会员"), decimal(start)));
        }
        // The change index n appears in the failure message and in the proof numbers apply builds.
        for (int n = 1; n <= times; ++n) {
            QString error;
            QVERIFY2(apply(figure, change, row, n, &error), qPrintable(QStringLiteral("change %1: %2").arg(n).arg(error)));
        }

        QList<std::pair<QString, QVariant>> read;
        // For stock, both the row and the goods' total must come out exact.
        if (stock)
            read = {{QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), row},
                    {QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), mGoods}};
        else if (supplier)
            read = {{QStringLiteral("SELECT F_BuyPAYMoney FROM clientinfo WHERE F_ksid = ?"), mSupplier}};
        else
            read = {{QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = ?"), QStringLiteral("M001")}};
        for (const auto &[sql, key] : std::as_const(read)) {
            QVariant v;
            QVERIFY(runStatement(db(), sql, {key}, &v));
            const double stored = v.toDouble();
            // Bit for bit: the stored double is the one the decimal text reads as.
            QVERIFY2(stored == decimal(expected),
                     qPrintable(sql + QStringLiteral(": ") + exact(stored) + QStringLiteral(" is not ") + expected));
        }
    }
};

#include "storedfigures_test.moc"
PHARMA_TEST(StoredFiguresTest, BothEngines)
