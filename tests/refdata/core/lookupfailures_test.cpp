/*
 * Checks that each reference-data lookup reports a failed read as a failure with a reason rather
 * than as "nothing found". Every lookup becomes two data rows: one breaks it by dropping the table
 * it reads, the other by putting the database out of reach. Each row runs against its own fresh
 * TestDatabase made in init and deleted in cleanup. The lookup first runs on the intact, empty
 * database and must succeed with nothing found. The same lookup then runs after the break and must
 * return a non-ok DbResult carrying a reason.
 */
#include "testdb.h"
#include "testregistry.h"

#include "document/documentlookups.h"
#include "refdata/core/goodssearch.h"
#include "refdata/core/locationstore.h"
#include "refdata/core/membersearch.h"
#include "refdata/core/memberstore.h"
#include "refdata/core/partners.h"
#include "refdata/core/staffstore.h"
#include "retail/core/counterlookup.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>

namespace {

// Runs one lookup; returns its status and whether it answered "nothing there".
using Lookup = std::function<DbResult(bool *nothing)>;

} // namespace

// Registers the Lookup function type with Qt's meta-type system; QTest::addColumn and QFETCH need
// this to store a lambda as column data and read it back.
Q_DECLARE_METATYPE(Lookup)

// A lookup whose statement fails answers with the failure and its reason, never with "none":
// a window then says that the lookup failed, not that nothing matched.
class LookupFailuresTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

private Q_SLOTS:
    // QtTest calls init before each test function and before each of its data rows, so every row
    // starts on a new TestDatabase and no row sees the table or connection broken by the previous
    // one.
    void init()
    {
        mDb = new TestDatabase;
    }
    void cleanup()
    {
        // Deleting the database after every row and nulling the pointer means a dropped table or
        // lost connection never carries over into the next row.
        delete mDb;
        mDb = nullptr;
    }

    void failedReadsAreNotNothingFound_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<bool>("gone"); // the database out of reach instead of the table dropped
        // Each lookup gets two rows that share the table and the lambda and differ only in gone.
        // Row names join the lookup name and the case, for example "members, table dropped" and
        // "members, server gone".
        const auto rows = [](const char *name, const char *table, const Lookup &lookup) {
            QTest::newRow(qPrintable(QStringLiteral("%1, table dropped").arg(QLatin1String(name))))
                << QString::fromLatin1(table) << lookup << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, server gone").arg(QLatin1String(name))))
                << QString::fromLatin1(table) << lookup << true;
        };
        // Each lambda sets *nothing from the lookup's own sign of an empty answer and returns the
        // status. The sign is a zero count, an empty row list, or a false found or holds flag.
        // After the break only the status and reason are checked.
        rows("partners by id", "client", [](bool *nothing) {
            const Partners::Lookup a = Partners::lookup(QStringLiteral("46"), Partners::Filter::Suppliers,
                                                        Partners::Columns::Short);
            *nothing = a.count == 0;
            return a.status;
        });
        rows("goods by short code", "goods", [](bool *nothing) {
            const GoodsSearch::Answer a = GoodsSearch().find(QStringLiteral("amx"));
            *nothing = a.count == 0;
            return a.status;
        });
        rows("goods by id alone", "goods", [](bool *nothing) {
            const GoodsSearch::Answer a = GoodsSearch(GoodsSearch::IdAlone | GoodsSearch::ShortCodeOnly)
                                              .find(QStringLiteral("7"));
            *nothing = a.count == 0;
            return a.status;
        });
        rows("members", "hyzl", [](bool *nothing) {
            const MemberSearch::Answer a = MemberSearch::find(QStringLiteral("M001"), MemberSearch::Scope::ActiveCards);
            *nothing = a.count == 0;
            return a.status;
        });
        rows("member by card", "hyzl", [](bool *nothing) {
            // MemberStore and StaffStore report their status through the DbResult pointer; the
            // bool they return is taken as found, so false counts as nothing.
            MemberStore::Member m;
            DbResult r;
            *nothing = !MemberStore().read(QStringLiteral("M001"), &m, &r);
            return r;
        });
        rows("staff by number", "staff", [](bool *nothing) {
            StaffStore::Person p;
            DbResult r;
            *nothing = !StaffStore().read(QStringLiteral("0101"), &p, &r);
            return r;
        });
        rows("buyers", "staff", [](bool *nothing) {
            const DocumentLookups::StaffAnswer a = DocumentLookups::buyers(QStringLiteral("zs"));
            *nothing = a.count == 0;
            return a.status;
        });
        rows("counter goods", "goods", [](bool *nothing) {
            const GoodsSearch::Answer a = CounterLookup(QStringLiteral("0")).search(QStringLiteral("amx"));
            *nothing = a.count == 0;
            return a.status;
        });
        rows("counter goods by id", "goods", [](bool *nothing) {
            bool found = false;
            DbResult r;
            CounterLookup(QStringLiteral("0")).goods(7, &found, &r);
            *nothing = !found;
            return r;
        });
        // Front stock and the location check both read singprof, which is the table dropped for
        // these two rows.
        rows("counter front stock", "singprof", [](bool *nothing) {
            const FrontStock s = CounterLookup(QStringLiteral("0")).frontStock(7);
            *nothing = s.rows.isEmpty();
            return s.status;
        });
        rows("stock at a location", "singprof", [](bool *nothing) {
            bool holds = false;
            const DbResult r = LocationStore().holdsStock(QStringLiteral("前台"), &holds);
            *nothing = !holds;
            return r;
        });
    }
    void failedReadsAreNotNothingFound()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, table);
        QFETCH(Lookup, lookup);
        QFETCH(bool, gone);
        bool nothing = false;
        // Whole, the lookup runs and finds nothing in an empty shop.
        const DbResult whole = lookup(&nothing);
        // The intact run must succeed and find nothing in the empty shop. A failure after the
        // break can then only come from the dropped table or the lost connection, not from a
        // lookup that was broken beforehand.
        QVERIFY2(whole.ok, qPrintable(whole.reason));
        QVERIFY(nothing);
        if (gone) {
            mDb->goOutOfReach();
        } else {
            QSqlQuery drop(mDb->db());
            // On Postgres the drop adds CASCADE so objects that depend on the table do not block
            // it. If the drop itself fails, the error text from the query is shown.
            QVERIFY2(drop.exec(QStringLiteral("DROP TABLE ") + table + (TestDatabase::isPostgres()
                                                                              ? QStringLiteral(" CASCADE")
                                                                              : QString())),
                     qPrintable(drop.lastError().text()));
        }
        const DbResult r = lookup(&nothing);
        // If the second run came back ok, the caller could not tell a broken read from an empty
        // result. The reason must also be non-empty, because that is the text a window shows.
        QVERIFY2(!r.ok, "a failed read answered as if nothing matched");
        QVERIFY(!r.reason.isEmpty());
    }
};

#include "lookupfailures_test.moc"
PHARMA_TEST(LookupFailuresTest, BothEngines)
