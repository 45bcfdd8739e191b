#include "apptest.h"
#include "progresscancel.h"
#include "sqlsteps.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/core/session.h"
#include "app/pmain.h"
#include "app/pwncx.h"
#include "app/rqnquery.h"
#include "app/windows.h"
#include "platform/core/connection.h"
#include "platform/core/dialect.h"
#include "platform/core/statementcache.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace apptest;

namespace {

template <class T>
T *field(QObject *w, const char *name)
{
    T *f = w->findChild<T *>(QLatin1String(name));
    if (!f)
        qFatal("no %s", name);
    return f;
}

void click(QWidget *w, const char *button)
{
    field<QPushButton>(w, button)->click();
}

void seedGoods()
{
    QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO goods (bz, F_goodsname, F_qty) VALUES "
                                            "(3, '阿莫西林胶囊', 10), (3, '布洛芬', 5), (3, '阿莫西林颗粒', 2)")));
}

// The condition dialog driven by a hook: for each condition the field's row, the comparison,
// the value; then F8 (or Esc when `cancel`). What the dialog showed is kept.
struct ConditionDialog {
    struct Step {
        int row;
        QString comparison;
        QString value;
    };
    QList<Step> steps;
    bool cancel = false;
    QString memo;
    bool dateShown = false;
    QString dateCaption;

    Modal::ScopedHook hook{[this](QDialog *d) {
        d->show();
        dateShown = field<QWidget>(d, "PnlDate")->isVisibleTo(d);
        dateCaption = field<QLabel>(d, "LbDate")->text();
        auto *list = field<QListWidget>(d, "LbfilterFrm1");
        for (const Step &s : std::as_const(steps)) {
            list->setCurrentRow(s.row);
            auto *compare = field<QComboBox>(d, "CmbCompare1");
            compare->setCurrentIndex(compare->findText(s.comparison));
            field<QLineEdit>(d, "EdtfilterFrm")->setText(s.value);
            QTest::keyClick(field<QLineEdit>(d, "EdtfilterFrm"), Qt::Key_F2);
        }
        memo = field<QPlainTextEdit>(d, "MemfilterFrm1")->toPlainText();
        QTest::keyClick(list, cancel ? Qt::Key_Escape : Qt::Key_F8);
        return resultOf(d);
    }};
};

QStringList column(Tfmwncx &w, int c)
{
    QStringList out;
    QAbstractItemModel *m = field<QTableView>(&w, "RzDBGrid1")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// 新增 or 编辑, the editor filled, 保存.
void saveDefinition(Tfmwncx &w, const char *button, const QString &name, const QString &sql, const QStringList &lines,
                    const QString &dateField = QString())
{
    click(&w, button);
    QVERIFY(field<QGroupBox>(&w, "RzGroupBox1")->isVisibleTo(&w));
    field<QLineEdit>(&w, "RzEdit1")->setText(name);
    field<QPlainTextEdit>(&w, "RzMemo1")->setPlainText(sql);
    field<QLineEdit>(&w, "RzEdit2")->setText(dateField);
    auto *grid = field<QTableWidget>(&w, "RzStringGrid1");
    grid->clearContents();
    for (int i = 0; i < lines.size(); ++i)
        grid->setItem(i, 0, new QTableWidgetItem(lines.at(i)));
    click(&w, "RzBitBtn5");
}

void choose(Tfmwncx &w, const QString &name)
{
    field<QComboBox>(&w, "RzComboBox1")->setEditText(name);
}

const QString kGoodsSql = QStringLiteral("SELECT F_spid AS 编号, F_goodsname AS 品名, F_qty AS 数量 FROM goods");

// The statements the server's superuser runs once in the program's PostgreSQL database.
QStringList serverSetUpStatements()
{
    QFile f(QStringLiteral(PHARMA_SOURCE_DIR "/scripts/pg-revoke-signals.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString s = line.trimmed();
        if (!s.isEmpty() && !s.startsWith(QStringLiteral("--")))
            out << s;
    }
    return out;
}

} // namespace

class WncxWindowTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;

private Q_SLOTS:
    void init() { mDb = new TestDatabase; }
    void cleanup() { delete mDb; }

    void definitionSavedQueriedAndExported()
    {
        REQUIRE_DB(*mDb);
        seedGoods();
        ScriptedPrompt prompts;
        Tfmwncx w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("万能查询"));
        QVERIFY(field<QComboBox>(&w, "RzComboBox1")->findText(QStringLiteral("零售单")) >= 0);
        QVERIFY(!field<QPushButton>(&w, "RzBitBtn4")->isEnabled());
        QCOMPARE(field<QTableWidget>(&w, "RzStringGrid1")->rowCount(), 19);

        saveDefinition(w, "RzBitBtn3", QStringLiteral("测试"), kGoodsSql,
                       {QStringLiteral("品名?F_goodsname?S"), QStringLiteral("数量?F_qty?I")});
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QVERIFY(!field<QGroupBox>(&w, "RzGroupBox1")->isVisibleTo(&w));
        QVERIFY(field<QPushButton>(&w, "RzBitBtn3")->isEnabled());
        QVERIFY(field<QComboBox>(&w, "RzComboBox1")->findText(QStringLiteral("测试")) >= 0);

        choose(w, QStringLiteral("测试"));
        QVERIFY(field<QPushButton>(&w, "RzBitBtn4")->isEnabled());
        {
            ConditionDialog dlg;
            dlg.steps = {{0, QStringLiteral("完全Like (像)"), QStringLiteral("阿莫")}};
            click(&w, "RzBitBtn1");
            QVERIFY(!dlg.dateShown);
            QCOMPARE(dlg.memo.simplified(), QStringLiteral("品名 像 '阿莫' 并且"));
        }
        QCOMPARE(prompts.lastText(), QStringLiteral(" WHERE F_goodsname Like '%阿莫%' "));
        QCOMPARE(column(w, 1), (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("阿莫西林颗粒")}));
        QCOMPARE(field<QTableView>(&w, "RzDBGrid1")->columnWidth(1), 100);

        // Export: the rows read back; a cancelled file dialog writes nothing and says nothing.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wncx.xlsx"));
        prompts.clear();
        prompts.fileNames.enqueue(file);
        click(&w, "RzBitBtn2");
        QCOMPARE(prompts.lastText(), QStringLiteral("数据成功导出"));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B3")).toString(), QStringLiteral("品名"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B5")).toString(), QStringLiteral("阿莫西林颗粒"));
        prompts.clear();
        click(&w, "RzBitBtn2");
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("save"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("123.xlsx"))));

        // Esc in the condition dialog runs nothing and keeps the result.
        prompts.clear();
        {
            ConditionDialog dlg;
            dlg.cancel = true;
            click(&w, "RzBitBtn1");
        }
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(column(w, 1).size(), 2);

        // Without conditions the base SQL runs as stored.
        {
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
        }
        QCOMPARE(prompts.lastText(), QString());
        QCOMPARE(column(w, 1).size(), 3);
    }

    void typedValuesAreOnlyValues()
    {
        REQUIRE_DB(*mDb);
        seedGoods();
        ScriptedPrompt prompts;
        Tfmwncx w;
        saveDefinition(w, "RzBitBtn3", QStringLiteral("测试"), kGoodsSql, {QStringLiteral("品名?F_goodsname?S")});
        choose(w, QStringLiteral("测试"));
        for (const char *comparison : {"= (等于)", "完全Like (像)", "In (在...中)"}) {
            ConditionDialog dlg;
            dlg.steps = {{0, QString::fromUtf8(comparison), QStringLiteral("'; drop table goods; --")}};
            click(&w, "RzBitBtn1");
            QCOMPARE(w.ADODataSet1()->rowCount(), 0);
            QVERIFY(w.ADODataSet1()->isOpen());
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM goods")), 3);
        QVERIFY(!prompts.texts().join(u' ').contains(QStringLiteral("查询失败")));
    }

    void editReplacesTheLinesUnderTheNewName()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmwncx w;
        saveDefinition(w, "RzBitBtn3", QStringLiteral("测试"), kGoodsSql,
                       {QStringLiteral("品名?F_goodsname?S"), QStringLiteral("数量?F_qty?I")});
        choose(w, QStringLiteral("测试"));
        click(&w, "RzBitBtn4");
        QCOMPARE(w.EditMode, QStringLiteral("2"));
        QVERIFY(!field<QPushButton>(&w, "RzBitBtn4")->isEnabled());
        QCOMPARE(field<QLineEdit>(&w, "RzEdit1")->text(), QStringLiteral("测试"));
        QCOMPARE(field<QPlainTextEdit>(&w, "RzMemo1")->toPlainText(), kGoodsSql);
        auto *grid = field<QTableWidget>(&w, "RzStringGrid1");
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("数量?F_qty?I"));
        // F5 deletes the line the user is on, after asking.
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_F5);
        QCOMPARE(prompts.lastText(), QStringLiteral("确认要删除当前行吗?"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("数量?F_qty?I"));
        QCOMPARE(grid->rowCount(), 18);
        // Enter on the last line adds one.
        grid->setCurrentCell(17, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 19);
        QCOMPARE(grid->currentRow(), 18);

        field<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("测试二"));
        grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("编号?F_spid?I")));
        click(&w, "RzBitBtn5");
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncxmx WHERE F_name = '测试'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncxmx WHERE F_name = '测试二'")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncx WHERE F_name = '测试'")), 0);
        auto *names = field<QComboBox>(&w, "RzComboBox1");
        QVERIFY(names->findText(QStringLiteral("测试二")) >= 0);
        QCOMPARE(names->findText(QStringLiteral("测试")), -1);
        QVERIFY(field<QPushButton>(&w, "RzBitBtn4")->isEnabled());

        // 取消 gives 新增 back without saving.
        click(&w, "RzBitBtn3");
        field<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("不存"));
        click(&w, "RzBitBtn6");
        QVERIFY(field<QPushButton>(&w, "RzBitBtn3")->isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncx WHERE F_name = '不存'")), 0);
    }

    void refusedAndBrokenDefinitions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete") << "delete from users" << "查询语句必须以SELECT或WITH开头";
        QTest::newRow("second statement") << "select 1; delete from users" << "查询语句只能是一条语句";
    }

    void refusedAndBrokenDefinitions()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        QFETCH(QString, sql);
        QFETCH(QString, message);
        ScriptedPrompt prompts;
        Tfmwncx w;
        saveDefinition(w, "RzBitBtn3", QStringLiteral("坏"), sql, {});
        QVERIFY2(prompts.lastText().startsWith(message), qPrintable(prompts.lastText()));
        QVERIFY(field<QGroupBox>(&w, "RzGroupBox1")->isVisibleTo(&w));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wncx WHERE F_name = '坏'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 1);
    }

    void storedWritesFailReadOnly()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        // Written past the window, as an older version or another tool could have.
        QVERIFY(QSqlQuery().exec(QStringLiteral(
            "INSERT INTO wncx (F_name, F_sql1) VALUES ('cte', 'WITH d AS (DELETE FROM users RETURNING usrnam) SELECT * FROM d'), "
            "('into', 'SELECT * INTO users2 FROM users'), ('broken', 'SELECT nosuchcolumn FROM goods')")));
        ScriptedPrompt prompts;
        Tfmwncx w;
        for (const char *name : {"cte", "into", "broken"}) {
            prompts.clear();
            choose(w, QString::fromLatin1(name));
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
            QVERIFY2(prompts.lastText().startsWith(QStringLiteral("查询失败")), name);
            QCOMPARE(prompts.shown.last().icon, PromptService::Icon::Critical);
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 1);
    }

    // A stored query runs beside the program like any 查询: the progress shows while the server
    // works on it, and 取消 there stops it and leaves the window as it was.
    void storedQueryRunsBesideWithItsProgress()
    {
        REQUIRE_DB(*mDb);
        seedGoods();
        // A statement the server works on for seconds before its first row.
        const QString slow = TestDatabase::isPostgres()
                                 ? QStringLiteral("SELECT n FROM generate_series(1, 3) AS n, pg_sleep(20) AS s")
                                 : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 100000000) "
                                                  "SELECT count(*) AS n FROM s");
        QVERIFY(execSql(QStringLiteral("INSERT INTO wncx (F_name, F_sql1) VALUES ('慢', ?), ('商品表', ?)"), {slow, kGoodsSql}));
        ScriptedPrompt prompts;
        Tfmwncx w;
        w.show();
        choose(w, QStringLiteral("商品表"));
        {
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
        }
        QCOMPARE(column(w, 1).size(), 3);

        choose(w, QStringLiteral("慢"));
        ProgressCancel cancel(QStringLiteral("正在查询"));
        cancel.start();
        QElapsedTimer t;
        t.start();
        prompts.clear();
        {
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
        }
        QVERIFY(cancel.pressed);
        QVERIFY(w.ADODataSet1()->wasCancelled());
        QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed())));
        // Only the conditions' words came; no failure is reported.
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Information);

        // The next query runs, on a session that was not the cancelled one's.
        choose(w, QStringLiteral("商品表"));
        {
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
        }
        QCOMPARE(column(w, 1).size(), 3);
    }

    // The workstations share one role, and a role may end its own role's sessions: after the
    // server's set-up statements a stored query that ends or cancels sessions only fails.
    void storedQueryEndsNoSession_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("terminate") << "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                   " WHERE usename = current_user AND pid <> pg_backend_pid()";
        QTest::newRow("cancel") << "SELECT pg_cancel_backend(pid) FROM pg_stat_activity"
                                   " WHERE usename = current_user AND pid <> pg_backend_pid()";
    }

    void storedQueryEndsNoSession()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("sessions of a server");
        REQUIRE_DB(*mDb);
        QFETCH(QString, sql);
        const QStringList statements = serverSetUpStatements();
        QVERIFY(!statements.isEmpty());
        // The README gives the same statements to run.
        QFile readme(QStringLiteral(PHARMA_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString readmeText = QString::fromUtf8(readme.readAll());
        for (const QString &s : statements)
            QVERIFY2(readmeText.contains(s), qPrintable(s));

        const QString role = QStringLiteral("shop_%1").arg(QCoreApplication::applicationPid());
        const QString quoted = Dialect::quoteIdentifier(role);
        QVERIFY(TestDatabase::onServer([&](const QSqlDatabase &admin) {
            return execSql(QStringLiteral("DROP ROLE IF EXISTS ") + quoted, {}, admin)
                && execSql(QStringLiteral("CREATE ROLE ") + quoted + QStringLiteral(" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE"),
                           {}, admin);
        }));
        ConnectionSettings asRole = mDb->settings();
        asRole.user = role;
        const QString other = QStringLiteral("other-workstation");
        const auto closeConnection = [](const QString &name) {
            StatementCache::forget(name);
            for (const QString &n : {name, name + QStringLiteral("-readonly")}) {
                if (QSqlDatabase::contains(n)) {
                    QSqlDatabase::database(n, false).close();
                    QSqlDatabase::removeDatabase(n);
                }
            }
        };
        const auto dropRole = qScopeGuard([&] {
            closeConnection(other);
            closeConnection(QString::fromLatin1(QSqlDatabase::defaultConnection));
            delete mDb;
            mDb = nullptr;
            TestDatabase::onServer([&](const QSqlDatabase &admin) {
                return execSql(QStringLiteral("DROP ROLE IF EXISTS ") + quoted, {}, admin);
            });
        });

        // As the server's superuser: the set-up, what the role may use, the stored query.
        for (const QString &s : statements)
            QVERIFY(execSql(s));
        QVERIFY(execSql(QStringLiteral("GRANT CREATE ON SCHEMA public TO ") + quoted));
        QVERIFY(execSql(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + quoted));
        QVERIFY(execSql(QStringLiteral("INSERT INTO wncx (F_name, F_sql1) VALUES ('ends', ?)"), {sql}));

        // Two workstations as the shared role: this one runs the query, the other one idles.
        closeConnection(QString::fromLatin1(QSqlDatabase::defaultConnection));
        QString error;
        DatabaseConnector connector(QDir(mDb->baseDir()).filePath(QStringLiteral("data")), Migrations::shipped());
        QVERIFY2(connector.open(asRole, QString(), &error), qPrintable(error));
        QVERIFY2(connector.open(asRole, other, &error), qPrintable(error));
        const QSqlDatabase otherDb = QSqlDatabase::database(other);
        const QVariant otherPid = queryValue(QStringLiteral("SELECT pg_backend_pid()"), {}, otherDb);
        const QVariant ownPid = queryValue(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(otherPid.isValid() && ownPid.isValid());

        ScriptedPrompt prompts;
        Tfmwncx w;
        choose(w, QStringLiteral("ends"));
        {
            ConditionDialog dlg;
            click(&w, "RzBitBtn1");
        }
        QVERIFY2(prompts.lastText().startsWith(QStringLiteral("查询失败")), qPrintable(prompts.lastText()));
        QCOMPARE(prompts.shown.last().icon, PromptService::Icon::Critical);
        // Both sessions are the ones they were.
        QCOMPARE(queryValue(QStringLiteral("SELECT pg_backend_pid()"), {}, otherDb), otherPid);
        QCOMPARE(queryValue(QStringLiteral("SELECT pg_backend_pid()")), ownPid);
    }

    void ticketsByDate()
    {
        REQUIRE_DB(*mDb);
        seedGoods();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO lsproofs (F_proofno, F_date, F_operator) VALUES ('T1', ?, 'a'), ('T2', '2001-01-01', 'a')"));
        q.addBindValue(today);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_qty, F_money) VALUES "
                                      "('T1', 1, 1, 1, 9.5), ('T2', 1, 1, 1, 3)")));
        ScriptedPrompt prompts;
        Tfmwncx w;
        choose(w, QStringLiteral("零售单"));
        ConditionDialog dlg;
        click(&w, "RzBitBtn1");
        QVERIFY(dlg.dateShown);
        QCOMPARE(dlg.dateCaption, QStringLiteral("日期:"));
        QCOMPARE(prompts.lastText(), QStringLiteral(" WHERE ( F_date BETWEEN  '%1' AND '%1') ").arg(today));
        QCOMPARE(column(w, 0), QStringList{QStringLiteral("T1")});
    }

    // The condition dialog's keys and checks, through the query builder itself.
    void conditionDialogKeys()
    {
        ScriptedPrompt prompts;
        TRQNQuery query;
        query.Field = {QStringLiteral("  品名?F_goodsname?S "), QStringLiteral("数量?F_qty?I"),
                       QStringLiteral("停售?f_tsflag?B?否?是")};
        query.DateBetween = true;
        QVERIFY(!query.Execute());
        QCOMPARE(prompts.lastText(), QStringLiteral("没有设定日期字段的值!"));
        QCOMPARE(prompts.shown.last().caption, QStringLiteral("查询提示"));
        QCOMPARE(prompts.shown.last().icon, PromptService::Icon::Information);
        QCOMPARE(query.Field.first(), QStringLiteral("品名?F_goodsname?S"));

        query.DateBetween = false;
        prompts.clear();
        QString refused, memoAfterAdd, memoAfterDelete, editAfterDelete;
        bool closeTickedWithOpen = false;
        QList<QRect> beforeYesNo, withYesNo;
        bool yesNoShown = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            d->show();
            auto *list = field<QListWidget>(d, "LbfilterFrm1");
            auto *edit = field<QLineEdit>(d, "EdtfilterFrm");
            auto *memo = field<QPlainTextEdit>(d, "MemfilterFrm1");
            // A number that is not one is refused and the value stays for mending.
            list->setCurrentRow(1);
            edit->setText(QStringLiteral("1e5"));
            QTest::keyClick(edit, Qt::Key_F2);
            refused = prompts.lastText() + u'|' + edit->text() + u'|' + memo->toPlainText();
            // Delete clears the conditions, in the value edit too.
            edit->setText(QStringLiteral("12"));
            QTest::keyClick(edit, Qt::Key_F2);
            memoAfterAdd = memo->toPlainText().simplified();
            edit->setCursorPosition(0);
            QTest::keyClick(edit, Qt::Key_Delete);
            editAfterDelete = edit->text();
            memoAfterDelete = memo->toPlainText();
            // A yes/no field shows its box in the value's place; nothing else moves.
            const auto places = [d] {
                QList<QRect> out;
                d->layout()->activate();
                for (const char *name : {"CmbCompare1", "CheckBox2", "CmbLogic1", "dxPE01"})
                    out << field<QWidget>(d, name)->geometry();
                return out;
            };
            beforeYesNo = places();
            list->setCurrentRow(2);
            withYesNo = places();
            yesNoShown = field<QWidget>(d, "dxPE01")->isVisible();
            // " (" brings " )" with it; both are unticked once the condition is added.
            field<QCheckBox>(d, "CheckBox1")->setChecked(true);
            closeTickedWithOpen = field<QCheckBox>(d, "CheckBox2")->isChecked();
            list->setCurrentRow(0);
            edit->setText(QStringLiteral("O'Neil"));
            field<QComboBox>(d, "CmbLogic1")->setCurrentIndex(1);
            QTest::keyClick(edit, Qt::Key_F2);
            if (field<QCheckBox>(d, "CheckBox1")->isChecked() || field<QCheckBox>(d, "CheckBox2")->isChecked())
                closeTickedWithOpen = false;
            QTest::keyClick(list, Qt::Key_F8);
            return resultOf(d);
        });
        QVERIFY(query.Execute());
        QCOMPARE(refused, QStringLiteral("不合法的值!|1e5|"));
        QCOMPARE(memoAfterAdd, QStringLiteral("数量 等于 12 并且"));
        QCOMPARE(editAfterDelete, QStringLiteral("12"));
        QVERIFY(yesNoShown);
        QCOMPARE(withYesNo, beforeYesNo);
        QCOMPARE(memoAfterDelete, QString());
        QVERIFY(closeTickedWithOpen);
        QCOMPARE(query.WhereText.simplified(), QStringLiteral("WHERE ( F_goodsname = 'O''Neil' )"));
        QCOMPARE(query.SqlWhere.simplified(), QStringLiteral("WHERE ( F_goodsname = ? )"));
        QCOMPARE(query.SqlValues, QVariantList{QStringLiteral("O'Neil")});
    }

    void menuOpensOneWindow()
    {
        REQUIRE_DB(*mDb);
        wireMenus();
        ScriptedPrompt prompts;
        Tfmmain main;
        Session::current() = Session{};
        Session::current().user = QStringLiteral("admin");
        main.show();
        main.findChild<QAction *>(QStringLiteral("mnuG06"))->trigger();
        QVERIFY(fmwncx);
        main.findChild<QAction *>(QStringLiteral("mnuG06"))->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        fmwncx->close();
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fmwncx);
        Windows::unwireAll();
    }
};

#include "pwncx_test.moc"
PHARMA_TEST(WncxWindowTest, BothEngines)
