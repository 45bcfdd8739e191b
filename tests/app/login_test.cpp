/*
 * Drives the login that Tulog::run opens over a Tfmmain through its dialog, with Modal::ScopedHook
 * handing each modal dialog to the test. Each test's lambda shows the dialog, picks a user in
 * RzComboBox1, types into RzEdit1, and then presses RzBitBtn1 or RzBitBtn2 or closes the dialog.
 * init resets the current Session, the run-wide Tulog::LoginFailures count and any ProgramEnd
 * request, then writes a boot.ini holding adminpw before a new Tfmmain is made. The tests then
 * read Session::current(), the prompts ScriptedPrompt records, ProgramEnd::requested(), the users
 * table and boot.ini.
 */
#include "app/core/session.h"
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pmain.h"
#include "app/ulogo.h"
#include "platform/modal.h"
#include "platform/core/inifile.h"
#include "platform/core/programend.h"
#include "platform/prompt.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace apptest;

// Each test function, and each of its data rows, runs between init and cleanup, so the database,
// the main window and the session never carry over from one to the next.
class LoginTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    Tfmmain *mMain = nullptr;

    // Runs a login whose dialog `act` drives; returns Tulog::run's answer.
    bool login(const std::function<void(QDialog *)> &act)
    {
        // Modal dialogs opened while hook lives go to this lambda: the dialog is shown first so
        // focus and visibility are real, act drives it, and resultOf(d) is the result handed back.
        Modal::ScopedHook hook([&](QDialog *d) {
            d->show();
            act(d);
            return resultOf(d);
        });
        // hook stays in scope for the whole run, so the dialog handling ends with this call.
        return Tulog::run(mMain);
    }

private Q_SLOTS:
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDb = new TestDatabase;
        // LoginFailures counts wrong passwords across the logins of a run and a success does not
        // reset it, so it is cleared here to make the expected counts of 1 and 2 hold.
        Tulog::LoginFailures = 0;
        ProgramEnd::clear();
        // There are spaces around first-pw, yet the admin logs in with first-pw, so the value is
        // taken trimmed.
        writeBootIni(mDb->baseDir(), "adminpw= first-pw \n");
        mMain = new Tfmmain;
    }
    void cleanup()
    {
        // The main window is deleted before the database it was made against.
        delete mMain;
        delete mDb;
        ProgramEnd::clear();
    }

    void firstStartCreatesAdminFromTheSetting()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        QStringList offered;
        // No user exists yet: the combo box must offer only admin, created from adminpw, and the
        // password from boot.ini logs in.
        QVERIFY(login([&](QDialog *d) {
            auto *users = d->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
            for (int i = 0; i < users->count(); ++i)
                offered << users->itemText(i);
            tryLogin(d, QStringLiteral("admin"), QStringLiteral("first-pw"));
        }));
        QCOMPARE(offered, QStringList{QStringLiteral("admin")});
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(Session::current().user, QStringLiteral("admin"));
        // The created admin gets rights 1 and no retail return flag.
        QCOMPARE(Session::current().rights, QStringLiteral("1"));
        QCOMPARE(Session::current().retailReturnFlag, QString());
        QVERIFY(!ProgramEnd::requested());
        // Only a salted hash is stored.
        const QString hash = storedHash(count(QStringLiteral("SELECT users FROM users WHERE usrnam = 'admin'")));
        // The stored value must be an Argon2 string that does not hold the password as text and
        // still verifies against it.
        QVERIFY(hash.startsWith(QStringLiteral("$argon2")));
        QVERIFY(!hash.contains(QStringLiteral("first-pw")));
        QVERIFY(PasswordHash::verify(hash, QStringLiteral("first-pw")));
        // The first login also creates the bl table.
        QVERIFY(QSqlDatabase::database().tables().contains(QStringLiteral("bl"), Qt::CaseInsensitive));
    }

    // The owner reads the first password in boot.ini while the login shows: it stays there
    // through starts without a login and wrong passwords, and leaves after the first login.
    void firstPasswordStaysUntilTheFirstLogin()
    {
        REQUIRE_DB(*mDb);
        const QString bootPath = QDir(mDb->baseDir()).filePath(QStringLiteral("boot.ini"));
        const auto firstPassword = [&] {
            return IniFile::load(bootPath).value(QStringLiteral("EMS"), QStringLiteral("adminpw"));
        };
        ScriptedPrompt prompts;
        QString whileShown;
        // A wrong password keeps the dialog open with a 密码错误! prompt, and closing the dialog makes
        // the login return false. Still, admin has already been created and adminpw is still in
        // boot.ini.
        QVERIFY(!login([&](QDialog *d) {
            whileShown = firstPassword();
            tryLogin(d, QStringLiteral("admin"), QStringLiteral("wrong"));
            d->close();
        }));
        QCOMPARE(whileShown, QStringLiteral("first-pw"));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("密码错误!")});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 1);
        QCOMPARE(firstPassword(), QStringLiteral("first-pw"));

        // The next start: admin exists already and the key still stands until the login.
        ProgramEnd::clear();
        QVERIFY(login([&](QDialog *d) {
            whileShown = firstPassword();
            tryLogin(d, QStringLiteral("admin"), QStringLiteral("first-pw"));
        }));
        QCOMPARE(whileShown, QStringLiteral("first-pw"));
        QCOMPARE(Session::current().user, QStringLiteral("admin"));
        const IniFile after = IniFile::load(bootPath);
        // After the first successful login adminpw is gone while other keys such as server stay;
        // the raw file is read as well, so first-pw appears nowhere in it.
        QCOMPARE(after.value(QStringLiteral("EMS"), QStringLiteral("adminpw")), QString());
        QCOMPARE(after.value(QStringLiteral("EMS"), QStringLiteral("server")), QStringLiteral("(local)"));
        QFile boot(bootPath);
        QVERIFY(boot.open(QIODevice::ReadOnly));
        QVERIFY(!boot.readAll().contains("first-pw"));
    }

    void firstStartWithoutTheSettingCannotCreateAdmin()
    {
        REQUIRE_DB(*mDb);
        // A value of spaces only counts as no setting.
        writeBootIni(mDb->baseDir(), "adminpw=   \n");
        ScriptedPrompt prompts;
        bool shown = false;
        // The dialog must never open: the login fails at once, requests the end and shows one
        // prompt naming adminpw and boot.ini, and no user is made.
        QVERIFY(!login([&](QDialog *) { shown = true; }));
        QVERIFY(!shown);
        QVERIFY(ProgramEnd::requested());
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.lastText().contains(QStringLiteral("adminpw")));
        QVERIFY(prompts.lastText().contains(QStringLiteral("boot.ini")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM users")), 0);
    }

    // A users table the database does not give: the box says in Chinese what failed (the
    // database's own text goes to the log only), before the dialog shows or at 确定.
    void usersTheDatabaseDoesNotGive()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        QSqlQuery ddl;
        ScriptedPrompt prompts;
        bool stayedOpen = false;
        QVERIFY(!login([&](QDialog *d) {
            // The table is renamed while the dialog is open, so the failure comes at 确定: the
            // prompt shows, the dialog stays open and nobody is logged in.
            QVERIFY2(ddl.exec(QStringLiteral("ALTER TABLE users RENAME TO users_away")), qPrintable(ddl.lastError().text()));
            tryLogin(d, QStringLiteral("admin"), QStringLiteral("pw"));
            stayedOpen = d->isVisible();
            d->close();
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(Session::current().user, QString());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("读取用户失败")});
        // Cleared so that the next login's prompts are compared on their own.
        prompts.clear();

        bool shown = false;
        // With the table still gone, the users cannot be read before the dialog shows, so it never
        // opens, the end is requested and one critical 错误 prompt shows.
        QVERIFY(!login([&](QDialog *) { shown = true; }));
        QVERIFY(!shown);
        QVERIFY(ProgramEnd::requested());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("读取用户失败")});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("错误"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        // Puts the table back under its own name.
        QVERIFY2(ddl.exec(QStringLiteral("ALTER TABLE users_away RENAME TO users")), qPrintable(ddl.lastError().text()));
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("correct") << QStringLiteral("s3cret") << true;
        // Blanks around the typed password are dropped before the check, but its case is kept.
        QTest::newRow("blanks around are dropped") << QStringLiteral("  s3cret ") << true;
        QTest::newRow("wrong") << QStringLiteral("s3cre") << false;
        QTest::newRow("other case") << QStringLiteral("S3CRET") << false;
        // Input full of quotes is simply a wrong password and never matches.
        QTest::newRow("injected") << QStringLiteral("x' or '1'='1") << false;
        QTest::newRow("injected comment") << QStringLiteral("' or 1=1 --") << false;
        // One user's password does not log in another user.
        QTest::newRow("another user's password") << QStringLiteral("admin-pw") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void passwords()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        addUser(QStringLiteral("admin"), QStringLiteral("admin-pw"));
        // 收银员 gets rights A01A02 and retail return flag 0, and both must reach the Session when
        // the login succeeds.
        addUser(QStringLiteral("收银员"), QStringLiteral("s3cret"), QStringLiteral("A01A02"), QStringLiteral("0"));
        ScriptedPrompt prompts;
        bool stayedOpen = false;
        QString focus; // a name: the dialog and its widgets are gone once it closes
        login([&](QDialog *d) {
            // On a failure the dialog stays open, so its state is read here and then it is closed,
            // which ends the login with nobody logged in.
            tryLogin(d, QStringLiteral("收银员"), password);
            stayedOpen = d->isVisible();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            if (stayedOpen)
                d->close();
        });
        if (accepted) {
            QVERIFY(prompts.shown.isEmpty());
            QVERIFY(!stayedOpen);
            QCOMPARE(Session::current().user, QStringLiteral("收银员"));
            QCOMPARE(Session::current().rights, QStringLiteral("A01A02"));
            QCOMPARE(Session::current().retailReturnFlag, QStringLiteral("0"));
            QCOMPARE(Tulog::LoginFailures, 0);
        } else {
            QCOMPARE(prompts.texts(), QStringList{QStringLiteral("密码错误!")});
            QCOMPARE(prompts.shown.first().caption, QStringLiteral("错误"));
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
            QVERIFY(stayedOpen);
            // After a failure the focus is back in the password box.
            QCOMPARE(focus, QStringLiteral("RzEdit1"));
            QCOMPARE(Tulog::LoginFailures, 1);
            QCOMPARE(Session::current().user, QString());
            // Closed without a login: nobody is logged in, so the program ends.
            QVERIFY(ProgramEnd::requested());
        }
    }

    void thirdWrongPasswordOfTheRunEndsTheProgram()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        addUser(QStringLiteral("bob"), QStringLiteral("bob-pw"), QStringLiteral("A01"));
        ScriptedPrompt prompts;
        // Two failures, then a success: the count is not reset by it.
        QVERIFY(login([](QDialog *d) {
            tryLogin(d, QStringLiteral("bob"), QStringLiteral("x"));
            tryLogin(d, QStringLiteral("bob"), QStringLiteral("y"));
            tryLogin(d, QStringLiteral("bob"), QStringLiteral("bob-pw"));
        }));
        QCOMPARE(Tulog::LoginFailures, 2);
        QVERIFY(!ProgramEnd::requested());
        // The third failure comes in a re-login.
        bool closedByIt = false;
        // A third wrong password in a later re-login closes the dialog by itself and requests the
        // end; bob stays the session's user.
        QVERIFY(!login([&](QDialog *d) {
            tryLogin(d, QStringLiteral("admin"), QStringLiteral("z"));
            closedByIt = !d->isVisible();
        }));
        QVERIFY(closedByIt);
        QVERIFY(ProgramEnd::requested());
        QCOMPARE(prompts.texts(), QStringList(3, QStringLiteral("密码错误!")));
        QCOMPARE(Session::current().user, QStringLiteral("bob"));
    }

    void leavingTheDialog_data()
    {
        QTest::addColumn<bool>("relogin");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("ends");
        // 取消 ends the program in both cases; the close box ends it only on a first login, where
        // nobody is logged in yet.
        QTest::newRow("first login, 取消") << false << true << true;
        QTest::newRow("first login, close box") << false << false << true;
        QTest::newRow("re-login, 取消") << true << true << true;
        QTest::newRow("re-login, close box") << true << false << false;
    }
    void leavingTheDialog()
    {
        REQUIRE_DB(*mDb);
        QFETCH(bool, relogin);
        QFETCH(bool, cancel);
        QFETCH(bool, ends);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        addUser(QStringLiteral("bob"), QStringLiteral("bob-pw"), QStringLiteral("A01"));
        if (relogin)
            QVERIFY(login([](QDialog *d) { tryLogin(d, QStringLiteral("bob"), QStringLiteral("bob-pw")); }));
        ScriptedPrompt prompts;
        QCOMPARE(login([&](QDialog *d) {
                     // A user is picked and a password typed, but neither is submitted before
                     // leaving.
                     d->findChild<QComboBox *>(QStringLiteral("RzComboBox1"))->setCurrentIndex(0);
                     d->findChild<QLineEdit *>(QStringLiteral("RzEdit1"))->setText(QStringLiteral("pw"));
                     if (cancel)
                         d->findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
                     else
                         d->close();
                 }),
                 !ends);
        QCOMPARE(ProgramEnd::requested(), ends);
        QVERIFY(prompts.shown.isEmpty());
        // Leaving never logs anybody in; a re-login keeps the user before it.
        QCOMPARE(Session::current().user, relogin ? QStringLiteral("bob") : QString());
        QCOMPARE(Session::current().rights, relogin ? QStringLiteral("A01") : QString());
    }

    // The password box has the focus when the dialog shows, so the password is typed right away.
    // Enter in a field moves on without logging in; Enter on the focused 确定 presses it.
    void enterMovesToTheButtonAndPressesIt()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        ScriptedPrompt prompts;
        QStringList focusSeen;
        login([&](QDialog *d) {
            // Records the focus when the dialog shows, after Return in the user box and after
            // keypad Enter in the password box, and whether the dialog is still open; Enter in a
            // field must not log anybody in.
            focusSeen << d->focusWidget()->objectName();
            auto *users = d->findChild<QComboBox *>(QStringLiteral("RzComboBox1"));
            users->setFocus();
            QTest::keyClick(users, Qt::Key_Return);
            focusSeen << d->focusWidget()->objectName();
            auto *password = d->findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
            password->setText(QStringLiteral("pw"));
            QTest::keyClick(password, Qt::Key_Enter, Qt::KeypadModifier);
            focusSeen << d->focusWidget()->objectName() << (d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
            QCOMPARE(Session::current().user, QString());
            // Return on the focused RzBitBtn1 presses it, and the successful login closes the
            // dialog.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            focusSeen << (d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        // Expected: the password box when the dialog shows and again after Return in the user box,
        // 确定 after Enter in the password box with the dialog still open, and closed after Return
        // on 确定.
        QCOMPARE(focusSeen, (QStringList{QStringLiteral("RzEdit1"), QStringLiteral("RzEdit1"), QStringLiteral("RzBitBtn1"), QStringLiteral("open"),
                                         QStringLiteral("closed")}));
        QCOMPARE(Session::current().user, QStringLiteral("admin"));
    }

    void loginKeepsAnExistingBlTable()
    {
        REQUIRE_DB(*mDb);
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        // The first login leaves a bl table, and a row is put into it before a second login.
        QVERIFY(login([](QDialog *d) { tryLogin(d, QStringLiteral("admin"), QStringLiteral("pw")); }));
        QSqlQuery q;
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO bl (name) VALUES ('kept')")), qPrintable(q.lastError().text()));
        QVERIFY(login([](QDialog *d) { tryLogin(d, QStringLiteral("admin"), QStringLiteral("pw")); }));
        // The row is still there, so a login neither recreates nor empties an existing bl.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM bl WHERE name = 'kept'")), 1);
    }
};

#include "login_test.moc"
// Registers the test under BothEngines.
PHARMA_TEST(LoginTest, BothEngines)
