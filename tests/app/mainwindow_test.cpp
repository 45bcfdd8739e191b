/*
 * Checks the main window: the order of its menus and toolbar, which guarded items each user's
 * rights string enables, the one reading of the system parameters at first show, re-login,
 * starting a calculator found on PATH, exit, Alt accelerators, and how windows wired to menu items
 * open. Each test builds its own Tfmmain. init gives each test a fresh Session, TestDatabase,
 * ProgramEnd and counters, and cleanup unwires every window and puts back a startDetached that
 * starts nothing. The probe classes count how many windows were created or are still alive.
 * enabledItems and expectedEnabled turn the rights rule into two sets that can be compared.
 */
#include "app/core/session.h"
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pmain.h"
#include "app/ulogo.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/core/programend.h"
#include "platform/prompt.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace apptest;

namespace {

// Every guarded item and button with the rights code that enables it.
const QList<QPair<QString, QString>> kGuarded = {
    {"mnuA01", "A01"}, {"mnuA02", "A02"}, {"mnuA03", "A03"}, {"mnuA04", "A04"}, {"mnuA05", "A05"},
    {"mnuA06", "A06"}, {"mnuA08", "A08"}, {"mnuB01", "B01"}, {"mnuB02", "B02"}, {"mnuB03", "B03"},
    {"mnuB04", "B04"}, {"mnuB05", "B05"}, {"mnuB06", "B06"}, {"mnuB07", "B07"}, {"mnuB08", "B08"},
    {"mnuB09", "B09"}, {"mnuB0a", "B0a"}, {"mnuG09", "G09"}, {"mnuC01", "C01"}, {"mnuC02", "C02"},
    {"mnuC03", "C03"}, {"mnuC04", "C04"}, {"mnuC05", "C05"}, {"mnuC06", "C06"}, {"mnuC07", "C07"},
    {"mnuAAA", "AAA"}, {"mnuD01", "D01"}, {"mnuD02", "D02"}, {"mnuD03", "D03"}, {"mnuD04", "D04"},
    {"mnuD05", "D05"}, {"mnuD06", "D06"}, {"mnuD07", "D07"}, {"mnuD08", "D08"}, {"mnuD09", "D09"},
    {"mnuG01", "G01"}, {"mnuG02", "G02"}, {"mnuG03", "G03"}, {"mnuG04", "G04"}, {"mnuG05", "G05"},
    {"mnuG06", "G06"}, {"mnuG07", "G07"}, {"mnuG08", "G08"}, {"mnuE01", "E01"}, {"mnuE02", "E02"},
    {"mnuE03", "E03"}, {"mnuE04", "E04"}, {"mnuE05", "E05"}, {"mnuF01", "F01"}, {"mnuF02", "F02"},
    {"tbA01", "A01"}, {"tbB02", "B02"}, {"tbE01", "E01"}, {"tbE02", "E02"}, {"tbA07", "A07"},
};
// Items that are enabled whoever is logged in. Before any show, guardedItemsStartDisabled expects
// exactly these and nothing else.
const QStringList kAlwaysOn = {"mnuClyp", "mnuCfdf", "mnuChgPwd", "mnuGsxx", "tbCalc", "tbRelogin", "tbExit"};
// Not in kGuarded, so no rights code enables it. expectedEnabled adds it only for the admin name.
const QString kAdminOnly = QStringLiteral("mnuJfsz");

// Takes the object names of enabled actions under the main window whose names start with mnu or
// tb. Actions that carry a submenu are skipped, so only items and buttons are compared, not the
// top-level menus.
QSet<QString> enabledItems(Tfmmain &main)
{
    QSet<QString> out;
    const auto actions = main.findChildren<QAction *>();
    for (QAction *a : actions) {
        const QString name = a->objectName();
        if (a->menu() || !(name.startsWith(u"mnu") || name.startsWith(u"tb")))
            continue;
        if (a->isEnabled())
            out << name;
    }
    return out;
}

// Admin is decided on the trimmed, upper-cased name: "Admin " counts as admin, "admin2" does not.
// A rights code is matched as a case-sensitive substring, so "xB0ay" enables mnuB0a, while
// "a01B0A" contains neither "A01" nor "B0a" and enables nothing beyond kAlwaysOn.
QSet<QString> expectedEnabled(const QString &user, const QString &rights)
{
    const bool admin = user.trimmed().toUpper() == u"ADMIN";
    QSet<QString> out(kAlwaysOn.begin(), kAlwaysOn.end());
    for (const auto &[name, code] : kGuarded)
        if (admin || rights.contains(code))
            out << name;
    // Only the admin gets kAdminOnly, whatever the rights string holds.
    if (admin)
        out << kAdminOnly;
    return out;
}

// qFatal ends the run when the name is not found, so a renamed action fails at the lookup instead
// of at a null pointer later.
QAction *action(Tfmmain &main, const QString &name)
{
    auto *a = main.findChild<QAction *>(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}

// Reads the status pane label showing the user. The label is dereferenced without a check, so it
// must exist.
QString statusUser(Tfmmain &main)
{
    return main.findChild<QLabel *>(QStringLiteral("RzStatusPane2"))->text();
}

// Stand-ins for working windows of later subsystems.
class ProbeChild : public QWidget
{
public:
    // Each construction raises created, and init resets it to 0. Tests use it to tell whether a
    // menu item made a new window or brought an open one forward. The object name fmprobe is what
    // windowsByName looks up.
    explicit ProbeChild(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("fmprobe"));
        ++created;
    }
    static int created;
};
int ProbeChild::created = 0;
// Handed to Windows::single. Because it is a QPointer, it turns null once the window is destroyed,
// which singleInstanceWindows checks after a close.
QPointer<ProbeChild> fmprobe;

class ProbeDialog : public QDialog
{
public:
    // alive rises in the constructor and falls in the destructor, so alive == 0 after the menu
    // runs means every dialog it made was freed.
    explicit ProbeDialog(QWidget *parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("fmprobedlg"));
        ++alive;
    }
    ~ProbeDialog() override { --alive; }
    static int alive;
};
int ProbeDialog::alive = 0;

// Counts the MDI frames, including frames whose widget is not a probe.
int childWindows(Tfmmain &main)
{
    return int(main.mdiArea()->subWindowList().size());
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;

    // Changes an existing syspara row. When the row is missing, the UPDATE matches nothing and
    // still succeeds, which the "no rows" case relies on.
    void setParameter(const QString &name, const QString &value)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE syspara SET F_value = ? WHERE F_name = ?"));
        q.addBindValue(value);
        q.addBindValue(name);
        QVERIFY(q.exec());
    }

    // The hook handles the login dialog that tbRelogin opens in place of a real modal run. An
    // empty name closes the dialog, as a user cancelling would; otherwise tryLogin fills it in.
    // The hook returns the dialog's result and is removed when relogin returns.
    void relogin(Tfmmain &main, const QString &name, const QString &password)
    {
        Modal::ScopedHook hook([&](QDialog *d) {
            d->show();
            if (name.isEmpty())
                d->close();
            else
                tryLogin(d, name, password);
            return resultOf(d);
        });
        action(main, QStringLiteral("tbRelogin"))->trigger();
    }

private Q_SLOTS:
    // Session::current() is global, so each test resets it. LoginFailures and ProbeChild::created
    // are static counters that would otherwise carry over from earlier tests.
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDb = new TestDatabase;
        ProgramEnd::clear();
        Tulog::LoginFailures = 0;
        ProbeChild::created = 0;
    }
    // The stub returning false keeps later tests from starting real programs after calculator
    // replaced startDetached.
    void cleanup()
    {
        Windows::unwireAll();
        Tfmmain::startDetached = [](const QString &) { return false; };
        delete mDb;
        ProgramEnd::clear();
    }

    // Each top menu becomes "title:item,item", with "-" for a separator, so one comparison covers
    // the titles, the items, their order and the separators.
    void menusStandInTheirOrder()
    {
        Tfmmain main;
        QStringList menus;
        for (QAction *top : main.menuBar()->actions()) {
            QStringList items;
            for (QAction *a : top->menu()->actions())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menus << top->text() + u':' + items.join(u',');
        }
        QCOMPARE(menus, (QStringList{
            "零售业务:零售开票,零售单据查询,商品零售汇总,销售员零售汇总,收款员收款汇总,促销商品汇总,预订单查询",
            "进货业务:采购计划,药品验收开票,进货结算,进货退货,进货订价,单据查询,进货结算1",
            "库房:进货验收入库审核,商品拆零,调拨管理,盘点管理,验收入库单查询,库存限额查询,商品调价,滞销品种查询",
            "质量管理:效期月报,药品养护,gsp单据查询,陈列药品质量检查",
            "决策支持:商品流向,库存余额表,客商进货汇总,商品进货汇总,商品分类销售,万能查询,进货报表,商品进销存",
            "基础信息设置:商品信息管理,客商信息管理,职员信息管理,货位信息管理,会员管理,商品会员积分系数设置,内部大夫设置",
            "系统维护:增加用户,权限管理,修改密码,公司信息",
        }));
        // Lists a named submenu's items by text, joined with commas.
        auto submenu = [&](const QString &name) {
            QStringList items;
            for (QAction *a : main.findChild<QMenu *>(name)->actions())
                items << a->text();
            return items.join(u',');
        };
        QCOMPARE(submenu(QStringLiteral("mnuBuyQuery")), QStringLiteral("计划单查询,验收单查询,结算单查询,退货单查询,订价单查询"));
        QCOMPARE(submenu(QStringLiteral("mnuGspQuery")),
                 QStringLiteral("购进记录,验收记录,药品养护记录,进口药品验收记录.,供应商信息一览表,拆零药品记录,处方药销售登记记录"));
        QStringList tools;
        // "|" marks a separator. Every other toolbar action must have a QToolButton with the same
        // object name, which toolbarAcceleratorsWorkWithAlt finds by the action's name.
        for (QAction *a : main.findChild<QToolBar *>(QStringLiteral("RzToolbar1"))->actions()) {
            tools << (a->isSeparator() ? QStringLiteral("|") : a->text());
            if (!a->isSeparator())
                QVERIFY(main.findChild<QToolButton *>(a->objectName()));
        }
        QCOMPARE(tools.join(u','), QStringLiteral("零售开票&L,进货开票&J,商品信息&S,客商信息&K,零售预定&Y,|,计算器,注销用户&Z,退出&Q"));
    }

    // No user and no show yet, so the rights test has not run and only kAlwaysOn is enabled.
    void guardedItemsStartDisabled()
    {
        Tfmmain main;
        QCOMPARE(enabledItems(main), QSet<QString>(kAlwaysOn.begin(), kAlwaysOn.end()));
    }

    void rightsTest_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rights");
        // "1" is a rights string with no codes in it. "A07" enables only tbA07, which has no menu
        // counterpart. The last three rows vary the admin name match.
        QTest::newRow("restricted") << QStringLiteral("clerk") << QStringLiteral("A01B06G06C05");
        QTest::newRow("new user") << QStringLiteral("clerk") << QStringLiteral("1");
        QTest::newRow("toolbar-only code") << QStringLiteral("clerk") << QStringLiteral("A07");
        QTest::newRow("codes are case-sensitive") << QStringLiteral("clerk") << QStringLiteral("a01B0A");
        QTest::newRow("B0a") << QStringLiteral("clerk") << QStringLiteral("xB0ay");
        QTest::newRow("every code") << QStringLiteral("clerk")
                                    << QStringLiteral("A01A02A03A04A05A06A07A08B01B02B03B04B05B06B07B08B09B0aC01C02C03C04C05C06C07"
                                                      "D01D02D03D04D05D06D07D08D09E01E02E03E04E05F01F02G01G02G03G04G05G06G07G08G09AAA");
        QTest::newRow("Admin with a blank") << QStringLiteral("Admin ") << QStringLiteral("1");
        QTest::newRow("ADMIN without rights") << QStringLiteral("ADMIN") << QString();
        QTest::newRow("not quite admin") << QStringLiteral("admin2") << QStringLiteral("1");
    }
    // The rights are applied on show, so Session is filled in before main.show(). No prompt may
    // appear, whatever the rights are.
    void rightsTest()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, user);
        QFETCH(QString, rights);
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = user;
        Session::current().rights = rights;
        main.show();
        QCOMPARE(enabledItems(main), expectedEnabled(user, rights));
        QCOMPARE(statusUser(main), user);
        QVERIFY(prompts.shown.isEmpty());
        if (rights.startsWith(u"A01A02")) // every code but the admin-only item
            QVERIFY(!action(main, kAdminOnly)->isEnabled());
    }

    // days is the expected nearExpiryDays. It comes out 0 both when aage is missing and when its
    // value "abc" is not a number.
    void firstShowReadsTheParametersOnce_data()
    {
        QTest::addColumn<QString>("checkinout");
        QTest::addColumn<QString>("aage");
        QTest::addColumn<QString>("minusStores");
        QTest::addColumn<int>("days");
        QTest::newRow("set") << QStringLiteral("1") << QStringLiteral("90") << QStringLiteral("1") << 90;
        QTest::newRow("no rows") << QString() << QString() << QString() << 0;
        QTest::newRow("days not a number") << QStringLiteral("0") << QStringLiteral("abc") << QStringLiteral("0") << 0;
    }
    void firstShowReadsTheParametersOnce()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, checkinout);
        QFETCH(QString, aage);
        QFETCH(QString, minusStores);
        QFETCH(int, days);
        // An empty checkinout marks the "no rows" case. The table is emptied, so the setParameter
        // calls below change nothing.
        if (checkinout.isEmpty())
            QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM syspara")));
        setParameter(QStringLiteral("checkinout"), checkinout);
        setParameter(QStringLiteral("aage"), aage);
        setParameter(QStringLiteral("minusStores"), minusStores);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        // The three parameters are copied into Session on the first show.
        QCOMPARE(Session::current().checkInOutMode, checkinout);
        QCOMPARE(Session::current().nearExpiryDays, days);
        QCOMPARE(Session::current().minusStoresFlag, minusStores);
        // Fixed for the run: neither a second show nor a re-login reads them again.
        setParameter(QStringLiteral("aage"), QStringLiteral("7"));
        main.hide();
        main.show();
        relogin(main, QStringLiteral("admin"), QStringLiteral("pw"));
        QCOMPARE(Session::current().nearExpiryDays, days);
    }

    void failedParameterReadLeavesTheMenuClosed()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        // Without the table, reading the parameters fails. The failure must show as exactly one
        // critical prompt and leave only kAlwaysOn enabled.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE syspara")));
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        // The message names the table and the database's reason.
        QVERIFY2(prompts.lastText().contains(QStringLiteral("syspara"))
                     && !prompts.lastText().contains(QStringLiteral("Parameter count mismatch"))
                     && prompts.lastText().size() > QStringLiteral("读取系统参数失败（系统参数表 syspara）：").size() + 3,
                 qPrintable(prompts.lastText()));
        QCOMPARE(enabledItems(main), QSet<QString>(kAlwaysOn.begin(), kAlwaysOn.end()));
        // A re-login applies the rights test.
        relogin(main, QStringLiteral("admin"), QStringLiteral("pw"));
        // The rights test applied on re-login for admin with empty rights: every guarded item plus
        // kAdminOnly.
        QCOMPARE(enabledItems(main), expectedEnabled(QStringLiteral("admin"), QString()));
    }

    void reloginFollowsTheNewUser()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        // The clerk's rights A01B02 enable mnuA01, mnuB02, tbA01 and tbB02 on top of kAlwaysOn.
        // The fourth argument "0" is what retailReturnFlag is then compared with.
        addUser(QStringLiteral("clerk"), QStringLiteral("cpw"), QStringLiteral("A01B02"), QStringLiteral("0"));
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        Session::current().rights = QStringLiteral("1");
        main.show();
        QVERIFY(action(main, QStringLiteral("mnuG06"))->isEnabled());
        // A child window is opened before the user changes, to show that a re-login leaves open
        // windows alone.
        QPointer<QMdiSubWindow> child = Windows::showChild(new ProbeChild);

        relogin(main, QStringLiteral("clerk"), QStringLiteral("cpw"));
        QCOMPARE(Session::current().user, QStringLiteral("clerk"));
        QCOMPARE(Session::current().retailReturnFlag, QStringLiteral("0"));
        QCOMPARE(statusUser(main), QStringLiteral("clerk"));
        QCOMPARE(enabledItems(main), expectedEnabled(QStringLiteral("clerk"), QStringLiteral("A01B02")));
        QVERIFY(!action(main, QStringLiteral("mnuG06"))->isEnabled());
        QVERIFY(child && child->isVisible()); // open windows stay open

        // Closing the re-login keeps the user and the menu.
        relogin(main, QString(), QString());
        QCOMPARE(Session::current().user, QStringLiteral("clerk"));
        QCOMPARE(enabledItems(main), expectedEnabled(QStringLiteral("clerk"), QStringLiteral("A01B02")));
        QVERIFY(!ProgramEnd::requested());

        relogin(main, QStringLiteral("admin"), QStringLiteral("pw"));
        QCOMPARE(statusUser(main), QStringLiteral("admin"));
        QCOMPARE(enabledItems(main), expectedEnabled(QStringLiteral("admin"), QStringLiteral("1")));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(child);
    }

    void calculator_data()
    {
        // started is the file name the window is expected to hand to startDetached; empty means no
        // calculator is found.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");
        QTest::newRow("several") << QStringList{"xcalc", "galculator", "kcalc"} << QStringLiteral("kcalc");
        QTest::newRow("the last") << QStringList{"xcalc"} << QStringLiteral("xcalc");
        QTest::newRow("none") << QStringList{} << QString();
    }
    void calculator()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        // Each fake calculator is a shell script with owner execute permission in a temporary
        // directory. That directory becomes the whole PATH, so only these names can be found.
        QTemporaryDir bin;
        for (const QString &name : installed) {
            QFile f(QDir(bin.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        QStringList starts;
        // Records the name handed over instead of starting anything. cleanup restores the stub.
        Tfmmain::startDetached = [&](const QString &program) {
            starts << QFileInfo(program).fileName();
            return true;
        };
        ScriptedPrompt prompts;
        Tfmmain main;
        action(main, QStringLiteral("tbCalc"))->trigger();
        // PATH is restored right after the trigger, before any QCOMPARE can end the test early.
        qputenv("PATH", path);
        if (started.isEmpty()) {
            QVERIFY(starts.isEmpty());
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("对不起您的系统中没有安装计算器！！")});
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Information);
            QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::Ok);
        } else {
            QCOMPARE(starts, QStringList{started});
            QVERIFY(prompts.shown.isEmpty());
        }
    }

    // tbExit must both hide the window and leave ProgramEnd::requested() set.
    void exitClosesTheWindowAndEndsTheProgram()
    {
        ScriptedPrompt prompts;
        Tfmmain main;
        main.show();
        action(main, QStringLiteral("tbExit"))->trigger();
        QVERIFY(!main.isVisible());
        QVERIFY(ProgramEnd::requested());
    }

    // The toolbar's accelerator letters show underlined and work with Alt.
    void toolbarAcceleratorsWorkWithAlt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("letter");
        QTest::newRow("counter") << "tbA01" << "零售开票&L" << int(Qt::Key_L);
        QTest::newRow("goods") << "tbE01" << "商品信息&S" << int(Qt::Key_S);
        QTest::newRow("relogin") << "tbRelogin" << "注销用户&Z" << int(Qt::Key_Z);
    }
    // The accelerator letter is the one after & in the caption. The button's text is checked again
    // after setEnabled to show that enabling leaves the caption as it was.
    void toolbarAcceleratorsWorkWithAlt()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, letter);
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *tool = main.findChild<QToolButton *>(button);
        QVERIFY(tool);
        QCOMPARE(tool->text(), caption);
        QAction *act = action(main, button);
        act->setEnabled(true); // whatever the rights test said; only the key is tested
        QCOMPARE(tool->text(), caption);
        int triggered = 0;
        // The action's own handlers are cut off, so Alt+letter only raises the counter and opens
        // no real window.
        QObject::disconnect(act, &QAction::triggered, nullptr, nullptr);
        connect(act, &QAction::triggered, this, [&] { ++triggered; });
        QTest::keyClick(&main, Qt::Key(letter), Qt::AltModifier);
        QTRY_COMPARE(triggered, 1); // a button pressed by its accelerator shows itself pressed a moment
    }

    void singleInstanceWindows()
    {
        REQUIRE_DB(*mDb);
        // Windows::single ties the item to fmprobe, so a second trigger must reuse the open window
        // while fmprobe still points at it.
        Windows::wire(QStringLiteral("mnuA01"), Windows::single<ProbeChild>(fmprobe));
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        action(main, QStringLiteral("mnuA01"))->trigger();
        QVERIFY(fmprobe);
        QPointer<ProbeChild> first = fmprobe;
        // Once more, by menu and by its toolbar button: the open one comes forward.
        Windows::showChild(new QWidget)->setObjectName(QStringLiteral("other"));
        action(main, QStringLiteral("tbA01"))->trigger();
        action(main, QStringLiteral("mnuA01"))->trigger();
        QCOMPARE(ProbeChild::created, 1);
        QCOMPARE(fmprobe, first);
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), first.data());
        // Closing frees it and clears its global; the next use creates a new one.
        first->parentWidget()->close();
        // Closing the frame deletes it later. Flushing the deferred deletes makes the QPointers
        // clear now, so the checks below can see it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!fmprobe);
        // The one frame left is the "other" widget opened above.
        QCOMPARE(childWindows(main), 1);
        action(main, QStringLiteral("mnuA01"))->trigger();
        QCOMPARE(ProbeChild::created, 2);
        // A window that closes itself (its own "退出") takes its frame along.
        fmprobe->close();
        for (int i = 0; i < 2; ++i) // the window, then its frame
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fmprobe);
        QCOMPARE(childWindows(main), 1);
        QVERIFY(prompts.shown.isEmpty());
    }

    // A menu item or toolbar action reached while a modal window is open (a screen reader
    // triggers it regardless) opens nothing behind that window; afterwards it opens again.
    void itemsOpenNothingBehindAModalWindow()
    {
        REQUIRE_DB(*mDb);
        Windows::wire(QStringLiteral("mnuA01"), Windows::single<ProbeChild>(fmprobe));
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        {
            QDialog modal(&main);
            modal.setModal(true);
            modal.show();
            QCOMPARE(QApplication::activeModalWidget(), &modal);
            action(main, QStringLiteral("mnuA01"))->trigger();
            action(main, QStringLiteral("tbA01"))->trigger();
            QCOMPARE(ProbeChild::created, 0);
            QCOMPARE(childWindows(main), 0);
        }
        action(main, QStringLiteral("mnuA01"))->trigger();
        QCOMPARE(ProbeChild::created, 1);
        QVERIFY(prompts.shown.isEmpty());
    }

    void windowsByName()
    {
        REQUIRE_DB(*mDb);
        // Windows::byName looks the window up by its object name instead of by a global pointer.
        Windows::wire(QStringLiteral("mnuCfdf"), Windows::byName<ProbeChild>(QStringLiteral("fmprobe")));
        Tfmmain main;
        main.show();
        // Returns false when no child has that name, here before the window has been opened.
        QVERIFY(!main.ActivateMdiChild(QStringLiteral("fmprobe")));
        action(main, QStringLiteral("mnuCfdf"))->trigger();
        QCOMPARE(ProbeChild::created, 1);
        QMdiSubWindow *frame = main.mdiArea()->subWindowList().first();
        // The frame is un-maximized and another child is shown on top. The second trigger must
        // then reuse the frame, maximize it again and make it active.
        frame->showNormal();
        Windows::showChild(new QWidget);
        action(main, QStringLiteral("mnuCfdf"))->trigger();
        QCOMPARE(ProbeChild::created, 1);
        QVERIFY(frame->isMaximized());
        QCOMPARE(main.mdiArea()->activeSubWindow(), frame);
        QVERIFY(!main.ActivateMdiChild(QStringLiteral("FMPROBE"))); // the name must match exactly
    }

    void modalWindowsAreFreedAfterwards()
    {
        REQUIRE_DB(*mDb);
        // Windows::modal creates a dialog for each trigger. The hook stands in for the modal run,
        // so nothing blocks.
        Windows::wire(QStringLiteral("mnuG01"), Windows::modal<ProbeDialog>());
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            // "@main" records that the dialog's parent is the main window.
            seen << d->objectName() + (d->parentWidget() == &main ? QStringLiteral("@main") : QString());
            return int(QDialog::Accepted);
        });
        action(main, QStringLiteral("mnuG01"))->trigger();
        action(main, QStringLiteral("mnuG01"))->trigger();
        QCOMPARE(seen, (QStringList{QStringLiteral("fmprobedlg@main"), QStringLiteral("fmprobedlg@main")}));
        // Two dialogs were made and both were destroyed after their run.
        QCOMPARE(ProbeDialog::alive, 0);
    }

    void itemsWithoutAWindowOpenNothing()
    {
        REQUIRE_DB(*mDb);
        // wireMenus wires the program's real windows to their items.
        wireMenus();
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        ScriptedPrompt prompts;
        int modals = 0;
        Modal::ScopedHook hook([&](QDialog *) {
            ++modals;
            return int(QDialog::Rejected);
        });
        // An item with nothing wired must show no modal, no child and no prompt.
        for (const char *name : {"mnuC05"})
            action(main, name)->trigger();
        QCOMPARE(modals, 0);
        QCOMPARE(childWindows(main), 0);
        QVERIFY(prompts.shown.isEmpty());
    }

    void windowsOpenFromTheirItems()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        wireMenus();
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        ScriptedPrompt prompts;
        QStringList opened;
        // Each modal the items open is recorded by object name and rejected at once, so none stays
        // open between triggers.
        Modal::ScopedHook hook([&](QDialog *d) {
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        for (const char *name : {"mnuE03", "mnuE04", "mnuE05", "mnuF01", "mnuF02", "mnuChgPwd", "mnuGsxx", "mnuJfsz",
                                   "mnuA02", "mnuA03", "mnuA04", "mnuA05", "mnuA06", "mnuG01", "mnuG02", "mnuG05", "mnuA08"})
            action(main, name)->trigger();
        // Matched one to one, in order, with the item names triggered above; mnuJfsz opens fmjfsz
        // because the user is admin.
        QCOMPARE(opened, (QStringList{"fmzy", "fmcc", "fmhygl", "fmyhgl", "fmqx", "FMChgPwd", "fmgsxx", "fmjfsz", "fmlsdcx",
                                    "fmsp", "fmxsy", "fmsky", "fmcxsp", "fmsplx", "fmkcyeb", "fmspflb", "FMYDDCX"}));
    }
};

#include "mainwindow_test.moc"
PHARMA_TEST(MainWindowTest, BothEngines)
