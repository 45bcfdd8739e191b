/*
 * Exercises TicketModel, the counter's sale grid, with no database; goods and front stock come
 * from the local builders and from setStockSource. A line is filled from a goods and its first
 * batch, and a typed quantity is then confirmed. Confirmation may cap the quantity at the per-sale
 * limit or at the front stock, split it over later batches in new rows below, or refuse it as not
 * a number. Further tests cover removing lines, handing the grid to TicketDraft::takeLines, and
 * amounts that show the same after filling, typing or recall from a held ticket.
 */
#include "testregistry.h"

#include "retail/core/ticketmodel.h"
#include "retail/core/ticketsave.h"

#include <QTest>

namespace {

using C = TicketModel;

// Builds a goods with fixed texts and a name made from its id. Member price and sale limit default
// to 0, and a limit of 0 caps nothing in the tests below.
CounterGoods goods(qint64 id, double retail, double member = 0, double limit = 0)
{
    CounterGoods g;
    g.spid = id;
    g.name = QStringLiteral("商品%1").arg(id);
    g.style = QStringLiteral("10片");
    g.area = QStringLiteral("广州");
    g.unit = QStringLiteral("盒");
    g.shelf = QStringLiteral("A1");
    g.retailPrice = retail;
    g.memberPrice = member;
    g.saleLimit = limit;
    return g;
}

// Builds one front-stock row per quantity. Ids count up from firstId, location and batch carry the
// row's position, expiries fall in successive months, and total is the sum; stock(100, {5, 3})
// gives rows 100 and 101 with a total of 8.
FrontStock stock(qint64 firstId, QList<double> qtys, double cost = 1.5)
{
    FrontStock s;
    for (int i = 0; i < qtys.size(); ++i) {
        FrontStockRow r;
        r.id = firstId + i;
        r.storeloc = QStringLiteral("前台%1").arg(i);
        r.batch = QStringLiteral("B%1").arg(i);
        r.expiry = QStringLiteral("2027-0%1-01").arg(i + 1);
        r.supplierId = QStringLiteral("7");
        r.qty = qtys[i];
        r.price = cost;
        s.rows << r;
        s.total += qtys[i];
    }
    return s;
}

// The texts of one column for the first rows lines, in order.
QStringList column(const TicketModel &m, int col, int rows)
{
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << m.text(r, col);
    return out;
}

} // namespace

class TicketModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillsALineFromTheGoodsAndItsFirstBatch()
    {
        TicketModel m;
        // The first batch (row 100, B0) fills the line with quantity 1 at retail 12.5, giving
        // 12.50, and frontStockQty is the goods' total of 5 + 3 = 8.
        QVERIFY(m.fillLine(0, goods(42, 12.5, 11), stock(100, {5, 3}), false, QStringLiteral("张三")));
        QCOMPARE(m.text(0, C::Code), QStringLiteral("42"));
        QCOMPARE(m.text(0, C::Name), QStringLiteral("商品42"));
        QCOMPARE(m.text(0, C::StoreLoc), QStringLiteral("前台0"));
        QCOMPARE(m.text(0, C::Batch), QStringLiteral("B0"));
        QCOMPARE(m.text(0, C::Qty), QStringLiteral("1"));
        QCOMPARE(m.text(0, C::Price), QStringLiteral("12.5"));
        QCOMPARE(m.text(0, C::Amount), QStringLiteral("12.50"));
        QCOMPARE(m.text(0, C::StockId), QStringLiteral("100"));
        QCOMPARE(m.text(0, C::Supplier), QStringLiteral("7"));
        QCOMPARE(m.text(0, C::Shelf), QStringLiteral("A1"));
        QCOMPARE(m.text(0, C::Salesperson), QStringLiteral("张三"));
        QCOMPARE(m.frontStockQty(0), 8.0);

        // A member sale takes the member price; a goods without front stock fills nothing.
        QVERIFY(m.fillLine(1, goods(43, 12.5, 11), stock(200, {1}), true, QString()));
        QCOMPARE(m.text(1, C::Price), QStringLiteral("11"));
        // An empty FrontStock makes fillLine fail and leaves row 2 absent.
        QVERIFY(!m.fillLine(2, goods(44, 3), FrontStock(), false, QString()));
        QVERIFY(!m.isPresent(2));
    }

    void typingAnotherCodeReplacesTheWholeLine()
    {
        TicketModel m;
        QVERIFY(m.fillLine(0, goods(42, 12.5), stock(100, {5}), false, QString()));
        // Typing a different code empties the line rather than refilling it, so goodsId drops to 0
        // and the stock row and price stop being editable.
        m.setText(0, C::Code, QStringLiteral("43"));
        QCOMPARE(m.text(0, C::Code), QStringLiteral("43"));
        QCOMPARE(m.text(0, C::Name), QString());
        QCOMPARE(m.text(0, C::StockId), QString());
        QCOMPARE(m.goodsId(0), qint64(0));
        QVERIFY(!(m.flags(m.index(0, C::StockId)) & Qt::ItemIsEditable));
        QVERIFY(!(m.flags(m.index(0, C::Price)) & Qt::ItemIsEditable));
    }

    void quantityConfirmation_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QList<double>>("batches");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("qtys");
        QTest::addColumn<QStringList>("stockIds");
        QTest::addColumn<QString>("message");
        const QString none;
        // Split pieces fill whole batches in order and the last piece shows two decimals: 12 over
        // 5, 3, 10 gives 5, 3 and 4.00.
        QTest::newRow("spread over batches in order")
            << "0" << 0.0 << QList<double>{5, 3, 10} << "12" << int(C::Confirm::Split)
            << QStringList{"5", "3", "4.00"} << QStringList{"100", "101", "102"} << none;
        // A fractional batch is taken whole: 2.5 + 1.50 = 4.
        QTest::newRow("fractional batch") << "0" << 0.0 << QList<double>{2.5, 10} << "4" << int(C::Confirm::Split)
                                          << QStringList{"2.5", "1.50"} << QStringList{"100", "101"} << none;
        QTest::newRow("fits the first batch") << "0" << 0.0 << QList<double>{5, 3} << "5" << int(C::Confirm::Done)
                                              << QStringList{"5"} << QStringList{"100"} << none;
        // The per-sale limit of 2 caps a typed 3, and the next row shows it still does when
        // negative stock is allowed.
        QTest::newRow("sale limit") << "0" << 2.0 << QList<double>{5} << "3" << int(C::Confirm::CappedBySaleLimit)
                                    << QStringList{"2"} << QStringList{"100"}
                                    << QStringLiteral("零售数量不能大于单笔限售量");
        QTest::newRow("sale limit with negative stock allowed")
            << "1" << 2.0 << QList<double>{5} << "3" << int(C::Confirm::CappedBySaleLimit) << QStringList{"2"}
            << QStringList{"100"} << QStringLiteral("零售数量不能大于单笔限售量");
        // Above the front total of 5 + 3 = 8, the quantity is capped to 8.00 on the first line and
        // not spread over the batches.
        QTest::newRow("front stock cap") << "0" << 0.0 << QList<double>{5, 3} << "9"
                                         << int(C::Confirm::CappedByFrontStock) << QStringList{"8.00"}
                                         << QStringList{"100"} << QStringLiteral("零售数量不能大于零售库存总量");
        // Blanks around the flag are ignored.
        QTest::newRow("front stock cap, parameter typed with blanks")
            << " 0 " << 0.0 << QList<double>{5, 3} << "9" << int(C::Confirm::CappedByFrontStock) << QStringList{"8.00"}
            << QStringList{"100"} << QStringLiteral("零售数量不能大于零售库存总量");
        // With negative stock allowed, the front total neither caps nor splits: 20 stays on one
        // line.
        QTest::newRow("negative stock allowed: no cap, no split")
            << "1" << 0.0 << QList<double>{5, 3} << "20" << int(C::Confirm::Done) << QStringList{"20"}
            << QStringList{"100"} << none;
        QTest::newRow("negative line") << "0" << 0.0 << QList<double>{5} << "-2" << int(C::Confirm::Done)
                                       << QStringList{"-2"} << QStringList{"100"} << none;
        // An unreadable quantity is refused and the line falls back to 1.
        QTest::newRow("not a number") << "0" << 0.0 << QList<double>{5} << "1..2" << int(C::Confirm::NotANumber)
                                      << QStringList{"1"} << QStringList{"100"} << QStringLiteral("输入格式错误");
    }
    void quantityConfirmation()
    {
        QFETCH(QString, flag);
        QFETCH(double, limit);
        QFETCH(QList<double>, batches);
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QStringList, qtys);
        QFETCH(QStringList, stockIds);
        QFETCH(QString, message);
        TicketModel m;
        m.setMinusStoresFlag(flag);
        const FrontStock s = stock(100, batches);
        // The model looks up front stock by goods id through this source; only goods 42 has any.
        m.setStockSource([&](qint64 id) { return id == 42 ? s : FrontStock(); });
        QVERIFY(m.fillLine(0, goods(42, 2.5, 0, limit), s, false, QStringLiteral("李四")));
        m.setText(0, C::Qty, typed);
        const auto r = m.confirmQuantity(0);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.message, message);
        // lastRow is the last line the confirmation left filled, one line per expected quantity.
        QCOMPARE(r.lastRow, int(qtys.size()) - 1);
        QCOMPARE(column(m, C::Qty, int(qtys.size())), qtys);
        QCOMPARE(column(m, C::StockId, int(qtys.size())), stockIds);
        for (int i = 0; i < qtys.size(); ++i) {
            QCOMPARE(m.text(i, C::Code), QStringLiteral("42"));
            QCOMPARE(m.text(i, C::Price), QStringLiteral("2.5"));
            QCOMPARE(m.text(i, C::Batch), QStringLiteral("B%1").arg(i));
            QCOMPARE(m.text(i, C::Salesperson), QStringLiteral("李四"));
            // Each piece carries its own amount, quantity × 2.5; a refused quantity is left out of
            // this check.
            if (kind != int(C::Confirm::NotANumber))
                QCOMPARE(m.text(i, C::Amount).toDouble(), qtys[i].toDouble() * 2.5);
        }
        // No line was added beyond the expected pieces.
        QCOMPARE(m.isPresent(int(qtys.size())), false);
    }

    void splitInsertsBelowAndKeepsLaterLines()
    {
        TicketModel m;
        m.setMinusStoresFlag(QStringLiteral("0"));
        const FrontStock a = stock(100, {5, 3, 10});
        const FrontStock b = stock(300, {50});
        // Goods 77 has its own stock, so its caps can be told apart from those of goods 42.
        m.setStockSource([&](qint64 id) { return id == 42 ? a : b; });
        QVERIFY(m.fillLine(0, goods(42, 2.0, 0, 0), a, false, QString()));
        // A second goods with a generous per-sale limit of its own.
        QVERIFY(m.fillLine(1, goods(77, 1.0, 0, 40), b, false, QString()));
        m.setText(1, C::Qty, QStringLiteral("30"));
        // 30 of goods 77 fits both its limit of 40 and its 50 in stock.
        QCOMPARE(int(m.confirmQuantity(1).kind), int(C::Confirm::Done));
        // The first line's own limit (none) and front stock (18) apply, not those of goods 77.
        m.setText(0, C::Qty, QStringLiteral("12"));
        QCOMPARE(int(m.confirmQuantity(0).kind), int(C::Confirm::Split));
        QCOMPARE(column(m, C::Code, 4), (QStringList{"42", "42", "42", "77"}));
        QCOMPARE(column(m, C::Qty, 4), (QStringList{"5", "3", "4.00", "30"}));
        // 12 × 2.00 + 30 × 1.00 = 54.00 sold, and a cost of 42 units × 1.50 = 63.00, both in fen.
        QCOMPARE(m.totalFen(), qint64((12 * 2 + 30 * 1) * 100));
        QCOMPARE(m.costFen(), qint64((12 + 30) * 150));
    }

    // A second line of goods already on the ticket, or a line moved to another batch, is capped
    // and split by what the ticket leaves of the goods and of each batch: nothing is sold short
    // without a word. Line 1 (row 0) is an earlier line of the goods; line 2 is confirmed.
    void capsAndSplitCountWhatTheTicketAlreadyTakes_data()
    {
        QTest::addColumn<QList<double>>("batches");
        QTest::addColumn<QString>("earlier");   // quantity of line 1, on the first batch ("": none)
        QTest::addColumn<int>("lineBatch");     // the batch line 2 stands on (a double-click)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("qtys");      // lines 2.. afterwards
        QTest::addColumn<QStringList>("stockIds");
        QTest::newRow("same goods twice beyond the front stock")
            << QList<double>{11} << "11" << 0 << "5" << int(C::Confirm::CappedByFrontStock) << QStringList{"0.00"}
            << QStringList{"100"};
        QTest::newRow("second line capped at what is left")
            << QList<double>{5, 6} << "4" << 0 << "9" << int(C::Confirm::CappedByFrontStock) << QStringList{"7.00"}
            << QStringList{"100"};
        QTest::newRow("second line starts past the batch the first emptied")
            << QList<double>{5, 6} << "5" << 0 << "4" << int(C::Confirm::Split) << QStringList{"4.00"}
            << QStringList{"101"};
        // Starting on batch 102, which holds 4, the remaining 2 wrap round to batch 100.
        QTest::newRow("last batch double-clicked spreads over the others")
            << QList<double>{10, 6, 4} << "" << 2 << "6" << int(C::Confirm::Split) << QStringList{"4", "2.00"}
            << QStringList{"102", "100"};
        // Batch 100 has 5 - 3 = 2 left, and a typed 2 fits there.
        QTest::newRow("fits the batch left free") << QList<double>{5, 6} << "3" << 0 << "2" << int(C::Confirm::Done)
                                                  << QStringList{"2"} << QStringList{"100"};
    }
    void capsAndSplitCountWhatTheTicketAlreadyTakes()
    {
        QFETCH(QList<double>, batches);
        QFETCH(QString, earlier);
        QFETCH(int, lineBatch);
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QStringList, qtys);
        QFETCH(QStringList, stockIds);
        TicketModel m;
        m.setMinusStoresFlag(QStringLiteral("0"));
        const FrontStock s = stock(100, batches);
        // Every goods id sees the same stock.
        m.setStockSource([&](qint64) { return s; });
        int row = 0;
        if (!earlier.isEmpty()) {
            QVERIFY(m.fillLine(0, goods(42, 2), s, false, QString()));
            m.setText(0, C::Qty, earlier);
            QVERIFY(m.confirmQuantity(0).kind != C::Confirm::NotANumber);
            row = 1; // the earlier line fits its batch
            QVERIFY(!m.isPresent(row));
        }
        QVERIFY(m.fillLine(row, goods(42, 2), s, false, QString()));
        QVERIFY(m.useStockRow(row, s.rows[lineBatch]));
        m.setText(row, C::Qty, typed);
        const auto r = m.confirmQuantity(row);
        QCOMPARE(int(r.kind), kind);
        if (kind == int(C::Confirm::CappedByFrontStock))
            QCOMPARE(r.message, QStringLiteral("零售数量不能大于零售库存总量"));
        QStringList gotQtys, gotIds;
        for (int i = row; i < row + qtys.size(); ++i) {
            gotQtys << m.text(i, C::Qty);
            gotIds << m.text(i, C::StockId);
            // Every resulting line's amount is its quantity × 2.
            QCOMPARE(m.text(i, C::Amount).toDouble(), m.text(i, C::Qty).toDouble() * 2);
        }
        QCOMPARE(gotQtys, qtys);
        QCOMPARE(gotIds, stockIds);
        QVERIFY(!m.isPresent(row + int(qtys.size())));
    }

    void removingLines()
    {
        TicketModel m;
        QVERIFY(m.fillLine(0, goods(1, 1), stock(10, {5}), false, QString()));
        QVERIFY(m.fillLine(1, goods(2, 2), stock(20, {5}), false, QString()));
        const int rows = m.rowCount();
        // Removing a line in the middle shifts the lines below it up and drops one row.
        m.removeLine(0);
        QCOMPARE(m.rowCount(), rows - 1);
        QCOMPARE(m.text(0, C::Code), QStringLiteral("2"));
        m.appendRow();
        QVERIFY(m.fillLine(m.rowCount() - 1, goods(3, 3), stock(30, {5}), false, QString()));
        m.removeLine(m.rowCount() - 1); // the last row is blanked, the grid keeps its rows
        QCOMPARE(m.rowCount(), rows);
        QVERIFY(!m.isPresent(m.rowCount() - 1));
        // Only goods 2 remains, at 2.00 × 1 = 200 fen.
        QCOMPARE(m.totalFen(), qint64(200));
    }

    // The draft takes the lines' own numbers: the amount the grid shows in fen, the quantity
    // and price as numbers, the stock row by id. Empty lines and lines of quantity 0 stay out.
    void draftCarriesTheLinesNumbers()
    {
        TicketModel m;
        // Negative stock is allowed, so nothing here is capped by the 50 in stock.
        m.setMinusStoresFlag(QStringLiteral("1"));
        QVERIFY(m.fillLine(0, goods(42, 3.3), stock(100, {50}), false, QStringLiteral("张三")));
        // Row 1 is left empty.
        QVERIFY(m.fillLine(2, goods(43, 2.35), stock(200, {50}), false, QStringLiteral("李四")));
        QVERIFY(m.fillLine(3, goods(44, 8), stock(300, {50}), false, QString()));
        m.setText(0, C::Qty, QStringLiteral("3"));
        QCOMPARE(int(m.confirmQuantity(0).kind), int(C::Confirm::Done));
        m.setText(2, C::Qty, QStringLiteral(" -2"));
        // recomputeAmount reads " -2" despite the blank: 2.35 × -2 = -4.70.
        QCOMPARE(int(m.recomputeAmount(2)), int(C::Confirm::Done));
        // Row 3's quantity is set to 0 without recomputing, so its amount still shows 8.00 and
        // totalFen still counts it.
        m.setText(3, C::Qty, QStringLiteral("0"));
        QCOMPARE(m.text(0, C::Amount), QStringLiteral("9.90"));
        QCOMPARE(m.amountFen(2), std::optional<qint64>(-470));
        QCOMPARE(m.totalFen(), qint64(990 - 470 + 800));

        TicketDraft d;
        QString why;
        QVERIFY2(d.takeLines(m, &why), qPrintable(why));
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines[0].index, 1);
        QCOMPARE(d.lines[0].goodsId, qint64(42));
        QCOMPARE(d.lines[0].stockId, qint64(100));
        QCOMPARE(d.lines[0].qty, 3.0);
        QCOMPARE(d.lines[0].price, 3.3);
        QCOMPARE(d.lines[0].amountFen, qint64(990));
        QCOMPARE(d.lines[0].salesperson, QStringLiteral("张三"));
        QCOMPARE(d.lines[1].index, 3);
        QCOMPARE(d.lines[1].qty, -2.0);
        QCOMPARE(d.lines[1].amountFen, qint64(-470));
        QCOMPARE(d.lines[1].batch, QStringLiteral("B0"));

        // A quantity left half typed is refused, not read as 0.
        m.setText(3, C::Qty, QStringLiteral("-"));
        QVERIFY(!d.takeLines(m, &why));
        QVERIFY(why.contains(QStringLiteral("第4行")));
    }

    void amountsOnKeyRelease()
    {
        TicketModel m;
        QVERIFY(m.fillLine(0, goods(1, 3.3), stock(10, {50}), false, QString()));
        m.setText(0, C::Qty, QStringLiteral("3"));
        QCOMPARE(int(m.recomputeAmount(0)), int(C::Confirm::Done));
        QCOMPARE(m.text(0, C::Amount), QStringLiteral("9.90"));
        m.setText(0, C::Qty, QStringLiteral("-"));
        // A lone minus, as left part-way through typing a negative, leaves the line as it is.
        QCOMPARE(int(m.recomputeAmount(0)), int(C::Confirm::Nothing));
        m.setText(0, C::Qty, QStringLiteral("x"));
        // A letter is refused, and the quantity falls back to 1.
        QCOMPARE(int(m.recomputeAmount(0)), int(C::Confirm::NotANumber));
        QCOMPARE(m.text(0, C::Qty), QStringLiteral("1"));
    }

    // A line's amount shows one way whether the line was filled, its quantity typed, or it
    // came back from a held ticket.
    void amountsShowOneWay_data()
    {
        // Each row gives a price and a typed quantity, and the amount all three paths must show.
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 85.0 << "2" << "170.00";
        QTest::newRow("one decimal") << 52.3 << "3" << "156.90";
        // 67 fen × 1.5 = 100.5 fen, shown as 1.01.
        QTest::newRow("to the fen") << 0.67 << "1.5" << "1.01";
        // A price kept beyond the fen sells at its fen: 3 x 0.34, not 3 x 0.335.
        QTest::newRow("a price beyond the fen") << 0.335 << "3" << "1.02";
        QTest::newRow("a price of six digits") << 121893.27 << "1" << "121893.27";
        QTest::newRow("returned") << 12.3 << "-1" << "-12.30";
    }
    void amountsShowOneWay()
    {
        QFETCH(double, price);
        QFETCH(QString, qty);
        QFETCH(QString, shown);
        // The typed path: fill the line, type the quantity, then recompute.
        TicketModel typed;
        QVERIFY(typed.fillLine(0, goods(1, price), stock(100, {1000}), false, QStringLiteral("张三")));
        typed.setText(0, C::Qty, qty);
        QCOMPARE(int(typed.recomputeAmount(0)), int(C::Confirm::Done));
        QCOMPARE(typed.text(0, C::Amount), shown);
        // A freshly filled line has quantity 1, so the filled path is compared only in rows of
        // quantity 1.
        if (qty == u"1") {
            TicketModel filled;
            QVERIFY(filled.fillLine(0, goods(1, price), stock(100, {1000}), false, QStringLiteral("张三")));
            QCOMPARE(filled.text(0, C::Amount), shown);
        }
        TicketModel recalled;
        // The recalled path places the line straight from stored numbers, using the amount in fen
        // that the typed line produced.
        recalled.placeLine(0, goods(1, price), stock(100, {1000}).rows.first(), 1000, qty.toDouble(), price,
                           *typed.amountFen(0), QStringLiteral("张三"));
        QCOMPARE(recalled.text(0, C::Amount), shown);
    }
};

#include "ticketmodel_test.moc"
// Registered as Plain; unlike the other two test classes, this one opens no database.
PHARMA_TEST(TicketModelTest, Plain)
