/*
 * Tests the company information window Tfmgsxx over the Organize table. Opening on an empty table
 * inserts a default row. RzBitBtn1 writes the eight edits into the first row by F_id and closes,
 * unless the name is blank or the row has vanished, in which case a prompt is shown and the window
 * stays. RzBitBtn2 closes without writing, and the edits come back in the next window. Pending
 * edits outlive the window, so init and cleanup both clear them to stop one test's edits from
 * reaching the next.
 */
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pgsxx.h"
#include "platform/prompt.h"

using namespace apptest;

namespace {

// RzDBEdit1 to RzDBEdit8 follow the column order that storedRow reads.
QLineEdit *edit(QWidget *w, int n)
{
    return w->findChild<QLineEdit *>(QStringLiteral("RzDBEdit%1").arg(n));
}

// Returns only the row with the lowest F_id, or an empty list when the table is empty.
QStringList storedRow()
{
    QSqlQuery q(QStringLiteral("SELECT F_Name, F_Manager, F_Address, F_PostCode, F_AddrTele, F_FaxNo, F_BankNo, F_TaxNo "
                               "FROM Organize ORDER BY F_id"));
    QStringList out;
    if (q.next())
        for (int c = 0; c < 8; ++c)
            out << q.value(c).toString();
    return out;
}

void click(QWidget *w, const char *name)
{
    w->findChild<QPushButton *>(QLatin1String(name))->click();
}

} // namespace

class CompanyInfoTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;

private Q_SLOTS:
    void init()
    {
        mDb = new TestDatabase;
        Tfmgsxx::forgetPendingEdits();
    }
    void cleanup()
    {
        Tfmgsxx::forgetPendingEdits();
        delete mDb;
    }

    void anEmptyTableGetsTheDefaultRow()
    {
        REQUIRE_DB(*mDb);
        Tfmgsxx w;
        w.show();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Organize")), 1);
        QCOMPARE(storedRow().first(), Tfmgsxx::DefaultCompanyName);
        QCOMPARE(edit(&w, 1)->text(), Tfmgsxx::DefaultCompanyName);
        QCOMPARE(w.focusWidget(), edit(&w, 1));
        QCOMPARE(w.windowTitle(), QStringLiteral("公司信息"));
    }

    void saveWritesEveryFieldOfTheFirstRow()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO Organize (F_Name) VALUES ('老药房')")));
        // A second row must stay untouched by the save.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO Organize (F_Name) VALUES ('second')")));
        ScriptedPrompt prompts;
        Tfmgsxx w;
        w.show();
        QCOMPARE(edit(&w, 1)->text(), QStringLiteral("老药房"));
        // The apostrophe in the name checks that it is stored as text, not spliced into SQL.
        const QStringList values = {QStringLiteral("O'Brien 大药房"), QStringLiteral("张三"), QStringLiteral("北京路 1 号"),
                                    QStringLiteral("100000"), QStringLiteral("010-1234"), QStringLiteral("010-5678"),
                                    QStringLiteral("6222 0000"), QStringLiteral("91110000X")};
        for (int n = 1; n <= 8; ++n)
            edit(&w, n)->setText(values[n - 1]);
        click(&w, "RzBitBtn1");
        QVERIFY(!w.isVisible());
        QCOMPARE(storedRow(), values);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Organize WHERE F_Name = 'second'")), 1);
        QVERIFY(prompts.shown.isEmpty());
    }

    void editsLeftWithExitComeBackAndAreSavedLater()
    {
        REQUIRE_DB(*mDb);
        {
            Tfmgsxx w;
            w.show();
            edit(&w, 3)->setText(QStringLiteral("新地址"));
            click(&w, "RzBitBtn2");
            QVERIFY(!w.isVisible());
        }
        // Leaving by RzBitBtn2 wrote nothing, so the stored address is still empty.
        QCOMPARE(storedRow().at(2), QString());
        {
            Tfmgsxx w;
            w.show();
            QCOMPARE(edit(&w, 3)->text(), QStringLiteral("新地址"));
            click(&w, "RzBitBtn1");
        }
        QCOMPARE(storedRow().at(2), QStringLiteral("新地址"));
    }

    // A row deleted by another workstation while the window is open: the save says it failed
    // and the window stays, instead of closing as if the edits were kept.
    void savingARowDeletedMeanwhileIsReported()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmgsxx w;
        w.show();
        // The row is deleted behind the open window, so the save finds no row to update.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM Organize")));
        edit(&w, 2)->setText(QStringLiteral("李四"));
        click(&w, "RzBitBtn1");
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("保存公司信息失败")});
        QVERIFY(w.isVisible());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Organize")), 0);
    }

    void anEmptyNameIsRefusedAndTheWindowStays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    // Blanks count as empty. The other edits keep their text, and the stored row still has the
    // default name and an empty manager.
    void anEmptyNameIsRefusedAndTheWindowStays()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, name);
        ScriptedPrompt prompts;
        Tfmgsxx w;
        w.show();
        edit(&w, 1)->setText(name);
        edit(&w, 2)->setText(QStringLiteral("李四"));
        click(&w, "RzBitBtn1");
        QCOMPARE(prompts.texts(), QStringList{"公司名称不能为空"});
        QVERIFY(w.isVisible());
        QCOMPARE(edit(&w, 2)->text(), QStringLiteral("李四"));
        QCOMPARE(storedRow().mid(0, 2), (QStringList{Tfmgsxx::DefaultCompanyName, QString()}));
    }
};

#include "company_test.moc"
PHARMA_TEST(CompanyInfoTest, BothEngines)
