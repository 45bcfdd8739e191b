/*
 * Drives the consignment settlement window Tfmjhjsdx through its widgets and keys against a
 * TestDatabase that init builds before each test function and cleanup deletes. Each test installs
 * a Modal::ScopedHook whose pick answers the line picker with the row numbered mWanted, and a
 * ScriptedPrompt that records messages and hands out queued answers. start then runs 新增, the
 * supplier lookup and the pick in that order, so mWanted must be set before Enter reaches the
 * grid. The fixture line JH0000001 is 10 at 10 with 4 already settled, so every test starts from a
 * payable of 6 and a payable amount of 60. Results are read back from the grid, the status panes
 * and the tables through cells, pane, purchaseLine and scalar.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/documentstore.h"
#include "document/settlement.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pjhjs.h"
#include "stock/pjhjsdx.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace docfixture;
using namespace ConsignmentSettlement;

// The consignment settlement as a user drives it: the pick, the amounts per cell, the caps,
// save and audit; and its settlements beside those of the settlement by amount.
class ConsignmentWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids made by init: the goods, the supplier and the stock row of JH0000001. The last is what
    // the picked line shows as its stock id.
    qint64 mGoods = 0, mSupplier = 0, mRow = 0;
    // The 单号 that pick looks for. start overwrites it; otherKindListed sets it by hand before
    // driving the other window.
    QString mWanted = QStringLiteral("JH0000001");

    // Looks a child up by object name. The result is null when no child has that name, and pane
    // and the tests use it without a check.
    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    static QString pane(QWidget &w, const char *name) { return child<QLabel>(w, name)->text(); }
    // Toolbar buttons are found by the number in their object name. As the tests' prompts show, 1
    // begins a sheet, 2 saves and 4 audits.
    static QAbstractButton *button(QWidget &w, int n) { return w.findChild<QAbstractButton *>(QStringLiteral("RzToolButton%1").arg(n)); }

    // A posted purchase line of `qty` at 10 on a stock row holding `stock`, `owed` of it settled.
    qint64 addLine(const QString &no, int flag, double qty, double stock, double owed)
    {
        // The stock row holds `stock` at 10 and carries the supplier, so the picked line shows
        // `stock` in its Stock column (8 for the fixture line).
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_qty, F_price, F_ksid, F_enddate) VALUES (?, ?, 10, ?, '2028-06-30')"),
             {mGoods, stock, mSupplier});
        // The new row's id is taken as the largest F_id. This holds because each call inserts
        // exactly one singprof row just before reading it.
        const qint64 row = scalar(QStringLiteral("SELECT MAX(F_id) FROM singprof")).toLongLong();
        // The header is written already audited and posted, with the given proof flag: init passes
        // 1 for a purchase, returnLine passes -1 for a return.
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES (?, ?, '2026-11-01', ?, 1, 1)"), {no, mSupplier, flag});
        // The line ties to the stock row through F_kcid. Its owed quantity is `owed`, and both
        // owed money and left money are owed × 10. For init's call that is 10 at 10 = 100, with 4
        // owed, 40 and 40.
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, f_enddate, "
                            "f_oweqty, f_owemoney, F_leftmoney) VALUES (?, 1, ?, ?, 10, ?, ?, '2028-06-30', ?, ?, ?)"),
             {no, mGoods, qty, qty * 10, row, owed, owed * 10, owed * 10});
        return row;
    }

    // Answers the modal hook. Any dialog that is not a Tfxd is rejected. In the list, the row
    // whose 单号 equals mWanted is made current before OK; if no row matches, the current row is
    // left as it was.
    int pick(QDialog *d)
    {
        auto *xd = qobject_cast<Tfxd *>(d);
        if (!xd)
            return int(QDialog::Rejected);
        for (int r = 0; r < xd->rowCount(); ++r)
            if (xd->value(r, QStringLiteral("单号")).toString() == mWanted)
                xd->grid()->setCurrentIndex(xd->grid()->model()->index(r, 0));
        // Returns the dialog's own result after OK, so the window sees accepted or rejected
        // exactly as the dialog set it.
        xd->RzBitBtn1Click();
        return d->result();
    }

    // 新增, the supplier, and line `number` picked into row 1; the caret is then on 结算数量.
    void start(QWidget &w, const QString &number = QStringLiteral("JH0000001"))
    {
        // Set before the Enter below so that the hook picks this number.
        mWanted = number;
        button(w, 1)->click();
        auto *supplier = child<QLineEdit>(w, "RzEdit2");
        // The supplier is given by its id, and Enter runs its lookup.
        supplier->setText(QString::number(mSupplier));
        QTest::keyClick(supplier, Qt::Key_Return);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // Enter on row 1, column 1 brings up the line picker, which the installed hook answers
        // through pick.
        grid->setCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Return);
    }

    static QStringList cells(Tfmjhjsdx &w, int from, int to)
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << w.lines()->text(1, c);
        return out;
    }

    QList<double> purchaseLine(const QString &no)
    {
        // Reads f_oweqty, f_owemoney and F_leftmoney of the named purchase line. Each test has one
        // line per number.
        QSqlQuery q = run(QStringLiteral("SELECT f_oweqty, f_owemoney, F_leftmoney FROM proofm WHERE f_proofno = ?"), {no});
        q.next();
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 10, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        // The fixture line: 10 bought, 8 in stock, 4 settled, which gives a payable of 6 and 60.
        mRow = addLine(QStringLiteral("JH0000001"), 1, 10, 8, 4);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Pick, the Enter cap, the amounts, save and audit, and the next pick's smaller payable.
    void settleByQuantity()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjsdx w;
        start(w);
        // The Stock column shows the stock row's 8, not the line's 10.
        QCOMPARE(w.lines()->text(1, Stock), QStringLiteral("8"));
        // The payable 6.00 is the line's 10 less the 4 already settled. The line also carries the
        // purchase price 10, its number and its stock row id.
        QCOMPARE(cells(w, PayableQty, StockId),
                 (QStringList{"6.00", "10", "0", "10", "0", "0", "JH0000001", QString::number(mRow)}));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // After the pick the caret waits on the settle quantity, so the next keys typed go there.
        QCOMPARE(grid->col(), int(Qty));

        // 7 exceeds the payable 6. Enter shows the cap message, puts the payable 6.00 back and
        // keeps the caret on the quantity.
        QTest::keyClicks(grid, QStringLiteral("7"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("结算数量不能大于应应付数量")});
        QCOMPARE(w.lines()->text(1, Qty), QStringLiteral("6.00"));
        QCOMPARE(grid->col(), int(Qty));
        prompts.clear();
        // 3 is within the payable. Right then moves to the settle price, where 9 is typed: the
        // amount is 3 × 9 = 27, the write-off follows it, and both status panes show 27.
        QTest::keyClicks(grid, QStringLiteral("3"));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClicks(grid, QStringLiteral("9"));
        QCOMPARE(cells(w, Settled, WrittenOff), (QStringList{"27.00", "27.00"}));
        QCOMPARE(pane(w, "RzStatusPane1"), QStringLiteral("27"));
        QCOMPARE(pane(w, "RzStatusPane6"), QStringLiteral("27"));
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));

        button(w, 2)->click();
        QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功！！")), qPrintable(prompts.texts().join(u'|')));
        // The saved line keeps the Stock text 8 in F_storeloc and the payable 6 and purchase price
        // 10 as f_jsqty and f_jsprice. It stores the settled 3 at 9 as quantity and price, and 27
        // in all three money columns.
        QSqlQuery q = run(QStringLiteral("SELECT F_storeloc, f_jsqty, f_jsprice, F_qty, F_price, F_money, F_actmoney, F_czmoney "
                                         "FROM payproofm"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("8"));
        QCOMPARE((QList<double>{q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                                q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble()}),
                 (QList<double>{6, 10, 3, 9, 27, 27, 27}));
        QCOMPARE(scalar(QStringLiteral("SELECT f_czje FROM payproofs")).toDouble(), 27.0);
        // The header records the 27 written off and f_jsfs 2 for a settlement saved from this
        // window; otherKindListed audits one saved elsewhere.
        QCOMPARE(scalar(QStringLiteral("SELECT f_jsfs FROM payproofs")).toInt(), 2);

        prompts.clear();
        // Answers in order: Yes to the audit question, Ok to its success message, No to printing.
        prompts.answers << PromptService::Answer::Yes << PromptService::Answer::Ok << PromptService::Answer::No;
        button(w, 4)->click();
        QCOMPARE(prompts.texts(), (QStringList{"确认要审核结算单吗?", "保存成功！！", "确认打印吗?"}));
        // The audit adds 3 to the owed quantity (4 → 7) and 27 to owed and left money (40 → 67).
        // It also books 27 to the supplier's F_BuyPAYMoney.
        QCOMPARE(purchaseLine(QStringLiteral("JH0000001")), (QList<double>{7, 67, 67}));
        QCOMPARE(scalar(QStringLiteral("SELECT F_BuyPAYMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}).toDouble(), 27.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_Flag FROM ClientAcnt")).toString(), QStringLiteral("9"));

        // Picking the same line again shows a payable of 10 − 7 = 3.
        start(w);
        QCOMPARE(w.lines()->text(1, PayableQty), QStringLiteral("3.00"));
    }

    // The caps on a caret move; each takes the amounts and totals with it.
    void caps_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");     // empty: left at the purchase price
        QTest::addColumn<QString>("writeOff");  // empty: left as the amount made it
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("after"); // 结算数量, 结算单价, 结算金额, 冲账金额
        QTest::addColumn<QString>("total");
        // A caret move shows this message; Enter shows another, checked in enterCapAnyLength.
        // Quantity 7 over the payable 6 is cut to 6.00, giving 6 × 10 = 60.
        QTest::newRow("quantity above payable") << "7" << "" << "" << QStringList{"结算数量不能大于应付数量"}
                                                << QStringList{"6.00", "10", "60.00", "60.00"} << "60";
        // Price 11 above the purchase price 10 is put back to 10, so quantity 2 yields 20.
        QTest::newRow("price above purchase price") << "2" << "11" << "" << QStringList{"结算单加不能大于进货单价"}
                                                    << QStringList{"2", "10", "20.00", "20.00"} << "20";
        // A write-off of 70 is cut to the payable amount 6 × 10 = 60, not to the line's amount of
        // 20.
        QTest::newRow("write-off above payable") << "2" << "" << "70" << QStringList{"冲账金额不能大于应付金额"}
                                                 << QStringList{"2", "10", "20.00", "60"} << "20";
        // Ten digits are capped the same way as 7.
        QTest::newRow("quantity of ten digits") << "1234567890" << "" << "" << QStringList{"结算数量不能大于应付数量"}
                                                << QStringList{"6.00", "10", "60.00", "60.00"} << "60";
        // Under every cap nothing changes: 2 × 8 = 16, the typed write-off 5 stays, and the total
        // follows the amount, not the write-off.
        QTest::newRow("within every cap") << "2" << "8" << "5" << QStringList{} << QStringList{"2", "8", "16.00", "5"} << "16";
    }
    void caps()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, writeOff);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, after);
        QFETCH(QString, total);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjsdx w;
        start(w);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // An empty cell in the data row leaves that column untouched. Otherwise the caret is put
        // on the column and the text typed into it.
        auto typeAt = [&](int col, const QString &text) {
            if (text.isEmpty())
                return;
            grid->setCell(1, col);
            QTest::keyClicks(grid, text);
        };
        typeAt(Qty, qty);
        typeAt(SettlePrice, price);
        typeAt(WrittenOff, writeOff);
        // A click on a cell of another row moves the caret off the line, and that move is what
        // applies the caps; no Enter is pressed.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, Name)).center());
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(cells(w, Qty, WrittenOff), after);
        // The first status pane totals the settled amounts.
        QCOMPARE(pane(w, "RzStatusPane1"), total);
    }

    // Enter caps a quantity above the payable whatever its length; the amounts follow the cut
    // quantity and agree with each other and with the totals.
    void enterCapAnyLength_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::newRow("one digit") << "7";
        QTest::newRow("ten digits") << "1234567890";
        // Twenty digits exceed the range of a 64-bit integer, and the cap still has to apply.
        QTest::newRow("twenty digits") << "12345678901234567890";
    }
    void enterCapAnyLength()
    {
        QFETCH(QString, qty);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjsdx w;
        start(w);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // Typed straight after start, since the caret is already on the quantity.
        QTest::keyClicks(grid, qty);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("结算数量不能大于应应付数量")});
        // Whatever was typed, the line ends at payable 6.00 × 10 = 60.00, written off in full, and
        // both panes show 60.
        QCOMPARE(cells(w, Qty, WrittenOff), (QStringList{"6.00", "10", "60.00", "60.00"}));
        QCOMPARE(pane(w, "RzStatusPane1"), QStringLiteral("60"));
        QCOMPARE(pane(w, "RzStatusPane6"), QStringLiteral("60"));
    }

    // A return line: the quantity typed negative, capped the other way, settled in part.
    void returnLine()
    {
        // A return (flag -1) of 10 with 5 in stock and nothing settled, so its payable is -10.
        addLine(QStringLiteral("JT0000001"), -1, 10, 5, 0);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjsdx w;
        start(w, QStringLiteral("JT0000001"));
        QCOMPARE(w.lines()->text(1, PayableQty), QStringLiteral("-10.00"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // -12 lies beyond -10 in the return's direction. The caret move caps it to -10, giving -10
        // × 10 = -100.
        QTest::keyClicks(grid, QStringLiteral("-12"));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("结算数量不能大于应付数量")});
        QCOMPARE(w.lines()->text(1, Settled), QStringLiteral("-100.00"));
        grid->setCell(1, Qty);
        // -4 lies within -10 and is kept: -4 × 10 = -40, written off in full.
        QTest::keyClicks(grid, QStringLiteral("-4"));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(cells(w, Settled, WrittenOff), (QStringList{"-40.00", "-40.00"}));
        button(w, 2)->click();
        // Queued after the save, whose success message needs no answer.
        prompts.answers << PromptService::Answer::Yes << PromptService::Answer::Ok << PromptService::Answer::No;
        button(w, 4)->click();
        // The audit raises the owed quantity by 4, while owed money falls to -40 and left money
        // rises to 40. The next pick shows -(10 − 4) = -6.
        QCOMPARE(purchaseLine(QStringLiteral("JT0000001")), (QList<double>{4, -40, 40}));
        start(w, QStringLiteral("JT0000001"));
        QCOMPARE(w.lines()->text(1, PayableQty), QStringLiteral("-6.00"));
    }

    // A settlement of the other kind is listed but not edited here; each audit keeps its own rules.
    void otherKindListed()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        {
            // The by-amount window is built and destroyed within this block, so its sheet is saved
            // before the consignment window opens.
            Tfmjhjs byAmount;
            mWanted = QStringLiteral("JH0000001");
            button(byAmount, 1)->click();
            auto *supplier = child<QLineEdit>(byAmount, "RzEdit2");
            supplier->setText(QString::number(mSupplier));
            QTest::keyClick(supplier, Qt::Key_Return);
            auto *grid = child<LineGrid>(byAmount, "RzStringGrid1");
            grid->setCell(1, 1);
            QTest::keyClick(grid, Qt::Key_Return);
            // Settled and written-off amounts of 30 are set in the by-amount columns directly
            // rather than typed.
            byAmount.lines()->setText(1, SettlementByAmount::Settled, QStringLiteral("30"));
            byAmount.lines()->setText(1, SettlementByAmount::WrittenOff, QStringLiteral("30"));
            button(byAmount, 2)->click();
        }
        Tfmjhjsdx w;
        // The consignment window opens on the saved by-amount settlement, JJ0000001.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("JJ0000001"));
        // For that sheet button 3 is disabled, while the audit button 4 stays enabled.
        QVERIFY(!button(w, 3)->isEnabled());
        QVERIFY(button(w, 4)->isEnabled());
        prompts.answers << PromptService::Answer::Yes << PromptService::Answer::Ok << PromptService::Answer::No;
        button(w, 4)->click();
        QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功！！")), qPrintable(prompts.texts().join(u'|')));
        // By amount: the quantity settled so far stays as it was.
        QCOMPARE(purchaseLine(QStringLiteral("JH0000001")), (QList<double>{4, 70, 70}));
    }
};

#include "pjhjsdx_test.moc"

PHARMA_TEST(ConsignmentWindowTest, BothEngines)
