/*
 * Drives the Tfmspcl split window with keys and clicks against a fresh test database that holds a
 * boxed goods with one batch row and a loose goods. A test shows the window and looks up the
 * source goods through the edit that fills the batch grid. It then picks the grid's first row,
 * looks up the target goods, sets the rate and saves. ScriptedPrompt records each message, so the
 * tests compare the exact prompts and then read the goods, storeacnt and singprof tables to see
 * what was written or left alone.
 */
#include "docfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "platform/prompt.h"
#include "stock/core/packsplit.h"
#include "stock/pspcl.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace docfixture;

// The split window driven by keyboard.
class PackSplitWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Goods ids returned by addGoods in init, used both as lookup text and in SQL checks; each
    // init replaces them because every test builds a new TestDatabase.
    qint64 mBox = 0, mTablet = 0;

    template <class T>
    static T *child(Tfmspcl &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // An Enter that looks goods up reads the batches with a 查询, whose progress may show.
    static void enter(QWidget *w, const QString &text = QString())
    {
        // Only a line edit gets the text; buttons and spin boxes receive the Return with whatever
        // they already hold.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        QTest::keyClick(w, Qt::Key_Return);
        // QVERIFY inside a helper only returns from the helper, so a failure here is recorded but
        // the calling test carries on.
        QVERIFY(drive::activeAgain(w->window()));
    }
    static void pickFirstRow(Tfmspcl &w)
    {
        auto *grid = child<QTableView>(w, "RzDBGrid1");
        // The cell is made current first so visualRect has a valid index; the click is then sent
        // to that cell's centre through the viewport, where a view takes mouse events.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        REQUIRE_DB(*mDb);
        mBox = addGoods(QStringLiteral("阿莫西林胶囊(盒)"), QStringLiteral("amxlh"), 10, 10);
        mTablet = addGoods(QStringLiteral("阿莫西林胶囊(粒)"), QStringLiteral("amxll"), 1, 0);
        // This one singprof row, 10 at 10 each for 100, is the only batch the box has, so the
        // lookup lists one row and 10 is the most packs it can give.
        exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty, F_price, F_money, F_goodsproofno, F_enddate, F_proofno)"
                            " VALUES (?, '前台', 10, 10, 100, 'B7', '2028-01-31', 'JH9')"),
             {mBox});
        Session::current().user = QStringLiteral("admin");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    void splitOnePack()
    {
        ScriptedPrompt prompts;
        Tfmspcl w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // No source and no row yet: that is said before the packs are compared with a row.
        child<QSpinBox>(w, "RzNumericEdit2")->setValue(11);
        w.saveClick();
        QCOMPARE(prompts.texts(), QStringList{PackSplit::NoSource});
        child<QSpinBox>(w, "RzNumericEdit2")->setValue(1);
        // Looking up the short code fills the name edit and lists the box's single batch.
        enter(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("amxlh"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit3")->text(), QStringLiteral("阿莫西林胶囊(盒)"));
        auto *grid = child<QTableView>(w, "RzDBGrid1");
        QCOMPARE(grid->model()->rowCount(), 1);

        pickFirstRow(w);
        auto *splitButton = child<QPushButton>(w, "RzButton1");
        QVERIFY(splitButton->isEnabled());
        splitButton->setFocus();
        // Return on the split button moves focus to the target goods edit instead of saving.
        enter(splitButton);
        QVERIFY(child<QLineEdit>(w, "RzEdit4")->hasFocus());
        enter(child<QLineEdit>(w, "RzEdit4"), QStringLiteral("amxll"));
        QCOMPARE(child<QLineEdit>(w, "RzEdit5")->text(), QStringLiteral("阿莫西林胶囊(粒)"));
        QCOMPARE(child<QLabel>(w, "RzLabel7")->text(), QStringLiteral("盒"));
        auto *rate = child<QDoubleSpinBox>(w, "RzNumericEdit1");
        QVERIFY(rate->hasFocus());
        enter(rate); // 0: nothing happens
        QVERIFY(!child<QPushButton>(w, "RzButton2")->isEnabled());
        // With rate 3, one pack gives 3 loose units, and the box price 10 spread over them shows
        // as 10/3, 3.33333333333333.
        rate->setValue(3);
        enter(rate);
        QCOMPARE(child<QLineEdit>(w, "RzEdit7")->text(), QStringLiteral("3.33333333333333"));
        auto *save = child<QPushButton>(w, "RzButton2");
        QVERIFY(save->hasFocus());
        prompts.clear();
        enter(save);
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("确认要进行此拆零吗?"), QStringLiteral("保存成功！！")}));
        // One pack at rate 3 puts 3 on the loose goods, and both storeacnt entries, '拆零' and
        // '主拆零', carry the box's money of 10.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM goods WHERE F_spid = ?"), {mTablet}).toDouble(), 3.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storeacnt WHERE F_iostyle = '拆零'")).toDouble(), 10.0);
        QCOMPARE(scalar(QStringLiteral("SELECT F_money FROM storeacnt WHERE F_iostyle = '主拆零'")).toDouble(), 10.0);
        // Reset for the next split.
        QCOMPARE(child<QLineEdit>(w, "RzEdit2")->text(), QString());
        QVERIFY(!save->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 0);

        // A typed id is not a looked-up one, even with the old rows still shown.
        enter(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("amxlh"));
        pickFirstRow(w);
        // Typing '9' after the looked-up code makes the edit read 'amxlh9'; the row picked for
        // 'amxlh' is still shown, yet saving answers NoSource.
        QTest::keyClicks(child<QLineEdit>(w, "RzEdit2"), QStringLiteral("9"));
        prompts.clear();
        w.saveClick();
        QCOMPARE(prompts.texts(), QStringList{PackSplit::NoSource});
    }

    // Packs typed beyond the row's quantity, or a typed 0 (it stays 0 after the box is left),
    // are refused at 保存 before any question; nothing is written.
    void packsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // 11 is one more than the batch's 10; 0 is within the batch but refused as no packs.
        QTest::newRow("more than the row") << "11" << PackSplit::MoreThanBatch;
        QTest::newRow("zero") << "0" << PackSplit::NoPacks;
    }
    void packsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedPrompt prompts;
        Tfmspcl w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Here both goods are looked up by their id as text instead of by short code.
        enter(child<QLineEdit>(w, "RzEdit2"), QString::number(mBox));
        pickFirstRow(w);
        enter(child<QLineEdit>(w, "RzEdit4"), QString::number(mTablet));
        child<QCheckBox>(w, "RzCheckBox1")->setChecked(true);
        auto *packs = child<QSpinBox>(w, "RzNumericEdit2");
        QVERIFY(packs->hasFocus());
        // selectAll lets the typed digits replace the spin box value instead of being added to it.
        packs->selectAll();
        QTest::keyClicks(packs, typed);
        // Focus leaves the packs box before the text is compared, so the check sees what stays
        // after the box is left.
        child<QDoubleSpinBox>(w, "RzNumericEdit1")->setFocus(); // leaves the packs box
        QCOMPARE(packs->text(), typed);
        // A rate of 10 is set and entered so that the save is refused only because of the packs.
        child<QDoubleSpinBox>(w, "RzNumericEdit1")->setValue(10);
        enter(child<QDoubleSpinBox>(w, "RzNumericEdit1"));
        w.saveClick();
        QCOMPARE(prompts.texts(), QStringList{message});
        // Zero storeacnt rows and the single singprof row from init show nothing was written.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM storeacnt")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM singprof")).toInt(), 1);
    }
};

#include "pspcl_test.moc"

PHARMA_TEST(PackSplitWindowTest, BothEngines)
