/*
 * Checks GridFooter, a row of cells under a QTableView that shows, for each column, a fixed text,
 * a sum, a count or a total of the rows a DataSet reads from a test database. FooterWindow puts
 * the grid and the footer in one window, binds the DataSet to the grid and then attaches the
 * footer to both. Each test sets footers with setFooter, opens a query, and reads back footerText
 * and section geometry. The tests cover following the header's resizes, moves and hidden columns,
 * and refreshing after filters, new queries and close. They also cover widening a column so its
 * footer cell shows whole, and totals taken from a statement column while rows are read as the
 * grid shows them.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "app/gridfooter.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with a data grid showing `columns` and its footer under it.
struct FooterWindow {
    // The layout reparents grid and footer to window, so window deletes both, while rows stays a
    // plain member. Columns are set on the data set before it is attached to the grid, and the
    // footer is attached last, to the same grid and data set.
    explicit FooterWindow(const QList<GridColumn> &columns)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(footer);
        rows.setColumns(columns);
        rows.attach(grid);
        footer->attach(grid, &rows);
    }
    QWidget window;
    QTableView *grid = new QTableView;
    GridFooter *footer = new GridFooter;
    DataSet rows;
};

} // namespace

class GridFooterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsRowsAndColumns()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Only three of the four fields the query returns are listed: hidden becomes column 0,
        // which the grid and the footer both keep hidden, and no, money and pts follow as columns
        // 1 to 3.
        FooterWindow w({{QStringLiteral("no"), QStringLiteral("单号"), 90},
                        {QStringLiteral("money"), QStringLiteral("金额"), 70},
                        {QStringLiteral("pts"), QStringLiteral("积分"), 60}});
        QWidget &window = w.window;
        QTableView *grid = w.grid;
        GridFooter *footer = w.footer;
        DataSet &rows = w.rows;
        // The field is given as NO while the column is no, yet the check below reads 合计 under no,
        // so footers are matched to fields without regard to case.
        footer->setFooter(QStringLiteral("NO"), GridFooter::Kind::Text, QStringLiteral("合计"));
        footer->setFooter(QStringLiteral("money"), GridFooter::Kind::Sum);
        footer->setFooter(QStringLiteral("pts"), GridFooter::Kind::Count);
        // Sums are exact in fen: 0.1 + 0.2 + 0.29 is 0.59, not 0.58999...
        QVERIFY(rows.open(QStringLiteral("SELECT 'x' AS hidden, 'A1' AS no, 0.1 AS money, 1 AS pts "
                                         "UNION ALL SELECT 'y', 'A2', 0.2, 2 UNION ALL SELECT 'z', 'A3', 0.29, 3")));
        window.resize(400, 300);
        window.show();
        // Waits until the window is on screen, so the section positions and sizes compared below
        // are those of a laid-out header.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(footer->footerText(QStringLiteral("no")), QStringLiteral("合计"));
        // 0.1 + 0.2 + 0.29 gives 0.59 with two decimals; pts is a Count, so it shows 3 rows, not
        // the sum 6 of its values.
        QCOMPARE(footer->footerText(QStringLiteral("money")), QStringLiteral("0.59"));
        QCOMPARE(footer->footerText(QStringLiteral("pts")), QStringLiteral("3"));
        // A field that has no footer set reads as a null QString.
        QCOMPARE(footer->footerText(QStringLiteral("hidden")), QString());

        // Each cell sits under its column, hidden where the column is.
        QHeaderView *titles = grid->horizontalHeader();
        // Walks every logical section: hidden ones only need the same hidden state in both views,
        // and shown ones must also match in viewport position and size.
        const auto aligned = [&] {
            for (int c = 0; c < titles->count(); ++c) {
                if (footer->isSectionHidden(c) != titles->isSectionHidden(c))
                    return false;
                if (!titles->isSectionHidden(c)
                    && (footer->sectionViewportPosition(c) != titles->sectionViewportPosition(c)
                        || footer->sectionSize(c) != titles->sectionSize(c)))
                    return false;
            }
            return true;
        };
        QVERIFY(footer->isSectionHidden(0));
        QVERIFY(aligned());
        // Widens money (logical 2) to 120 pixels; the footer must follow the header's resize.
        titles->resizeSection(2, 120);
        QVERIFY(aligned());
        // Moves pts (logical 3) to the first visual place; logical indexes stay the same and only
        // positions change, and the footer must reorder with the header.
        titles->moveSection(titles->visualIndex(3), 0);
        QVERIFY(aligned());

        // A filter or a new query changes what the cells say.
        rows.setFilter([](const QSqlRecord &r) { return r.value(QStringLiteral("no")).toString() != u"A3"; });
        // With A3 filtered out, 0.1 + 0.2 gives 0.30 and the count drops to 2 rows, recomputed
        // without reopening the query.
        QCOMPARE(footer->footerText(QStringLiteral("money")), QStringLiteral("0.30"));
        QCOMPARE(footer->footerText(QStringLiteral("pts")), QStringLiteral("2"));
        // A new statement replaces the rows: one row of -5 gives -5.00, so a negative sum keeps
        // its two decimals.
        QVERIFY(rows.open(QStringLiteral("SELECT 'x' AS hidden, 'B1' AS no, -5 AS money, 1 AS pts")));
        QCOMPARE(footer->footerText(QStringLiteral("money")), QStringLiteral("-5.00"));
        QCOMPARE(footer->footerText(QStringLiteral("pts")), QStringLiteral("1"));
        QVERIFY(aligned());
        rows.close();
        // After close even the Text footer reads empty, so a fixed text shows only while rows are
        // open.
        QCOMPARE(footer->footerText(QStringLiteral("no")), QString());
    }

    // A sum or total wider than its column's values and title (1717 under 销量 of one-digit
    // rows, 188614.38 under 金额) shows whole: its column grows, also when it is narrowed
    // afterwards; a text cell wider than its column grows it too.
    void cellsShowWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Total shows the value of the named statement column, here qty_total = 1717, with two
        // decimals even though it is a quantity.
        QTest::newRow("total of a quantity") << "qty" << int(GridFooter::Kind::Total) << "qty_total" << "1717.00";
        QTest::newRow("total of an amount") << "money" << int(GridFooter::Kind::Total) << "money_total" << "188614.38";
        // 1.38 + 5 + 5 gives 11.38; no source column is named for Sum or Count.
        QTest::newRow("sum") << "money" << int(GridFooter::Kind::Sum) << "" << "11.38";
        QTest::newRow("count") << "qty" << int(GridFooter::Kind::Count) << "" << "3";
        QTest::newRow("text") << "no" << int(GridFooter::Kind::Text) << "合计（全部分类）" << "合计（全部分类）";
    }
    void cellsShowWhole()
    {
        QFETCH(QString, field);
        // kind is carried as an int and cast back to GridFooter::Kind when the footer is set.
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        FooterWindow w({{QStringLiteral("no"), QStringLiteral("号"), 20},
                        {QStringLiteral("qty"), QStringLiteral("量"), 20},
                        {QStringLiteral("money"), QStringLiteral("额"), 20}});
        QWidget &window = w.window;
        GridFooter *footer = w.footer;
        DataSet &rows = w.rows;
        footer->setFooter(field, GridFooter::Kind(kind), text);
        QVERIFY(rows.open(QStringLiteral("SELECT 'A' AS no, 1 AS qty, 1.38 AS money, 1717 AS qty_total, "
                                         "188614.38 AS money_total UNION ALL SELECT 'B', 2, 5, 1717, 188614.38 "
                                         "UNION ALL SELECT 'C', 3, 5, 1717, 188614.38")));
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(footer->footerText(field), shown);
        const int column = rows.fieldIndex(field);
        // The width the text needs is its advance in the footer's font plus PM_HeaderMargin on
        // both sides; an advance of 60 with a margin of 4 needs 68.
        const int needed = footer->fontMetrics().horizontalAdvance(shown)
            + 2 * footer->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, footer);
        QHeaderView *titles = w.grid->horizontalHeader();
        const auto whole = [&] {
            return titles->sectionSize(column) >= needed && footer->sectionSize(column) == titles->sectionSize(column);
        };
        // Retried until it holds, since the column may grow only after later events; on failure
        // the message shows the width and the width that was needed.
        QTRY_VERIFY2(whole(), qPrintable(QString::number(titles->sectionSize(column)) + u'<' + QString::number(needed)));
        // Narrowing to 10 pixels must not cut the text: checked at once, with no wait, the column
        // is back to at least the needed width and the footer still matches it.
        titles->resizeSection(column, 10);
        QVERIFY(whole());
    }

    // A data set read as the grid scrolls has not read most rows when it opens: its total comes
    // from the statement, over every row, and stays when the grid is sorted.
    void totalOfRowsNotYetRead()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QTableView grid;
        GridFooter footer;
        DataSet rows;
        rows.attach(&grid);
        footer.attach(&grid, &rows);
        footer.setFooter(QStringLiteral("money"), GridFooter::Kind::Total, QStringLiteral("money_total"));
        // Returns rows 1 up to the bound limit. money_total is a window SUM over every row
        // returned, so each row already carries 0.01 × (1 + … + 1000) = 5005.00 before the rest
        // are read.
        const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                                               " SELECT i AS no, i * 0.01 AS money, SUM(i * 0.01) OVER () AS money_total"
                                               " FROM n WHERE i <= ? ORDER BY i");
        // AsShown reads rows as the grid shows them, and the grid is never shown here, so most
        // rows are still unread when the total is first checked.
        QVERIFY(rows.open(numbers, {1000}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        QCOMPARE(footer.footerText(QStringLiteral("money")), QStringLiteral("5005.00"));
        // Emits the header's click signal on money as a user click would, sorting by it;
        // afterwards all 1000 rows are there, and the total stays at 5005.00.
        grid.horizontalHeader()->sectionClicked(1);
        QCOMPARE(rows.rowCount(), 1000);
        QCOMPARE(footer.footerText(QStringLiteral("money")), QStringLiteral("5005.00"));
        // With a limit of 0 no row comes back and there is no money_total to read; the total then
        // shows 0.00, not an empty cell.
        QVERIFY(rows.open(numbers, {0}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        QCOMPARE(footer.footerText(QStringLiteral("money")), QStringLiteral("0.00"));
    }

    // The grid of rows read as shown knows only the first of them: Ctrl+End still lands on the
    // very last row.
    void ctrlEndReachesTheLastRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QTableView grid;
        DataSet rows;
        rows.attach(&grid);
        // A thousand rows read as shown, so when it opens the grid is told of only the first of
        // them.
        QVERIFY(rows.open(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                                         " SELECT i AS no FROM n ORDER BY i"),
                          {}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentIndex(grid.model()->index(0, 0));
        // Ctrl+End from the first cell must land on row 999, the last, whose no is 1000, which
        // means the grid reaches rows that were not read when it opened.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.currentIndex().row(), 999);
        QCOMPARE(grid.currentIndex().data().toInt(), 1000);
    }
};

#include "gridfooter_test.moc"
// Registers the test under BothEngines.
PHARMA_TEST(GridFooterTest, BothEngines)
