/*
 * Drives the user list window Tfmyhgl, its editor Tfmzjyh and the password dialog TFMChgPwd
 * through their buttons and fields. Each test then checks the prompts, focus, button states and
 * the users table. Widgets are found by object name: the list's buttons as RzToolButton1 to 6, its
 * grid as RzStringGrid1 and the dialog's edits and buttons by their form names, so renaming them
 * in the forms breaks these tests. ScriptedPrompt collects the prompts shown while it lives and
 * hands out queued answers. Both test classes reset the session and open a fresh TestDatabase in
 * init, seed users only when it opened, and free it in cleanup.
 */
#include "app/core/session.h"
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pmain.h"
#include "app/pyhgl.h"
#include "app/pzjyh.h"
#include "app/unchgpwd.h"
#include "app/core/users.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

using namespace apptest;

namespace {

// n is the button's place in the toolbar: 1 for 新增 through 6 for 退出.
QToolButton *button(QWidget *list, int n)
{
    return list->findChild<QToolButton *>(QStringLiteral("RzToolButton%1").arg(n));
}

// 新增 修改 删除 保存 放弃 退出, enabled or not.
QString buttonStates(QWidget *list)
{
    // Produces six characters, '1' for enabled. Browsing, for example, gives 111001: 新增, 修改, 删除
    // and 退出 are on, 保存 and 放弃 off.
    QString s;
    for (int n = 1; n <= 6; ++n)
        s += button(list, n)->isEnabled() ? u'1' : u'0';
    return s;
}

// The browsing state: nothing is being edited, so only the editing pair is off.
const QString kBrowse = QStringLiteral("111001");
// The entry state: only 保存 and 放弃 are enabled, so no second edit, delete or exit can start while
// the editor is open.
const QString kEntry = QStringLiteral("000110");

QTableWidget *grid(QWidget *list)
{
    return list->findChild<QTableWidget *>(QStringLiteral("RzStringGrid1"));
}

// Compares column 1, the user name, exactly, blanks and case included; returns -1 when no row
// matches.
int rowOf(QWidget *list, const QString &name)
{
    for (int r = 0; r < grid(list)->rowCount(); ++r)
        if (grid(list)->item(r, 1)->text() == name)
            return r;
    return -1;
}

void selectUser(QWidget *list, const QString &name)
{
    // QVERIFY2 records a failure and returns from this helper only.
    const int row = rowOf(list, name);
    QVERIFY2(row >= 0, qPrintable(name));
    // Moving the grid's current row is what the list takes as the selection, as SelectedUserId in
    // renamingAUser shows.
    grid(list)->setCurrentCell(row, 1);
}

QStringList namesInTable()
{
    // Reads the users table directly on the default connection, independent of the grid, so that
    // tests compare what was really stored.
    QSqlQuery q(QStringLiteral("SELECT usrnam FROM users ORDER BY users"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// Every slot builds its own Tfmyhgl over the two users that init adds. mAdmin and mBob keep the
// ids that addUser returned for them.
class UserListTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    // Stays 0 when the database did not open.
    int mAdmin = 0;
    int mBob = 0;

private Q_SLOTS:
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDb = new TestDatabase;
        // Seeding is skipped when the database is unavailable; each test then stops at REQUIRE_DB.
        if (mDb->ok()) {
            mAdmin = addUser(QStringLiteral("admin"), QStringLiteral("a"));
            mBob = addUser(QStringLiteral("bob"), QStringLiteral("a-much-longer-password"), QStringLiteral("A01"));
        }
    }
    // Runs after every slot, so each slot starts from a new database.
    void cleanup() { delete mDb; }

    void listShowsEveryUserWithTheSameMask()
    {
        REQUIRE_DB(*mDb);
        Tfmyhgl list;
        list.show();
        QTableWidget *g = grid(&list);
        QCOMPARE(g->columnCount(), 3);
        QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral("编号"));
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("用户名"));
        QCOMPARE(g->horizontalHeaderItem(2)->text(), QStringLiteral("密码"));
        // Exactly the two users seeded by init, admin in row 0 and bob in row 1.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->item(0, 0)->text(), QString::number(mAdmin));
        QCOMPARE(g->item(1, 1)->text(), QStringLiteral("bob"));
        // Neither the hash nor the length of a password shows.
        QCOMPARE(g->item(0, 2)->text(), g->item(1, 2)->text());
        QVERIFY(!g->item(0, 2)->text().contains(u'$'));
        // The column widths set by the list, in pixels: 60, 131 and 90.
        QCOMPARE(g->columnWidth(0), 60);
        QCOMPARE(g->columnWidth(1), 131);
        QCOMPARE(g->columnWidth(2), 90);
        QCOMPARE(buttonStates(&list), kBrowse);
        QCOMPARE(list.focusWidget(), g);
    }

    void addingAUser()
    {
        REQUIRE_DB(*mDb);
        // Created before the window acts, so it collects every prompt that follows.
        ScriptedPrompt prompts;
        Tfmyhgl list;
        list.show();
        button(&list, 1)->click();
        QCOMPARE(buttonStates(&list), kEntry);
        Tfmzjyh *editor = list.editor();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("添加用户"));
        QVERIFY(editor->passwordEdit()->isEnabled() && editor->confirmationEdit()->isEnabled());
        // The name has a trailing blank and the password blanks on both sides. The name is stored
        // as typed, while the password is trimmed before it is compared with the confirmation and
        // hashed.
        editor->nameEdit()->setText(QStringLiteral("营业员 "));
        editor->passwordEdit()->setText(QStringLiteral(" pw-1 "));
        editor->confirmationEdit()->setText(QStringLiteral("pw-1"));
        // 保存 validates, stores, shows one prompt, closes the editor, returns to browsing and
        // refills the grid with the new user as the third row.
        button(&list, 4)->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral(" 数据保存成功！")});
        QVERIFY(!list.editor());
        QCOMPARE(buttonStates(&list), kBrowse);
        QCOMPARE(grid(&list)->rowCount(), 3);
        QCOMPARE(grid(&list)->item(2, 1)->text(), QStringLiteral("营业员 "));
        QString error;
        // Found without its trailing blank, so the lookup does not depend on that blank.
        const auto added = Users::findByName(QStringLiteral("营业员"), &error);
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("营业员 ")); // kept as typed
        // A new user gets rights "1" and an empty retail return flag.
        QCOMPARE(added->rights, QStringLiteral("1"));
        QCOMPARE(added->retailReturnFlag, QString());
        // The password is kept trimmed, as the login compares it.
        QVERIFY(Users::checkPassword(QStringLiteral("营业员 "), QStringLiteral("pw-1"), &error));
        // The stored hash contains no trace of the typed password.
        QVERIFY(!storedHash(added->id).contains(QStringLiteral("pw-1")));
    }

    void refusedEntries_data()
    {
        // Each row describes one refusal: the exact prompt, surrounding blanks included, and the
        // object name of the field that must hold focus afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << QStringLiteral("  ") << QStringLiteral("p") << QStringLiteral("p")
                                 << QStringLiteral(" 用户名称不能为空，请重新输入 ") << QStringLiteral("RzEdit1");
        // A password of blanks only counts as empty.
        QTest::newRow("no password") << QStringLiteral("carol") << QStringLiteral(" ") << QStringLiteral("p")
                                     << QStringLiteral(" 用密码不能为空，请重新输入 ") << QStringLiteral("RzEdit2");
        QTest::newRow("no confirmation") << QStringLiteral("carol") << QStringLiteral("p") << QString()
                                         << QStringLiteral(" 用确认密码不能为空，请重新输入 ") << QStringLiteral("RzEdit3");
        QTest::newRow("mismatch") << QStringLiteral("carol") << QStringLiteral("p") << QStringLiteral("q")
                                  << QStringLiteral(" 密码输入不一致，请重新输入 ") << QStringLiteral("RzEdit3");
        // Names clash regardless of case and surrounding blanks, so ADMIN, "admin " and " Bob" all
        // hit existing users.
        QTest::newRow("ADMIN") << QStringLiteral("ADMIN") << QStringLiteral("p") << QStringLiteral("p")
                               << QStringLiteral(" 用户名已存在，请重新输入 ") << QStringLiteral("RzEdit1");
        QTest::newRow("admin with blank") << QStringLiteral("admin ") << QStringLiteral("p") << QStringLiteral("p")
                                          << QStringLiteral(" 用户名已存在，请重新输入 ") << QStringLiteral("RzEdit1");
        QTest::newRow("Bob") << QStringLiteral(" Bob") << QStringLiteral("p") << QStringLiteral("p")
                             << QStringLiteral(" 用户名已存在，请重新输入 ") << QStringLiteral("RzEdit1");
    }
    void refusedEntries()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedPrompt prompts;
        Tfmyhgl list;
        list.show();
        button(&list, 1)->click();
        Tfmzjyh *editor = list.editor();
        editor->nameEdit()->setText(name);
        editor->passwordEdit()->setText(password);
        editor->confirmationEdit()->setText(confirmation);
        // The mismatch leaves the focus where it was.
        editor->confirmationEdit()->setFocus();
        button(&list, 4)->click();
        QCOMPARE(prompts.texts(), QStringList{message});
        // Each refusal moves focus to its field; in the mismatch row that is the confirmation,
        // where focus already was.
        QCOMPARE(editor->focusWidget()->objectName(), focus);
        // After a refusal the same editor stays open in entry mode, and the table still holds only
        // admin and bob.
        QCOMPARE(list.editor(), editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(buttonStates(&list), kEntry);
        QCOMPARE(namesInTable(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));
    }

    void renamingAUser()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmyhgl list;
        list.show();
        // Nothing selected yet: 修改 and 删除 do nothing.
        button(&list, 2)->click();
        button(&list, 3)->click();
        QVERIFY(!list.editor());
        QVERIFY(prompts.shown.isEmpty());

        selectUser(&list, QStringLiteral("bob"));
        // The selection yields bob's id, which 修改 then edits.
        QCOMPARE(list.SelectedUserId, mBob);
        button(&list, 2)->click();
        Tfmzjyh *editor = list.editor();
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改用户"));
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("bob"));
        // Editing changes only the name, so both password fields are disabled.
        QVERIFY(!editor->passwordEdit()->isEnabled() && !editor->confirmationEdit()->isEnabled());
        QCOMPARE(buttonStates(&list), kEntry);

        // Admin collides with admin, another user, despite the different case.
        editor->nameEdit()->setText(QStringLiteral("Admin"));
        button(&list, 4)->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral(" 用户名已存在，请重新输入 ")});
        editor->nameEdit()->setText(QStringLiteral("  "));
        button(&list, 4)->click();
        QCOMPARE(prompts.lastText(), QStringLiteral(" 用户名称不能为空，请重新输入 "));
        // Neither refused save reached the table.
        QCOMPARE(namesInTable(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));

        // Its own name in another letter case is no collision.
        prompts.clear();
        editor->nameEdit()->setText(QStringLiteral("Bob"));
        button(&list, 4)->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral(" 数据保存成功！")});
        QCOMPARE(namesInTable(), (QStringList{QStringLiteral("admin"), QStringLiteral("Bob")}));
        QCOMPARE(buttonStates(&list), kBrowse);
        QVERIFY(!list.editor());
        // The password and rights stay as they were.
        QString error;
        // checkPassword returns the user on success, so its rights can be read straight off the
        // result.
        QCOMPARE(Users::checkPassword(QStringLiteral("Bob"), QStringLiteral("a-much-longer-password"), &error)->rights,
                 QStringLiteral("A01"));
        // The list was refilled: a row must be chosen again.
        QCOMPARE(list.SelectedUserId, 0);
    }

    void deletingAUser()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmyhgl list;
        list.show();
        // "admin" cannot be deleted: no question, nothing happens.
        selectUser(&list, QStringLiteral("admin"));
        button(&list, 3)->click();
        QVERIFY(prompts.shown.isEmpty());

        selectUser(&list, QStringLiteral("bob"));
        // No is queued as the answer to the confirmation, so this delete stops there.
        prompts.answers.enqueue(PromptService::Answer::No);
        button(&list, 3)->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("确认删除？")});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("警告"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Warning);
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNo);
        QCOMPARE(namesInTable().size(), 2);

        // With no answer queued, the confirmation goes through and bob is deleted.
        prompts.clear();
        selectUser(&list, QStringLiteral("bob"));
        button(&list, 3)->click();
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("确认删除？"), QStringLiteral(" 数据删除成功！")}));
        QCOMPARE(namesInTable(), QStringList{QStringLiteral("admin")});
        // The grid is refilled after the delete and shows admin alone.
        QCOMPARE(grid(&list)->rowCount(), 1);
        // Pressing 删除 again does not reach another row.
        prompts.clear();
        button(&list, 3)->click();
        QVERIFY(prompts.shown.isEmpty());
    }

    void leavingTheEditor_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("放弃") << false;
        QTest::newRow("editor's close box") << true;
    }
    void leavingTheEditor()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmyhgl list;
        list.show();
        button(&list, 1)->click();
        // A QPointer turns null when the editor is destroyed, so the test can check its deletion
        // without holding a dangling pointer.
        QPointer<Tfmzjyh> editor = list.editor();
        editor->nameEdit()->setText(QStringLiteral("carol"));
        QFETCH(bool, byCloseBox);
        if (byCloseBox)
            editor->close();
        else
            button(&list, 5)->click();
        // The editor is removed through a deferred delete, so DeferredDelete events must be
        // flushed before the pointer can be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor);
        QCOMPARE(buttonStates(&list), kBrowse);
        // 保存 is disabled again; pressed anyway it writes nothing.
        button(&list, 4)->click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(namesInTable().size(), 2);
    }
};

// Drives TFMChgPwd, parented to a fresh main window, for bob and ann. Both share one password, so
// a change to one can be told from the other by hash.
class ChangePasswordTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    Tfmmain *mMain = nullptr;
    int mBob = 0;
    int mAnn = 0;

    // Types into the three edits by object name and presses BitBtn1, the button that submits the
    // change.
    void fill(QDialog &d, const QString &old, const QString &fresh, const QString &confirmation)
    {
        d.findChild<QLineEdit *>(QStringLiteral("OldPwd"))->setText(old);
        d.findChild<QLineEdit *>(QStringLiteral("NewPwd"))->setText(fresh);
        d.findChild<QLineEdit *>(QStringLiteral("CfmPwd"))->setText(confirmation);
        d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    }

private Q_SLOTS:
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDb = new TestDatabase;
        // Created for every test and used as the parent of each dialog.
        mMain = new Tfmmain;
        if (mDb->ok()) {
            mBob = addUser(QStringLiteral("bob"), QStringLiteral("old-pw"));
            mAnn = addUser(QStringLiteral("ann"), QStringLiteral("old-pw"));
        }
    }
    void cleanup()
    {
        delete mMain;
        delete mDb;
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");
        // A wrong old password comes with the Critical icon, while input problems come with
        // Information.
        const int error = int(PromptService::Icon::Critical);
        const int info = int(PromptService::Icon::Information);
        QTest::newRow("wrong old password") << QStringLiteral("old") << QStringLiteral("n") << QStringLiteral("n")
                                            << QStringLiteral("旧密码输入错误!") << error << QStringLiteral("OldPwd");
        // A quoted SQL fragment typed as the old password is treated as a wrong password and
        // nothing more.
        QTest::newRow("injected old password") << QStringLiteral("x' or '1'='1") << QStringLiteral("n") << QStringLiteral("n")
                                               << QStringLiteral("旧密码输入错误!") << error << QStringLiteral("OldPwd");
        // The old password with a leading blank still matches, so this refusal comes only from the
        // blank new password.
        QTest::newRow("empty new password") << QStringLiteral(" old-pw") << QStringLiteral("  ") << QStringLiteral("  ")
                                            << QStringLiteral("密码不可为空!") << info << QStringLiteral("NewPwd");
        QTest::newRow("mismatch") << QStringLiteral("old-pw") << QStringLiteral("n1") << QStringLiteral("n2")
                                  << QStringLiteral("新密码与确认密码不一致!") << info << QStringLiteral("NewPwd");
    }
    void refusals()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        Session::current().user = QStringLiteral("bob");
        ScriptedPrompt prompts;
        TFMChgPwd dialog(mMain);
        dialog.show();
        // Focus starts on the confirmation, so the expected focus field shows where the dialog
        // moved it.
        dialog.findChild<QLineEdit *>(QStringLiteral("CfmPwd"))->setFocus();
        fill(dialog, old, fresh, confirmation);
        QCOMPARE(prompts.texts(), QStringList{message});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(int(prompts.shown.first().icon), icon);
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(dialog.isVisible());
        QString error;
        // Every refusal leaves bob's old password valid.
        QVERIFY(Users::checkPassword(QStringLiteral("bob"), QStringLiteral("old-pw"), &error));
    }

    void changesOnlyTheUserLoggedIn()
    {
        REQUIRE_DB(*mDb);
        // The name as the login shows it may differ in case and blanks; ann keeps her password.
        Session::current().user = QStringLiteral(" BOB ");
        ScriptedPrompt prompts;
        TFMChgPwd dialog(mMain);
        dialog.show();
        // All three entries carry stray blanks; they match once trimmed, and new-pw is what gets
        // stored.
        fill(dialog, QStringLiteral("old-pw "), QStringLiteral(" new-pw"), QStringLiteral("new-pw "));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("密码修改成功!")});
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Information);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(PasswordHash::verify(storedHash(mBob), QStringLiteral("new-pw")));
        // ann's hash still matches her old password, so only the session's user was updated.
        QVERIFY(PasswordHash::verify(storedHash(mAnn), QStringLiteral("old-pw")));
    }

    void aRefusedUpdateIsReportedAndTheDialogStays()
    {
        REQUIRE_DB(*mDb);
        // A trigger that raises "locked" on any update of users makes the password update fail on
        // each engine.
        QSqlQuery q;
        if (TestDatabase::isPostgres()) {
            QVERIFY(q.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ LANGUAGE plpgsql")));
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON users FOR EACH ROW EXECUTE FUNCTION refuse()")));
        } else {
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON users BEGIN SELECT RAISE(ABORT, 'locked'); END")));
        }
        Session::current().user = QStringLiteral("bob");
        ScriptedPrompt prompts;
        TFMChgPwd dialog(mMain);
        dialog.show();
        fill(dialog, QStringLiteral("old-pw"), QStringLiteral("n"), QStringLiteral("n"));
        // Two prompts appear: the general error message first, then one that carries the engine's
        // own message.
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.shown.first().text, QStringLiteral("操作时出现错误!"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        QVERIFY(prompts.shown.last().text.contains(QStringLiteral("locked")));
        QVERIFY(dialog.isVisible());
        // The failed update leaves bob's old password in place.
        QVERIFY(PasswordHash::verify(storedHash(mBob), QStringLiteral("old-pw")));
    }

    void cancelCloses()
    {
        REQUIRE_DB(*mDb);
        Session::current().user = QStringLiteral("bob");
        ScriptedPrompt prompts;
        TFMChgPwd dialog(mMain);
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("OldPwd"))->setText(QStringLiteral("old-pw"));
        // BitBtn2 cancels: the dialog closes as rejected without showing any prompt, even with the
        // old password filled in.
        dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(prompts.shown.isEmpty());
    }
};

#include "users_test.moc"
PHARMA_TEST(UserListTest, BothEngines)
PHARMA_TEST(ChangePasswordTest, BothEngines)
