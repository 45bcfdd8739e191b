/*
 * Tests the document machinery shared by the document kinds, driven here with the purchase plan's
 * kind. DocumentStoreTest saves, loads, reports, re-saves, deletes and audits plans on a fresh
 * database per test with two goods. It checks the numbering, that a failure at any step leaves
 * nothing, and that an audit from another connection blocks or refuses the rest; it also checks
 * the buyer and goods lookups and LastAcceptance. DocumentLinesTest covers the grid model alone:
 * which keys a cell takes, where Enter goes, how amounts are made in fen and how rows are removed.
 * DocumentSessionTest walks the sheet's state and enabled buttons through strings of actions.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/documentsession.h"
#include "document/documentstore.h"
#include "document/purchaseplan.h"
#include "stock/core/lastacceptance.h"

#include "platform/core/money.h"
#include "platform/core/transaction.h"

#include <QSqlQuery>
#include <QThread>
#include <QTest>

using namespace docfixture;
using PurchasePlan::Column;

namespace {

// Builds one plan line with a cell for each column of the plan kind; the goods name stays empty,
// so a name seen after a load was filled in by the store from the goods.
DocumentLine planLine(int index, qint64 goods, const QString &qty, const QString &price, const QString &amount,
                      const QString &remark = QString(), const QString &source = QString())
{
    QStringList cells(QList<QString>(PurchasePlan::kind().columnCount()));
    cells[Column::GoodsId] = QString::number(goods);
    cells[Column::Qty] = qty;
    cells[Column::Price] = price;
    cells[Column::Amount] = amount;
    cells[Column::Remark] = remark;
    cells[Column::LastSupplier] = source;
    return DocumentLine{index, cells};
}

// No partner is set, so the plan is saved without a supplier; the remark 月初 is the head remark the
// report prints on every row.
DocumentHead planHead(qint64 totalFen = 0)
{
    DocumentHead h;
    h.date = QStringLiteral("2026-12-01");
    h.staff = QStringLiteral("张采购");
    h.remark = QStringLiteral("月初");
    h.operatorName = QStringLiteral("admin");
    h.totalFen = totalFen;
    return h;
}

int count(const QString &sql) { return scalar(sql).toInt(); }

} // namespace

// The document store, session and line model, run with the purchase plan's kind.
class DocumentStoreTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // mGoodsA starts with 40 in stock, which goodsStock and the audit hook test read back.
    qint64 mGoodsA = 0, mGoodsB = 0;

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        mGoodsA = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 40);
        mGoodsB = addGoods(QStringLiteral("板蓝根颗粒"), QStringLiteral("blg"), 8);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Lines come back in F_index order with their gaps, every value as typed.
    void saveLoadRoundTrip()
    {
        // The counter is set so the next number is 22; previewNumber shows it as GJ and seven
        // digits without taking it.
        setCounter(QStringLiteral("buyspproof"), 22);
        DocumentStore store(PurchasePlan::kind());
        QCOMPARE(store.previewNumber(), QStringLiteral("GJ0000022"));
        // Lines go in with indexes 7 and 2, out of order; the head total of 3775 fen is 8.00 +
        // 29.75.
        const DocResult r = store.save(planHead(3775), {planLine(7, mGoodsB, QStringLiteral("1"), QStringLiteral("8.00"), QStringLiteral("8")),
                                                         planLine(2, mGoodsA, QStringLiteral("2.5"), QStringLiteral("11.9"), QStringLiteral("29.75"),
                                                                  QStringLiteral("急"), QStringLiteral("广药"))});
        QVERIFY2(r.ok(), qPrintable(r.reason));
        QCOMPARE(r.number, QStringLiteral("GJ0000022"));
        // The save took 22, so the preview moves on.
        QCOMPARE(store.previewNumber(), QStringLiteral("GJ0000023"));
        // No supplier is stored as NULL; new plans are unaudited and unused.
        QVERIFY(scalar(QStringLiteral("SELECT f_ksid FROM buyjhsps")).isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps WHERE f_checkflag = 0 AND F_bz = 0")), 1);

        Document doc;
        QVERIFY(store.load(QStringLiteral("GJ0000022"), &doc).ok());
        QCOMPARE(doc.head.staff, QStringLiteral("张采购"));
        QCOMPARE(doc.head.date, QStringLiteral("2026-12-01"));
        QCOMPARE(doc.head.totalFen, 3775);
        QVERIFY(doc.head.partnerId.isNull());
        QCOMPARE(doc.lines.size(), 2);
        // Loaded lines are sorted by index, so index 2 comes first; each cell, 2.5 or 29.75, comes
        // back as typed.
        QCOMPARE(doc.lines[0].index, 2);
        QCOMPARE(doc.lines[0].cells[Column::Name], QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(doc.lines[0].cells[Column::Qty], QStringLiteral("2.5"));
        QCOMPARE(doc.lines[0].cells[Column::Amount], QStringLiteral("29.75"));
        QCOMPARE(doc.lines[0].cells[Column::LastSupplier], QStringLiteral("广药"));
        QCOMPARE(doc.lines[1].index, 7);

        // Shown in the grid rows 1, 2 in that order, column 0 the stored index.
        DocumentLines lines(PurchasePlan::kind());
        lines.setLines(doc.lines);
        QCOMPARE(lines.text(1, 0), QStringLiteral("2"));
        QCOMPARE(lines.text(2, 0), QStringLiteral("7"));
        // totalFen is summed from the grid's amounts, 800 + 2975 = 3775, matching the head.
        QCOMPARE(lines.totalFen(), 3775);

        ReportData data;
        // Report data holds one row per line, its values in the order of data.columns, so the
        // columns are found by name.
        QVERIFY(store.reportData(r.number, &data).ok);
        QCOMPARE(data.rows.size(), 2);
        QCOMPARE(data.rows[0].at(data.columns.indexOf(QStringLiteral("F_goodsname"))).toString(), QStringLiteral("阿莫西林胶囊"));
        // The head's remark prints under its own name on every row, the line's under line_.
        QCOMPARE(data.columns.count(QStringLiteral("F_remark")), 1);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(data.rows[row].at(data.columns.indexOf(QStringLiteral("F_remark"))).toString(), QStringLiteral("月初"));
        QCOMPARE(data.rows[0].at(data.columns.indexOf(QStringLiteral("line_F_remark"))).toString(), QStringLiteral("急"));
    }

    // Money shows one way in its column: as typed while the caret is in the cell, then with
    // two decimals, and the same after the save and a reload.
    void moneyShowsOneWay_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("priceShown");
        QTest::addColumn<QString>("amountShown");
        // The first rows need no rounding: 20 x 8.50 = 170.00 and 2 x 18.45 = 36.90.
        QTest::newRow("two decimals typed") << "20" << "8.50" << "8.50" << "170.00";
        QTest::newRow("one decimal typed") << "20" << "8.5" << "8.50" << "170.00";
        QTest::newRow("a whole price") << "3" << "8" << "8.00" << "24.00";
        QTest::newRow("amount of one decimal") << "2" << "18.45" << "18.45" << "36.90";
        QTest::newRow("six digits and fen") << "1" << "121893.27" << "121893.27" << "121893.27";
        // Beyond the fen the price is rounded once, in decimal as typed, and the amount is the
        // quantity times that price.
        QTest::newRow("beyond the fen") << "3" << "0.335" << "0.34" << "1.02";
        // Half a fen goes up, judged on the decimal as typed: 28.745 to 28.75, 1.005 to 1.01,
        // 0.285 to 0.29 and 2.675 to 2.68, then 10 x 28.75 = 287.50.
        QTest::newRow("half fen held on the half") << "10" << "28.745" << "28.75" << "287.50";
        QTest::newRow("half fen held below it") << "3" << "1.005" << "1.01" << "3.03";
        QTest::newRow("0.285") << "7" << "0.285" << "0.29" << "2.03";
        QTest::newRow("2.675") << "4" << "2.675" << "2.68" << "10.72";
        // 1.0049 is under half a fen and rounds down to 1.00.
        QTest::newRow("below the half fen") << "10" << "1.0049" << "1.00" << "10.00";
        // The amount is rounded too: 1.5 x 0.29 = 0.435, shown as 0.44.
        QTest::newRow("a quantity with decimals") << "1.5" << "0.285" << "0.29" << "0.44";
    }
    void moneyShowsOneWay()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, priceShown);
        QFETCH(QString, amountShown);
        DocumentLines lines(PurchasePlan::kind());
        lines.setText(1, Column::GoodsId, QString::number(mGoodsA));
        lines.setText(1, Column::Name, QStringLiteral("阿莫西林胶囊"));
        // Figures go in through typeText, so the grid's typing state applies as it would for a
        // user.
        QVERIFY(lines.typeText(1, Column::Qty, qty, true));
        QVERIFY(lines.typeText(1, Column::Price, price, true));
        // While typing, the price cell shows exactly the keys pressed: 8.5 stays 8.5.
        QCOMPARE(lines.shownText(1, Column::Price), price);
        QVERIFY(lines.recomputeAmount(1));
        // While the price is typed its amount already counts the price it will show.
        QCOMPARE(lines.shownText(1, Column::Amount), amountShown);
        // Ending the typing reformats the price to two decimals; the amount was already final.
        lines.endTyping();
        QCOMPARE(lines.shownText(1, Column::Price), priceShown);
        QCOMPARE(lines.shownText(1, Column::Amount), amountShown);
        // The model's display role for row 0 is grid row 1, and it agrees with shownText.
        QCOMPARE(lines.data(lines.index(0, Column::Amount), Qt::DisplayRole).toString(), amountShown);
        // Left, the cell holds the figure it shows, for whatever reads it next.
        qint64 heldFen = 0;
        QVERIFY(Money::parseFen(lines.text(1, Column::Price), &heldFen));
        QCOMPARE(Money::text(heldFen), priceShown);

        DocumentStore store(PurchasePlan::kind());
        // keptLines gives the lines worth saving, here the one named line, and the head total
        // comes from the grid.
        const DocResult r = store.save(planHead(lines.totalFen()), lines.keptLines());
        QVERIFY2(r.ok(), qPrintable(r.reason));
        Document doc;
        QVERIFY(store.load(r.number, &doc).ok());
        DocumentLines reloaded(PurchasePlan::kind());
        reloaded.setLines(doc.lines);
        QCOMPARE(reloaded.shownText(1, Column::Price), priceShown);
        QCOMPARE(reloaded.shownText(1, Column::Amount), amountShown);
        // Stored, the price is the one shown and the amount is quantity times it.
        QSqlQuery q(QStringLiteral("SELECT F_qty, F_taxprice, F_taxmoney FROM buyjhspm"));
        QVERIFY(q.next());
        QCOMPARE(Money::text(Money::toFen(q.value(1).toDouble())), priceShown);
        QCOMPARE(Money::text(Money::toFen(q.value(2).toDouble())), amountShown);
        QCOMPARE(Money::lineFen(q.value(0).toDouble(), q.value(1).toDouble()), Money::toFen(q.value(2).toDouble()));
        // Quantities are no money: they show as held.
        QCOMPARE(reloaded.shownText(1, Column::Qty), qty);
    }

    // A figure that is no plain number, or beyond a pharmacy's range, is refused at the cell
    // with the format message, and a save past that check still stores nothing.
    void figuresOutOfRangeAreRefused_data()
    {
        // Each bad text goes into the quantity and into the price: a comma decimal, nan, inf, an
        // exponent too large, seventeen nines, and trailing junk after a valid start.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        for (const char *t : {"1,5", "nan", "inf", "1e300", "99999999999999999", "-1e9x"}) {
            QTest::addRow("quantity %s", t) << int(Column::Qty) << QString::fromLatin1(t);
            QTest::addRow("price %s", t) << int(Column::Price) << QString::fromLatin1(t);
        }
        // Digits outside ASCII are refused as well, Arabic-Indic and full-width alike.
        QTest::newRow("quantity Arabic-Indic") << int(Column::Qty) << QStringLiteral("٣");
        QTest::newRow("price full-width") << int(Column::Price) << QStringLiteral("１２");
        // Each within range, but their amount is not.
        QTest::newRow("amount beyond range") << int(Column::Qty) << QStringLiteral("1000000000");
    }
    void figuresOutOfRangeAreRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        // Every case starts from quantity 2 and price 99999 with no amount, then replaces the one
        // cell under test.
        DocumentLine line = planLine(1, mGoodsA, QStringLiteral("2"), QStringLiteral("99999"), QString());
        line.cells[column] = typed;
        line.cells[Column::Name] = QStringLiteral("阿莫西林胶囊");
        DocumentLines lines(PurchasePlan::kind());
        // setLines puts the text in as it stands, which typed keys could not do, so the bad figure
        // reaches the cell.
        lines.setLines({line});
        // No amount is made of it, so no wrapped total either.
        QVERIFY(!lines.recomputeAmount(1));
        QCOMPARE(lines.text(1, Column::Amount), QString());
        QCOMPARE(lines.totalFen(), 0);
        // badNumber names the cell holding the bad figure, here on row 1, with the format message.
        const CellProblem bad = lines.badNumber();
        QCOMPARE(bad.text, QStringLiteral("输入格式错误"));
        QCOMPARE(bad.row, 1);

        DocumentStore store(PurchasePlan::kind());
        // The save runs the same check itself and refuses before anything is stored.
        const DocResult r = store.save(planHead(), {line});
        QVERIFY(!r.ok());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")), 0);
    }

    // A failure anywhere in the save leaves nothing and gives the number back.
    void failedSaveWritesNothing_data()
    {
        // Two failure points: a price that is no number makes the save Invalid, and an empty bad
        // switches to a kind whose saved hook always fails, making the save Failed.
        QTest::addColumn<QString>("bad");
        QTest::newRow("price not a number") << QStringLiteral("12a");
        QTest::newRow("hook fails") << QString();
    }
    void failedSaveWritesNothing()
    {
        QFETCH(QString, bad);
        DocumentKind kind = PurchasePlan::kind();
        // The kind is a copy, so only this store's copy has the failing hook.
        kind.hooks.saved = [](const QSqlDatabase &, const DocumentHead &, const QList<DocumentLine> &) {
            return DbResult::failure(QStringLiteral("refused"));
        };
        DocumentStore store(bad.isEmpty() ? kind : PurchasePlan::kind());
        // The number on offer before the save must still be on offer afterwards: a failed save
        // does not use it up.
        const QString before = store.previewNumber();
        const DocResult r = store.save(planHead(), {planLine(1, mGoodsA, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
                                                     planLine(2, mGoodsB, QStringLiteral("1"), bad.isEmpty() ? QStringLiteral("3") : bad,
                                                              QStringLiteral("3"))});
        QCOMPARE(r.status, bad.isEmpty() ? DocStatus::Failed : DocStatus::Invalid);
        QCOMPARE(store.previewNumber(), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")), 0);
    }

    // Another workstation's audit wins: the re-save, the delete and a second audit are refused
    // and write nothing.
    void auditedElsewhere()
    {
        DocumentStore store(PurchasePlan::kind());
        const DocResult saved = store.save(planHead(200), {planLine(1, mGoodsA, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"))});
        QVERIFY(saved.ok());
        QString error;
        // openAnother gives a second connection named "second", standing for another workstation.
        QVERIFY2(mDb->openAnother(QStringLiteral("second"), &error), qPrintable(error));
        {
            // The store lives in its own scope so it is gone before removeDatabase drops the
            // connection; Qt expects no object still using a connection when it is removed.
            DocumentStore other(PurchasePlan::kind(), QSqlDatabase::database(QStringLiteral("second")));
            QVERIFY(other.audit(saved.number, QStringLiteral("王经理"), QStringLiteral("2026-12-02")).ok());
            // A second audit on the same connection is refused too, so the stamp is not written
            // twice.
            QCOMPARE(other.audit(saved.number, QStringLiteral("王经理"), QStringLiteral("2026-12-03")).status,
                     DocStatus::AlreadyAudited);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
        // The first store sees the document as audited through stillOpen and refuses its own
        // audit, the re-save and the delete.
        QCOMPARE(store.stillOpen(saved.number).status, DocStatus::AlreadyAudited);
        QCOMPARE(store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-03")).status, DocStatus::AlreadyAudited);
        QCOMPARE(store.save(planHead(900), {planLine(1, mGoodsB, QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("9"))},
                            saved.number).status,
                 DocStatus::AlreadyAudited);
        QCOMPARE(store.remove(saved.number).status, DocStatus::AlreadyAudited);
        // The stamp is the other workstation's and the line still carries goods A, so the refused
        // re-save with goods B wrote nothing.
        QCOMPARE(scalar(QStringLiteral("SELECT F_SPMan FROM buyjhsps")).toString(), QStringLiteral("王经理"));
        QCOMPARE(scalar(QStringLiteral("SELECT f_spdate FROM buyjhsps")).toString(), QStringLiteral("2026-12-02"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_spid FROM buyjhspm")).toLongLong(), mGoodsA);
        QStringList list;
        // browse lists no document here, the only plan being audited.
        QVERIFY(store.browse(&list).ok);
        QVERIFY(list.isEmpty());
    }

    // Two workstations auditing at once: the second waits for the first and then finds the
    // document audited; the stamp is written once.
    void concurrentAuditsStampOnce()
    {
        DocumentStore store(PurchasePlan::kind());
        const DocResult saved = store.save(planHead(), {planLine(1, mGoodsA, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"))});
        QVERIFY(saved.ok());
        // second is written by the worker thread and read only after wait has returned.
        DocResult second;
        QString error;
        {
            // The Transaction is open on the default connection while the first audit runs, so
            // what that audit wrote stays uncommitted until commit below.
            Transaction first;
            QVERIFY(store.audit(saved.number, QStringLiteral("甲"), QStringLiteral("2026-12-02")).ok());
            // The thread opens its own connection, since a Qt connection may only be used in the
            // thread that created it; error is filled there and checked after the join.
            QScopedPointer<QThread> other(QThread::create([&] {
                if (!mDb->openAnother(QStringLiteral("worker"), &error))
                    return;
                {
                    DocumentStore store2(PurchasePlan::kind(), QSqlDatabase::database(QStringLiteral("worker")));
                    second = store2.audit(saved.number, QStringLiteral("乙"), QStringLiteral("2026-12-02"));
                }
                // removeDatabase runs after store2's scope has closed, for the same reason as in
                // auditedElsewhere.
                QSqlDatabase::removeDatabase(QStringLiteral("worker"));
            }));
            other->start();
            QVERIFY(!other->wait(300)); // held by the first audit's transaction
            // Committing releases the first audit; the second then finds the stamp and returns
            // AlreadyAudited, the wait being bounded at 15 seconds.
            QVERIFY(first.commit());
            QVERIFY(other->wait(15000));
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(second.status, DocStatus::AlreadyAudited);
        // The stamp keeps the first auditor.
        QCOMPARE(scalar(QStringLiteral("SELECT F_SPMan FROM buyjhsps")).toString(), QStringLiteral("甲"));
    }

    // An audit hook failing on the second line undoes the stamp and the first line's effect.
    void auditHookFailureLeavesNothing()
    {
        DocumentKind kind = PurchasePlan::kind();
        // The hook walks the lines in order, adding one to the stock of each line's goods, and
        // fails on index 2 after index 1 has already raised goods A.
        kind.hooks.audited = [](const QSqlDatabase &db, const DocumentHead &, const QList<DocumentLine> &lines) {
            for (const DocumentLine &l : lines) {
                if (l.index == 2)
                    return DbResult::failure(QStringLiteral("line 2"));
                QSqlQuery q(db);
                q.prepare(QStringLiteral("UPDATE goods SET F_qty = F_qty + 1 WHERE F_spid = ?"));
                // Cell 1 holds the goods id, the column enterMoves_data also treats as the goods
                // id.
                q.addBindValue(l.cells[1].toLongLong());
                if (!q.exec())
                    return DbResult::failure(q.lastError());
            }
            return DbResult::success();
        };
        DocumentStore store(kind);
        // Goods A sits on index 1 and goods B on index 2, so the hook touches A before failing.
        const DocResult saved = store.save(planHead(), {planLine(1, mGoodsA, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
                                                         planLine(2, mGoodsB, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"))});
        QVERIFY(saved.ok());
        // The failed audit leaves f_checkflag 0, f_spdate NULL and goods A's stock at its starting
        // 40, so the hook's update went back with the stamp.
        QCOMPARE(store.audit(saved.number, QStringLiteral("admin"), QStringLiteral("2026-12-02")).status, DocStatus::Failed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps WHERE f_checkflag = 0 AND f_spdate IS NULL")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mGoodsA}).toDouble(), 40.0);
    }

    // A re-save replaces head and lines; a delete removes both.
    void resaveAndDelete()
    {
        DocumentStore store(PurchasePlan::kind());
        const DocResult saved = store.save(planHead(), {planLine(1, mGoodsA, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
                                                         planLine(2, mGoodsB, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"))});
        QVERIFY(saved.ok());
        // Passing the number as third argument re-saves: the head row stays single and the two old
        // lines are replaced by the one with index 4.
        QVERIFY(store.save(planHead(), {planLine(4, mGoodsB, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6"))}, saved.number).ok());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhspm WHERE F_index = 4")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")), 1);
        QVERIFY(store.remove(saved.number).ok());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")) + count(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")), 0);
        // A document no longer there is refused with the same status as an audited one.
        QCOMPARE(store.remove(saved.number).status, DocStatus::AlreadyAudited);
    }

    // Buyers, goods and the last supplier: none, one, several; typed text is only ever a value.
    void lookups()
    {
        // Staff codes 0101 and 0102 sit under 01.
        addStaff(QStringLiteral("01"), QStringLiteral("采购部"), QStringLiteral("cgb"));
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        addStaff(QStringLiteral("0102"), QStringLiteral("李采购"), QStringLiteral("lcg"));
        // Short codes match without regard to case: ZCG finds 张采购 by zcg, and cg matches both
        // buyers.
        QCOMPARE(DocumentLookups::buyers(QStringLiteral("ZCG")).name, QStringLiteral("张采购"));
        QCOMPARE(DocumentLookups::buyers(QStringLiteral("cg")).count, 2); // the department is no buyer
        QCOMPARE(DocumentLookups::buyers(QStringLiteral("x' OR '1'='1")).count, 0);

        // The fifth argument set to 1 makes this goods stopped; its code amxt shares the prefix
        // amx with the amxl of 阿莫西林胶囊.
        addGoods(QStringLiteral("停购药"), QStringLiteral("amxt"), 1, 0, 1);
        const LineLookup one = DocumentLookups::purchasableGoods(QStringLiteral("AMX"));
        QCOMPARE(one.count, 1); // the stopped goods is not offered
        // The single match returns its row, keyed by the display column 名称.
        QCOMPARE(one.row.value(QStringLiteral("名称")).toString(), QStringLiteral("阿莫西林胶囊"));
        // A goods number finds that goods, and empty text lists both purchasable goods; neither a
        // query fragment nor a lone % matches anything.
        QCOMPARE(DocumentLookups::purchasableGoods(QString::number(mGoodsB)).count, 1);
        QCOMPARE(DocumentLookups::purchasableGoods(QString()).count, 2);
        QCOMPARE(DocumentLookups::purchasableGoods(QStringLiteral("1 OR 1=1")).count, 0);
        QCOMPARE(DocumentLookups::purchasableGoods(QStringLiteral("%")).count, 0);
        // A purchase finds goods by short code or goods number, not by digits of a barcode.
        exec(QStringLiteral("UPDATE goods SET F_goodsentry = '6901234567892' WHERE F_spid = ?"), {mGoodsB});
        QCOMPARE(DocumentLookups::purchasableGoods(QStringLiteral("4567")).count, 0);
        QCOMPARE(DocumentLookups::purchasableGoods(QStringLiteral("6901234567892")).count, 0);
        QCOMPARE(DocumentLookups::purchasableGoods(QStringLiteral("BLG")).count, 1);
        // goodsStock gives the stock as text for a goods number and empty text for one that is not
        // a number.
        QCOMPARE(DocumentLookups::goodsStock(QString::number(mGoodsA)), QStringLiteral("40"));
        QCOMPARE(DocumentLookups::goodsStock(QStringLiteral("x")), QString());

        const qint64 early = addClient(QStringLiteral("早供应商"), QStringLiteral("z"));
        const qint64 late = addClient(QStringLiteral("晚供应商"), QStringLiteral("w"));
        const qint64 other = addClient(QStringLiteral("未审供应商"), QStringLiteral("o"));
        // The trailing two arguments differ: JH1 and JH2 carry 1 and 1, JH3 carries 0 in the last,
        // JT1 carries -1 before it. Of JH1 and JH2, JH1 is later, so its supplier 晚供应商 is found,
        // though JH3 and JT1 are dated later still.
        addAcceptance(QStringLiteral("JH1"), QStringLiteral("2026-11-20"), late, mGoodsA, 1, 1);
        addAcceptance(QStringLiteral("JH2"), QStringLiteral("2026-10-01"), early, mGoodsA, 1, 1);
        addAcceptance(QStringLiteral("JH3"), QStringLiteral("2026-12-01"), other, mGoodsA, 1, 0);
        addAcceptance(QStringLiteral("JT1"), QStringLiteral("2026-12-05"), other, mGoodsA, -1, 1);
        std::optional<LastAcceptance::Line> last;
        QVERIFY(LastAcceptance::find(QSqlDatabase::database(), mGoodsA, &last));
        QVERIFY(last);
        QCOMPARE(last->supplierName, QStringLiteral("晚供应商"));
        // find returns true for goods B as well; only the empty optional shows that no line was
        // found.
        QVERIFY(LastAcceptance::find(QSqlDatabase::database(), mGoodsB, &last));
        QVERIFY(!last);
    }
};

// The grid's rules: keys, Enter, F5, amounts.
class DocumentLinesTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row types its text key by key into row 1 and expects the cell's text: a second point is
    // dropped wherever it comes, a leading point is the one allowed, the plan's quantity takes no
    // minus and no letters, read-only columns take nothing, and the remark takes every key.
    void keys_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::newRow("quantity drops a second point") << int(Column::Qty) << QStringLiteral("1.2.3") << QStringLiteral("1.23");
        QTest::newRow("a leading point counts") << int(Column::Price) << QStringLiteral(".5.") << QStringLiteral(".5");
        QTest::newRow("no minus in the plan") << int(Column::Qty) << QStringLiteral("-2a") << QStringLiteral("2");
        QTest::newRow("amount is read-only") << int(Column::Amount) << QStringLiteral("9") << QString();
        QTest::newRow("name is read-only") << int(Column::Name) << QStringLiteral("x") << QString();
        QTest::newRow("remark takes any text") << int(Column::Remark) << QStringLiteral("a-1.") << QStringLiteral("a-1.");
    }
    void keys()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        DocumentLines lines(PurchasePlan::kind());
        // typeKey is called per character, so each key is judged against the cell's text so far.
        for (QChar ch : typed)
            lines.typeKey(1, col, ch);
        QCOMPARE(lines.text(1, col), cell);
    }

    void rowGateAndSigned()
    {
        DocumentLines lines(PurchasePlan::kind());
        // Row 2 opens for typing only once row 1 carries a goods name.
        QVERIFY(!lines.typeKey(2, Column::GoodsId, u'1')); // row 1 has no goods name
        lines.setText(1, Column::Name, QStringLiteral("阿莫西林"));
        QVERIFY(lines.typeKey(2, Column::GoodsId, u'1'));
        QVERIFY(lines.typeKey(2, Column::GoodsId, u'2', true)); // a fresh cell starts anew
        QCOMPARE(lines.text(2, Column::GoodsId), QStringLiteral("2"));

        // A copy of the plan kind with a signed quantity shows that the key rule comes from the
        // kind's column: in "-1-.5" the second minus is dropped, giving -1.5.
        DocumentKind signedKind = PurchasePlan::kind();
        signedKind.columns[Column::Qty].keys = KeyRule::SignedDecimal;
        DocumentLines s(signedKind);
        for (QChar ch : QStringLiteral("-1-.5"))
            s.typeKey(1, Column::Qty, ch);
        QCOMPARE(s.text(1, Column::Qty), QStringLiteral("-1.5"));
        // A minus after the digits is taken once too.
        signedKind.columns[Column::Price].keys = KeyRule::SignedDecimal;
        // In "1-.-5" the minus after the 1 is kept and the later one dropped, so a cell takes one
        // minus wherever it comes.
        DocumentLines t(signedKind);
        for (QChar ch : QStringLiteral("1-.-5"))
            t.typeKey(1, Column::Price, ch);
        QCOMPARE(t.text(1, Column::Price), QStringLiteral("1-.5"));
    }

    // The target is QPoint(column, row). Enter on the goods id goes to the name, Enter on the
    // price in column 7 skips column 8 for the remark in 9, Enter on the remark or the last
    // supplier wraps to column 1 of the next row, and Enter at the end of the last row appends a
    // row.
    void enterMoves_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("rows");
        // initialRows is the row count a new grid starts with.
        const int last = PurchasePlan::kind().initialRows;
        QTest::newRow("goods id to name") << 1 << 1 << QPoint(2, 1) << last;
        QTest::newRow("price jumps to remark") << 1 << 7 << QPoint(9, 1) << last;
        QTest::newRow("remark wraps") << 3 << 9 << QPoint(1, 4) << last;
        QTest::newRow("last supplier wraps") << 3 << 10 << QPoint(1, 4) << last;
        QTest::newRow("last row appends one") << last << 9 << QPoint(1, last + 1) << last + 1;
    }
    void enterMoves()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QPoint, to);
        QFETCH(int, rows);
        DocumentLines lines(PurchasePlan::kind());
        // enterTarget can also grow the grid, which lineRows then shows.
        QCOMPARE(lines.enterTarget(row, col), to);
        QCOMPARE(lines.lineRows(), rows);
    }

    void amountsInFen()
    {
        DocumentLines lines(PurchasePlan::kind());
        lines.setText(1, Column::GoodsId, QStringLiteral("5"));
        lines.setText(1, Column::Name, QStringLiteral("阿莫西林胶囊"));
        lines.setText(1, Column::Qty, QStringLiteral("3"));
        lines.setText(1, Column::Price, QStringLiteral("0.335"));
        QVERIFY(lines.recomputeAmount(1));
        QCOMPARE(lines.text(1, Column::Amount), QStringLiteral("1.02")); // 3 x 0.34, the price as shown
        lines.setText(2, Column::GoodsId, QStringLiteral("6"));
        lines.setText(2, Column::Name, QStringLiteral("板蓝根颗粒"));
        lines.setText(2, Column::Qty, QStringLiteral("0.1"));
        lines.setText(2, Column::Price, QStringLiteral("0.2"));
        QVERIFY(lines.recomputeAmount(2));
        // Row 2 is 0.1 x 0.2 = 0.02, so the total is 102 + 2 = 104 fen.
        QCOMPARE(lines.totalFen(), 104);
        // A code whose goods were not found is no line, and has no amount.
        lines.setText(3, Column::GoodsId, QStringLiteral("7"));
        lines.setText(3, Column::Qty, QStringLiteral("2"));
        lines.setText(3, Column::Price, QStringLiteral("1"));
        QVERIFY(!lines.recomputeAmount(3));
        QCOMPARE(lines.text(3, Column::Amount), QString());
        // Taking the quantity back takes the amount; the named line stays for the save to
        // refuse, and the total counts what it holds.
        lines.setText(2, Column::Qty, QString());
        // An empty quantity clears the amount, but the row keeps its name, so keptLines still
        // counts two lines and the total drops to 102.
        QVERIFY(!lines.recomputeAmount(2));
        QCOMPARE(lines.text(2, Column::Amount), QString());
        QCOMPARE(lines.keptLines().size(), 2);
        QCOMPARE(lines.totalFen(), 102);
        // Goods dropped from a line (its code changed) take its amount out of the total.
        lines.setText(2, Column::Qty, QStringLiteral("0.1"));
        QVERIFY(lines.recomputeAmount(2));
        QCOMPARE(lines.totalFen(), 104);
        // dropGoods keeps the code 6 but clears the amount and takes the row out of keptLines,
        // leaving one line and 102 fen.
        lines.dropGoods(2);
        QCOMPARE(lines.text(2, Column::GoodsId), QStringLiteral("6"));
        QCOMPARE(lines.text(2, Column::Amount), QString());
        QCOMPARE(lines.keptLines().size(), 1);
        QCOMPARE(lines.totalFen(), 102);

        // F5: rows below move up; the last row is blanked, never removed.
        lines.removeLine(1);
        // The row holding code 6 moved up into row 1, and the grid lost a row.
        QCOMPARE(lines.text(1, Column::GoodsId), QStringLiteral("6"));
        QCOMPARE(lines.lineRows(), PurchasePlan::kind().initialRows - 1);
        // The last row is only blanked: the grid keeps its spare row.
        const int rows = lines.lineRows();
        // The last row gets a code so that its blanking can be seen.
        lines.setText(rows, Column::GoodsId, QStringLiteral("8"));
        lines.removeLine(rows);
        QCOMPARE(lines.lineRows(), rows);
        QCOMPARE(lines.text(rows, Column::GoodsId), QString());
        // A one-row grid shows the rule at its smallest: removing its only row blanks it.
        DocumentKind oneRow = PurchasePlan::kind();
        oneRow.initialRows = 1;
        DocumentLines single(oneRow);
        single.setText(1, Column::GoodsId, QStringLiteral("6"));
        single.removeLine(1);
        QCOMPARE(single.lineRows(), 1);
        QCOMPARE(single.text(1, Column::GoodsId), QString());
    }
};

// States and buttons of a sheet after each action.
class DocumentSessionTest : public QObject
{
    Q_OBJECT
private slots:
    // actions is a string of one-letter steps applied after open, and buttons is the expected
    // enabled set as a bit mask. always holds the buttons on in every state, view adds those on
    // while a document is shown.
    void transitions_data()
    {
        using S = DocumentSession;
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("current");
        const QStringList three{QStringLiteral("GJ1"), QStringLiteral("GJ2"), QStringLiteral("GJ3")};
        const int always = S::Exit | S::Delete | S::Print | S::Export;
        const int view = always | S::New | S::Edit | S::Audit;
        // An empty list opens Empty with no current number and only New besides the always-on
        // buttons.
        QTest::newRow("open empty") << QStringList() << QString() << int(S::State::Empty) << (always | S::New) << QString();
        // Opening shows the last number, so First and Prev are on and Next and Last off.
        QTest::newRow("open at last") << three << QString() << int(S::State::Browsing) << (view | S::First | S::Prev) << QStringLiteral("GJ3");
        // f moves to GJ1, where Next and Last come on and First and Prev go off; a Prev there
        // stays on GJ1.
        QTest::newRow("first") << three << QStringLiteral("f") << int(S::State::Browsing) << (view | S::Next | S::Last) << QStringLiteral("GJ1");
        QTest::newRow("prev at start stays") << three << QStringLiteral("fp") << int(S::State::Browsing) << (view | S::Next | S::Last) << QStringLiteral("GJ1");
        QTest::newRow("prev enables all") << three << QStringLiteral("p") << int(S::State::Browsing)
                                          << (view | S::First | S::Prev | S::Next | S::Last) << QStringLiteral("GJ2");
        // From GJ1 two Nexts reach GJ3 and the third leaves it there, with all four navigation
        // buttons expected on.
        QTest::newRow("next to the end") << three << QStringLiteral("fnnn") << int(S::State::Browsing)
                                         << (view | S::First | S::Prev | S::Next | S::Last) << QStringLiteral("GJ3");
        QTest::newRow("last") << three << QStringLiteral("fl") << int(S::State::Browsing) << (view | S::First | S::Prev) << QStringLiteral("GJ3");
        // Starting a new document turns navigation, Edit and Audit off and Save on; navigation
        // steps are ignored meanwhile and the current number stays GJ3.
        QTest::newRow("new") << three << QStringLiteral("N") << int(S::State::New) << (always | S::Save) << QStringLiteral("GJ3");
        QTest::newRow("navigation ignored in entry") << three << QStringLiteral("Nf") << int(S::State::New) << (always | S::Save) << QStringLiteral("GJ3");
        // Asking to save turns Save off; a failed save turns it back on.
        QTest::newRow("save asked") << three << QStringLiteral("Na") << int(S::State::New) << always << QStringLiteral("GJ3");
        QTest::newRow("save failed") << three << QStringLiteral("Nax") << int(S::State::New) << (always | S::Save) << QStringLiteral("GJ3");
        // After the save the session browses again and shows the number it was given, GJ2.
        QTest::newRow("saved shows it") << three << QStringLiteral("fNas") << int(S::State::Browsing) << (view | S::First | S::Prev) << QStringLiteral("GJ2");
        QTest::newRow("edit") << three << QStringLiteral("E") << int(S::State::Editing) << (always | S::Save) << QStringLiteral("GJ3");
        // A refused edit empties the sheet: no current number, only New.
        QTest::newRow("edit refused empties") << three << QStringLiteral("R") << int(S::State::Empty) << (always | S::New) << QString();
    }
    void transitions()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, actions);
        QFETCH(int, state);
        QFETCH(int, buttons);
        QFETCH(QString, current);
        // A fresh session is opened on the list before the actions run.
        DocumentSession s;
        s.open(list);
        for (QChar a : actions) {
            switch (a.toLatin1()) {
            case 'f': s.first(); break;
            case 'p': s.prev(); break;
            case 'n': s.next(); break;
            case 'l': s.last(); break;
            case 'N': s.startNew(); break;
            case 'E': s.startEdit(); break;
            case 'a': s.saveAsked(); break;
            case 'x': s.saveFailed(); break;
            // The saved document is the second one of the reopened list.
            case 's': s.saved(list, QStringLiteral("GJ2")); break;
            case 'R': s.refused(); break;
            }
        }
        QCOMPARE(int(s.state()), state);
        QCOMPARE(int(s.enabled()), buttons);
        QCOMPARE(s.current(), current);
        // EditMode is "EDIT" only in the Editing state and empty otherwise.
        QCOMPARE(s.EditMode(), s.state() == DocumentSession::State::Editing ? QStringLiteral("EDIT") : QString());
    }
};

#include "document_test.moc"

PHARMA_TEST(DocumentStoreTest, BothEngines)
PHARMA_TEST(DocumentLinesTest, Plain)
PHARMA_TEST(DocumentSessionTest, Plain)
