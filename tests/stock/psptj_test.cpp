/*
 * Drives the Tfmsptj price adjustment window, on its own and opened from the main window's menu,
 * through key clicks in its LineGrid and toolbar buttons found by number. A Modal hook answers the
 * goods pick list. Each test starts with goods 1001 at 10/9 and 1002 at 5/4 and the goodsprice
 * counter set to 5, which the first new sheet shows as TJ0000005. The hook sends every Tfxd dialog
 * to pick(), which either ticks 全选 or makes current the row whose 编号 equals mWanted, then
 * confirms. Results are checked in the grid and as retail/member pairs read back from goods.
 */
#include "docfixture.h"
#include "pdftext.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "document/priceadjustmentsheet.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "stock/psptj.h"
#include "wiring/menuwiring.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace docfixture;
using namespace PriceAdjustmentSheet;

// The price adjustment window driven by keyboard, toolbar and pick list.
class PriceAdjustmentWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // What the pick list does when it opens: tick "全选" or take the row whose 编号 is wanted.
    bool mPickAll = false;
    // Compared with each list row's trimmed 编号; an id of 0, as used for 'qt', matches no row, so
    // then only 全选 chooses anything.
    QString mWanted;
    // Counts Tfxd dialogs that reached pick; every other dialog is rejected uncounted.
    int mPicks = 0;

    template <class T>
    static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // Toolbar buttons are found by the number in their object name, RzToolButton1, RzToolButton2
    // and so on; in these tests 1 starts a sheet and 2 saves it.
    static QAbstractButton *button(QWidget &w, int n)
    {
        return w.findChild<QAbstractButton *>(QStringLiteral("RzToolButton%1").arg(n));
    }
    static QString prices(qint64 id)
    {
        QSqlQuery q = run(QStringLiteral("SELECT f_saleprice2, F_hyj FROM goods WHERE F_spid = ?"), {id});
        // f_saleprice2 and F_hyj are formatted with numberText and joined as 'retail/member', so
        // 12 and 11 give '12/11'; a goods id with no row gives an empty string.
        return q.next() ? DocumentLines::numberText(q.value(0).toDouble()) + u'/' + DocumentLines::numberText(q.value(1).toDouble())
                        : QString();
    }
    int pick(QDialog *d)
    {
        auto *xd = qobject_cast<Tfxd *>(d);
        if (!xd)
            return int(QDialog::Rejected);
        ++mPicks;
        // The box is set in both directions, so a test that leaves mPickAll false always gets it
        // unticked.
        child<QCheckBox>(*xd, "RzCheckBox1")->setChecked(mPickAll);
        // Every matching row is made current in turn, so if two rows share an 编号 the last one is
        // taken.
        for (int r = 0; r < xd->rowCount(); ++r)
            if (xd->value(r, QStringLiteral("编号")).toString().trimmed() == mWanted)
                xd->grid()->setCurrentIndex(xd->grid()->model()->index(r, 0));
        // The dialog's result after confirming is what the Modal hook hands back to the code that
        // opened it.
        xd->RzBitBtn1Click();
        return d->result();
    }
    // Types a goods' short code in column 1 of `row` and picks `id` from the list.
    void pickGoods(LineGrid *grid, int row, const QString &code, qint64 id)
    {
        mWanted = QString::number(id);
        // The caret is moved to column 1 of the row before typing, so the keys reach the goods
        // cell and Return starts the lookup that opens the pick list.
        grid->setCell(row, 1);
        QTest::keyClicks(grid, code);
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // The caret as (column, described row).
    static QPoint cell(LineGrid *grid)
    {
        // One is added to the model row so the point matches the row numbers lines() and the
        // prompts use, as QPoint(Retail, 22) after '22行价格错误'.
        return QPoint(grid->currentIndex().column(), grid->currentIndex().row() + 1);
    }
    static void typePrice(LineGrid *grid, const QString &text)
    {
        QTest::keyClicks(grid, text);
        QTest::keyClick(grid, Qt::Key_Return);
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("admin");
        // Both goods get bz 3, unit '盒' and stock 20, with their retail and member prices given
        // last.
        for (const QVariantList &g : {QVariantList{1001, QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 10.0, 9.0},
                                      QVariantList{1002, QStringLiteral("维生素C片"), QStringLiteral("wss"), 5.0, 4.0}})
            exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, F_simplename, f_goodstyle, f_goodsunit, "
                                "f_saleprice2, F_hyj, F_qty) VALUES (?, 3, ?, ?, '10g', '盒', ?, ?, 20)"),
                 g);
        setCounter(QStringLiteral("goodsprice"), 5);
        // The pick settings live on the test object and outlast a test, so they are reset here;
        // mWanted is rewritten by each pickGoods.
        mPickAll = false;
        mPicks = 0;
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // From the menu: 1001 repriced to 12 / 11 by keyboard, 1002 picked and left; saved, shown
    // and printed.
    void menuKeyboardSaveAndPrint()
    {
        ScriptedPrompt prompts;
        // Two Yes answers are queued for the questions met during save and print.
        prompts.answers << PromptService::Answer::Yes << PromptService::Answer::Yes;
        // The goodsprice.html template is copied from the source tree into the report folder
        // before printing; the PDF checked at the end is read from the print folder.
        QDir().mkpath(AppPaths::folder(QStringLiteral("report")));
        QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../report/goodsprice.html"),
                    QDir(AppPaths::folder(QStringLiteral("report"))).filePath(QStringLiteral("goodsprice.html")));
        Tfmmain main;
        wireMenus();
        QString shownNumber, pane, printed;
        // Opening the window from the menu runs it modally, so all driving happens in this hook:
        // pick lists go to pick(), a dialog holding a Tfmsptj is driven, and any other dialog is
        // rejected.
        Modal::ScopedHook hook([&](QDialog *d) {
            if (qobject_cast<Tfxd *>(d))
                return pick(d);
            auto *w = d->findChild<Tfmsptj *>();
            if (!w)
                return int(QDialog::Rejected);
            // The checks sit in an inner lambda because QCOMPARE and QVERIFY return on failure;
            // returning from it still lets the hook hand back the dialog's result.
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("商品调价"));
                // Of buttons 1, 2 and 8 only 1 is enabled on a fresh window; clicking it gives the
                // sheet TJ0000005, the user in the status pane and a locked date picker.
                QVERIFY(button(*w, 1)->isEnabled() && !button(*w, 2)->isEnabled() && !button(*w, 8)->isEnabled());
                button(*w, 1)->click();
                QCOMPARE(child<QLabel>(*w, "RzLabel4")->text(), QStringLiteral("TJ0000005"));
                QCOMPARE(child<QLabel>(*w, "RzStatusPane1")->text(), QStringLiteral("admin"));
                QVERIFY(!child<QDateEdit>(*w, "RzDateTimePicker1")->isEnabled());
                auto *remark = child<QLineEdit>(*w, "RzEdit1");
                remark->setText(QStringLiteral("冬季调价"));
                // Return in the remark moves the caret to column 1 of row 1.
                QTest::keyClick(remark, Qt::Key_Return);
                auto *grid = child<LineGrid>(*w, "RzStringGrid1");
                QCOMPARE(cell(grid), QPoint(1, 1));
                pickGoods(grid, 1, QStringLiteral("amxl"), 1001);
                QCOMPARE(w->lines()->text(1, OldRetail), QStringLiteral("10"));
                QCOMPARE(w->lines()->text(1, Retail), QStringLiteral("10"));
                // The caret waits in 零售价: typing replaces the picked price.
                typePrice(grid, QStringLiteral("12"));
                // After the second price and Return the caret is on column 1 of row 2.
                typePrice(grid, QStringLiteral("11"));
                QCOMPARE(cell(grid), QPoint(1, 2));
                // 1002 is picked but keeps 5 and 4, so the save must leave its prices alone.
                pickGoods(grid, 2, QStringLiteral("wss"), 1002);
                button(*w, 2)->click();
                QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功.")), qPrintable(prompts.texts().join(u'|')));
                shownNumber = child<QLabel>(*w, "RzLabel4")->text();
                pane = child<QLabel>(*w, "RzStatusPane1")->text();
                QCOMPARE(w->lines()->text(1, GoodsId), QStringLiteral("1001"));
                QCOMPARE(w->lines()->text(1, Member), QStringLiteral("11"));
                QVERIFY(w->lines()->text(2, GoodsId).isEmpty());
                QVERIFY(button(*w, 11)->isEnabled());
                // Button 11 opens the print form when fmdy is set and its RzBitBtn1 is clicked;
                // button 9 is pressed last, after which fmsptj is expected to be null.
                button(*w, 11)->click();
                if (fmdy)
                    fmdy->findChild<QAbstractButton *>(QStringLiteral("RzBitBtn1"))->click();
                button(*w, 9)->click();
            }();
            return d->result();
        });
        // The opener returns only after the hook has driven the whole window.
        Windows::opener(QStringLiteral("mnuC07"))();
        Windows::unwireAll();
        QCOMPARE(shownNumber, QStringLiteral("TJ0000005"));
        QCOMPARE(pane, QStringLiteral("admin"));
        // Exactly two pick lists opened, one for each goods.
        QCOMPARE(mPicks, 2);
        QCOMPARE(prices(1001), QStringLiteral("12/11"));
        QCOMPARE(prices(1002), QStringLiteral("5/4"));
        QVERIFY(fmsptj.isNull());
        // Exactly one PDF may be in the print folder; it must hold the heading 药品调价单, the remark
        // and 1001's name but not 1002's.
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        const QString text = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(pdfs.first()));
        QVERIFY2(text.contains(QStringLiteral("药品调价单")) && text.contains(QStringLiteral("阿莫西林胶囊"))
                     && !text.contains(QStringLiteral("维生素C片")) && text.contains(QStringLiteral("冬季调价")),
                 qPrintable(text));
    }

    // "全选" below row 1 grows the grid to hold every goods; a bad price stops the save at its
    // cell and writes nothing.
    void selectAllFromRowThreeAndBadPrice()
    {
        ScriptedPrompt prompts;
        // Twenty goods, 2000 to 2019, share the short code 'qt' with retail 3 and member 2, so the
        // 'qt' list offers them all.
        for (int i = 0; i < 20; ++i)
            exec(QStringLiteral("INSERT INTO goods (F_spid, bz, F_goodsname, F_simplename, f_saleprice2, F_hyj) "
                                "VALUES (?, 3, ?, 'qt', 3, 2)"),
                 {2000 + i, QStringLiteral("其他%1").arg(i)});
        Modal::ScopedHook hook([&](QDialog *d) { return pick(d); });
        Tfmsptj w;
        button(w, 1)->click();
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        pickGoods(grid, 1, QStringLiteral("amxl"), 1001);
        pickGoods(grid, 2, QStringLiteral("wss"), 1002);
        // With 全选 ticked the third lookup fills from row 3 on with every 'qt' goods: 2 picked rows
        // plus 20 gives 22 line rows, id 2000 at row 3 and 2019 at row 22.
        mPickAll = true;
        pickGoods(grid, 3, QStringLiteral("qt"), 0);
        QCOMPARE(w.lines()->lineRows(), 22);
        QCOMPARE(w.lines()->text(3, GoodsId), QStringLiteral("2000"));
        QCOMPARE(w.lines()->text(22, GoodsId), QStringLiteral("2019"));
        QCOMPARE(cell(grid), QPoint(9, 1));

        // '5-' is put straight into the model, past the key filter, to make a bad price; row 1
        // gets a valid 12 so the refused save can be seen not to write it.
        w.lines()->setText(22, Retail, QStringLiteral("5-"));
        w.lines()->setText(1, Retail, QStringLiteral("12"));
        button(w, 2)->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("22行价格错误"));
        // The refused save leaves the caret on row 22's retail cell, the session still New and
        // 1001 at 10/9.
        QCOMPARE(cell(grid), QPoint(Retail, 22));
        QCOMPARE(w.session().state(), DocumentSession::State::New);
        QCOMPARE(prices(1001), QStringLiteral("10/9"));

        // After row 22 is fixed, one Yes lets the save through; 1001 becomes 12/9 because only its
        // retail was changed, and 2019 becomes 4/2.
        w.lines()->setText(22, Retail, QStringLiteral("4"));
        prompts.answers << PromptService::Answer::Yes;
        button(w, 2)->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM goodspricem")).toInt(), 2);
        QCOMPARE(prices(1001), QStringLiteral("12/9"));
        QCOMPARE(prices(2019), QStringLiteral("4/2"));
    }

    // Keys in the price columns: digits, one ".", one "-"; the read-only columns take nothing.
    void priceKeys()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook([&](QDialog *d) { return pick(d); });
        Tfmsptj w;
        button(w, 1)->click();
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        pickGoods(grid, 1, QString(), 1001);
        // Of '1a2.5.0' the 'a' and the second '.' are dropped, which leaves '12.50'.
        QTest::keyClicks(grid, QStringLiteral("1a2.5.0"));
        QCOMPARE(w.lines()->text(1, Retail), QStringLiteral("12.50"));
        grid->setCell(1, OldRetail);
        // OldRetail is read-only, so the '7' is ignored and the picked 10 stays.
        QTest::keyClicks(grid, QStringLiteral("7"));
        QCOMPARE(w.lines()->text(1, OldRetail), QStringLiteral("10"));
        // Row 2 takes no goods lookup while row 1 has no name; answering No saves nothing.
        prompts.answers << PromptService::Answer::No;
        // Answering No to the save question leaves 1001 at 10/9 and goodsprices empty.
        button(w, 2)->click();
        QCOMPARE(prices(1001), QStringLiteral("10/9"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM goodsprices")).toInt(), 0);
    }
};

#include "psptj_test.moc"

PHARMA_TEST(PriceAdjustmentWindowTest, BothEngines)
