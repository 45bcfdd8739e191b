/*
 * Tests the purchase reports: two query builders in PurchaseReports and three windows (Tfmjhbb,
 * TFmksjh, TFmspjh). Each slot builds its own TestDatabase, seeds it with makeShop, shows a window
 * with showWindow so its date range is March 2025, then clicks buttons, grid rows and edit fields
 * as a user would. ScriptedPrompt records every message box and hands out queued export file
 * names; an empty queue makes the save dialog count as cancelled. Grid contents are compared as
 * space-joined row strings, and exported files are read back with readXlsx to check single cells.
 */
#include "docfixture.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/gridfooter.h"
#include "app/pdy.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/purchasereports.h"
#include "reports/pjhbb.h"
#include "reports/pksjh.h"
#include "reports/pspjh.h"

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
#include <QTemporaryDir>
#include <QTest>

using salesfixture::child;
using salesfixture::valueText;

namespace {

// Supplier S (1) and flagged supplier F (2, f_flag 1); goods G (1) at retail 8.
// In March 2025, of S: audited JH1 10 @ 5, JT1 2 @ 5 (a return), JB1 a price correction of 3,
// an unaudited JH2 4 @ 5; of F: audited JH3 6 @ 5. In April, of S: audited JH4 1 @ 5.
void makeShop()
{
    using docfixture::exec;
    // Client 3 has F_kslx 1; searches() expects its simple name gkc to find no supplier, so this
    // row is what makes that case fail.
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename, f_flag, F_kslx) VALUES"
                        " (1, '供应商S', 'gyss', 0, 0), (2, '联营F', 'lyf', 1, 0), (3, '顾客C', 'gkc', 0, 1)"));
    // Row 3 has bz 2 and a simple name beginning with ypg, so searches() shows that typing "ypg"
    // still gives exactly one match, goods 1. Goods 2 has no documents and must never appear in a
    // total.
    exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea,"
                        " F_simplename, F_goodsentry, f_saleprice2, f_buyprice) VALUES"
                        " (1, 3, '药品G', '10g', '盒', '广州', 'ypg', 'G01', 8, 5),"
                        " (2, 3, '药品H', '20g', '瓶', '上海', 'yph', 'H01', 3, 2),"
                        " (3, 2, '分类', '', '', '', 'ypg2', '', 0, 0)"));
    // kind is written to f_proofflag (1 purchase, -1 return, 7 price correction, per the comment
    // above) and audited to f_checkflag; money goes to both the header total and the single line.
    struct Doc {
        const char *no;
        const char *date;
        int supplier, kind, audited;
        double qty, price, money;
    };
    // JB1's line is 10 @ 0.3, giving money 3. JH2 is unaudited and JH4 falls in April, so neither
    // counts in any March total below. They still show up where a test lists documents of every
    // state.
    const Doc docs[] = {{"JH1", "2025-03-02", 1, 1, 1, 10, 5, 50},   {"JT1", "2025-03-05", 1, -1, 1, 2, 5, 10},
                        {"JB1", "2025-03-06", 1, 7, 1, 10, 0.3, 3}, {"JH2", "2025-03-07", 1, 1, 0, 4, 5, 20},
                        {"JH3", "2025-03-03", 2, 1, 1, 6, 5, 30},   {"JH4", "2025-04-10", 1, 1, 1, 1, 5, 5}};
    // Each document gets one header and one line, always goods 1 at index 1 with batch B1 and
    // location 前台; bySupplier's detail grid expects exactly these values.
    for (const Doc &d : docs) {
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_allmoney, F_remark, f_proofflag,"
                            " f_checkflag) VALUES (?, ?, ?, '张三', ?, '', ?, ?)"),
             {QString::fromLatin1(d.no), d.supplier, QString::fromLatin1(d.date), d.money, d.kind, d.audited});
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney,"
                            " f_goodsproofno, f_enddate, f_storeloc) VALUES (?, 1, 1, ?, ?, ?, 'B1', '2027-01-01', '前台')"),
             {QString::fromLatin1(d.no), d.qty, d.price, d.money});
    }
}

// A full-March range keeps JH4 (10 April) out of every window's query.
void setMarch(QWidget *w)
{
    child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2025, 3, 1));
    child<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2025, 3, 31));
}

// The rows come back one string per grid row, with the cells of the given column titles joined by
// spaces, as the expected lists show.
QStringList rowsOf(QWidget *w, const char *grid, const QStringList &titles)
{
    return salesfixture::gridRows(child<QTableView>(w, grid)->model(), titles);
}

// Clicks the centre of the row's first cell in the viewport, so the selection and any row-change
// handler run through the view's normal mouse handling.
void clickRow(QWidget *w, const char *grid, int row)
{
    auto *view = child<QTableView>(w, grid);
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Runs a builder's query text and bound values directly, without a window. Each row becomes its
// listed fields' texts joined by spaces, in the order given.
QStringList openRows(const PickQuery &q, const QStringList &fields)
{
    DataSet ds;
    // qFatal stops the whole run with the database error instead of comparing against an empty
    // list.
    if (!ds.open(q.text, q.values))
        qFatal("%s", qPrintable(ds.lastError()));
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << valueText(ds.value(r, f));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// Shared by the three window types; the dates must be set after the window is exposed, before any
// query button is pressed.
template <typename W>
void showWindow(W &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    setMarch(&w);
}

} // namespace

// Every slot creates and seeds its own database, so no slot depends on what ran before it.
class PurchaseReportsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fourth parameter decides whether a flagged supplier's documents count.
    void summariesAndTheFlag_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("suppliers"); // f_ksid F_jhje F_jtje F_jbje f_hj
        QTest::addColumn<QStringList>("goods");     // F_spid F_BuyQty F_BuyMoney F_BuyBackQty F_BuyBackMoney
        // With flag 0, supplier 1 totals JH1 50 bought, JT1 10 returned and JB1 3 corrected; 50 -
        // 10 + 3 = 43. JH2 (unaudited), JH3 (flagged supplier) and JH4 (April) stay out. Goods 1
        // then has 10 bought for 50 and 2 returned for 10.
        QTest::newRow("flagged left out") << 0 << qint64(0) << QStringList{"1 50 10 3 43"} << QStringList{"1 10 50 2 10"};
        // Taking F in adds its JH3 row 30 0 0 30 and raises goods 1 to 10 + 6 = 16 bought for 50 +
        // 30 = 80.
        QTest::newRow("flagged taken in") << 1 << qint64(0) << QStringList{"1 50 10 3 43", "2 30 0 0 30"}
                                          << QStringList{"1 16 80 2 10"};
        // For id 2 the supplier summary gives only F's row, while the goods summary returns no
        // rows.
        QTest::newRow("one id") << 1 << qint64(2) << QStringList{"2 30 0 0 30"} << QStringList{};
    }
    void summariesAndTheFlag()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(int, flag);
        QFETCH(qint64, id);
        QFETCH(QStringList, suppliers);
        QFETCH(QStringList, goods);
        // Both ends are inclusive: JH1 on 2 March and JB1 on 6 March both count.
        const QString a = QStringLiteral("2025-03-01"), b = QStringLiteral("2025-03-31");
        QCOMPARE(openRows(PurchaseReports::WSP_vbkbuyjh(a, b, id, flag), {"f_ksid", "F_jhje", "F_jtje", "F_jbje", "f_hj"}),
                 suppliers);
        QCOMPARE(openRows(PurchaseReports::WSP_QueryBuyGoods(a, b, id, flag),
                          {"F_spid", "F_BuyQty", "F_BuyMoney", "F_BuyBackQty", "F_BuyBackMoney"}),
                 goods);
    }

    // Rows, footers, print only after a query and through the print module, export.
    void supplierReport()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmjhbb w;
        showWindow(w);
        // The print button stays disabled until a query has succeeded.
        auto *print = child<QPushButton>(&w, "RzBitBtn2");
        QVERIFY(!print->isEnabled());
        // No supplier: 查询 does nothing.
        child<QPushButton>(&w, "RzBitBtn1")->click();
        // Without a supplier id the query object is never opened.
        QVERIFY(!w.ADOQuery1()->isOpen());
        child<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("1"));
        child<QPushButton>(&w, "RzBitBtn1")->click();
        // An empty prompt list proves no message box came up; on failure the last prompt text is
        // shown.
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // Retail amount is quantity × 8 and the difference is retail minus money: JH1 10 × 8 = 80,
        // 80 - 50 = 30. JT1, a return, is shown negated: -2, -10, -16, -6. JB1 has money 3 with
        // retail 0, so -3.
        QCOMPARE(rowsOf(&w, "DBGrid1", {"单据编号", "数量", "金额", "零售金额", "零售差额"}),
                 (QStringList{"JH1 10 50 80 30", "JT1 -2 -10 -16 -6", "JB1 10 3 0 -3"}));
        auto *footer = child<GridFooter>(&w, "DBGrid1Footer");
        // Footers sum the rows: 50 - 10 + 3 = 43 and 80 - 16 + 0 = 64.
        QCOMPARE(footer->footerText("f_taxmoney"), QStringLiteral("43.00"));
        QCOMPARE(footer->footerText("f_lsmoney"), QStringLiteral("64.00"));
        QVERIFY(print->isEnabled());

        print->click();
        // QPointer turns null if the print module is deleted, so the check fails cleanly instead
        // of reading a freed object.
        QPointer<Tfmdy> module = fmdy;
        QVERIFY(module && module->isVisible());
        // The module opens with the report name jhbb selected and is handed all three grid rows.
        QCOMPARE(module->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->currentText(), QStringLiteral("jhbb"));
        QCOMPARE(module->reportData().rows.size(), 3);
        module->close();

        QTemporaryDir dir;
        // No file name is queued yet, so the save dialog counts as cancelled and nothing is
        // written to the folder.
        child<QPushButton>(&w, "RzBitBtn3")->click(); // cancelled
        QVERIFY(QDir(dir.path()).isEmpty());
        const QString file = dir.filePath(QStringLiteral("jhbb.xlsx"));
        prompts.fileNames << file;
        child<QPushButton>(&w, "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // Row 5 holds the second listed document, JT1, whose amount in column J is -10.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B5")).toString(), QStringLiteral("JT1"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("J5")).toDouble(), -10.0);

        // The name left in the pane with the id emptied lists nothing.
        child<QLineEdit>(&w, "RzEdit1")->clear();
        // The supplier name still stands in the pane, but with the id field empty the query opens
        // with no rows, so the pane text plays no part in the filter.
        child<QLabel>(&w, "RzStatusPane1")->setText(QStringLiteral("供应商S"));
        child<QPushButton>(&w, "RzBitBtn1")->click();
        QVERIFY(w.ADOQuery1()->isOpen());
        QCOMPARE(w.ADOQuery1()->rowCount(), 0);
    }

    // Supplier totals, the supplier's documents of every kind and state, one's lines over them.
    void bySupplier()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        TFmksjh w;
        showWindow(w);
        // Without an id every supplier with audited March documents is listed. F does not appear
        // even though JH3 is audited and in range.
        child<QPushButton>(&w, "BitBtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(rowsOf(&w, "DBGrid1", {"客商编号", "客商名称", "进货金额", "进退金额", "进货变价", "合计"}),
                 QStringList{"1 供应商S 50 10 3 43"});
        // Selecting S lists all four of its March documents, unaudited JH2 included; April's JH4
        // stays out.
        clickRow(&w, "DBGrid1", 0);
        QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号"}), (QStringList{"JH1", "JT1", "JB1", "JH2"}));
        auto *details = child<QPushButton>(&w, "BitBtn2");
        // The details button waits for a document row to be chosen.
        QVERIFY(!details->isEnabled());
        clickRow(&w, "DBGrid2", 1);
        QVERIFY(details->isEnabled());
        details->click();
        auto *lines = child<QTableView>(&w, "DBGrid3");
        QVERIFY(lines->isVisible());
        // JT1's line keeps its stored positive quantity 2 @ 5 = 10, unlike the negated figures of
        // the supplier report.
        QCOMPARE(rowsOf(&w, "DBGrid3", {"品名", "数量", "单价", "金额", "批号", "货位"}),
                 QStringList{"药品G 2 5 10 B1 前台"});
        QVERIFY(drive::activeAgain(&w));
        // Escape hides only the lines grid; the document grid comes back and the dialog stays
        // open.
        QTest::keyClick(lines, Qt::Key_Escape);
        QVERIFY(!lines->isVisible());
        QVERIFY(child<QTableView>(&w, "DBGrid2")->isVisible());
        QVERIFY(w.isVisible());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("docs.xlsx"));
        child<QPushButton>(&w, "BitBtn3")->click(); // cancelled
        QVERIFY(QDir(dir.path()).isEmpty());
        prompts.fileNames << file;
        child<QPushButton>(&w, "BitBtn3")->click();
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // Row 7 holds JH2, the fourth document listed.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B7")).toString(), QStringLiteral("JH2"));
    }

    // Goods totals, the goods' lines of every kind and state; the box hides, its tick stays.
    void byGoods()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        TFmspjh w;
        showWindow(w);
        child<QPushButton>(&w, "BitBtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // Only goods 1 appears: H has no documents and the bz 2 row is not listed. F's JH3 is left
        // out while the box is unticked.
        QCOMPARE(rowsOf(&w, "DBGrid1", {"商品id", "品名", "进货数量", "进货金额", "退货数量", "退货金额"}),
                 QStringList{"1 药品G 10 50 2 10"});
        clickRow(&w, "DBGrid1", 0);
        // A goods row's detail lists every line of that goods in range, including F's JH3 and
        // unaudited JH2, in the order shown here rather than by date.
        QCOMPARE(rowsOf(&w, "DBGrid2", {"单据号", "供应商", "数量", "金额"}),
                 (QStringList{"JH1 供应商S 10 50", "JH3 联营F 6 30", "JT1 供应商S 2 10", "JB1 供应商S 10 3",
                              "JH2 供应商S 4 20"}));

        auto *box = child<QCheckBox>(&w, "CheckBox1");
        // The box starts hidden; a double-click near Panel2's corner reveals it.
        QTest::mouseDClick(child<QWidget>(&w, "Panel2"), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!box->isHidden());
        box->setChecked(true);
        child<QPushButton>(&w, "BitBtn1")->click();
        // Ticked, the query takes F in: 10 + 6 = 16.
        QCOMPARE(rowsOf(&w, "DBGrid1", {"商品id", "进货数量"}), QStringList{"1 16"});
        QVERIFY(box->isHidden());
        QVERIFY(box->isChecked());
        child<QPushButton>(&w, "BitBtn1")->click();
        // The next query, with the box hidden again but still ticked, gives 10, so the tick counts
        // only while the box is showing.
        QCOMPARE(rowsOf(&w, "DBGrid1", {"商品id", "进货数量"}), QStringList{"1 10"});
    }

    // An id field that holds no whole number queries nothing.
    void notAWholeNumber_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("by supplier") << 0;
        QTest::newRow("by goods") << 1;
        QTest::newRow("supplier report") << 2;
    }
    void notAWholeNumber()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(int, window);
        ScriptedPrompt prompts;
        // All three windows derive from QDialog, so one owner type and one branch cover them; the
        // third uses Rz-prefixed names for its field and button.
        std::unique_ptr<QDialog> w;
        const char *edit = "Edit1";
        const char *button = "BitBtn1";
        if (window == 0)
            w = std::make_unique<TFmksjh>();
        else if (window == 1)
            w = std::make_unique<TFmspjh>();
        else {
            w = std::make_unique<Tfmjhbb>();
            edit = "RzEdit1";
            button = "RzBitBtn1";
        }
        showWindow(*w);
        child<QLineEdit>(w.get(), edit)->setText(QStringLiteral("abc"));
        child<QPushButton>(w.get(), button)->click();
        // Exactly one prompt appears, with this text, and the grid stays empty.
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
        QCOMPARE(child<QTableView>(w.get(), "DBGrid1")->model()->rowCount(), 0);
    }

    // Enter in the id fields: one match fills id and name, a category never matches.
    void searches()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        TFmspjh goods;
        showWindow(goods);
        auto *g = child<QLineEdit>(&goods, "Edit1");
        g->setText(QStringLiteral("ypg"));
        // Enter looks the simple name up; its single match puts id 1 in the field and the name in
        // Edit2, with no prompt.
        QTest::keyClick(g, Qt::Key_Return);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(g->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(&goods, "Edit2")->text(), QStringLiteral("药品G"));

        Tfmjhbb report;
        showWindow(report);
        auto *s = child<QLineEdit>(&report, "RzEdit1");
        // gkc belongs to client 3, whose F_kslx is 1.
        s->setText(QStringLiteral("gkc")); // a partner of kind 1 is no supplier here
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
        s->setText(QStringLiteral("gyss"));
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(s->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(&report, "RzStatusPane1")->text(), QStringLiteral("供应商S"));
        // After a match, focus moves to the query button, so a second Enter would run the query.
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&report, "RzBitBtn1"));
    }

    // "打印" previews ksjh.html with the range and the supplier field.
    void supplierPreview()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        // The preview reads its template from the report folder under the application base
        // directory, so the template is copied into the test database's folder and the base
        // directory pointed at it.
        QDir(tdb.baseDir()).mkpath(QStringLiteral("report"));
        QVERIFY(QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/ksjh.html"),
                            tdb.baseDir() + QStringLiteral("/report/ksjh.html")));
        AppPaths::setBaseDir(tdb.baseDir());
        ScriptedPrompt prompts;
        TFmksjh w;
        showWindow(w);
        child<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("1"));
        child<QPushButton>(&w, "BitBtn1")->click();
        QString html;
        // While the hook lives, any modal dialog is passed to this callback instead of blocking;
        // returning 0 ends it at once and keeps the HTML it was given.
        Modal::ScopedHook hook([&](QDialog *d) {
            html = d->property("reportHtml").toString();
            return 0;
        });
        child<QPushButton>(&w, "BitBtn4")->click();
        // The base directory is reset before the checks, so a failing check cannot leave it
        // pointing at the temporary folder for later slots.
        AppPaths::setBaseDir(QString());
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        // The header joins the range and the supplier id with a full-width space; the total line
        // repeats the 43.00 computed for S.
        QVERIFY(html.contains(QStringLiteral("2025-03-01 至 2025-03-31　客商：1")));
        QVERIFY(html.contains(QStringLiteral("供应商S")));
        QVERIFY(html.contains(QStringLiteral("合计 43.00")));
    }
};

#include "purchasereports_test.moc"
// Registers the class with the test registry using the BothEngines option.
PHARMA_TEST(PurchaseReportsTest, BothEngines)
