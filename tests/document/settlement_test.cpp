/*
 * Tests settlements by amount, and one consignment settlement, against a database that init seeds
 * for each test. The seed is three posted lines of one supplier, two acceptances and a return,
 * adding up to 120 owed. Tests pick the supplier's open lines through OpenLines::find, fill them
 * in through the kind's fillLine hook, set settled and written-off amounts per row, then save and
 * audit through DocumentStore. Assertions read the open-money columns of proofm, then payproofs
 * and payproofm, ClientAcnt and clientinfo, and they re-run the pick to see what stays open. Two
 * tests audit from two connections at once to check that each line and each settlement is booked
 * only once.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "workstations.h"

#include "app/core/session.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/settlement.h"
#include "stock/core/openlines.h"
#include "stock/core/supplierpanes.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>

using namespace docfixture;
using namespace SettlementByAmount;

namespace {

// Runs the pick's prepared text with its positional binds and returns each row as a map keyed by
// column name. A failing query aborts the run, so it cannot pass for an empty pick.
QList<QVariantMap> offered(const PickQuery &pick)
{
    QList<QVariantMap> rows;
    QSqlQuery q;
    q.prepare(pick.text);
    for (const QVariant &v : pick.values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("pick: %s", qPrintable(pick.text));
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

// Reads the first column of the first row as a double, for money columns.
double figure(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toDouble(); }

} // namespace

// Settlements by amount: which lines are open, what a save keeps and refuses, what an audit
// writes into the purchase lines and the supplier's books.
class SettlementTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids that init sets for every test: the goods item, the supplier whose lines are settled, and
    // a second supplier.
    qint64 mGoods = 0, mSupplier = 0, mOther = 0;

    // One line of `qty` at `price` in purchase document `no` of kind `flag`.
    void addLine(const QString &no, int flag, double qty, double price, int posted = 1, qint64 supplier = 0,
                 const QString &date = QStringLiteral("2026-11-01"))
    {
        // Writes an audited header (checkflag 1) with the given flag and posted state, then one
        // line at index 1 whose amount is qty × price and whose stock row id is 7. That id is the
        // one consignmentAudit gives its stock row.
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES (?, ?, ?, ?, 1, ?)"),
             {no, supplier ? supplier : mSupplier, date, flag, posted});
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                            "f_goodsproofno, f_enddate, f_storeloc) VALUES (?, 1, ?, ?, ?, ?, 7, 'B1', '2028-06-30', 'A区')"),
             {no, mGoods, qty, price, qty * price});
    }

    DocumentHead head()
    {
        DocumentHead h;
        h.date = QStringLiteral("2026-12-01");
        h.staff = QStringLiteral("张采购");
        h.partnerId = mSupplier;
        h.operatorName = QStringLiteral("admin");
        // Settlement by amount uses f_jsfs 1; consignmentAudit overrides it with 2.
        h.extra.insert(QStringLiteral("f_jsfs"), 1);
        return h;
    }

    // The supplier's open lines picked into rows 1.., one by one: JH0000001, JT0000001 and
    // JH0000002 in this order (as far as they are offered), then any others as listed.
    void pickAll(DocumentLines &lines, const QString &text = QString())
    {
        // The supplier's open lines, optionally filtered by `text`.
        const OpenLines::Answer a = OpenLines::find(QString::number(mSupplier), text);
        QVERIFY(a.status.ok);
        QList<QVariantMap> rows = offered(a.pick);
        const QStringList order{QStringLiteral("JH0000001"), QStringLiteral("JT0000001"), QStringLiteral("JH0000002")};
        // Sorts by position in `order`. Numbers not in the list all rank after the three and keep
        // the pick's relative order, so row numbers stay fixed whatever order the pick returns.
        std::stable_sort(rows.begin(), rows.end(), [&](const QVariantMap &x, const QVariantMap &y) {
            auto rank = [&](const QVariantMap &r) {
                const qsizetype i = order.indexOf(r.value(QStringLiteral("单号")).toString());
                return i < 0 ? order.size() : i;
            };
            return rank(x) < rank(y);
        });
        // Rows are created first so that fillLine can write rows 1 to n.
        lines.ensureRows(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            kind().hooks.fillLine(lines, i + 1, rows[i], QSqlDatabase::database());
    }

    // Saves the lines with the given amounts per row and audits the settlement.
    DocResult settle(const QList<std::pair<QString, QString>> &amounts, bool audit = true, QString *number = nullptr)
    {
        // Each pair is (Settled, WrittenOff) for rows 1, 2 and so on in pickAll's order. Rows past
        // the list keep only what the pick filled in.
        DocumentLines lines(kind());
        pickAll(lines);
        for (int i = 0; i < amounts.size(); ++i) {
            lines.setText(i + 1, Settled, amounts[i].first);
            lines.setText(i + 1, WrittenOff, amounts[i].second);
        }
        DocumentHead h = head();
        h.totalFen = lines.totalFen();
        DocumentStore store(kind());
        const DocResult saved = store.save(h, lines.keptLines());
        if (number)
            *number = saved.number;
        // `number` is already set, so a test can audit later with audit=false; a failed save is
        // returned without an audit.
        if (!saved || !audit)
            return saved;
        return store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 10, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        mOther = addClient(QStringLiteral("北京医药"), QStringLiteral("bjyy"));
        // Bought 150, returned 30, nothing paid: 120 owed.
        addLine(QStringLiteral("JH0000001"), 1, 10, 10);
        // Flag -1: a return of 3 at 10.
        addLine(QStringLiteral("JT0000001"), -1, 3, 10);
        addLine(QStringLiteral("JH0000002"), 1, 5, 10);
        // Bought 150 minus returned 30 is the 120 that the supplier pane reports as owed.
        exec(QStringLiteral("INSERT INTO clientinfo (F_ksid, F_BuyMoney, F_BuybackMoney) VALUES (?, 150, 30)"), {mSupplier});
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The whole round: picks, the stored lines, the audit's effects, and nothing open after it.
    void settleEverythingOwed()
    {
        // The pane's owed figure before any settlement: 150 - 30 = 120.
        QCOMPARE(SupplierPanes::of(QString::number(mSupplier)).owed, QStringLiteral("120"));
        DocumentLines lines(kind());
        pickAll(lines);
        // The return comes in as row 2 with a negative quantity and payable: -3 and -30.
        QCOMPARE(lines.text(2, Source), QStringLiteral("JT0000001"));
        QCOMPARE(lines.text(2, Qty), QStringLiteral("-3"));
        QCOMPARE(lines.text(2, Payable), QStringLiteral("-30"));
        QCOMPARE(lines.text(3, Payable), QStringLiteral("50"));

        QString number;
        // Each row settles and writes off its whole payable: 100 - 30 + 50 = 120. Row 3's 50.00
        // shows that two-decimal input is accepted.
        QVERIFY(settle({{"100", "100"}, {"-30", "-30"}, {"50.00", "50.00"}}, true, &number).ok());
        QCOMPARE(number, QStringLiteral("JJ0000001"));
        QSqlQuery q;
        // The return's settlement line copies quantity, price and stock row 7 from its source,
        // holds -30 in each money column, and F_sourceindex 1 names the source line.
        q.exec(QStringLiteral("SELECT F_qty, F_price, F_actmoney, F_money, F_czmoney, F_sourceindex, f_kcid FROM payproofm "
                              "WHERE F_sourceproofno = 'JT0000001'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), -3.0);
        QCOMPARE(q.value(1).toDouble(), 10.0);
        QCOMPARE(q.value(2).toDouble(), -30.0);
        QCOMPARE(q.value(3).toDouble(), -30.0);
        QCOMPARE(q.value(4).toDouble(), -30.0);
        QCOMPARE(q.value(5).toInt(), 1);
        QCOMPARE(q.value(6).toInt(), 7);

        // Reads a source line's f_owemoney, F_leftmoney and f_oweqty.
        auto line = [](const char *no) {
            QSqlQuery r;
            r.prepare(QStringLiteral("SELECT f_owemoney, F_leftmoney, f_oweqty FROM proofm WHERE f_proofno = ?"));
            r.addBindValue(QString::fromLatin1(no));
            r.exec();
            r.next();
            return QList<double>{r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble()};
        };
        // After full settlement, f_owemoney holds each line's signed amount and F_leftmoney its
        // positive size (30 for the return), and f_oweqty is 0.
        QCOMPARE(line("JH0000001"), (QList<double>{100, 100, 0}));
        QCOMPARE(line("JT0000001"), (QList<double>{-30, 30, 0}));
        QCOMPARE(line("JH0000002"), (QList<double>{50, 50, 0}));
        // One account row with flag 9, remark 结算 and 120. F_BuyPAYMoney becomes 120, the pane's
        // owed figure becomes 0, and find offers nothing.
        QCOMPARE(scalar(QStringLiteral("SELECT F_Flag FROM ClientAcnt WHERE F_ProofNo = ?"), {number}).toString(), QStringLiteral("9"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_Remark FROM ClientAcnt WHERE F_ProofNo = ?"), {number}).toString(), QStringLiteral("结算"));
        QCOMPARE(figure(QStringLiteral("SELECT F_Money FROM ClientAcnt WHERE F_ProofNo = ?"), {number}), 120.0);
        QCOMPARE(figure(QStringLiteral("SELECT F_BuyPAYMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}), 120.0);
        QCOMPARE(SupplierPanes::of(QString::number(mSupplier)).owed, QStringLiteral("0"));
        QVERIFY(!OpenLines::find(QString::number(mSupplier), QString()).any);
    }

    // Which lines are offered: posted lines of the supplier, a correction's negative line
    // among them, matched by short code or goods id.
    void offeredLines()
    {
        addLine(QStringLiteral("JH0000003"), 1, 2, 10, 0);                 // not posted
        addLine(QStringLiteral("JH0000004"), 1, 2, 10, 1, mOther);         // another supplier's
        addLine(QStringLiteral("JB0000001"), 7, 1, -2);                    // a correction down by 2
        const QString s = QString::number(mSupplier);
        auto numbers = [](const OpenLines::Answer &a) {
            QStringList out;
            for (const QVariantMap &r : offered(a.pick))
                out << r.value(QStringLiteral("单号")).toString();
            return out;
        };
        // The order in which the pick lists the four open lines.
        const QStringList all{QStringLiteral("JB0000001"), QStringLiteral("JH0000001"), QStringLiteral("JH0000002"),
                              QStringLiteral("JT0000001")};
        QCOMPARE(numbers(OpenLines::find(s, QString())), all);
        // The short code in a different case ('AMX' for amxl) and the goods id both find all four
        // lines.
        QCOMPARE(numbers(OpenLines::find(s, QStringLiteral("AMX"))), all);
        QCOMPARE(numbers(OpenLines::find(s, QString::number(mGoods))), all);
        QVERIFY(!OpenLines::find(s, QStringLiteral("zzz")).any);
        // A supplier argument full of quotes, and search text carrying SQL, must both come back as
        // "nothing offered".
        QVERIFY(!OpenLines::find(QStringLiteral("x' OR 1=1 --"), QString()).any);
        QVERIFY(!OpenLines::find(QString::number(mOther), QStringLiteral("'; DROP TABLE proofm; --")).any);

        DocumentLines lines(kind());
        pickAll(lines);
        // The correction ranks after the three named numbers, so it lands in row 4 with payable -2
        // (1 at -2).
        QCOMPARE(lines.text(4, Source), QStringLiteral("JB0000001"));
        QCOMPARE(lines.text(4, Payable), QStringLiteral("-2"));
    }

    // What the audit leaves open, line by line, after partial settlements.
    void partialSettlements_data()
    {
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("writtenOff");
        QTest::addColumn<QString>("payableAfter"); // of JH0000001's next pick; empty: no longer offered
        // Payable afterwards is 100 minus the amount written off; the settled amount alone does
        // not lower it, so paying 40 with nothing written off still leaves 100.
        QTest::newRow("paid 60, written off 60") << "60" << "60" << "40";
        QTest::newRow("written off 40, nothing paid") << "0" << "40" << "60";
        QTest::newRow("paid 40, nothing written off") << "40" << "0" << "100";
        // A full write-off drops JH0000001 from the pick, so the return moves up to row 1.
        QTest::newRow("written off in full") << "100" << "100" << "";
    }
    void partialSettlements()
    {
        QFETCH(QString, settled);
        QFETCH(QString, writtenOff);
        QFETCH(QString, payableAfter);
        // Only row 1 gets amounts; the other rows stay as picked.
        QVERIFY(settle({{settled, writtenOff}}).ok());
        // Lines with neither amount are not stored, and the audit touched them not.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM payproofm")).toInt(), 1);
        // JH0000002 got no amounts, so its F_leftmoney stays 0.
        QCOMPARE(figure(QStringLiteral("SELECT F_leftmoney FROM proofm WHERE f_proofno = 'JH0000002'")), 0.0);
        DocumentLines lines(kind());
        pickAll(lines);
        if (payableAfter.isEmpty())
            QCOMPARE(lines.text(1, Source), QStringLiteral("JT0000001"));
        else
            QCOMPARE(lines.text(1, Payable), payableAfter);
    }

    // A save whose line is not an open line of the head's supplier writes nothing.
    void foreignLineRefused()
    {
        DocumentLines lines(kind());
        pickAll(lines);
        lines.setText(1, Settled, QStringLiteral("10"));
        DocumentHead h = head();
        // Lines picked for mSupplier are saved under mOther.
        h.partnerId = mOther;
        DocumentStore store(kind());
        QCOMPARE(store.save(h, lines.keptLines()).status, DocStatus::Failed);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM payproofs")).toInt(), 0);
        // The save's expiry check names the row and puts the caret on column 11.
        lines.setText(2, Expiry, QStringLiteral("2028-13-01"));
        // cellCheck runs on the lines alone, without a store or a head.
        const CellProblem bad = kind().hooks.cellCheck(lines);
        QCOMPARE(bad.text, QStringLiteral("2行日期格式错误"));
        QCOMPARE(bad.col, 11);
    }

    // Two settlements of one line, together more than it holds: the second audit fails whole.
    void lineClearedOnce()
    {
        QString first, second;
        // `first` clears JH0000001 in full. `second` clears it again and writes off -30 on the
        // return. Both saves succeed, and the conflict only shows at audit.
        QVERIFY(settle({{"100", "100"}}, false, &first).ok());
        QVERIFY(settle({{"100", "100"}, {"0", "-30"}}, false, &second).ok());
        // Each connection audits a different settlement at the same moment: connection 1 takes
        // `first`, the other takes `second`.
        QStringList errors = onWorkstations(*mDb, 2, [&](int n, QSqlDatabase db) {
            DocumentStore s(kind(), db);
            s.audit(n == 1 ? first : second, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        // Only one audit is checked and booked, so JH0000001 shows 100 cleared and not 200.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM payproofs WHERE f_checkflag = 1")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("SELECT F_leftmoney FROM proofm WHERE f_proofno = 'JH0000001'")), 100.0);
        // Whichever came second wrote nothing of its own.
        const bool secondWon = scalar(QStringLiteral("SELECT f_checkflag FROM payproofs WHERE F_proofno = ?"), {second}).toInt() == 1;
        // The return's 30 is cleared only if `second` won.
        QCOMPARE(figure(QStringLiteral("SELECT F_leftmoney FROM proofm WHERE f_proofno = 'JT0000001'")), secondWon ? 30.0 : 0.0);
        // Either way 100 is paid, because both settlements settle 100 on JH0000001 and 0 on the
        // return.
        QCOMPARE(figure(QStringLiteral("SELECT F_BuyPAYMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}), 100.0);

        // One settlement audited from two workstations at once is booked once.
        QString third;
        // If `second` won, both JH0000001 and the return are cleared and JH0000002 is row 1.
        // Otherwise the return is still row 1 and JH0000002 is row 2, so row 1 gets zeros.
        QVERIFY(settle(secondWon ? QList<std::pair<QString, QString>>{{"50", "50"}}
                                 : QList<std::pair<QString, QString>>{{"0", "0"}, {"50", "50"}},
                       false, &third).ok());
        // Both connections audit the same third settlement.
        errors = onWorkstations(*mDb, 2, [&](int, QSqlDatabase db) {
            DocumentStore s(kind(), db);
            s.audit(third, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt WHERE F_ProofNo = ?"), {third}).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("SELECT F_leftmoney FROM proofm WHERE f_proofno = 'JH0000002'")), 50.0);
    }

    // A return written off past its amount fails the audit and writes nothing.
    void writeOffBeyondReturnRefused()
    {
        QString number;
        // Row 2 is the return, worth -30; writing off -50 goes past it. The save accepts this and
        // only the audit refuses it.
        QVERIFY(settle({{"0", "0"}, {"0", "-50"}}, false, &number).ok());
        DocumentStore store(kind());
        QCOMPARE(store.audit(number, QStringLiteral("admin"), QStringLiteral("2026-12-02")).status, DocStatus::Failed);
        // The header stays unchecked and no account row is written.
        QCOMPARE(scalar(QStringLiteral("SELECT f_checkflag FROM payproofs")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")).toInt(), 0);
    }

    // Consignment: only lines with a stock row are offered; whichever window's store audits a
    // consignment settlement, the settled quantity is counted, and only once.
    void consignmentAudit()
    {
        // A stock row with id 7, the F_kcid that addLine gives every line, holding 8 units.
        exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_ksid) VALUES (7, ?, 8, 10, ?)"),
             {mGoods, mSupplier});
        // JH0000002 loses its stock row, so the consignment pick leaves it out.
        exec(QStringLiteral("UPDATE proofm SET F_kcid = NULL WHERE f_proofno = 'JH0000002'"));
        const OpenLines::Answer a = OpenLines::find(QString::number(mSupplier), QString(), OpenLines::Shape::Consignment);
        QVERIFY(a.status.ok);
        const auto rows = offered(a.pick);
        QCOMPARE(rows.size(), 2); // JH0000001 and JT0000001; JH0000002 has no stock row
        const DocumentKind &k = ConsignmentSettlement::kind();
        DocumentLines lines(k);
        k.hooks.fillLine(lines, 1, rows.first(), QSqlDatabase::database());
        // The payable quantity is the acceptance's 10, shown with two decimals.
        QCOMPARE(lines.text(1, ConsignmentSettlement::PayableQty), QStringLiteral("10.00"));
        lines.setText(1, ConsignmentSettlement::Qty, QStringLiteral("3"));
        lines.setText(1, ConsignmentSettlement::Settled, QStringLiteral("30.00"));
        lines.setText(1, ConsignmentSettlement::WrittenOff, QStringLiteral("30.00"));
        DocumentHead h = head();
        // Consignment uses f_jsfs 2, together with f_czje 30 in the head's extra values.
        h.extra.insert(QStringLiteral("f_jsfs"), 2);
        h.extra.insert(QStringLiteral("f_czje"), 30);
        h.totalFen = lines.totalFen();
        DocumentStore store(k);
        const DocResult saved = store.save(h, lines.keptLines());
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        QCOMPARE(figure(QStringLiteral("SELECT F_actmoney FROM payproofm")), 30.0);

        const QStringList errors = onWorkstations(*mDb, 2, [&](int, QSqlDatabase db) {
            DocumentStore s(kind(), db); // the settlement-by-amount window's store
            s.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        // Audited once even with two connections: one account row, and JH0000001 records quantity
        // 3, owed 30 and left 30.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")).toInt(), 1);
        QSqlQuery q = run(QStringLiteral("SELECT f_oweqty, f_owemoney, F_leftmoney FROM proofm WHERE f_proofno = 'JH0000001'"));
        QVERIFY(q.next());
        QCOMPARE((QList<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()}),
                 (QList<double>{3, 30, 30}));
    }

    // The panes: what is owed and what his stock is worth; nobody answers zeros.
    void panes()
    {
        // Two more batches of the supplier: 3 × 2.5 + 1 × 0.1 = 7.6, the stock figure expected
        // below.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_qty, F_price, F_ksid) VALUES (?, 3, 2.5, ?), (?, 1, 0.1, ?)"),
             {mGoods, mSupplier, mGoods, mSupplier});
        // The supplier id is padded with spaces and must still match.
        const SupplierPanes::Figures f = SupplierPanes::of(QStringLiteral(" %1 ").arg(mSupplier));
        QVERIFY(f.status.ok);
        QCOMPARE(f.owed, QStringLiteral("120"));
        QCOMPARE(f.stock, QStringLiteral("7.6"));
        // Another supplier, the short code given in place of the id, and a quoted string all
        // answer 0 owed and 0 stock.
        for (const QString &nobody : {QString::number(mOther), QStringLiteral("gzyy"), QStringLiteral("1' OR '1'='1")}) {
            const SupplierPanes::Figures n = SupplierPanes::of(nobody);
            QCOMPARE(n.owed, QStringLiteral("0"));
            QCOMPARE(n.stock, QStringLiteral("0"));
        }
    }
};

#include "settlement_test.moc"

PHARMA_TEST(SettlementTest, BothEngines)
