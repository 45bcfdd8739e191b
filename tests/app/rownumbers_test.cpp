#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "platform/prompt.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int kRows = 20000;

void makeRows()
{
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE numbered (n INTEGER, day TEXT, name TEXT)")));
    const QString values = QStringLiteral("SELECT i, '2025-12-31', '阿莫西林胶囊' || (i % 97)");
    QVERIFY2(q.exec(TestDatabase::isPostgres()
                        ? QStringLiteral("INSERT INTO numbered %1 FROM generate_series(1, %2) AS i").arg(values).arg(kRows)
                        : QStringLiteral("INSERT INTO numbered WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM s WHERE i < %2) %1 FROM s")
                              .arg(values)
                              .arg(kRows)),
             qPrintable(q.lastError().text()));
}

// Whether every shown column of `grid` lies whole in its viewport, clear of the row numbers.
QString columnsInView(QTableView &grid)
{
    const QRect rows = grid.verticalHeader()->geometry();
    const QRect cells = grid.viewport()->geometry();
    if (rows.right() >= cells.left())
        return QStringLiteral("the row numbers (%1 wide) reach into the cells at %2").arg(rows.width()).arg(cells.left());
    if (grid.verticalHeader()->width() < grid.verticalHeader()->sizeHint().width())
        return QStringLiteral("the row numbers are cut: %1 of %2").arg(grid.verticalHeader()->width()).arg(grid.verticalHeader()->sizeHint().width());
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = QFontMetrics(option.font);
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const int x = grid.columnViewportPosition(c);
        if (x < 0 || x + grid.columnWidth(c) > cells.width())
            return QStringLiteral("column %1 at %2..%3 of %4").arg(c).arg(x).arg(x + grid.columnWidth(c)).arg(cells.width());
        // And every figure in view fits its cell.
        for (int r = grid.rowAt(0); r >= 0 && r <= grid.rowAt(cells.height() - 1); ++r) {
            const QModelIndex cell = grid.model()->index(r, c);
            if (grid.itemDelegateForIndex(cell)->sizeHint(option, cell).width() > grid.columnWidth(c))
                return QStringLiteral("row %1 column %2 cut: %3").arg(r).arg(c).arg(cell.data().toString());
        }
    }
    return {};
}

// A window with one data grid, as a 查询 window shows its rows.
struct GridWindow {
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    QTableView *grid = new QTableView(&window);
    DataSet ds;

    explicit GridWindow(int width)
    {
        layout->addWidget(grid);
        ds.attach(grid);
        window.resize(width, 400);
        window.show();
    }
};

void nameRow(int n, const QString &name)
{
    QSqlQuery q;
    QVERIFY(q.prepare(QStringLiteral("UPDATE numbered SET name = ? WHERE n = ?")));
    q.addBindValue(name);
    q.addBindValue(n);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

const QString kLongName = QStringLiteral("复方甘草口服溶液（无糖型）一百毫升装");
const QString kTwoColumns = QStringLiteral("SELECT n AS 编号, name AS 品名 FROM numbered WHERE n <= 300 ORDER BY n");

} // namespace

// The row numbers grow with the rows read (five digits after Ctrl+End on a long result); the
// columns beside them stay whole in view, and a new 查询 starts at its first row.
class RowNumbersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowNumbersNeverCoverAColumn()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        ScriptedPrompt prompts;
        GridWindow w(200);
        QWidget &window = w.window;
        QVBoxLayout *layout = w.layout;
        QTableView *grid = w.grid;
        DataSet &ds = w.ds;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString select = QStringLiteral("SELECT n AS 编号, day AS 日期, name AS 品名 FROM numbered WHERE n <= ? ORDER BY n");
        QVERIFY(ds.open(select, {300}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        // The window as wide as the columns with the first rows' numbers, as a window grows to
        // its grid's columns.
        QTest::qWait(50);
        const int fitted = 2 * grid->frameWidth() + grid->verticalHeader()->width() + grid->verticalScrollBar()->sizeHint().width()
                           + grid->horizontalHeader()->length() + layout->contentsMargins().left()
                           + layout->contentsMargins().right();
        window.resize(fitted, 400);
        QTest::qWait(50);
        QCOMPARE(columnsInView(*grid), QString());
        const int narrowNumbers = grid->verticalHeader()->width();

        // Then the long result, as a wider range or the rest of a register read as shown.
        QVERIFY(ds.open(select, {kRows}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        grid->setFocus();
        grid->setCurrentIndex(ds.model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(100);
        QCOMPARE(ds.rowCount(), kRows);
        QCOMPARE(grid->currentIndex().row(), kRows - 1);
        QVERIFY(grid->verticalHeader()->width() > narrowNumbers);
        QCOMPARE(columnsInView(*grid), QString());
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);

        // A new 查询 shows its first row.
        QVERIFY(ds.open(select, {kRows}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        QTest::qWait(50);
        QCOMPARE(grid->rowAt(0), 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    // The widths a 查询 fits hold for rows far down the result too, where a title click brings
    // them up without fitting again: a long name at row 250 of 300 is not cut.
    void fittedForRowsSpreadOverTheResult()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        nameRow(250, kLongName);
        GridWindow w(600);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.ds.open(kTwoColumns));
        QTest::qWait(50);
        const int fitted = w.grid->columnWidth(1);
        QVERIFY2(fitted > w.grid->fontMetrics().horizontalAdvance(kLongName), qPrintable(QString::number(fitted)));
        QVERIFY(w.ds.sortBy(1, Qt::AscendingOrder));
        QTest::qWait(50);
        QCOMPARE(w.grid->columnWidth(1), fitted);
    }

    // The rest of a result read beside the program leaves the widths as 查询 fitted them (the
    // columns do not move under the mouse meanwhile); a long name among those rows widens its
    // column once it scrolls into view.
    void rowsReadLaterWidenOnlyInView()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        nameRow(290, kLongName);
        GridWindow w(600);
        QTableView *grid = w.grid;
        DataSet &ds = w.ds;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(ds.open(kTwoColumns, {}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        const int fitted = grid->columnWidth(1);
        QVERIFY(ds.fetchAll());
        QTest::qWait(100);
        QCOMPARE(ds.rowCount(), 300);
        QCOMPARE(grid->columnWidth(1), fitted);
        grid->scrollToBottom();
        QTest::qWait(50);
        QVERIFY2(grid->columnWidth(1) > fitted, qPrintable(QString::number(grid->columnWidth(1))));
    }
};

#include "rownumbers_test.moc"
PHARMA_TEST(RowNumbersTest, BothEngines)
