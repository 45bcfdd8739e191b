/*
 * Tests StockService against a fresh TestDatabase in each function. postPurchaseDocument turns an
 * audited purchase document into several writes: stock rows written back into its lines, ledger
 * rows, a stock-in record under the next RK number, goods totals, and a posted flag. It must
 * refuse or fail with nothing written, run inside the caller's transaction, and post only once
 * when two connections race. createRow and moveRow are checked for the totals they keep and the
 * ledger row they write. The helpers insert documents directly by SQL. footprint sums up
 * everything a posting writes, so two calls can be compared around a refused posting.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "platform/core/transaction.h"
#include "stock/core/stockposting.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <latch>

using namespace Stock;

namespace {

// Binds the values positionally in list order and returns the first column of the first row. It
// returns an invalid QVariant, with a warning, when the query fails or finds no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// An invalid result from scalar converts to 0, so a failed count reads as zero.
int count(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    return scalar(db, sql, binds).toInt();
}

// Every goods gets goods number 0101. qty is the starting goods total, which the tests keep at 0
// so the totals start equal to the stock rows.
qint64 addGoods(const QSqlDatabase &db, const QString &name, double qty = 0)
{
    return shop::insertGoods({{QStringLiteral("F_goodsno"), QStringLiteral("0101")}, {QStringLiteral("F_goodsname"), name},
                              {QStringLiteral("F_qty"), qty}},
                             db);
}

// One proofm line. Location, batch and expiry have defaults that most tests keep.
struct Line {
    Line(int i, qint64 g, double q, double p) : index(i), goods(g), qty(q), price(p) {}
    int index;
    qint64 goods;
    double qty;
    double price;
    QString location = QStringLiteral("前台");
    QString batch = QStringLiteral("B1");
    QString expiry = QStringLiteral("2027-06-30");
    // A null qint64 QVariant binds F_kcid as SQL NULL, so a line names no stock row unless a test
    // sets one.
    QVariant stockId = QVariant(QMetaType::fromType<qint64>());
    QString remark;
};

// A purchase document as the acceptance or return window saves it, audited unless told.
bool addDocument(const QSqlDatabase &db, const QString &no, int kind, qint64 supplier, const QList<Line> &lines,
                 int checkflag = 1)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_allmoney, F_operator, f_proofflag,"
                             " f_checkflag) VALUES (?, ?, '2024-05-01', '张三', ?, 'maker', ?, ?)"));
    // The header total is the sum of qty × price. For the acceptance test: 10 × 2.5 + 4 × 12 + 6 ×
    // 2.75 + 0 × 12 = 89.5, which reappears on the stock-in record.
    double total = 0;
    for (const Line &l : lines)
        total += l.qty * l.price;
    q.addBindValue(no);
    q.addBindValue(supplier);
    q.addBindValue(total);
    // kind becomes f_proofflag. The tests pass 1 for acceptance, −1 for return and 7 for the
    // price-correction document.
    q.addBindValue(kind);
    // checkflag 1 marks the document audited. Passing 0 makes postPurchaseDocument refuse it as
    // NotAudited.
    q.addBindValue(checkflag);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return false;
    }
    // The same query is prepared again for each line. A failing line returns false and leaves the
    // header and earlier lines inserted.
    for (const Line &l : lines) {
        q.prepare(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_remark,"
                                 " f_storeloc, f_goodsproofno, f_enddate, F_kcid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(no);
        q.addBindValue(l.index);
        q.addBindValue(l.goods);
        q.addBindValue(l.qty);
        q.addBindValue(l.price);
        q.addBindValue(l.qty * l.price);
        q.addBindValue(l.remark);
        q.addBindValue(l.location);
        q.addBindValue(l.batch);
        q.addBindValue(l.expiry);
        q.addBindValue(l.stockId);
        if (!q.exec()) {
            qWarning() << q.lastError().text();
            return false;
        }
    }
    return true;
}

// goods.F_qty must equal the sum of the goods' stock rows; returns the goods where it does not.
QStringList totalsOutOfStep(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // COALESCE makes a goods without stock rows count as 0. Only goods with bz = 3 are checked.
    q.exec(QStringLiteral("SELECT g.F_spid, g.F_qty, (SELECT COALESCE(sum(s.F_qty), 0) FROM singprof s WHERE s.F_spid = g.F_spid)"
                          " FROM goods g WHERE g.bz = 3"));
    QStringList bad;
    while (q.next()) {
        // The 1e-6 tolerance allows for floating sums of quantities such as 1.5.
        if (std::abs(q.value(1).toDouble() - q.value(2).toDouble()) > 1e-6)
            bad << QStringLiteral("goods %1: total %2, rows %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    return bad;
}

// QVERIFY2 returns from the enclosing function, so this is a macro used directly in each test and
// not a helper function. do/while lets it stand as one statement after an if.
#define VERIFY_TOTALS(db)                                                                          \
    do {                                                                                           \
        const QStringList bad = totalsOutOfStep(db);                                               \
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));                                      \
    } while (0)

// Everything a posting writes, to see that a refused or failed one left nothing.
QString footprint(const QSqlDatabase &db)
{
    // Row counts, quantity sums, the posted flags, the lines with a written-back stock row, and
    // the storein counter. A refused posting must change none of them, not even the counter.
    QStringList parts;
    for (const char *sql : {"SELECT count(*) FROM singprof", "SELECT count(*) FROM storeacnt",
                            "SELECT count(*) FROM storeproofs", "SELECT count(*) FROM storeproofm",
                            "SELECT COALESCE(sum(F_transflag), 0) FROM proofs", "SELECT count(*) FROM proofm WHERE F_kcid IS NOT NULL",
                            "SELECT COALESCE(sum(F_qty), 0) FROM goods", "SELECT COALESCE(sum(F_qty), 0) FROM singprof",
                            "SELECT f_curvalue FROM sysid WHERE f_proofname = 'storein'"})
        parts << scalar(db, QString::fromLatin1(sql)).toString();
    return parts.join(u'/');
}

} // namespace

class StockPostingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One acceptance document with two goods, a repeated goods and a zero-quantity line.
    void acceptanceCreatesStockRowsLedgerAndRecord()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"), 0);
        const qint64 b = addGoods(db, QStringLiteral("板蓝根"), 0);
        Line l1{1, a, 10, 2.5};
        l1.remark = QStringLiteral("第一批");
        Line l2{2, b, 4, 12};
        l2.location = QStringLiteral("合格品库");
        l2.batch = QStringLiteral("X9");
        l2.expiry = QStringLiteral("2026-01-31");
        Line l3{3, a, 6, 2.75}; // the same goods again: its price is the one kept
        Line l4{4, b, 0, 12};  // nothing to post, but part of the record
        // Supplier 7 goes to every stock row's and ledger row's F_ksid.
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {l1, l2, l3, l4}));

        StockService stock(db);
        const PostingResult r = stock.postPurchaseDocument(QStringLiteral(" JH0000001 "), QStringLiteral("admin"),
                                                           {{1, QStringLiteral("A-01")}, {3, QStringLiteral("A-02")}});
        QVERIFY2(r.ok(), qPrintable(r.reason));
        // On a fresh database the first stock-in number is RK0000001.
        QCOMPARE(r.stockInNumber, QStringLiteral("RK0000001"));

        // One stock row per line with a quantity, each written back into its line.
        QSqlQuery q(db);
        // The join through F_kcid lists only lines that got a stock row. 13 of the 14 columns are
        // compared, leaving out the row id.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT m.F_index, s.F_spid, s.F_storeloc, s.F_qty, s.F_price, s.F_money, s.F_goodsproofno, s.F_enddate,"
            " s.F_ksid, s.F_jrdate, s.F_hjh, s.F_proofno, s.F_remark, s.F_id FROM proofm m JOIN singprof s ON s.F_id = m.F_kcid"
            " WHERE m.f_proofno = 'JH0000001' ORDER BY m.F_index")));
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < 13; ++c)
                row << q.value(c).toString();
            rows << row;
        }
        // F_jrdate and the ledger date are the posting day, not the document's 2024-05-01.
        const QString today = StockService::today();
        // Money per row is qty × price: 10 × 2.5 = 25, 4 × 12 = 48, 6 × 2.75 = 16.5.
        const QList<QStringList> expected = {
            {"1", QString::number(a), "前台", "10", "2.5", "25", "B1", "2027-06-30", "7", today, "A-01", "JH0000001", "第一批"},
            {"2", QString::number(b), "合格品库", "4", "12", "48", "X9", "2026-01-31", "7", today, "", "JH0000001", ""},
            {"3", QString::number(a), "前台", "6", "2.75", "16.5", "B1", "2027-06-30", "7", today, "A-02", "JH0000001", ""},
        };
        QCOMPARE(rows, expected);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM singprof")), 3);
        // The zero-quantity line gets no stock row, and its F_kcid stays NULL.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM proofm WHERE F_index = 4 AND F_kcid IS NULL")), 1);

        // One receipt ledger row per stock row.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT a.f_proofno, a.F_spid, a.F_qty, a.F_money, a.F_ksid, a.f_goodsproofno, a.f_enddate, a.F_storeloc,"
            " a.F_iostyle, a.F_date FROM storeacnt a JOIN singprof s ON s.F_id = a.F_kcid ORDER BY a.F_kcid")));
        // Every receipt ledger row has kind 进货. Ordering by F_kcid follows the order in which the
        // rows were created.
        QStringList ledger;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < 10; ++c)
                row << q.value(c).toString();
            ledger << row.join(u'|');
        }
        QCOMPARE(ledger, QStringList({
                             QStringLiteral("JH0000001|%1|10|25|7|B1|2027-06-30|前台|进货|%2").arg(a).arg(today),
                             QStringLiteral("JH0000001|%1|4|48|7|X9|2026-01-31|合格品库|进货|%2").arg(b).arg(today),
                             QStringLiteral("JH0000001|%1|6|16.5|7|B1|2027-06-30|前台|进货|%2").arg(a).arg(today),
                         }));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeacnt")), 3);

        // Goods totals rise; the purchase price is the last line's.
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {a}).toDouble(), 16.0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_buyprice FROM goods WHERE F_spid = ?"), {a}).toDouble(), 2.75);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {b}).toDouble(), 4.0);
        VERIFY_TOTALS(db);

        // The stock-in record: the document under its own number, lines as they were before.
        QVERIFY(q.exec(QStringLiteral("SELECT F_proofno, F_ksid, F_staff, F_money, f_proofflag, f_linkproofno, f_date,"
                                      " f_operator FROM storeproofs")));
        QVERIFY(q.next());
        QStringList head;
        for (int c = 0; c < 8; ++c)
            head << q.value(c).toString();
        QCOMPARE(head, QStringList({"RK0000001", "7", "张三", "89.5", "1", "JH0000001", today, "admin"}));
        QVERIFY(!q.next());
        // All four lines are copied, the zero-quantity one too. None of them carries a stock row
        // id on an acceptance.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeproofm WHERE f_proofno = 'RK0000001'")), 4);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeproofm WHERE f_kcid IS NOT NULL")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeproofm WHERE f_index = 2 AND f_price = 12"
                                          " AND f_money = 48 AND f_storeloc = '合格品库' AND f_goodsproofno = 'X9'")), 1);
        // F_transflag becomes 1 once the document is posted.
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_transflag FROM proofs WHERE F_proofno = 'JH0000001'")).toInt(), 1);
    }

    void returnLowersTheRowsItNames()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        // Posting this acceptance creates one row of 10 and one of 20 for the same goods.
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {{1, a, 10, 2.5}, {2, a, 20, 2.5}}));
        StockService stock(db);
        QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).ok());
        // The return lines name rows by the ids the acceptance wrote back into its lines.
        const qint64 first = scalar(db, QStringLiteral("SELECT F_kcid FROM proofm WHERE F_index = 1")).toLongLong();
        const qint64 second = scalar(db, QStringLiteral("SELECT F_kcid FROM proofm WHERE F_index = 2")).toLongLong();

        // Two lines on the second row, one of them at price 0, one on the first row.
        Line r1{1, a, 3, 2.5};
        r1.stockId = second;
        Line r2{2, a, 2, 0};
        r2.stockId = second;
        Line r3{3, a, 1, 2.5};
        r3.stockId = first;
        // Kind −1 lowers the named rows. second goes 20 − 3 − 2 = 15, first goes 10 − 1 = 9, and
        // the goods total goes 30 − 6 = 24.
        QVERIFY(addDocument(db, QStringLiteral("JT0000001"), -1, 7, {r1, r2, r3}));
        const PostingResult r = stock.postPurchaseDocument(QStringLiteral("JT0000001"), QStringLiteral("admin"));
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(r.stockInNumber, QStringLiteral("RK0000002"));

        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {first}).toDouble(), 9.0);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {second}).toDouble(), 15.0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM singprof")), 2); // no row is created
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {a}).toDouble(), 24.0);
        // The buy price stays 2.5 even though r2 has price 0.
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_buyprice FROM goods WHERE F_spid = ?"), {a}).toDouble(), 2.5);
        // One ledger row per line, of kind 进退, including the two lines on the same row.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeacnt WHERE f_proofno = 'JT0000001' AND F_iostyle = '进退'")), 3);
        // The zero-price line's ledger row carries 2 × 0 = 0 money.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeacnt WHERE f_proofno = 'JT0000001' AND F_kcid = ?"
                                          " AND F_qty = 2 AND F_money = 0"), {second}), 1);
        // The return's record keeps the stock rows it names.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeproofm WHERE f_proofno = 'RK0000002' AND f_kcid IS NOT NULL")), 3);
        // The record copies the return's proof flag of −1.
        QCOMPARE(scalar(db, QStringLiteral("SELECT f_proofflag FROM storeproofs WHERE f_linkproofno = 'JT0000001'")).toInt(), -1);
        VERIFY_TOTALS(db);
    }

    // The document's kind, not a line's stock id, decides between creating and lowering a row.
    void kindDecidesWhatALineDoes()
    {
        // An acceptance line that happens to carry a stock id is still a receipt.
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {{1, a, 10, 2.5}}));
        StockService stock(db);
        QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).ok());
        const qint64 row = scalar(db, QStringLiteral("SELECT F_id FROM singprof")).toLongLong();
        Line l{1, a, 4, 3};
        l.stockId = row;
        QVERIFY(addDocument(db, QStringLiteral("JH0000002"), 1, 7, {l}));
        QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000002"), QStringLiteral("admin")).ok());
        // A second row is created, the named row keeps its 10, and the line's F_kcid is replaced
        // with the new row's id.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM singprof")), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {row}).toDouble(), 10.0);
        QVERIFY(scalar(db, QStringLiteral("SELECT F_kcid FROM proofm WHERE f_proofno = 'JH0000002'")).toLongLong() != row);
        // 10 + 4 = 14 across both rows.
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods")).toDouble(), 14.0);
        VERIFY_TOTALS(db);
    }

    // Each row names one document from the setup below. JH0000077 is never inserted.
    void refusedDocumentsLeaveEverything_data()
    {
        QTest::addColumn<QString>("proofNo");
        QTest::addColumn<int>("status");
        QTest::newRow("posted before") << QStringLiteral("JH0000009") << int(PostingResult::AlreadyPosted);
        QTest::newRow("not audited") << QStringLiteral("JH0000002") << int(PostingResult::NotAudited);
        QTest::newRow("price correction") << QStringLiteral("JB0000001") << int(PostingResult::NotPostable);
        QTest::newRow("no such document") << QStringLiteral("JH0000077") << int(PostingResult::NotFound);
    }
    // Setup gives one document of each refusable sort: one already posted, one unaudited
    // (checkflag 0) and one of kind 7. The footprint is taken after all of them exist.
    void refusedDocumentsLeaveEverything()
    {
        QFETCH(QString, proofNo);
        QFETCH(int, status);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        QVERIFY(addDocument(db, QStringLiteral("JH0000009"), 1, 7, {{1, a, 10, 2.5}}));
        StockService stock(db);
        QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000009"), QStringLiteral("admin")).ok());
        QVERIFY(addDocument(db, QStringLiteral("JH0000002"), 1, 7, {{1, a, 5, 2.5}}, 0));
        QVERIFY(addDocument(db, QStringLiteral("JB0000001"), 7, 7, {{1, a, 10, 0.2}}));
        const QString before = footprint(db);

        const PostingResult r = stock.postPurchaseDocument(proofNo, QStringLiteral("admin"));
        QCOMPARE(int(r.status), status);
        QVERIFY(!r.ok());
        // A refusal must come with a reason and no stock-in number.
        QVERIFY(!r.reason.isEmpty());
        QVERIFY(r.stockInNumber.isEmpty());
        QCOMPARE(footprint(db), before);
    }

    // Each case breaks a later line of an otherwise postable document, or the number counter.
    void failureInTheMiddleLeavesNothing_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("receipt of unknown goods") << QStringLiteral("unknown goods");
        QTest::newRow("return of a missing stock row") << QStringLiteral("missing row");
        QTest::newRow("return of another goods' row") << QStringLiteral("other goods");
        QTest::newRow("return line without stock id") << QStringLiteral("no stock id");
        QTest::newRow("stock-in counter exhausted") << QStringLiteral("counter");
    }
    void failureInTheMiddleLeavesNothing()
    {
        QFETCH(QString, breakage);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        const qint64 b = addGoods(db, QStringLiteral("板蓝根"));
        // Posting this document first gives rows for a and b. rowA is the target for the return
        // cases.
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {{1, a, 10, 2.5}, {2, b, 10, 1}}));
        StockService stock(db);
        QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).ok());
        const qint64 rowA = scalar(db, QStringLiteral("SELECT F_kcid FROM proofm WHERE F_index = 1")).toLongLong();

        // The broken line comes after a good one, so the good one has been written when it fails.
        QString no;
        if (breakage == u"unknown goods") {
            no = QStringLiteral("JH0000002");
            // Goods 999999 is never added.
            QVERIFY(addDocument(db, no, 1, 7, {{1, a, 3, 2.5}, {2, 999999, 3, 1}}));
        } else if (breakage == u"counter") {
            no = QStringLiteral("JH0000002");
            QVERIFY(addDocument(db, no, 1, 7, {{1, a, 3, 2.5}}));
            // Sets the storein counter to the value this case treats as exhausted, so the failure
            // comes after the line writes.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE sysid SET f_curvalue = 10000000 WHERE f_proofname = 'storein'")));
        } else {
            no = QStringLiteral("JT0000001");
            Line good{1, a, 2, 2.5};
            good.stockId = rowA;
            Line bad{2, a, 1, 2.5};
            // missing row names an id that no row has. other goods names a's row on a line for b.
            // no stock id leaves the line's F_kcid NULL.
            if (breakage == u"missing row")
                bad.stockId = rowA + 1000;
            else if (breakage == u"other goods")
                bad.stockId = rowA; // the line says goods b, the row holds a
            if (breakage == u"other goods")
                bad.goods = b;
            QVERIFY(addDocument(db, no, -1, 7, {good, bad}));
        }
        // The footprint is taken after the document is inserted, so only the posting's own writes
        // are compared.
        const QString before = footprint(db);
        const PostingResult r = stock.postPurchaseDocument(no, QStringLiteral("admin"));
        // These are failures and not refusals. The good line's row, ledger row and counter step
        // must all be undone.
        QCOMPARE(int(r.status), int(PostingResult::Failed));
        QVERIFY(!r.reason.isEmpty());
        QCOMPARE(footprint(db), before);
        VERIFY_TOTALS(db);
    }

    // The document is inserted unaudited, and each block audits it inside its own Transaction.
    void postingIsPartOfTheCallersTransaction()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {{1, a, 10, 2.5}}, 0));
        const QString before = footprint(db);
        StockService stock(db);

        // The audit's own step and the posting go together: dropped together...
        {
            // The Transaction goes out of scope without a commit. The audit update and the posting
            // are both undone, as the unchanged footprint and f_checkflag of 0 show.
            Transaction audit(db);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE proofs SET f_checkflag = 1")));
            QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).ok());
        }
        QCOMPARE(footprint(db), before);
        // footprint does not include f_checkflag, so the dropped audit step is checked here.
        QCOMPARE(scalar(db, QStringLiteral("SELECT f_checkflag FROM proofs")).toInt(), 0);

        // ...a refused posting makes the audit fail as a whole...
        {
            Transaction audit(db);
            // Only f_checkman is set, so the posting refuses with NotAudited. That refusal makes
            // the caller's commit fail, and f_checkman reverts.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE proofs SET f_checkman = 'x'")));
            QCOMPARE(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).status,
                     PostingResult::NotAudited);
            QVERIFY(!audit.commit());
        }
        QVERIFY(scalar(db, QStringLiteral("SELECT f_checkman FROM proofs")).toString().isEmpty());

        // ...and kept together.
        {
            // With the flag set inside the transaction, the posting sees the document as audited,
            // and the commit keeps both.
            Transaction audit(db);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE proofs SET f_checkflag = 1")));
            QVERIFY(stock.postPurchaseDocument(QStringLiteral("JH0000001"), QStringLiteral("admin")).ok());
            QVERIFY(audit.commit());
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM singprof")), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_transflag FROM proofs")).toInt(), 1);
        VERIFY_TOTALS(db);
    }

    // Two threads, each with its own connection, post the same document at once. Exactly one must
    // post, and the other must get AlreadyPosted, not a failure or a second set of rows.
    void twoWorkstationsPostingAtOncePostOnce()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        const qint64 b = addGoods(db, QStringLiteral("板蓝根"));
        QVERIFY(addDocument(db, QStringLiteral("JH0000001"), 1, 7, {{1, a, 10, 2.5}, {2, b, 5, 1}}));

        // The latch holds both threads until each has its connection, so the postings start
        // together.
        std::latch ready(2);
        PostingResult results[2];
        QString errors[2];
        auto workstation = [&](int i) {
            const QString conn = QStringLiteral("workstation%1").arg(i);
            // A thread that cannot open its connection still counts the latch down, so the other
            // thread does not wait for ever.
            if (!tdb.openAnother(conn, &errors[i])) {
                ready.count_down();
                return;
            }
            {
                QSqlDatabase own = QSqlDatabase::database(conn);
                ready.arrive_and_wait();
                {
                    Transaction tx(own);
                    results[i] = StockService(own).postPurchaseDocument(QStringLiteral("JH0000001"),
                                                                        QStringLiteral("user%1").arg(i));
                    // Hold the transaction open a moment, so the other one meets it.
                    QThread::msleep(200);
                    // Only a successful posting is committed. A refused one rolls back when tx
                    // leaves its scope.
                    if (results[i].ok() && !tx.commit())
                        errors[i] = tx.error();
                }
                own.close();
            }
            QSqlDatabase::removeDatabase(conn);
        };
        QThread *t0 = QThread::create(workstation, 0);
        QThread *t1 = QThread::create(workstation, 1);
        t0->start();
        t1->start();
        QVERIFY(t0->wait(60000));
        QVERIFY(t1->wait(60000));
        delete t0;
        delete t1;
        // Holds connection errors and commit errors from either thread.
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));

        const int posted = int(results[0].ok()) + int(results[1].ok());
        QCOMPARE(posted, 1);
        const PostingResult &other = results[0].ok() ? results[1] : results[0];
        QCOMPARE(int(other.status), int(PostingResult::AlreadyPosted));
        // The document's two lines give two rows, two ledger rows and one record, written once.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM singprof")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeacnt")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM storeproofs")), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {a}).toDouble(), 10.0);
        VERIFY_TOTALS(db);
    }

    // The movements of the counter, stocktaking, transfers and splits.
    void movementsKeepTotalsAndLedger_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("ledgerQty");
        QTest::addColumn<bool>("keepsGoodsTotal");
        // The ledger sign is the opposite of the row change for sales, returns, transfers and
        // splits: a −3 sale writes +3. Stocktaking writes the change itself, −1.5. Only the
        // transfer keeps the goods total.
        QTest::newRow("sale") << Kind::Retail << -3.0 << 3.0 << false;
        QTest::newRow("counter return") << Kind::Retail << 2.0 << -2.0 << false;
        QTest::newRow("stocktaking shortfall") << Kind::Stocktaking << -1.5 << -1.5 << false;
        QTest::newRow("transfer out") << Kind::Transfer << -4.0 << 4.0 << true;
        QTest::newRow("split source") << Kind::SplitSource << -1.0 << 1.0 << false;
    }
    // createRow first makes a 10-unit row with its receipt. moveRow then applies delta and writes
    // the given ledger row.
    void movementsKeepTotalsAndLedger()
    {
        QFETCH(QString, kind);
        QFETCH(double, delta);
        QFETCH(double, ledgerQty);
        QFETCH(bool, keepsGoodsTotal);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        StockService stock(db);
        NewStockRow row;
        row.goodsId = a;
        row.location = QStringLiteral("前台");
        row.qty = 10;
        row.price = 2.5;
        row.money = 25;
        row.batchNo = QStringLiteral("B7");
        row.expiry = QStringLiteral("2027-01-01");
        row.supplierId = 7;
        row.entryDate = QStringLiteral("2024-05-01");
        row.proofNo = QStringLiteral("JH0000001");
        LedgerRow receipt;
        receipt.proofNo = row.proofNo;
        receipt.kind = Kind::Receipt;
        receipt.qty = 10;
        receipt.money = 25;
        receipt.date = row.entryDate;
        const StockResult created = stock.createRow(row, receipt);
        QVERIFY2(created, qPrintable(created.reason));
        VERIFY_TOTALS(db);

        LedgerRow ledger;
        ledger.proofNo = QStringLiteral("LS0000001");
        ledger.kind = kind;
        ledger.qty = ledgerQty;
        ledger.money = 9;
        ledger.date = QStringLiteral("2024-05-02");
        // Keep leaves the goods total at 10 while the row changes.
        const GoodsTotal total = keepsGoodsTotal ? GoodsTotal::Keep : GoodsTotal::Adjust;
        const StockResult moved = stock.moveRow(created.stockId, delta, ledger, total);
        QVERIFY2(moved, qPrintable(moved.reason));
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM singprof")).toDouble(), 10 + delta);
        QCOMPARE(scalar(db, QStringLiteral("SELECT F_qty FROM goods")).toDouble(), keepsGoodsTotal ? 10.0 : 10 + delta);
        // With Keep the goods total no longer equals the row sum (10 against 6 for a transfer), so
        // the totals check applies only to Adjust.
        if (!keepsGoodsTotal)
            VERIFY_TOTALS(db);
        // The ledger row takes what it was not given from the stock row.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT f_proofno, F_spid, F_qty, F_money, F_ksid, f_goodsproofno, f_enddate, F_kcid,"
                                      " F_storeloc, F_iostyle, F_date FROM storeacnt WHERE f_proofno = 'LS0000001'")));
        QVERIFY(q.next());
        QStringList got;
        for (int c = 0; c < 11; ++c)
            got << q.value(c).toString();
        // Goods, supplier 7, batch B7, expiry, row id and location come from the stock row.
        // Quantity, the money of 9, kind and date come from the ledger row.
        QCOMPARE(got, QStringList({"LS0000001", QString::number(a), QString::number(ledgerQty), "9", "7", "B7", "2027-01-01",
                                   QString::number(created.stockId), "前台", kind, "2024-05-02"}));
    }

    // Only goodsId and qty are set on the row, and a StockResult converts to false when refused.
    void movementOfTheWrongGoodsIsRefused()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlDatabase db = tdb.db();
        const qint64 a = addGoods(db, QStringLiteral("阿莫西林"));
        const qint64 b = addGoods(db, QStringLiteral("板蓝根"));
        StockService stock(db);
        NewStockRow row;
        row.goodsId = a;
        row.qty = 5;
        LedgerRow receipt;
        receipt.kind = Kind::Receipt;
        receipt.qty = 5;
        const StockResult created = stock.createRow(row, receipt);
        QVERIFY(created);
        const QString before = footprint(db);

        LedgerRow sale;
        sale.kind = Kind::Retail;
        sale.qty = 1;
        sale.goodsId = b;
        // The sale names goods b against a row of goods a. The second move names a row id that
        // does not exist.
        QVERIFY(!stock.moveRow(created.stockId, -1, sale));
        QVERIFY(!stock.moveRow(created.stockId + 50, -1, LedgerRow{}));
        // A stock row of goods that do not exist is not created either.
        row.goodsId = 424242;
        // Goods 424242 is never added.
        QVERIFY(!stock.createRow(row, receipt));
        // None of the three refusals may leave a trace, and the earlier row and totals stay as
        // created.
        QCOMPARE(footprint(db), before);
        VERIFY_TOTALS(db);
    }
};

#include "stockposting_test.moc"
PHARMA_TEST(StockPostingTest, BothEngines)
