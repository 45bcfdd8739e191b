/*
 * Drives the prescription window Tfmcf through its widgets against a fresh test database, checking
 * what each action writes to the cfm line table and the cfs head table, which prompts it raises
 * and where focus goes. Each slot creates its own TestDatabase, fills it through makeShop, and
 * builds a Tfmmain before the window. Prompts are collected by ScriptedPrompt, whose texts() the
 * slots compare. Modal dialogs the window opens are answered by the Modal::ScopedHook callback in
 * scope, which returns the dialog's result code. PHARMA_TEST registers the class to run on both
 * database engines.
 */
#include "app/core/session.h"
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/dataset.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "stock/ppdd.h"
#include "wiring/menuwiring.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/pcfgl.h"
#include "retail/pxdzy.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableView>
#include <QSqlQuery>
#include <QTest>

using namespace shop;

namespace {

// Returns the first column of the first row as an int, or -1 when the query fails or returns no
// row, so a broken query can never pass for an expected count of 0.
int countOf(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Sets the text and then presses Return on the same edit, because the lookups these slots exercise
// are started by Return.
void enter(QWidget *w, const char *name, const QString &text)
{
    auto *edit = drive::field<QLineEdit>(w, name);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Holds the ids of the three goods makeShop creates; they are valid only in the database of the
// slot that called makeShop, since each slot builds a new TestDatabase first.
class PrescriptionWindowTest : public QObject
{
    Q_OBJECT

    qint64 mA = 0, mB = 0, mC = 0;

    // Builds one front location and goods A, B and C with 50 in stock each, and a single pwjj row
    // naming A first and B second. The mnemonics are chosen so that the prefix gs matches B (gsui)
    // and C (gsong) but not A (gcao).
    void makeShop()
    {
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        mA = addGoods({QStringLiteral("甘草"), QStringLiteral("gcao"), QStringLiteral("7001"), 1, 1});
        mB = addGoods({QStringLiteral("甘遂"), QStringLiteral("gsui"), QStringLiteral("7002"), 2, 2});
        mC = addGoods({QStringLiteral("甘松"), QStringLiteral("gsong"), QStringLiteral("7003"), 3, 3});
        for (const qint64 g : {mA, mB, mC})
            addStock(g, QStringLiteral("前台"), 50, QStringLiteral("2027-01-01"));
        // Listed under A only: the prescription must refuse the pair whichever comes first.
        exec(QStringLiteral("INSERT INTO pwjj (f_yspid, f_ctspid, f_whyremark) VALUES (?, ?, '十八反')"), {mA, mB});
        // Every slot works as admin; the save in deleteSaveAndTransfer is checked for this name in
        // F_hjr.
        Session::current().user = QStringLiteral("admin");
    }

    // Types the goods code and Return, then types the quantity only when the code is still in
    // RzEdit7 and RzStatusPane1 has been filled, that is, the goods was found and taken; after a
    // refused pair or an unknown code no quantity is entered.
    void addLine(Tfmcf &w, const QString &code, const QString &qty = QStringLiteral("2"))
    {
        enter(&w, "RzEdit7", code);
        if (drive::text(&w, "RzEdit7") == code && !drive::text(&w, "RzStatusPane1").isEmpty())
            enter(&w, "RzEdit8", qty);
    }

private Q_SLOTS:
    void linesAreKeptAsEnteredAndPairsRefusedBothWays()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        Tfmcf w;
        w.show();
        // RzBitBtn3 starts a new prescription; in the empty database the first number given is
        // CF0000001.
        drive::press(&w, "RzBitBtn3");
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("CF0000001"));
        // A quantity of nothing or less is no line: the format message, nothing written.
        for (const QString &none : {QStringLiteral("0"), QStringLiteral("-1")}) {
            addLine(w, QString::number(mA), none);
            // Each refused quantity raises exactly one prompt; clearing afterwards lets the second
            // value be checked on its own.
            QCOMPARE(prompts.texts(), QStringList{"输入格式错误"});
            prompts.clear();
        }
        // Neither 0 nor -1 left a row in cfm.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM cfm")), 0);
        addLine(w, QString::number(mA));
        // An accepted line is written to cfm at once, under the current number and with the typed
        // quantity, while cfs stays empty until the save button is pressed.
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM cfm WHERE F_cfbh = 'CF0000001' AND F_qty = 2")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM cfs")), 0);
        addLine(w, QString::number(mB)); // listed against A
        QCOMPARE(prompts.texts(), QStringList{"有禁忌药品"});
        // A again, with 1, is accepted even though A has a pwjj entry, so the grid holds A twice
        // and B not at all.
        addLine(w, QString::number(mA), QStringLiteral("1")); // the same goods again is no pair
        QCOMPARE(w.lines()->rowCount(), 2);

        // The other way round: B first, then A.
        prompts.clear();
        // A second new prescription takes B first; A must then be refused although the pwjj row
        // names A, not B, as its first goods.
        drive::press(&w, "RzBitBtn3");
        addLine(w, QString::number(mB));
        addLine(w, QString::number(mA));
        QCOMPARE(prompts.texts(), QStringList{"有禁忌药品"});

        // Through the pick list: "gs" finds B and C; A is refused, C is taken.
        prompts.clear();
        drive::press(&w, "RzBitBtn3");
        // A is on the prescription before the pick list opens, so choosing B from it must be
        // refused.
        addLine(w, QString::number(mA));
        QStringList picked;
        // Answers only the Tfxd pick dialog: it chooses B and confirms, then C and confirms,
        // recording after each confirm the dialog's PickMode and what RzEdit7 then holds. After
        // B's refusal RzEdit7 still shows gs; after C is taken it shows C's id. Any other dialog
        // is rejected.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            for (const qint64 g : {mB, mC}) {
                drive::chooseRow(*xd, QString::number(g));
                xd->RzBitBtn1Click();
                picked << xd->PickMode + u':' + drive::text(&w, "RzEdit7");
            }
            // The dialog's own result after the second confirm becomes the answer of the modal
            // call.
            return drive::resultOf(xd);
        });
        enter(&w, "RzEdit7", QStringLiteral("gs"));
        QCOMPARE(prompts.texts(), QStringList{"有禁忌药品"});
        QCOMPARE(picked, (QStringList{QStringLiteral("cfgl:gs"), QStringLiteral("cfgl:%1").arg(mC)}));
    }

    // Goods with any stock but none are offered: a negative total too, an empty one never.
    void goodsWithStockOtherThanZero()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        // Only the totals in goods are changed; the stock rows from makeShop stay as they were.
        exec(QStringLiteral("UPDATE goods SET F_qty = -2 WHERE F_spid = ?"), {mA});
        exec(QStringLiteral("UPDATE goods SET F_qty = 0 WHERE F_spid = ?"), {mC});
        ScriptedPrompt prompts;
        Tfmmain main;
        Tfmcf w;
        w.show();
        drive::press(&w, "RzBitBtn3");
        enter(&w, "RzEdit7", QString::number(mA));
        QVERIFY(prompts.texts().isEmpty());
        // A with a negative total is taken without a prompt, and its total shows with two
        // decimals.
        QCOMPARE(drive::text(&w, "RzStatusPane2"), QStringLiteral("-2.00"));
        enter(&w, "RzEdit7", QString::number(mC));
        // C, with a total of exactly 0, gets the not-found message instead.
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
    }

    void deleteSaveAndTransfer()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        Tfmcf w;
        w.show();
        drive::press(&w, "RzBitBtn3");
        // C twice with A between, so the delete can be seen to take both C lines and leave A.
        addLine(w, QString::number(mC));
        addLine(w, QString::number(mA));
        addLine(w, QString::number(mC), QStringLiteral("1"));
        QCOMPARE(w.lines()->rowCount(), 3);

        // 删除 takes every line of the goods.
        auto *grid = drive::field<QTableView>(&w, "QLDBGrid1");
        grid->selectRow(0);
        // N1, the grid's action, asks once and then removes both C rows from the grid and from
        // cfm, leaving one of each.
        grid->findChild<QAction *>(QStringLiteral("N1"))->trigger();
        QCOMPARE(prompts.texts(), QStringList{"确认要删除此商品吗?"});
        QCOMPARE(w.lines()->rowCount(), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM cfm")), 1);

        // RzBitBtn1 saves: it writes the cfs head with the current user and disables itself.
        drive::press(&w, "RzBitBtn1");
        QVERIFY(!drive::field<QPushButton>(&w, "RzBitBtn1")->isEnabled());
        QCOMPARE(countOf(QStringLiteral("SELECT count(*) FROM cfs WHERE F_cfbh = 'CF0000001' AND F_hjr = 'admin'")), 1);

        QStringList shown;
        // Records the object name of any dialog opened and rejects it, so the transfer dialog can
        // be seen opening or not.
        Modal::ScopedHook hook([&](QDialog *d) {
            shown << d->objectName();
            return int(QDialog::Rejected);
        });
        // A goods whose whole stock is below one dose stops the hand-over before the dialog.
        exec(QStringLiteral("UPDATE goods SET F_qty = 1 WHERE F_spid = ?"), {mA});
        prompts.clear();
        drive::press(&w, "RzBitBtn2");
        QCOMPARE(prompts.texts(), (QStringList{QString::number(mA) + QStringLiteral("库存数量不足"),
                                               QStringLiteral("有库存不足的商品，不能转入零售单")}));
        QCOMPARE(shown, QStringList{});
        // With the stock restored, the same button opens the fmcx dialog.
        exec(QStringLiteral("UPDATE goods SET F_qty = 50 WHERE F_spid = ?"), {mA});
        drive::press(&w, "RzBitBtn2");
        QCOMPARE(shown, QStringList{"fmcx"});
    }

    void importByNumberMnemonicAndPickDialog()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        // Three heads; the mnemonics kesou and kesou2 both begin with kesou, so that text matches
        // two prescriptions while ganmao matches one.
        exec(QStringLiteral("INSERT INTO cfs (F_cfbh, F_date, F_zjf, F_hzxm) VALUES ('CF0000007', '2026-12-01', 'ganmao', '甲'), "
                            "('CF0000008', '2026-12-02', 'kesou', '乙'), ('CF0000009', '2026-12-03', 'kesou2', '丙')"));
        // Only CF0000009 has a line, so the line count the pick dialog shows identifies which head
        // is selected.
        exec(QStringLiteral("INSERT INTO cfm (F_cfbh, F_spid, F_qty) VALUES ('CF0000009', ?, 3)"), {mC});
        Tfmcf w;
        w.show();
        // An exact number loads that head, filling the patient field RzEdit5.
        enter(&w, "Edit1", QStringLiteral("CF0000007"));
        QCOMPARE(drive::text(&w, "RzEdit5"), QStringLiteral("甲"));
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("RzEdit1")); // a hit moves on
        // A mnemonic with a single match loads its head without any dialog, and the goods field
        // becomes editable.
        enter(&w, "Edit1", QStringLiteral("ganmao"));
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("CF0000007"));
        QVERIFY(!drive::field<QLineEdit>(&w, "RzEdit7")->isReadOnly());

        QStringList listed;
        int linesShown = -1;
        // Answers only the Tfmxdzy dialog: records every listed number, selects the second head,
        // records how many lines the dialog shows for it, and confirms with Return on the head
        // grid.
        Modal::ScopedHook hook([&](QDialog *d) {
            auto *pick = qobject_cast<Tfmxdzy *>(d);
            if (!pick)
                return int(QDialog::Rejected);
            for (int r = 0; r < pick->heads()->rowCount(); ++r)
                listed << pick->heads()->value(r, QStringLiteral("F_cfbh")).toString();
            auto *heads = drive::field<QTableView>(pick, "RzDBGrid1");
            heads->selectRow(1);
            linesShown = pick->lines()->rowCount();
            QTest::keyClick(heads, Qt::Key_Return);
            return drive::resultOf(pick);
        });
        enter(&w, "Edit1", QStringLiteral("kesou"));
        QCOMPARE(listed, (QStringList{"CF0000008", "CF0000009"}));
        QCOMPARE(linesShown, 1);
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("CF0000009"));
        QCOMPARE(w.lines()->rowCount(), 1);
        // After an import with lines, the transfer button is enabled.
        QVERIFY(drive::field<QPushButton>(&w, "RzBitBtn2")->isEnabled());

        // The mnemonic is matched without regard to letter case, on either engine.
        exec(QStringLiteral("INSERT INTO cfs (F_cfbh, F_date, F_zjf, F_hzxm) VALUES ('CF0000010', '2026-12-04', 'TSD', '丁')"));
        // Lower-case tsd finds the head stored as TSD.
        enter(&w, "Edit1", QStringLiteral("tsd"));
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("CF0000010"));
        // Reselects CF0000009 so the failed search below can be shown to leave it in place.
        enter(&w, "Edit1", QStringLiteral("CF0000009"));

        // Nothing found: the message, and the prescription chosen last stays.
        enter(&w, "Edit1", QStringLiteral("nosuch"));
        QCOMPARE(prompts.texts(), QStringList{"没有符合条件的单据"});
        QCOMPARE(drive::text(&w, "RzEdit1"), QStringLiteral("CF0000009"));
        // Focus stays on Edit1 after a miss, unlike the move to RzEdit1 after a hit.
        QCOMPARE(w.focusWidget()->objectName(), QStringLiteral("Edit1"));
    }

    // Enter moves on from every control; where the field acts on Enter, its step decides.
    void enterMovesTheFocus_data()
    {
        // started presses RzBitBtn3 first; goods is a code entered in RzEdit7 beforehand; from is
        // the widget given focus; text is put into it when it is an editable line edit; to is the
        // expected focus after Return.
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("to");
        const QString none;
        QTest::newRow("处方号") << true << none << "RzEdit1" << none << "RzDateTimePicker1";
        QTest::newRow("处方日期") << true << none << "RzDateTimePicker1" << none << "RzEdit2";
        QTest::newRow("助记符 to the goods") << true << none << "RzEdit2" << none << "RzEdit7";
        QTest::newRow("处方来源") << true << none << "RzEdit3" << none << "RzEdit4";
        QTest::newRow("医师") << true << none << "RzEdit4" << none << "RzEdit5";
        QTest::newRow("患者姓名") << true << none << "RzEdit5" << none << "RzComboBox1";
        QTest::newRow("患者性别") << true << none << "RzComboBox1" << none << "RzNumericEdit1";
        QTest::newRow("年龄") << true << none << "RzNumericEdit1" << none << "RzEdit6";
        QTest::newRow("住址") << true << none << "RzEdit6" << none << "RzEdit7";
        QTest::newRow("goods found") << true << none << "RzEdit7" << "gcao" << "RzEdit8";
        QTest::newRow("goods not found stays") << true << none << "RzEdit7" << "nosuch" << "RzEdit7";
        // Unlike the not-found row, with no prescription started an empty RzEdit7 does not hold
        // the focus.
        QTest::newRow("goods before a prescription") << false << none << "RzEdit7" << none << "RzEdit8";
        QTest::newRow("quantity taken") << true << "gcao" << "RzEdit8" << "2" << "RzEdit7";
        QTest::newRow("quantity missing stays") << true << "gcao" << "RzEdit8" << "" << "RzEdit8";
        QTest::newRow("grid") << true << none << "QLDBGrid1" << none << "RzBitBtn1";
        QTest::newRow("grid, disabled buttons skipped") << false << none << "QLDBGrid1" << none << "RzBitBtn3";
    }

    void enterMovesTheFocus()
    {
        QFETCH(bool, started);
        QFETCH(QString, goods);
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(QString, to);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        Tfmcf w;
        w.show();
        if (started)
            drive::press(&w, "RzBitBtn3");
        // The quantity rows enter gcao first so RzEdit8 acts on a found goods.
        if (!goods.isEmpty())
            enter(&w, "RzEdit7", goods);
        auto *field = drive::field<QWidget>(&w, from.toLatin1().constData());
        // Read-only edits and widgets that are not line edits keep what they hold.
        if (auto *edit = qobject_cast<QLineEdit *>(field); edit && !edit->isReadOnly())
            edit->setText(text);
        field->setFocus();
        // Checks that focus really landed on the starting widget, so the final comparison measures
        // the move made by this one Return.
        QCOMPARE(w.focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(w.focusWidget());
        QCOMPARE(w.focusWidget()->objectName(), to);
    }

    // Closed by its own code or by the frame's close box, the child window slides down first
    // and is gone, frame and all, once the slide is over.
    void closingSlidesOut_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("window") << false;
        QTest::newRow("frame") << true;
    }

    void closingSlidesOut()
    {
        QFETCH(bool, byFrame);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        main.show();
        // w and frame are QPointers, so they turn null when the window and its MDI frame are
        // deleted.
        QPointer<Tfmcf> w = Windows::openSingle<Tfmcf>(fmcf);
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(frame);
        // A normal, moved frame gives a known y from which the downward slide is measured.
        frame->showNormal();
        frame->move(10, 10);
        const int top = frame->y();
        byFrame ? frame->close() : w->close();
        // Closing did not delete the window at once: it created a QPropertyAnimation child, looked
        // up here.
        auto *slide = w->findChild<QPropertyAnimation *>();
        QVERIFY(slide);
        QCOMPARE(slide->duration(), 500);
        // Looked at as the slide moves it: a loaded machine may give the test its next turn only
        // once the slide is over and the window gone.
        bool movedWhileShown = false;
        int slidesAfterSecondClose = -1;
        // Runs on each animation step; the first time the frame is more than 5 pixels below its
        // start while both objects exist, it records whether the window is still visible, closes
        // it again, and counts its animations, which must still be one. Later steps return at
        // once.
        connect(slide, &QVariantAnimation::valueChanged, this, [&] {
            if (movedWhileShown || !frame || !w || frame->y() <= top + 5)
                return;
            movedWhileShown = w->isVisible(); // moving down, still there
            w->close();                        // a second close changes nothing
            slidesAfterSecondClose = int(w->findChildren<QPropertyAnimation *>().size());
        });
        // Waits up to 10 seconds for the window to be deleted after the slide.
        QTRY_VERIFY_WITH_TIMEOUT(!w, 10000);
        QVERIFY(movedWhileShown);
        QCOMPARE(slidesAfterSecondClose, 1);
        QTRY_VERIFY(!frame);
        // The global pointer filled by openSingle is cleared as well.
        QVERIFY(!fmcf);
    }

    void stocktakingFollowsTheMenuItemAtTheClick()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeShop();
        ScriptedPrompt prompts;
        Tfmmain main;
        // Menu wiring ties RzBitBtn4 to the state of mnuC04; unwireAll at the end removes it for
        // the next slot.
        wireMenus();
        auto *item = main.findChild<QAction *>(QStringLiteral("mnuC04"));
        QVERIFY(item);
        // The item is disabled before the window is built, and the window's button is then found
        // disabled.
        item->setEnabled(false);
        Tfmcf w;
        w.show();
        QVERIFY(!drive::field<QPushButton>(&w, "RzBitBtn4")->isEnabled());
        // Calling the click slot directly, past the disabled button, opens nothing while the item
        // is disabled; once it is enabled, the same call opens fmpdd.
        w.RzBitBtn4Click();
        QVERIFY(!fmpdd);
        item->setEnabled(true);
        w.RzBitBtn4Click();
        QVERIFY(fmpdd);
        // The opened stocktaking window is deleted here so it does not outlive this slot.
        delete fmpdd.data();
        Windows::unwireAll();
    }
};

#include "pcfgl_test.moc"
PHARMA_TEST(PrescriptionWindowTest, BothEngines)
