/*
 * Drives the reservation query window TFMYDDCX through its named child widgets against a seeded
 * test database. Before each test, init builds a fresh database with the users admin and u1, one
 * goods, member card 8001 and three reservations; cleanup deletes it. The anonymous-namespace
 * helpers do four jobs: set the date pickers and user combo and press the query button, read the
 * listed head numbers or the head under the grid cursor, type into the locate edit, and fire the
 * delete action. ScriptedPrompt records prompt texts and supplies queued answers, while
 * Modal::ScopedHook intercepts each modal dialog so no test blocks on one.
 */
#include "pdftext.h"
#include "shopfixture.h"
#include "sqlsteps.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "app/core/users.h"
#include "app/dataset.h"
#include "app/gridfooter.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "document/documentlines.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/core/reservation.h"
#include "retail/pyddcx.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace shop;

namespace {

// Sets the pickers and the user, then presses 查询.
void query(TFMYDDCX &w, const QString &from, const QString &to, const QString &user = QString())
{
    // Dates must be ISO yyyy-MM-dd. The user is set as edit text rather than picked by index, so a
    // name that is not in the list, such as "nobody", can still be queried.
    drive::field<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate::fromString(from, Qt::ISODate));
    drive::field<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate::fromString(to, Qt::ISODate));
    drive::field<QComboBox>(&w, "RzComboBox1")->setEditText(user);
    drive::press(w, "RzBitBtn1");
}

// Returns the heads' F_proofno values in row order. A dataset that was never opened yields an
// empty list, because isOpen is checked before rowCount on each pass.
QStringList numbers(DataSet *heads)
{
    QStringList out;
    for (int r = 0; heads->isOpen() && r < heads->rowCount(); ++r)
        out << heads->value(r, QStringLiteral("F_proofno")).toString();
    return out;
}

QString current(TFMYDDCX &w)
{
    // Maps the grid's current row to the same row of heads. Returns an empty string when the grid
    // has no current index.
    const QModelIndex i = drive::field<QTableView>(&w, "QLDBGrid1")->currentIndex();
    return i.isValid() ? w.heads()->value(i.row(), QStringLiteral("F_proofno")).toString() : QString();
}

void locate(TFMYDDCX &w, const QString &text)
{
    auto *edit = drive::field<QLineEdit>(&w, "RzEdit1");
    edit->setText(text);
    // The search runs on Return in the edit, so the test presses the key instead of calling any
    // method.
    QTest::keyClick(edit, Qt::Key_Return);
}

void deleteCurrent(TFMYDDCX &w)
{
    // Fires the action named N1 directly, without opening any menu.
    drive::field<QAction>(&w, "N1")->trigger();
}

} // namespace

// The reservation query: range and user, lines of the current head, 定位, reprint and delete.
class ReservationQueryWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

    // Two lines of 5.125 x 2 = 10.25 under `number`.
    static void addReservation(const QString &number, const QString &date, const QString &user)
    {
        // The line amounts 513 + 512 = 1025 agree with totalFen, which appears in the footer as
        // 10.25.
        Reservation::Draft d;
        d.number = number;
        d.date = date;
        d.operatorName = user;
        d.cardNo = QStringLiteral("8001");
        // Takes the lowest goods id, which is the single goods that init adds.
        const qint64 goods = queryValue(QStringLiteral("SELECT MIN(F_spid) FROM goods")).toLongLong();
        d.lines = {{1, goods, 1, 5.125, 513, QStringLiteral("B1"), QString()},
                   {2, goods, 1, 5.125, 512, QString(), QString()}};
        d.totalFen = 1025;
        QVERIFY(Reservation::save(d).ok);
    }

private slots:
    // QtTest calls this before every test function and before every data row, so each case starts
    // from an unchanged database.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        // The session user is admin before any window opens; deleteAndPrint overrides this for its
        // rows.
        Session::current().user = QStringLiteral("admin");
        QString error;
        QVERIFY(Users::add(QStringLiteral("admin"), QStringLiteral("pw"), &error) == Users::Result::Ok);
        QVERIFY(Users::add(QStringLiteral("u1 "), QStringLiteral("pw"), &error) == Users::Result::Ok);
        addGoods({QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("6901"), 6, 5.5});
        addMember(QStringLiteral("8001"), QStringLiteral("王五"), QStringLiteral("0"), 100);
        // yls0000010 is dated 2026-11-30, one day before the 2026-12-01..2026-12-02 range the
        // tests query. It shows that heads outside the range are excluded and that 定位 does not
        // find them.
        addReservation(QStringLiteral("yls0000001"), QStringLiteral("2026-12-01"), QStringLiteral("u1"));
        addReservation(QStringLiteral("yls0000002"), QStringLiteral("2026-12-02"), QStringLiteral("admin"));
        addReservation(QStringLiteral("yls0000010"), QStringLiteral("2026-11-30"), QStringLiteral("u1"));
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Opens the window through the menu action mnuA08, as a user would. The hook records object
    // name, title, combo text, combo items, start date and whether heads is open, then rejects the
    // dialog at once. The expected values show an empty combo, the two users, today's date and no
    // query run yet.
    void openFromMenu()
    {
        ScriptedPrompt prompts;
        Tfmmain main;
        wireMenus();
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            seen << d->objectName() << d->windowTitle();
            auto *w = qobject_cast<TFMYDDCX *>(d);
            if (w) {
                seen << drive::field<QComboBox>(w, "RzComboBox1")->currentText();
                for (int i = 0; i < drive::field<QComboBox>(w, "RzComboBox1")->count(); ++i)
                    seen << drive::field<QComboBox>(w, "RzComboBox1")->itemText(i);
                seen << drive::field<QDateEdit>(w, "RzDateTimePicker1")->date().toString(Qt::ISODate);
                seen << QString::number(w->heads()->isOpen());
            }
            return int(QDialog::Rejected);
        });
        Windows::opener(QStringLiteral("mnuA08"))();
        QCOMPARE(seen, QStringList({QStringLiteral("FMYDDCX"), QStringLiteral("预订单查询"), QString(),
                                    QStringLiteral("admin"), QStringLiteral("u1"),
                                    QDate::currentDate().toString(Qt::ISODate), QStringLiteral("0")}));
        // Removes the menu wiring so later tests do not inherit it.
        Windows::unwireAll();
    }

    // Dates compared as yyyy-MM-dd text, both ends included; the user filter as typed.
    void queryByRangeAndUser_data()
    {
        // The footer for all users is 10.25 + 10.25 = 20.50. An unknown user lists nothing and
        // sums to 0.00.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("footer");
        QTest::newRow("all users") << QString() << QStringList{QStringLiteral("yls0000001"), QStringLiteral("yls0000002")}
                                   << QStringLiteral("20.50");
        QTest::newRow("u1") << QStringLiteral("u1") << QStringList{QStringLiteral("yls0000001")} << QStringLiteral("10.25");
        QTest::newRow("nobody") << QStringLiteral("nobody") << QStringList() << QStringLiteral("0.00");
    }
    void queryByRangeAndUser()
    {
        QFETCH(QString, user);
        ScriptedPrompt prompts;
        TFMYDDCX w;
        query(w, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"), user);
        QTEST(numbers(w.heads()), "listed");
        auto *footer = drive::field<GridFooter>(&w, "QLDBGrid1Footer");
        // QTEST compares against the current row's "footer" column.
        QTEST(footer->footerText(QStringLiteral("F_Money")), "footer");
        QCOMPARE(footer->footerText(QStringLiteral("F_Date")), QStringLiteral("合计"));
        QVERIFY(prompts.texts().isEmpty());
        // With no heads, the lines dataset must be closed or empty, and the rest of the case does
        // not apply.
        if (w.heads()->rowCount() == 0) {
            QVERIFY(!w.lines()->isOpen() || w.lines()->rowCount() == 0);
            return;
        }
        // The lines follow the head under the cursor, in F_index order.
        QCOMPARE(current(w), QStringLiteral("yls0000001"));
        QCOMPARE(w.lines()->rowCount(), 2);
        QCOMPARE(w.lines()->value(0, QStringLiteral("F_goodsname")).toString(), QStringLiteral("阿莫西林"));
        QCOMPARE(w.lines()->value(0, QStringLiteral("F_goodsproofno")).toString(), QStringLiteral("B1"));
        // Moving to the last head through the navigator must move the grid cursor to it as well.
        drive::press(w, "nbLast");
        QCOMPARE(current(w), numbers(w.heads()).last());
    }

    void reversedDates()
    {
        ScriptedPrompt prompts;
        TFMYDDCX w;
        // The window is shown and activated so that the later focus check has a focused widget to
        // compare.
        QVERIFY(drive::showActive(&w));
        // The start date is later than the end date.
        query(w, QStringLiteral("2026-12-02"), QStringLiteral("2026-12-01"));
        QCOMPARE(prompts.lastText(), QStringLiteral("查询起始日期错误，请重新输入 "));
        // The bad range is refused before any query, so heads stay closed and focus returns to the
        // start picker.
        QVERIFY(!w.heads()->isOpen());
        QCOMPARE(QApplication::focusWidget(), drive::field<QDateEdit>(&w, "RzDateTimePicker1"));
    }

    // 定位 searches the range of the last 查询, without its user filter.
    void locateByPartOfNumber()
    {
        ScriptedPrompt prompts;
        TFMYDDCX w;
        // Runs before any 查询. It must neither prompt nor fail.
        locate(w, QStringLiteral("0002"));
        QVERIFY(prompts.texts().isEmpty()); // nothing listed yet
        query(w, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"));
        // Blank input counts as empty.
        locate(w, QStringLiteral("  "));
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入查询单据编号"));
        locate(w, QStringLiteral("0010")); // outside the range
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的单据"));
        // "000000" occurs in both yls0000001 and yls0000002, so the search is ambiguous. The
        // window asks for an exact number and clears the edit.
        locate(w, QStringLiteral("000000"));
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入精确单据编号"));
        QCOMPARE(drive::field<QLineEdit>(&w, "RzEdit1")->text(), QString());
        prompts.clear();
        // Upper-case input still finds yls0000002, so the match ignores case.
        locate(w, QStringLiteral("YLS0000002"));
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(current(w), QStringLiteral("yls0000002"));
        QCOMPARE(w.lines()->rowCount(), 2);

        query(w, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"), QStringLiteral("u1"));
        // 0000002 matches a head in the date range, but the u1 listing does not show that head, so
        // nothing moves and nothing is prompted.
        locate(w, QStringLiteral("0000002")); // found, but not listed for u1: the cursor stays
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(current(w), QStringLiteral("yls0000001"));
    }

    // Only "admin" exactly deletes, the head with its lines; 打印 reprints the current head.
    void deleteAndPrint_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("deletes");
        // Only the exact lower-case name deletes; "Admin" differs only in case and is refused.
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("Admin") << QStringLiteral("Admin") << false;
        QTest::newRow("u1") << QStringLiteral("u1") << false;
    }
    void deleteAndPrint()
    {
        QFETCH(QString, user);
        QFETCH(bool, deletes);
        // Set before the window is built, so the window sees this row's user.
        Session::current().user = user;
        ScriptedPrompt prompts;
        int printed = 0;
        // The print dialog is counted and its RzBitBtn1 clicked to produce the slip. Any other
        // dialog is rejected.
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *printer = qobject_cast<Tfmdy *>(d)) {
                ++printed;
                printer->findChild<QAbstractButton *>(QStringLiteral("RzBitBtn1"))->click();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // Provides the lsyd.html report template the print path reads, and empties the print
        // folder so exactly one new PDF can be counted.
        QDir().mkpath(AppPaths::folder(QStringLiteral("report")));
        QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/lsyd.html"),
                    QDir(AppPaths::folder(QStringLiteral("report"))).filePath(QStringLiteral("lsyd.html")));
        QDir(AppPaths::folder(QStringLiteral("print"))).removeRecursively();
        TFMYDDCX w;
        // Before any 查询, both delete and print must do nothing at all.
        deleteCurrent(w);
        drive::press(w, "RzBitBtn2");
        QVERIFY(prompts.texts().isEmpty()); // nothing before a 查询
        QCOMPARE(printed, 0);

        query(w, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"));
        drive::press(w, "RzBitBtn2");
        QCOMPARE(printed, 1);
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        // The slip must name the current head and carry its 10.25 total.
        const QString slip = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(pdfs.first()));
        QVERIFY2(slip.contains(QStringLiteral("yls0000001")) && slip.contains(QStringLiteral("预订合计：10.25")),
                 qPrintable(slip));

        prompts.clear();
        // The first delete is answered No. Only admin is asked for confirmation, and all three yds
        // heads remain.
        prompts.answers << PromptService::Answer::No;
        deleteCurrent(w);
        QCOMPARE(prompts.texts(), deletes ? QStringList{QStringLiteral("确认要将[yls0000001]删除吗?")} : QStringList());
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM yds")).toInt(), 3);
        // A second delete with no queued answer. For admin it removes the two ydm lines and the
        // one yds head of yls0000001; otherwise left stays 2 lines and left / 2 = 1 head.
        deleteCurrent(w);
        const int left = deletes ? 0 : 2;
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM ydm WHERE f_proofno = 'yls0000001'")).toInt(), left);
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM yds WHERE F_proofno = 'yls0000001'")).toInt(), left / 2);
        // The listing is refreshed after deletion, from 2 heads to 1.
        QCOMPARE(numbers(w.heads()).size(), deletes ? 1 : 2);
        // The member's xfje is unchanged from the 100 that init set.
        QCOMPARE(queryValue(QStringLiteral("SELECT xfje FROM hyzl")).toDouble(), 100.0);
    }
};

#include "pyddcx_test.moc"

PHARMA_TEST(ReservationQueryWindowTest, BothEngines)
