/*
 * Checks that the windows which look up partners, goods or members report a failed lookup when the
 * database breaks under them. Each data row gives a window factory, a user action, the table to
 * drop, the expected message prefix and whether to cut the connection instead. The test opens the
 * window against a working database and checks that nothing was said yet. It then drops the table
 * or cuts the server, performs the action and checks the prompts recorded by ScriptedPrompt. init
 * and cleanup give each row a fresh TestDatabase and a reset Session.
 */
#include "shopfixture.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/pmain.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/phygl.h"
#include "refdata/pks.h"
#include "refdata/pspxx.h"
#include "reports/pjhbb.h"
#include "reports/pkcyeb.h"
#include "reports/pksjh.h"
#include "reports/psp.h"
#include "reports/pspjh.h"
#include "reports/pspjxc.h"
#include "retail/plskp.h"
#include "retail/plsyd.h"
#include "stock/pjhysd.h"
#include "stock/pkcjycx.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Make = std::function<QWidget *()>;
// A factory rather than an instance, so each window is built only when its row runs, after init
// has created the database and set the session.
template <class T>
Make make()
{
    return [] { return static_cast<QWidget *>(new T); };
}

// What the user does in the window: types into a box and presses Enter.
using Act = std::function<void(QWidget *)>;
// When pressFirst is given, that button is clicked before typing. For example, the 药品验收开票 row
// clicks RzToolButton1 before it fills RzEdit2.
Act enterIn(const char *box, const char *typed, const char *pressFirst = nullptr)
{
    return [=](QWidget *w) {
        if (pressFirst)
            w->findChild<QAbstractButton *>(QLatin1String(pressFirst))->click();
        auto *e = w->findChild<QLineEdit *>(QLatin1String(box));
        QVERIFY(e);
        e->setText(QString::fromLatin1(typed));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
    };
}

} // namespace

// Both std::function types must be registered as metatypes before they can be carried in QTest
// data columns.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Act)

// Server gone or a table missing: the boxes that look up partners, goods and members say that
// the lookup failed (the reason goes to the log), never that nothing matched.
class LookupFailuresWindowTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

private Q_SLOTS:
    void init()
    {
        // Created per row and deleted in cleanup, because a row may drop a table or cut the
        // connection of its own database.
        mDb = new TestDatabase;
        Session::current() = Session();
        Session::current().user = QStringLiteral("admin");
        Session::current().minusStoresFlag = QStringLiteral("0");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
        Session::current() = Session();
    }

    void aFailedLookupSaysSo_data()
    {
        QTest::addColumn<Make>("window");
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("gone"); // the database out of reach instead of the table dropped
        const QString partner = QStringLiteral("查询客商失败");
        const QString goods = QStringLiteral("查询商品失败");
        const QString member = QStringLiteral("查询会员失败");
        // Each case becomes two rows that differ only in the last column: false drops the table,
        // true makes the server unreachable.
        const auto rows = [](const char *name, const Make &make, const Act &act, const char *table, const QString &failure) {
            QTest::newRow(qPrintable(QStringLiteral("%1, table dropped").arg(QString::fromUtf8(name))))
                << make << act << QString::fromLatin1(table) << failure << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, server gone").arg(QString::fromUtf8(name))))
                << make << act << QString::fromLatin1(table) << failure << true;
        };
        rows("滞销品种查询 客商编号", make<Tfmkcjycx>(), enterIn("RzEdit3", "46"), "client", partner);
        rows("滞销品种查询 商品", make<Tfmkcjycx>(), enterIn("RzEdit1", "amx"), "goods", goods);
        rows("客商进货汇总", make<TFmksjh>(), enterIn("Edit1", "46"), "client", partner);
        rows("商品进销存 供应商", make<Tfmspjxc>(), enterIn("RzEdit3", "46"), "client", partner);
        rows("供应商进货报表", make<Tfmjhbb>(), enterIn("RzEdit1", "46"), "client", partner);
        rows("客商信息管理", make<Tfmks>(), enterIn("RzEdit1", "46"), "client", partner);
        rows("药品验收开票 供应商", make<Tfmjhysd>(), enterIn("RzEdit2", "46", "RzToolButton1"), "client", partner);
        rows("商品信息管理", make<Tfmspxx>(), enterIn("RzEdit1", "amx"), "goods", goods);
        rows("商品零售汇总 商品", make<Tfmsp>(), enterIn("Edit1", "amx"), "goods", goods);
        rows("商品进货汇总 商品", make<TFmspjh>(), enterIn("Edit1", "amx"), "goods", goods);
        rows("库存余额 商品定位", make<Tfmkcyeb>(), enterIn("RzEdit3", "amx"), "goods", goods);
        rows("会员管理", make<Tfmhygl>(), enterIn("RzEdit1", "M001"), "hyzl", member);
        rows("零售开票 会员", make<Tfmlskp>(), enterIn("RzEdit1", "M001"), "hyzl", member);
        rows("零售预定 会员", make<Tfmlsyd>(), enterIn("RzEdit1", "M001"), "hyzl", member);
    }
    void aFailedLookupSaysSo()
    {
        REQUIRE_DB(*mDb);
        QFETCH(Make, window);
        QFETCH(Act, act);
        QFETCH(QString, table);
        QFETCH(QString, failure);
        QFETCH(bool, gone);
        ScriptedPrompt prompts;
        // Every modal dialog that a window opens is answered Rejected, so no row blocks waiting
        // for input.
        Modal::setHook([](QDialog *) { return int(QDialog::Rejected); });
        Tfmmain main;
        std::unique_ptr<QWidget> w(window());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Opening the window must not prompt on its own, so any prompt seen after the break comes
        // from the lookup.
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));
        if (gone) {
            mDb->goOutOfReach();
        } else {
            QSqlQuery drop(mDb->db());
            // CASCADE is added only on PostgreSQL, where objects depending on the table would
            // otherwise stop the drop.
            QVERIFY2(drop.exec(QStringLiteral("DROP TABLE ") + table
                               + (TestDatabase::isPostgres() ? QStringLiteral(" CASCADE") : QString())),
                     qPrintable(drop.lastError().text()));
        }
        act(w.get());
        Modal::setHook({});
        QVERIFY2(!prompts.texts().isEmpty(), "nothing was said");
        // The first prompt must start with the failure text, and no prompt may say that nothing
        // matched. A window that reports the failure and then also reports 没有符合条件 still fails the
        // row.
        QVERIFY2(prompts.texts().first().startsWith(failure), qPrintable(prompts.texts().join(u'|')));
        for (const QString &t : prompts.texts())
            QVERIFY2(!t.contains(QStringLiteral("没有符合条件")), qPrintable(t));
    }
};

#include "lookupfailures_test.moc"
PHARMA_TEST(LookupFailuresWindowTest, BothEngines)
