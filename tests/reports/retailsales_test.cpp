/*
 * Exercises the retail sales windows for goods, salespersons, cashiers and promotions against the
 * shared sales fixture. It also opens the RetailSalesQueries summaries directly into a DataSet.
 * Each window test sets a March 2025 range, may reveal the hidden 选择 box by double-clicking the
 * background, presses BitBtn1 to query, and reads DBGrid1 by column title. Clicking a summary row
 * fills DBGrid2 with that row's lines. Each data-driven test pairs a _data function with its test
 * function. ScriptedPrompt both records messages and hands out queued export file names in order.
 */
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/pbasdj.h"
#include "app/pdy.h"
#include "app/stringgrid.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/retailsalesqueries.h"
#include "reports/pcxsp.h"
#include "reports/psky.h"
#include "reports/psp.h"
#include "reports/pxsy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using salesfixture::child;
using salesfixture::valueText;

namespace {

void addUsers()
{
    // The cashier tests expect the user list to hold exactly these two, admin and lily.
    salesfixture::exec(QStringLiteral("INSERT INTO users (usrnam, usrpwd, qx) VALUES ('admin', 'x', ''), ('lily', 'x', '')"));
}

void setRange(QWidget *w, const QDate &from, const QDate &to)
{
    child<QDateEdit>(w, "DateTimePicker1")->setDate(from);
    child<QDateEdit>(w, "DateTimePicker2")->setDate(to);
}

void setMarch(QWidget *w)
{
    setRange(w, QDate(2025, 3, 1), QDate(2025, 3, 31));
}

void query(QWidget *w)
{
    child<QPushButton>(w, "BitBtn1")->click();
}

// Double-clicking the window's background shows "选择"; optionally tick it.
void showBox(QWidget *w, bool tick)
{
    // The double-click lands at (2, 2) in the window's own coordinates. The box must be visible
    // afterwards.
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    auto *box = child<QCheckBox>(w, "CheckBox1");
    QVERIFY(!box->isHidden());
    box->setChecked(tick);
}

// The rows of a grid as "field=value" texts joined by ", ", one string per row.
QStringList rowsOf(QWidget *w, const char *grid, const QStringList &fields)
{
    // Columns are looked up by header title for every field. With duplicate titles the last match
    // wins, and a title that is missing stops the whole run through qFatal.
    auto *view = child<QTableView>(w, grid);
    QStringList out;
    auto *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields) {
            int col = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == f)
                    col = c;
            if (col < 0)
                qFatal("no column %s", qPrintable(f));
            cells << valueText(model->index(r, col).data());
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

void clickSummaryRow(QWidget *w, int row)
{
    auto *grid = child<QTableView>(w, "DBGrid1");
    // visualRect is in viewport coordinates, so the click goes to the viewport at the centre of
    // the row's first cell.
    const QRect rect = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

int summaryRowWhere(QWidget *w, const QString &title, const QString &value)
{
    const QStringList rows = rowsOf(w, "DBGrid1", {title});
    // Returns the index of the first summary row whose column holds value, or −1 when none does.
    return int(rows.indexOf(value));
}

// Ticket "T9" of 2025-03-05 over the goods, stock rows and lines given as value lists.
void ticketT9(const QStringList &goods, const QStringList &stock, const QStringList &lines, int money)
{
    // Each list holds ready SQL value tuples, and joining them with commas makes one multi-row
    // INSERT. Only the head's money is bound as a value.
    salesfixture::exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname) VALUES ")
                       + goods.join(QLatin1Char(',')));
    salesfixture::exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_ksid) VALUES ")
                       + stock.join(QLatin1Char(',')));
    QSqlQuery q;
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator)"
                                     " VALUES ('T9', '2025-03-05', '张三', ?, 'admin')")));
    q.addBindValue(money);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    salesfixture::exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price,"
                                      " F_money) VALUES ")
                       + lines.join(QLatin1Char(',')));
}

} // namespace

class RetailSalesReportsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goodsSales_data()
    {
        QTest::addColumn<bool>("showBox");
        QTest::addColumn<QString>("salesperson");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("rows"); // 编号 数量 售价 金额 成本价 成本金额
        QTest::addColumn<QStringList>("totals"); // 销售金额 成本金额 毛利

        // The fixture lines in the titles' order. Goods 1 sells 3 at 10 for 30, at cost 6 each, so
        // 18. Goods 2 is B, the flagged one. Goods 3 sells 3 at 3.5 for 10.5.
        const QString a = QStringLiteral("1 3 10 30 6 18");
        const QString b = QStringLiteral("2 1 5 5 3 3");
        const QString c = QStringLiteral("3 3 3.5 10.5 1.5 4.5");
        // With the box hidden, B is left out: 30 + 10.5 = 40.50 sales, 18 + 4.5 = 22.50 cost, and
        // 18.00 profit. Showing the box adds B's 5 and 3, giving 45.50, 25.50 and 20.00.
        QTest::newRow("flagged B left out") << false << "" << "" << "" << QStringList{a, c}
                                            << QStringList{"40.50", "22.50", "18.00"};
        QTest::newRow("shown box counts B") << true << "" << "" << "" << QStringList{a, b, c}
                                            << QStringList{"45.50", "25.50", "20.00"};
        QTest::newRow("ticket salesperson") << false << "张三" << "" << "" << QStringList{a}
                                            << QStringList{"30.00", "18.00", "12.00"};
        // Goods text counts when it comes from the search as [id]name, or when it is a bare id
        // with the spaces trimmed. Plain text matches nothing and gives zero totals.
        QTest::newRow("goods from the search") << false << "" << "[3]板蓝根" << "" << QStringList{c}
                                               << QStringList{"10.50", "4.50", "6.00"};
        QTest::newRow("goods id typed") << false << "" << " 1 " << "" << QStringList{a}
                                        << QStringList{"30.00", "18.00", "12.00"};
        QTest::newRow("text not from the search") << false << "" << "板蓝根" << "" << QStringList{}
                                                  << QStringList{"0.00", "0.00", "0.00"};
        QTest::newRow("supplier 1") << false << "" << "" << "1" << QStringList{a, c}
                                    << QStringList{"40.50", "22.50", "18.00"};
        QTest::newRow("flagged supplier, box shown") << true << "" << "" << "2" << QStringList{b}
                                                     << QStringList{"5.00", "3.00", "2.00"};
        // A quote inside the supplier text is matched as plain text. The query runs with no prompt
        // and returns no rows and zero totals.
        QTest::newRow("quote in the supplier") << false << "" << "" << "1' OR '1'='1" << QStringList{}
                                               << QStringList{"0.00", "0.00", "0.00"};
    }

    void goodsSales()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        QFETCH(bool, showBox);
        QFETCH(QString, salesperson);
        QFETCH(QString, goods);
        QFETCH(QString, supplier);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The range starts on today until setMarch replaces it.
        QCOMPARE(child<QDateEdit>(&w, "DateTimePicker1")->date(), QDate::currentDate());
        auto *staff = child<QComboBox>(&w, "ComboBox1");
        QCOMPARE(staff->count(), 2); // staff codes of more than two characters, names trimmed
        QCOMPARE(staff->itemText(0), QStringLiteral("张三"));
        setMarch(&w);
        if (showBox)
            ::showBox(&w, false);
        staff->setEditText(salesperson);
        child<QLineEdit>(&w, "Edit1")->setText(goods);
        child<QLineEdit>(&w, "Edit2")->setText(supplier);
        query(&w);
        // No prompt may appear; if one does, its text becomes the failure message.
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(rowsOf(&w, "DBGrid1", {"编号", "数量", "售价", "金额", "成本价", "成本金额"}), rows);
        QCOMPARE((QStringList{child<QLabel>(&w, "LabelMoney")->text(), child<QLabel>(&w, "LabelCost")->text(),
                              child<QLabel>(&w, "LabelProfit")->text()}),
                 totals);
        QVERIFY(child<QCheckBox>(&w, "CheckBox1")->isHidden());
    }

    // The summary is read as the grid scrolls: with more rows than one read brings in, the
    // totals still cover every row and the export still holds them all.
    void goodsSalesManyRows()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        QStringList goods, stock, lines;
        // Adds 700 goods, ids 1000 to 1699. Each has one line of 1.01 and a stock cost of 0.5, so
        // ticket T9 holds 707.
        for (int i = 0; i < 700; ++i) {
            goods << QStringLiteral("(%1, 3, '0201', '饮片%1')").arg(1000 + i);
            stock << QStringLiteral("(%1, %1, 0, 0.5, 1)").arg(1000 + i);
            lines << QStringLiteral("('T9', %1, %2, %2, 1, 1.01, 1.01)").arg(i + 1).arg(1000 + i);
        }
        ticketT9(goods, stock, lines, 707);
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        query(&w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // The totals add the 700 lines to the fixture's visible ones: 40.50 + 707 = 747.50 sales,
        // 22.50 + 350 = 372.50 cost, and 375.00 profit.
        QCOMPARE((QStringList{child<QLabel>(&w, "LabelMoney")->text(), child<QLabel>(&w, "LabelCost")->text(),
                              child<QLabel>(&w, "LabelProfit")->text()}),
                 (QStringList{"747.50", "372.50", "375.00"}));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
        prompts.fileNames << file;
        // BitBtn3 exports the summary to the queued file name.
        child<QPushButton>(&w, "BitBtn3")->click();
        const XlsxFile x = readXlsx(file, QStringLiteral("A710"));
        QVERIFY2(x.ok, qPrintable(x.error));
        // Titles, A and C, then the 700 by id.
        QCOMPARE(x.sheets.first().value(QStringLiteral("A4")).toDouble(), 1.0);
        // A4 is goods 1 and A5 is goods 3. The 700 then run from A6 to A705, ending at id 1699,
        // and nothing follows them.
        QCOMPARE(x.sheets.first().value(QStringLiteral("A705")).toDouble(), 1699.0);
        QVERIFY(x.sheets.first().value(QStringLiteral("A706")).toString().isEmpty());
    }

    // A title click sorts the rows shown and leaves the column widths as the 查询 fitted them,
    // so a second click at the same place sorts the same column the other way. The long names
    // sort first by 金额, and were beyond the first rows the columns were fitted to.
    void titleClickedTwiceAtOnePlace()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        QStringList goods, stock, lines;
        for (int i = 0; i < 160; ++i) {
            // Goods 130 to 159 get the long name and money 1, and the other 130 get money 50. T9
            // therefore totals 130 × 50 + 30 × 1 = 6530.
            const bool wide = i >= 130;
            const QString name = wide ? QStringLiteral("复方板蓝根颗粒无糖型十袋装") : QStringLiteral("饮片");
            goods << QStringLiteral("(%1, 3, '0201', '%2')").arg(1000 + i).arg(name);
            stock << QStringLiteral("(%1, %1, 0, 0.5, 1)").arg(1000 + i);
            lines << QStringLiteral("('T9', %1, %2, %2, 1, %3, %3)").arg(i + 1).arg(1000 + i).arg(wide ? 1 : 50);
        }
        ticketT9(goods, stock, lines, 6530);
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        query(&w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // clickTitleTwice reports each click's column and direction and whether the widths stayed.
        // Both clicks must land on 金额 and sort it in opposite directions.
        QCOMPARE(salesfixture::clickTitleTwice(child<QTableView>(&w, "DBGrid1"), QStringLiteral("金额")),
                 (QStringList{"金额 up", "金额 down", "widths kept"}));
    }

    // Two stock rows alike in cost price and quantity make one row, whose cost is the cost price
    // times the row's quantity rounded once: 0.333 x 2 is 0.67 on both engines, not 0.33 + 0.33.
    void costRoundedOncePerRow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        // Two stock rows of goods 3, both at cost 0.333; each is sold once on T8.
        salesfixture::exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_ksid) VALUES"
                                          " (8, 3, 4, 0.333, 1), (9, 3, 4, 0.333, 1)"));
        salesfixture::exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_money) VALUES ('T8', '2025-05-01', 2)"));
        salesfixture::exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money)"
                                          " VALUES ('T8', 1, 3, 8, 1, 1, 1), ('T8', 2, 3, 9, 1, 1, 1)"));
        RetailSalesQueries::Filter f;
        f.start = f.end = QStringLiteral("2025-05-01");
        DataSet rows;
        const PickQuery q = RetailSalesQueries::goodsSummary(f);
        // The summary query runs straight into a DataSet, with no window involved.
        QVERIFY2(rows.open(q.text, q.values), qPrintable(rows.lastError()));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(valueText(rows.value(0, QStringLiteral("F_qty"))), QStringLiteral("2"));
        // The two lines merge into one row of quantity 2. Its cost is 0.333 × 2 rounded once,
        // 0.67. The _fen columns carry the same sums in hundredths: 67 for cost and 200 for the
        // two lines of 1.
        QCOMPARE(valueText(rows.value(0, QStringLiteral("cbje"))), QStringLiteral("0.67"));
        QCOMPARE(rows.value(0, QStringLiteral("cost_total_fen")).toLongLong(), 67);
        QCOMPARE(rows.value(0, QStringLiteral("money_total_fen")).toLongLong(), 200);
    }

    // A's lines in March whoever sold them; B's flagged line is listed too once B is shown.
    void goodsLinesAndTicket()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        showBox(&w, false);
        query(&w);
        // Goods 1's March lines are T1 for 2 and T3 for 1, both sold by 张三 at 前台.
        clickSummaryRow(&w, summaryRowWhere(&w, QStringLiteral("编号"), QStringLiteral("1")));
        QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号", "日期", "数量", "金额", "销售员", "收款员", "货位"}),
                 (QStringList{"T1 2025-03-01 2 20 张三 admin 前台", "T3 2025-03-03 1 10 张三 admin 前台"}));
        QVERIFY(child<QPushButton>(&w, "BitBtn2")->isEnabled());
        clickSummaryRow(&w, summaryRowWhere(&w, QStringLiteral("编号"), QStringLiteral("2")));
        // Goods 2 is B. Its flagged line T2 is listed because the box was shown before the query.
        QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号", "金额"}), QStringList{"T2 5"});

        // The ticket of the first line of A, in the document viewer.
        clickSummaryRow(&w, summaryRowWhere(&w, QStringLiteral("编号"), QStringLiteral("1")));
        // The viewer is captured as a dialog and never shown. The hook reads its labels, six
        // status panes, grid size, a few cells and column 2's width, then returns.
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *v = qobject_cast<Tfmbasdj *>(d);
            if (!v)
                return 0;
            QTableWidget *g = v->RzStringGrid1();
            seen << v->RzLabel1()->text() << v->RzLabel4()->text() << v->RzLabel5()->text()
                 << v->RzStatusPane1()->text() << v->RzStatusPane2()->text() << v->RzStatusPane3()->text()
                 << v->RzStatusPane4()->text() << v->RzStatusPane5()->text() << v->RzStatusPane6()->text()
                 << QString::number(g->columnCount()) << QString::number(StringGrid::rowCount(g))
                 << StringGrid::cell(g, 2, 0) << StringGrid::cell(g, 1, 1) << StringGrid::cell(g, 2, 1)
                 << StringGrid::cell(g, 7, 1) << StringGrid::cell(g, 9, 1) << StringGrid::cell(g, 12, 1)
                 << StringGrid::cell(g, 13, 1) << QString::number(g->columnWidth(2));
            return 0;
        });
        auto *lines = child<QTableView>(&w, "DBGrid2");
        const QModelIndex first = lines->model()->index(0, 0);
        const QPoint at = lines->visualRect(first).center();
        // A click selects the first line, and a double-click opens its ticket.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(first).center());
        QCOMPARE(seen, (QStringList{"零售单", "T1", "会员编号", "2025-03-01", "M001", "admin", "张三", "现金", "20",
                                    "14", "3", "商品名称", "1", "阿莫西林胶囊", "2", "20", "J1", "张三", "120"}));
    }

    void goodsSearch()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *edit = child<QLineEdit>(&w, "Edit1");
        edit->setText(QStringLiteral("blg"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A single match is written straight into the field as [id]name, without a pick list.
        QCOMPARE(edit->text(), QStringLiteral("[3]板蓝根"));
        edit->setText(QStringLiteral("nothing"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
        // Several goods: the pick list in mode "2" writes "[编号]名称".
        int listed = 0;
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            // The hook records how many goods the pick list holds, selects its second row and
            // confirms.
            listed = xd->rowCount();
            xd->grid()->setCurrentIndex(xd->grid()->model()->index(1, 0));
            xd->RzBitBtn1Click();
            return int(QDialog::Accepted);
        });
        edit->setText(QStringLiteral("0"));
        QTest::keyClick(edit, Qt::Key_Return);
        // "0" matches three goods, and the list's second row is 布洛芬 with id 2.
        QCOMPARE(listed, 3);
        QCOMPARE(edit->text(), QStringLiteral("[2]布洛芬"));
    }

    // A line whose stock row is unknown has no flagged supplier: it counts.
    void lineWithoutStockRowCounts()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        salesfixture::exec(QStringLiteral(
            "INSERT INTO lsproofs (F_proofno, F_date, F_staff, F_money, F_operator) VALUES ('T5', '2025-03-05', '张三', 3.5, 'admin')"));
        // F_kcid is NULL, so the line has no stock row.
        salesfixture::exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money,"
                                          " F_department) VALUES ('T5', 1, 3, NULL, 1, 3.5, 3.5, '王五')"));
        RetailSalesQueries::Filter f;
        f.start = QStringLiteral("2025-03-01");
        f.end = QStringLiteral("2025-03-31");
        DataSet rows;
        PickQuery q = RetailSalesQueries::goodsSummary(f);
        QVERIFY2(rows.open(q.text, q.values), qPrintable(rows.lastError()));
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << valueText(rows.value(r, QStringLiteral("F_spid"))) + QLatin1Char(' ')
                    + valueText(rows.value(r, QStringLiteral("F_money")));
        got.sort(); // where a row without cost price sorts differs between the engines
        // The new line shows as its own goods 3 row of 3.5 beside C's 10.5. B's flagged line stays
        // out.
        QCOMPARE(got, (QStringList{"1 30", "3 10.5", "3 3.5"}));
        q = RetailSalesQueries::salespersonSummary(f);
        QVERIFY2(rows.open(q.text, q.values), qPrintable(rows.lastError()));
        QCOMPARE(rows.rowCount(), 3);
    }

    void reversedRangeRunsNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmxsy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The start is after the end. The query is refused with a prompt, the summary is never
        // opened, and focus returns to the start date.
        setRange(&w, QDate(2025, 3, 2), QDate(2025, 3, 1));
        query(&w);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询起始日期错误，请重新输入 ")});
        QVERIFY(!w.summary()->isOpen());
        QVERIFY(child<QDateEdit>(&w, "DateTimePicker1")->hasFocus());
    }

    // Flagged lines count only with the box shown and ticked; the box survives 查询 and is
    // reset by the next row click.
    void salespersons_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<QStringList>("tickets"); // of 李四

        // With the box hidden or unticked, 李四's 20.5 comes from whole tickets, T2 at 10.5 and T3
        // at 10. Ticked, the lines are listed one by one, and B's flagged 5 on T2 lifts the total
        // to 25.5.
        QTest::newRow("box hidden") << false << false << QStringList{"张三 20", "李四 20.5"}
                                    << QStringList{"T2 10.5", "T3 10"};
        QTest::newRow("shown, unticked") << true << false << QStringList{"张三 20", "李四 20.5"}
                                         << QStringList{"T2 10.5", "T3 10"};
        QTest::newRow("shown and ticked: per line") << true << true << QStringList{"张三 20", "李四 25.5"}
                                                    << QStringList{"T2 5", "T2 10.5", "T3 10"};
    }

    void salespersons()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        QFETCH(bool, show);
        QFETCH(bool, tick);
        QFETCH(QStringList, summary);
        QFETCH(QStringList, tickets);
        ScriptedPrompt prompts;
        Tfmxsy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        if (show)
            showBox(&w, tick);
        query(&w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QStringList got = rowsOf(&w, "DBGrid1", {"销售员", "销售金额"});
        // Summary order is not fixed, so both lists are sorted before they are compared.
        got.sort();
        summary.sort();
        QCOMPARE(got, summary);
        auto *box = child<QCheckBox>(&w, "CheckBox1");
        QCOMPARE(!box->isHidden(), show);
        QCOMPARE(box->isChecked(), tick);
        // Clicking 李四's row lists his tickets, and the box goes hidden and unticked again.
        clickSummaryRow(&w, summaryRowWhere(&w, QStringLiteral("销售员"), QStringLiteral("李四")));
        QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号", "零售金额"}), tickets);
        QVERIFY(box->isHidden());
        QVERIFY(!box->isChecked());
    }

    void cashiers_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QStringList>("summary"); // 收款员 收款方式 零售金额 收款金额 诊费 销售次数
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("gathered");

        // The cashier summary stays empty unless the box is shown and ticked. Then admin has two
        // cash sales totalling 30, and lily one 医保 sale of 15.5 with 2.5 诊费, 45.5 in all.
        QTest::newRow("box hidden: nothing") << false << false << "" << QStringList{} << "0" << "0";
        QTest::newRow("shown, unticked: nothing") << true << false << "" << QStringList{} << "0" << "0";
        QTest::newRow("shown and ticked")
            << true << true << "" << QStringList{"admin 现金 30 30 0 2", "lily 医保 15.5 15.5 2.5 1"} << "45.5" << "45.5";
        QTest::newRow("one cashier") << true << true << "lily" << QStringList{"lily 医保 15.5 15.5 2.5 1"} << "15.5"
                                     << "15.5";
    }

    void cashiers()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        addUsers();
        QFETCH(bool, show);
        QFETCH(bool, tick);
        QFETCH(QString, cashier);
        QFETCH(QStringList, summary);
        QFETCH(QString, money);
        QFETCH(QString, gathered);
        ScriptedPrompt prompts;
        Tfmsky w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *users = child<QComboBox>(&w, "ComboBox1");
        // The cashier list holds the two users added by addUsers.
        QCOMPARE(users->count(), 2);
        setMarch(&w);
        if (show)
            showBox(&w, tick);
        users->setEditText(cashier);
        query(&w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(rowsOf(&w, "DBGrid1", {"收款员", "收款方式", "零售金额", "收款金额", "诊费", "销售次数"}), summary);
        QCOMPARE(child<QLabel>(&w, "LabelMoney")->text(), money);
        QCOMPARE(child<QLabel>(&w, "LabelGather")->text(), gathered);
        QVERIFY(child<QCheckBox>(&w, "CheckBox1")->isHidden());
        if (!summary.isEmpty()) {
            clickSummaryRow(&w, 0);
            // The first summary row is admin's with T1 and T3, unless lily was chosen; then it is
            // her T2.
            const QStringList expected = cashier.isEmpty() ? QStringList{"T1 20 现金 张三", "T3 10 现金 张三"}
                                                           : QStringList{"T2 15.5 医保 李四"};
            QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号", "零售金额", "收款方式", "销售员"}), expected);
        }
    }

    // "打印" hands the summary to the print module under report key "skycx", not blocking.
    // 打印 before any 查询 previews an empty list instead of hanging.
    void printBeforeQuery()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmxsy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Every modal dialog returns at once, so a preview opened by BitBtn2 cannot block the
        // test.
        Modal::ScopedHook hook([](QDialog *) { return 0; });
        child<QPushButton>(&w, "BitBtn2")->click();
        QCOMPARE(w.summary()->rowCount(), 0);
    }

    void cashierPrint()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmsky w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        showBox(&w, true);
        query(&w);
        child<QPushButton>(&w, "BitBtn2")->click();
        QVERIFY(fmdy);
        // A QPointer reads null once the window it follows is deleted.
        QPointer<Tfmdy> module = fmdy;
        QVERIFY(module->isVisible());
        // The print module opens visible, as a child of the report window. The skycx template is
        // chosen, and its report data holds the two summary rows with an xscs column.
        QCOMPARE(module->parentWidget(), &w);
        auto *templates = module->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
        QCOMPARE(templates->currentText(), QStringLiteral("skycx"));
        const ReportData data = module->reportData();
        QCOMPARE(data.rows.size(), 2);
        QVERIFY(data.columns.contains(QStringLiteral("xscs"), Qt::CaseInsensitive));
        module->close();
    }

    void promotions_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QStringList>("summary"); // 促销标志 编号 数量 销售金额
        QTest::addColumn<QStringList>("totals");  // 销售数量 销售金额 成本金额
        QTest::addColumn<QStringList>("lines");   // 单据号 of the first row's click

        // With the box hidden only CX1 counts: goods 1, 3 sold for 30 at cost 18. Showing the box
        // adds CX2, goods 2 with 1 sold for 5 at cost 3, giving 4, 35 and 21.
        QTest::newRow("promotion goods, flagged left out")
            << false << "" << "" << QStringList{"CX1 1 3 30"} << QStringList{"3.00", "30.00", "18.00"}
            << QStringList{"T1", "T3"};
        QTest::newRow("shown box counts B") << true << "" << "" << QStringList{"CX1 1 3 30", "CX2 2 1 5"}
                                            << QStringList{"4.00", "35.00", "21.00"} << QStringList{"T1", "T3"};
        // With a prefix, clicking a row lists the lines of every goods under that prefix, T1 to
        // T3. "cx" matches CX1 and CX2 whatever the case, while "C_" matches nothing because the
        // underscore is taken literally.
        QTest::newRow("prefix: every goods of it on a click")
            << true << "cx" << "" << QStringList{"CX1 1 3 30", "CX2 2 1 5"} << QStringList{"4.00", "35.00", "21.00"}
            << QStringList{"T1", "T2", "T3"};
        QTest::newRow("one prefix") << true << "CX2" << "" << QStringList{"CX2 2 1 5"}
                                    << QStringList{"1.00", "5.00", "3.00"} << QStringList{"T2"};
        QTest::newRow("underscore is literal") << true << "C_" << "" << QStringList{}
                                               << QStringList{"0.00", "0.00", "0.00"} << QStringList{};
        // Cashier lily alone sold CX2, on T2.
        QTest::newRow("cashier") << true << "" << "lily" << QStringList{"CX2 2 1 5"}
                                 << QStringList{"1.00", "5.00", "3.00"} << QStringList{"T2"};
    }

    void promotions()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        addUsers();
        QFETCH(bool, show);
        QFETCH(QString, prefix);
        QFETCH(QString, cashier);
        QFETCH(QStringList, summary);
        QFETCH(QStringList, totals);
        QFETCH(QStringList, lines);
        ScriptedPrompt prompts;
        Tfmcxsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        if (show)
            showBox(&w, false);
        child<QLineEdit>(&w, "Edit1")->setText(prefix);
        child<QComboBox>(&w, "ComboBox2")->setEditText(cashier);
        query(&w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(rowsOf(&w, "DBGrid1", {"促销标志", "编号", "数量", "销售金额"}), summary);
        QCOMPARE((QStringList{child<QLabel>(&w, "LabelQty")->text(), child<QLabel>(&w, "LabelMoney")->text(),
                              child<QLabel>(&w, "LabelCost")->text()}),
                 totals);
        QVERIFY(child<QCheckBox>(&w, "CheckBox1")->isHidden());
        if (!summary.isEmpty()) {
            clickSummaryRow(&w, 0);
            QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号"}), lines);
        }
    }

    // "打印" previews spxs.html with the date range, salesperson and goods text.
    void goodsSalesPreview()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        // spxs.html from the source tree is copied under the test base as report/SPXS.html, and
        // AppPaths is pointed at that base.
        QDir(tdb.baseDir()).mkpath(QStringLiteral("report"));
        QVERIFY(QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/spxs.html"),
                            tdb.baseDir() + QStringLiteral("/report/SPXS.html")));
        AppPaths::setBaseDir(tdb.baseDir());
        ScriptedPrompt prompts;
        Tfmsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        child<QComboBox>(&w, "ComboBox1")->setEditText(QStringLiteral("张三"));
        query(&w);
        QString html, title;
        // The preview dialog is captured instead of shown. The test keeps its reportHtml property
        // and its window title.
        Modal::ScopedHook hook([&](QDialog *d) {
            html = d->property("reportHtml").toString();
            title = d->windowTitle();
            return 0;
        });
        child<QPushButton>(&w, "BitBtn2")->click();
        // The base dir is reset before any check, so a failing check cannot leave it set for later
        // tests.
        AppPaths::setBaseDir(QString());
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // Titled by the report's own heading, not by the file's name.
        QCOMPARE(title, QStringLiteral("打印预览 - 商品销售汇总"));
        // The html carries the range, salesperson 张三, goods 1's name and its 30.00 amount.
        QVERIFY(html.contains(QStringLiteral("2025-03-01 至 2025-03-31")));
        QVERIFY(html.contains(QStringLiteral("销售员：张三")));
        QVERIFY(html.contains(QStringLiteral("阿莫西林胶囊")));
        QVERIFY(html.contains(QStringLiteral("金额 30.00")));
    }

    void exports()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        salesfixture::make();
        ScriptedPrompt prompts;
        Tfmcxsp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        setMarch(&w);
        query(&w);
        clickSummaryRow(&w, 0);
        QTemporaryDir dir;
        // Cancelled: nothing written, nothing said.
        child<QPushButton>(&w, "BitBtn3")->click();
        QVERIFY(prompts.texts().isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
        const QString summaryFile = dir.filePath(QStringLiteral("summary.xlsx"));
        const QString linesFile = dir.filePath(QStringLiteral("lines.xlsx"));
        // Names are used in order: summary.xlsx goes to BitBtn3's summary export, then lines.xlsx
        // to BitBtn4's export of the clicked row's lines.
        prompts.fileNames << summaryFile << linesFile;
        child<QPushButton>(&w, "BitBtn3")->click();
        child<QPushButton>(&w, "BitBtn4")->click();
        const XlsxFile s = readXlsx(summaryFile);
        QVERIFY2(s.ok, qPrintable(s.error));
        // Titles sit on row 3 and data starts on row 4: CX1, with its 30 in column G.
        QCOMPARE(s.sheets.first().value(QStringLiteral("A3")).toString(), QStringLiteral("促销标志"));
        QCOMPARE(s.sheets.first().value(QStringLiteral("A4")).toString(), QStringLiteral("CX1"));
        QCOMPARE(s.sheets.first().value(QStringLiteral("G4")).toDouble(), 30.0);
        const XlsxFile l = readXlsx(linesFile);
        QVERIFY2(l.ok, qPrintable(l.error));
        // The lines file lists the first row's tickets, T1 then T3, in column I.
        QCOMPARE(l.sheets.first().value(QStringLiteral("I4")).toString(), QStringLiteral("T1"));
        QCOMPARE(l.sheets.first().value(QStringLiteral("I5")).toString(), QStringLiteral("T3"));
    }
};

#include "retailsales_test.moc"
PHARMA_TEST(RetailSalesReportsTest, BothEngines)
