#include "testregistry.h"

#include "app/linegrid.h"
#include "app/windows.h"
#include "document/documentlines.h"
#include "document/priceadjustmentsheet.h"

#include <QDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A form narrower than the columns of its grid, as many windows are drawn.
QTableView *addWideGrid(QWidget *form, bool withColumns)
{
    auto *layout = new QVBoxLayout(form);
    auto *grid = new QTableView(form);
    layout->addWidget(grid);
    if (withColumns) {
        grid->setModel(new QStandardItemModel(3, 12, grid));
        for (int c = 0; c < 12; ++c)
            grid->setColumnWidth(c, 80);
    }
    form->resize(400, 300);
    return grid;
}

bool columnsInView(const QTableView *grid)
{
    return grid->horizontalHeader()->length() <= grid->viewport()->width();
}

} // namespace

class WindowSizeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        mMain = new QMainWindow;
        mMain->setCentralWidget(new QMdiArea);
        mMain->setGeometry(0, 0, 1366, 740);
        Windows::setMdiArea(static_cast<QMdiArea *>(mMain->centralWidget()));
        mMain->show();
    }

    void cleanup()
    {
        Windows::setMdiArea(nullptr);
        delete mMain;
    }

    void childWindowShowsItsColumns()
    {
        auto *form = new QWidget;
        QTableView *grid = addWideGrid(form, true);
        QMdiSubWindow *frame = Windows::showChild(form);
        QTRY_VERIFY(columnsInView(grid));
        QVERIFY(frame->width() <= mMain->centralWidget()->width());
        frame->close();
    }

    void dialogShowsItsColumns_data()
    {
        QTest::addColumn<bool>("columnsBeforeShow");
        QTest::newRow("report with its columns at the start") << true;
        QTest::newRow("report given its columns by its first query") << false;
    }

    void dialogShowsItsColumns()
    {
        QFETCH(bool, columnsBeforeShow);
        QDialog dialog(mMain);
        QTableView *grid = addWideGrid(&dialog, columnsBeforeShow);
        Windows::fitOnFirstShow(&dialog);
        dialog.show();
        QTest::qWait(20);
        if (!columnsBeforeShow) {
            grid->setModel(new QStandardItemModel(3, 12, grid));
            for (int c = 0; c < 12; ++c)
                grid->setColumnWidth(c, 80);
            Windows::fitToColumns(grid);
        }
        QTRY_VERIFY(columnsInView(grid));
        QVERIFY(dialog.width() <= mMain->width());
        // Grown once: a width the user gives it later stays.
        dialog.resize(500, 300);
        Windows::fitToColumns(grid);
        QCOMPARE(dialog.width(), 500);
    }

    void lineGridTitlesFit()
    {
        // 库存总量 is set 50 wide, less than its title needs; the other widths stay as set.
        DocumentLines lines(PriceAdjustmentSheet::kind());
        LineGrid grid;
        grid.setLines(&lines);
        const int stock = PriceAdjustmentSheet::Stock;
        QVERIFY(grid.columnWidth(stock) > 50);
        QVERIFY(grid.columnWidth(stock) >= grid.horizontalHeader()->sectionSizeHint(stock));
        QCOMPARE(grid.columnWidth(PriceAdjustmentSheet::Name), 130);
    }

private:
    QMainWindow *mMain = nullptr;
};

#include "windowsize_test.moc"
PHARMA_TEST(WindowSizeTest, Plain)
