/*
 * Tests the transfer sheet from save to audit. DocumentStore::save for Transfer::kind() stores a
 * header (storemovs) and lines (storemovm) without touching stock. audit then takes each line's
 * quantity from its stock row at the out location and creates a new stock row at the in location,
 * with one ledger row at each end. The counter lookup and ticket save then sell from that new row.
 * The kind's saveCheck hook refuses the head errors the audit refuses, and two connections
 * auditing at once move stock only once.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/transfer.h"
#include "platform/core/money.h"
#include "platform/core/transaction.h"
#include "retail/core/counterlookup.h"
#include "retail/core/ticketsave.h"
#include "stock/core/transfersheet.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace docfixture;
using namespace Transfer;

Q_DECLARE_METATYPE(DocStatus)

namespace {

// Quantity, price and amount stay text, as typed into the grid; batch and expiry are fixed.
DocumentLine transferLine(int index, qint64 goods, qint64 stockId, const QString &qty, const QString &price,
                          const QString &amount)
{
    QStringList cells(QList<QString>(kind().columnCount()));
    cells[GoodsId] = QString::number(goods);
    cells[StockId] = QString::number(stockId);
    cells[BatchNo] = QStringLiteral("B2026");
    cells[Expiry] = QStringLiteral("2028-03-31");
    cells[Qty] = qty;
    cells[Price] = price;
    cells[Amount] = amount;
    return DocumentLine{index, cells};
}

// totalFen is in fen, so 1000 matches the F_money of 10 checked after a save.
DocumentHead transferHead(const QString &out, const QString &in, qint64 totalFen)
{
    DocumentHead h;
    h.date = QStringLiteral("2026-12-10");
    h.staff = h.operatorName = QStringLiteral("admin");
    h.totalFen = totalFen;
    h.extra.insert(OutColumn, out);
    h.extra.insert(InColumn, in);
    return h;
}

int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }

} // namespace

// The transfer sheet: what its save stores and what its audit moves.
class TransferSheetTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    qint64 mGoods = 0, mSupplier = 0;

private slots:
    // Each test starts with two locations, one goods, and stock row 100 holding 10 at 2.5 (money
    // 25) in 库房. STOREMOV is set to 3, so the first saved sheet gets DB0000003.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('前台', '前台', 0), ('库房', '合格品库', 1)"));
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 2.5, 10);
        mSupplier = addClient(QStringLiteral("广药"), QStringLiteral("gy"));
        // Stock row 100: the whole stock, in the store room.
        exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, F_enddate,"
                            " F_ksid, F_jrdate, F_proofno) VALUES (100, ?, '库房', 10, 2.5, 25, 'B2026', '2028-03-31', ?,"
                            " '2026-01-05', 'JH0000007')"),
             {mGoods, mSupplier});
        setCounter(QStringLiteral("STOREMOV"), 3);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    void auditMovesStoredLinesToTheInLocation()
    {
        DocumentStore store(kind());
        const DocResult saved = store.save(transferHead(QStringLiteral("库房"), QStringLiteral("前台"), 1000),
                                           {transferLine(1, mGoods, 100, QStringLiteral("4"), QStringLiteral("2.50"), QStringLiteral("10.00"))});
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        QCOMPARE(saved.number, QStringLiteral("DB0000003"));
        // After the save the header has f_flag 1 and f_checkflag 0; the audit below is what sets
        // the checker.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storemovs WHERE f_flag = 1 AND f_checkflag = 0 AND F_outstoreloc = '库房'"
                                      " AND F_instoreloc = '前台' AND F_money = 10")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storemovm WHERE f_kcid = 100 AND F_qty = 4")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 0); // the save moves nothing

        const DocResult audited = store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-11"));
        QVERIFY2(audited.ok(), qPrintable(audited.reason));

        // Row 100 gives up the line's 4 (10 → 6). The front row copies price, batch, expiry,
        // supplier and entry date from row 100, takes money 4 × 2.5 = 10, records the transfer
        // number as F_proofno, and leaves F_hjh empty.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = 100")).toDouble(), 6.0);
        QSqlQuery front = run(QStringLiteral("SELECT F_id, F_spid, F_qty, F_price, F_money, F_goodsproofno, F_enddate, F_ksid,"
                                             " F_jrdate, F_proofno, F_hjh FROM singprof WHERE F_storeloc = '前台'"));
        QVERIFY(front.next());
        const qint64 newId = front.value(0).toLongLong();
        QCOMPARE(front.value(1).toLongLong(), mGoods);
        QCOMPARE(front.value(2).toDouble(), 4.0);
        QCOMPARE(front.value(3).toDouble(), 2.5);
        QCOMPARE(front.value(4).toDouble(), 10.0);
        QCOMPARE(front.value(5).toString(), QStringLiteral("B2026"));
        QCOMPARE(front.value(6).toString(), QStringLiteral("2028-03-31"));
        QCOMPARE(front.value(7).toLongLong(), mSupplier);
        QCOMPARE(front.value(8).toString(), QStringLiteral("2026-01-05"));
        QCOMPARE(front.value(9).toString(), saved.number);
        QCOMPARE(front.value(10).toString(), QString());
        QVERIFY(!front.next());

        // One ledger row at each location, each naming its own stock row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '调拨'")), 2);
        // Both ledger rows carry the sheet's date, not the audit date passed above.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '调拨' AND F_storeloc = '库房' AND F_kcid = 100"
                                      " AND F_qty = 4 AND F_money = 10 AND f_proofno = ? AND F_date = '2026-12-10' AND F_ksid = ?"),
                       {saved.number, mSupplier}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '调拨' AND F_storeloc = '前台' AND F_kcid = ?"
                                      " AND F_qty = 4 AND F_money = 10 AND f_goodsproofno = 'B2026' AND f_enddate = '2028-03-31'"),
                       {newId}), 1);
        // The goods total stays 10, since 6 + 4 still sums to it.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 10.0);
        QCOMPARE(scalar(QStringLiteral("SELECT f_checkman FROM storemovs")).toString(), QStringLiteral("admin"));

        QStringList open;
        // The audited sheet is no longer among the open sheets browse returns.
        QVERIFY(store.browse(&open).ok);
        QVERIFY(open.isEmpty());

        // The counter finds the moved stock at the front and sells from it.
        const FrontStock atFront = CounterLookup(QStringLiteral("0")).frontStock(mGoods);
        QCOMPARE(atFront.rows.size(), 1);
        QCOMPARE(atFront.rows.first().id, newId);
        TicketDraft sale;
        sale.proofNo = QStringLiteral("LS0000001");
        sale.date = QStringLiteral("2026-12-11");
        sale.location = QStringLiteral("前台");
        sale.operatorName = QStringLiteral("admin");
        sale.minusStoresFlag = QStringLiteral("0");
        TicketDraftLine l;
        l.index = 1;
        l.goodsId = mGoods;
        l.stockId = newId;
        l.qty = 1;
        l.price = 5;
        // One amount from Money::lineFen serves as the line amount, the ticket total and the
        // per-dose total.
        l.amountFen = sale.totalFen = sale.perDoseFen = Money::lineFen(1, 5);
        sale.lines = {l};
        const TicketSaveResult sold = SaveTicket(sale, TicketPayment{QStringLiteral("现金"), sale.totalFen, 0});
        QVERIFY2(sold.ok, qPrintable(sold.message));
        // Selling 1 takes the new row from 4 to 3 and the goods total from 10 to 9.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {newId}).toDouble(), 3.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 9.0);
    }

    // Refused audits: the stamp, the stock and the ledger stay as they were.
    void refusedAuditMovesNothing_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<double>("storedRowQty"); // what row 100 holds at the audit
        QTest::addColumn<QString>("userText");
        // The sheet is stored with raw SQL, so the save check never runs. An empty in location is
        // the first case. The second is an in location equal to out once trimmed. The third is row
        // 100 cut to 3, below the line's 4.
        QTest::newRow("no in location") << QString() << 10.0 << TransferSheet::NoInLocation;
        QTest::newRow("in equals out") << QStringLiteral(" 库房 ") << 10.0 << TransferSheet::SameLocation;
        QTest::newRow("source sold below the line") << QStringLiteral("前台") << 3.0 << TransferSheet::MoreThanStock;
    }
    void refusedAuditMovesNothing()
    {
        QFETCH(QString, in);
        QFETCH(double, storedRowQty);
        QFETCH(QString, userText);
        DocumentStore store(kind());
        // Sheets saved before the rule or by a workstation that skipped it reach the audit too.
        exec(QStringLiteral("INSERT INTO storemovs (F_proofno, F_date, F_money, f_flag, F_outstoreloc, F_instoreloc)"
                            " VALUES ('DB0000001', '2026-12-10', 10, 1, '库房', ?)"),
             {in});
        exec(QStringLiteral("INSERT INTO storemovm (f_proofno, F_index, F_spid, F_qty, F_price, F_money, f_kcid)"
                            " VALUES ('DB0000001', 1, ?, 4, 2.5, 10, 100)"),
             {mGoods});
        // Sets row 100 after the sheet exists, as a sale in between would.
        exec(QStringLiteral("UPDATE singprof SET F_qty = ? WHERE F_id = 100"), {storedRowQty});

        const DocResult r = store.audit(QStringLiteral("DB0000001"), QStringLiteral("admin"), QStringLiteral("2026-12-11"));
        QCOMPARE(r.status, DocStatus::Failed);
        QCOMPARE(r.userText, userText);
        // This reads the flag value itself rather than a row count; 0 means the sheet was not
        // stamped.
        QCOMPARE(count(QStringLiteral("SELECT f_checkflag FROM storemovs")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = 100")).toDouble(), storedRowQty);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 0);
    }

    // The save refuses what the audit would refuse, and keeps only lines that move something.
    void saveChecksAndKeptLines()
    {
        DocumentLines grid(kind());
        const DocumentLine a = transferLine(1, mGoods, 100, QStringLiteral("4"), QStringLiteral("2.50"), QStringLiteral("10.00"));
        const DocumentLine zero = transferLine(2, mGoods, 100, QStringLiteral("0"), QStringLiteral("2.50"), QStringLiteral("0.00"));
        grid.setLines({a, zero});
        for (int row : {1, 2})
            grid.setText(row, Name, QStringLiteral("阿莫西林胶囊"));
        const QList<DocumentLine> kept = grid.keptLines();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().index, 1);

        // The hook returns an empty string when the sheet passes, or the user text otherwise; it
        // takes the whole grid.
        const auto &check = kind().hooks.saveCheck;
        QCOMPARE(check(transferHead(QStringLiteral("库房"), QStringLiteral("前台"), 1000), grid), QString());
        QCOMPARE(check(transferHead(QStringLiteral("库房"), QString(), 1000), grid), TransferSheet::NoInLocation);
        QCOMPARE(check(transferHead(QStringLiteral("库房"), QStringLiteral("库房"), 1000), grid), TransferSheet::SameLocation);
        // An expiry that is no real calendar day on row 2 is reported as a date format error
        // naming that row.
        grid.setText(2, Expiry, QStringLiteral("2028-02-30"));
        QCOMPARE(check(transferHead(QStringLiteral("库房"), QStringLiteral("前台"), 1000), grid), QStringLiteral("2行日期格式错误"));
    }

    // Two workstations auditing the same sheet at once: the stock moves once.
    void concurrentAuditsMoveOnce()
    {
        DocumentStore store(kind());
        const DocResult saved = store.save(transferHead(QStringLiteral("库房"), QStringLiteral("前台"), 1000),
                                           {transferLine(1, mGoods, 100, QStringLiteral("4"), QStringLiteral("2.50"), QStringLiteral("10.00"))});
        QVERIFY(saved.ok());
        DocResult second;
        QString error;
        {
            // The first audit runs inside an open Transaction on the default connection, so its
            // writes stay uncommitted while the worker starts.
            Transaction first;
            QVERIFY(store.audit(saved.number, QStringLiteral("甲"), QStringLiteral("2026-12-11")).ok());
            // The worker opens its own named connection inside its thread, because a Qt SQL
            // connection may only be used by the thread that created it. store2 is destroyed
            // before removeDatabase.
            QScopedPointer<QThread> other(QThread::create([&] {
                if (!mDb->openAnother(QStringLiteral("worker"), &error))
                    return;
                {
                    DocumentStore store2(kind(), QSqlDatabase::database(QStringLiteral("worker")));
                    second = store2.audit(saved.number, QStringLiteral("乙"), QStringLiteral("2026-12-11"));
                }
                QSqlDatabase::removeDatabase(QStringLiteral("worker"));
            }));
            other->start();
            // The timeout shows the second audit is still waiting while the first transaction is
            // open.
            QVERIFY(!other->wait(300));
            QVERIFY(first.commit());
            QVERIFY(other->wait(15000));
        }
        // error is written by the worker and read only after the wait has returned.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(second.status, DocStatus::AlreadyAudited);
        // The stock moved once: row 100 holds 6, there is one new row, and there are two ledger
        // rows.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = 100")).toDouble(), 6.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 2);
    }
};

#include "transfer_test.moc"

PHARMA_TEST(TransferSheetTest, BothEngines)
