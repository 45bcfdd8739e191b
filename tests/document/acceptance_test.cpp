/*
 * Exercises the acceptance document from its row checks to its audit. lineFindings and headProblem
 * decide what a save refuses or asks about, DocumentStore writes the head and lines, and
 * SupplierBooks adds each booking to a supplier's running totals. The audit books the supplier,
 * marks an imported plan and, depending on Session's checkInOutMode, posts the lines to stock.
 * Every test starts on a fresh TestDatabase holding one goods and one supplier, with the session
 * user admin and mode "0", and cleanup drops it. Two tests run bookings and audits from two
 * connections at once, and one breaks the posting to show the whole audit is undone.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "workstations.h"

#include "app/core/session.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "stock/core/supplierbooks.h"

#include <QSqlQuery>
#include <QTest>

using namespace docfixture;
using namespace Acceptance;

namespace {

// Builds one acceptance line with a cell for every column of kind(); the cells not set here, the
// goods name among them, stay empty. The default expiry lies well past the fixed test date of
// 2026-12-01, so it raises no near-expiry finding, and the default area A区 keeps the area check
// quiet.
DocumentLine line(int index, qint64 goods, const QString &qty, const QString &price, const QString &amount,
                  const QString &location = QStringLiteral("A区"), const QString &expiry = QStringLiteral("2028-06-30"))
{
    // A list of columnCount empty strings, so every column index assigned below is in range.
    QStringList cells(QList<QString>(kind().columnCount()));
    cells[GoodsId] = QString::number(goods);
    cells[Location] = location;
    cells[Batch] = QStringLiteral("B2406");
    cells[Expiry] = expiry;
    cells[Qty] = qty;
    cells[Price] = price;
    cells[Amount] = amount;
    cells[Quality] = QStringLiteral("未见异常");
    cells[Conclusion] = QStringLiteral("合格");
    return DocumentLine{index, cells};
}

// Money is given in fen: 12345 books 123.45, as booksByKind reads back from ClientAcnt.
SupplierBooks::Entry entry(SupplierBooks::Kind kind, qint64 supplier, qint64 fen, const QString &no = QStringLiteral("JH0000001"))
{
    SupplierBooks::Entry e;
    e.kind = kind;
    e.supplierId = supplier;
    e.number = no;
    e.moneyFen = fen;
    e.buyer = QStringLiteral("张采购");
    e.date = QStringLiteral("2026-12-01");
    return e;
}

// Reads one total of the supplier's clientinfo row as a double, counters included; the column name
// goes into the statement text and only the supplier id is bound.
double money(const QString &column, qint64 supplier)
{
    return scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM clientinfo WHERE F_ksid = ?"), {supplier}).toDouble();
}

// Also reads plain integer columns such as F_buytimes or F_bz, not only counts.
int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }

} // namespace

// The acceptance's save checks, the supplier books and what its audit writes.
class AcceptanceTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Set by init for every test from the rows it adds.
    qint64 mGoods = 0, mSupplier = 0;

    // The plan number goes into the head's extra columns under PlanColumn; auditPostsOrWaits uses
    // it to have the audit mark that plan in buyjhsps.
    DocumentHead head(qint64 totalFen, const QString &plan = QString())
    {
        DocumentHead h;
        h.date = QStringLiteral("2026-12-01");
        h.staff = QStringLiteral("张采购");
        h.partnerId = mSupplier;
        h.operatorName = QStringLiteral("admin");
        h.totalFen = totalFen;
        h.extra.insert(PlanColumn, plan);
        return h;
    }

    // Saves two lines with the indexes 1 and 3, leaving a gap: 10 x 5 = 50 and 5 x 2.5 = 12.5 in
    // area B区, so the head total is 6250 fen, 62.50. On failure the reason is only logged and the
    // returned number is empty, so the caller's checks fail instead.
    QString saveOne(DocumentStore &store, const QString &plan = QString())
    {
        const DocResult r = store.save(head(5000 + 1250, plan),
                                       {line(1, mGoods, QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")),
                                        line(3, mGoods, QStringLiteral("5"), QStringLiteral("2.5"), QStringLiteral("12.5"),
                                             QStringLiteral("B区"))});
        if (!r)
            qWarning("%s", qPrintable(r.reason));
        return r.number;
    }

private slots:
    // Mode "0" makes the audit post at once; auditPostsOrWaits overrides it per row.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 5, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("0");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Findings are reported on row 2, with column 8 for the expiry and 6 for the area. Against
    // 2026-12-01, "+30" becomes 2026-12-31 and is asked about, exactly 90 days ahead is not, and a
    // date already past is asked about too; a malformed date or an empty area is refused.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("expiry2");   // row 2's expiry, days from today as "+N"/"-N" or a text
        QTest::addColumn<QString>("location2");
        QTest::addColumn<QString>("expected");  // "" none, else type:row:col:text
        QTest::newRow("malformed date") << "2025-13-45" << "A区" << "R:2:8:2行日期格式错误";
        QTest::newRow("30 days ahead") << "+30" << "A区" << "A:2:8:2行为近效期商品，要保存吗?";
        QTest::newRow("exactly 90 days") << "+90" << "A区" << "";
        QTest::newRow("200 days past") << "-200" << "A区" << "A:2:8:2行为近效期商品，要保存吗?";
        QTest::newRow("empty area") << "+400" << "" << "R:2:6:2库区不能为空";
    }
    void saveChecks()
    {
        QFETCH(QString, expiry2);
        QFETCH(QString, location2);
        QFETCH(QString, expected);
        // A fixed date keeps the expiry cases independent of the day the test runs.
        const QDate today(2026, 12, 1);
        QString expiry = expiry2;
        // QString::toInt takes the leading sign, so "+30" adds 30 days and "-200" subtracts 200.
        if (expiry.startsWith(u'+') || expiry.startsWith(u'-'))
            expiry = today.addDays(expiry.toInt()).toString(QStringLiteral("yyyy-MM-dd"));
        DocumentLines lines(kind());
        // Row 1 comes from a full line but gets its goods name below, since line() leaves the name
        // empty; with the name it passes every check, so the expected string never holds a row-1
        // finding.
        lines.setLines({line(1, mGoods, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("5"))});
        // Makes rows 2 and 3 exist before setText writes into them.
        lines.ensureRows(3);
        lines.setText(1, Name, QStringLiteral("阿莫西林胶囊"));
        lines.setText(2, GoodsId, QString::number(mGoods));
        lines.setText(2, Name, QStringLiteral("阿莫西林胶囊"));
        lines.setText(2, Expiry, expiry);
        lines.setText(2, Location, location2);
        // A row without a goods name is no line: its empty cells are not checked.
        lines.setText(3, Expiry, QStringLiteral("garbage"));
        // 90 is the near-expiry horizon in days, counted from today.
        const QList<Finding> found = lineFindings(lines, today, 90);
        QStringList got;
        for (const Finding &f : found)
            got << QStringLiteral("%1:%2:%3:%4").arg(f.type == Finding::Ask ? QStringLiteral("A") : QStringLiteral("R")).arg(f.row).arg(f.col).arg(f.text);
        // Each finding is written as type:row:col:text and joined with '|', so an empty
        // expectation means no finding at all.
        QCOMPARE(got.join(u'|'), expected);
    }

    // Both a missing supplier, partnerId set to a null QVariant, and a buyer of only spaces give
    // the same refusal, so the buyer is judged after trimming.
    void headNeedsBuyerAndLookedUpSupplier()
    {
        DocumentHead h = head(0);
        QVERIFY(headProblem(h).isEmpty());
        h.partnerId = QVariant();
        QCOMPARE(headProblem(h), QStringLiteral("采购员或供应商不能为空"));
        h = head(0);
        h.staff = QStringLiteral("  ");
        QCOMPARE(headProblem(h), QStringLiteral("采购员或供应商不能为空"));
    }

    // Reads the stored lines back in index order: the gap between 1 and 3 is kept, the quality and
    // conclusion cells land in f_clast and f_dlast, and no stock link F_kcid is set before the
    // audit.
    void savedLines()
    {
        DocumentStore store(kind());
        const QString no = saveOne(store);
        QVERIFY(no.startsWith(QStringLiteral("JH")));
        QSqlQuery q = run(QStringLiteral("SELECT F_index, f_clast, f_dlast, F_kcid, f_storeloc FROM proofm WHERE f_proofno = ? "
                                         "ORDER BY F_index"), {no});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("未见异常"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("合格"));
        QVERIFY(q.value(3).isNull());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(4).toString(), QStringLiteral("B区"));
        // The 6250 fen of the head are stored as 62.5.
        QCOMPARE(scalar(QStringLiteral("SELECT F_allmoney FROM proofs WHERE F_proofno = ?"), {no}).toDouble(), 62.5);
        QCOMPARE(scalar(QStringLiteral("SELECT f_proofflag FROM proofs WHERE F_proofno = ?"), {no}).toInt(), 1);
    }

    // kindValue is the SupplierBooks::Kind and also the F_Flag written. Each row lists the
    // clientinfo columns the kind raises; after two bookings of 123.45 and 100.00 a money column
    // holds 223.45 and a counter 2, and every other column stays 0.
    void booksByKind_data()
    {
        QTest::addColumn<int>("kindValue");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("columns"); // columns holding two bookings; counters hold 2
        QTest::newRow("acceptance") << 1 << "1" << "进货" << QStringList{"F_buytimes", "F_BuyMoney", "F_BuyOweMoney"};
        QTest::newRow("return") << -1 << "-1" << "退货" << QStringList{"F_buybacktimes", "F_BuybackMoney"};
        QTest::newRow("correction") << 7 << "7" << "进货订价" << QStringList{"F_BuyMoney", "F_BuyOweMoney"};
        QTest::newRow("settlement") << 9 << "9" << "结算" << QStringList{"F_BuyPAYMoney"};
    }
    void booksByKind()
    {
        QFETCH(int, kindValue);
        QFETCH(QString, flag);
        QFETCH(QString, remark);
        QFETCH(QStringList, columns);
        const auto k = SupplierBooks::Kind(kindValue);
        // The supplier has no totals row yet, so the first booking has to create it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM clientinfo")), 0);
        QVERIFY(SupplierBooks::book(QSqlDatabase::database(), entry(k, mSupplier, 12345)).ok);
        // Whatever the kind, the ledger row is an 应付款 entry with style number 102 and carries the
        // entry's date, number, staff and amount.
        QSqlQuery q = run(QStringLiteral("SELECT F_ksid, F_Date, F_ProofNo, F_Money, F_AcntStyle, F_AcntStyleNo, F_Flag, "
                                         "F_Staff, F_Remark FROM ClientAcnt"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), mSupplier);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-12-01"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("JH0000001"));
        QCOMPARE(q.value(3).toDouble(), 123.45);
        QCOMPARE(q.value(4).toString(), QStringLiteral("应付款"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("102"));
        QCOMPARE(q.value(6).toString(), flag);
        QCOMPARE(q.value(7).toString(), QStringLiteral("张采购"));
        QCOMPARE(q.value(8).toString(), remark);
        QVERIFY(SupplierBooks::book(QSqlDatabase::database(), entry(k, mSupplier, 10000, QStringLiteral("JH0000002"))).ok);
        const QStringList all{"F_buytimes", "F_BuyMoney", "F_BuyOweMoney", "F_buybacktimes", "F_BuybackMoney", "F_BuyPAYMoney"};
        for (const QString &c : all) {
            // Columns ending in "times" are counters; the rest are money, compared within 1e-9.
            const double expected = !columns.contains(c) ? 0 : c.endsWith(QLatin1String("times")) ? 2 : 223.45;
            QVERIFY2(qAbs(money(c, mSupplier) - expected) < 1e-9, qPrintable(c));
        }
        // A negative correction lowers what is owed.
        if (k == SupplierBooks::Kind::PriceCorrection) {
            // -200 fen takes 2.00 off: 223.45 - 2.00 = 221.45.
            QVERIFY(SupplierBooks::book(QSqlDatabase::database(), entry(k, mSupplier, -200)).ok);
            QCOMPARE(money(QStringLiteral("F_BuyMoney"), mSupplier), 221.45);
        }
    }

    // Two first audits of one supplier at once: one totals row holding both.
    void firstBookingsAtOnce()
    {
        // onWorkstations runs the lambda once per connection, n telling them apart; booking 1 adds
        // 123.45 and booking 2 adds 100.00. A failed booking only logs, and the totals below catch
        // it: one clientinfo row, two bookings counted, 223.45 owed and two ledger rows.
        const QStringList errors = onWorkstations(*mDb, 2, [this](int n, QSqlDatabase db) {
            if (!SupplierBooks::book(db, entry(SupplierBooks::Kind::Acceptance, mSupplier, n == 1 ? 12345 : 10000)).ok)
                qWarning("booking %d failed", n);
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM clientinfo")), 1);
        QCOMPARE(count(QStringLiteral("SELECT F_buytimes FROM clientinfo")), 2);
        QCOMPARE(money(QStringLiteral("F_BuyMoney"), mSupplier), 223.45);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 2);
    }

    // The audit books the supplier, marks the imported plan and posts the lines when the
    // stock-in audit is off; with it on the document waits unposted.
    void auditPostsOrWaits_data()
    {
        // "0" posts during the audit, "1" leaves the posting to a separate stock-in audit.
        QTest::addColumn<QString>("mode");
        QTest::newRow("posts at once") << "0";
        QTest::newRow("stock-in audit") << "1";
    }
    void auditPostsOrWaits()
    {
        QFETCH(QString, mode);
        Session::current().checkInOutMode = mode;
        // The imported plan row exists with f_checkflag 1; after the audit its F_bz is expected to
        // read 1.
        exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_checkflag) VALUES ('GJ0000001', 1)"));
        DocumentStore store(kind());
        const QString no = saveOne(store, QStringLiteral("GJ0000001"));
        QVERIFY(store.audit(no, QStringLiteral("admin"), QStringLiteral("2026-12-02")).ok());
        QCOMPARE(count(QStringLiteral("SELECT F_bz FROM buyjhsps")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt WHERE F_ProofNo = ? AND F_Flag = '1'"), {no}), 1);
        // Booking happens in both modes: 62.50 owed either way.
        QCOMPARE(money(QStringLiteral("F_BuyMoney"), mSupplier), 62.5);
        // Only posting writes stock: F_transflag 1, one singprof and one 进货 storeacnt row per
        // line, and the goods' F_qty going from 0 to 10 + 5 = 15, since both lines carry the same
        // goods.
        const bool posts = mode == QLatin1String("0");
        QCOMPARE(count(QStringLiteral("SELECT F_transflag FROM proofs WHERE F_proofno = ?"), {no}), posts ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), posts ? 2 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '进货'")), posts ? 2 : 0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), posts ? 15.0 : 0.0);
        if (posts) {
            // Each posted line points through F_kcid at the singprof row that took its quantity
            // and tax price.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM proofm m JOIN singprof s ON s.F_id = m.F_kcid "
                                          "WHERE m.f_proofno = ? AND s.F_qty = m.F_qty AND s.F_price = m.F_taxprice"), {no}), 2);
        }
    }

    // Two workstations auditing one acceptance: one stamp, one booking, one posting.
    void auditedOnceFromTwoWorkstations()
    {
        // Each workstation gets its own DocumentStore on its connection; the result of each audit
        // is not checked, only that the audit's effects exist once.
        DocumentStore store(kind());
        const QString no = saveOne(store);
        QStringList outcomes;
        const QStringList errors = onWorkstations(*mDb, 2, [&](int, QSqlDatabase db) {
            DocumentStore s(kind(), db);
            const DocResult r = s.audit(no, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
            Q_UNUSED(r);
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 1);
        QCOMPARE(count(QStringLiteral("SELECT F_buytimes FROM clientinfo")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeproofs")), 1);
    }

    // A posting that fails takes the stamp and the booking with it.
    void failedPostingLeavesNothing()
    {
        DocumentStore store(kind());
        // Saved with plan GJ0000009; the plan row is inserted afterwards, before the audit marks
        // it.
        const QString no = saveOne(store, QStringLiteral("GJ0000009"));
        exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_checkflag) VALUES ('GJ0000009', 1)"));
        // Without storeproofm the posting cannot write, so the audit fails in that step.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE storeproofm")));
        const DocResult r = store.audit(no, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        // Everything the audit wrote goes back: no check flag, no ledger or totals row, the plan
        // mark still 0 and no stock rows.
        QCOMPARE(r.status, DocStatus::Failed);
        QCOMPARE(count(QStringLiteral("SELECT f_checkflag FROM proofs WHERE F_proofno = ?"), {no}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM clientinfo")), 0);
        QCOMPARE(count(QStringLiteral("SELECT F_bz FROM buyjhsps")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), 0);
    }
};

#include "acceptance_test.moc"

PHARMA_TEST(AcceptanceTest, BothEngines)
