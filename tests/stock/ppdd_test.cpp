/*
 * Tests the stocktaking window by driving it with the keyboard and toolbar, then checking what it
 * shows, the prompts it raised and what it wrote to the database. init gives each test a fresh
 * TestDatabase, so every test starts from the same data. Most tests start a sheet at 库房 with
 * newSheetAt, type counts into the grid and click 保存. ScriptedPrompt records each message and
 * question, and answers them from its queued answers and file names. Widgets are found by object
 * name, so the helpers depend on those names staying as they are.
 */
#include "countfixture.h"
#include "pdftext.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/stocktaking.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/ppdd.h"
#include "wiring/menuwiring.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace docfixture;
using namespace countfixture;
using Stocktaking::Column;

// The stocktaking window driven by keyboard and toolbar.
class StocktakingWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

    // Finds a descendant widget by object name; it returns null when there is none, and callers
    // dereference the result without checking.
    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // Toolbar button n is the widget named RzToolButton<n>; the qPrintable buffer lives until the
    // end of the full expression, which covers the lookup.
    static QAbstractButton *button(QWidget &w, int n)
    {
        return child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)));
    }
    // Toolbar: 1 新增, 2 保存, 5-8 最前 向前 向后 最后, 9 退出, 11 打印, 12 生成盘点单.
    static void click(QWidget &w, int n) { button(w, n)->click(); }
    // The line grid of the window; cell positions passed to it are row and Column values.
    static LineGrid *grid(QWidget &w) { return child<LineGrid>(w, "RzStringGrid1"); }

    // 新增, then Enter in the location box with `location` typed.
    static void newSheetAt(Tfmpdd &w, const QString &location)
    {
        // 新增 must come first so the location box is open for entry; the Enter on the box, not
        // setEditText, is what starts the location load and its question.
        click(w, 1);
        auto *box = child<QComboBox>(w, "ComboBox2");
        box->setEditText(location);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Moving the caret first and then sending real keystrokes makes the grid's own key handling
    // decide what lands in the cell.
    static void type(Tfmpdd &w, int row, int col, const QString &text)
    {
        grid(w)->setCell(row, col);
        QTest::keyClicks(grid(w), text);
    }
    // The table name is pasted into the SQL unquoted, so pass only fixed table names.
    static int count(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }

private slots:
    // Runs before each test function, so each one starts from the data build() writes for the
    // admin session user.
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        build();
    }
    // Runs after each test function and drops that test's database.
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // Opened by its menu item: a location loaded, one line counted and saved.
    void countOneRow()
    {
        ScriptedPrompt prompts;
        Tfmmain main;
        wireMenus();
        // The opener is called twice on purpose: the count of one subwindow checked next shows the
        // second call reuses the open window.
        Windows::opener(QStringLiteral("mnuC04"))();
        Windows::opener(QStringLiteral("mnuC04"))();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(fmpdd);
        Tfmpdd &w = *fmpdd;
        QCOMPARE(w.windowTitle(), QStringLiteral("商品盘点"));
        // Before a sheet is started only 新增 is enabled; 保存 and 打印 stay off.
        QVERIFY(button(w, 1)->isEnabled() && !button(w, 2)->isEnabled() && !button(w, 11)->isEnabled());
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->count(), 2);
        // In the order the locations were entered.
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->itemText(0), QStringLiteral("库房"));

        newSheetAt(w, QStringLiteral("库房"));
        QCOMPARE(prompts.lastText(), QStringLiteral("要调入该货位所有商品吗?"));
        // The first sheet in an empty table gets number PD0000001.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("PD0000001"));
        QVERIFY(!button(w, 1)->isEnabled() && button(w, 2)->isEnabled() && !button(w, 11)->isEnabled());
        // The date picker locks once entry starts.
        QVERIFY(!child<QDateEdit>(w, "RzDateTimePicker1")->isEnabled());
        DocumentLines *lines = w.lines();
        QCOMPARE(lines->text(1, Column::StockId), QStringLiteral("100"));
        QCOMPARE(lines->text(1, Column::Book), QStringLiteral("10"));
        QCOMPARE(lines->text(1, Column::Price), QStringLiteral("2.00"));
        QCOMPARE(lines->text(4, Column::StockId), QStringLiteral("103"));
        // After the load the caret sits in the Counted column, so the digit typed next is the
        // count.
        QCOMPARE(grid(w)->col(), int(Column::Counted));

        QTest::keyClicks(grid(w), QStringLiteral("8"));
        // Amount is (counted − book) × price: (8 − 10) × 2.00 = −4, and with one line counted the
        // status pane shows the same total.
        QCOMPARE(lines->text(1, Column::Amount), QStringLiteral("-4"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("-4"));
        // Keys in the stock id and supplier columns are dropped.
        type(w, 2, Column::StockId, QStringLiteral("7"));
        type(w, 2, Column::Supplier, QStringLiteral("7"));
        // The loaded stock id 101 survives the typed 7.
        QCOMPARE(lines->text(2, Column::StockId), QStringLiteral("101"));
        QCOMPARE(lines->text(2, Column::Supplier), QStringLiteral("7"));

        child<QLineEdit>(w, "RzEdit1")->setText(QStringLiteral("月末"));
        click(w, 2);
        // Only the last two prompts are checked: the save's question, then its confirmation.
        QCOMPARE(prompts.texts().mid(prompts.texts().size() - 2),
                 QStringList({QStringLiteral("确认要保存盘点表吗?"), QStringLiteral("保存成功.")}));
        QCOMPARE(count("storechkm"), 1);
        // Each stock movement is written with iostyle 盘点; its quantity is counted − book, 8 − 10 =
        // −2, and its money is −4.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM storeacnt WHERE F_iostyle = '盘点'")).toDouble(), -2.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storeacnt")).toDouble(), -4.0);
        // The count replaces the stock row's quantity, so stock 100 goes from 10 to 8.
        QCOMPARE(stockQty(100), 8.0);
        QCOMPARE(goodsQty(1001), 15.0);
        QCOMPARE(goodsQty(1002), 8.0);
        // The remark typed in RzEdit1 is stored in storechks.F_ownerno.
        QCOMPARE(scalar(QStringLiteral("SELECT F_ownerno FROM storechks")).toString(), QStringLiteral("月末"));

        // The saved sheet is shown: browsing, its stored line and remark.
        QVERIFY(button(w, 1)->isEnabled() && !button(w, 2)->isEnabled() && button(w, 11)->isEnabled());
        // Column 0 holds the line number read back from the stored sheet.
        QCOMPARE(lines->text(1, 0), QStringLiteral("1"));
        QCOMPARE(lines->text(1, Column::Counted), QStringLiteral("8"));
        QCOMPARE(lines->text(1, Column::Name), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("库房"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit1")->text(), QStringLiteral("月末"));
        // While a saved sheet is shown the location box is locked.
        QVERIFY(!child<QComboBox>(w, "ComboBox2")->isEnabled());
        click(w, 9);
        // QTRY_VERIFY keeps processing events until the global window pointer is cleared after 退出.
        QTRY_VERIFY(!fmpdd);
        // Undoes wireMenus so later tests start without menu wiring.
        Windows::unwireAll();
    }

    // A count that is no number names its row and writes nothing; 保存 stays on.
    void badCountIsRefused()
    {
        ScriptedPrompt prompts;
        Tfmpdd w;
        newSheetAt(w, QStringLiteral("库房"));
        type(w, 1, Column::Counted, QStringLiteral("9"));
        // A bare minus sign is not a number, so row 3's count is invalid.
        type(w, 3, Column::Counted, QStringLiteral("-"));
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("3行实际数量错误"));
        // The refusal moves the caret onto the bad count, ready for correction.
        QCOMPARE(grid(w)->row(), 3);
        QCOMPARE(grid(w)->col(), int(Column::Counted));
        QVERIFY(button(w, 2)->isEnabled());
        // Nothing is written to any of the three tables, and stock 100 keeps its book quantity of
        // 10.
        QCOMPARE(count("storechks") + count("storechkm") + count("storeacnt"), 0);
        QCOMPARE(stockQty(100), 10.0);

        // Mended, the same sheet saves.
        QTest::keyClick(grid(w), Qt::Key_Backspace);
        QTest::keyClicks(grid(w), QStringLiteral("5"));
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        // Rows 1 and 3 are counted, and each counted line gives one storechkm row.
        QCOMPARE(count("storechkm"), 2);
    }

    // A goods id typed over a loaded line empties the line (it no longer holds the stock row
    // it showed); saved without a lookup, one box names the line and why and nothing is
    // written: a goods id that has no stock row here after the question, a code that finds no
    // goods at all before it, with the caret on that 编号. The sheet stays as typed and 保存
    // saves it once the line is mended (left uncounted, or its code taken back).
    void retypedGoodsEmptiesTheLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("refusal");
        // For an unknown goods id the count is emptied, leaving the line uncounted; for a code
        // that finds no goods the typed code is taken back.
        QTest::addColumn<int>("mended"); // the cell emptied
        QTest::newRow("goods of no stock row here")
            << "1002" << QStringList{"确认要保存盘点表吗?", "第2行 没有库存id"} << int(Column::Counted);
        QTest::newRow("code that finds no goods")
            << "zzz" << QStringList{"第2行 编号zzz没有符合条件的商品"} << int(Column::GoodsId);
    }
    void retypedGoodsEmptiesTheLine()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, refusal);
        QFETCH(int, mended);
        ScriptedPrompt prompts;
        Tfmpdd w;
        newSheetAt(w, QStringLiteral("库房"));
        DocumentLines *lines = w.lines();
        QCOMPARE(lines->text(2, Column::StockId), QStringLiteral("101"));
        type(w, 1, Column::Counted, QStringLiteral("8"));
        type(w, 2, Column::Counted, QStringLiteral("6"));
        // Retyping the goods id clears every other cell of the line, including the count of 6
        // typed just before.
        type(w, 2, Column::GoodsId, typed);
        QCOMPARE(lines->text(2, Column::GoodsId), typed);
        for (int c : {Column::Name, Column::StockId, Column::Book, Column::Price, Column::Counted})
            QCOMPARE(lines->text(2, c), QString());
        // The total stays −4, from row 1 only, because row 2's count was cleared.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("-4"));

        type(w, 2, Column::Counted, QStringLiteral("5"));
        prompts.clear();
        click(w, 2);
        // The refusal is the whole list of prompts for this save.
        QCOMPARE(prompts.texts(), refusal);
        QCOMPARE(count("storechks") + count("storechkm") + count("storeacnt"), 0);
        // Stock 101 keeps its quantity of 7; the refused save wrote nothing.
        QCOMPARE(stockQty(101), 7.0);
        QVERIFY(button(w, 2)->isEnabled());
        QCOMPARE(lines->text(1, Column::Counted), QStringLiteral("8"));
        QCOMPARE(lines->text(2, Column::GoodsId), typed);
        QCOMPARE(lines->text(2, Column::Counted), QStringLiteral("5"));
        QCOMPARE(lines->text(4, Column::StockId), QStringLiteral("103"));
        // Only the goods lookup refusal moves the caret, onto the 编号 cell of row 2.
        if (refusal.size() == 1) {
            QCOMPARE(grid(w)->row(), 2);
            QCOMPARE(grid(w)->col(), int(Column::GoodsId));
        }

        grid(w)->setCell(2, mended);
        // Sends as many backspaces as characters were typed, enough to empty the one-digit count
        // or the typed code.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(grid(w), Qt::Key_Backspace);
        QCOMPARE(lines->text(2, mended), QString());
        prompts.clear();
        click(w, 2);
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要保存盘点表吗?"), QStringLiteral("保存成功.")}));
        QCOMPARE(count("storechks"), 1);
        QCOMPARE(count("storechkm"), 1);
        // Only row 1 is saved, so stock 100 is 8 and the mended line writes no storechkm row.
        QCOMPARE(stockQty(100), 8.0);
    }

    // F5 asks and removes the line while counting and on the saved sheet shown afterwards
    // (only the view changes: the stored sheet stays as saved); No keeps the line.
    void f5RemovesALineInEveryState_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("entering") << false;
        QTest::newRow("browsing the saved sheet") << true;
    }
    void f5RemovesALineInEveryState()
    {
        QFETCH(bool, saved);
        ScriptedPrompt prompts;
        Tfmpdd w;
        newSheetAt(w, QStringLiteral("库房"));
        type(w, 1, Column::Counted, QStringLiteral("8"));
        type(w, 2, Column::Counted, QStringLiteral("5"));
        if (saved) {
            click(w, 2);
            QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
            QVERIFY(!button(w, 2)->isEnabled());
        }
        DocumentLines *lines = w.lines();
        QCOMPARE(lines->text(2, Column::StockId), QStringLiteral("101"));
        // Kept so the status pane can be checked against it once row 1 is gone and row 2 moves up.
        const QString second = lines->text(2, Column::Amount);

        // Queues No for the first F5 question only.
        prompts.answers << PromptService::Answer::No;
        grid(w)->setCell(1, Column::Counted);
        QTest::keyClick(grid(w), Qt::Key_F5);
        QCOMPARE(prompts.lastText(), QStringLiteral("确认要删除当前行吗?"));
        QCOMPARE(lines->text(1, Column::StockId), QStringLiteral("100"));

        // No answer is queued now, and the test's check of the next line shows the delete goes
        // through.
        QTest::keyClick(grid(w), Qt::Key_F5);
        QCOMPARE(lines->text(1, Column::StockId), QStringLiteral("101"));
        // The total is recomputed from the lines left, which is the moved-up line's amount.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), second);
        // After deleting on a saved sheet, the stored lines and stock quantities stay as they were
        // saved.
        QCOMPARE(count("storechkm"), saved ? 2 : 0);
        QCOMPARE(stockQty(100), saved ? 8.0 : 10.0);
    }

    // No to the save's question writes nothing; a load that finds nothing keeps the entry.
    void noAndEmptyLoad()
    {
        ScriptedPrompt prompts;
        Tfmpdd w;
        // A filter of 99 in RzEdit2 makes the location load find no goods.
        child<QLineEdit>(w, "RzEdit2")->setText(QStringLiteral("99"));
        newSheetAt(w, QStringLiteral("库房"));
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的商品."));
        // The empty load leaves entry open, so the location can be loaded again.
        QVERIFY(button(w, 2)->isEnabled() && child<QComboBox>(w, "ComboBox2")->isEnabled());
        child<QLineEdit>(w, "RzEdit2")->clear();
        // Enter with the filter cleared loads the location's goods.
        QTest::keyClick(child<QComboBox>(w, "ComboBox2"), Qt::Key_Return);
        QCOMPARE(w.lines()->text(1, Column::StockId), QStringLiteral("100"));
        type(w, 1, Column::Counted, QStringLiteral("1"));
        prompts.answers << PromptService::Answer::No;
        click(w, 2);
        QCOMPARE(count("storechks") + count("storechkm") + count("storeacnt"), 0);
        QCOMPARE(stockQty(100), 10.0);
        // Answering No ends entry: the window goes back to idle and the grid is cleared.
        QVERIFY(button(w, 1)->isEnabled() && !button(w, 2)->isEnabled());
        QCOMPARE(w.lines()->text(1, Column::StockId), QString());
    }

    // Lines typed by goods: one match fills the line, several open the pick list; "全选" from
    // row 3 writes every listed stock row from there on, and each counted one is saved.
    void lookupAndSelectAll()
    {
        ScriptedPrompt prompts;
        bool selectAll = false;
        qint64 wanted = 0;
        QStringList modes;
        // Stands in for every modal dialog. Dialogs other than the pick list are rejected. For the
        // pick list the hook records its PickMode, sets 全选 to selectAll, selects the row whose
        // 库存编号 equals wanted, and presses OK.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            modes << xd->PickMode;
            xd->findChild<QCheckBox *>(QStringLiteral("RzCheckBox1"))->setChecked(selectAll);
            for (int r = 0; r < xd->rowCount(); ++r)
                if (xd->value(r, QStringLiteral("库存编号")).toLongLong() == wanted)
                    xd->grid()->setCurrentIndex(xd->grid()->model()->index(r, 0));
            xd->RzBitBtn1Click();
            return d->result();
        });
        Tfmpdd w;
        click(w, 1);
        // No Enter is sent here, so the location is not loaded and lines are filled by goods
        // lookup.
        child<QComboBox>(w, "ComboBox2")->setEditText(QStringLiteral("库房"));
        type(w, 1, Column::GoodsId, QStringLiteral("1003"));
        // Goods 1003 matches one stock row, so the line fills without a pick list; the two modes
        // checked later come from the blg and row 3 lookups.
        QTest::keyClick(grid(w), Qt::Key_Return);
        QCOMPARE(w.lines()->text(1, Column::StockId), QStringLiteral("103"));
        QCOMPARE(w.lines()->text(1, Column::Amount), QStringLiteral("0"));
        QCOMPARE(grid(w)->col(), int(Column::Counted));
        QTest::keyClicks(grid(w), QStringLiteral("3"));

        // Stock row 105 holds zero, so a location load leaves it out, but a pick list offers it.
        wanted = 105; // the empty row, which a location load leaves out
        type(w, 2, Column::GoodsId, QStringLiteral("blg"));
        QTest::keyClick(grid(w), Qt::Key_Return);
        QCOMPARE(w.lines()->text(2, Column::StockId), QStringLiteral("105"));
        QCOMPARE(w.lines()->text(2, Column::Book), QStringLiteral("0"));

        // With 全选 checked the pick writes every listed stock row into consecutive lines, starting
        // at row 3.
        selectAll = true;
        grid(w)->setCell(3, Column::GoodsId);
        QTest::keyClick(grid(w), Qt::Key_Return);
        QCOMPARE(modes, QStringList({QStringLiteral("pdgl"), QStringLiteral("pdgl")}));
        QStringList stockIds;
        for (int row = 3; row <= 7; ++row)
            stockIds << w.lines()->text(row, Column::StockId);
        QCOMPARE(stockIds, QStringList({QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102"),
                                        QStringLiteral("105"), QStringLiteral("103")}));
        // Until it is counted, the amount is the book value: 10 × 2.00 = 20.
        QCOMPARE(w.lines()->text(3, Column::Amount), QStringLiteral("20")); // the book value until counted
        // After a select-all the caret goes to the Counted cell of row 1.
        QCOMPARE(grid(w)->row(), 1);
        QCOMPARE(grid(w)->col(), int(Column::Counted));

        type(w, 2, Column::Counted, QStringLiteral("2"));
        for (int row = 3; row <= 7; ++row)
            type(w, row, Column::Counted, QStringLiteral("1"));
        // Counting 1 gives (1 − 10) × 2.00 = −18.
        QCOMPARE(w.lines()->text(3, Column::Amount), QStringLiteral("-18"));
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        // All seven lines are counted, so seven storechkm rows are written.
        QCOMPARE(count("storechkm"), 7);
        QCOMPARE(stockQty(100), 1.0);
        // The later line for the same stock row sets the final quantity.
        QCOMPARE(stockQty(103), 1.0); // counted 3 on line 1, then 1 on line 7
        QCOMPARE(stockQty(105), 1.0);
        QCOMPARE(goodsQty(1002), 5.0); // rows 102, 104, 105: 1 + 3 + 1
    }

    // 生成盘点单 writes the count sheet of the location's goods: before they are loaded there
    // is nothing to count on, so it says so and asks for no file; once loaded, the sheet is
    // written uncounted and unsaved.
    void countSheetNeedsTheGoods_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("window just opened") << false << false;
        QTest::newRow("new sheet, location not loaded") << true << false;
        QTest::newRow("location loaded") << true << true;
    }
    void countSheetNeedsTheGoods()
    {
        QFETCH(bool, started);
        QFETCH(bool, loaded);
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("count.xlsx"));
        // Queued as the answer to the file dialog that the export opens.
        prompts.fileNames << file;
        Tfmpdd w;
        if (loaded)
            newSheetAt(w, QStringLiteral("库房"));
        else if (started)
            click(w, 1);
        // Clearing here leaves only the prompts raised by 生成盘点单.
        prompts.clear();
        click(w, 12);
        if (!loaded) {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("盘点单中没有商品,请先调入货位商品.")});
            // Only the message was shown, so no file dialog was opened.
            QCOMPARE(prompts.shown.size(), 1); // no file asked for
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
            return;
        }
        QCOMPARE(prompts.lastText(), QStringLiteral("导出完毕!"));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // G holds the stock id and M the count; M2 is empty because nothing has been counted yet.
        QCOMPARE(x.sheets.first().value(QStringLiteral("G2")).toString(), QStringLiteral("100"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("M2")).toString(), QString());
    }

    // A saved sheet prints what is stored and exports its grid as text.
    void printAndExport()
    {
        ScriptedPrompt prompts;
        Tfmpdd w;
        newSheetAt(w, QStringLiteral("库房"));
        type(w, 1, Column::Counted, QStringLiteral("8"));
        click(w, 2);
        // Changes only the grid after saving; the printout must still show the stored name.
        w.lines()->setText(1, Column::Name, QStringLiteral("改过的名称")); // the print reads the tables

        // The print needs the storechk.html template in the app's report folder.
        QDir().mkpath(AppPaths::folder(QStringLiteral("report")));
        QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../report/storechk.html"),
                    QDir(AppPaths::folder(QStringLiteral("report"))).filePath(QStringLiteral("storechk.html")));
        bool shown = false;
        {
            Modal::ScopedHook hook([&](QDialog *d) {
                // Records whether the modal dialog is the print window, then presses its
                // RzBitBtn1.
                shown = d == fmdy;
                d->findChild<QAbstractButton *>(QStringLiteral("RzBitBtn1"))->click();
                return int(QDialog::Accepted);
            });
            // The hook's scope ends right after this click, so it does not affect the export
            // below.
            click(w, 11);
        }
        QVERIFY(prompts.texts().contains(QStringLiteral("要打印吗?")));
        QVERIFY(shown);
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // Exactly one PDF is expected in the print folder.
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(pdfs.first()));
        // The printed sheet must show the stored name and the −4 amount, and must not show the
        // name typed after saving.
        QVERIFY2(text.contains(QStringLiteral("盘点单")) && text.contains(QStringLiteral("阿莫西林胶囊"))
                     && text.contains(QStringLiteral("-4")) && !text.contains(QStringLiteral("改过的名称")),
                 qPrintable(text));
        // Closes the print window if it is still open, before the export.
        if (fmdy)
            fmdy->close();

        QTemporaryDir dir;
        prompts.fileNames << dir.filePath(QStringLiteral("count.xlsx"));
        click(w, 12);
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("count.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B1")).toString(), QStringLiteral("编号"));
        // The export reads the grid, so the saved count of 8 appears in column M.
        QCOMPARE(x.sheets.first().value(QStringLiteral("M2")).toString(), QStringLiteral("8"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("G2")).toString(), QStringLiteral("100"));
        // The progress bar is back at 0 once the export finishes.
        QCOMPARE(child<QProgressBar>(w, "RzProgressBar1")->value(), 0);
    }
};

#include "ppdd_test.moc"

// Registers the test class with the test registry, passing the BothEngines setting.
PHARMA_TEST(StocktakingWindowTest, BothEngines)
