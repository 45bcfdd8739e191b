/*
 * Drives startApplication from a temporary base folder along each path: a boot.ini that connects,
 * one that is missing, one that fails, and the configuration form that writes a new one. Modal
 * hooks stand in for the modal dialogs. configHook records what the configuration form showed into
 * gSeen and leaves it one of five ways, loginAsAdmin signs in, and ScriptedPrompt captures message
 * boxes instead of showing them. init resets the session, base folder, computer name, server
 * check, login failure count and ProgramEnd before each test; cleanup removes the hook and folder.
 */
#include "app/core/session.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/conf.h"
#include "app/pdm.h"
#include "app/pmain.h"
#include "app/startup.h"
#include "app/ulogo.h"
#include "platform/core/apppaths.h"
#include "platform/core/inifile.h"
#include "platform/modal.h"
#include "platform/core/programend.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the given bytes as boot.ini in dir; the file is flushed and closed when f goes out of
// scope, before startApplication reads it.
void writeBoot(const QString &dir, const QByteArray &text)
{
    QFile f(QDir(dir).filePath(QStringLiteral("boot.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Builds a boot.ini from connection settings, with keys server, database, yh and mm under the
// given section header, so a test can check that the section is found in another letter case. No
// adminpw line is written; callers append one.
QByteArray bootFor(const ConnectionSettings &s, const QByteArray &sectionHeader = "[EMS]")
{
    return sectionHeader + "\nserver=" + s.server.toUtf8() + "\ndatabase=" + s.database.toUtf8() + "\nyh="
        + s.user.toUtf8() + "\nmm=" + s.password.toUtf8() + "\n";
}

// How a test leaves the configuration dialog.
enum class Leave { Untouched, CloseButton, Escape, CloseBox, Confirm };

// What the configuration form held when it opened, taken before any fill callback changes the
// fields.
struct ConfigSeen {
    bool shown = false;
    QString reason;
    QString server, database, user, password;
};

// Points at a ConfigSeen on the running test's stack; cleanup resets it so a later hook never
// writes to an object that is gone.
ConfigSeen *gSeen = nullptr;

// Returns a hook that shows the form, records its name, reason label and four edits into gSeen
// when set, lets fill type into the fields, then leaves the chosen way. A form still visible after
// that counts as Rejected, so a refused confirm reads as a cancel; otherwise the dialog's own
// result is returned.
Modal::Hook configHook(Leave leave, std::function<void(QDialog *)> fill = {})
{
    return [leave, fill](QDialog *d) {
        d->show();
        if (gSeen) {
            gSeen->shown = d->objectName() == u"ConfigForm";
            auto *reason = d->findChild<QLabel *>(QStringLiteral("LabelReason"));
            // The reason label may be absent, in which case an empty text is recorded.
            gSeen->reason = reason ? reason->text() : QString();
            gSeen->server = d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
            gSeen->database = d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->text();
            gSeen->user = d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text();
            gSeen->password = d->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text();
        }
        if (fill)
            fill(d);
        switch (leave) {
        case Leave::Untouched: break;
        case Leave::CloseButton: d->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click(); break;
        case Leave::Escape: QTest::keyClick(d, Qt::Key_Escape); break;
        case Leave::CloseBox: d->close(); break;
        case Leave::Confirm: d->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click(); break;
        }
        const int result = d->isVisible() ? QDialog::Rejected : d->result();
        d->hide();
        return result;
    };
}

// Logs in as "admin" with the password boot.ini gives the first start.
Modal::Hook loginAsAdmin(bool *loginShown)
{
    // loginShown reports whether the dialog the hook received was the login form, named ulog.
    return [loginShown](QDialog *d) {
        *loginShown = d->objectName() == u"ulog";
        d->show();
        d->findChild<QLineEdit *>(QStringLiteral("RzEdit1"))->setText(QStringLiteral("start-pw"));
        d->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        const int result = d->isVisible() ? QDialog::Rejected : d->result();
        d->hide();
        return result;
    };
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

    QTemporaryDir *mDir = nullptr;

private Q_SLOTS:
    // Each test gets a fresh temporary folder as the base of every application path, a fixed
    // computer name till-1 that the form offers as server, and a database server reported as
    // installed here.
    void init()
    {
        Session::current() = Session(); // nobody logged in, no parameters read
        mDir = new QTemporaryDir;
        AppPaths::setBaseDir(mDir->path());
        TConfigForm::computerName = [] { return QStringLiteral("till-1"); };
        TConfigForm::serverInstalledHere = [] { return true; };
        Tulog::LoginFailures = 0;
        ProgramEnd::clear();
    }
    // Undoes init in reverse: hook and gSeen first, then the base folder, then the temporary
    // directory itself.
    void cleanup()
    {
        Modal::setHook({});
        gSeen = nullptr;
        AppPaths::setBaseDir(QString());
        delete mDir;
    }

    // The boot.ini uses a lower-case section and an empty user and password, and gives the first
    // admin password. The first start creates data/shop.db, logs in as admin and names the
    // database in the status bar. The second start must find the counter the first set to 5, so it
    // connected to the existing database and did not create it again. Neither start may show a
    // prompt.
    void embeddedDatabaseIsCreatedOnceAndNamedInTheStatusBar()
    {
        if (TestDatabase::isPostgres())
            QSKIP("embedded database only");
        writeBoot(mDir->path(), "[ems]\nserver=(local)\ndatabase=shop\nyh=\nmm=\nadminpw=start-pw\n");
        ScriptedPrompt prompts;
        bool loginShown = false;
        Modal::ScopedHook login(loginAsAdmin(&loginShown));
        {
            auto session = startApplication();
            QVERIFY(session);
            QVERIFY(loginShown);
            QCOMPARE(Session::current().user, QStringLiteral("admin"));
            QCOMPARE(session->main->findChild<QLabel *>(QStringLiteral("RzStatusPane7"))->text(), QStringLiteral("shop"));
            QVERIFY(QFile::exists(mDir->filePath(QStringLiteral("data/shop.db"))));
            // The database and its WAL files are the owner's alone; boot.ini no longer holds
            // the first admin password once admin exists, and stays private.
            for (const char *file : {"data/shop.db", "data/shop.db-wal", "data/shop.db-shm", "boot.ini"}) {
                const QString path = mDir->filePath(QString::fromLatin1(file));
                QVERIFY2(QFile::exists(path), file);
                // Masks the group and other read and write bits; none may be set.
                QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                     | QFileDevice::ReadOther | QFileDevice::WriteOther),
                         QFileDevice::Permissions());
            }
            QFile boot(AppPaths::bootIni());
            QVERIFY(boot.open(QIODevice::ReadOnly));
            const QByteArray bootText = boot.readAll();
            QVERIFY(!bootText.contains("adminpw"));
            QVERIFY(bootText.contains("database=shop"));
            QSqlQuery q;
            // Marks the database so that creating it again on the next start would lose this
            // value.
            QVERIFY(q.exec(QStringLiteral("UPDATE sysid SET f_curvalue = 5 WHERE f_proofname = 'LSProof'")));
        }
        {
            auto session = startApplication();
            QVERIFY(session);
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("SELECT f_curvalue FROM sysid WHERE f_proofname = 'LSProof'")) && q.next());
            QCOMPARE(q.value(0).toInt(), 5); // the second start only connected
        }
        QVERIFY(prompts.shown.isEmpty());
    }

    void postgresDatabaseIsCreatedOnceThenOnlyConnected()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("PostgreSQL only");
        // probe only supplies the test server's connection settings; the application gets its own
        // database, named after probe's with _app appended and dropped at the end.
        TestDatabase probe(QStringLiteral("probe"));
        REQUIRE_DB(probe);
        AppPaths::setBaseDir(mDir->path());
        ConnectionSettings s = TestDatabase::settingsFor(probe.settings().database + QStringLiteral("_app"));
        // Blanks around the name in the file: the name is used trimmed, shown as read.
        writeBoot(mDir->path(), bootFor(s, "[Ems]").replace("database=", "database=\"  ").replace("\nyh", "  \"\nyh")
                                    + "adminpw=start-pw\n");
        ScriptedPrompt prompts;
        bool loginShown = false;
        Modal::ScopedHook login(loginAsAdmin(&loginShown));
        // Both starts must reach a session with 16 sysid rows, so the first creates and fills the
        // database and the second finds it as it was.
        for (int start = 0; start < 2; ++start) {
            auto session = startApplication();
            QVERIFY2(session, qPrintable(prompts.texts().join(u'|')));
            // The main window shows the name with the blanks read from the file, though the
            // database is reached under the trimmed name.
            QCOMPARE(session->main->databaseName(), QStringLiteral("  ") + s.database + QStringLiteral("  "));
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sysid")) && q.next());
            QCOMPARE(q.value(0).toInt(), 16);
        }
        TestDatabase::dropPostgresDatabase(s.database);
    }

    // The login hook never shows the form and returns Rejected, as a closed login form would; the
    // start must fail and ProgramEnd must be requested.
    void startEndsWhenNobodyLogsIn()
    {
        if (TestDatabase::isPostgres())
            QSKIP("embedded database only");
        writeBoot(mDir->path(), "[EMS]\nserver=(local)\ndatabase=shop\nadminpw=start-pw\n");
        ScriptedPrompt prompts;
        bool loginShown = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            loginShown = d->objectName() == u"ulog";
            return QDialog::Rejected; // closed by its close box
        });
        QVERIFY(!startApplication());
        QVERIFY(loginShown);
        QVERIFY(ProgramEnd::requested());
    }

    // Each row leaves the empty form another way; all three must end the start without writing
    // boot.ini.
    void missingBootIniShowsTheDialogAndEnds_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("close button") << int(Leave::CloseButton);
        QTest::newRow("escape") << int(Leave::Escape);
        QTest::newRow("close box") << int(Leave::CloseBox);
    }
    // With no boot.ini the form opens prefilled with the computer name as server, sa as user and
    // no database, and no prompt appears.
    void missingBootIniShowsTheDialogAndEnds()
    {
        QFETCH(int, leave);
        ScriptedPrompt prompts;
        ConfigSeen seen;
        gSeen = &seen;
        Modal::ScopedHook hook(configHook(Leave(leave)));
        QVERIFY(!startApplication());
        QVERIFY(seen.shown);
        QCOMPARE(seen.server, QStringLiteral("till-1"));
        QCOMPARE(seen.user, QStringLiteral("sa"));
        QCOMPARE(seen.database, QString());
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!QFile::exists(AppPaths::bootIni())); // nothing written
    }

    // The form is filled and confirmed. The server's blanks are trimmed while the password keeps
    // its trailing blank and is written in quotes, and the start ends after one notice with
    // caption 提示. The file must not be readable by group or others.
    void confirmingWritesTheFileAndEnds()
    {
        ScriptedPrompt prompts;
        Modal::ScopedHook hook(configHook(Leave::Confirm, [](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral(" db-server "));
            d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("shop"));
            d->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("clerk"));
            d->findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("pw "));
        }));
        QVERIFY(!startApplication());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("配置已完成，请重新启动程序")});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QFile f(AppPaths::bootIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The password is kept as typed, blanks and all.
        QCOMPARE(f.readAll(), QByteArray("[EMS]\nserver=db-server\ndatabase=shop\nyh=clerk\nmm=\"pw \"\n"));
        QCOMPARE(QFile::permissions(AppPaths::bootIni()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void emptyFieldsAreRefusedAndTheDialogStays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("server") << QStringLiteral("Edit1");
        QTest::newRow("database") << QStringLiteral("Edit4");
        QTest::newRow("user") << QStringLiteral("Edit2");
    }
    // Edit4 is filled first so only the row's field is empty; when the row is Edit4 itself, the
    // blanks replace shop. A field of blanks counts as empty: confirm leaves the form open with
    // one notice, and BitBtn2 then closes it.
    void emptyFieldsAreRefusedAndTheDialogStays()
    {
        QFETCH(QString, field);
        ScriptedPrompt prompts;
        bool stillOpen = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            d->show();
            d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("shop"));
            d->findChild<QLineEdit *>(field)->setText(QStringLiteral("   "));
            d->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
            stillOpen = d->isVisible();
            d->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
            return d->result();
        });
        QVERIFY(!startApplication());
        QVERIFY(stillOpen);
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据库服务器或数据库名或用户不能为空")});
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QVERIFY(!QFile::exists(AppPaths::bootIni()));
    }

    void localServerWithoutDatabaseServerEndsWithoutWriting()
    {
        // The database server is reported as not installed on this computer, so confirming with
        // the computer's own name as server must be refused.
        TConfigForm::serverInstalledHere = [] { return false; };
        ScriptedPrompt prompts;
        // Another letter case than the computer's name skips the check.
        Modal::ScopedHook other(configHook(Leave::Confirm, [](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("TILL-1"));
            d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("shop"));
        }));
        QVERIFY(!startApplication());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("配置已完成，请重新启动程序")});
        // The written file is removed so the second start opens the form again.
        QVERIFY(QFile::remove(AppPaths::bootIni()));

        prompts.clear();
        // This form keeps the prefilled server till-1, the computer's name in the same case, so
        // the check runs, shows its notice and nothing is written.
        Modal::ScopedHook same(configHook(Leave::Confirm, [](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("shop"));
        }));
        QVERIFY(!startApplication());
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("服务器端没有装在sql2000或sql未启动，请安装。。。")});
        QVERIFY(!QFile::exists(AppPaths::bootIni()));
    }

    void failedConnectionLeadsToThePrefilledDialog_data()
    {
        // Bytes, with a NUL inside: its length comes from the array, not from a count that can overrun it.
        static const char kGarbageBoot[] = "\xff\xfe\x00garbage\n[EMS\n=\n";
        // An empty database name, a name leading out of the data folder and bytes that do not
        // parse must each fail the same way as an unreachable server.
        QTest::addColumn<QByteArray>("boot");
        QTest::newRow("unreachable server") << QByteArray("[EMS]\nserver=127.0.0.1:1\ndatabase=shop\nyh=u\nmm=secret\n");
        QTest::newRow("empty database name") << QByteArray("[EMS]\nserver=(local)\ndatabase=\nyh=u\nmm=secret\n");
        QTest::newRow("name leaving data/") << QByteArray("[EMS]\nserver=(local)\ndatabase=../../etc/x\nyh=u\nmm=secret\n");
        QTest::newRow("garbage") << QByteArray(kGarbageBoot, sizeof kGarbageBoot - 1);
    }
    // Each case ends at the form, closed by its close box, with a reason that never contains the
    // password secret. When the file names a server, the form shows it. boot.ini keeps its
    // original size, and no etc folder appears in the base folder.
    void failedConnectionLeadsToThePrefilledDialog()
    {
        QFETCH(QByteArray, boot);
        writeBoot(mDir->path(), boot);
        ScriptedPrompt prompts;
        ConfigSeen seen;
        gSeen = &seen;
        Modal::ScopedHook hook(configHook(Leave::CloseBox));
        QVERIFY(!startApplication());
        QVERIFY(seen.shown);
        QVERIFY(!seen.reason.isEmpty());
        QVERIFY(!seen.reason.contains(QStringLiteral("secret")));
        const IniFile ini = IniFile::load(AppPaths::bootIni());
        if (!ini.value(QStringLiteral("EMS"), QStringLiteral("server")).isEmpty())
            QCOMPARE(seen.server, ini.value(QStringLiteral("EMS"), QStringLiteral("server")));
        QCOMPARE(QFile(AppPaths::bootIni()).size(), qint64(boot.size())); // left as it was
        QVERIFY(!QDir(mDir->filePath(QStringLiteral("etc"))).exists());
    }

    void wrongPostgresPasswordLeadsToTheDialog()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("PostgreSQL only");
        if (qEnvironmentVariableIsEmpty("PHARMA_TEST_PGSERVER"))
            QSKIP("PostgreSQL not available");
        // The test cluster trusts every local user, so an unknown database role stands in for
        // a wrong password.
        ConnectionSettings s = TestDatabase::settingsFor(QStringLiteral("shop"));
        s.user = QStringLiteral("nobody_here");
        writeBoot(mDir->path(), bootFor(s));
        ScriptedPrompt prompts;
        ConfigSeen seen;
        gSeen = &seen;
        Modal::ScopedHook hook(configHook(Leave::CloseButton));
        // The reason must name the user that failed, and the form must be prefilled with that
        // user.
        QVERIFY(!startApplication());
        QVERIFY(seen.shown);
        QVERIFY(seen.reason.contains(QStringLiteral("nobody_here")));
        QCOMPARE(seen.user, QStringLiteral("nobody_here"));
    }

    void failedWriteIsReportedAndTheDialogStays()
    {
        // boot.ini's folder cannot take a new file.
        QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("ro")));
        const QString ro = mDir->filePath(QStringLiteral("ro"));
        AppPaths::setBaseDir(ro + QStringLiteral("/no-such-folder"));
        ScriptedPrompt prompts;
        bool stillOpen = false;
        // Confirming must leave the form open and show exactly one critical notice that the file
        // could not be written; closing the form then ends the start.
        Modal::ScopedHook hook([&](QDialog *d) {
            d->show();
            d->findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("shop"));
            d->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
            stillOpen = d->isVisible();
            d->close();
            return d->result();
        });
        QVERIFY(!startApplication());
        QVERIFY(stillOpen);
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.lastText().startsWith(QStringLiteral("配置文件写入失败")));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
    }
};

#include "startup_test.moc"
PHARMA_TEST(StartupTest, BothEngines)
