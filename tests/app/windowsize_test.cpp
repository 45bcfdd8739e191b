#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "app/gridwidths.h"
#include "app/linegrid.h"
#include "app/numberdelegate.h"
#include "app/windows.h"
#include "app/xd.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/priceadjustmentsheet.h"
#include "platform/prompt.h"
#include "refdata/phygl.h"
#include "stock/pxd2.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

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

// The text a cell shows (numbers by the grid's number rule).
QString shownText(const QTableView *grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    if (const auto *numbers = qobject_cast<const NumberDelegate *>(grid->itemDelegate()))
        return numbers->text(index);
    return index.data().toString();
}

// Why a shown column of row `row` cuts its title or its text (a long text may be cut at the
// limit), or nothing.
QString cutColumn(QTableView *grid, int row)
{
    const QFontMetrics metrics(grid->font());
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        const QString text = shownText(grid, row, c);
        const int width = grid->columnWidth(c);
        if (width < grid->horizontalHeader()->sectionSizeHint(c))
            return title + QStringLiteral(": title cut");
        const int needed = metrics.horizontalAdvance(text) + margins;
        if (width < qMin(needed, GridWidths::kLimit))
            return title + QStringLiteral(": ") + text + QStringLiteral(" cut at ") + QString::number(width);
        if (needed > GridWidths::kLimit && width > qMax(GridWidths::kLimit, grid->horizontalHeader()->sectionSizeHint(c)))
            return title + QStringLiteral(": grew past the limit to ") + QString::number(width);
    }
    return QString();
}

// Two members of one name told apart by their long card numbers, a phone number, an address
// longer than any column should grow for, and six-digit sums.
const QString kLongAddress = QStringLiteral("广东省广州市天河区") + QString(60, QChar(0x8def));

void addWideMembers()
{
    for (const char *card : {"2100001234567890", "2100001234567891"})
        shop::exec(QStringLiteral("INSERT INTO hyzl (cardno, name, phone, address, xfje) VALUES (?, ?, ?, ?, ?)"),
                   {QString::fromLatin1(card), QStringLiteral("张三"), QStringLiteral("16054412345678"), kLongAddress,
                    121893.27});
}

const QString kMembers = QStringLiteral(
    "SELECT cardno AS 编号, name AS 名称, phone AS 电话, address AS 地址, xfje AS 消费金额 FROM hyzl ORDER BY cardno");
const QString kGoods = QStringLiteral(
    "SELECT F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, F_goodsunit AS 单位, F_goodsarea AS 产地, "
    "F_simplename AS 简码, f_saleprice2 AS 零售价, F_hyj AS 会员价 FROM goods WHERE bz = 3");

// Pick lists shaped as the price correction's (供应商id second, set 160 wide) and the
// consignment settlement's (seventeen columns), with values as the generated pharmacy has them.
const QString kPriceCorrectionPick = QStringLiteral(
    "SELECT '2026-12-13' AS 日期, 1234 AS 供应商id, 24013 AS 编号, F_goodsname AS 名称, "
    "'0.25g*24粒' AS 规格, '石家庄' AS 产地, F_goodsunit AS 单位, 12 AS 数量, f_saleprice2 AS 进价, "
    "'B240312' AS 批号, '2028-12-31' AS 有效期, 'A1-02' AS 货位, 'JH0012345' AS 单号, 123456 AS 库存id "
    "FROM goods WHERE bz = 3");
const QString kConsignmentPick = QStringLiteral(
    "SELECT '2026-12-13' AS 日期, F_goodsname AS 名称, 24013 AS 编号, '0.25g*24粒' AS 规格, "
    "F_goodsunit AS 单位, '石家庄' AS 产地, 12 AS 数量, 120 AS 库存, 0 AS 已结数量, f_saleprice2 AS 价格, "
    "f_saleprice2 AS 金额, 'B240312' AS 批号, '2028-12-31' AS 有效期, 'JH0012345' AS 单号, 123456 AS 库存ID, "
    "'否' AS 已结算, '否' AS 已冲账 FROM goods WHERE bz = 3");

// An approved purchase plan of the wide goods from a supplier of a long name, for 计划单倒入.
void addWidePlan()
{
    const auto first = [](const QString &sql) {
        QSqlQuery q;
        if (!q.exec(sql) || !q.next())
            qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0).toLongLong();
    };
    const qint64 goods = first(QStringLiteral("SELECT MAX(F_spid) FROM goods"));
    const qint64 supplier = first(QStringLiteral("INSERT INTO client (F_clientname, F_simplename, F_clientno, F_kslx) "
                                                 "VALUES ('国药控股广州医药有限公司第二分公司', 'GYKG', '01', 0) "
                                                 "RETURNING F_ksid"));
    shop::exec(QStringLiteral("INSERT INTO buyjhsps (F_proofno, f_ksid, F_staff, F_allmoney, f_checkflag, F_date, "
                              "F_operator, F_SPMan) VALUES ('GJ0001234', ?, '张采购', 243786.54, 1, '2026-12-13', "
                              "'admin', 'admin')"),
               {supplier});
    shop::exec(QStringLiteral("INSERT INTO buyjhspm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney) "
                              "VALUES ('GJ0001234', 1, ?, 2, 121893.27, 243786.54)"),
               {goods});
}

void addWideGoods()
{
    shop::insertGoods({{QStringLiteral("F_goodsname"), QStringLiteral("复方氨酚烷胺片")},
                       {QStringLiteral("F_simplename"), QStringLiteral("FFAFWAP")},
                       {QStringLiteral("f_goodstyle"), QStringLiteral("0.25g*24粒/盒")},
                       {QStringLiteral("F_goodsunit"), QStringLiteral("盒")},
                       {QStringLiteral("F_goodsarea"), QStringLiteral("广州白云山制药股份有限公司")},
                       {QStringLiteral("f_saleprice2"), 121893.27},
                       {QStringLiteral("F_hyj"), 119000.5}});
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

    // A button that turns itself off when used by its Alt key (a 保存) leaves the focus in its
    // child window, so the window's other Alt keys still reach it, not the main window's.
    void childWindowKeepsItsKeysAfterAButtonTurnsOff()
    {
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        auto *edit = new QPushButton(QStringLiteral("编辑&E"), form);
        auto *save = new QPushButton(QStringLiteral("保存&S"), form);
        // The edit panel goes read-only with the field that holds the focus.
        auto *panel = new QWidget(form);
        auto *field = new QLineEdit(panel);
        (new QVBoxLayout(panel))->addWidget(field);
        layout->addWidget(edit);
        layout->addWidget(save);
        layout->addWidget(panel);
        int edits = 0;
        QObject::connect(edit, &QPushButton::clicked, [&] {
            ++edits;
            save->setEnabled(true);
            panel->setEnabled(true);
            field->setFocus();
        });
        QObject::connect(save, &QPushButton::clicked, [&] {
            save->setEnabled(false);
            panel->setEnabled(false);
        });
        QMdiSubWindow *frame = Windows::showChild(form);
        QVERIFY(QTest::qWaitForWindowActive(mMain));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!save->isEnabled());
        QTRY_VERIFY(form->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(edits, 1);
        QTRY_VERIFY(field->hasFocus());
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

    // Grown after it was shown (its first query, a widened column), a window grows to the right
    // from where it stands and moves left only as far as the main window ends there: what the
    // pointer is on stays put.
    void laterGrowthKeepsThePlace_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("expectedLeft");
        QTest::newRow("dialog with room to its right") << false << 100 << 100;
        QTest::newRow("dialog near the right edge") << false << 900 << -1;
        QTest::newRow("child window with room to its right") << true << 30 << 30;
        QTest::newRow("child window near the right edge") << true << 900 << -1;
    }

    void laterGrowthKeepsThePlace()
    {
        QFETCH(bool, child);
        QFETCH(int, left);
        QFETCH(int, expectedLeft);
        std::unique_ptr<QDialog> dialog;
        QWidget *form = child ? new QWidget : (dialog = std::make_unique<QDialog>(mMain)).get();
        QTableView *grid = addWideGrid(form, false);
        QWidget *outer = form;
        if (child) {
            outer = Windows::showChild(form);
        } else {
            Windows::fitOnFirstShow(dialog.get());
            dialog->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(outer));
        QTest::qWait(20);
        outer->move(left, child ? 20 : 120);
        const QPoint before = outer->pos();
        auto *rows = new QStandardItemModel(3, 8, grid);
        grid->setModel(rows);
        for (int c = 0; c < 8; ++c)
            grid->setColumnWidth(c, 80);
        Windows::fitToColumns(grid);
        QTRY_VERIFY(columnsInView(grid));
        QCOMPARE(outer->y(), before.y());
        if (expectedLeft >= 0) {
            QCOMPARE(outer->x(), expectedLeft);
        } else {
            QVERIFY(outer->x() < before.x());
            const int right = child ? mMain->centralWidget()->width() : mMain->geometry().right() + 1;
            QCOMPARE((child ? outer->geometry() : outer->frameGeometry()).right() + 1, right);
        }
        // A column that widens later grows it again the same way.
        const QPoint grown = outer->pos();
        grid->setColumnWidth(0, 200);
        Windows::showGrownColumns(grid);
        QTRY_VERIFY(columnsInView(grid));
        if (expectedLeft >= 0)
            QCOMPARE(outer->pos(), grown);
        if (child)
            outer->close();
    }

    // A grid shows its title and values whole (long texts up to the limit) and its last
    // column within its window, the window within the main window: a pick list, a data grid
    // narrower than its values given its rows after it is shown, a document's line grid
    // filled after it is shown.
    void columnsShowTheirValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        QTest::newRow("pick list of members") << "pick" << kMembers;
        QTest::newRow("pick list of goods") << "pick" << kGoods;
        QTest::newRow("data grid after its query") << "query" << kMembers;
        QTest::newRow("acceptance lines filled") << "lines" << QString();
        QTest::newRow("pick list shaped as the price correction's") << "pick" << kPriceCorrectionPick;
        QTest::newRow("pick list shaped as the consignment settlement's") << "pick" << kConsignmentPick;
        QTest::newRow("计划单倒入 pick list") << "plan" << QString();
    }

    void columnsShowTheirValues()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addWideMembers();
        addWideGoods();
        QWidget *window = nullptr;
        QTableView *grid = nullptr;
        std::unique_ptr<QWidget> owned;
        PickQuery query{sql, {}};
        PickModes::Registration mode = PickModes::add(QStringLiteral("widths"), {[&query] { return query; }, {}, {}});
        DocumentLines lines(Acceptance::kind());
        if (kind == u"plan") {
            addWidePlan();
            auto *plans = new Tfmxd2(mMain);
            owned.reset(plans);
            plans->show();
            window = plans;
            grid = plans->findChild<QTableView *>(QStringLiteral("RzDBGrid2"));
            QTRY_COMPARE(cutColumn(plans->findChild<QTableView *>(QStringLiteral("RzDBGrid1")), 0), QString());
        } else if (kind == u"pick") {
            auto *xd = new Tfxd(mMain);
            owned.reset(xd);
            xd->PickMode = QStringLiteral("widths");
            QVERIFY(xd->load());
            xd->show();
            window = xd;
            grid = xd->grid();
        } else {
            auto *dialog = new QDialog(mMain);
            owned.reset(dialog);
            auto *layout = new QVBoxLayout(dialog);
            if (kind == u"query") {
                grid = new QTableView(dialog);
                auto *rows = new DataSet(dialog);
                QList<GridColumn> columns;
                for (const char *field : {"编号", "名称", "电话", "地址", "消费金额"})
                    columns << GridColumn{QString::fromUtf8(field), QString(), 40};
                rows->setColumns(columns);
                rows->attach(grid);
                layout->addWidget(grid);
                dialog->resize(400, 300);
                Windows::fitOnFirstShow(dialog);
                dialog->show();
                QTest::qWait(20);
                QVERIFY(rows->open(sql));
            } else {
                auto *lineGrid = new LineGrid(dialog);
                lineGrid->setLines(&lines);
                layout->addWidget(lineGrid);
                dialog->resize(400, 300);
                Windows::fitOnFirstShow(dialog);
                dialog->show();
                QTest::qWait(20);
                lines.setText(1, Acceptance::GoodsId, QStringLiteral("2100001234567890"));
                lines.setText(1, Acceptance::Name, QStringLiteral("复方氨酚烷胺片"));
                lines.setText(1, Acceptance::Expiry, QStringLiteral("2028-12-31"));
                lines.setText(1, Acceptance::Qty, QStringLiteral("2"));
                lines.setText(1, Acceptance::Price, QStringLiteral("121893.27"));
                lines.setText(1, Acceptance::Amount, QStringLiteral("243786.54"));
                grid = lineGrid;
            }
            window = dialog;
        }
        QTRY_COMPARE(cutColumn(grid, 0), QString());
        QTRY_VERIFY(columnsInView(grid));
        QVERIFY(window->width() <= mMain->width());
    }

    // A maximised window cannot grow: when a line's 库区 widens its column, the columns set
    // wider than what they show give the room back, so 备注 stays in view.
    void maximisedWindowKeepsItsLastColumnInView()
    {
        mMain->resize(1100, 740);
        DocumentLines lines(Acceptance::kind());
        auto *form = new QWidget;
        auto *grid = new LineGrid(form);
        (new QVBoxLayout(form))->addWidget(grid);
        grid->setLines(&lines);
        QMdiSubWindow *frame = Windows::showChild(form);
        frame->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(mMain));
        QTest::qWait(20);
        lines.setText(1, Acceptance::GoodsId, QStringLiteral("24013"));
        lines.setText(1, Acceptance::Name, QStringLiteral("复方氨酚烷胺片"));
        lines.setText(1, Acceptance::Qty, QStringLiteral("2"));
        lines.setText(1, Acceptance::Price, QStringLiteral("121893.27"));
        lines.setText(1, Acceptance::Amount, QStringLiteral("243786.54"));
        QTRY_VERIFY(columnsInView(grid));
        lines.setText(1, Acceptance::Location, QStringLiteral("不合格品库（待处理退货区二号架）"));
        QTRY_VERIFY(grid->columnWidth(Acceptance::Location) >= GridWidths::wanted(grid, Acceptance::Location));
        QTRY_VERIFY(columnsInView(grid));
        QCOMPARE(cutColumn(grid, 0), QString());
        QVERIFY(frame->isMaximized());
        frame->close();
    }

    // A code of hundreds of characters typed into a line (that finds nothing) widens its
    // column only to the limit, so the other columns stay in view.
    void typedCodeStopsAtTheLimit()
    {
        DocumentLines lines(Acceptance::kind());
        QDialog dialog(mMain);
        auto *layout = new QVBoxLayout(&dialog);
        auto *grid = new LineGrid(&dialog);
        grid->setLines(&lines);
        layout->addWidget(grid);
        Windows::fitOnFirstShow(&dialog);
        dialog.show();
        QTest::qWait(20);
        grid->setCell(1, Acceptance::GoodsId);
        QTest::keyClicks(grid, QString(300, u'9'));
        QTest::qWait(20);
        GridWidths::fitContent(grid);
        QCOMPARE(grid->columnWidth(Acceptance::GoodsId), GridWidths::kLimit);
        // The window grows as far as the main window lets it, its frame included; the figures
        // stay in view.
        QTRY_COMPARE(dialog.frameGeometry().width(), mMain->width());
        QVERIFY(grid->columnViewportPosition(Acceptance::Amount) + grid->columnWidth(Acceptance::Amount)
                <= grid->viewport()->width());
    }

    // A box stands centred over the window that asked: a dialog, the login shown before the
    // main window (where the box does not hang from it), a child window of the main window
    // (also when the box is asked for without naming a window, while the child is active).
    void boxCentredOnTheAskingWindow_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::newRow("over a dialog of the main window") << "dialog";
        QTest::newRow("over the login before the main window") << "login";
        QTest::newRow("over a child window of the main window") << "child";
        QTest::newRow("over the active child window, unnamed") << "active child";
    }

    void boxCentredOnTheAskingWindow()
    {
        QFETCH(QString, asker);
        if (asker == u"login")
            mMain->hide();
        std::unique_ptr<QDialog> dialog;
        QWidget *asking = nullptr;
        QWidget *named = nullptr;
        QRect expected;
        if (asker.contains(u"child")) {
            auto *form = new QWidget;
            auto *field = new QLineEdit(form);
            (new QVBoxLayout(form))->addWidget(field);
            QMdiSubWindow *frame = Windows::showChild(form);
            QVERIFY(QTest::qWaitForWindowActive(mMain));
            QTest::qWait(20);
            frame->setGeometry(40, 30, 420, 260);
            asking = frame;
            named = asker == u"child" ? field : nullptr;
            expected = QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        } else {
            dialog = std::make_unique<QDialog>(asker == u"dialog" ? mMain : nullptr);
            dialog->setGeometry(80, 90, 420, 260);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            asking = named = dialog.get();
            expected = dialog->frameGeometry();
        }
        QRect box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *shown = qobject_cast<QMessageBox *>(w); shown && shown->isVisible()) {
                    box = shown->frameGeometry();
                    shown->accept();
                }
        });
        poll.start(20);
        Prompt::info(QStringLiteral("密码错误"), QStringLiteral("提示"), named);
        poll.stop();
        QVERIFY(box.isValid());
        const QPoint offset = box.center() - expected.center();
        QVERIFY2(offset.manhattanLength() <= 40, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        if (asker.contains(u"child"))
            asking->close();
    }

    // A window opened as large as the main window's working area (会员管理 asks for all of it)
    // lies wholly in that area, its frame too: at 1366×768 nothing of it is below the screen.
    void windowsOpenWithinTheMainWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("会员管理") << "fmhygl";
        QTest::newRow("dialog of the main window's size") << "large dialog";
        QTest::newRow("dialog of the main window's size, placed low") << "low dialog";
    }
    void windowsOpenWithinTheMainWindow()
    {
        QFETCH(QString, window);
        ScriptedPrompt prompts;
        std::unique_ptr<QDialog> dialog;
        if (window == u"fmhygl") {
            dialog = std::make_unique<Tfmhygl>(mMain);
        } else {
            dialog = std::make_unique<QDialog>(mMain);
            addWideGrid(dialog.get(), true);
            dialog->resize(mMain->size());
        }
        Windows::fitOnFirstShow(dialog.get());
        dialog->show();
        if (window == u"low dialog")
            dialog->move(dialog->frameGeometry().left(), 60);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect room = mMain->geometry();
        QTRY_VERIFY2(room.contains(dialog->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(dialog->frameGeometry().left())
                                    .arg(dialog->frameGeometry().top())
                                    .arg(dialog->frameGeometry().width())
                                    .arg(dialog->frameGeometry().height())));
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
PHARMA_TEST(WindowSizeTest, BothEngines)
