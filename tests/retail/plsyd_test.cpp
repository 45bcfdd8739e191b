/*
 * Drives the reservation window Tfmlsyd through its edits, grid and buttons against a test
 * database and checks what it shows, stores and prints. init() adds goods, stock, members and the
 * slip template and sets the session user; typeReservation() fills the window the same way for the
 * save tests. A Hooks object answers the modal dialogs the window opens: it picks a row in a pick
 * list by 编号 and presses the print dialog's button. ScriptedPrompt records messages and hands back
 * queued answers, so each test can compare what was asked and answer No.
 */
#include "pdftext.h"
#include "shopfixture.h"
#include "sqlsteps.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/services.h"
#include "app/core/session.h"
#include "app/linegrid.h"
#include "app/pdy.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "platform/core/apppaths.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "retail/core/reservation.h"
#include "retail/plsyd.h"
#include "wiring/menuwiring.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace shop;
using namespace Reservation;

namespace {

// Looks up a named child through the window driver shared by the UI tests.
template <class T>
T *child(QWidget &w, const char *name)
{
    return drive::field<T>(&w, name);
}

QString text(QWidget &w, const char *name)
{
    return drive::text(&w, name);
}

bool enabled(QWidget &w, const char *name)
{
    return child<QAbstractButton>(w, name)->isEnabled();
}

// Sets the whole text and then presses Enter, which starts the edit's lookup.
void enter(QWidget &w, const char *edit, const QString &typed)
{
    auto *e = child<QLineEdit>(w, edit);
    e->setText(typed);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// The reservation window driven by keyboard and buttons.
class ReservationWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;
    // Ids of the three goods from init(): 阿莫西林 and 阿莫西林颗粒 both match the text "amx", so a lookup
    // on it opens a pick list.
    qint64 mAmox = 0, mGranules = 0, mBlg = 0;

    // Picks the row whose 编号 is `wanted` in whichever pick list opens; prints on 确定.
    struct Hooks {
        // Collects the PickMode of each pick list opened, in order, so a test can tell which list
        // came up and that none did.
        QStringList modes;
        QString wanted;
        std::function<void(Tfxd &)> beforePick;
        // Declared last, the hook is destroyed first, so the lambda never runs with the fields it
        // reads already gone; any dialog that is neither the print dialog nor a pick list is
        // answered Rejected.
        Modal::ScopedHook hook{[this](QDialog *d) {
            if (auto *printer = qobject_cast<Tfmdy *>(d)) {
                printer->findChild<QAbstractButton *>(QStringLiteral("RzBitBtn1"))->click();
                return int(QDialog::Accepted);
            }
            auto *xd = qobject_cast<Tfxd *>(d);
            if (!xd)
                return int(QDialog::Rejected);
            modes << xd->PickMode;
            // beforePick runs after the wanted row is chosen but before the confirm click, so a
            // test can press confirm once itself and see what the window does first.
            drive::chooseRow(*xd, wanted);
            if (beforePick)
                beforePick(*xd);
            xd->RzBitBtn1Click();
            return d->result();
        }};
    };

    static LineGrid *grid(Tfmlsyd &w) { return child<LineGrid>(w, "RzStringGrid1"); }

    // Moves the grid cursor to the cell and types into the grid, with Enter only when asked, so a
    // lookup runs only on Enter.
    static void typeIn(Tfmlsyd &w, int row, int col, const QString &keys, bool thenEnter)
    {
        grid(w)->setCell(row, col);
        QTest::keyClicks(grid(w), keys);
        if (thenEnter)
            QTest::keyClick(grid(w), Qt::Key_Return);
    }

    // 新单, the member 8001, 2 x 阿莫西林 at the member price 5.5 and 板蓝根 typed down to 5.
    void typeReservation(Tfmlsyd &w)
    {
        // Presses 新单 and types card 8001 with Enter, which finds the member. After the 阿莫西林 lookup
        // the cursor stands in the batch column, and the quantity 2 and the Enters that follow
        // leave it in row 2's goods column. 2 × the member price 5.5 = 11, plus 板蓝根 at 5, gives
        // the 16 the save tests expect.
        drive::press(w, "RzBitBtn3");
        enter(w, "RzEdit1", QStringLiteral("8001"));
        child<QLineEdit>(w, "RzEdit4")->setText(QStringLiteral("下周三"));
        child<QLineEdit>(w, "RzEdit3")->setText(QStringLiteral("电话通知"));
        typeIn(w, 1, GoodsId, QStringLiteral("amxl"), true);
        QTest::keyClicks(grid(w), QStringLiteral("B1"));
        QTest::keyClick(grid(w), Qt::Key_Return);
        QTest::keyClick(grid(w), Qt::Key_Return);
        QTest::keyClicks(grid(w), QStringLiteral("2"));
        QTest::keyClick(grid(w), Qt::Key_Return);
        QTest::keyClick(grid(w), Qt::Key_Return); // Enter in 单价 goes to the next row
        QCOMPARE(grid(w)->row(), 2);
        QCOMPARE(grid(w)->col(), int(GoodsId));
        QTest::keyClicks(grid(w), QStringLiteral("blg"));
        QTest::keyClick(grid(w), Qt::Key_Return);
        typeIn(w, 2, Price, QStringLiteral("5"), false);
    }

    // Reads COUNT(*) of the named table through the shared query helper.
    static int count(const char *table)
    {
        return queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

private slots:
    void init()
    {
        mDb = new TestDatabase;
        // If the database cannot be used, the test stops here before any data is added.
        REQUIRE_DB(*mDb);
        // The save stores this user as the operator, which saveExample reads back as u1.
        Session::current().user = QStringLiteral("u1");
        addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0);
        mAmox = addGoods({QStringLiteral("阿莫西林"), QStringLiteral("amxl"), QStringLiteral("6901"), 6, 5.5});
        mGranules = addGoods({QStringLiteral("阿莫西林颗粒"), QStringLiteral("amxkl"), QStringLiteral("6902"), 9, 8});
        mBlg = addGoods({QStringLiteral("板蓝根"), QStringLiteral("blg"), QStringLiteral("6903"), 8, 7});
        addStock(mAmox, QStringLiteral("前台"), 10, QStringLiteral("2027-01-01"));
        addMember(QStringLiteral("8001"), QStringLiteral("王五"), QStringLiteral("0"), 100);
        addMember(QStringLiteral("8002"), QStringLiteral("王六"), QStringLiteral("0"), 30);
        // The third argument marks a replaced card; memberLookup expects the lookup not to find
        // such a member.
        addMember(QStringLiteral("8003"), QStringLiteral("赵七"), QStringLiteral("1"), 70); // replaced card
        QDir().mkpath(AppPaths::folder(QStringLiteral("report")));
        QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/lsyd.html"),
                    QDir(AppPaths::folder(QStringLiteral("report"))).filePath(QStringLiteral("lsyd.html")));
        // The print folder is emptied so each test can count its own PDFs from zero.
        QDir(AppPaths::folder(QStringLiteral("print"))).removeRecursively();
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
    }

    // The toolbar button opens one window; 新单 takes the number and turns the buttons.
    void openAndNew()
    {
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        // The main window is needed for the toolbar opener and the MDI area the window opens in.
        Tfmmain main;
        wireMenus();
        Windows::opener(QStringLiteral("tbA07"))();
        // Opening twice must give one window, so the second call reuses the open one.
        Windows::opener(QStringLiteral("tbA07"))();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(fmlsyd);
        Tfmlsyd &w = *fmlsyd;
        QCOMPARE(w.windowTitle(), QStringLiteral("零售预订"));
        QVERIFY(enabled(w, "RzBitBtn3") && !enabled(w, "RzBitBtn1"));
        QCOMPARE(text(w, "RzLabel4"), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0"));
        // A new window has 16 line rows, and the row-number column is hidden.
        QCOMPARE(w.lines()->lineRows(), 16);
        QVERIFY(grid(w)->isColumnHidden(LineNo));
        drive::press(w, "RzBitBtn3");
        // 新单 takes the first reservation number, turns 新单 off and 保存 on.
        QCOMPARE(text(w, "RzLabel4"), QStringLiteral("yls0000001"));
        QCOMPARE(text(w, "RzStatusPane1"), ServerDateText());
        QVERIFY(!enabled(w, "RzBitBtn3") && enabled(w, "RzBitBtn1"));
        w.close();
        // fmlsyd is cleared only once the closed window is gone, which may happen after close()
        // returns, hence the QTRY.
        QTRY_VERIFY(!fmlsyd);
        // The menus wired for this test are undone so the next test starts unwired.
        Windows::unwireAll();
    }

    // The buttons' letters work from an edit, Alt+S too, which the main window's toolbar also
    // carries (商品信息&S).
    void buttonLetters()
    {
        ScriptedPrompt prompts;
        Session::current().user = QStringLiteral("admin");
        Tfmmain main;
        wireMenus();
        QVERIFY(drive::showActive(&main));
        Windows::opener(QStringLiteral("tbA07"))();
        Tfmlsyd &w = *fmlsyd;
        auto *member = child<QLineEdit>(w, "RzEdit1");
        member->setFocus();
        // Alt+A presses 新单 even with focus in the member edit, and the letter does not land in the
        // edit.
        QTest::keyClick(member, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(text(w, "RzLabel4"), QStringLiteral("yls0000001"));
        QCOMPARE(member->text(), QString());
        QTest::keyClick(member, Qt::Key_S, Qt::AltModifier);
        // Alt+S saves, and with no lines the save asks for data.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("请输入数据")});
        grid(w)->setFocus();
        QTest::keyClick(grid(w), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!fmlsyd);
        Windows::unwireAll();
    }

    void memberLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spent");
        QTest::addColumn<QStringList>("modes");
        // A text with quotes finds nobody and is kept as typed, like any text with no match.
        QTest::newRow("none") << QStringLiteral("x' OR '1'='1") << QString() << QStringLiteral("没有符合条件的会员")
                              << QStringLiteral("x' OR '1'='1") << QString() << QString() << QStringList();
        QTest::newRow("replaced card") << QStringLiteral("8003") << QString() << QStringLiteral("没有符合条件的会员")
                                       << QStringLiteral("8003") << QString() << QString() << QStringList();
        // Spaces around the number are trimmed, and a single match fills name and balance without
        // a pick list.
        QTest::newRow("one") << QStringLiteral(" 8001 ") << QString() << QString() << QStringLiteral("8001")
                             << QStringLiteral("王五") << QStringLiteral("100") << QStringList();
        // "王" matches two members, so the member pick list opens and the hook picks 8002.
        QTest::newRow("several") << QStringLiteral("王") << QStringLiteral("8002") << QString() << QStringLiteral("8002")
                                 << QStringLiteral("王六") << QStringLiteral("30") << QStringList{QStringLiteral("lshyyd")};
    }
    void memberLookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedPrompt prompts;
        Hooks hooks;
        QFETCH(QString, wanted);
        hooks.wanted = wanted;
        Tfmlsyd w;
        QVERIFY(drive::showActive(&w));
        child<QLineEdit>(w, "RzEdit1")->setFocus();
        enter(w, "RzEdit1", typed);
        QVERIFY(drive::activeAgain(&w));
        QCOMPARE(prompts.lastText(), message);
        QTEST(text(w, "RzEdit1"), "card");
        QTEST(text(w, "RzEdit6"), "name");
        QTEST(text(w, "RzEdit2"), "spent");
        QTEST(hooks.modes, "modes");
        // After each lookup focus moves on to the notes edit.
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "RzEdit3"));
        // A changed number drops the name and balance: they belong to the card found.
        QTest::keyClick(child<QLineEdit>(w, "RzEdit1"), Qt::Key_Backspace);
        QCOMPARE(text(w, "RzEdit2"), QString());
    }

    // None, one and several goods; the price follows the member edit; a pick keeps nothing of
    // the line but fills it as a lookup does.
    void goodsLookups()
    {
        ScriptedPrompt prompts;
        Hooks hooks;
        Tfmlsyd w;
        drive::press(w, "RzBitBtn3");
        typeIn(w, 1, GoodsId, QStringLiteral("zzz"), true);
        // No match leaves the typed text in the cell and the cursor in the goods column, so Enter
        // there searches again.
        QCOMPARE(prompts.lastText(), QStringLiteral("没有符合条件的商品."));
        QCOMPARE(w.lines()->text(1, GoodsId), QStringLiteral("zzz"));
        QCOMPARE(grid(w)->col(), int(GoodsId));
        QTest::keyClick(grid(w), Qt::Key_Return); // searches again
        QCOMPARE(prompts.texts().count(QStringLiteral("没有符合条件的商品.")), 2);

        typeIn(w, 1, GoodsId, QStringLiteral("blg"), true);
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("板蓝根"));
        QCOMPARE(w.lines()->text(1, Unit), QStringLiteral("盒"));
        QCOMPARE(w.lines()->text(1, Qty), QStringLiteral("1"));
        // With no member number, 板蓝根 takes its first price, 8, not the member price 7, and the
        // cursor moves on to the batch column.
        QCOMPARE(w.lines()->text(1, Price), QStringLiteral("8"));
        QCOMPARE(w.lines()->text(1, Amount), QStringLiteral("8.00"));
        QCOMPARE(grid(w)->col(), int(Batch));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("8"));

        // A blank in the member number asks for the member price.
        child<QLineEdit>(w, "RzEdit1")->setText(QStringLiteral(" "));
        // A quantity that is no number stops the pick with the message and becomes 1.
        typeIn(w, 2, Qty, QStringLiteral("."), false);
        hooks.wanted = QString::number(mGranules);
        // The first confirm click must stop on the bad quantity "." and set it to 1; the hook's
        // own click afterwards then completes the pick.
        hooks.beforePick = [&](Tfxd &xd) {
            xd.RzBitBtn1Click();
            QCOMPARE(prompts.lastText(), QStringLiteral("输入格式错误"));
            QCOMPARE(w.lines()->text(2, Qty), QStringLiteral("1"));
        };
        typeIn(w, 2, GoodsId, QStringLiteral("amx"), true);
        QCOMPARE(hooks.modes, QStringList{QStringLiteral("lsydsp")});
        QCOMPARE(w.lines()->text(2, GoodsId), QString::number(mGranules));
        QCOMPARE(w.lines()->text(2, Name), QStringLiteral("阿莫西林颗粒"));
        // The blank member edit asks for the member price: 阿莫西林颗粒 lists 9 and 8, and the line
        // shows 8, so the total is 8 + 8 = 16.
        QCOMPARE(w.lines()->text(2, Price), QStringLiteral("8"));
        QCOMPARE(grid(w)->col(), int(Batch));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("16"));

        // Typing a new goods text takes the goods off the line until a lookup finds one.
        typeIn(w, 2, GoodsId, QStringLiteral("b"), false);
        // A new goods text clears the name at once, and the total drops back to 8, from row 1
        // alone.
        QCOMPARE(w.lines()->text(2, Name), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("8"));
    }

    // Keys: rows are filled from the top, goods columns and the amount take none, the amount
    // follows 数量 and 单价, F5 removes a line after asking.
    void keysAndRowDelete()
    {
        ScriptedPrompt prompts;
        Tfmlsyd w;
        drive::press(w, "RzBitBtn3");
        // Row 2 lies under an empty row 1, so the keys are not taken and no lookup runs.
        typeIn(w, 2, GoodsId, QStringLiteral("blg"), true); // under an empty row: no key, no lookup
        QCOMPARE(w.lines()->text(2, GoodsId), QString());
        QVERIFY(prompts.texts().isEmpty());
        typeIn(w, 1, GoodsId, QStringLiteral("amxl"), true);
        typeIn(w, 1, Name, QStringLiteral("x"), false);
        // Name and amount take no keys, so the cells still show the lookup's name and 1 × 6 =
        // 6.00.
        typeIn(w, 1, Amount, QStringLiteral("99"), false);
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("阿莫西林"));
        QCOMPARE(w.lines()->text(1, Amount), QStringLiteral("6.00"));
        // The second point is dropped, so "1.5.5" reads 1.55.
        typeIn(w, 1, Qty, QStringLiteral("1.5.5"), false);
        QCOMPARE(w.lines()->text(1, Qty), QStringLiteral("1.55"));
        typeIn(w, 1, Price, QStringLiteral("2.1"), false);
        QCOMPARE(w.lines()->text(1, Amount), QStringLiteral("3.26")); // 3.255 to the fen
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("3.26"));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(grid(w), Qt::Key_Backspace); // 单价 taken back: no amount
        QCOMPARE(w.lines()->text(1, Amount), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0"));
        QTest::keyClicks(grid(w), QStringLiteral("2.1"));
        QCOMPARE(w.lines()->text(1, Amount), QStringLiteral("3.26"));
        typeIn(w, 1, Qty, QStringLiteral("."), false); // a lone point is no quantity
        QCOMPARE(prompts.lastText(), QStringLiteral("输入格式错误"));
        // A lone point counts as quantity 1, so the amount is 1 × 2.1.
        QCOMPARE(w.lines()->text(1, Amount), QStringLiteral("2.1"));
        typeIn(w, 1, Qty, QStringLiteral("1.55"), false);
        typeIn(w, 2, GoodsId, QStringLiteral("blg"), true);
        // 3.26 from row 1 plus 8 from 板蓝根 in row 2 gives 11.26.
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("11.26"));

        // The first F5 is answered No: the row stays and the cursor goes to its goods column.
        prompts.answers << PromptService::Answer::No;
        grid(w)->setCell(1, Spec);
        QTest::keyClick(grid(w), Qt::Key_F5);
        QCOMPARE(prompts.lastText(), QStringLiteral("确认要删除当前行吗?"));
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("阿莫西林"));
        QCOMPARE(grid(w)->col(), int(GoodsId));
        grid(w)->setCell(1, Spec);
        QTest::keyClick(grid(w), Qt::Key_F5);
        // The second F5 removes row 1, so 板蓝根 moves up and the grid goes from 16 rows to 15.
        QCOMPARE(w.lines()->text(1, Name), QStringLiteral("板蓝根"));
        QCOMPARE(w.lines()->lineRows(), 15);
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("8"));
        w.lines()->setText(15, GoodsId, QStringLiteral("1"));
        grid(w)->setCell(15, Spec);
        // F5 on the last row empties it but keeps the row count at 15.
        QTest::keyClick(grid(w), Qt::Key_F5);
        QCOMPARE(w.lines()->lineRows(), 15);
        QCOMPARE(w.lines()->text(15, GoodsId), QString());
    }

    // The whole save: lines, head, points, the slip, the message and a fresh window.
    void saveExample()
    {
        ScriptedPrompt prompts;
        Hooks hooks;
        Tfmlsyd w;
        typeReservation(w);
        QCOMPARE(w.lines()->text(1, Price), QStringLiteral("5.5"));
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("16"));
        // A reservation must not touch stock: the quantity is compared after the save.
        const double stockBefore = goodsQty(mAmox);
        drive::press(w, "RzBitBtn1");
        QCOMPARE(prompts.texts().first(), QStringLiteral("确认要保存吗?"));
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        // Two lines stored, a head with the 16 total, the operator and the date text typed in
        // RzEdit4.
        QCOMPARE(count("ydm"), 2);
        QCOMPARE(queryValue(QStringLiteral("SELECT F_money FROM yds WHERE F_proofno = 'yls0000001'")).toDouble(), 16.0);
        QCOMPARE(queryValue(QStringLiteral("SELECT F_operator FROM yds")).toString(), QStringLiteral("u1"));
        QCOMPARE(queryValue(QStringLiteral("SELECT f_dhsj FROM yds")).toString(), QStringLiteral("下周三"));
        // The member's balance goes from 100 to 100 + 16 = 116.
        QCOMPARE(queryValue(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = '8001'")).toDouble(), 116.0);
        QCOMPARE(goodsQty(mAmox), stockBefore);

        // The hook presses print, so the save writes exactly one slip PDF.
        const QStringList pdfs = QDir(AppPaths::folder(QStringLiteral("print"))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        const QString slip = PdfText::simplified(QDir(AppPaths::folder(QStringLiteral("print"))).filePath(pdfs.first()));
        for (const QString &part : {QStringLiteral("yls0000001"), QStringLiteral("阿莫西林"), QStringLiteral("板蓝根"),
                                    QStringLiteral("预订合计：16"), QStringLiteral("王五")})
            QVERIFY2(slip.contains(part), qPrintable(part + QStringLiteral(" in ") + slip));

        // After the save the window is empty, with the buttons back as before 新单 and the cursor at
        // row 1's goods column.
        QCOMPARE(text(w, "RzLabel4"), QString());
        QCOMPARE(text(w, "RzEdit1") + text(w, "RzEdit2") + text(w, "RzEdit4") + text(w, "RzEdit3"), QString());
        QCOMPARE(text(w, "RzLEDDisplay1"), QStringLiteral("0"));
        QCOMPARE(w.lines()->text(1, Name), QString());
        QCOMPARE(w.lines()->lineRows(), 16); // the row count stays
        QVERIFY(enabled(w, "RzBitBtn3") && !enabled(w, "RzBitBtn1"));
        QCOMPARE(grid(w)->row(), 1);
        QCOMPARE(grid(w)->col(), int(GoodsId));
        drive::press(w, "RzBitBtn3");
        // The next 新单 takes the following number.
        QCOMPARE(text(w, "RzLabel4"), QStringLiteral("yls0000002"));
    }

    // Refused saves write nothing and leave the window as it was.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // For each case, the expected row and column are where the cursor must be left after the
        // refusal.
        QTest::newRow("answered No") << QStringLiteral("no") << QStringLiteral("确认要保存吗?") << 2 << int(Price);
        QTest::newRow("no goods") << QStringLiteral("empty") << QStringLiteral("请输入数据") << 1 << int(GoodsId);
        QTest::newRow("amount zero") << QStringLiteral("zero") << QStringLiteral("预订金额不能为０") << 2 << int(Amount);
        QTest::newRow("bad price in row 2") << QStringLiteral("price") << QStringLiteral("输入格式错误") << 2 << int(Price);
    }
    void refusedSaves()
    {
        QFETCH(QString, change);
        ScriptedPrompt prompts;
        Hooks hooks;
        Tfmlsyd w;
        typeReservation(w);
        if (change == QStringLiteral("no")) {
            prompts.answers << PromptService::Answer::No;
        } else if (change == QStringLiteral("empty")) {
            // Emptying the lines makes the save ask for data, with the cursor at row 1's goods
            // column.
            w.lines()->clear();
        } else if (change == QStringLiteral("zero")) {
            typeIn(w, 2, Price, QStringLiteral("0"), false);
        } else {
            grid(w)->setCell(2, Price);
            // Deleting the last character of the price leaves row 2's price unreadable.
            QTest::keyClick(grid(w), Qt::Key_Backspace);
        }
        const QString led = text(w, "RzLEDDisplay1");
        drive::press(w, "RzBitBtn1");
        QTEST(prompts.lastText(), "message");
        QTEST(grid(w)->row(), "row");
        QTEST(grid(w)->col(), "col");
        // No row is written and the member's balance stays 100.
        QCOMPARE(count("ydm") + count("yds"), 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = '8001'")).toDouble(), 100.0);
        // The refused window keeps its number, its total and an enabled save button.
        QCOMPARE(text(w, "RzLabel4"), QStringLiteral("yls0000001"));
        QCOMPARE(text(w, "RzLEDDisplay1"), led);
        QVERIFY(enabled(w, "RzBitBtn1"));
    }

    // A typed card nobody found is stored, and no balance changes.
    void unfoundMember()
    {
        ScriptedPrompt prompts;
        Hooks hooks;
        Tfmlsyd w;
        typeReservation(w);
        child<QLineEdit>(w, "RzEdit1")->clear();
        // The card is typed without Enter, so no lookup runs and no member is found for it.
        QTest::keyClicks(child<QLineEdit>(w, "RzEdit1"), QStringLiteral("9999"));
        drive::press(w, "RzBitBtn1");
        QCOMPARE(prompts.lastText(), QStringLiteral("保存成功."));
        QCOMPARE(queryValue(QStringLiteral("SELECT cardno FROM yds")).toString(), QStringLiteral("9999"));
        // The sum of the three balances stays 100 + 30 + 70 = 200.
        QCOMPARE(queryValue(QStringLiteral("SELECT SUM(xfje) FROM hyzl")).toDouble(), 200.0);
    }
};

#include "plsyd_test.moc"

PHARMA_TEST(ReservationWindowTest, BothEngines)
