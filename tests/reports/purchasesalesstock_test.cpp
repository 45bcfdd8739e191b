/*
 * Tests the purchase-sales-stock summary window Tfmspjxc, its per-goods document list Tfmspjxclx,
 * the closing-stock query WSP_vbkBuylsStore and PurchaseSheet's rules for telling document kinds
 * apart by number prefix. makeShop seeds purchases, retail tickets, stock rows and stock-account
 * movements on both sides of 31 March, so the figures for the March range can be checked against
 * movements that happened later. Windows are driven through edit fields, buttons and
 * double-clicks. Modal::ScopedHook intercepts the dialogs they open, and its callback reads their
 * grids or labels and returns 0 so nothing blocks.
 */
#include "docfixture.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/pbasdj.h"
#include "app/pdy.h"
#include "app/stringgrid.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/core/purchasesalesstock.h"
#include "reports/core/purchasesheet.h"
#include "reports/pspjxc.h"
#include "reports/pspjxclx.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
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

// openDocument passes this range straight to the document list, bypassing the date pickers.
const QString kFrom = QStringLiteral("2025-03-01");
const QString kTo = QStringLiteral("2025-03-31");

// Goods G (1, purchase price 5, retail 8) from supplier S (1); goods H (2, price 2) from T (2).
// March: audited JH1 10 @ 5 and JT1 2 @ 5 of G, an unaudited JH2 4 @ 5, ticket LS1 selling 3 G
// @ 8. G's stock row R1 held 5 at the end of March. April (after the range): ticket LS2 sells
// 1, a count finds 1 short, a transfer moves 1 of R1 to R2. H: stock row R3 with 4, no movement.
void makeShop()
{
    using docfixture::exec;
    // Suppliers S and T have client number 01 and C has 02; supplierSearch expects gyc to find
    // nothing.
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientno, F_clientname, F_simplename) VALUES"
                        " (1, '01', '供应商S', 'gyss'), (2, '01', '供应商T', 'gyst'), (3, '02', '顾客C', 'gyc')"));
    // G's F_qty of 3 equals its two stock rows (2 + 1). K has no stock and no documents and never
    // shows in the summary. f_wpack A1 and department 西药部 reappear in the viewer's first line.
    exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea, F_simplename,"
                        " f_buyprice, f_saleprice2, F_qty, f_wpack, F_DepartMent) VALUES"
                        " (1, 3, '药品G', '10g', '盒', '广州', 'ypg', 5, 8, 3, 'A1', '西药部'),"
                        " (2, 3, '药品H', '20g', '瓶', '上海', 'yph', 2, 3, 4, '', ''),"
                        " (3, 3, '药品K', '5g', '袋', '天津', 'ypk', 1, 2, 0, '', '')"));
    // R2, entered on 4 April, is the transfer's target. R3 gives H its closing stock 4 @ 2 = 8.
    exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate, F_ksid,"
                        " F_jrdate) VALUES (1, 1, '前台', 2, 5, 'B1', '2027-01-01', 1, '2025-03-02'),"
                        " (2, 1, '后库', 1, 5, 'B1', '2027-01-01', 1, '2025-04-04'),"
                        " (3, 2, '前台', 4, 2, 'B3', '2027-02-01', 2, '2025-01-01')"));
    // All three documents are of supplier 1, goods 1 and stock row 1 at price 5; 李四 is the checker
    // the return viewer shows.
    const struct {
        const char *no, *date;
        int kind, audited;
        double qty, money;
    } docs[] = {{"JH1", "2025-03-02", 1, 1, 10, 50}, {"JT1", "2025-03-05", -1, 1, 2, 10}, {"JH2", "2025-03-06", 1, 0, 4, 20}};
    for (const auto &d : docs) {
        exec(QStringLiteral("INSERT INTO proofs (F_proofno, f_ksid, F_date, F_staff, F_operator, F_allmoney, f_proofflag,"
                            " f_checkflag, f_checkman) VALUES (?, 1, ?, '张三', 'admin', ?, ?, ?, '李四')"),
             {QString::fromLatin1(d.no), QString::fromLatin1(d.date), d.money, d.kind, d.audited});
        exec(QStringLiteral("INSERT INTO proofm (f_proofno, F_index, F_spid, F_qty, F_taxprice, F_taxmoney, F_kcid,"
                            " f_goodsproofno, f_enddate) VALUES (?, 1, 1, ?, 5, ?, 1, 'B1', '2027-01-01')"),
             {QString::fromLatin1(d.no), d.qty, d.money});
    }
    // LS1 sells 3 × 8 = 24 in March; LS2 sells 1 × 8 = 8 on 2 April, after the range.
    exec(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, f_time, F_staff, F_money, F_operator) VALUES"
                        " ('LS1', '2025-03-10', '10:00:00', '王五', 24, 'admin'),"
                        " ('LS2', '2025-04-02', '10:00:00', '王五', 8, 'admin')"));
    exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money) VALUES"
                        " ('LS1', 1, 1, 1, 3, 8, 24), ('LS2', 1, 1, 1, 1, 8, 8)"));
    // Closing March stock for G in the summary is 5: current stock 3, plus LS2's 1 sold and the
    // count's 1 lost afterwards, 3 + 1 + 1 = 5; the transfer's two DB1 rows leave the total
    // unchanged.
    exec(QStringLiteral("INSERT INTO storeacnt (f_proofno, F_spid, F_qty, F_ksid, F_kcid, F_iostyle, F_date) VALUES"
                        " ('JH1', 1, 10, 1, 1, '进货', '2025-03-02'), ('JT1', 1, 2, 1, 1, '进退', '2025-03-05'),"
                        " ('LS1', 1, 3, 1, 1, '零售', '2025-03-10'), ('LS2', 1, 1, 1, 1, '零售', '2025-04-02'),"
                        " ('PD1', 1, -1, 1, 1, '盘点', '2025-04-03'), ('DB1', 1, 1, 1, 1, '调拨', '2025-04-04'),"
                        " ('DB1', 1, 1, 1, 2, '调拨', '2025-04-04')"));
}

QStringList rowsOf(const QAbstractItemModel *model, const QStringList &titles)
{
    return salesfixture::gridRows(model, titles);
}

// Titles of the figure columns compared in summary(); the last pair is closing quantity and money.
const QStringList kFigures{"商品编号", "进货数量", "进货金额", "退货数量", "进退金额", "销售数量", "销售金额", "库存数量",
                           "库存金额"};

void showMarch(Tfmspjxc &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QDateEdit>(&w, "RzDateTimePicker1")->setDate(QDate(2025, 3, 1));
    child<QDateEdit>(&w, "RzDateTimePicker2")->setDate(QDate(2025, 3, 31));
}

// The row is made current and single-clicked before the double-click, so the handler reads the
// intended row.
void doubleClickRow(QTableView *grid, int row)
{
    const QModelIndex index = grid->model()->index(row, 0);
    grid->setCurrentIndex(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// What the viewer showed: title, number, second label and pane, 备注, total, first line's cells.
QStringList viewerText(QDialog *d)
{
    // Dialogs other than the document viewer give an empty list.
    auto *v = qobject_cast<Tfmbasdj *>(d);
    if (!v)
        return {};
    QTableWidget *g = v->RzStringGrid1();
    // The five cells are read at fixed grid positions and joined by spaces, so an empty cell still
    // leaves its separator, as the ticket's trailing space shows.
    return {v->RzLabel1()->text(), v->RzLabel4()->text(), v->RzLabel5()->text(), v->RzStatusPane2()->text(),
            v->RzStatusPane5()->text(), v->RzStatusPane6()->text(),
            QStringList{StringGrid::cell(g, 2, 1), StringGrid::cell(g, 7, 1), StringGrid::cell(g, 9, 1),
                        StringGrid::cell(g, 12, 1), StringGrid::cell(g, 13, 1)}
                .join(QLatin1Char(' '))};
}

} // namespace

class PurchaseSalesStockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summary_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("rows");
        // G: bought 10 for 50, returned 2 for 10, sold 3 for 24, closing 5 at price 5 = 25.
        const QString g = QStringLiteral("1 10 50 2 10 3 24 5 25");
        // H had no movement, only its closing stock 4 × 2 = 8.
        const QString h = QStringLiteral("2 0 0 0 0 0 0 4 8");
        QTest::newRow("all goods") << "" << "" << QStringList{g, h};
        QTest::newRow("one goods") << "1" << "" << QStringList{g};
        QTest::newRow("its supplier") << "" << "1" << QStringList{g};
        QTest::newRow("another supplier") << "" << "2" << QStringList{h};
        // Goods 1 filtered by supplier 2 matches nothing, since G comes only from S.
        QTest::newRow("goods of another supplier") << "1" << "2" << QStringList{};
    }
    // Closing stock as it stood on the end date, whatever moved after it.
    void summary()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(QString, goods);
        QFETCH(QString, supplier);
        QFETCH(QStringList, rows);
        ScriptedPrompt prompts;
        Tfmspjxc w;
        showMarch(w);
        // Empty fields mean no filter on goods or supplier.
        child<QLineEdit>(&w, "RzEdit1")->setText(goods);
        child<QLineEdit>(&w, "RzEdit3")->setText(supplier);
        child<QPushButton>(&w, "rzbitbtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(rowsOf(child<QTableView>(&w, "RzDBGrid1")->model(), kFigures), rows);
        // A query that found nothing still prints and exports its empty form.
        QVERIFY(child<QPushButton>(&w, "RzBitBtn2")->isEnabled());
        // Contrast notAWholeNumber, where a rejected id leaves export disabled.
        QVERIFY(child<QPushButton>(&w, "RzBitBtn3")->isEnabled());
    }

    // On the last day before the April movements the stock was 5; on 2 April (after the sale)
    // 4, and from 3 April (after the count) 3, the transfer changing nothing.
    void closingStockByEndDate_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("qty");
        // With the range starting 1 April, each end date moves one more April movement inside it;
        // 4 April adds only the transfer, so the figure stays at 3.
        QTest::newRow("before") << "2025-04-01" << "5";
        QTest::newRow("after the sale") << "2025-04-02" << "4";
        QTest::newRow("after the count") << "2025-04-03" << "3";
        QTest::newRow("after the transfer") << "2025-04-04" << "3";
    }
    void closingStockByEndDate()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(QString, end);
        QFETCH(QString, qty);
        DataSet ds;
        // Called without a window, so only the query and its closing quantity are under test.
        const PickQuery q = PurchaseSalesStock::WSP_vbkBuylsStore(QStringLiteral("2025-04-01"), end, 1, 0);
        QVERIFY2(ds.open(q.text, q.values), qPrintable(ds.lastError()));
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(valueText(ds.value(0, QStringLiteral("F_EndQty"))), qty);
    }

    // "打印" hands the rows to the print module under "jxc"; "导出" writes them.
    void printAndExport()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmspjxc w;
        showMarch(w);
        child<QPushButton>(&w, "rzbitbtn1")->click();
        child<QPushButton>(&w, "RzBitBtn2")->click();
        QPointer<Tfmdy> module = fmdy;
        QVERIFY(module && module->isVisible());
        // The module gets report name jxc and both summary rows, G and H.
        QCOMPARE(module->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->currentText(), QStringLiteral("jxc"));
        QCOMPARE(module->reportData().rows.size(), 2);
        module->close();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("jxc.xlsx"));
        prompts.fileNames << file;
        child<QPushButton>(&w, "RzBitBtn3")->click();
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // Row 4 is the first data row: goods id 1 in column A and closing money 25 in column M.
        QCOMPARE(x.sheets.first().value(QStringLiteral("A4")).toDouble(), 1.0);
        QCOMPARE(x.sheets.first().value(QStringLiteral("M4")).toDouble(), 25.0);
    }

    void notAWholeNumber_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("goods") << "RzEdit1";
        QTest::newRow("supplier") << "RzEdit3";
    }
    void notAWholeNumber()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(QString, field);
        ScriptedPrompt prompts;
        Tfmspjxc w;
        showMarch(w);
        // Either field holding "abc" stops the query with a prompt.
        w.findChild<QLineEdit *>(field)->setText(QStringLiteral("abc"));
        child<QPushButton>(&w, "rzbitbtn1")->click();
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
        QCOMPARE(child<QTableView>(&w, "RzDBGrid1")->model()->rowCount(), 0);
        // Unlike an empty result, a rejected query leaves export disabled.
        QVERIFY(!child<QPushButton>(&w, "RzBitBtn3")->isEnabled());
    }

    // Enter in the supplier field finds suppliers (type 01) only.
    void supplierSearch()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmspjxc w;
        showMarch(w);
        auto *id = child<QLineEdit>(&w, "RzEdit3");
        id->setText(QStringLiteral("gyc"));
        QTest::keyClick(id, Qt::Key_Return);
        // gyc belongs to client C, numbered 02, so it is rejected with a prompt.
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
        id->setText(QStringLiteral("gyst"));
        QTest::keyClick(id, Qt::Key_Return);
        // The match fills the id with 2 and RzEdit4 with T's name.
        QCOMPARE(id->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(&w, "RzEdit4")->text(), QStringLiteral("供应商T"));
    }

    // A double-click on G lists its audited purchase lines and tickets of the range; one on a
    // goods without documents leaves "导出" disabled.
    void documents()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmspjxc w;
        showMarch(w);
        child<QPushButton>(&w, "rzbitbtn1")->click();
        QList<QStringList> seen;
        QList<bool> exportable;
        // Each dialog opened is recorded in order: its rows and whether its export button is
        // enabled.
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *lx = qobject_cast<Tfmspjxclx *>(d)) {
                seen << rowsOf(lx->ADOQuery1()->model(), {"日期", "单据编号", "数量", "单价", "金额", "客商编号", "客商名称"});
                exportable << lx->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->isEnabled();
            }
            return 0;
        });
        auto *grid = child<QTableView>(&w, "RzDBGrid1");
        doubleClickRow(grid, 0);
        doubleClickRow(grid, 1);
        QCOMPARE(seen.size(), 2);
        // G's list: JH1 and JT1 (audited purchase lines) and LS1 (March ticket). Unaudited JH2 and
        // April's LS2 are left out.
        QCOMPARE(seen.at(0), (QStringList{"2025-03-02 JH1 10 5 50 1 供应商S", "2025-03-05 JT1 2 5 10 1 供应商S",
                                         "2025-03-10 LS1 3 8 24 1 供应商S"}));
        // H has no documents, so its list is empty and export stays disabled.
        QCOMPARE(seen.at(1), QStringList{});
        QCOMPARE(exportable, (QList<bool>{true, false}));
    }

    // The document behind a row opens by its number's prefix in the viewer.
    void openDocument_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("return") << 1
                                << QStringList{"进货退货单", "JT1", "编号", "供应商S", "李四", "10", "药品G 2 10 A1 西药部"};
        // Row 2 is ticket LS1: a member-number label, empty supplier and checker panes, total 24,
        // and an empty department cell.
        QTest::newRow("ticket") << 2 << QStringList{"零售单", "LS1", "会员编号", "", "", "24", "药品G 3 24 A1 "};
    }
    void openDocument()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        QFETCH(int, row);
        QFETCH(QStringList, shown);
        ScriptedPrompt prompts;
        Tfmspjxclx lx;
        // load fills the list for goods 1 over the range directly, without the summary window.
        lx.load(kFrom, kTo, 1);
        lx.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lx));
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            seen = viewerText(d);
            return 0;
        });
        doubleClickRow(child<QTableView>(&lx, "RzDBGrid1"), row);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(seen, shown);
    }

    // The viewer is chosen by the first two letters of the number, in any letter case, and the
    // numbering seeds give each kind the prefix the choice expects.
    void prefixes_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("ticket");
        QTest::addColumn<QString>("title");
        QTest::newRow("LSProof") << "LSProof" << true << "";
        QTest::newRow("BuyProof") << "BuyProof" << false << "进货单";
        QTest::newRow("BuyBack") << "BuyBack" << false << "进货退货单";
        QTest::newRow("BuyBJProof") << "BuyBJProof" << false << "进货补价单";
    }
    void prefixes()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(QString, counter);
        QFETCH(bool, ticket);
        QFETCH(QString, title);
        // The prefix comes from the sysid numbering seed of the fresh database, so the check
        // follows whatever prefix it holds; makeShop is not needed.
        const QString prefix =
            docfixture::scalar(QStringLiteral("SELECT f_prev FROM sysid WHERE f_proofname = ?"), {counter}).toString();
        const QString number = prefix + QStringLiteral("0000001");
        // Upper and lower case must give the same answer both for the ticket check and for the
        // viewer title.
        QCOMPARE(PurchaseSheet::isRetailTicket(number), ticket);
        QCOMPARE(PurchaseSheet::isRetailTicket(number.toLower()), ticket);
        QCOMPARE(PurchaseSheet::titleFor(number), title);
        QCOMPARE(PurchaseSheet::titleFor(number.toLower()), title);
        // A single letter is too short to hold a two-letter prefix and is not a ticket; an unknown
        // prefix gets an empty title.
        QVERIFY(!PurchaseSheet::isRetailTicket(QStringLiteral("L")));
        QCOMPARE(PurchaseSheet::titleFor(QStringLiteral("XS01")), QString());
    }
};

#include "purchasesalesstock_test.moc"
// Registered like the other report tests, with the BothEngines option.
PHARMA_TEST(PurchaseSalesStockTest, BothEngines)
