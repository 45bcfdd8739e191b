/*
 * Drives the purchase plan window Tfmcgjh through its edits, line grid and numbered toolbar
 * buttons against a fresh test database, then checks the screen and the rows written to buyjhsps
 * and buyjhspm. init seeds goods, a buyer, two suppliers, three acceptances and the buyspproof
 * counter at 22, and cleanup drops the database, so each test builds its own window on the same
 * start. ScriptedPrompt records every message text and hands out queued answers, while
 * Modal::ScopedHook answers pick lists. Results are read back through lines(), session(), the
 * status panes and SQL run through scalar.
 */
#include "docfixture.h"
#include "pdftext.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "xlsxread.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/pdy.h"
#include "document/documentlines.h"
#include "document/purchaseplan.h"
#include "app/xd.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/pcgjh.h"
#include "wiring/menuwiring.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace docfixture;
using PurchasePlan::Column;

// The purchase plan driven by keyboard and toolbar.
class PurchasePlanTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // mGoods is the id of 阿莫西林胶囊. mLate is the id of 晚供应商, the supplier whose acceptance JH1 has
    // the later date. Tests compare stored ids and pick-list 编号 values against both.
    qint64 mGoods = 0, mLate = 0;

    // Finds a child by object name. The toolbar helpers build names as RzToolButton<n>, so
    // click(w, 2) presses RzToolButton2.
    template <class T>
    static T *child(Tfmcgjh &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    static void click(Tfmcgjh &w, int n) { child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->click(); }
    static bool enabled(Tfmcgjh &w, int n) { return child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->isEnabled(); }
    // Sets the whole text and then presses Return, which is the key these tests use to make an
    // edit run its lookup.
    static void enter(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    // 新增, a buyer, a supplier, and one line of goods typed by its short code.
    void typePlan(Tfmcgjh &w)
    {
        // Button 1 is 新增. It has to come first, because a fresh window enables only that button,
        // as keyboardPlanIsSaved checks.
        click(w, 1);
        // zcg is 张采购's short code. The lookup replaces it with the name, which keyboardPlanIsSaved
        // checks.
        enter(child<QLineEdit>(w, "RzEdit1"), QStringLiteral("zcg"));
        // w fits only 晚供应商, so no pick list opens and RzEdit3 shows the supplier's name.
        enter(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("w"));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        // Row 1, column 1 is the goods-id cell of the first line.
        grid->setCell(1, 1);
        // amx also starts the code amxt of 停购阿莫. Even so, keyboardPlanIsSaved installs no
        // pick-list hook and expects 阿莫西林胶囊 straight away.
        QTest::keyClicks(grid, QStringLiteral("amx"));
        QTest::keyClick(grid, Qt::Key_Return);
        // Return after the code moves the caret to the quantity, and Return after 3 moves it to
        // the price. The price Return gives an amount of 3 × 11.5 = 34.5.
        QTest::keyClicks(grid, QStringLiteral("3"));
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClicks(grid, QStringLiteral("11.5"));
        QTest::keyClick(grid, Qt::Key_Return);
    }

private slots:
    void init()
    {
        // Each test starts from a new database, which cleanup frees again.
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        // approveExportPrint expects this user name as the approver stored in F_SPMan.
        Session::current().user = QStringLiteral("admin");
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 40);
        addGoods(QStringLiteral("停购阿莫"), QStringLiteral("amxt"), 1, 0, 1);
        addStaff(QStringLiteral("0101"), QStringLiteral("张采购"), QStringLiteral("zcg"));
        const qint64 early = addClient(QStringLiteral("早供应商"), QStringLiteral("z"));
        mLate = addClient(QStringLiteral("晚供应商"), QStringLiteral("w"));
        // JH1 (flag 1, 晚供应商, 2026-11-20) is later than JH2 (早供应商, 2026-10-01). JT1, with flag -1,
        // is later still and belongs to 早供应商, so a last supplier of 晚供应商 shows that JT1 is left
        // out.
        addAcceptance(QStringLiteral("JH1"), QStringLiteral("2026-11-20"), mLate, mGoods, 1, 1);
        addAcceptance(QStringLiteral("JH2"), QStringLiteral("2026-10-01"), early, mGoods, 1, 1);
        addAcceptance(QStringLiteral("JT1"), QStringLiteral("2026-12-05"), early, mGoods, -1, 1);
        // With the counter at 22, the first saved plan is numbered GJ0000022.
        // saveAnsweredNoWritesNothing checks that the counter stays at 22 when the save is
        // refused.
        setCounter(QStringLiteral("buyspproof"), 22);
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    void keyboardPlanIsSaved()
    {
        ScriptedPrompt prompts;
        Tfmcgjh w;
        // A fresh window offers only 新增. Save (2), edit (3) and approve (4) wait for a document.
        QVERIFY(enabled(w, 1) && !enabled(w, 2) && !enabled(w, 3) && !enabled(w, 4));
        typePlan(w);
        // The number comes from the buyspproof counter set to 22 in init.
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("GJ0000022"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit1")->text(), QStringLiteral("张采购"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), QStringLiteral("晚供应商"));
        DocumentLines *lines = w.lines();
        QCOMPARE(lines->text(1, Column::Name), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(lines->text(1, Column::Unit), QStringLiteral("盒"));
        QCOMPARE(lines->text(1, Column::Qty), QStringLiteral("3"));
        QCOMPARE(lines->text(1, Column::Price), QStringLiteral("11.5"));
        QCOMPARE(lines->text(1, Column::Amount), QStringLiteral("34.5"));
        QCOMPARE(lines->text(1, Column::LastSupplier), QStringLiteral("晚供应商")); // later date wins, returns ignored
        // RzStatusPane1 holds the total of all lines, here the single 34.5. RzStatusPane2 holds
        // the stock of the current goods, the 40 passed to addGoods in init.
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("34.5"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("40"));
        QCOMPARE(child<LineGrid>(w, "RzStringGrid1")->col(), int(Column::Remark)); // Enter in the price jumps to the remark

        // No answer is queued, so the confirmation is accepted and the save runs. The last two
        // texts are the question and then the success message.
        click(w, 2);
        QCOMPARE(prompts.texts().mid(prompts.texts().size() - 2),
                 QStringList({QStringLiteral("确认要保存计划单吗?"), QStringLiteral("保存成功！！")}));
        // The header stores, under the new number, the supplier id found by the lookup.
        QCOMPARE(scalar(QStringLiteral("SELECT f_ksid FROM buyjhsps WHERE F_proofno = 'GJ0000022'")).toLongLong(), mLate);
        QCOMPARE(scalar(QStringLiteral("SELECT F_allmoney FROM buyjhsps")).toDouble(), 34.5);
        // The detail row's F_goodsno holds the last-supplier text that the grid shows.
        QCOMPARE(scalar(QStringLiteral("SELECT F_goodsno FROM buyjhspm")).toString(), QStringLiteral("晚供应商"));
        // After a save, saving is switched off and 编辑 (3) and 审核 (4) are switched on.
        QVERIFY(!enabled(w, 2) && enabled(w, 3) && enabled(w, 4));
    }

    // The lookup fills columns 2 to 5 and puts the caret on the quantity; a typed text never
    // becomes SQL; a typed supplier id without its lookup is no supplier.
    void lookups()
    {
        ScriptedPrompt prompts;
        Tfmcgjh w;
        click(w, 1);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        grid->setCell(1, 1);
        // Typing the goods' numeric id instead of a short code also finds the goods. The line gets
        // its origin, a default quantity of 1 and the price with two decimals.
        QTest::keyClicks(grid, QString::number(mGoods));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w.lines()->text(1, Column::Origin), QStringLiteral("广州"));
        QCOMPARE(w.lines()->text(1, Column::Qty), QStringLiteral("1"));
        QCOMPARE(w.lines()->text(1, Column::Price), QStringLiteral("12.50"));
        QCOMPARE(grid->col(), int(Column::Qty));
        // A press on a line cell shows that goods' stock.
        child<QLabel>(w, "RzStatusPane2")->clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(w.lines()->index(0, Column::Spec)).center());
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("40"));

        grid->setCell(2, 1);
        QTest::keyClicks(grid, QStringLiteral("x' OR '1'='1"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的商品."));
        QCOMPARE(grid->col(), 1);
        QCOMPARE(w.lines()->text(2, Column::Name), QString());

        // F5 asks, then removes the line.
        grid->setCell(1, 3);
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(prompts.lastText(), QStringLiteral("确认要删除当前行吗?"));
        QCOMPARE(w.lines()->text(1, Column::Name), QString());

        auto *supplier = child<QLineEdit>(w, "RzEdit2");
        // After the lookup, RzEdit2 holds the supplier id, as pickListsWriteBack shows. Typing 9
        // after it makes an id that was never looked up, and that clears RzEdit3.
        enter(supplier, QStringLiteral("w"));
        QTest::keyClicks(supplier, QStringLiteral("9"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), QString());
        // Yes answers the save question, and the header is written with a null f_ksid.
        prompts.answers << PromptService::Answer::Yes;
        click(w, 2);
        QVERIFY(scalar(QStringLiteral("SELECT f_ksid FROM buyjhsps")).isNull());
    }

    void saveAnsweredNoWritesNothing()
    {
        ScriptedPrompt prompts;
        Tfmcgjh w;
        typePlan(w);
        // Answering No to the save question must leave the counter unused and return the typed
        // document to Empty, with 新增 enabled again.
        prompts.answers << PromptService::Answer::No;
        click(w, 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'buyspproof'")).toInt(), 22);
        QCOMPARE(w.session().state(), DocumentSession::State::Empty);
        QVERIFY(enabled(w, 1) && !enabled(w, 2));
    }

    // Approval, export and print of a saved plan.
    void approveExportPrint()
    {
        ScriptedPrompt prompts;
        {
            Tfmcgjh w;
            typePlan(w);
            click(w, 2);
        }
        Tfmcgjh w;
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QStringLiteral("GJ0000022"));

        QTemporaryDir dir;
        // The queued file name answers the save dialog that export (button 12) opens.
        prompts.fileNames << dir.filePath(QStringLiteral("plan.xlsx"));
        click(w, 12);
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("plan.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // Row 1 of the first sheet holds the column headers, and row 2 holds the plan's single
        // line.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B1")).toString(), QStringLiteral("商品编号"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("C2")).toString(), QStringLiteral("阿莫西林胶囊"));
        // The sheet holds what the grid shows: money with two decimals.
        QCOMPARE(x.sheets.first().value(QStringLiteral("I2")).toString(), QStringLiteral("34.50"));

        // Button 11 prints from a template, so the test first copies buyjhsp.html from the source
        // tree into the report folder.
        QDir().mkpath(AppPaths::folder(QStringLiteral("report")));
        QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../report/buyjhsp.html"),
                    QDir(AppPaths::folder(QStringLiteral("report"))).filePath(QStringLiteral("buyjhsp.html")));
        click(w, 11);
        // The print opens the global fmdy window. Its RzBitBtn1 writes a PDF into the print
        // folder, and exactly one is expected.
        QVERIFY(fmdy);
        fmdy->findChild<QAbstractButton *>(QStringLiteral("RzBitBtn1"))->click();
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(pdfs.first()));
        QVERIFY2(text.contains(QStringLiteral("采购计划表")) && text.contains(QStringLiteral("阿莫西林胶囊")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("晚供应商")), qPrintable(text));
        if (fmdy)
            fmdy->close();

        // The first approve press is answered No, and the second press, with no answer queued,
        // approves.
        prompts.answers << PromptService::Answer::No;
        click(w, 4);
        QCOMPARE(scalar(QStringLiteral("SELECT f_checkflag FROM buyjhsps")).toInt(), 0); // No changes nothing
        click(w, 4);
        QCOMPARE(prompts.lastText(), QStringLiteral("审核成功！！"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_SPMan FROM buyjhsps WHERE f_checkflag = 1")).toString(), QStringLiteral("admin"));
        // The approver is the session user admin set in init. A successful approval clears the
        // window: state Empty, no number, and only 新增 enabled.
        QCOMPARE(w.session().state(), DocumentSession::State::Empty);
        QCOMPARE(child<QLabel>(w, "RzLabel4")->text(), QString());
        QVERIFY(enabled(w, 1) && !enabled(w, 3) && !enabled(w, 4) && !enabled(w, 5));
    }

    // Several matches open the pick list in the kind's mode; the chosen row is written back.
    void pickListsWriteBack()
    {
        ScriptedPrompt prompts;
        const qint64 granules = addGoods(QStringLiteral("阿莫西林颗粒"), QStringLiteral("amxk"), 6.8, 7);
        addStaff(QStringLiteral("0102"), QStringLiteral("李采购"), QStringLiteral("lcg"));
        QStringList modes;
        // Picks the row whose 编号 is `wanted` (the last row when empty).
        QString wanted;
        // Every modal dialog passes through this hook, and anything that is not a Tfxd pick list
        // is rejected. For a pick list, the hook records its mode, makes the chosen row current
        // and confirms it with RzBitBtn1.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            modes << xd->PickMode;
            int row = xd->rowCount() - 1;
            for (int r = 0; r < xd->rowCount(); ++r)
                if (xd->value(r, QStringLiteral("编号")).toString().trimmed() == wanted)
                    row = r;
            xd->grid()->setCurrentIndex(xd->grid()->model()->index(row, 0));
            xd->RzBitBtn1Click();
            // Returning the dialog's own result tells the window whether the pick was accepted.
            return d->result();
        });
        Tfmcgjh w;
        click(w, 1);
        wanted = QStringLiteral("0102");
        // cg is part of both buyers' codes, zcg and lcg, so the JHRY list opens and 0102 selects
        // 李采购.
        enter(child<QLineEdit>(w, "RzEdit1"), QStringLiteral("cg"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit1")->text(), QStringLiteral("李采购"));
        wanted = QString::number(mLate);
        // An empty supplier opens the JHks list. Picking 晚供应商 by its id writes the id into RzEdit2
        // and the name into RzEdit3.
        enter(child<QLineEdit>(w, "RzEdit2"), QString());
        QCOMPARE(child<QLineEdit>(w, "RzEdit2")->text(), QString::number(mLate));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), QStringLiteral("晚供应商"));

        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        w.lines()->setText(1, Column::Remark, QStringLiteral("留着"));
        wanted = QString::number(granules);
        grid->setCell(1, 1);
        // amx now fits 阿莫西林颗粒 as well, so the JHsp list opens and the granules are picked by their
        // id.
        QTest::keyClicks(grid, QStringLiteral("amx"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(modes, QStringList({QStringLiteral("JHRY"), QStringLiteral("JHks"), QStringLiteral("JHsp")}));
        QCOMPARE(w.lines()->text(1, Column::GoodsId), QString::number(granules));
        QCOMPARE(w.lines()->text(1, Column::Name), QStringLiteral("阿莫西林颗粒"));
        QCOMPARE(w.lines()->text(1, Column::Price), QStringLiteral("6.80"));
        // The amount 6.8 is the default quantity 1 times the price 6.8. The 7 in RzStatusPane2 is
        // the granules' stock given to addGoods.
        QCOMPARE(w.lines()->text(1, Column::Amount), QStringLiteral("6.8"));
        QCOMPARE(w.lines()->text(1, Column::Remark), QStringLiteral("留着")); // a pick keeps the remark
        QCOMPARE(w.lines()->text(1, Column::LastSupplier), QString());      // never accepted
        QCOMPARE(grid->col(), int(Column::Qty));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane1")->text(), QStringLiteral("6.8"));
    }

    void deleteAsksByNumber()
    {
        ScriptedPrompt prompts;
        Tfmcgjh w;
        typePlan(w);
        click(w, 2);
        // Button 10 deletes the saved plan. The No answer keeps its detail row. The second press,
        // with nothing queued, deletes both header and details, and its question names the plan
        // number.
        prompts.answers << PromptService::Answer::No;
        click(w, 10);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")).toInt(), 1);
        click(w, 10);
        QCOMPARE(prompts.texts().mid(prompts.texts().size() - 2),
                 QStringList({QStringLiteral("确认要删除GJ0000022吗?"), QStringLiteral("删除成功.")}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")).toInt()
                     + scalar(QStringLiteral("SELECT COUNT(*) FROM buyjhspm")).toInt(), 0);
        QCOMPARE(w.session().state(), DocumentSession::State::Empty);
    }

    // 退出 pressed through a screen reader while "保存成功！！" is still open (modality does not
    // stop it): the window stays until the box is answered; 退出 closes it afterwards.
    void exitWhileTheSavedBoxIsOpenWaits()
    {
        ScriptedPrompt prompts;
        // A real main window with wired menus lets the plan open as an MDI child through the
        // mnuB01 opener, and the global fmcgjh then points to it.
        Tfmmain main;
        wireMenus();
        Windows::opener(QStringLiteral("mnuB01"))();
        QPointer<Tfmcgjh> w = fmcgjh;
        QVERIFY(w);
        // The QPointers become null once the window and its frame are deleted, which is how the
        // test detects the close.
        QPointer<QMdiSubWindow> frame = main.mdiArea()->subWindowList().value(0);
        typePlan(*w);
        int exitsMeanwhile = 0;
        // whileOpen runs while a prompt is open. Once the save-success box is up, exit
        // (RzToolButton9) is pressed through accessibility, past modality, and the press is
        // counted.
        prompts.whileOpen = [&] {
            if (prompts.lastText() != u"保存成功！！" || !w)
                return;
            drive::pressAccessibly(w, "RzToolButton9");
            ++exitsMeanwhile;
        };
        click(*w, 2);
        QCOMPARE(exitsMeanwhile, 1);
        // Flushing deferred deletes makes any deleteLater from a close take effect before the
        // checks, so a surviving window means the exit really was held back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w && frame && !w->isHidden() && !frame->isHidden());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM buyjhsps")).toInt(), 1);
        QVERIFY(!enabled(*w, 2) && enabled(*w, 3));

        // Without the callback, the next exit runs with no box open, and both the window and its
        // frame are deleted.
        prompts.whileOpen = {};
        drive::pressAccessibly(w, "RzToolButton9");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!frame);
    }

    // Another workstation approved the plan: 编辑 says so and the list empties.
    void editAfterApprovalElsewhere()
    {
        ScriptedPrompt prompts;
        Tfmcgjh w;
        typePlan(w);
        click(w, 2);
        // Marks the plan approved behind the window's back. 编辑 (3) must then refuse, empty the
        // window and disable save and edit.
        exec(QStringLiteral("UPDATE buyjhsps SET f_checkflag = 1"));
        click(w, 3);
        QCOMPARE(prompts.lastText(), QStringLiteral("此单据已审核,请退出刷新"));
        QCOMPARE(w.session().state(), DocumentSession::State::Empty);
        QVERIFY(!enabled(w, 2) && !enabled(w, 3));
    }
};

#include "pcgjh_test.moc"

PHARMA_TEST(PurchasePlanTest, BothEngines)
