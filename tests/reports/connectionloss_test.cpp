#include "docfixture.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pwncx.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "reports/pjhbb.h"
#include "stock/pjhysd.h"

#include <memory>
#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace docfixture;
using salesfixture::child;

namespace {

const QString kLost = QStringLiteral("数据库连接已断开，已重新连接，请再试一次");

// Prompts as the user answers them; the server ends the workstation's session while the
// question `endAt` is on screen (as a restart during the question does).
class PromptsWithRestart : public ScriptedPrompt
{
public:
    Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon, Buttons buttons) override
    {
        if (tdb && text == endAt) {
            endAt.clear();
            if (!tdb->endOtherSessions())
                qFatal("the server did not end the sessions");
        }
        return ScriptedPrompt::showMessage(parent, text, caption, icon, buttons);
    }
    const TestDatabase *tdb = nullptr;
    QString endAt;
};

QStringList failures(const ScriptedPrompt &p)
{
    QStringList out;
    for (const QString &t : p.texts())
        if (t.contains(QStringLiteral("失败")) || t.contains(QStringLiteral("数据库")))
            out << t;
    return out;
}

} // namespace

// Windows open while the server ends the workstation's session carry on without being closed.
class ConnectionLossTest : public QObject
{
    Q_OBJECT
    // Owned here: an init() that skips is not followed by cleanup().
    std::unique_ptr<TestDatabase> mDb;

    void endSessions()
    {
        QVERIFY(mDb->endOtherSessions());
    }

private Q_SLOTS:
    void init()
    {
        mDb = std::make_unique<TestDatabase>();
        REQUIRE_DB(*mDb);
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("1");
        Session::current().nearExpiryDays = 0;
    }
    void cleanup()
    {
        mDb.reset();
    }

    // 编辑 reads the document again; the save that was asked while the session ended fails
    // once and says so, keeps the sheet, and saves it when pressed again, once.
    void acceptanceEditAndSave()
    {
        const qint64 goods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 0);
        const qint64 supplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        addAcceptance(QStringLiteral("JH0000001"), QStringLiteral("2025-03-02"), supplier, goods, 1, 0, 12.5);
        exec(QStringLiteral("UPDATE proofs SET F_staff = '张采购'"));
        exec(QStringLiteral("UPDATE proofm SET F_qty = 2, f_storeloc = 'A区', f_enddate = '2028-01-01', f_goodsproofno = 'B1'"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('A区')"));
        PromptsWithRestart prompts;
        prompts.tdb = mDb.get();
        Tfmjhysd w;
        w.show();
        QCOMPARE(w.lines()->text(1, Acceptance::Qty), QStringLiteral("2"));

        endSessions();
        child<QAbstractButton>(&w, "RzToolButton3")->click(); // 编辑
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.session().isEntry());
        w.lines()->setText(1, Acceptance::Qty, QStringLiteral("5"));

        prompts.endAt = QStringLiteral("确认要保存验收单吗?");
        child<QAbstractButton>(&w, "RzToolButton2")->click(); // 保存
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("确认要保存验收单吗?"), QStringLiteral("保存失败！！\n") + kLost}));
        QVERIFY(w.session().isEntry());
        QCOMPARE(w.lines()->text(1, Acceptance::Qty), QStringLiteral("5"));
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM proofm")).toDouble(), 2.0);

        prompts.clear();
        child<QAbstractButton>(&w, "RzToolButton2")->click();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(prompts.texts().contains(QStringLiteral("保存成功！！")));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofm")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM proofm")).toDouble(), 5.0);
    }

    // A report queried again after the loss shows its rows.
    void reportQueriesAgain()
    {
        exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename, f_flag, F_kslx) VALUES (1, '供应商S', 'gyss', 0, 0)"));
        const qint64 goods = addGoods(QStringLiteral("药品G"), QStringLiteral("ypg"), 5, 0);
        addAcceptance(QStringLiteral("JH1"), QStringLiteral("2025-03-02"), 1, goods, 1, 1, 5);
        ScriptedPrompt prompts;
        Tfmjhbb w;
        w.show();
        child<QDateEdit>(&w, "DateTimePicker1")->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(&w, "DateTimePicker2")->setDate(QDate(2025, 3, 31));
        child<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("1"));
        child<QPushButton>(&w, "RzBitBtn1")->click();
        QCOMPARE(w.ADOQuery1()->rowCount(), 1);
        endSessions();
        child<QPushButton>(&w, "RzBitBtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(w.ADOQuery1()->rowCount(), 1);
    }

    // The universal query reads its definitions and runs one on its read-only connection.
    void universalQueryOpensAndRuns()
    {
        addGoods(QStringLiteral("药品G"), QStringLiteral("ypg"), 5, 0);
        ScriptedPrompt prompts;
        {
            Tfmwncx first;
            first.show();
        }
        endSessions();
        Tfmwncx w;
        w.show();
        QCOMPARE(failures(prompts), QStringList());
        auto *names = child<QComboBox>(&w, "RzComboBox1");
        QVERIFY(names->findText(QStringLiteral("零售单")) >= 0);
        names->setEditText(QStringLiteral("零售单"));
        auto run = [&] {
            Modal::ScopedHook hook([](QDialog *d) {
                d->show();
                QTest::keyClick(d->findChild<QListWidget *>(QStringLiteral("LbfilterFrm1")), Qt::Key_F8);
                return drive::resultOf(d);
            });
            child<QPushButton>(&w, "RzBitBtn1")->click();
        };
        run();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.ADODataSet1()->isOpen());
        endSessions();
        run();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.ADODataSet1()->isOpen());
    }
};

#include "connectionloss_test.moc"
PHARMA_TEST(ConnectionLossTest, BothEngines)
