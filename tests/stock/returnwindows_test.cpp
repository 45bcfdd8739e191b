/*
 * Tests the purchase-return window (Tfmjhthd) and the price-correction window (Tfmjhbj) by typing
 * into their line grid as a user would. Each test function gets a fresh TestDatabase from init,
 * which holds a goods item, a supplier, a stock row of 10 at 2.5 and a posted acceptance line of
 * 10 at 5 tied to that stock row; cleanup deletes it. pickLine fills row 1 through the supplier
 * edit and the goods pick list, and a Modal hook answers the pick list with its first row.
 * ScriptedPrompt records each message shown, so tests compare message texts instead of clicking
 * dialogs.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "pickfirst.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/pricecorrection.h"
#include "document/purchasereturn.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pjhbj.h"
#include "stock/pjhthd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace docfixture;

// The return's and the correction's quantity caps and keys, typed as a user types them.
class ReturnWindowsTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // mRow is the id of the stock row made in init; a picked line must carry it as its StockId.
    qint64 mGoods = 0, mSupplier = 0, mRow = 0;

    // The template keyword is needed because W is a dependent type; the child is found by object
    // name among all descendants.
    template <class T, class W>
    static T *child(W &w, const char *name) { return w.template findChild<T *>(QString::fromLatin1(name)); }
    // Builds the button name from n, so n = 1 clicks RzToolButton1.
    template <class W>
    static void click(W &w, int n) { child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->click(); }

    // 新增, the supplier, and the first offered source picked into row 1 by typing "amx".
    template <class W>
    void pickLine(W &w)
    {
        click(w, 1);
        auto *supplier = child<QLineEdit>(w, "RzEdit2");
        supplier->setText(QStringLiteral("gzyy"));
        QTest::keyClick(supplier, Qt::Key_Return);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // The caret must sit on row 1, column 1 before typing, or the keys land in another cell.
        grid->setCell(1, 1);
        QTest::keyClicks(grid, QStringLiteral("amx"));
        // Enter on "amx" opens a pick dialog, which the test's Modal::ScopedHook answers with its
        // first row.
        QTest::keyClick(grid, Qt::Key_Return);
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("0");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 5, 10);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        // Ten on hand at 2.5: the return caps at this 10 and takes 2.50 as the line price.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_enddate, F_ksid, F_jrdate) "
                            "VALUES (?, 'A区', 10, 2.5, '2028-06-30', ?, '2026-11-01')"), {mGoods, mSupplier});
        // The singprof row just inserted is the one with the largest id, so MAX(F_id) yields it.
        mRow = scalar(QStringLiteral("SELECT MAX(F_id) FROM singprof")).toLongLong();
        // A posted acceptance line of 10 at 5 for the correction.
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES ('JH0000001', ?, '2026-11-01', 1, 1, 1)"), {mSupplier});
        // F_kcid ties the acceptance line to mRow, so the correction's pick finds accepted
        // quantity 10, price 5 and source JH0000001.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                            "f_enddate) VALUES ('JH0000001', 1, ?, 10, 5, 50, ?, '2028-06-30')"), {mGoods, mRow});
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Above the batch's stock: an arrow stays on the capped quantity, Enter goes on after the cut.
    void returnCap_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("caretRow");
        QTest::addColumn<int>("caretCol");
        // The arrow key keeps the caret on row 1 in Qty, while Enter moves it to row 2, column 1.
        QTest::newRow("arrow") << int(Qt::Key_Right) << 1 << int(PurchaseReturn::Qty);
        QTest::newRow("enter") << int(Qt::Key_Return) << 2 << 1;
    }
    void returnCap()
    {
        QFETCH(int, key);
        QFETCH(int, caretRow);
        QFETCH(int, caretCol);
        using namespace PurchaseReturn;
        ScriptedPrompt prompts;
        // While the hook is in scope, every modal dialog is answered by pickFirstRow.
        Modal::ScopedHook hook(pickFirstRow());
        Tfmjhthd w;
        pickLine(w);
        DocumentLines *l = w.lines();
        QCOMPARE(l->text(1, StockId), QString::number(mRow));
        // A newly picked line starts at quantity 1.
        QCOMPARE(l->text(1, Qty), QStringLiteral("1"));
        QCOMPARE(l->text(1, Price), QStringLiteral("2.50"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("10"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        QCOMPARE(grid->col(), int(Qty));
        // What the pane showed last is not what the cap tests.
        child<QLabel>(w, "RzStatusPane2")->setText(QStringLiteral("100"));
        // Drops the earlier prompts so that only the cap's message is compared.
        prompts.clear();
        QTest::keyClicks(grid, QStringLiteral("12"));
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("退货数量不能大于当前批次库存量")});
        QCOMPARE(l->text(1, Qty), QStringLiteral("10"));
        // Amount is the capped quantity times the price: 10 × 2.5 = 25.
        QCOMPARE(l->text(1, Amount), QStringLiteral("25"));
        QCOMPARE(grid->row(), caretRow);
        QCOMPARE(grid->col(), caretCol);
        // The read-only cells of the batch take no keys.
        grid->setCell(1, Batch);
        QTest::keyClicks(grid, QStringLiteral("X"));
        QCOMPARE(l->text(1, Batch), QString());
    }

    // The correction's cap moves on and the amount follows; without a supplier Enter stays.
    void correctionCapAndKeys()
    {
        using namespace PriceCorrection;
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(pickFirstRow());
        Tfmjhbj w;
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // With no supplier entered, Enter on row 1, column 1 leaves the caret in column 1.
        click(w, 1);
        grid->setCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->col(), 1);
        pickLine(w);
        DocumentLines *l = w.lines();
        QCOMPARE(l->text(1, StockId), QString::number(mRow));
        QCOMPARE(l->text(1, AcceptedQty), QStringLiteral("10"));
        QCOMPARE(l->text(1, AcceptedPrice), QStringLiteral("5"));
        QCOMPARE(l->text(1, Source), QStringLiteral("JH0000001"));
        QCOMPARE(grid->col(), int(Qty));
        QTest::keyClicks(grid, QStringLiteral("12"));
        // 12 exceeds the accepted 10, so the quantity is cut to 10 and the caret moves on to
        // Difference.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompts.lastText(), QStringLiteral("调价数量不能大于进货数量"));
        QCOMPARE(l->text(1, Qty), QStringLiteral("10"));
        QCOMPARE(grid->col(), int(Difference));
        QTest::keyClicks(grid, QStringLiteral("-0.5"));
        // Amount is quantity times difference: 10 × -0.5 = -5, and status pane 1 shows the same
        // total.
        QCOMPARE(l->text(1, Amount), QStringLiteral("-5"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("-5"));
        // A difference that is no number starts again from 1.
        l->setText(1, Difference, QStringLiteral("5-"));
        // setText does not go through typing, so the signal is emitted by hand to run the same
        // handler a keystroke would.
        emit grid->cellTyped(1, Difference);
        QCOMPARE(prompts.lastText(), QStringLiteral("输入格式错误"));
        QCOMPARE(l->text(1, Difference), QStringLiteral("1"));
        // After the difference resets to 1, the amount is 10 × 1 = 10.
        QCOMPARE(l->text(1, Amount), QStringLiteral("10"));
    }
};

#include "returnwindows_test.moc"

PHARMA_TEST(ReturnWindowsTest, BothEngines)
