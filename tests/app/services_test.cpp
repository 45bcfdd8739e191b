/*
 * Exercises the shared service functions: document numbering against the sysid counters, server
 * date and time texts, the print mark parameter, pinyin initials from GBK codes, grid clearing,
 * title-click sorting of a DataSet and number display through NumberDelegate. Each database test
 * opens its own TestDatabase and skips through REQUIRE_DB when none is available, so no test
 * depends on what another wrote. Helpers in the anonymous namespace set and read a counter row
 * with plain SQL. They also build a character from a two-byte GBK code and run draws on a second
 * connection in a thread, so two callers compete for the same counter.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "app/numberdelegate.h"
#include "app/pdm.h"
#include "app/core/services.h"
#include "app/uiservices.h"
#include "platform/prompt.h"
#include "platform/core/transaction.h"

#include <QDate>
#include <QSqlError>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include <latch>

namespace {

// Puts a counter row into a known state before a draw. QVERIFY and QCOMPARE return only from this
// helper, so a failed update shows as a failure of the calling data row. Requiring one affected
// row catches a key that matches no row.
void setCounter(const QString &key, const QVariant &prefix, qlonglong value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE sysid SET f_prev = ?, f_curvalue = ? WHERE f_proofname = ?"));
    q.addBindValue(prefix);
    q.addBindValue(value);
    q.addBindValue(key);
    QVERIFY(q.exec());
    QCOMPARE(q.numRowsAffected(), 1);
}

// Reads the stored current value for a key on the given connection, or on the default one; it
// gives -1 when the query fails or no row has the key.
qlonglong counter(const QString &key, const QSqlDatabase &db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The character whose GBK code is `code`.
QString gbkChar(uint code)
{
    // The high byte goes first: 0xD1A7 becomes the bytes D1 then A7, the order a two-byte GBK
    // character is stored in.
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    QStringDecoder gbk("GBK");
    return gbk.decode(QByteArrayView(bytes, 2));
}

// Draws numbers on a connection of its own, as another workstation does.
class Drawer : public QThread
{
public:
    // Keeps references to the test database and the shared latch, so both must outlive the thread;
    // the test waits for each thread before they go out of scope.
    Drawer(const TestDatabase &tdb, QString name, std::latch &ready)
        : mTdb(tdb), mName(std::move(name)), mReady(ready)
    {
    }
    // Filled only by run and read by the test after wait returns, which orders the writes before
    // the reads.
    QStringList numbers;
    // Set by openAnother when the extra connection cannot be opened; stays empty on success.
    QString error;

protected:
    void run() override
    {
        // The open result is checked only after arriving at the latch, so a failed open still
        // releases the other thread instead of leaving it blocked forever.
        const bool opened = mTdb.openAnother(mName, &error);
        // Both start drawing only when both are connected, so their draws overlap.
        mReady.arrive_and_wait();
        if (!opened)
            return;
        {
            // The handle lives in its own block so that it is destroyed before removeDatabase,
            // which Qt expects of every copy of a connection it removes.
            QSqlDatabase db = QSqlDatabase::database(mName);
            for (int i = 0; i < 200; ++i)
                numbers << NextDocumentNumber(QStringLiteral("BuyProof"), db);
            db.close();
        }
        QSqlDatabase::removeDatabase(mName);
    }

private:
    const TestDatabase &mTdb;
    QString mName;
    std::latch &mReady;
};

} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row sets a counter to current with a prefix, then expects the drawn text and the stored
    // value after the draw. The counter is printed in seven digits after the prefix, with trailing
    // blanks dropped: 22 gives JH0000022. Values above 9999999, zero and negative values give an
    // empty number, yet the counter still advances by one. The key also matches in another letter
    // case.
    void numbering_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("prefix");
        QTest::addColumn<qlonglong>("current");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<qlonglong>("after");

        QTest::newRow("padded") << "BuyProof" << QVariant("JH") << 22LL << "JH0000022" << 23LL;
        QTest::newRow("prefix with blanks") << "BuyProof" << QVariant("JH   ") << 1LL << "JH0000001" << 2LL;
        QTest::newRow("no prefix") << "Retail" << QVariant() << 5LL << "0000005" << 6LL;
        QTest::newRow("last number") << "BuyProof" << QVariant("JH") << 9999999LL << "JH9999999" << 10000000LL;
        QTest::newRow("past the last") << "BuyProof" << QVariant("JH") << 10000000LL << "" << 10000001LL;
        QTest::newRow("zero") << "BuyProof" << QVariant("JH") << 0LL << "" << 1LL;
        QTest::newRow("negative") << "BuyProof" << QVariant("JH") << -3LL << "" << -2LL;
        QTest::newRow("key in other case") << "buyproof" << QVariant("JH") << 7LL << "JH0000007" << 8LL;
    }

    // Sets the counter, draws once through the default connection, then reads the counter back to
    // check the draw stored current plus one.
    void numbering()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(QString, key);
        QFETCH(QVariant, prefix);
        QFETCH(qlonglong, current);
        QFETCH(QString, expected);
        QFETCH(qlonglong, after);
        setCounter(key, prefix, current);
        QCOMPARE(NextDocumentNumber(key), expected);
        QCOMPARE(counter(key), after);
    }

    // A fresh test database holds 16 sysid rows; the count staying at 16 shows an unknown key is
    // not added as a new counter.
    void missingKeyGivesEmptyNumberAndWritesNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QCOMPARE(NextDocumentNumber(QStringLiteral("nosuchkey")), QString());
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM sysid"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 16);
    }

    // Needs no database: ScriptedPrompt records prompts instead of showing them, so a valid number
    // must pass silently and an empty one must fail with exactly one prompt carrying the refusal
    // text.
    void emptyNumberRefusesTheSave()
    {
        ScriptedPrompt prompts;
        QVERIFY(CheckDocumentNumber(QStringLiteral("JH0000001")));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!CheckDocumentNumber(QString()));
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.lastText().contains(QStringLiteral("不能保存")));
    }

    // Two Drawer threads each take 200 BuyProof numbers on their own connections at the same time;
    // all 400 must differ and none may be empty. The counter ends at 401, so every draw was
    // counted once, starting from 1 in the fresh database. Each wait allows two minutes.
    void twoWorkstationsNeverDrawTheSameNumber()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        std::latch ready(2);
        Drawer a(tdb, QStringLiteral("ws-a"), ready);
        Drawer b(tdb, QStringLiteral("ws-b"), ready);
        a.start();
        b.start();
        QVERIFY(a.wait(120000));
        QVERIFY(b.wait(120000));
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
        QCOMPARE(a.numbers.size(), 200);
        QCOMPARE(b.numbers.size(), 200);
        const QSet<QString> distinct = QSet<QString>(a.numbers.cbegin(), a.numbers.cend())
            + QSet<QString>(b.numbers.cbegin(), b.numbers.cend());
        QCOMPARE(distinct.size(), 400);
        QVERIFY(!distinct.contains(QString()));
        QCOMPARE(counter(QStringLiteral("BuyProof")), 401);
    }

    // The first draw runs in a Transaction destroyed without commit, and the counter is back at 1.
    // The second draw then gets the same JJ0000001 and, once committed, leaves the counter at 2.
    // So the update a draw makes belongs to the caller's open transaction and is not committed on
    // its own.
    void drawBelongsToTheCallersTransaction()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        {
            Transaction t;
            QCOMPARE(NextDocumentNumber(QStringLiteral("BuyPay")), QStringLiteral("JJ0000001"));
            // Leaving without commit: the save failed, its number is given back.
        }
        QCOMPARE(counter(QStringLiteral("BuyPay")), 1);
        {
            Transaction t;
            QCOMPARE(NextDocumentNumber(QStringLiteral("BuyPay")), QStringLiteral("JJ0000001"));
            QVERIFY(t.commit());
        }
        QCOMPARE(counter(QStringLiteral("BuyPay")), 2);
    }

    // ServerDateText must be a yyyy-MM-dd date within a day of the local clock. ServerTimeText
    // must be two digits, a colon, two digits, a colon, two digits. DefaultExpiryText must be a
    // date 1095 days on from the server date.
    void serverDates()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const QString today = ServerDateText();
        const QDate date = QDate::fromString(today, QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(date.isValid(), qPrintable(today));
        QVERIFY(qAbs(date.daysTo(QDate::currentDate())) <= 1);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(ServerTimeText()).hasMatch());
        const QDate expiry = QDate::fromString(DefaultExpiryText(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(expiry.isValid());
        // The same server date plus 1095 days (unless midnight passed between the two calls).
        const QDate again = QDate::fromString(ServerDateText(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(expiry == date.addDays(1095) || expiry == again.addDays(1095));
    }

    // The first call finds no dybj row in syspara, so it creates one with value *, its description
    // and type 1 and returns *; exactly one such row must exist afterwards.
    void printMarkIsCreatedOnce()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QCOMPARE(PrintMarkText(QStringLiteral("dybj")), QStringLiteral("*"));
        QSqlQuery q(QStringLiteral("SELECT F_value, F_desc, F_type FROM syspara WHERE F_name = 'dybj'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("*"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("打印标记符"));
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(!q.next());

        // Read from the row from now on, not created again.
        QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE syspara SET F_value = '#' WHERE F_name = 'dybj'")));
        QCOMPARE(PrintMarkText(QStringLiteral("dybj")), QStringLiteral("#"));
        QSqlQuery n(QStringLiteral("SELECT count(*) FROM syspara WHERE F_name = 'dybj'"));
        QVERIFY(n.next());
        QCOMPARE(n.value(0).toInt(), 1);
    }

    // Each row gives a text and the one-character initial getpy must return, a blank standing for
    // no initial. Only the first character counts. Latin text, symbols, characters outside the
    // lettered ranges and characters GBK cannot encode all give a blank.
    void pinyinInitial_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initial");

        QTest::newRow("学 D1A7") << QStringLiteral("学") << "X";
        QTest::newRow("压 D1B9") << QStringLiteral("压") << "Y";
        QTest::newRow("a1") << QStringLiteral("a1") << " ";
        QTest::newRow("first character only") << QStringLiteral("药房") << "Y";
        QTest::newRow("full-width symbol") << QStringLiteral("，") << " ";
        QTest::newRow("level-2 character") << gbkChar(0xD8A1) << " ";
        QTest::newRow("GBK-only character") << gbkChar(0x8140) << " ";
        QTest::newRow("not in GBK") << QStringLiteral("😀") << " ";
        // Both ends of every range, and the codes just outside the table.
        QTest::newRow("B0A0 below") << gbkChar(0xB0A0) << " ";
        // Each entry maps an inclusive span of GBK codes to the letter expected for it. Each span
        // starts one code after the previous one ends, so testing both ends of every span also
        // checks every boundary between two letters.
        const struct {
            uint first, last;
            const char *initial;
        } ranges[] = {
            {0xB0A1, 0xB0C4, "A"}, {0xB0C5, 0xB2C0, "B"}, {0xB2C1, 0xB4ED, "C"}, {0xB4EE, 0xB6E9, "D"},
            {0xB6EA, 0xB7A1, "E"}, {0xB7A2, 0xB8C0, "F"}, {0xB8C1, 0xB9FD, "G"}, {0xB9FE, 0xBBF6, "H"},
            {0xBBF7, 0xBFA5, "J"}, {0xBFA6, 0xC0AB, "K"}, {0xC0AC, 0xC2E7, "L"}, {0xC2E8, 0xC4C2, "M"},
            {0xC4C3, 0xC5B5, "N"}, {0xC5B6, 0xC5BD, "O"}, {0xC5BE, 0xC6D9, "P"}, {0xC6DA, 0xC8BA, "Q"},
            {0xC8BB, 0xC8F5, "R"}, {0xC8F6, 0xCBF9, "S"}, {0xCBFA, 0xCDD9, "T"}, {0xCDDA, 0xCEF3, "W"},
            {0xCEF4, 0xD1B8, "X"}, {0xD1B9, 0xD4D0, "Y"}, {0xD4D1, 0xD7F9, "Z"},
        };
        for (const auto &r : ranges) {
            // Row names use addRow's printf format, giving for example "A first B0A1".
            QTest::addRow("%s first %X", r.initial, r.first) << gbkChar(r.first) << r.initial;
            QTest::addRow("%s last %X", r.initial, r.last) << gbkChar(r.last) << r.initial;
        }
        QTest::newRow("D7FA above") << gbkChar(0xD7FA) << " ";
    }

    void pinyinInitial()
    {
        QFETCH(QString, text);
        QFETCH(QString, initial);
        // getpy's result is turned into a QString so it compares with the one-character expected
        // text.
        QCOMPARE(QString(getpy(text)), initial);
    }

    void pinyinInitialOfBytes()
    {
        // getpyCode takes a GBK code as a number, and getpy also accepts raw GBK bytes; both give
        // X for D1A7, the code of the first data row.
        QCOMPARE(getpyCode(0xD1A7), QLatin1Char('X'));
        QCOMPARE(getpy(QByteArray("\xD1\xA7", 2)), QLatin1Char('X'));
        // A one-byte text has 0 as its second byte.
        QCOMPARE(getpy(QByteArray("\xB0", 1)), QLatin1Char(' '));
        // Plain ASCII bytes give a blank, as the a1 row does for text.
        QCOMPARE(getpy(QByteArray("a1")), QLatin1Char(' '));
    }

    // PinyinInitials gives one lower-case initial per character, in order, with a blank for each
    // character that has none. The result is as long as the name: 999感冒灵 gives three blanks then
    // gml.
    void initialsPerCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("all Chinese") << QStringLiteral("阿莫西林胶囊") << "amxljn";
        QTest::newRow("a Latin letter between") << QStringLiteral("维C银翘片") << "w yqp";
        QTest::newRow("digits first") << QStringLiteral("999感冒灵") << "   gml";
        QTest::newRow("empty") << QString() << "";
    }

    void initialsPerCharacter()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(name), initials);
    }

    // ClearGridRows must empty every cell's text while leaving the row and column counts and the
    // header titles as they were; every cell keeps an item, since the check reads item(r, c) for
    // all twelve.
    void clearGridRowsKeepsTitlesAndSize()
    {
        QTableWidget grid(3, 4);
        grid.setHorizontalHeaderLabels({QString(), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量")});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("x%1%2").arg(r).arg(c)));
        ClearGridRows(&grid);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(grid.horizontalHeaderItem(2)->text(), QStringLiteral("名称"));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                QVERIFY(grid.item(r, c)->text().isEmpty());
    }

    // The query returns rows c, b, a, so any other order comes from the title clicks. Clicking one
    // title cycles ascending, descending, ascending; the fourth click leaves column 1 descending,
    // and column 0 then still sorts ascending. qty 1, 2, 10 shows numbers are compared as numbers;
    // as text, 10 would come before 2.
    void titleClicksSortAscendingDescendingAscending()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE sorttest (code TEXT, qty INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO sorttest VALUES ('b', 2), ('c', 10), ('a', 1)")));
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        QVERIFY(ds.open(QStringLiteral("SELECT code AS 编号, qty AS 数量 FROM sorttest ORDER BY code DESC")));
        // Rows added after the open are not seen: the sort works on the fetched rows.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO sorttest VALUES ('d', 5)")));

        const auto column = [&](int col) {
            QStringList out;
            for (int r = 0; r < ds.rowCount(); ++r)
                out << ds.value(r, col).toString();
            return out;
        };
        // The grid is sized and shown so the header has laid-out sections that a mouse click can
        // hit.
        grid.resize(400, 300);
        grid.show();
        QHeaderView *header = grid.horizontalHeader();
        const auto clickTitle = [&](int col) {
            // Clicks 5 pixels past the left edge of the column's section, halfway down the header.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        };

        clickTitle(1);
        QCOMPARE(column(1), QStringList({"1", "2", "10"})); // numbers sort as numbers
        clickTitle(1);
        QCOMPARE(column(1), QStringList({"10", "2", "1"}));
        clickTitle(1);
        QCOMPARE(column(1), QStringList({"1", "2", "10"}));
        // Another title starts with ascending again.
        clickTitle(1);
        clickTitle(0);
        QCOMPARE(column(0), QStringList({"a", "b", "c"}));
        // The row headers count the rows as they stand now.
        QStringList numbers;
        for (int r = 0; r < ds.rowCount(); ++r)
            numbers << grid.model()->headerData(r, Qt::Vertical).toString();
        QCOMPARE(numbers, QStringList({"1", "2", "3"}));

        // A closed data set is not sorted.
        ds.close();
        TF_DM::SortByColumn(&grid, 0);
        // Passing a null grid must also just return; neither call has anything to check except
        // that it comes back.
        TF_DM::SortByColumn(nullptr, 0);
    }

    // A title click sorts on values read once into typed columns; the rows come in the order a
    // plain sort proxy over the query gives them (texts by their characters with letter case,
    // empty values, ties kept in the order shown before), click after click. Amounts that are
    // partly whole and partly not sort as numbers, an empty one first (the proxy compared a
    // whole number with a real one as whole numbers, and an empty number as text or as 0).
    void titleClicksKeepTheProxyOrder()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlQuery q;
        // The rows mix Chinese and Latin names, upper and lower b, a NULL and an empty name,
        // repeated values that tie, a NULL day and a NULL amount, so each sort meets those cases.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE sortcases (id INTEGER, name TEXT, qty INTEGER, price REAL, day DATE, amount NUMERIC(12,2))")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO sortcases VALUES (1, '阿莫西林', 3, 2.5, '2025-03-01', 2), (2, 'b', NULL, 10, '2024-12-31', 2.5), "
            "(3, 'B', 3, -1, NULL, 10), (4, '阿莫西林', 2, 2.5, '2025-03-01', NULL), (5, NULL, 10, 0.25, '2025-01-15', 0.5), "
            "(6, '', 1, 0, '2025-03-01', 100), (7, '板蓝根', 3, 2.5, '2024-12-31', 2)")));
        // The same query feeds a plain QSqlQueryModel behind a QSortFilterProxyModel. After every
        // click that proxy is sorted on the same column, in the order the DataSet reports, and the
        // two id sequences must match.
        const QString sql = QStringLiteral("SELECT id, name, qty, price, day, amount FROM sortcases ORDER BY id");
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        QVERIFY(ds.open(sql));
        QSqlQueryModel plain;
        plain.setQuery(sql);
        QSortFilterProxyModel reference;
        reference.setSourceModel(&plain);

        // Lists the id column of a model in its displayed order, for both the DataSet's model and
        // the proxy.
        const auto ids = [](const QAbstractItemModel &m) {
            QList<int> out;
            for (int r = 0; r < m.rowCount(); ++r)
                out << m.data(m.index(r, 0)).toInt();
            return out;
        };
        // name twice (descending), qty, name, price twice, day twice, qty, name.
        for (const int column : {1, 1, 2, 1, 3, 3, 4, 4, 2, 1}) {
            TF_DM::SortByColumn(&grid, column);
            QCOMPARE(ds.sortColumn(), column);
            reference.sort(column, ds.sortOrder());
            QCOMPARE(ids(*ds.model()), ids(reference));
        }

        // Amounts: SQLite hands back 2 as a whole number and 2.5 as a real one.
        TF_DM::SortByColumn(&grid, 5);
        QList<double> amounts;
        for (int r = 0; r < ds.rowCount(); ++r)
            amounts << ds.value(r, 5).toDouble();
        QCOMPARE(amounts, (QList<double>{0, 0.5, 2, 2, 2.5, 10, 100})); // the empty amount first
        QVERIFY(ds.value(0, 5).isNull());
    }

    void gridsShowNumbersAsStored()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE numtest (n INTEGER, v DOUBLE PRECISION, big BIGINT)")));
        // Values are bound as doubles, so 0.1 + 0.2 is stored with more digits than 0.3, yet the
        // plain column must show 0.3 for it.
        const QList<double> stored{121893.27, 0.1 + 0.2, 9.8000000000000007, 12345678.91, 170};
        for (int i = 0; i < stored.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO numtest VALUES (?, ?, ?)"));
            q.addBindValue(i);
            q.addBindValue(stored[i]);
            q.addBindValue(qlonglong(368934881474191232));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        // Each entry names a field and its title; the fourth value is a display format. "0.00"
        // always shows two decimals and "#,##0.00" also groups thousands with commas, as the
        // expected texts below show. The same value is selected three times so the formats are
        // compared on identical data.
        ds.setColumns({{QStringLiteral("v"), QStringLiteral("金额")},
                       {QStringLiteral("v2"), QStringLiteral("单价"), -1, QStringLiteral("0.00")},
                       {QStringLiteral("v3"), QStringLiteral("合计"), -1, QStringLiteral("#,##0.00")},
                       {QStringLiteral("big"), QStringLiteral("积分")}});
        QVERIFY(ds.open(QStringLiteral("SELECT v, v AS v2, v AS v3, big FROM numtest ORDER BY n")));
        // Opening with these columns must leave a NumberDelegate as the grid's delegate; its
        // text() gives what a cell would display.
        auto *numbers = qobject_cast<NumberDelegate *>(grid.itemDelegate());
        QVERIFY(numbers);
        const auto column = [&](const char *field) {
            QStringList out;
            for (int r = 0; r < ds.rowCount(); ++r)
                out << numbers->text(ds.model()->index(r, ds.fieldIndex(QString::fromLatin1(field))));
            return out;
        };
        QCOMPARE(column("v"), QStringList({"121893.27", "0.3", "9.8", "12345678.91", "170"}));
        QCOMPARE(column("v2"), QStringList({"121893.27", "0.30", "9.80", "12345678.91", "170.00"}));
        QCOMPARE(column("v3"), QStringList({"121,893.27", "0.30", "9.80", "12,345,678.91", "170.00"}));
        // The BIGINT column has no format and must come back with all 18 digits and no grouping.
        QCOMPARE(column("big").first(), QStringLiteral("368934881474191232"));
    }
};

#include "services_test.moc"
PHARMA_TEST(ServicesTest, BothEngines)
