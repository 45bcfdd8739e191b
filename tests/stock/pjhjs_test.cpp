/*
 * Drives the settlement-by-amount window Tfmjhjs as a user would, then checks the grid, the status
 * panes, the prompts and the rows written to payproofm, clientinfo and proofm. init seeds one
 * supplier with two checked purchases and one checked return of a single goods, plus clientinfo
 * amounts of 150 bought and 30 returned. start presses 新增, looks the supplier up and picks proofs
 * into the grid through the Modal hook, which sends every dialog to pick. calculate fills the paid
 * and written-off edits and runs 计算, and the data-driven tests repeat these steps once per row.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/settlement.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pjhjs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace docfixture;
using namespace SettlementByAmount;

// The settlement by amount as a user drives it: supplier, picks, 计算, the caps, save and audit.
class SettlementWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Every proof and the clientinfo row belong to mSupplier, and mGoods is the only goods on each
    // line.
    qint64 mGoods = 0, mSupplier = 0;
    QString mWanted;       // the 单号 the pick list takes
    bool mPickAll = false; // ... or "全选"

    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    static QString pane(QWidget &w, const char *name) { return child<QLabel>(w, name)->text(); }
    static void click(QWidget &w, int n) { w.findChild<QAbstractButton *>(QStringLiteral("RzToolButton%1").arg(n))->click(); }

    // Inserts a checked proof with one detail line whose money is qty × price. Flag 1 is a
    // purchase and -1 a return, which the grid shows with a negative quantity and payable, for
    // example JT0000001 as -3 and -30.
    void addLine(const QString &no, int flag, double qty, double price)
    {
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, f_proofflag, f_checkflag, F_transflag) "
                            "VALUES (?, ?, '2026-11-01', ?, 1, 1)"), {no, mSupplier, flag});
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid, "
                            "f_enddate) VALUES (?, 1, ?, ?, ?, ?, 7, '2028-06-30')"), {no, mGoods, qty, price, qty * price});
    }

    // Answers a pick list: it sets 全选 from mPickAll, makes current the row whose 单号 is mWanted
    // (the current row stays if none matches) and confirms. Any other dialog is rejected.
    int pick(QDialog *d)
    {
        auto *xd = qobject_cast<Tfxd *>(d);
        if (!xd)
            return int(QDialog::Rejected);
        child<QCheckBox>(*xd, "RzCheckBox1")->setChecked(mPickAll);
        for (int r = 0; r < xd->rowCount(); ++r)
            if (xd->value(r, QStringLiteral("单号")).toString() == mWanted)
                xd->grid()->setCurrentIndex(xd->grid()->model()->index(r, 0));
        xd->RzBitBtn1Click();
        return d->result();
    }

    // 新增, the supplier typed and looked up, and the lines picked one by one into rows 1...
    void start(Tfmjhjs &w, const QStringList &numbers)
    {
        click(w, 1);
        auto *supplier = child<QLineEdit>(w, "RzEdit2");
        supplier->setText(QString::number(mSupplier));
        QTest::keyClick(supplier, Qt::Key_Return);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // Each Return on column 1 of row i + 1 opens the pick list, which takes numbers[i], so
        // kParts fills rows 1 to 3 in that order.
        for (int i = 0; i < numbers.size(); ++i) {
            mWanted = numbers[i];
            grid->setCell(i + 1, 1);
            QTest::keyClick(grid, Qt::Key_Return);
        }
    }

    void calculate(Tfmjhjs &w, const QString &paid, const QString &writtenOff)
    {
        child<QLineEdit>(w, "RzEdit5")->setText(paid);
        child<QLineEdit>(w, "RzEdit6")->setText(writtenOff);
        w.calculateClick();
    }

    // Returns the texts of rows 1 to rows in one column, counting lines from 1.
    static QStringList column(Tfmjhjs &w, int col, int rows = 3)
    {
        QStringList out;
        for (int r = 1; r <= rows; ++r)
            out << w.lines()->text(r, col);
        return out;
    }

    // Purchase 100, return -30 and purchase 50, so the payable lines sum to 120.
    const QStringList kParts{QStringLiteral("JH0000001"), QStringLiteral("JT0000001"), QStringLiteral("JH0000002")};

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 10, 0);
        mSupplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        // JH0000001 is 10 × 10 = 100, JT0000001 returns 3 × 10 = 30, and JH0000002 is 5 × 10 = 50.
        addLine(QStringLiteral("JH0000001"), 1, 10, 10);
        addLine(QStringLiteral("JT0000001"), -1, 3, 10);
        addLine(QStringLiteral("JH0000002"), 1, 5, 10);
        // The tests expect an owed amount that fits 150 bought − 30 returned − paid: 120 at first,
        // 0 after settleAndAudit pays 120, and 100 when calculate sets 20 paid before.
        exec(QStringLiteral("INSERT INTO clientinfo (F_ksid, F_BuyMoney, F_BuybackMoney) VALUES (?, 150, 30)"), {mSupplier});
        // Resets the flag so that 全选 stays off unless a test turns it on.
        mPickAll = false;
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Everything owed settled in one go, audited, and nothing left to offer after it.
    void settleAndAudit()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjs w;
        start(w, kParts);
        // JJ0000001 is the first settlement number. RzStatusPane5 shows the payables' sum, 100 −
        // 30 + 50 = 120.00.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("JJ0000001"));
        QCOMPARE(pane(w, "RzStatusPane2"), ServerDateText());
        QCOMPARE(pane(w, "RzStatusPane3"), QStringLiteral("120"));
        QCOMPARE(column(w, Qty), (QStringList{"10", "-3", "5"}));
        QCOMPARE(column(w, Payable), (QStringList{"100", "-30", "50"}));
        QCOMPARE(pane(w, "RzStatusPane5"), QStringLiteral("120.00"));
        // Paying and writing off exactly 120 settles every line. The last line gets the remainder
        // 120 − 100 + 30 = 50, written with two decimals unlike the first two.
        calculate(w, QStringLiteral("120"), QStringLiteral("120"));
        QCOMPARE(column(w, Settled), (QStringList{"100", "-30", "50.00"}));
        QCOMPARE(column(w, WrittenOff), (QStringList{"100", "-30", "50.00"}));
        QCOMPARE(pane(w, "RzStatusPane1"), QStringLiteral("120"));
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));

        click(w, 2);
        QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功！！")), qPrintable(prompts.texts().join(u'|')));
        // The save writes one payproofm row per line that has an amount, three here.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM payproofm WHERE f_proofno = 'JJ0000001'")).toInt(), 3);
        prompts.clear();
        click(w, 4);
        QCOMPARE(prompts.texts(), (QStringList{"确认要审核结算单吗?", "审核成功！！", "确认打印吗?"}));
        // With no answers queued, the audit confirmation goes through, and the audit raises the
        // supplier's F_BuyPAYMoney by the 120 settled.
        QCOMPARE(scalar(QStringLiteral("SELECT F_BuyPAYMoney FROM clientinfo WHERE F_ksid = ?"), {mSupplier}).toDouble(), 120.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_leftmoney FROM proofm WHERE f_proofno = 'JT0000001'")).toDouble(), 30.0);

        prompts.clear();
        // A new settlement with no picks: owed is now 0, and Enter in the grid finds no open line,
        // reported with the goods message.
        start(w, {});
        QCOMPARE(pane(w, "RzStatusPane3"), QStringLiteral("0"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的商品.")});
    }

    // 计算: the cut to the lines' total, the warning above what is owed, a part of the first line.
    void calculate_data()
    {
        QTest::addColumn<double>("paidBefore"); // already paid to the supplier
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("paidAfter");
        QTest::addColumn<QStringList>("settled");
        QTest::addColumn<QString>("total");
        // In row one, 60 goes to the first line only. In row two, 500 exceeds the lines' 120, so
        // it is cut to 120.00 and spread as 100, −30, 50.00. In row three, 20 already paid leaves
        // 100 owed, so 110 gives a warning yet stays and is spread as 100, −30, 40.00.
        QTest::newRow("part of the first line") << 0.0 << "60" << QStringList{} << "60"
                                                << QStringList{"60", "0", "0"} << "60";
        QTest::newRow("beyond the lines") << 0.0 << "500" << QStringList{"本次结算金额不能大于所选商品应付合计金额"}
                                          << "120.00" << QStringList{"100", "-30", "50.00"} << "120";
        QTest::newRow("beyond what is owed") << 20.0 << "110" << QStringList{"本次结算金额不能大于挂帐金额"} << "110"
                                             << QStringList{"100", "-30", "40.00"} << "110";
    }
    void calculate()
    {
        QFETCH(double, paidBefore);
        QFETCH(QString, paid);
        QFETCH(QStringList, messages);
        QFETCH(QString, paidAfter);
        QFETCH(QStringList, settled);
        QFETCH(QString, total);
        // Sets the amount already paid before the window opens and reads it.
        exec(QStringLiteral("UPDATE clientinfo SET F_BuyPAYMoney = ?"), {paidBefore});
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjs w;
        start(w, kParts);
        calculate(w, paid, QStringLiteral("0"));
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(child<QLineEdit>(w, "RzEdit5")->text(), paidAfter);
        QCOMPARE(column(w, Settled), settled);
        QCOMPARE(pane(w, "RzStatusPane1"), total);
        // 清零 empties the amounts; a line with neither is not saved.
        w.clearClick();
        QCOMPARE(column(w, Settled), (QStringList{"", "", ""}));
    }

    // The caps on a caret move, mirrored on the return's negative payable; the total follows.
    void caps_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("messages");
        // Typing into a cell and pressing Down runs the cap check: an amount may not pass the
        // line's payable. That limit is 100 on row 1 and −30 on row 2, where it works on the
        // negative side. A lone minus is a format error and leaves 0.
        QTest::newRow("within the line") << 1 << int(Settled) << "60" << "60" << QStringList{};
        QTest::newRow("above the line") << 1 << int(Settled) << "150" << "100" << QStringList{"结算金额不能大于应付金额"};
        QTest::newRow("write-off above") << 1 << int(WrittenOff) << "101" << "100" << QStringList{"冲账金额不能大于应付金额"};
        QTest::newRow("part of a return") << 2 << int(Settled) << "-10" << "-10" << QStringList{};
        QTest::newRow("beyond a return") << 2 << int(Settled) << "-50" << "-30" << QStringList{"结算金额不能大于应付金额"};
        QTest::newRow("return write-off beyond") << 2 << int(WrittenOff) << "-31" << "-30" << QStringList{"冲账金额不能大于应付金额"};
        QTest::newRow("a lone minus") << 1 << int(Settled) << "-" << "0" << QStringList{"输入格式错误"};
    }
    void caps()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QStringList, messages);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjs w;
        start(w, kParts);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(row, col);
        QTest::keyClicks(grid, typed);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(prompts.texts(), messages);
        QCOMPARE(w.lines()->text(row, col), kept);
        // Only the settled column feeds RzStatusPane1, which equals the kept value because no
        // other line has an amount.
        if (col == Settled)
            QCOMPARE(pane(w, "RzStatusPane1"), kept);
    }

    // 全选 from row 5 writes every open line from there down, growing the grid.
    void pickAllGrowsGrid()
    {
        // Adds 18 more purchases of 1 × 2, JH0000003 to JH0000020. The zero-padded, seven-wide arg
        // turns i = 3 into JH0000003.
        for (int i = 3; i <= 20; ++i)
            addLine(QStringLiteral("JH%1").arg(i, 7, 10, QLatin1Char('0')), 1, 1, 2);
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([this](QDialog *d) { return pick(d); });
        Tfmjhjs w;
        // Rows 1 to 4 take the three parts and then JH0000003.
        start(w, kParts + QStringList{QStringLiteral("JH0000003")});
        // 全选 from row 5 writes all 21 open proofs, including the four already picked, into rows 5
        // to 25, so the grid grows to at least 25 rows.
        mPickAll = true;
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(5, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.lines()->lineRows() >= 25);
        QCOMPARE(w.lines()->text(5, Source), QStringLiteral("JH0000001"));
        QCOMPARE(w.lines()->text(25, Source), QStringLiteral("JT0000001"));
        // After 全选, the caret returns to row 1 on the settled column.
        QCOMPARE(grid->row(), 1);
        QCOMPARE(grid->col(), int(Settled));
        // One amount is enough for a line to be saved.
        w.lines()->setText(25, WrittenOff, QStringLiteral("-5"));
        click(w, 2);
        QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功！！")), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM payproofm")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_index FROM payproofm")).toInt(), 25);
    }
};

#include "pjhjs_test.moc"

PHARMA_TEST(SettlementWindowTest, BothEngines)
