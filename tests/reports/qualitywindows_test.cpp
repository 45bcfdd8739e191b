/*
 * Drives the near-expiry report, the maintenance sheet and the display check windows the way a
 * user would, through their buttons, keys and grids. It then reads the saved heads and lines back
 * from the database. Windows that a menu opens modally are reached through Modal::ScopedHook. Its
 * callback finds the form inside the dialog, hands it to driveReport or driveCheck and closes it.
 * ScriptedPrompt records every message, so each step can check the text last shown. Each test
 * builds its own TestDatabase and fixture shop, and init resets the session user before every
 * test.
 */
#include "qualityfixture.h"
#include "windowdriver.h"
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
#include "document/qualitysheets.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/pclyp.h"
#include "reports/pspyh.h"
#include "reports/pxqyb.h"
#include "wiring/menuwiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace qualityfixture;
using namespace QualitySheets;

namespace {

using drive::child;

// Finds the tool button by a name built from the number, so 1 gives RzToolButton1 and 12 gives
// RzToolButton12, then clicks it.
void click(QWidget &w, int button)
{
    child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(button)))->click();
}

void enter(QWidget *w)
{
    // Return is the key these windows use both to run a lookup from a field and to press the
    // button that has focus.
    QTest::keyClick(w, Qt::Key_Return);
}

double stockQty()
{
    // Sums the quantity over every row of singprof. Comparing this total before and after a run
    // shows whether a save changed stock.
    return scalar(QStringLiteral("SELECT SUM(F_qty) FROM singprof")).toDouble();
}

} // namespace

class QualityWindowsTest : public QObject
{
    Q_OBJECT

    void driveReport(Tfmxqyb &w, ScriptedPrompt &prompts, QTemporaryDir &dir)
    {
        // While the window is open, the global fmxqyb must point at this very form.
        // nearExpiryReport checks that it is null again once the form has closed.
        Tfmxqyb *f = &w;
        QCOMPARE(w.objectName(), QStringLiteral("fmxqyb"));
        QVERIFY(fmxqyb == f);
        click(w, 1);
        // Button 1 starts a new sheet and shows its number.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("XQ0000001"));
        child<QComboBox>(w, "ComboBox2")->setCurrentText(QStringLiteral("前台"));
        auto *days = child<QLineEdit>(w, "RzEdit1");
        days->clear();
        // An empty day count is refused with a prompt, and no lookup runs.
        enter(days);
        QCOMPARE(prompts.lastText(), QStringLiteral("请输入近效期天数"));
        // The field keeps only digits, so typing 3, x, 0 leaves 30.
        QTest::keyClicks(days, QStringLiteral("3x0"));
        QCOMPARE(days->text(), QStringLiteral("30"));
        enter(days);
        DocumentLines &lines = *w.lines();
        // Rows are ordered by days left. 药C, already 5 days past, comes before 药A with 10 days.
        // Row 3 is empty, so only these two goods fall within 30 days.
        QCOMPARE(lines.text(1, Name), QStringLiteral("药C"));
        QCOMPARE(lines.text(2, Name), QStringLiteral("药A"));
        QCOMPARE(lines.text(1, DaysLeft), QStringLiteral("-5"));
        QCOMPARE(lines.text(2, DaysLeft), QStringLiteral("10"));
        QCOMPARE(lines.text(2, Amount), QStringLiteral("6.50"));
        QCOMPARE(lines.text(3, GoodsId), QString());
        // The pane sums the line amounts. 药A's 6.50 leaves 8.00 for 药C, which the F5 deletion
        // below confirms by dropping the total to 6.5.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("14.5"));
        // The selection stays open until the save; Enter runs it again and its lines replace
        // the earlier ones, so the head stores what the lines were selected with.
        QVERIFY(!days->isReadOnly());
        QVERIFY(child<QComboBox>(w, "ComboBox2")->isEnabled());
        days->setText(QStringLiteral("8"));
        // With 8 days only 药C at −5 qualifies, because 药A's 10 days is more than 8. Row 2 is
        // emptied rather than kept from the run before.
        enter(days);
        QCOMPARE(lines.text(1, Name), QStringLiteral("药C"));
        QCOMPARE(lines.text(2, GoodsId), QString());
        days->setText(QStringLiteral("30"));
        enter(days);
        QCOMPARE(lines.text(2, Name), QStringLiteral("药A"));
        QCOMPARE(lines.text(3, GoodsId), QString());
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("14.5"));
        // The grid takes no typing.
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(1, DaysLeft);
        QTest::keyClicks(grid, QStringLiteral("9"));
        // The typed 9 is dropped, and the cell still reads −5.
        QCOMPARE(lines.text(1, DaysLeft), QStringLiteral("-5"));

        prompts.clear();
        grid->setCell(1, 1);
        // F5 asks for confirmation before it removes the current row. 药A then moves up to row 1.
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(prompts.lastText(), QStringLiteral("确认要删除当前行吗?"));
        QCOMPARE(lines.text(1, Name), QStringLiteral("药A"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("6.5"));

        prompts.clear();
        // Enter on the focused button presses it.
        auto *save = child<QAbstractButton>(w, "RzToolButton2");
        save->setFocus();
        enter(save);
        // Saving first confirms, then reports success. The window keeps number XQ0000001 and shows
        // the saved sheet, whose first row is 药A with 10 days and index 1.
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要保存效期月报表吗?"), QStringLiteral("保存成功.")}));
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("XQ0000001"));
        QCOMPARE(lines.text(1, Index), QStringLiteral("1"));
        QCOMPARE(lines.text(1, DaysLeft), QStringLiteral("10"));
        QVERIFY(child<QAbstractButton>(w, "RzToolButton11")->isEnabled());

        prompts.clear();
        // The queued name answers the export's file dialog.
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("xqyb.xlsx")));
        click(w, 12);
        QCOMPARE(prompts.lastText(), QStringLiteral("导出完毕!"));

        prompts.clear();
        click(w, 11);
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("要打印吗?")}));
        // Printing leaves the global fmdy set, and it is deleted here so it does not outlive the
        // run.
        QVERIFY(fmdy);
        delete fmdy;
        click(w, 9);
    }

    void driveCheck(Tfmclyp &w, ScriptedPrompt &prompts)
    {
        click(w, 1);
        // The maker defaults to the session user, which displayCheck sets to clerk. The new sheet
        // starts at 0 varieties.
        QCOMPARE(child<QLineEdit>(w, "RzEdit1")->text(), QStringLiteral("clerk"));
        QVERIFY(!child<QLineEdit>(w, "RzEdit1")->isReadOnly()); // the maker may be typed over
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("0"));
        auto *shelf = child<QLineEdit>(w, "RzEdit2");
        QTest::keyClicks(shelf, QStringLiteral("A1"));
        enter(shelf);
        // Shelf A1 followed by Enter on ComboBox2 runs the lookup. It lists X and Y with 合格 and
        // 继续销售 prefilled.
        enter(child<QComboBox>(w, "ComboBox2"));
        DocumentLines &lines = *w.lines();
        QCOMPARE(lines.text(1, Name), QStringLiteral("X"));
        QCOMPARE(lines.text(2, Name), QStringLiteral("Y"));
        QCOMPARE(lines.text(3, Name), QString());
        QCOMPARE(lines.text(1, Appearance), QStringLiteral("合格"));
        QCOMPARE(lines.text(1, Outcome), QStringLiteral("继续销售"));
        // Pane 1 holds the money and pane 2 the variety count: 7 across X and Y, in 2 varieties.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("2"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // The receipt date is typed freely.
        grid->setCell(1, ReceiptDate);
        QTest::keyClicks(grid, QStringLiteral("9"));
        QVERIFY(lines.text(1, ReceiptDate) != day(-200) && lines.text(1, ReceiptDate).contains(u'9'));
        grid->setCell(2, Problem);
        // Y's problem text "ok" is what the saved line carries after X is deleted.
        QTest::keyClicks(grid, QStringLiteral("ok"));
        grid->setCell(1, 1);
        // Deleting X recounts to 1 variety and 4 money, so X was worth 3 (7 − 4).
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("4"));
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("1"));
        // Once the sheet is saved, the maker can no longer be typed over.
        QVERIFY(child<QLineEdit>(w, "RzEdit1")->isReadOnly());
        click(w, 9);
    }

private slots:
    // Qt Test runs init before every test function, so each test starts as admin. displayCheck
    // switches the user later.
    void init() { Session::current().user = QStringLiteral("admin"); }

    // The report opens by its menu item as a modal window; the selection, F5, save, export
    // and print go through its buttons and keys.
    void nearExpiryReport()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const NearExpiryShop shop = nearExpiryShop();
        const double stockBefore = stockQty();
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        bool ran = false;
        // Runs for each modal dialog. A dialog without the report form inside is rejected at once,
        // so only the report gets driven.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *f = d->findChild<Tfmxqyb *>();
            if (!f)
                return int(QDialog::Rejected);
            ran = true;
            driveReport(*f, prompts, dir);
            f->close();
            return d->result();
        });
        // A main window is built before wireMenus, and then the opener registered for mnuD01 runs.
        // It returns only after the hook has driven and closed the report. unwireAll then undoes
        // the wiring.
        Tfmmain main;
        wireMenus();
        Windows::opener(QStringLiteral("mnuD01"))();
        Windows::unwireAll();
        QVERIFY(ran);
        // Closing the form cleared the global pointer.
        QVERIFY(!fmxqyb);
        // The head stores the last selection, 30 days at 前台, and the total after the deletion,
        // 6.5.
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM xqybs")).toDouble(), 6.5);
        QCOMPARE(scalar(QStringLiteral("SELECT F_days FROM xqybs")).toString(), QStringLiteral("30"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_storeloc FROM xqybs")).toString(), QStringLiteral("前台"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_operator FROM xqybs")).toString(), QStringLiteral("admin"));
        // Only 药A's line is stored, since F5 removed 药C before the save.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM xqybm")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_spid FROM xqybm")).toLongLong(), shop.a);
        // The sheet used the first number, so the counter now stands at 2.
        QCOMPARE(scalar(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'xqproof'")).toInt(), 2);
        QCOMPARE(stockQty(), stockBefore);
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("xqyb.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // Row 1 holds titles and row 2 the first line: 药A in column C and its 10 days in column M.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B1")).toString(), QStringLiteral("编号"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("C2")).toString(), QStringLiteral("药A"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("M2")).toString(), QStringLiteral("10"));
    }

    // A month with nothing near expiry is saved as an empty sheet.
    void emptyNearExpiryReportIsSaved()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Only a location is added, so the lookup finds no goods.
        addLocation(QStringLiteral("前台"));
        ScriptedPrompt prompts;
        Tfmxqyb w;
        click(w, 1);
        auto *days = child<QLineEdit>(w, "RzEdit1");
        days->setText(QStringLiteral("30"));
        enter(days);
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的商品."));
        // Save stays available with no lines. It writes one head with 0 money and no xqybm rows.
        QVERIFY(child<QAbstractButton>(w, "RzToolButton2")->isEnabled());
        click(w, 2);
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM xqybs")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM xqybs")).toDouble(), 0.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM xqybm")).toInt(), 0);
    }

    // The due rows come through the pick list with "全选"; the save stamps them, after which
    // the same lookup finds nothing due.
    void maintenanceSheet()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        const MaintenanceShop shop = maintenanceShop();
        ScriptedPrompt prompts;
        QStringList modes;
        // Each pick dialog records its PickMode. The dialog is rejected unless RzCheckBox1 exists
        // and is visible. Otherwise the hook ticks 全选 and calls the OK handler, so every due row
        // comes back.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            modes << xd->PickMode;
            auto *all = xd->findChild<QCheckBox *>(QStringLiteral("RzCheckBox1"));
            if (!all || all->isHidden())
                return int(QDialog::Rejected);
            all->setChecked(true);
            xd->RzBitBtn1Click();
            return d->result();
        });
        Tfmspyh w;
        w.show();
        click(w, 1);
        // The earlier date starts 30 days back, and the save stores it as F_scyhdate.
        QCOMPARE(child<QDateEdit>(w, "RzDateTimePicker2")->date(), QDate::currentDate().addDays(-30));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(1, 1);
        enter(grid);
        // Enter on row 1's first column opened exactly one pick list, in mode spyh.
        QCOMPARE(modes, QStringList{QStringLiteral("spyh")});
        DocumentLines &lines = *w.lines();
        // The due rows are 养护药1 and 养护药3. r[2] is not among them and keeps its old stamp after the
        // save.
        QCOMPARE(lines.text(1, Name), QStringLiteral("养护药1"));
        QCOMPARE(lines.text(2, Name), QStringLiteral("养护药3"));
        QCOMPARE(lines.text(1, QualityState), QStringLiteral("未见异常"));
        QCOMPARE(lines.text(1, Advice), QStringLiteral("继续销售"));
        QCOMPARE(lines.text(2, StockId), QString::number(shop.r[3]));
        QCOMPARE(lines.text(2, Amount), QStringLiteral("6"));
        // After the pick the cursor sits on row 1's quality state.
        QCOMPARE(grid->row(), 1);
        QCOMPARE(grid->col(), int(QualityState));
        QVERIFY(child<QComboBox>(w, "ComboBox2")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "RzEdit1")->isReadOnly());
        // The quality state keeps what the pick wrote; the advice may be typed over.
        QTest::keyClicks(grid, QStringLiteral("x"));
        QCOMPARE(lines.text(1, QualityState), QStringLiteral("未见异常"));
        grid->setCell(2, Advice);
        QTest::keyClicks(grid, QStringLiteral("stop"));
        QCOMPARE(lines.text(2, Advice), QStringLiteral("stop"));

        // Both due rows picked again at row 3 (rows 3 and 4), then row 3's id typed over:
        // nothing of its stock row stays, and the row is not saved.
        grid->setCell(3, 1);
        enter(grid);
        // A second pick at row 3 fills rows 3 and 4 with the same two due rows.
        QVERIFY(!lines.text(3, StockId).isEmpty());
        grid->setCell(3, 1);
        QTest::keyClicks(grid, QStringLiteral("9"));
        QCOMPARE(lines.text(3, GoodsId), QStringLiteral("9"));
        QCOMPARE(lines.text(3, StockId), QString());
        QCOMPARE(lines.text(3, Price), QString());

        click(w, 2);
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("确认要保存养护单吗?"), QStringLiteral("保存成功.")}));
        // The line read back above index 2 has index 4, so row 3, left without a stock row, stored
        // no line.
        QCOMPARE(scalar(QStringLiteral("SELECT F_index FROM yhdm WHERE F_index > 2")).toInt(), 4);
        auto stamp = [](qint64 id) { return scalar(QStringLiteral("SELECT f_yhdate FROM singprof WHERE F_id = ?"), {id}).toString(); };
        // Saving stamps each picked stock row's f_yhdate with today. r[2] keeps its day(-5).
        QCOMPARE(stamp(shop.r[1]), day(0));
        QCOMPARE(stamp(shop.r[3]), day(0));
        QCOMPARE(stamp(shop.r[2]), day(-5));
        QCOMPARE(scalar(QStringLiteral("SELECT F_clyj FROM yhdm WHERE F_index = 2")).toString(), QStringLiteral("stop"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_scyhdate FROM yhds")).toString(), day(-30));
        QCOMPARE(lines.text(2, Advice), QStringLiteral("stop")); // the saved sheet is shown

        prompts.clear();
        click(w, 1);
        grid->setCell(1, 1);
        enter(grid);
        // The same lookup now finds nothing due, says so and opens no pick list. modes still holds
        // only the two earlier picks.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("没有符合条件的商品.")});
        QCOMPARE(modes.size(), 2); // no pick list opened for nothing due

        // Key varieties, picked below row 1, with the grid already full: it grows to hold them.
        child<QCheckBox>(w, "RzCheckBox1")->setChecked(true);
        // Every row above the last gets a placeholder name, so no free row is left below the pick
        // point. The two picked rows must therefore add one row, last + 1.
        const int last = lines.lineRows();
        for (int r = 1; r < last; ++r)
            lines.setText(r, Name, QStringLiteral("占位"));
        grid->setCell(last, 1);
        enter(grid);
        QCOMPARE(lines.lineRows(), last + 1);
        QCOMPARE(lines.text(last, StockId), QString::number(shop.r[4]));
        QCOMPARE(lines.text(last + 1, StockId), QString::number(shop.r[5]));

        // Enter in the quantity of the last row starts a new row.
        grid->setCell(last + 1, Qty);
        // Enter in Qty on the last row appends a row and moves the cursor to that row's GoodsId.
        enter(grid);
        QCOMPARE(lines.lineRows(), last + 2);
        QCOMPARE(grid->row(), last + 2);
        QCOMPARE(grid->col(), int(GoodsId));
    }

    // Shelf A1 finds the stock row on it and the goods shelved there; F5 recounts the varieties
    // the sheet stores; a user with only the new-user rights opens it from the menu.
    void displayCheck()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        displayShop();
        ScriptedPrompt prompts;
        bool ran = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Same pattern as nearExpiryReport: any dialog not holding the check form is rejected.
            auto *f = d->findChild<Tfmclyp *>();
            if (!f)
                return int(QDialog::Rejected);
            ran = true;
            driveCheck(*f, prompts);
            f->close();
            return d->result();
        });
        Tfmmain main;
        // The user is switched after the main window is built but before the menus are wired, with
        // rights "1". The mnuClyp item must still come out enabled.
        Session::current().user = QStringLiteral("clerk");
        Session::current().rights = QStringLiteral("1");
        main.show();
        wireMenus();
        QAction *item = main.findChild<QAction *>(QStringLiteral("mnuClyp"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        Windows::unwireAll();
        QVERIFY(ran);
        // F_remark holds the variety count, 1 after the deletion, and F_money holds the 4 that was
        // left.
        QCOMPARE(scalar(QStringLiteral("SELECT F_remark FROM mdclyps")).toString(), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM mdclyps")).toDouble(), 4.0);
        QCOMPARE(scalar(QStringLiteral("SELECT f_zlwt FROM mdclypm")).toString(), QStringLiteral("ok"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_index FROM mdclypm")).toInt(), 1);
    }
};

#include "qualitywindows_test.moc"

PHARMA_TEST(QualityWindowsTest, BothEngines)
