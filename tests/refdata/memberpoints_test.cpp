/*
 * Tests MemberPoints on a real database: binding sales tickets to member cards, redeeming points,
 * redemptions from two workstations at once, replacing a card, clearing points from a workbook and
 * setting the point factor on goods. init gives each test function and each data row a new
 * TestDatabase, and cleanup drops it. The helpers write members into hyzl and tickets into
 * lsproofs, and read history from hyjf, through execSql and queryValue. Balances are compared in
 * fen, so 120.5 points reads as 12050. Every failing case also checks that balances, tickets and
 * history rows are left exactly as they were.
 */
#include "testdb.h"
#include "sqlsteps.h"
#include "testregistry.h"
#include "workbookwrite.h"
#include "workstations.h"

#include "platform/core/sheetreader.h"
#include "refdata/core/memberpoints.h"

#include <QDate>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <limits>
#include <memory>

using MemberPoints::Status;
// Lets Status serve as a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(MemberPoints::Status)

namespace {

// A card with no balance yields the smallest qint64 instead of a value. No test expects that
// value, so a missing member fails the comparison visibly.
qint64 balance(const QString &card)
{
    return MemberPoints::balanceFen(card).value_or(std::numeric_limits<qint64>::min());
}

// With no card, every history row in hyjf is counted; with a card, only the rows for that card.
int historyRows(const QString &card = QString())
{
    return card.isEmpty() ? queryValue(QStringLiteral("SELECT COUNT(*) FROM hyjf")).toInt()
                          : queryValue(QStringLiteral("SELECT COUNT(*) FROM hyjf WHERE card = ?"), {card}).toInt();
}

// A ticket whose cardno is NULL or has no row reads back as an empty QString, so boundTo and
// QString() compare equal for both.
QString ticketCard(const QString &proofNo)
{
    return queryValue(QStringLiteral("SELECT cardno FROM lsproofs WHERE F_proofno = ?"), {proofNo}).toString();
}

// The points go into xfje, and flag goes into userflag, defaulting to "0". bh is set to '007',
// which replacesACard expects not to be copied to the new card.
void addMember(const QString &card, double points, const QString &flag = QStringLiteral("0"))
{
    execSql(QStringLiteral("INSERT INTO hyzl (cardno, name, cardpno, phone, address, sj, bh, add_no, bz, health, medrequ,"
                        " userflag, xfje) VALUES (?, '张三', '01', '81234567', '北京路1号', '13900000001', '007', '510000',"
                        " '老客户', '1980-05-12', '高血压', ?, ?)"),
         {card, flag, points});
}

// card is a QVariant so a ticket can be stored with an empty text, NULL or another card number.
void addTicket(const QString &proofNo, const QVariant &card, double money, const QString &date = QStringLiteral("2024-03-01"))
{
    execSql(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_money, cardno) VALUES (?, ?, ?, ?)"),
         {proofNo, date, money, card});
}

} // namespace

class MemberPointsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> mDb;

private Q_SLOTS:
    void init() { mDb = std::make_unique<TestDatabase>(); }
    void cleanup() { mDb.reset(); }

    // A ticket earns points once: only a ticket whose member number is the empty text is
    // bound, and the bound ticket's amount is what the balance gains.
    void bindsATicketOnce_data()
    {
        QTest::addColumn<QVariant>("ticketCard");
        QTest::addColumn<double>("money");
        QTest::addColumn<int>("binds");
        QTest::addColumn<Status>("last");
        QTest::addColumn<qint64>("balanceFen");
        QTest::addColumn<QString>("boundTo");
        // An unbound ticket of 38.6 raises 120.5 by 3860 fen: 12050 + 3860 = 15910, and the ticket
        // now carries M001.
        QTest::newRow("unbound") << QVariant(QStringLiteral("")) << 38.6 << 1 << Status::Done << qint64(15910) << "M001";
        // The second bind of the same ticket is refused, and the balance stays at the 15910 gained
        // by the first.
        QTest::newRow("twice") << QVariant(QStringLiteral("")) << 38.6 << 2 << Status::Refused << qint64(15910) << "M001";
        // A negative ticket amount lowers the balance: 12050 - 2050 = 10000.
        QTest::newRow("return ticket") << QVariant(QStringLiteral("")) << -20.5 << 1 << Status::Done << qint64(10000) << "M001";
        // A NULL cardno is not the empty text, so the ticket counts as already bound. It is
        // refused, the balance stays 12050 and the card stays NULL.
        QTest::newRow("NULL card") << QVariant(QMetaType(QMetaType::QString)) << 38.6 << 1 << Status::Refused
                                   << qint64(12050) << QString();
        QTest::newRow("other member's") << QVariant(QStringLiteral("M009")) << 38.6 << 1 << Status::Refused
                                        << qint64(12050) << "M009";
    }
    void bindsATicketOnce()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QVariant, ticketCard);
        QFETCH(double, money);
        QFETCH(int, binds);
        QFETCH(Status, last);
        QFETCH(qint64, balanceFen);
        QFETCH(QString, boundTo);
        addMember(QStringLiteral("M001"), 120.5);
        addTicket(QStringLiteral("LS001"), ticketCard, money);

        // Both ticket number and card number carry spaces on purpose, to check that the spaces are
        // trimmed before the lookup.
        const MemberPoints::UnboundTicket found = MemberPoints::findUnboundTicket(QStringLiteral(" LS001 "));
        QVERIFY(found.result.ok);
        // A ticket is found as unbound only when its card is an empty, non-null text; NULL and
        // M009 are not found.
        QCOMPARE(found.found, ticketCard.toString().isEmpty() && !ticketCard.isNull());
        MemberPoints::Outcome outcome;
        for (int i = 0; i < binds; ++i)
            outcome = MemberPoints::bindTicket(QStringLiteral("M001 "), QStringLiteral("LS001"));
        QCOMPARE(outcome.status, last);
        QCOMPARE(balance(QStringLiteral("M001")), balanceFen);
        QCOMPARE(::ticketCard(QStringLiteral("LS001")), boundTo);
    }

    // A ticket is not bound to a member that vanished meanwhile: nothing is written.
    void bindingToAMissingMemberWritesNothing()
    {
        REQUIRE_DB(*mDb);
        addTicket(QStringLiteral("LS001"), QStringLiteral(""), 10);
        // The member GONE was never added, so the bind is refused, and the ticket's card must
        // still be the empty text.
        QCOMPARE(MemberPoints::bindTicket(QStringLiteral("GONE"), QStringLiteral("LS001")).status, Status::Refused);
        QCOMPARE(ticketCard(QStringLiteral("LS001")), QString());
    }

    void redeemsAgainstTheStoredBalance_data()
    {
        QTest::addColumn<qint64>("amountFen");
        QTest::addColumn<Status>("status");
        QTest::addColumn<qint64>("balanceFen");
        // The stored 120.5 is 12050 fen. Taking exactly that much leaves 0, while 12051 is refused
        // and leaves the balance untouched.
        QTest::newRow("exact balance") << qint64(12050) << Status::Done << qint64(0);
        QTest::newRow("one fen more") << qint64(12051) << Status::Refused << qint64(12050);
        QTest::newRow("part") << qint64(29) << Status::Done << qint64(12021);
        // A negative amount adds points: 12050 + 5000 = 17050.
        QTest::newRow("minus 50 puts back") << qint64(-5000) << Status::Done << qint64(17050);
    }
    void redeemsAgainstTheStoredBalance()
    {
        REQUIRE_DB(*mDb);
        QFETCH(qint64, amountFen);
        QFETCH(Status, status);
        QFETCH(qint64, balanceFen);
        addMember(QStringLiteral("M001"), 120.5);
        // The date, remark and handler passed here are the values the single history row must
        // carry.
        const MemberPoints::Outcome r = MemberPoints::redeem(QStringLiteral("M001"), amountFen, QStringLiteral("2024-05-01"),
                                                             QStringLiteral("换购雨伞"), QStringLiteral("王药师"));
        QCOMPARE(r.status, status);
        QCOMPARE(balance(QStringLiteral("M001")), balanceFen);
        if (status != Status::Done) {
            // A refused redemption must not write any history row.
            QCOMPARE(historyRows(), 0);
            return;
        }
        QSqlQuery q(QStringLiteral("SELECT card, rq, cjje, bz, jsr FROM hyjf"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("M001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-05-01"));
        // cjje is stored in points, so it is scaled by 100 and rounded to compare with the fen
        // amount; 29 fen reads back as 0.29.
        QCOMPARE(qRound64(q.value(2).toDouble() * 100), amountFen);
        QCOMPARE(q.value(3).toString(), QStringLiteral("换购雨伞"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("王药师"));
        QVERIFY(!q.next());
    }

    // Two workstations redeem from one balance at the same moment, more than it holds in all:
    // exactly what the balance holds is taken, never more, and every taken amount has its row.
    void concurrentRedemptionsNeverGoBelowZero()
    {
        REQUIRE_DB(*mDb);
        // 10.0 points is 1000 fen. Two workstations each try 20 redemptions of 50 fen, 40 tries
        // for 2000 fen in all, so exactly 20 can succeed.
        addMember(QStringLiteral("M001"), 10.0);
        std::atomic<int> done{0};
        QStringList errors;
        QMutex mutex;
        // Each workstation runs on its own connection db. Refused tries are expected and not
        // recorded; only Failed outcomes are collected, under the mutex, since both threads may
        // append at once.
        errors << onWorkstations(*mDb, 2, [&](int n, QSqlDatabase db) {
            for (int i = 0; i < 20; ++i) {
                const MemberPoints::Outcome r = MemberPoints::redeem(QStringLiteral("M001"), 50, QStringLiteral("2024-05-01"),
                                                                     QString(), QStringLiteral("w%1").arg(n), db);
                if (r.done()) {
                    ++done;
                } else if (r.status == Status::Failed) {
                    QMutexLocker lock(&mutex);
                    errors << r.reason;
                }
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
        // Exactly 20 successes, a balance of 0 and 20 history rows together show that no
        // redemption was lost and none went below zero.
        QCOMPARE(done.load(), 20);
        QCOMPARE(balance(QStringLiteral("M001")), qint64(0));
        QCOMPARE(historyRows(QStringLiteral("M001")), 20);
    }

    // The replacement card takes over the member and the points; the old card is disabled with
    // nothing left on it, and both moves are in the history.
    void replacesACard()
    {
        REQUIRE_DB(*mDb);
        addMember(QStringLiteral("M001"), 120.5);
        // The spaces around both card numbers must be trimmed, so the rows end up under M001 and
        // M002.
        QCOMPARE(MemberPoints::replaceCard(QStringLiteral("M001 "), QStringLiteral(" M002 "), QStringLiteral("2024-05-01"),
                                           QStringLiteral("王药师"))
                     .status,
                 Status::Done);
        QSqlQuery q(QStringLiteral("SELECT cardno, name, cardpno, phone, address, sj, bh, add_no, bz, health, medrequ,"
                                   " userflag, xfje FROM hyzl ORDER BY cardno"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("M001"));
        // The old card gets userflag "1" and a balance of 0.
        QCOMPARE(q.value(11).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(12).toDouble(), 0.0);
        QVERIFY(q.next());
        // The new card copies every member field except bh, which comes out empty instead of
        // '007'. Its userflag is "0" and it holds the old 12050 fen.
        const QStringList expected{"M002", "张三", "01", "81234567", "北京路1号", "13900000001", "", "510000",
                                   "老客户", "1980-05-12", "高血压", "0"};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(q.value(c).toString(), expected.at(c));
        QCOMPARE(qRound64(q.value(12).toDouble() * 100), qint64(12050));
        QVERIFY(!q.next());

        // Two history rows share the remark: M001 with cjje 120.5 and M002 with 0.0. The date and
        // handler are checked on the M002 row.
        q.exec(QStringLiteral("SELECT card, rq, cjje, bz, jsr FROM hyjf ORDER BY card"));
        const QString remark = QStringLiteral("补卡M001转M002");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("M001"));
        QCOMPARE(q.value(2).toDouble(), 120.5);
        QCOMPARE(q.value(3).toString(), remark);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("M002"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-05-01"));
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QCOMPARE(q.value(3).toString(), remark);
        QCOMPARE(q.value(4).toString(), QStringLiteral("王药师"));
        QVERIFY(!q.next());
    }

    // A refused or failed replacement leaves both cards, the points and the history as they were.
    void refusedReplacementChangesNothing_data()
    {
        QTest::addColumn<QString>("oldFlag");
        QTest::addColumn<QString>("newCard");
        QTest::addColumn<bool>("breakHistory");
        QTest::addColumn<Status>("status");
        // The lowercase m003 still collides with the existing M003, and the test expects that
        // clash as Failed rather than Refused.
        QTest::newRow("existing number") << "0" << "m003" << false << Status::Failed;
        QTest::newRow("disabled card") << "1" << "M002" << false << Status::Refused;
        QTest::newRow("empty number") << "0" << "  " << false << Status::Refused;
        // Dropping hyjf makes the history write fail after the card rows were touched. The checks
        // below then prove those earlier changes were undone.
        QTest::newRow("failure after the first steps") << "0" << "M002" << true << Status::Failed;
    }
    void refusedReplacementChangesNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, oldFlag);
        QFETCH(QString, newCard);
        QFETCH(bool, breakHistory);
        QFETCH(Status, status);
        addMember(QStringLiteral("M001"), 120.5, oldFlag);
        addMember(QStringLiteral("M003"), 5);
        if (breakHistory)
            QVERIFY(execSql(QStringLiteral("DROP TABLE hyjf")));
        QCOMPARE(MemberPoints::replaceCard(QStringLiteral("M001"), newCard, QStringLiteral("2024-05-01"), QStringLiteral("王"))
                     .status,
                 status);
        // In every case M001 keeps its flag and both members keep their balances, 12050 and 500
        // fen. No third member row appears.
        QCOMPARE(queryValue(QStringLiteral("SELECT userflag FROM hyzl WHERE cardno = 'M001'")).toString(), oldFlag);
        QCOMPARE(balance(QStringLiteral("M001")), qint64(12050));
        QCOMPARE(balance(QStringLiteral("M003")), qint64(500));
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM hyzl")).toInt(), 2);
        // With hyjf dropped, the history cannot be counted, so it is checked only in the other
        // rows.
        if (!breakHistory)
            QCOMPARE(historyRows(), 0);
    }

    // A chain's clearing sheet, as .xls and .xlsx: a card with a tab, two rows of one member,
    // a card nobody has, a row of another unit type, a date cell and a text date.
    void clearsPointsFromAWorkbook_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << QStringLiteral(".xls");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
    }
    void clearsPointsFromAWorkbook()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, suffix);
        addMember(QStringLiteral("M001"), 100);
        addMember(QStringLiteral("M002"), 50);
        addMember(QStringLiteral("M003"), 30);
        addTicket(QStringLiteral("T1"), QStringLiteral("M001"), 10, QStringLiteral("2024-03-01"));
        addTicket(QStringLiteral("T2"), QStringLiteral("M001"), 10, QStringLiteral("2024-03-16"));
        addTicket(QStringLiteral("T3"), QStringLiteral("M002"), 10, QStringLiteral("2024-03-15"));
        addTicket(QStringLiteral("T4"), QStringLiteral("M003"), 10, QStringLiteral("2024-03-01"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clear") + suffix);
        // The header row uses mixed case, so column names are matched regardless of case. The rows
        // hold a card with a trailing tab, two M001 rows, a number given as text, an unknown card
        // X999, and a row of unit type b_xy.
        const QList<QVariantList> rows{
            {QStringLiteral("RQ"), QStringLiteral("kh"), QStringLiteral("Lb"), QStringLiteral("JF")},
            {QDate(2024, 3, 31), QStringLiteral("M001\t"), QStringLiteral("a_xy"), 10},
            {QStringLiteral("2024-03-31 12:00"), QStringLiteral("M001"), QStringLiteral("a_xy"), 5.5},
            {QStringLiteral("2024-03-31"), QStringLiteral("M002"), QStringLiteral("a_xy"), QStringLiteral("20")},
            {QStringLiteral("2024-03-31"), QStringLiteral("X999"), QStringLiteral("a_xy"), 1},
            {QStringLiteral("2024-03-31"), QStringLiteral("M003"), QStringLiteral("b_xy"), 7},
        };
        QCOMPARE(writeWorkbook(path, {{QStringLiteral("Sheet1"), rows}}), QString());
        const SheetReader::Result sheet = SheetReader::read(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));

        QStringList steps;
        // " a_xy " is trimmed to the unit type to clear, and 2024-03-15 is the ticket cutoff. Each
        // progress step text is passed to the callback, in order.
        const MemberPoints::Outcome r = MemberPoints::clearFromSheet(
            sheet.sheet, QStringLiteral(" a_xy "), QStringLiteral("2024-03-15"), [&](const QString &s) { steps << s; });
        QVERIFY2(r.done(), qPrintable(r.reason));
        QCOMPARE(steps, (QStringList{"正在处理数据结构.....", "正在导入数据.....", "正在清楚积分.....", "正在清楚记录.....",
                                     "正在增加清楚记录....."}));
        // Balance and history agree: M001 falls by both of its rows.
        QCOMPARE(balance(QStringLiteral("M001")), qint64(8450));
        // M002 goes from 50 to 30 points, 3000 fen. M003's only row is of type b_xy, so its 30
        // points, 3000 fen, stay.
        QCOMPARE(balance(QStringLiteral("M002")), qint64(3000));
        QCOMPARE(balance(QStringLiteral("M003")), qint64(3000));
        // T1 (03-01) and T3 (03-15) are unbound, so tickets dated on or before the cutoff lose
        // their card. T2 (03-16) keeps its card, and so does T4, whose member had no a_xy row.
        QCOMPARE(ticketCard(QStringLiteral("T1")), QString());
        QCOMPARE(ticketCard(QStringLiteral("T2")), QStringLiteral("M001"));
        QCOMPARE(ticketCard(QStringLiteral("T3")), QString());
        QCOMPARE(ticketCard(QStringLiteral("T4")), QStringLiteral("M003"));

        QSqlQuery q(QStringLiteral("SELECT card, rq, cjje, bz, jsr FROM hyjf ORDER BY card, cjje"));
        // Four history rows come out, one per cleared a_xy row, including X999 although no member
        // has that card. The b_xy row writes none.
        const QList<QVariantList> expected{{"M001", "2024-03-31", 5.5}, {"M001", "2024-03-31", 10.0},
                                           {"M002", "2024-03-31", 20.0}, {"X999", "2024-03-31", 1.0}};
        for (const QVariantList &e : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), e.at(0).toString());
            QCOMPARE(q.value(1).toString(), e.at(1).toString());
            QCOMPARE(q.value(2).toDouble(), e.at(2).toDouble());
            // Every cleared row is written with remark 系统 and a NULL handler.
            QCOMPARE(q.value(3).toString(), QStringLiteral("系统"));
            QVERIFY(q.value(4).isNull());
        }
        QVERIFY(!q.next());
        // The work table hyxfjf receives all five data rows of the sheet, including the b_xy row;
        // the two M001 rows stay separate.
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM hyxfjf")).toInt(), 5);
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM hyxfjf WHERE kh = 'M001'")).toInt(), 2);

        // No unit type: the work rows are replaced, nothing else changes, and it succeeds.
        QVERIFY(MemberPoints::clearFromSheet(sheet.sheet, QString(), QStringLiteral("2024-12-31")).done());
        // The empty unit type run still replaces hyxfjf with the same five rows. Balances stay at
        // 8450 and history at 4 rows, even with the later cutoff.
        QCOMPARE(balance(QStringLiteral("M001")), qint64(8450));
        QCOMPARE(historyRows(), 4);
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM hyxfjf")).toInt(), 5);
    }

    // Any fault fails the whole run: balances, tickets, history and the last run's work rows
    // stay as they were.
    void failedClearingChangesNothing_data()
    {
        QTest::addColumn<QVariant>("points");
        QTest::addColumn<QString>("pointsHeader");
        QTest::addColumn<bool>("breakHistory");
        QTest::newRow("jf no number") << QVariant(QStringLiteral("abc")) << "jf" << false;
        QTest::newRow("jf empty") << QVariant() << "jf" << false;
        // Text values that are not a plain finite decimal in range must fail, including a comma
        // decimal and numbers too large for a fen amount.
        for (const char *text : {"nan", "inf", "1e300", "92233720368547758", "1,5", "99999999999999999"})
            QTest::newRow(text) << QVariant(QString::fromLatin1(text)) << "jf" << false;
        // Digits from other scripts are not accepted as numbers.
        QTest::newRow("Arabic-Indic digit") << QVariant(QStringLiteral("٣")) << "jf" << false;
        QTest::newRow("number cell nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "jf" << false;
        QTest::newRow("number cell inf") << QVariant(std::numeric_limits<double>::infinity()) << "jf" << false;
        QTest::newRow("number cell 1e300") << QVariant(1e300) << "jf" << false;
        QTest::newRow("number cell 9.2e16") << QVariant(92233720368547758.0) << "jf" << false;
        // A sheet without a jf column fails as a whole, not row by row, so sheetRow stays 0.
        QTest::newRow("no jf column") << QVariant(3.0) << "points" << false;
        // Dropping hyjf lets every row parse but makes the history write fail. The balance and
        // tickets must still be rolled back.
        QTest::newRow("failure midway") << QVariant(3.0) << "jf" << true;
    }
    void failedClearingChangesNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QVariant, points);
        QFETCH(QString, pointsHeader);
        QFETCH(bool, breakHistory);
        addMember(QStringLiteral("M001"), 100);
        addTicket(QStringLiteral("T1"), QStringLiteral("M001"), 10, QStringLiteral("2024-03-01"));
        // An earlier run's work row is stored first so a failed run can be shown to keep it;
        // replacing it is part of what must be undone.
        QVERIFY(execSql(QStringLiteral("INSERT INTO hyxfjf (kh, lb, jf, rq) VALUES ('OLD', 'a_xy', 1, '2024-01-01')")));
        if (breakHistory)
            QVERIFY(execSql(QStringLiteral("DROP TABLE hyjf")));
        Sheet sheet;
        sheet.headers = QStringList{QStringLiteral("kh"), QStringLiteral("lb"), pointsHeader, QStringLiteral("rq")};
        // The first data row is valid, so any change it made before the bad second row must be
        // undone.
        sheet.rows << QVariantList{QStringLiteral("M001"), QStringLiteral("a_xy"), 2.0, QStringLiteral("2024-03-31")};
        sheet.rows << QVariantList{QStringLiteral("M001"), QStringLiteral("a_xy"), points, QStringLiteral("2024-03-31")};
        const MemberPoints::Outcome r = MemberPoints::clearFromSheet(sheet, QStringLiteral("a_xy"), QStringLiteral("2024-12-31"));
        QCOMPARE(r.status, Status::Failed);
        QVERIFY(!r.reason.isEmpty());
        // A bad jf names its row of the sheet (the header is row 1).
        if (pointsHeader == u"jf" && !breakHistory) {
            // The header is sheet row 1 and the first data row is row 2, so the bad second data
            // row is reported as row 3, both in the reason and in sheetRow.
            QVERIFY2(r.reason.startsWith(QStringLiteral("row 3")), qPrintable(r.reason));
            QCOMPARE(r.sheetRow, 3);
        } else {
            QCOMPARE(r.sheetRow, 0);
        }
        // 100 points is still 10000 fen, T1 still belongs to M001, and hyxfjf still holds only the
        // OLD row.
        QCOMPARE(balance(QStringLiteral("M001")), qint64(10000));
        QCOMPARE(ticketCard(QStringLiteral("T1")), QStringLiteral("M001"));
        QCOMPARE(queryValue(QStringLiteral("SELECT kh FROM hyxfjf")).toString(), QStringLiteral("OLD"));
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM hyxfjf")).toInt(), 1);
        if (!breakHistory)
            QCOMPARE(historyRows(), 0);
    }

    // One factor for every goods that earns points, stored with the decimals typed; any text
    // that is not a plain decimal changes nothing.
    void setsThePointFactor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("factor");
        QTest::newRow("0.5") << "0.5" << true << 0.5;
        QTest::newRow("1.234 kept") << " 1.234 " << true << 1.234;
        QTest::newRow("whole") << "2" << true << 2.0;
        QTest::newRow("abc") << "abc" << false << 0.8;
        QTest::newRow("injection") << "0.5 where 1=1" << false << 0.8;
        QTest::newRow("two points") << "1.2.3" << false << 0.8;
        QTest::newRow("negative") << "-1" << true << -1.0;
        QTest::newRow("exponent") << "5e-1" << true << 0.5;
        QTest::newRow("too large") << "1e999" << false << 0.8;
        QTest::newRow("empty") << "" << false << 0.8;
    }
    void setsThePointFactor()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, factor);
        // Two goods have f_editflag 1 and start at 0.8. The others, with 0 and NULL, keep 0.3 and
        // 0.2 in every row.
        QVERIFY(execSql(QStringLiteral("INSERT INTO goods (F_goodsname, f_editflag, f_discount) VALUES ('甲', 1, 0.8),"
                                    " ('乙', 0, 0.3), ('丙', NULL, 0.2), ('丁', 1, 0.8)")));
        // When the text is rejected, ok is false and both flagged goods stay at 0.8. Accepted
        // text, including -1 and 5e-1, is written to both of them.
        QCOMPARE(MemberPoints::setPointFactor(text).ok, ok);
        QSqlQuery q(QStringLiteral("SELECT f_discount FROM goods ORDER BY F_goodsname"));
        // 丁, 丙, 乙, 甲 in code-point order is not guaranteed alike on both engines: compare sets.
        QList<double> values;
        while (q.next())
            values << q.value(0).toDouble();
        std::sort(values.begin(), values.end());
        // The expected set holds the two untouched factors plus the flagged goods' factor twice,
        // sorted just as the read values are.
        QList<double> expected{0.2, 0.3, factor, factor};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(values, expected);
    }
};

#include "memberpoints_test.moc"
PHARMA_TEST(MemberPointsTest, BothEngines)
