/*
 * Runs the held-ticket flow of the counter window against a seeded test database. Lines are placed
 * straight on the counter's ticket model. F10 parks the ticket and F11 or the recall button brings
 * it back through a Tfmqd dialog, which a modal hook answers. After each step the tests check
 * prompt texts, lss and lsm row counts, field texts and grid columns. Further cases cover fifteen
 * lines that grow the grid and all save, a held ticket already taken by another till, and a
 * transferred prescription that locks the counter until it is paid.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/dataset.h"
#include "app/pmain.h"
#include "platform/core/money.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/core/heldtickets.h"
#include "retail/core/prescriptiontransfer.h"
#include "retail/core/ticketsave.h"
#include "retail/plskp.h"
#include "retail/pqd.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace shop;
using C = TicketModel;

namespace {

// Gives the first column of the first row as an int, or -1 when the query fails or returns no row,
// so a failed query never matches a real count such as 0.
int countOf(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QString text(QWidget &w, const char *name)
{
    return drive::text(&w, name);
}

// Reads one column for every model row, the empty ones too, so callers slice with mid to compare
// just the filled lines or include the first empty one.
QStringList column(Tfmlskp &w, int col)
{
    QStringList out;
    for (int r = 0; r < w.ticket()->rowCount(); ++r)
        out << w.ticket()->text(r, col);
    return out;
}

struct Shop {
    // Index i of goods and rows belong to the same goods, which fillCounter relies on when it
    // pairs a goods with its stock row.
    QList<qint64> goods, rows;
};

// Fifteen goods, each with a batch at a front location; a member and two salespersons.
Shop makeShop()
{
    Shop s;
    addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
    addLocation(QStringLiteral("前台二"), QStringLiteral("前台"), 1);
    // Goods i gets price i, shelf A-05-i and batch Bi with 50 in stock, at 前台 for odd i and 前台二
    // for even i; goods 3 has price 3 at 前台.
    for (int i = 1; i <= 15; ++i) {
        const QString n = QString::number(i);
        const qint64 g = addGoods({QStringLiteral("药品") + n, QStringLiteral("yp") + n, QStringLiteral("69000") + n, double(i), double(i)});
        QSqlQuery shelf;
        shelf.prepare(QStringLiteral("UPDATE goods SET f_wpack = ? WHERE F_spid = ?"));
        shelf.addBindValue(QStringLiteral("A-05-") + n);
        shelf.addBindValue(g);
        // qFatal ends the whole run, not just this test, when the shelf update fails.
        if (!shelf.exec())
            qFatal("shelf of goods %s", qPrintable(n));
        s.goods << g;
        s.rows << addStock(g, i % 2 ? QStringLiteral("前台") : QStringLiteral("前台二"), 50, QStringLiteral("2027-01-01"),
                           QStringLiteral("B") + n);
    }
    addStaff(QStringLiteral("0101"), QStringLiteral("张三"), QStringLiteral("zs"));
    addMember(QStringLiteral("1001"), QStringLiteral("王五"), QStringLiteral("0"), 100);
    return s;
}

struct Counter {
    Counter()
    {
        // The session values are set before the window is built, so the counter is created under
        // user admin with minusStoresFlag 0.
        Session::current().user = QStringLiteral("admin");
        Session::current().minusStoresFlag = QStringLiteral("0");
        counter = std::make_unique<Tfmlskp>();
        counter->show();
    }
    // Declared before counter, main is constructed first and destroyed last, so the main window
    // outlives the counter window.
    Tfmmain main;
    std::unique_ptr<Tfmlskp> counter;
};

// Puts the first `lines` goods of the shop on the counter, quantity 2 each, for member 1001.
void fillCounter(Tfmlskp &w, const Shop &s, int lines)
{
    drive::field<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("1001"));
    drive::field<QLineEdit>(&w, "RzEdit6")->setText(QStringLiteral("王五"));
    drive::field<QLineEdit>(&w, "RzEdit3")->setText(QStringLiteral("张三"));
    drive::field<QLineEdit>(&w, "RzNumericEdit1")->setText(QStringLiteral("1"));
    for (int i = 0; i < lines; ++i) {
        CounterGoods g;
        g.spid = s.goods.at(i);
        g.name = QStringLiteral("药品%1").arg(i + 1);
        g.shelf = QStringLiteral("A-05-%1").arg(i + 1); // as the pick fills it from the goods
        FrontStockRow r;
        r.id = s.rows.at(i);
        // Index i holds goods i+1, so odd indexes fall on 前台二 and even ones on 前台, matching where
        // makeShop put that goods' stock row.
        r.storeloc = i % 2 ? QStringLiteral("前台二") : QStringLiteral("前台");
        r.batch = QStringLiteral("B%1").arg(i + 1);
        r.qty = 50;
        r.supplierId = QStringLiteral("9");
        // Quantity 2 at price i+1, so three lines give amounts 2, 4 and 6.
        w.ticket()->placeLine(i, g, r, 50, 2, i + 1, Money::lineFen(2, i + 1), QStringLiteral("张三"));
    }
    // The total is recomputed once all lines are placed; the tests read RzLEDDisplay1 right after.
    w.refreshTotal();
}

// Answers the recall dialog: the held ticket `number` chosen and 确定 pressed.
Modal::Hook recallOf(const QString &number, int *shown)
{
    // Every dialog shown is counted, even one that isn't a Tfmqd and is rejected, so shown tells
    // whether recall opened any dialog at all.
    return [number, shown](QDialog *d) -> int {
        ++*shown;
        auto *qd = qobject_cast<Tfmqd *>(d);
        if (!qd)
            return QDialog::Rejected;
        QTableView *heads = drive::field<QTableView>(qd, "RzDBGrid1");
        // Selects the row whose F_proofNo equals number; with no match the grid's current index
        // stays where it was.
        for (int r = 0; r < qd->heads()->rowCount(); ++r)
            if (qd->heads()->value(r, QStringLiteral("F_proofNo")).toString() == number)
                heads->setCurrentIndex(heads->model()->index(r, 0));
        QTest::keyClick(heads, Qt::Key_Return); // Enter in the list takes it as 确定 does
        return drive::resultOf(qd);
    };
}

} // namespace

class RecallWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parkedTicketComesBackOverTheCounter()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s;
        Tfmlskp &w = *s.counter;
        fillCounter(w, shop, 3);
        const QString held = w.ticketNo();
        // 2×1 + 2×2 + 2×3 = 12.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("12"));

        // No keeps everything where it was.
        prompts.answers << PromptService::Answer::No;
        QTest::keyClick(w.lineGrid(), Qt::Key_F10);
        QCOMPARE(prompts.texts(), QStringList{"确认要挂单吗?"});
        QCOMPARE(w.ticketNo(), held);
        QCOMPARE(column(w, C::Name).mid(0, 3), (QStringList{"药品1", "药品2", "药品3"}));
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lss")), 0);

        // Yes parks it; the next customer starts from a clean counter with a new number.
        prompts.clear();
        QTest::keyClick(w.lineGrid(), Qt::Key_F10);
        // One lss row for the parked ticket and one lsm row for each of its three lines.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lss")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsm")), 3);
        QVERIFY(w.ticketNo() != held);
        QVERIFY(!w.holdsLine());
        QCOMPARE(text(w, "RzEdit1"), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0"));

        // A counter with a line on it takes nothing back.
        int shown = 0;
        // The hook is in place before F11, so a recall dialog would be answered; shown staying 0
        // proves none opened while a line was on the counter.
        Modal::ScopedHook hook(recallOf(held, &shown));
        fillCounter(w, shop, 1);
        prompts.clear();
        QTest::keyClick(w.lineGrid(), Qt::Key_F11);
        QCOMPARE(prompts.texts(), QStringList{"当前零售单还有商品，请先收款或挂单"});
        QCOMPARE(shown, 0);

        // Emptying the lines and the member code clears the counter so the next F11 is accepted.
        w.ticket()->reset();
        drive::field<QLineEdit>(&w, "RzEdit1")->clear();
        const QString current = w.ticketNo();
        QTest::keyClick(w.lineGrid(), Qt::Key_F11);
        QCOMPARE(shown, 1);
        // lss is back to 0, so recall takes the held ticket out of the database.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lss")), 0);
        QCOMPARE(w.ticketNo(), current); // the counter keeps its own number
        QCOMPARE(text(w, "RzEdit1"), QStringLiteral("1001"));
        QCOMPARE(text(w, "RzEdit6"), QStringLiteral("王五"));
        // 100 is the value addMember gave member 1001.
        QCOMPARE(text(w, "RzEdit2"), QStringLiteral("100"));
        QCOMPARE(text(w, "RzEdit3"), QStringLiteral("张三"));
        QCOMPARE(column(w, C::Name).mid(0, 4), (QStringList{"药品1", "药品2", "药品3", ""}));
        QCOMPARE(column(w, C::StoreLoc).mid(0, 3), (QStringList{"前台", "前台二", "前台"}));
        QCOMPARE(column(w, C::Shelf).mid(0, 4), (QStringList{"A-05-1", "A-05-2", "A-05-3", ""}));
        QCOMPARE(column(w, C::Amount).mid(0, 3), (QStringList{"2.00", "4.00", "6.00"}));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("12"));
        const QModelIndex caret = w.lineGrid()->currentIndex();
        // Column 1 of row 3 is the first empty row after the three recalled lines.
        QCOMPARE(QPoint(caret.column(), caret.row()), QPoint(1, 3));
    }

    void fifteenLinesGrowTheGridAndAreAllSaved()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s;
        Tfmlskp &w = *s.counter;
        // A fresh counter starts with 11 rows.
        QCOMPARE(w.ticket()->rowCount(), 11);
        fillCounter(w, shop, 15);
        const QString held = w.ticketNo();
        QTest::keyClick(w.lineGrid(), Qt::Key_F10);
        // Back to 11 rows before recall, so any growth afterwards comes from the recall itself.
        w.ticket()->reset(11);

        int shown = 0;
        Modal::ScopedHook hook(recallOf(held, &shown));
        w.RzBitBtn2Click();
        // 15 recalled lines plus one empty row give 16 rows.
        QCOMPARE(w.ticket()->rowCount(), 16);
        QCOMPARE(column(w, C::Name).at(14), QStringLiteral("药品15"));

        TicketDraft draft = w.ticketDraft();
        QString why;
        // takeLines fills the draft from the ticket model and leaves the reason in why when it
        // refuses.
        QVERIFY2(draft.takeLines(*w.ticket(), &why), qPrintable(why));
        TicketPayment paid;
        paid.style = QStringLiteral("现金");
        // Cash that exactly covers the draft's total.
        paid.receivedFen = draft.totalFen;
        const TicketSaveResult saved = SaveTicket(draft, paid);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsproofm")), 15);
        // Each batch started at 50 and sold 2, leaving 48 in all 15 batches.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM singprof WHERE F_qty = 48")), 15);
    }

    void ticketTakenByAnotherTillIsRefusedAndTheListReloads()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s;
        Tfmlskp &w = *s.counter;
        fillCounter(w, shop, 2);
        const QString held = w.ticketNo();
        QTest::keyClick(w.lineGrid(), Qt::Key_F10);
        prompts.clear();

        // Built on the counter directly, with no hook; it lists the one held head and its two
        // lines.
        Tfmqd dialog(&w);
        QCOMPARE(dialog.heads()->rowCount(), 1);
        QCOMPARE(dialog.lines()->rowCount(), 2);
        CounterTicket elsewhere;
        // Taking the ticket outside the dialog leaves the list holding a ticket that is gone by
        // the time RzButton1 is pressed.
        QVERIFY(HeldTickets::recall(held, &elsewhere)); // the other till was quicker
        drive::press(&dialog, "RzButton1");
        QCOMPARE(prompts.texts(), QStringList{"该挂单已被其他收款台取走"});
        // The refusal reloads the list, now empty, and leaves the dialog rejected.
        QCOMPARE(dialog.heads()->rowCount(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Nothing chosen: 确定 only closes.
        drive::showActive(&dialog);
        drive::press(&dialog, "RzButton1");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!w.holdsLine());
    }

    void transferredPrescriptionLocksTheCounterUntilPaid()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const Shop shop = makeShop();
        ScriptedPrompt prompts;
        Counter s;
        Tfmlskp &w = *s.counter;
        // Prescription CF0000001 needs 3 of goods 1 (price 1) and 0.5 of goods 2 (price 2) per
        // dose.
        exec(QStringLiteral("INSERT INTO cfm (F_cfbh, F_spid, F_qty) VALUES ('CF0000001', ?, 3), ('CF0000001', ?, 0.5)"),
             {shop.goods.at(0), shop.goods.at(1)});
        PrescriptionTransfer::Request r;
        r.prescriptionNo = QStringLiteral("CF0000001");
        r.doses = 4;
        // In fen: 1250 is 12.5 and 300 is 3.
        r.doctorFeeFen = 1250;
        r.processingFeeFen = 300;
        const PrescriptionTransfer::Result t = PrescriptionTransfer::build(r);
        QVERIFY(t.ok());
        w.receivePrescription(t.ticket);
        // (3 x 1 + 0.5 x 2) per dose x 4 doses + 12.5 + 3
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("31.5"));
        QCOMPARE(text(w, "RzNumericEdit1"), QStringLiteral("4"));
        QCOMPARE(text(w, "RzEdit10"), QStringLiteral("CF0000001"));
        // The grid, the RzNumericEdit1 field and RzBitBtn1 are all locked while the transferred
        // ticket waits for payment.
        QVERIFY(!w.lineGrid()->isEnabled());
        QVERIFY(drive::field<QLineEdit>(&w, "RzNumericEdit1")->isReadOnly());
        QVERIFY(!drive::field<QPushButton>(&w, "RzBitBtn1")->isEnabled());
        w.RzBitBtn1Click(); // F10 from the grid's key path: nothing is parked
        QCOMPARE(prompts.texts(), QStringList{});

        // The salesperson is set before paying; each saved lsproofm line then carries 张三 in
        // F_department.
        drive::field<QLineEdit>(&w, "RzEdit3")->setText(QStringLiteral("张三"));
        // The payment dialog is answered by clicking its RzBitBtn1 and returning its result.
        Modal::ScopedHook pay([](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            return d->result();
        });
        drive::press(&w, "RzBitBtn3");
        QCOMPARE(prompts.texts(), QStringList{});
        // One lsproofs row carrying 31.5, 4 and 3, the request's total, doses and processing fee.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsproofs WHERE F_money = 31.5 AND f_fs = 4 AND f_jgf = 3")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM lsproofm WHERE F_department = '张三'")), 2);
        // After payment the grid, the RzNumericEdit1 field and RzBitBtn1 are open again.
        QVERIFY(w.lineGrid()->isEnabled());
        QVERIFY(!drive::field<QLineEdit>(&w, "RzNumericEdit1")->isReadOnly());
        QVERIFY(drive::field<QPushButton>(&w, "RzBitBtn1")->isEnabled());
    }
};

#include "pqd_test.moc"
PHARMA_TEST(RecallWindowTest, BothEngines)
