#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/transfer.h"
#include "platform/prompt.h"
#include "stock/core/transfersheet.h"
#include "stock/pdb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace docfixture;
using namespace Transfer;

// The transfer window driven by keyboard and toolbar.
class TransferWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    qint64 mGoods = 0;

    template <class T>
    static T *child(Tfmdb &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    static void click(Tfmdb &w, int n) { child<QAbstractButton>(w, qPrintable(QStringLiteral("RzToolButton%1").arg(n)))->click(); }
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

    // Shown and active, 新增 with the out location chosen by keyboard: the in location box,
    // which has the focus (null when it has not).
    QComboBox *newSheetFrom(Tfmdb &w, const QString &out)
    {
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return nullptr;
        click(w, 1);
        auto *outBox = child<QComboBox>(w, "ComboBox2");
        auto *in = child<QComboBox>(w, "ComboBox3");
        choose(outBox, out);
        QTest::keyClick(outBox, Qt::Key_Return);
        return in->hasFocus() ? in : nullptr;
    }

    // 新增, 库房 to 前台, and row 100 typed by its goods' short code.
    void typeSheet(Tfmdb &w, const QString &qty)
    {
        click(w, 1);
        choose(child<QComboBox>(w, "ComboBox2"), QStringLiteral("库房"));
        choose(child<QComboBox>(w, "ComboBox3"), QStringLiteral("前台"));
        QTest::keyClick(child<QComboBox>(w, "ComboBox3"), Qt::Key_Return);
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        QVERIFY(grid->hasFocus());
        grid->setCell(1, 1);
        QTest::keyClicks(grid, QStringLiteral("amxl"));
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClicks(grid, qty);
        QTest::keyClick(grid, Qt::Key_Return);
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_loctype, F_flag) VALUES ('前台', '前台', 0), ('库房', '合格品库', 1)"));
        mGoods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 2.5, 10);
        exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, F_enddate,"
                            " F_jrdate, F_proofno) VALUES (100, ?, '库房', 10, 2.5, 25, 'B2026', '2028-03-31', '2026-01-05', 'JH1')"),
             {mGoods});
        Session::current().user = QStringLiteral("admin");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // A line capped at its batch, saved, changed on screen, and audited: the stored quantity moves.
    void enterSaveAndAudit()
    {
        ScriptedPrompt prompts;
        Tfmdb w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        typeSheet(w, QStringLiteral("12"));
        DocumentLines *lines = w.lines();
        QVERIFY2(lines->text(1, StockId) == QStringLiteral("100"), qPrintable(prompts.texts().join(u'|') + lines->text(1, 1)));
        QCOMPARE(lines->text(1, Expiry), QStringLiteral("2028-03-31"));
        QCOMPARE(child<QLabel>(w, "RzStatusPane2")->text(), QStringLiteral("10"));
        QVERIFY(prompts.texts().contains(TransferSheet::MoreThanStock));
        QCOMPARE(lines->text(1, Qty), QStringLiteral("10"));
        QCOMPARE(lines->text(1, Amount), DocumentLines::fenText(2500));
        auto *grid = child<LineGrid>(w, "RzStringGrid1");
        QCOMPARE(grid->currentIndex().row() + 1, 1);
        QCOMPARE(grid->currentIndex().column(), int(Qty));
        // Selecting another line is refused the same way.
        lines->setText(1, Qty, QStringLiteral("11"));
        prompts.clear();
        grid->setCell(3, 2);
        QCOMPARE(prompts.texts(), QStringList{TransferSheet::MoreThanStock});
        QCOMPARE(lines->text(1, Qty), QStringLiteral("10"));
        QCOMPARE(grid->currentIndex().row() + 1, 1);
        // The out location is the lines' location now.
        QVERIFY(!child<QComboBox>(w, "ComboBox2")->isEnabled());
        // Typing over the goods id forgets the stock row until a lookup fills the line again.
        grid->setCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(lines->text(1, StockId), QString());
        QCOMPARE(lines->text(1, Name), QString());
        QTest::keyClicks(grid, QStringLiteral("amxl"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(lines->text(1, StockId), QStringLiteral("100"));
        lines->setText(1, Qty, QStringLiteral("4"));
        lines->recomputeAmount(1);

        click(w, 2);
        QVERIFY2(prompts.texts().contains(QStringLiteral("保存成功！！")), qPrintable(prompts.texts().join(u'|')));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storemovm WHERE F_qty = 4 AND f_kcid = 100")), 1);
        QCOMPARE(child<QComboBox>(w, "ComboBox3")->currentText(), QStringLiteral("前台"));

        // What the screen shows after the save is not what the audit moves.
        lines->setText(1, Qty, QStringLiteral("9"));
        prompts.clear();
        for (auto a : {PromptService::Answer::Yes, PromptService::Answer::Ok, PromptService::Answer::No})
            prompts.answers.enqueue(a);
        click(w, 4);
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("确认要审核调拨单吗?"), QStringLiteral("保存成功！！"),
                                               QStringLiteral("要打印吗?")}));
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = 100")).toDouble(), 6.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_storeloc = '前台'")).toDouble(), 4.0);
        // The last sheet audited: only 新增 is left.
        QVERIFY(child<QAbstractButton>(w, "RzToolButton1")->isEnabled());
        QVERIFY(!child<QAbstractButton>(w, "RzToolButton4")->isEnabled());
        QCOMPARE(lines->text(1, GoodsId), QString());
    }

    // The in location is checked on leaving its box and at the save.
    void locationMessages()
    {
        ScriptedPrompt prompts;
        Tfmdb w;
        QComboBox *in = newSheetFrom(w, QStringLiteral("库房"));
        QVERIFY(in);
        QTest::keyClick(in, Qt::Key_Return); // empty in location
        QCOMPARE(prompts.lastText(), TransferSheet::NoInLocation);
        choose(in, QStringLiteral("库房"));
        QTest::keyClick(in, Qt::Key_Return);
        QCOMPARE(prompts.lastText(), TransferSheet::SameLocation);
        prompts.clear();
        click(w, 2);
        QCOMPARE(prompts.texts(), QStringList{TransferSheet::SameLocation});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storemovs")), 0);
    }

    // 调入货位 opens with one click on its arrow and takes the location clicked in its list:
    // an empty location is said on leaving the box or at 保存, not while its list opens.
    void inLocationChosenByMouse()
    {
        ScriptedPrompt prompts;
        Tfmdb w;
        QComboBox *in = newSheetFrom(w, QStringLiteral("库房"));
        QVERIFY(in);
        drive::clickArrow(in);
        QVERIFY(in->view()->isVisible());
        QVERIFY(drive::clickItem(in, QStringLiteral("前台")));
        QTRY_COMPARE(in->currentText(), QStringLiteral("前台"));
        QVERIFY(!in->view()->isVisible());
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));
    }

    // A sheet audited by another workstation meanwhile is not audited again.
    void auditedElsewhere()
    {
        ScriptedPrompt prompts;
        Tfmdb w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        typeSheet(w, QStringLiteral("3"));
        click(w, 2);
        exec(QStringLiteral("UPDATE storemovs SET f_checkflag = 1"));
        prompts.clear();
        click(w, 4);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("此单据已审核,请退出刷新")});
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM singprof WHERE F_id = 100")).toDouble(), 10.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM storeacnt")), 0);
    }

private:
    static int count(const QString &sql) { return scalar(sql).toInt(); }
};

#include "pdb_test.moc"

PHARMA_TEST(TransferWindowTest, BothEngines)
