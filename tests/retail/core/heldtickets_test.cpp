/*
 * Tests HeldTickets. Holding a counter ticket writes only its head row into lss and its lines into
 * lsm. Recalling it returns the whole ticket as a CounterTicket and removes both rows. The ticket
 * helper fills a TicketModel with three lines on stock rows that makeShop created, then hands them
 * to a TicketDraft through takeLines. shopState snapshots the other tables so each test can check
 * that a hold or recall changed none of them. A second recall of a ticket already taken is refused
 * with a user text, and when two workstations recall one ticket at once, one succeeds and one is
 * refused.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "workstations.h"

#include "platform/core/money.h"
#include "retail/core/heldtickets.h"
#include "retail/core/ticketmodel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <atomic>

using namespace shop;

namespace {

// What the rest of the shop holds: stock, ledger, goods totals and member balances. A hold or
// recall must leave all of it as it was.
QString shopState()
{
    QStringList out;
    for (const char *sql : {"SELECT F_id, F_qty FROM singprof ORDER BY F_id", "SELECT F_spid, F_qty FROM goods ORDER BY F_spid",
                            "SELECT count(*) FROM storeacnt", "SELECT cardno, xfje FROM hyzl ORDER BY cardno",
                            "SELECT count(*) FROM lsproofm"}) {
        QSqlQuery q(QString::fromLatin1(sql));
        while (q.next())
            out << q.value(0).toString() + u'=' + q.value(q.record().count() - 1).toString();
    }
    return out.join(u' ');
}

QStringList rows(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A failing statement ends the whole run through qFatal rather than failing a single
    // comparison.
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant v = q.value(c);
            bool isNumber = false;
            const double d = v.toString().toDouble(&isNumber);
            // Cells that parse as numbers are written with Money::numberText, giving forms such as
            // 66.4 and 12.5 that the expected rows use. Other cells are trimmed.
            cells << (isNumber && !v.toString().isEmpty() ? Money::numberText(d) : v.toString().trimmed());
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class HeldTicketsTest : public QObject
{
    Q_OBJECT

    qint64 mAmox = 0, mVc = 0, mMask = 0;
    // Ids of the three stock rows, kept so ticket lines can point at them and expected rows can
    // name them.
    qint64 mAmoxRow = 0, mVcRow = 0, mMaskRow = 0;

    // A counter ticket of member M001 for 2 doses: two priced lines and a gift of amount 0.
    TicketDraft ticket(TicketModel &model, const QString &no)
    {
        FrontStockRow amox{mAmoxRow, QStringLiteral("前台"), QStringLiteral("A1"), QStringLiteral("2027-01-31"), QStringLiteral("9")};
        FrontStockRow vc{mVcRow, QStringLiteral("前台二"), QStringLiteral("V1"), QStringLiteral("2027-02-28"), QStringLiteral("9")};
        FrontStockRow mask{mMaskRow, QStringLiteral("前台"), QStringLiteral("M1"), QStringLiteral("2028-01-01"), QStringLiteral("9")};
        CounterGoods a{mAmox, QStringLiteral("阿莫西林胶囊")};
        CounterGoods v{mVc, QStringLiteral("维生素C片")};
        CounterGoods m{mMask, QStringLiteral("赠品口罩")};
        // Line amounts are in fen: 2 × 12.5 gives 2500, 1 × 3.2 gives 320, and the gift 0.
        model.placeLine(0, a, amox, 10, 2, 12.5, 2500, QStringLiteral("张三"));
        model.placeLine(1, v, vc, 5, 1, 3.2, 320, QStringLiteral("李四"));
        model.placeLine(2, m, mask, 10, 1, 0, 0, QStringLiteral("张三"));
        TicketDraft d;
        d.proofNo = no;
        d.date = QStringLiteral("2026-12-12");
        d.staff = QStringLiteral("张三");
        d.shift = QStringLiteral("早班");
        d.location = QStringLiteral("前台");
        d.cardNo = QStringLiteral("M001");
        d.doses = 2;
        d.doctorFeeFen = 1000;
        d.processingFeeFen = 300;
        // Per dose, 2500 + 320 + 0 = 2820 fen. The total is 2 doses × 2820 plus the 1000 doctor
        // fee, 6640 fen, which the head row shows as 66.4.
        d.perDoseFen = 2820;
        d.totalFen = 2820 * 2 + 1000;
        d.doctor = QStringLiteral("李医生");
        d.source = QStringLiteral("本店");
        d.patient = QStringLiteral("赵病人");
        d.phone = QStringLiteral("13800000000");
        d.reviewer = QStringLiteral("王药师");
        d.prescriptionNo = QStringLiteral("CF0000001");
        d.operatorName = QStringLiteral("收银员");
        QString why;
        // A refusal from takeLines ends the run with the reason it gives.
        if (!d.takeLines(model, &why))
            qFatal("%s", qPrintable(why));
        return d;
    }

    void makeShop()
    {
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        addLocation(QStringLiteral("前台二"), QStringLiteral("前台"), 1);
        mAmox = addGoods({QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), QStringLiteral("6901"), 12.5, 11});
        mVc = addGoods({QStringLiteral("维生素C片"), QStringLiteral("wsc"), QStringLiteral("6902"), 3.2, 3});
        mMask = addGoods({QStringLiteral("赠品口罩"), QStringLiteral("zpkz"), QStringLiteral("6903"), 0, 0});
        mAmoxRow = addStock(mAmox, QStringLiteral("前台"), 10, QStringLiteral("2027-01-31"), QStringLiteral("A1"));
        mVcRow = addStock(mVc, QStringLiteral("前台二"), 5, QStringLiteral("2027-02-28"), QStringLiteral("V1"));
        mMaskRow = addStock(mMask, QStringLiteral("前台"), 10, QStringLiteral("2028-01-01"), QStringLiteral("M1"));
        // The recalled ticket later reports this member's name 李会员 and balance 100.0.
        addMember(QStringLiteral("M001"), QStringLiteral("李会员"), QStringLiteral("0"), 100);
    }

private Q_SLOTS:

    void holdWritesTicketAndLinesOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        TicketModel model;
        const TicketDraft d = ticket(model, QStringLiteral("LS0000007"));
        const QString before = shopState();
        QVERIFY(HeldTickets::hold(d));
        QCOMPARE(shopState(), before);
        const QStringList head = rows(QStringLiteral(
            "SELECT F_proofno, F_date, F_staff, F_money, F_operator, f_workname, cardno, f_paystyle, F_storeloc, f_fs, "
            "f_zf, f_jgf, F_ys, F_cfly, F_hzxm, F_lxdh, F_cfsh, F_cfh FROM lss"));
        // The head row carries the draft's fields: 66.4 is totalFen 6640, 10 and 3 are the two
        // fees in fen divided by 100, and f_paystyle stays empty.
        QCOMPARE(head, QStringList{"LS0000007|2026-12-12|张三|66.4|收银员|早班|M001||前台|2|10|3|李医生|本店|赵病人|"
                                  "13800000000|王药师|CF0000001"});
        // The hold stamps a time in f_time, though the draft sets no time field.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM lss WHERE f_time IS NOT NULL AND f_time <> ''")), QStringList{"1"});
        // The gift (amount 0) is held too: a recalled ticket must be the ticket that was held.
        QCOMPARE(rows(QStringLiteral("SELECT f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, F_goodsproofno, "
                                     "F_enddate, F_ksid, F_department FROM lsm ORDER BY F_index")),
                 (QStringList{QStringLiteral("LS0000007|1|%1|%2|2|12.5|25|A1|2027-01-31|9|张三").arg(mAmox).arg(mAmoxRow),
                              QStringLiteral("LS0000007|2|%1|%2|1|3.2|3.2|V1|2027-02-28|9|李四").arg(mVc).arg(mVcRow),
                              QStringLiteral("LS0000007|3|%1|%2|1|0|0|M1|2028-01-01|9|张三").arg(mMask).arg(mMaskRow)}));

        // The same number again fails as a whole: no second set of lines.
        QVERIFY(!HeldTickets::hold(d));
        // Still three lines: the refused second hold wrote no lines.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM lsm")), QStringList{"3"});
    }

    void recallGivesTheTicketBackAndRemovesIt()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        TicketModel model;
        QVERIFY(HeldTickets::hold(ticket(model, QStringLiteral("LS0000007"))));
        // The stock row moved to another front location since the hold: the line shows where it is.
        exec(QStringLiteral("UPDATE singprof SET F_storeloc = '前台二' WHERE F_id = ?"), {mAmoxRow});
        // The snapshot is taken after the move, so only the recall itself is compared.
        const QString before = shopState();

        CounterTicket t;
        QVERIFY(HeldTickets::recall(QStringLiteral("LS0000007"), &t));
        QCOMPARE(shopState(), before);
        // Both lss and lsm are empty after the recall.
        QCOMPARE(rows(QStringLiteral("SELECT (SELECT count(*) FROM lss) + (SELECT count(*) FROM lsm)")), QStringList{"0"});
        QCOMPARE(t.cardNo, QStringLiteral("M001"));
        QCOMPARE(t.memberName, QStringLiteral("李会员"));
        QCOMPARE(t.memberBalance, 100.0);
        QCOMPARE(t.staff, QStringLiteral("张三"));
        QCOMPARE(t.location, QStringLiteral("前台"));
        QCOMPARE(t.totalFen, qint64(6640));
        QCOMPARE(t.doses, 2);
        QCOMPARE(t.doctorFeeFen, qint64(1000));
        QCOMPARE(t.processingFeeFen, qint64(300));
        QCOMPARE(QStringList({t.doctor, t.source, t.patient, t.phone, t.reviewer, t.prescriptionNo}),
                 (QStringList{"李医生", "本店", "赵病人", "13800000000", "王药师", "CF0000001"}));
        QCOMPARE(t.lines.size(), 3);
        QStringList got;
        for (const CounterTicketLine &l : t.lines)
            got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(l.goods.name, l.stock.storeloc, l.stock.batch, Money::numberText(l.qty),
                            Money::numberText(l.price), Money::plainText(l.amountFen), l.salesperson,
                            Money::numberText(l.stock.qty), Money::numberText(l.frontStockQty));
        // Each line reads name|location|batch|qty|price|amount|salesperson|stock qty|front stock
        // qty. The 阿莫西林胶囊 line now shows 前台二, where its stock row was moved, and the gift keeps
        // amount 0.
        QCOMPARE(got, (QStringList{"阿莫西林胶囊|前台二|A1|2|12.5|25|张三|10|10", "维生素C片|前台二|V1|1|3.2|3.2|李四|5|5",
                                   "赠品口罩|前台|M1|1|0|0|张三|10|10"}));

        // Gone now: a second recall of the number is refused and changes nothing.
        const DbResult again = HeldTickets::recall(QStringLiteral("LS0000007"), &t);
        QVERIFY(!again);
        QCOMPARE(again.userText, QStringLiteral("该挂单已被其他收款台取走"));
    }

    void twoTillsRecallingOneTicketOneGetsIt()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        TicketModel model;
        QVERIFY(HeldTickets::hold(ticket(model, QStringLiteral("LS0000007"))));
        std::atomic<int> got{0}, refused{0}, failed{0};
        // onWorkstations runs the callback for two workstations, each recalling through its own
        // QSqlDatabase. The counters are atomic because the calls may run at the same time, and
        // why collects any errors.
        const QStringList why = onWorkstations(tdb, 2, [&](int, QSqlDatabase db) {
            CounterTicket t;
            const DbResult r = HeldTickets::recall(QStringLiteral("LS0000007"), &t, db);
            // A success must bring back all three lines, and a refusal must carry
            // HeldTickets::takenText. Anything else counts as a failure.
            if (r && t.lines.size() == 3)
                ++got;
            else if (r.userText == HeldTickets::takenText())
                ++refused;
            else
                ++failed;
        });
        QVERIFY2(why.isEmpty(), qPrintable(why.join(u'\n')));
        QCOMPARE(got.load(), 1);
        QCOMPARE(refused.load(), 1);
        QCOMPARE(failed.load(), 0);
        // The single successful recall removed the ticket and its lines.
        QCOMPARE(rows(QStringLiteral("SELECT (SELECT count(*) FROM lss) + (SELECT count(*) FROM lsm)")), QStringList{"0"});
    }
};

#include "heldtickets_test.moc"
PHARMA_TEST(HeldTicketsTest, BothEngines)
