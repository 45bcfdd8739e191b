/*
 * Tests the category sales summary window (Tfmspflb) and two stock windows (Tfmkcyeb, Tfmsplx)
 * against small data sets with hand-checkable sums. Each test opens a fresh TestDatabase, fills it
 * through the fixture's exec, and creates a ScriptedPrompt before the window so messages are
 * recorded and file dialogs get their scripted answers. It then shows the window, finds its
 * widgets by object name with child, and drives them with clicks and key presses. Where a pick
 * list could open, a Modal::ScopedHook answers the dialog and counts or inspects it. Results are
 * read back from the window's data sets, footer, grid delegate or an exported workbook.
 */
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/gridfooter.h"
#include "app/numberdelegate.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/pkcyeb.h"
#include "reports/psplx.h"
#include "reports/pspflb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using salesfixture::exec;

using salesfixture::child;
using salesfixture::valueText;

namespace {

// Categories 01 (0101, 0102) and 02 (0201). A (0101, style "00012", 7 in stock bought at 6)
// and B (0102) sold once each on 2025-03-01 from stock rows of suppliers 1 and 2; a line
// whose stock row is gone does not count.
void makeCategorySales()
{
    // Rows with bz 1 are the two top categories (01, 02), rows with bz 2 the three sub-categories,
    // and rows with bz 3 the goods; the two combo box counts in summary follow from this split.
    exec(QStringLiteral(
        "INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea, F_qty,"
        " f_buyprice) VALUES (1, 1, '01', '西药', '', '', '', 0, 0), (2, 2, '0101', '抗生素', '', '', '', 0, 0),"
        " (3, 2, '0102', '解热镇痛', '', '', '', 0, 0), (4, 1, '02', '中药', '', '', '', 0, 0),"
        " (5, 2, '0201', '饮片', '', '', '', 0, 0),"
        " (11, 3, '0101', '阿莫西林', '00012', '盒', '广州', 7, 6),"
        " (12, 3, '0102', '布洛芬', '0.1g', '盒', '上海', 0, 3)"));
    // Client 3 has F_kslx 1, so the supplier search leaves it out, which keeps "sh" to a single
    // match.
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename, F_kslx) VALUES"
                        " (1, '广州医药', 'gzyy', 0), (2, '上海医药', 'shyy', 0), (3, '上海药店', 'shyd', 1)"));
    // Stock row 1 holds goods 11 (7 left at 6.00) from supplier 1, and stock row 2 holds goods 12
    // (none left at 3.00) from supplier 2; the supplier filter goes through these rows.
    exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_ksid) VALUES (1, 11, 7, 6, 1),"
                        " (2, 12, 0, 3, 2)"));
    // T2 is dated in May, so a March query ignores its line.
    exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_money) VALUES ('T1', '2025-03-01', 15),"
                        " ('T2', '2025-05-01', 10)"));
    exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money) VALUES"
                        " ('T1', 1, 11, 1, 1, 10, 10), ('T1', 2, 12, 2, 1, 5, 5), ('T1', 3, 11, 99, 1, 10, 10),"
                        " ('T2', 1, 11, 1, 1, 10, 10)"));
}

// The category window over March 2025, shown.
void showMarch(Tfmspflb *w)
{
    // The dates are set after the window is exposed, so any defaults the window fills in on show
    // are overwritten.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    child<QDateEdit>(w, "RzDateTimePicker1")->setDate(QDate(2025, 3, 1));
    child<QDateEdit>(w, "RzDateTimePicker2")->setDate(QDate(2025, 3, 31));
}

// 导出 answered with `file`, read back up to the cell `upTo`.
XlsxFile exportTo(Tfmspflb *w, ScriptedPrompt &prompts, const QString &file, const QString &upTo)
{
    // The queued name answers the save dialog that the export button opens; without it the export
    // counts as cancelled.
    prompts.fileNames << file;
    child<QPushButton>(w, "RzBitBtn2")->click();
    // Reading stops at upTo, so the caller names the last cell it expects.
    return readXlsx(file, upTo);
}

// A (id 1, 5 in stock) with stock rows R1 (6), R2 (0), R3 (-1); B (id 2, "amx" too) none in stock.
void makeStock()
{
    exec(QStringLiteral(
        "INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea, F_simplename,"
        " F_qty, f_saleprice2, F_hyj) VALUES (1, 3, '0101', '阿莫西林', '0.25g', '盒', '广州', 'amxl', 5, 10, 9),"
        " (2, 3, '0101', '阿莫西林颗粒', '0.125g', '袋', '海口', 'amxlkl', 0, 8, 7)"));
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename) VALUES (1, '广州医药', 'gzyy')"));
    // R2 holds 0 and R3 holds -1; the balance detail lists R1 and R3 but not R2, which is
    // consistent with dropping zero rows only.
    exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_goodsproofno, F_ksid) VALUES"
                        " (1, 1, 6, 6, 'P1', 1), (2, 1, 0, 6, 'P2', 1), (3, 1, -1, 6, 'P3', 1)"));
    // J1, L1 and X1 are stock row 1's ledger, and J2 is row 3's. L1 has no client, which is why
    // its client name shows empty in the flow test.
    exec(QStringLiteral("INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_money, F_ksid, F_kcid, F_iostyle, F_date)"
                        " VALUES ('J1', 1, 10, 60, 1, 1, '进货', '2025-01-01'),"
                        " ('L1', 1, -4, -40, NULL, 1, '零售', '2025-02-01'),"
                        " ('X1', 1, 0, 5, 1, 1, '调价', '2025-03-01'),"
                        " ('J2', 1, 1, 6, 1, 3, '进货', '2025-01-02')"));
}

// Reads one field from every row of a data set as text through valueText, so numbers compare as
// "10" or "10.5".
QStringList column(DataSet *rows, const QString &field)
{
    QStringList out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out << valueText(rows->value(r, field));
    return out;
}

} // namespace

// The summary query is gated: it runs only while a hidden check box has been revealed by a double
// click on RzPanel2 and then ticked. Each run hides the box again.
class CategorySalesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row of data gives the top category, sub-category and supplier filters, plus the
    // expected rows as space-joined fields.
    void summary_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("rows"); // 编号 销量 金额 成本 毛利 库存 库存参考金额

        // Goods 11: sold 1 for 10, cost 1 × 6 = 6, margin 10 − 6 = 4, stock 7, stock value 7 × 6 =
        // 42.
        const QString a = QStringLiteral("11 1 10 6 4 7 42");
        // Goods 12: sold 1 for 5, cost 3, margin 2, no stock, so its stock value is 0.
        const QString b = QStringLiteral("12 1 5 3 2 0 0");
        QTest::newRow("everything") << "" << "" << "" << QStringList{a, b};
        QTest::newRow("top 01") << "01" << "" << "" << QStringList{a, b};
        QTest::newRow("01 + 0102") << "01" << "0102" << "" << QStringList{b};
        // Sub-category 0101 belongs under 01, so pairing it with 02 selects nothing.
        QTest::newRow("02 + 0101: not of that top") << "02" << "0101" << "" << QStringList{};
        // Only goods 12's sold stock row (row 2) has supplier 2, so the filter works through the
        // stock row of each sale line.
        QTest::newRow("sold stock row's supplier") << "" << "" << "2" << QStringList{b};
        // Text that is not a plain id matches no supplier and yields no rows, rather than widening
        // the filter.
        QTest::newRow("supplier that is no id") << "" << "" << "2 OR 1=1" << QStringList{};
    }

    void summary()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeCategorySales();
        QFETCH(QString, top);
        QFETCH(QString, sub);
        QFETCH(QString, supplier);
        QFETCH(QStringList, rows);
        ScriptedPrompt prompts;
        Tfmspflb w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Two top categories and three sub-categories, matching the bz 1 and bz 2 rows.
        QCOMPARE(child<QComboBox>(&w, "RzComboBox1")->count(), 2);
        QCOMPARE(child<QComboBox>(&w, "RzComboBox2")->count(), 3);
        child<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate(2025, 3, 31));
        child<QComboBox>(&w, "RzComboBox1")->setEditText(top);
        child<QComboBox>(&w, "RzComboBox2")->setEditText(sub);
        child<QLineEdit>(&w, "RzEdit1")->setText(supplier);
        // The double click at (2, 2) reveals the gate check box, which is ticked on the next line.
        QTest::mouseDClick(child<QWidget>(&w, "RzPanel2"), Qt::LeftButton, {}, QPoint(2, 2));
        child<QCheckBox>(&w, "RzCheckBox1")->setChecked(true);
        child<QPushButton>(&w, "RzBitBtn1")->click();
        // No message may appear; if one does, its text becomes the failure message.
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // The run hides the gate again, so the next query needs another double click.
        QVERIFY(child<QCheckBox>(&w, "RzCheckBox1")->isHidden());
        DataSet *q = w.ADOQuery1();
        QStringList got;
        const QStringList ids = column(q, "F_spid"), qty = column(q, "qty"), money = column(q, "money"),
                          cb = column(q, "cb"), ml = column(q, "ml"), kc = column(q, "kc"), kcje = column(q, "kcje");
        // Fields are joined in the order of the column titles listed in summary_data.
        for (int r = 0; r < q->rowCount(); ++r)
            got << QStringList{ids[r], qty[r], money[r], cb[r], ml[r], kc[r], kcje[r]}.join(QLatin1Char(' '));
        QCOMPARE(got, rows);
    }

    // 查询 needs the box shown and ticked; otherwise nothing changes and the box hides.
    void gateFooterAndExport()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeCategorySales();
        ScriptedPrompt prompts;
        Tfmspflb w;
        showMarch(&w);
        auto *box = child<QCheckBox>(&w, "RzCheckBox1");
        auto *run = child<QPushButton>(&w, "RzBitBtn1");
        QVERIFY(box->isHidden());
        // With the box still hidden the click does nothing and the data set stays closed.
        run->click();
        QVERIFY(!w.ADOQuery1()->isOpen());
        QTest::mouseDClick(child<QWidget>(&w, "RzPanel2"), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!box->isHidden());
        // A shown but unticked box also blocks the run, and it is hidden again afterwards.
        run->click(); // shown, unticked
        QVERIFY(!w.ADOQuery1()->isOpen());
        QVERIFY(box->isHidden());
        QTest::mouseDClick(child<QWidget>(&w, "RzPanel2"), Qt::LeftButton, {}, QPoint(2, 2));
        box->setChecked(true);
        run->click();
        QCOMPARE(w.ADOQuery1()->rowCount(), 2);
        auto *footer = child<GridFooter>(&w, "QLDBGrid1Footer");
        // Footer sums over both goods: quantity 1 + 1 = 2, money 10 + 5 = 15, cost 6 + 3 = 9,
        // margin 4 + 2 = 6.
        QCOMPARE((QStringList{footer->footerText("F_spid"), footer->footerText("qty"), footer->footerText("money"),
                              footer->footerText("cb"), footer->footerText("ml")}),
                 (QStringList{"合计", "2.00", "15.00", "9.00", "6.00"}));
        auto *grid = child<QTableView>(&w, "QLDBGrid1");
        auto *delegate = qobject_cast<NumberDelegate *>(grid->itemDelegate());
        QVERIFY(delegate);
        // The grid's delegate shows numbers with two decimals, so the 10 in this cell reads
        // "10.00".
        QCOMPARE(delegate->text(grid->model()->index(0, 6)), QStringLiteral("10.00"));
        // A second unticked 查询 leaves the rows.
        run->click();
        // The box is hidden after the earlier run, so this click is blocked and the previous
        // result stays open.
        QCOMPARE(w.ADOQuery1()->rowCount(), 2);

        // Export: cancelled writes nothing; then every cell is text and "00012" keeps its zeros.
        child<QPushButton>(&w, "RzBitBtn2")->click();
        // No file name is queued, so the save is cancelled and no message is shown.
        QVERIFY(prompts.texts().isEmpty());
        QTemporaryDir dir;
        const XlsxFile x = exportTo(&w, prompts, dir.filePath(QStringLiteral("flxs.xlsx")), QStringLiteral("K5"));
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        // The goods style "00012" keeps its leading zeros because every cell is written with the
        // text format "@".
        QCOMPARE(s.value(QStringLiteral("C4")).toString(), QStringLiteral("00012"));
        QCOMPARE(s.value(QStringLiteral("J4")).toString(), QStringLiteral("7"));
        QCOMPARE(s.value(QStringLiteral("K4")).toString(), QStringLiteral("42"));
        for (const char *cell : {"A4", "C4", "J4", "K4", "G4"})
            QCOMPARE(s.cell(QString::fromLatin1(cell)).numberFormat, QStringLiteral("@"));
    }

    // A year's summary is read as the grid scrolls: with more goods than one read brings in,
    // the footer still sums every goods and the export still holds every row.
    void manyGoodsSumAndExportAll()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeCategorySales();
        // 700 goods are enough to exceed a single read of the scrolling grid, so the sums and the
        // export must still cover rows never scrolled into view.
        const int count = 700;
        QStringList goods, stock, lines;
        for (int i = 0; i < count; ++i) {
            goods << QStringLiteral("(%1, 3, '0201', '饮片%1', '', '', '', 0, 0)").arg(1000 + i);
            // Each new goods gets a stock row with the same id, holding 0 at a cost of 0.5.
            stock << QStringLiteral("(%1, %2, 0, 0.5, 1)").arg(1000 + i).arg(1000 + i);
            // Each line sells one of these goods for 1.01 on T9, so the 700 lines add up to 707.
            lines << QStringLiteral("('T9', %1, %2, %2, 1, 1.01, 1.01)").arg(i + 1).arg(1000 + i);
        }
        exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, f_goodstyle, F_goodsunit,"
                            " F_goodsarea, F_qty, f_buyprice) VALUES ")
             + goods.join(QLatin1Char(',')));
        exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_qty, F_price, F_ksid) VALUES ")
             + stock.join(QLatin1Char(',')));
        // T9 falls on 2 March, inside the window's March range.
        exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_money) VALUES ('T9', '2025-03-02', 707)"));
        exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money) VALUES ")
             + lines.join(QLatin1Char(',')));
        ScriptedPrompt prompts;
        Tfmspflb w;
        showMarch(&w);
        QTest::mouseDClick(child<QWidget>(&w, "RzPanel2"), Qt::LeftButton, {}, QPoint(2, 2));
        child<QCheckBox>(&w, "RzCheckBox1")->setChecked(true);
        child<QPushButton>(&w, "RzBitBtn1")->click();
        auto *footer = child<GridFooter>(&w, "QLDBGrid1Footer");
        // The fixture's two goods (2, 15.00, cost 9.00) and the 700 (700, 707.00, cost 350.00).
        QCOMPARE((QStringList{footer->footerText("qty"), footer->footerText("money"), footer->footerText("cb"),
                              footer->footerText("ml")}),
                 (QStringList{"702.00", "722.00", "359.00", "363.00"}));

        QTemporaryDir dir;
        // B710 reads a few rows past the last expected data row, so the empty A706 is really
        // checked.
        const XlsxFile x = exportTo(&w, prompts, dir.filePath(QStringLiteral("flxs.xlsx")), QStringLiteral("B710"));
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        // Titles and the two fixture goods above the 700, last of all the highest id.
        QCOMPARE(s.value(QStringLiteral("A705")).toString(), QStringLiteral("1699"));
        // Data starts on row 4, so 702 rows end on row 705 with goods 1699, which is 1000 + 699.
        QCOMPARE(s.value(QStringLiteral("B705")).toString(), QStringLiteral("饮片1699"));
        // Nothing follows the last goods, so no row was written twice.
        QVERIFY(s.value(QStringLiteral("A706")).toString().isEmpty());
        QCOMPARE(footer->footerText("money"), QStringLiteral("722.00"));
    }

    void supplierSearch()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeCategorySales();
        ScriptedPrompt prompts;
        Tfmspflb w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *edit = child<QLineEdit>(&w, "RzEdit1");
        edit->setText(QStringLiteral("gz"));
        QTest::keyClick(edit, Qt::Key_Return);
        // "gz" matches only supplier 1's short code, so the edit is replaced by its id and the
        // status pane shows the name.
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(&w, "RzStatusPane1")->text(), QStringLiteral("广州医药"));
        // "sh" is 上海医药 only: the partner of kind 1 is not offered.
        edit->setText(QStringLiteral("sh"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A single match fills in the id without opening a pick list, so the prompt log stays
        // empty.
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QVERIFY(prompts.shown.isEmpty());
    }
};

// Covers the stock balance window and the goods flow window; both locate goods through RzEdit3 and
// show a master grid with a detail grid that follows it.
class StockBrowsersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void balance()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeStock();
        ScriptedPrompt prompts;
        Tfmkcyeb w;
        QCOMPARE(w.windowTitle(), QStringLiteral("商品库存流向查询"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only goods 1 has stock, so goods 2 (stock 0) is not in the master grid.
        QCOMPARE(column(w.master(), "f_spid"), QStringList{"1"});
        // R2's zero quantity keeps it out of the detail grid, while R3 (-1) stays in.
        QCOMPARE(column(w.detail(), "F_id"), (QStringList{"1", "3"}));
        QCOMPARE(w.detail()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("日库日期"));

        // A short code of several goods: the pick list; cancelled, nothing is written.
        auto *locate = child<QLineEdit>(&w, "RzEdit3");
        int listed = 0;
        {
            // The hook records how many rows the pick list offered and then rejects it, as a
            // cancel would.
            Modal::ScopedHook hook([&](QDialog *d) {
                listed = qobject_cast<Tfxd *>(d)->rowCount();
                return int(QDialog::Rejected);
            });
            locate->setText(QStringLiteral("amx"));
            QTest::keyClick(locate, Qt::Key_Return);
        }
        // "amx" is the start of both goods' short codes, so both are offered.
        QCOMPARE(listed, 2);
        QCOMPARE(locate->text(), QStringLiteral("amx"));
        QVERIFY(child<QLineEdit>(&w, "RzEdit4")->text().isEmpty());
        // One goods: the header is filled; B has no stock, so the grid stays on A.
        locate->setText(QStringLiteral("amxlkl"));
        QTest::keyClick(locate, Qt::Key_Return);
        // The exact short code "amxlkl" matches one goods, so the edit becomes its id (2) with no
        // list.
        QCOMPARE(locate->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(&w, "RzEdit4")->text(), QStringLiteral("阿莫西林颗粒"));
        QCOMPARE(child<QLineEdit>(&w, "RzEdit1")->text(), QStringLiteral("0.125g"));
        // Goods 2 has no stock row, so the detail still shows goods 1's rows.
        QCOMPARE(column(w.detail(), "F_id"), (QStringList{"1", "3"}));
        QVERIFY(prompts.shown.isEmpty());
    }

    // A title click leaves the column widths as they were fitted, so a second click at the
    // same place sorts the same column the other way. The long names sort first by 数量, and
    // were beyond the first rows the columns were fitted to.
    void titleClickedTwiceAtOnePlace()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeStock();
        QStringList goods;
        // Goods 140 to 169 get a long name and quantity 1. Sorting up by 数量 brings them to the
        // top, although they lie beyond the first rows the columns were fitted to.
        for (int i = 0; i < 160; ++i) {
            const bool wide = i >= 130;
            goods << QStringLiteral("(%1, 3, '0101', '%2', %3)")
                         .arg(10 + i)
                         .arg(wide ? QStringLiteral("复方板蓝根颗粒无糖型十袋装") : QStringLiteral("饮片"))
                         .arg(wide ? 1 : 100);
        }
        exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, F_qty) VALUES ")
             + goods.join(QLatin1Char(',')));
        ScriptedPrompt prompts;
        Tfmkcyeb w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 160 added goods plus goods 1; goods 2 has no stock, so it is not listed.
        QCOMPARE(w.master()->rowCount(), 161);
        // Both clicks land on the same point, so a column width changed by the first click would
        // move the second click onto another title.
        QCOMPARE(salesfixture::clickTitleTwice(child<QTableView>(&w, "RzDBGrid1"), QStringLiteral("数量")),
                 (QStringList{"数量 up", "数量 down", "widths kept"}));
        QVERIFY(prompts.shown.isEmpty());
    }

    void flow()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeStock();
        ScriptedPrompt prompts;
        Tfmsplx w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.master()->isOpen());
        auto *locate = child<QLineEdit>(&w, "RzEdit3");
        // Text that is no id and matches nothing: no error, the grids stay as they were.
        locate->setText(QStringLiteral("1 or 1=1"));
        QTest::keyClick(locate, Qt::Key_Return);
        // "1 or 1=1" is taken as a short code, not as an id or a query fragment; it matches
        // nothing, so only the not-found message appears.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
        QVERIFY(!w.master()->isOpen());
        prompts.clear();

        // Picked from the list: the seven header fields, then the stock rows and R1's ledger.
        Modal::ScopedHook hook([&](QDialog *d) {
            // The hook selects the first row of the pick list and confirms it through the list's
            // own OK handler, which sets the picked goods.
            auto *xd = qobject_cast<Tfxd *>(d);
            xd->grid()->setCurrentIndex(xd->grid()->model()->index(0, 0));
            xd->RzBitBtn1Click();
            return int(QDialog::Accepted);
        });
        locate->setText(QStringLiteral("amx"));
        QTest::keyClick(locate, Qt::Key_Return);
        QCOMPARE(locate->text(), QStringLiteral("1"));
        // RzEdit6 and RzEdit7 show goods 1's f_saleprice2 (10) and F_hyj (9).
        QCOMPARE(child<QLineEdit>(&w, "RzEdit6")->text(), QStringLiteral("10"));
        QCOMPARE(child<QLineEdit>(&w, "RzEdit7")->text(), QStringLiteral("9"));
        // Unlike the balance window, the flow window lists every stock row of the goods, including
        // R2's zero.
        QCOMPARE(column(w.master(), "F_id"), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(w.detail(), "F_ProofNo"), (QStringList{"J1", "L1", "X1"}));
        QCOMPARE(column(w.detail(), "sl"), (QStringList{"6", "10", "0"}));
        // L1 has no F_ksid, so its client name is empty.
        QCOMPARE(column(w.detail(), "F_clientname"), (QStringList{"广州医药", "", "广州医药"}));

        // The ledger follows the current stock row: R2 has none, R3 its receipt.
        auto *grid = child<QTableView>(&w, "RzDBGrid1");
        // R2 has no ledger entries, so moving to it empties the detail.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(w.detail()->rowCount(), 0);
        grid->setCurrentIndex(grid->model()->index(2, 0));
        // Moving to R3 shows only J2, the ledger row whose F_kcid is 3.
        QCOMPARE(column(w.detail(), "F_ProofNo"), QStringList{"J2"});
        QVERIFY(prompts.shown.isEmpty());
    }

    // 商品定位 with a goods id is that goods, straight away, though other goods' codes hold the
    // digits; any other text is looked for in the short codes, not in the entry codes.
    void locateById_data()
    {
        QTest::addColumn<bool>("flow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("name");
        // Every case runs against both windows, which share the same locate rules.
        for (const bool flow : {false, true}) {
            const char *window = flow ? "商品流向" : "库存余额表";
            // "1" is goods 1's id, even though the short code "vc1" also holds the digit.
            QTest::addRow("%s: an id held by another code", window) << flow << "1" << "1" << "阿莫西林";
            // Blanks are trimmed before the id check, so " 2 " finds goods 2.
            QTest::addRow("%s: an id padded with blanks", window) << flow << " 2 " << "2" << "阿莫西林颗粒";
            // No goods has id 25, so the text falls back to short codes and matches "vb25", which
            // is goods 4.
            QTest::addRow("%s: a number that is no id", window) << flow << "25" << "4" << "维生素B2";
            // 6901 is only goods 3's entry code and not a short code or an id, so nothing is
            // found.
            QTest::addRow("%s: an entry code only", window) << flow << "6901" << "" << "";
        }
    }

    void locateById()
    {
        QFETCH(bool, flow);
        QFETCH(QString, typed);
        QFETCH(QString, goods);
        QFETCH(QString, name);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeStock();
        // Goods 3 and 4 have no goods number; they exist only for their short codes and entry
        // codes.
        exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, F_simplename, F_goodsentry, F_qty)"
                            " VALUES (3, 3, '维生素C', 'vc1', '6901', 2), (4, 3, '维生素B2', 'vb25', '6902', 1)"));
        ScriptedPrompt prompts;
        int lists = 0;
        // The hook counts pick lists instead of inspecting them, so any list that opens fails the
        // check below.
        Modal::ScopedHook hook([&](QDialog *) {
            ++lists;
            return int(QDialog::Rejected);
        });
        std::unique_ptr<QWidget> w;
        if (flow)
            w = std::make_unique<Tfmsplx>();
        else
            w = std::make_unique<Tfmkcyeb>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *locate = child<QLineEdit>(w.get(), "RzEdit3");
        locate->setText(typed);
        QTest::keyClick(locate, Qt::Key_Return);
        QCOMPARE(lists, 0);
        QCOMPARE(child<QLineEdit>(w.get(), "RzEdit4")->text(), name);
        // The not-found case ends on the message check, since the edit and grids have nothing to
        // show.
        if (goods.isEmpty()) {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的单据")});
            return;
        }
        QCOMPARE(locate->text(), goods);
        // Only the flow window with goods 1 has stock rows worth checking; the other cases check
        // the header and edit alone.
        if (flow && goods == u"1")
            QCOMPARE(column(static_cast<Tfmsplx *>(w.get())->master(), "F_id"), (QStringList{"1", "2", "3"}));
        QVERIFY(prompts.shown.isEmpty());
    }
};

#include "stockreports_test.moc"
PHARMA_TEST(CategorySalesTest, BothEngines)
PHARMA_TEST(StockBrowsersTest, BothEngines)
