/*
 * Tests purchase returns and price corrections against a fresh test database for each test. init
 * creates one goods item, two suppliers and a 10-unit batch for the first supplier, and cleanup
 * deletes the database. Each test builds lines the way the editing window does: it runs the pick
 * query that PurchaseSources returns, passes a chosen row to the kind's fillLine hook, then sets
 * the quantity and recomputes the amount. It hands the head and the kept lines to
 * DocumentStore::save and then to audit, and reads the tables directly to check what each step
 * wrote. A failing save or audit must leave every table untouched.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "workstations.h"

#include "app/core/session.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/pricecorrection.h"
#include "document/purchasereturn.h"
#include "document/purchasesources.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace docfixture;

namespace {

// Converts the first column of the first row to int, so it serves both COUNT(*) queries and small
// integer flags such as f_proofflag or f_checkflag.
int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }

// The rows a pick list would offer for `lookup`.
QList<QVariantMap> offered(const LineLookup &lookup)
{
    // Runs the pick's prepared text with its positional binds and turns each result row into a map
    // keyed by column name. A failing query aborts the run through qFatal, so a broken pick cannot
    // pass as "nothing offered".
    QList<QVariantMap> rows;
    QSqlQuery q;
    q.prepare(lookup.pick.text);
    for (const QVariant &v : lookup.pick.values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("pick: %s", qPrintable(lookup.pick.text));
    while (q.next()) {
        QVariantMap row;
        // Keys come from the record's field names, so the column aliases of the pick SQL become
        // the map keys that the tests look up.
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

} // namespace

// Purchase returns and price corrections: what their picks offer, what a save and an audit write.
class ReturnCorrectionTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids that init sets for every test: the goods item, the supplier whose batch the returns use,
    // a second supplier, and that first supplier's 10-unit batch.
    qint64 mGoods = 0, mSupplier = 0, mOther = 0, mRow = 0;

    // totalFen is left unset here; callers fill it from the lines' total before saving.
    DocumentHead head(qint64 supplier)
    {
        DocumentHead h;
        h.date = QStringLiteral("2026-12-01");
        h.staff = QStringLiteral("张采购");
        h.partnerId = supplier;
        h.operatorName = QStringLiteral("admin");
        return h;
    }

    // Inserts a batch of mGoods at price 2.5 from `supplier`. It raises the goods total by the
    // same quantity, so the batch and the goods figures move together when an audit later takes
    // stock out.
    qint64 addStockRow(qint64 supplier, double qty)
    {
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, F_ksid, "
                            "F_jrdate) VALUES (?, 'A区', ?, 2.5, 'B2406', '2028-06-30', ?, '2026-11-01')"),
             {mGoods, qty, supplier});
        exec(QStringLiteral("UPDATE goods SET F_qty = F_qty + ? WHERE F_spid = ?"), {qty, mGoods});
        // The new row's id is read back as MAX(F_id), which assumes ids grow with each insert.
        return scalar(QStringLiteral("SELECT MAX(F_id) FROM singprof")).toLongLong();
    }

    // A return of `qty` out of stock row `row`, picked as the window picks it.
    DocResult saveReturn(DocumentStore &store, qint64 row, const QString &qty, qint64 supplier = 0)
    {
        const DocumentKind &k = PurchaseReturn::kind();
        DocumentLines lines(k);
        const auto rows = offered(PurchaseSources::stockRows(head(mSupplier), QString(), QSqlDatabase::database()));
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("库存id")).toLongLong() == row)
                k.hooks.fillLine(lines, 1, r, QSqlDatabase::database());
        lines.setText(1, PurchaseReturn::Qty, qty);
        // The amount is recomputed from the new quantity and the picked price: 4 at 2.5 gives the
        // 10 that returnSavedAndAudited finds in F_taxmoney and in the supplier account.
        lines.recomputeAmount(1);
        DocumentHead h = head(supplier ? supplier : mSupplier);
        // The head total is taken after the recompute, so it matches the line amounts (10 becomes
        // 1000 fen).
        h.totalFen = lines.totalFen();
        return store.save(h, lines.keptLines());
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        // Mode "0" lets the audit move stock itself; returnWaitsForStockInAudit switches to "1",
        // where the audit only books money.
        Session::current().checkInOutMode = QStringLiteral("0");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 5, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        mOther = addClient(QStringLiteral("北京医药"), QStringLiteral("bjyy"));
        // The return tests take 4 out of these 10 units, leaving the 6 they check.
        mRow = addStockRow(mSupplier, 10);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The return pick offers the supplier's batches that hold stock, and only those.
    void returnPickOffers()
    {
        // This zero-quantity batch of the same supplier and the stocked batch of the other
        // supplier below must both be left out of the pick.
        const qint64 empty = addStockRow(mSupplier, 0);
        addStockRow(mOther, 5);
        // Collects the stock ids the pick offers, in the order the pick returns them.
        auto ids = [](const QList<QVariantMap> &rows) {
            QList<qint64> out;
            for (const QVariantMap &r : rows)
                out << r.value(QStringLiteral("库存id")).toLongLong();
            return out;
        };
        const LineLookup mine = PurchaseSources::stockRows(head(mSupplier), QStringLiteral("amx"), QSqlDatabase::database());
        QCOMPARE(mine.count, 2); // even one batch goes through the pick list
        QCOMPARE(ids(offered(mine)), QList<qint64>{mRow});
        QVERIFY(!ids(offered(mine)).contains(empty));
        // Search text that matches no goods gives count 0.
        QCOMPARE(PurchaseSources::stockRows(head(mSupplier), QStringLiteral("zzz"), QSqlDatabase::database()).count, 0);
        const qint64 none = addClient(QStringLiteral("无货"), QStringLiteral("wh"));
        // A supplier with no batches and a head with no partner at all both give count 0.
        QCOMPARE(PurchaseSources::stockRows(head(none), QString(), QSqlDatabase::database()).count, 0);
        QCOMPARE(PurchaseSources::stockRows(DocumentHead{}, QString(), QSqlDatabase::database()).count, 0);
    }

    // In every purchase document a named line whose quantity is 0 is no line, while an empty
    // or malformed quantity fails the whole save: a typed line must not vanish unnoticed.
    void quantityDecidesTheLine_data()
    {
        // `which` selects the kind: 0 is acceptance, 1 is return and 2 is correction, matching the
        // ternary in the test.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("qty2");
        QTest::addColumn<bool>("kept2"); // row 2 becomes a line
        const char *names[] = {"acceptance", "return", "correction"};
        for (int which = 0; which < 3; ++which) {
            // Only a literal zero drops row 2. Empty text, blanks and non-numeric text keep it, so
            // the save must then reject the whole document.
            QTest::addRow("%s zero", names[which]) << which << "0" << false;
            QTest::addRow("%s empty", names[which]) << which << "" << true;
            QTest::addRow("%s blanks", names[which]) << which << "  " << true;
            QTest::addRow("%s no number", names[which]) << which << "3x" << true;
        }
    }
    void quantityDecidesTheLine()
    {
        QFETCH(int, which);
        QFETCH(QString, qty2);
        QFETCH(bool, kept2);
        const DocumentKind &k = which == 0 ? Acceptance::kind() : which == 1 ? PurchaseReturn::kind() : PriceCorrection::kind();
        DocumentLines lines(k);
        // Rows 1 to 3 are created before any setText writes into them.
        lines.ensureRows(3);
        for (int row = 1; row <= 3; ++row) {
            // Columns 1 and 2 are written by number for every kind, while quantity and price go
            // through each kind's own column indexes.
            lines.setText(row, 1, QString::number(mGoods));
            lines.setText(row, 2, QStringLiteral("阿莫西林胶囊"));
            // Rows 1 and 3 always get 1.5 at 2, so they are always kept; only row 2 varies between
            // cases.
            lines.setText(row, k.qtyColumn, row == 2 ? qty2 : QStringLiteral("1.5"));
            lines.setText(row, k.priceColumn, QStringLiteral("2"));
        }
        QList<int> kept;
        // Each kept line reports its row number in `index`, so the list shows whether row 2 was
        // dropped.
        for (const DocumentLine &l : lines.keptLines())
            kept << l.index;
        QCOMPARE(kept, kept2 ? (QList<int>{1, 2, 3}) : (QList<int>{1, 3}));
        // With row 2 kept under a bad quantity, the save must be Invalid and neither proofs nor
        // proofm may get a row. Rows 1 and 3 are not saved on their own either.
        if (kept2) {
            DocumentStore store(k);
            QCOMPARE(store.save(head(mSupplier), lines.keptLines()).status, DocStatus::Invalid);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM proofs")) + count(QStringLiteral("SELECT COUNT(*) FROM proofm")), 0);
        }
    }

    // A correction's price difference is typed as well: left empty, the save fails.
    void emptyDifferenceFailsTheCorrection()
    {
        const DocumentKind &k = PriceCorrection::kind();
        DocumentLines lines(k);
        lines.setText(1, PriceCorrection::GoodsId, QString::number(mGoods));
        lines.setText(1, PriceCorrection::Name, QStringLiteral("阿莫西林胶囊"));
        lines.setText(1, PriceCorrection::Qty, QStringLiteral("2"));
        DocumentStore store(k);
        // The row is still kept without a Difference, so the failure comes from the save and not
        // from the line being dropped.
        QCOMPARE(lines.keptLines().size(), 1);
        QCOMPARE(store.save(head(mSupplier), lines.keptLines()).status, DocStatus::Invalid);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM proofs")), 0);
    }

    // Saved as picked; the audit books the supplier and takes the goods out of the batch.
    void returnSavedAndAudited()
    {
        // The return counter starts at 1, so the first return is numbered JT0000001.
        setCounter(QStringLiteral("BuyBack"), 1);
        DocumentStore store(PurchaseReturn::kind());
        const DocResult saved = saveReturn(store, mRow, QStringLiteral("4"));
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        QCOMPARE(saved.number, QStringLiteral("JT0000001"));
        // The saved line keeps the picked batch: F_kcid holds the stock row id, f_dlast holds the
        // same id as text, and f_clast holds the batch's entry date.
        QSqlQuery q = run(QStringLiteral("SELECT F_kcid, f_dlast, f_clast, F_qty, F_taxprice, F_taxmoney FROM proofm"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), mRow);
        QCOMPARE(q.value(1).toString(), QString::number(mRow));
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-11-01"));
        QCOMPARE(q.value(5).toDouble(), 10.0);
        // The saved header of a return carries proof flag -1.
        QCOMPARE(count(QStringLiteral("SELECT f_proofflag FROM proofs")), -1);

        // Under mode 0 the audit takes stock out: 10 - 4 leaves 6 both in the batch and in the
        // goods total. It also writes one stock-ledger row of style 进退 for that batch.
        QVERIFY(store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02")).ok());
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}).toDouble(), 6.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoods}).toDouble(), 6.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt WHERE F_iostyle = '进退' AND F_kcid = ?"), {mRow}), 1);
        // The supplier account gets flag -1, remark 退货 and the return's 10. clientinfo counts one
        // return and adds 10 to its return money.
        QSqlQuery a = run(QStringLiteral("SELECT F_Flag, F_Remark, F_Money FROM ClientAcnt"));
        QVERIFY(a.next());
        QCOMPARE(a.value(0).toString(), QStringLiteral("-1"));
        QCOMPARE(a.value(1).toString(), QStringLiteral("退货"));
        QCOMPARE(a.value(2).toDouble(), 10.0);
        QCOMPARE(count(QStringLiteral("SELECT F_buybacktimes FROM clientinfo WHERE F_ksid = ?"), {mSupplier}), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_BuybackMoney FROM clientinfo")).toDouble(), 10.0);
        // One stock document links back to the return by its number, and F_transflag becomes 1.
        // Under mode 1 that flag stays 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeproofs WHERE f_linkproofno = 'JT0000001'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT F_transflag FROM proofs")), 1);
        QStringList open;
        // Once the only document is audited, browse reports nothing open.
        QVERIFY(store.browse(&open).ok);
        QVERIFY(open.isEmpty());
    }

    // With the stock-in audit on, the audit books only.
    void returnWaitsForStockInAudit()
    {
        // Under mode 1 the audit books the supplier account but leaves the batch at 10 and
        // F_transflag at 0.
        Session::current().checkInOutMode = QStringLiteral("1");
        DocumentStore store(PurchaseReturn::kind());
        const DocResult saved = saveReturn(store, mRow, QStringLiteral("4"));
        QVERIFY(store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02")).ok());
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}).toDouble(), 10.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 1);
        QCOMPARE(count(QStringLiteral("SELECT F_transflag FROM proofs")), 0);
    }

    // A sale took the batch down to 2 before a return of 4 was audited: the audit fails whole.
    void returnOfMoreThanLeftFails()
    {
        DocumentStore store(PurchaseReturn::kind());
        const DocResult saved = saveReturn(store, mRow, QStringLiteral("4"));
        // Stock taken after the save: the batch holds 2 when the audit must take out 4.
        exec(QStringLiteral("UPDATE singprof SET F_qty = 2 WHERE F_id = ?"), {mRow});
        const DocResult r = store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        // Failed, and none of the tables that a successful audit writes changes: the batch stays
        // at 2, checkflag at 0, and no account, client or ledger row appears.
        QCOMPARE(r.status, DocStatus::Failed);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}).toDouble(), 2.0);
        QCOMPARE(count(QStringLiteral("SELECT f_checkflag FROM proofs")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM clientinfo")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 0);
    }

    // A batch that is not the head supplier's (he was changed after the pick) fails the save.
    void returnOfAnotherSuppliersBatchFails()
    {
        DocumentStore store(PurchaseReturn::kind());
        // The line is picked for mSupplier but the head names mOther. The save rejects the batch
        // and writes neither header nor lines.
        const DocResult r = saveReturn(store, mRow, QStringLiteral("4"), mOther);
        QCOMPARE(r.status, DocStatus::Failed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM proofs")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM proofm")), 0);
    }

    // Two connections audit the same saved return at once, and only one of them may take effect:
    // the batch drops once to 6, with one account row and one ledger row. Each audit's own result
    // is ignored; only errors collected by onWorkstations fail the test.
    void returnAuditedOnceFromTwoWorkstations()
    {
        DocumentStore store(PurchaseReturn::kind());
        const DocResult saved = saveReturn(store, mRow, QStringLiteral("4"));
        const QStringList errors = onWorkstations(*mDb, 2, [&](int, QSqlDatabase db) {
            DocumentStore s(PurchaseReturn::kind(), db);
            s.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02"));
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = ?"), {mRow}).toDouble(), 6.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ClientAcnt")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 1);
    }

    // A correction of a posted acceptance line: the pick, the save and the audit. An audited
    // acceptance not posted yet is offered too.
    void correctionOfPostedAcceptance()
    {
        // Both counters start at 1, giving JH0000001 for the first acceptance and JB0000001 for
        // the correction.
        setCounter(QStringLiteral("BuyProof"), 1);
        setCounter(QStringLiteral("BuyBJProof"), 1);
        // JH0000001: 10 at 5, audited and posted; JH0000002 audited but not posted; JH0000003 unaudited;
        // JH0000004 another supplier's.
        auto accept = [&](qint64 supplier, bool audit, const QString &mode) {
            // Saves a one-line acceptance of 10 at 5 (amount 50, 5000 fen) for `supplier` under
            // the given check-in/out mode, audits it if asked, and returns its number. Under mode
            // "1" the audited acceptance stays unposted.
            Session::current().checkInOutMode = mode;
            const DocumentKind &k = Acceptance::kind();
            // Starts from empty cells sized to the kind's column count and fills only the needed
            // columns, by index.
            QStringList cells(QList<QString>(k.columnCount()));
            cells[Acceptance::GoodsId] = QString::number(mGoods);
            cells[Acceptance::Location] = QStringLiteral("A区");
            cells[Acceptance::Expiry] = QStringLiteral("2028-06-30");
            cells[Acceptance::Qty] = QStringLiteral("10");
            cells[Acceptance::Price] = QStringLiteral("5");
            cells[Acceptance::Amount] = QStringLiteral("50");
            DocumentStore s(k);
            DocumentHead h = head(supplier);
            h.totalFen = 5000;
            const DocResult r = s.save(h, {DocumentLine{1, cells}});
            if (audit)
                s.audit(r.number, QStringLiteral("admin"), QStringLiteral("2026-11-20"));
            return r.number;
        };
        // The four calls produce JH0000001 to JH0000004 in the order the comment above describes.
        QCOMPARE(accept(mSupplier, true, QStringLiteral("0")), QStringLiteral("JH0000001"));
        accept(mSupplier, true, QStringLiteral("1"));
        accept(mSupplier, false, QStringLiteral("0"));
        accept(mOther, true, QStringLiteral("0"));
        // The stock row that the posted acceptance created, which the correction line must carry.
        const qint64 kcid = scalar(QStringLiteral("SELECT F_kcid FROM proofm WHERE f_proofno = 'JH0000001'")).toLongLong();
        QVERIFY(kcid > 0);

        const DocumentKind &k = PriceCorrection::kind();
        const auto rows = offered(PurchaseSources::acceptanceLines(head(mSupplier), QString(), QSqlDatabase::database()));
        // Only JH0000001 (posted) and JH0000002 (audited but unposted) are offered, in that order;
        // the unaudited acceptance and the other supplier's are not.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().value(QStringLiteral("单号")).toString(), QStringLiteral("JH0000001"));
        QCOMPARE(rows.last().value(QStringLiteral("单号")).toString(), QStringLiteral("JH0000002"));
        DocumentLines lines(k);
        // fillLine copies the stock id, the accepted quantity and price, and the source number,
        // and it defaults Qty to 1 and Difference to 0.
        k.hooks.fillLine(lines, 1, rows.first(), QSqlDatabase::database());
        using namespace PriceCorrection;
        QCOMPARE(lines.text(1, StockId), QString::number(kcid));
        QCOMPARE(lines.text(1, AcceptedQty), QStringLiteral("10"));
        QCOMPARE(lines.text(1, AcceptedPrice), QStringLiteral("5"));
        QCOMPARE(lines.text(1, Qty), QStringLiteral("1"));
        QCOMPARE(lines.text(1, Difference), QStringLiteral("0"));
        QCOMPARE(lines.text(1, Source), QStringLiteral("JH0000001"));
        lines.setText(1, Name, lines.text(1, Name)); // the pick wrote the name
        lines.setText(1, Qty, QStringLiteral("4"));
        lines.setText(1, Difference, QStringLiteral("-0.5"));
        // The amount is quantity times difference: 4 × -0.5 = -2.
        lines.recomputeAmount(1);
        QCOMPARE(lines.text(1, Amount), QStringLiteral("-2"));

        // These counts are taken before the save, to show that the audit leaves stock rows, the
        // stock ledger and stock documents unchanged; only money moves.
        const int stockRows = count(QStringLiteral("SELECT COUNT(*) FROM singprof"));
        const int ledger = count(QStringLiteral("SELECT COUNT(*) FROM storeacnt"));
        const int stockIns = count(QStringLiteral("SELECT COUNT(*) FROM storeproofs"));
        const double owed = scalar(QStringLiteral("SELECT F_BuyMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}).toDouble();
        DocumentStore store(k);
        DocumentHead h = head(mSupplier);
        h.totalFen = lines.totalFen();
        const DocResult saved = store.save(h, lines.keptLines());
        QVERIFY2(saved.ok(), qPrintable(saved.reason));
        QCOMPARE(saved.number, QStringLiteral("JB0000001"));
        // The saved line keeps the picked stock row, the accepted quantity in F_bjqty and price in
        // F_price, the correction quantity in F_qty, the difference in F_taxprice and the source
        // number in F_remark.
        QSqlQuery q = run(QStringLiteral("SELECT F_kcid, F_bjqty, F_price, F_qty, F_taxprice, F_taxmoney, F_remark FROM proofm "
                                         "WHERE f_proofno = 'JB0000001'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), kcid);
        QCOMPARE(q.value(1).toDouble(), 10.0);
        QCOMPARE(q.value(2).toDouble(), 5.0);
        QCOMPARE(q.value(3).toDouble(), 4.0);
        QCOMPARE(q.value(4).toDouble(), -0.5);
        QCOMPARE(q.value(5).toDouble(), -2.0);
        QCOMPARE(q.value(6).toString(), QStringLiteral("JH0000001"));

        // The audit marks the correction checked and transferred with a total of -2. It books an
        // account row with flag 7 and remark 进货订价, and lowers both F_BuyMoney and F_BuyOweMoney by
        // 2.
        QVERIFY(store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02")).ok());
        QSqlQuery p = run(QStringLiteral("SELECT f_checkflag, F_transflag, F_allmoney FROM proofs WHERE F_proofno = 'JB0000001'"));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toInt(), 1);
        QCOMPARE(p.value(1).toInt(), 1);
        QCOMPARE(p.value(2).toDouble(), -2.0);
        QSqlQuery a = run(QStringLiteral("SELECT F_Flag, F_Remark, F_Money FROM ClientAcnt WHERE F_ProofNo = 'JB0000001'"));
        QVERIFY(a.next());
        QCOMPARE(a.value(0).toString(), QStringLiteral("7"));
        QCOMPARE(a.value(1).toString(), QStringLiteral("进货订价"));
        QCOMPARE(a.value(2).toDouble(), -2.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_BuyMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}).toDouble(), owed - 2);
        QCOMPARE(scalar(QStringLiteral("SELECT F_BuyOweMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}).toDouble(), owed - 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM singprof")), stockRows);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), ledger);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeproofs")), stockIns);

        // Naming a line of another supplier's acceptance fails the save.
        QStringList cells = lines.keptLines().first().cells;
        // The same line is saved again with its source switched to the other supplier's
        // acceptance.
        cells[Source] = QStringLiteral("JH0000004");
        const DocResult bad = store.save(h, {DocumentLine{1, cells}});
        QCOMPARE(bad.status, DocStatus::Failed);
    }

};

#include "returncorrection_test.moc"

PHARMA_TEST(ReturnCorrectionTest, BothEngines)
