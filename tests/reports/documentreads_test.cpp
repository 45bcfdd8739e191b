/*
 * Checks that every reader which prints, reprints or locates one retail ticket or document runs
 * only index-driven SELECTs, on both database engines. reads() lists the readers as named
 * closures, and the data function turns each one into a row chosen by its position. The test seeds
 * one head row per table so that readers go on to read their lines. It records each statement with
 * the plan the engine chose, through recordPlans. Any SELECT whose plan reads a table whole fails,
 * unless that table is in kSmallTables. A reader that runs no SELECT at all also fails.
 */
#include "planprobe.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/pickquery.h"
#include "document/acceptance.h"
#include "document/documentstore.h"
#include "document/pricecorrection.h"
#include "document/priceadjustmentsheet.h"
#include "document/purchaseplan.h"
#include "document/purchasequeries.h"
#include "document/purchasereturn.h"
#include "document/qualitysheets.h"
#include "document/settlement.h"
#include "document/stocktaking.h"
#include "document/transfer.h"
#include "platform/core/boundquery.h"
#include "refdata/core/memberstore.h"
#include "reports/core/retailticket.h"
#include "reports/core/retailticketquery.h"
#include "retail/core/prescriptionstore.h"
#include "retail/core/receiptdata.h"
#include "retail/core/reservation.h"
#include "retail/core/retailreturn.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>

// Printing, reprinting or locating one document must find its rows by index whatever the size
// of the shop: a plan that reads a whole ticket, document or stock table, or builds a view over
// one, makes the counter wait seconds on a year of tickets. The statements checked are those the
// readers run, recorded as they run, with the plan each engine chose for them.
namespace {

// These numbers both seed the head rows and are passed to the readers, so the readers look up rows
// that exist.
const QString kTicket = QStringLiteral("LS0000001");
const QString kDocument = QStringLiteral("DOC0000001");
const QString kCard = QStringLiteral("C0001");

// Tables a shop keeps a handful of rows in; reading them whole costs nothing.
const QStringList kSmallTables{QStringLiteral("staff"), QStringLiteral("organize"), QStringLiteral("syspara"),
                               QStringLiteral("sysid")};

void runPick(const PickQuery &p)
{
    // runBound binds the values to the text on the default connection. The empty loop fetches
    // every row, so the statement runs as far as a reader that walks all its rows would take it.
    QSqlQuery q;
    runBound(q, p.text, p.values);
    while (q.next()) {
    }
}

// A row label and the closure that calls the reader. Results are ignored; only the statements the
// reader issues are checked.
struct DocumentRead {
    const char *name;
    std::function<void()> run;
};

// The seeding and the reads both call this function and index it the same way, so a kind's
// position in the list fixes its sheet number on both sides.
QList<const DocumentKind *> documentKinds()
{
    return {&PurchasePlan::kind(),          &Acceptance::kind(),
            &PurchaseReturn::kind(),        &PriceCorrection::kind(),
            &SettlementByAmount::kind(),    &ConsignmentSettlement::kind(),
            &Transfer::kind(),              &Stocktaking::kind(),
            &PriceAdjustmentSheet::kind(),  &QualitySheets::nearExpiryKind(),
            &QualitySheets::maintenanceKind(), &QualitySheets::displayCheckKind()};
}

// Kinds may share a head table, so each has a number of its own.
QString sheetNumber(int kind)
{
    // Pads the index to seven digits in base 10; kind 3 gives "DOC0000003".
    return QStringLiteral("DOC%1").arg(kind, 7, 10, QLatin1Char('0'));
}

QList<DocumentRead> reads()
{
    // Names repeat across entries, for example every purchase query kind shares one name, so the
    // data rows add the index to tell them apart.
    QList<DocumentRead> r{
        {"retail receipt",
         [] {
             RetailReceipt receipt;
             ReadRetailReceipt(kTicket, &receipt);
         }},
        {"retail ticket with its lines",
         [] {
             RetailTicket t;
             RetailTicket::load(kTicket, &t);
         }},
        {"retail query lines", [] { runPick(RetailTicketQuery::lines(kTicket, false)); }},
        {"retail query lines, all", [] { runPick(RetailTicketQuery::lines(kTicket, true)); }},
        {"retail query locate",
         [] {
             // The December 2026 range covers the seeded ticket date of 2026-12-10.
             runPick(RetailTicketQuery::locate(QStringLiteral("0001"), QStringLiteral("2026-12-01"),
                                               QStringLiteral("2026-12-31")));
         }},
        {"retail return's sold lines",
         [] {
             QList<RetailReturn::SoldLine> lines;
             RetailReturn::readLines(kTicket, &lines);
         }},
        {"member's tickets", [] { runPick(MemberStore::tickets(kCard)); }},
        {"member's ticket lines", [] { runPick(MemberStore::ticketLines(kCard)); }},
        {"reservation slip",
         [] {
             ReportData d;
             Reservation::printRows(kDocument, &d);
         }},
        {"reservation lines", [] { runPick(ReservationQuery::lines(kDocument)); }},
        {"reservation locate",
         [] {
             ReservationQuery::locate(QStringLiteral("0001"), QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"));
         }},
        {"prescription",
         [] {
             PrescriptionStore::Head h;
             bool found = false;
             PrescriptionStore::loadHead(kDocument, &h, &found);
             runPick(PrescriptionStore::lines(kDocument));
             runPick(PrescriptionStore::pickLines(kDocument));
         }},
    };
    using PurchaseQueries::Kind;
    // Adds one entry per purchase query kind. Each entry reads the print rows, the lines and a
    // locate for kDocument.
    for (const Kind k : {Kind::Plans, Kind::Acceptances, Kind::Returns, Kind::Corrections, Kind::Settlements})
        r.append({"purchase query document", [k] {
                      ReportData d;
                      PurchaseQueries::printRows(k, kDocument, &d);
                      runPick(PurchaseQueries::lines(k, kDocument));
                      PurchaseQueries::locate(k, QStringLiteral("0001"), QStringLiteral("2026-12-01"),
                                              QStringLiteral("2026-12-31"));
                  }});
    const QList<const DocumentKind *> kinds = documentKinds();
    for (int i = 0; i < kinds.size(); ++i)
        r.append({"document sheet", [k = kinds[i], i] {
                      const DocumentStore store(*k);
                      Document doc;
                      store.load(sheetNumber(i), &doc);
                      ReportData d;
                      store.reportData(sheetNumber(i), &d);
                  }});
    return r;
}

} // namespace

class DocumentReadPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void oneDocumentIsReadByIndex_data()
    {
        QTest::addColumn<int>("read");
        const QList<DocumentRead> all = reads();
        // The first twelve entries are the fixed list, the purchase kinds take 12 to 16, and the
        // sheets follow, so the first sheet row is "document sheet 17".
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(all[i].name)).arg(i))) << i;
    }

    void oneDocumentIsReadByIndex()
    {
        QFETCH(int, read);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // One row of each head, so a reader that stops at a missing head reads the lines too.
        QSqlQuery q(tdb.db());
        QVERIFY(runBound(q, QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, cardno, F_staff) VALUES (?, ?, ?, ?)"),
                         {kTicket, QStringLiteral("2026-12-10"), kCard, QStringLiteral("张三")}));
        // The prescription head takes kDocument as its number, so loadHead and the line reads find
        // a head row.
        QVERIFY(runBound(q, QStringLiteral("INSERT INTO cfs (F_cfbh) VALUES (?)"), {kDocument}));
        const QList<const DocumentKind *> kinds = documentKinds();
        for (int i = 0; i < kinds.size(); ++i) {
            const DocumentKind *k = kinds[i];
            QString cols = QStringLiteral("F_proofno");
            QVariantList values{sheetNumber(i)};
            // Kinds that share a head table are told apart by a kind column. When one is set, its
            // value is inserted too, so the reader's filter on that column matches the seeded row.
            if (!k->kindColumn.isEmpty()) {
                cols += QStringLiteral(", ") + k->kindColumn;
                values << k->kindValue;
            }
            // The placeholders follow the values: one "?" plus ", ?" repeated size−1 times, so two
            // values give "(?, ?)".
            QVERIFY2(runBound(q, QStringLiteral("INSERT INTO ") + k->headTable + QStringLiteral(" (") + cols
                                     + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(values.size() - 1)
                                     + QStringLiteral(")"),
                             values),
                     qPrintable(q.lastError().text()));
        }

        // reads() is rebuilt here in the same order, so the index from the data row selects the
        // same closure the row was named after.
        const PlanRecording rec = recordPlans(tdb.db(), reads().at(read).run);
        // On PostgreSQL outside CI, a failure to record plans skips the row. In CI, or on the
        // other engine, the same failure fails the test.
        if (!rec.ok && TestDatabase::isPostgres() && qEnvironmentVariableIsEmpty("CI"))
            QSKIP(qPrintable(QStringLiteral("no plans recorded: ") + rec.error));
        QVERIFY2(rec.ok, qPrintable(rec.error));
        int reading = 0;
        for (const PlannedStatement &s : rec.statements) {
            // Only statements that begin with SELECT after trimming are checked; anything else the
            // reader runs passes through.
            if (!s.sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
                continue;
            ++reading;
            // Setting PHARMA_TEST_SHOW_PLANS logs each checked statement with its plan lines,
            // indented under it.
            if (qEnvironmentVariableIsSet("PHARMA_TEST_SHOW_PLANS"))
                qInfo("%s\n    %s", qPrintable(s.sql), qPrintable(s.plan.join(QStringLiteral("\n    "))));
            // The result lists each table that the plan reads whole, apart from the listed small
            // ones. An empty list passes.
            const QStringList whole = wholeTableReads(s, kSmallTables);
            QVERIFY2(whole.isEmpty(), qPrintable(whole.join(QStringLiteral("; ")) + QStringLiteral("\n  in: ") + s.sql
                                                 + QStringLiteral("\n  plan: ") + s.plan.join(QStringLiteral(" | "))));
        }
        // Without this check, a reader that returned before querying anything would pass with
        // nothing checked.
        QVERIFY2(reading > 0, "the reader ran no statement");
    }
};

#include "documentreads_test.moc"

PHARMA_TEST(DocumentReadPlanTest, BothEngines)
