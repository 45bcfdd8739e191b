// One till for the load and crash tests: opens its own connection and saves counter tickets in
// a loop through SaveTicket, as the payment dialog does, against the goods and stock rows it is
// given. Prints one line per save and flushes it, so a test that kills the till knows what was
// committed:
//   ready
//   ok <microseconds> <ticket number> <settlement number> <total>
//   refused <microseconds> <ticket number>          a stock row held less than a line takes
//   failed <microseconds> <ticket number> <reason>  anything else
//   done ok=<n> refused=<n> failed=<n>
//
//   pharmacy_till --database NAME [--data-dir DIR | --server HOST:PORT --user U]
//                 --rows GOODS:STOCKROW,... [--tickets N (0: until killed)] [--seed N]
//                 [--max-lines N] [--max-qty N] [--card CARDNO] [--pause-ms N] [--name TILL]
//                 [--wait-go (after "ready", wait for a line on standard input)]

#include "platform/core/migrations.h"
#include "app/core/services.h"
#include "platform/core/connection.h"
#include "platform/core/money.h"
#include "retail/core/ticketsave.h"
#include "stock/core/stockposting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

struct Row {
    qint64 goods = 0, stock = 0;
    double retail = 0, member = 0;
    QString batch, expiry, supplier;
};

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption database(QStringLiteral("database"), QString(), QStringLiteral("name"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("dir"), QStringLiteral("data"));
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("server"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("user"), QStringLiteral("postgres"));
    const QCommandLineOption rows(QStringLiteral("rows"), QString(), QStringLiteral("goods:stock,..."));
    const QCommandLineOption tickets(QStringLiteral("tickets"), QString(), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption maxLines(QStringLiteral("max-lines"), QString(), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption maxQty(QStringLiteral("max-qty"), QString(), QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption card(QStringLiteral("card"), QString(), QStringLiteral("cardno"));
    const QCommandLineOption pause(QStringLiteral("pause-ms"), QString(), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("till"), QStringLiteral("till"));
    const QCommandLineOption waitGo(QStringLiteral("wait-go"));
    p.addOptions({database, dataDir, server, user, rows, tickets, seed, maxLines, maxQty, card, pause, name, waitGo});
    p.process(app);

    ConnectionSettings s;
    s.database = p.value(database);
    s.server = p.isSet(server) ? p.value(server) : ConnectionSettings::embeddedServerName();
    s.user = p.value(user);
    QString error;
    DatabaseConnector connector(QDir(p.value(dataDir)).absolutePath(), Migrations::shipped());
    if (!connector.open(s, QString(), &error)) {
        say(QStringLiteral("failed 0 - cannot connect: ") + error);
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::database();

    // Prices and batches as the counter would have read them when the lines were filled.
    QList<Row> stock;
    for (const QString &pair : p.value(rows).split(u',', Qt::SkipEmptyParts)) {
        Row r;
        r.goods = pair.section(u':', 0, 0).toLongLong();
        r.stock = pair.section(u':', 1, 1).toLongLong();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT g.f_saleprice2, g.F_hyj, p.F_goodsproofno, p.F_enddate, p.F_ksid FROM goods g "
                                 "JOIN singprof p ON p.F_spid = g.F_spid WHERE g.F_spid = ? AND p.F_id = ?"));
        q.addBindValue(r.goods);
        q.addBindValue(r.stock);
        if (!q.exec() || !q.next()) {
            say(QStringLiteral("failed 0 - no stock row %1 of goods %2").arg(r.stock).arg(r.goods));
            return 1;
        }
        r.retail = q.value(0).toDouble();
        r.member = q.value(1).toDouble();
        r.batch = q.value(2).toString();
        r.expiry = q.value(3).toString();
        r.supplier = q.value(4).toString();
        stock << r;
    }
    if (stock.isEmpty()) {
        say(QStringLiteral("failed 0 - no --rows"));
        return 2;
    }

    QRandomGenerator rng(p.value(seed).toUInt());
    const int count = p.value(tickets).toInt();
    const int lineCap = std::max(1, std::min(p.value(maxLines).toInt(), int(stock.size())));
    const int qtyCap = std::max(1, p.value(maxQty).toInt());
    const int pauseMs = p.value(pause).toInt();
    const QString till = p.value(name);
    int ok = 0, refused = 0, failed = 0;
    say(QStringLiteral("ready"));
    // Several tills start selling together once each has connected.
    if (p.isSet(waitGo)) {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
    }
    for (int n = 0; count == 0 || n < count; ++n) {
        if (pauseMs > 0)
            QThread::msleep(rng.bounded(2 * pauseMs + 1));
        TicketDraft d;
        // The counter draws the ticket number when a new ticket starts, before the payment.
        d.proofNo = NextDocumentNumber(QStringLiteral("LSProof"), db);
        d.date = Stock::StockService::today();
        d.staff = QStringLiteral("王药师");
        d.shift = QStringLiteral("早班");
        d.location = QStringLiteral("前台");
        // Every other ticket is a member's.
        d.cardNo = n % 2 ? p.value(card) : QString();
        d.operatorName = till;
        d.minusStoresFlag = QStringLiteral("0");
        QList<int> picked;
        const int lines = 1 + int(rng.bounded(lineCap));
        while (picked.size() < lines) {
            const int i = int(rng.bounded(int(stock.size())));
            if (picked.contains(i))
                continue;
            picked << i;
            const Row &r = stock[i];
            TicketDraftLine l;
            l.index = int(picked.size());
            l.goodsId = r.goods;
            l.stockId = r.stock;
            l.qty = 1 + int(rng.bounded(qtyCap));
            l.price = d.cardNo.isEmpty() ? r.retail : r.member;
            l.amountFen = Money::lineFen(l.qty, l.price);
            l.batch = r.batch;
            l.expiry = r.expiry;
            l.supplierId = r.supplier;
            l.salesperson = d.staff;
            d.totalFen += l.amountFen;
            d.lines << l;
        }
        d.perDoseFen = d.totalFen;
        QElapsedTimer t;
        t.start();
        TicketSaveResult r;
        r.message = QStringLiteral("no ticket number");
        if (!d.proofNo.isEmpty())
            r = SaveTicket(d, {QStringLiteral("现金"), d.totalFen, 0}, db);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (r.ok) {
            ++ok;
            say(QStringLiteral("ok %1 %2 %3 %4").arg(us).arg(r.proofNo, r.medNo, Money::text(d.totalFen)));
        } else if (r.insufficientStock) {
            ++refused;
            say(QStringLiteral("refused %1 %2").arg(us).arg(d.proofNo));
        } else {
            ++failed;
            say(QStringLiteral("failed %1 %2 %3").arg(us).arg(d.proofNo, QString(r.message).replace(u'\n', u' ')));
        }
    }
    say(QStringLiteral("done ok=%1 refused=%2 failed=%3").arg(ok).arg(refused).arg(failed));
    return 0;
}
