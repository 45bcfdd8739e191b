/*
 * Tests the rights editor Tfmqx against a fresh database for each test: init seeds admin, a user
 * with every code and a user with none, and cleanup deletes the database. The window lists users
 * under one root and ticks 56 check-tree nodes and six boxes from the chosen user's stored codes.
 * Its RzBitBtn1 button writes the ticks back to the qx and lsth columns. The tests read the ticks
 * through ticks(), the stored row through storedRights() and the prompts through ScriptedPrompt.
 */
#include "apptest.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pqx.h"
#include "app/core/users.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QTreeWidget>

using namespace apptest;

namespace {

QTreeWidget *userTree(QWidget *w)
{
    // Widgets are found by object name, so renaming one in the window makes these lookups return
    // null.
    return w->findChild<QTreeWidget *>(QStringLiteral("RzTreeView1"));
}

QCheckBox *box(QWidget *w, int n)
{
    return w->findChild<QCheckBox *>(QStringLiteral("RzCheckBox%1").arg(n));
}

void chooseUser(QWidget *w, const QString &caption)
{
    const auto found = userTree(w)->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    // QCOMPARE in a helper returns only from the helper, so after a mismatch the calling test goes
    // on with no user chosen.
    QCOMPARE(found.size(), 1);
    userTree(w)->setCurrentItem(found.first());
}

// Indexes of the ticked check-tree nodes, and the six boxes as 0/1.
QString ticks(Tfmqx &w)
{
    QStringList nodes;
    for (int i = 0; i < 56; ++i)
        if (w.rightsNode(i)->checkState(0) == Qt::Checked)
            nodes << QString::number(i);
    QString boxes;
    for (int n = 1; n <= 6; ++n)
        boxes += box(&w, n)->isChecked() ? u'1' : u'0';
    // The format is "i,j|bbbbbb", e.g. "18,47|110100". A user with nothing ticked gives "|000000".
    return nodes.join(u',') + u'|' + boxes;
}

QPair<QString, QString> storedRights(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT qx, lsth FROM users WHERE users = ?"));
    q.addBindValue(id);
    // A missing row gives a pair of null strings, which is what a deleted user compares as.
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// Three-character codes in the order a save writes them, from A01 through AAA. Of these, 46 come
// from nodes and 5 from boxes 2 to 6.
const QString kEveryCode = QStringLiteral(
    "A01A02A03A04A05A06A07A08B01B02B03B04B05B06B07B08B09B0aC01C02C03C04C05C06C07"
    "D01D02D03D04D05D06D07D08D09E01E02E03E04E05F01F02G01G02G03G04G05G06G07G08G09AAA");

} // namespace

class RightsEditorTest : public QObject
{
    Q_OBJECT

    TestDatabase *mDb = nullptr;
    // The ids returned by addUser build the tree captions "[id]name".
    int mAll = 0;
    int mNone = 0;

private Q_SLOTS:
    void init()
    {
        mDb = new TestDatabase;
        if (!mDb->ok())
            return;
        addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        // Box 1 stands for lsth: ticked stores "0", unticked "1". The ann row's " 0 " with blanks
        // still ticks it.
        mAll = addUser(QStringLiteral("主管"), QStringLiteral("pw"), kEveryCode, QStringLiteral("0"));
        // clerk keeps addUser's default values, ("1", empty). The save tests compare against these
        // to show that only the chosen user's row changed.
        mNone = addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
    }
    void cleanup() { delete mDb; }

    void treeListsEveryUserButAdmin()
    {
        REQUIRE_DB(*mDb);
        Tfmqx w;
        QTreeWidget *tree = userTree(&w);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("人员用户"));
        QStringList users;
        for (int i = 0; i < root->childCount(); ++i)
            users << root->child(i)->text(0);
        // admin is left out, and the others appear in the order they were added.
        QCOMPARE(users, (QStringList{QStringLiteral("[%1]主管").arg(mAll), QStringLiteral("[%1]clerk").arg(mNone)}));
        QVERIFY(w.RightsUserId.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("权限设置"));
    }

    void choosingAUserShowsExactlyItsRights()
    {
        REQUIRE_DB(*mDb);
        const int some = addUser(QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("A07B0aF02G08"), QStringLiteral(" 0 "));
        Tfmqx w;
        w.show();
        chooseUser(&w, QStringLiteral("[%1]主管").arg(mAll));
        QCOMPARE(w.RightsUserId, QString::number(mAll));
        QStringList coded;
        // The ten group nodes carry no code, so a user holding every code ticks the other 46
        // nodes.
        for (int i = 0; i < 56; ++i)
            if (!QList<int>{0, 7, 13, 19, 27, 30, 38, 39, 45, 48}.contains(i))
                coded << QString::number(i);
        QCOMPARE(ticks(w), coded.join(u',') + QStringLiteral("|111111"));

        chooseUser(&w, QStringLiteral("[%1]clerk").arg(mNone));
        QCOMPARE(ticks(w), QStringLiteral("|000000"));

        chooseUser(&w, QStringLiteral("[%1]ann").arg(some));
        // A07 and G08 map to boxes 2 and 4, and box 1 comes from lsth. Only B0a and F02 tick
        // nodes, namely 18 and 47.
        QCOMPARE(ticks(w), QStringLiteral("18,47|110100"));

        // A click on the root changes nothing: the user shown stays shown.
        userTree(&w)->setCurrentItem(userTree(&w)->topLevelItem(0));
        QCOMPARE(ticks(w), QStringLiteral("18,47|110100"));
        QCOMPARE(w.RightsUserId, QString::number(some));
    }

    void savingWritesTheCodesInTheirOrder_data()
    {
        QTest::addColumn<QList<int>>("nodes");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("returnFlag");
        QList<int> allNodes;
        for (int i = 0; i < 56; ++i)
            allNodes << i;
        QTest::newRow("everything") << allNodes << QList<int>{1, 2, 3, 4, 5, 6} << kEveryCode << QStringLiteral("0");
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QString() << QStringLiteral("1");
        QTest::newRow("user rights") << QList<int>{47, 46} << QList<int>{} << QStringLiteral("F01F02") << QStringLiteral("1");
        // Ticks given out of order are saved in the fixed code order, with box codes placed among
        // the node codes.
        QTest::newRow("boxes between nodes") << QList<int>{55, 8, 1} << QList<int>{6, 5, 4, 3, 2}
                                             << QStringLiteral("A01A07A08B01G07G08G09AAA") << QStringLiteral("1");
        // Group nodes alone save an empty code string, and box 1 alone sets the flag to "0".
        QTest::newRow("groups carry no code") << QList<int>{0, 7, 13, 19, 27, 30, 38, 39, 45, 48} << QList<int>{1}
                                              << QString() << QStringLiteral("0");
        QTest::newRow("query submenus") << QList<int>{18, 14, 37, 31} << QList<int>{}
                                        << QStringLiteral("B06B0aD03D09") << QStringLiteral("1");
    }
    void savingWritesTheCodesInTheirOrder()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QList<int>, nodes);
        QFETCH(QList<int>, boxes);
        QFETCH(QString, rights);
        QFETCH(QString, returnFlag);
        ScriptedPrompt prompts;
        Tfmqx w;
        w.show();
        chooseUser(&w, QStringLiteral("[%1]主管").arg(mAll));
        // Every node is set explicitly, so none of 主管's loaded ticks carry over into the saved
        // row.
        for (int i = 0; i < 56; ++i)
            w.rightsNode(i)->setCheckState(0, nodes.contains(i) ? Qt::Checked : Qt::Unchecked);
        for (int n = 1; n <= 6; ++n)
            box(&w, n)->setChecked(boxes.contains(n));
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("权限分配成功")});
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Information);
        QCOMPARE(storedRights(mAll), qMakePair(rights, returnFlag));
        QCOMPARE(storedRights(mNone), qMakePair(QStringLiteral("1"), QString())); // nobody else
    }

    void savingWithoutAChosenUserStoresNothing()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmqx w;
        w.show();
        // The first click comes with no user chosen, the second after choosing only the root.
        // Neither stores anything or prompts.
        w.rightsNode(1)->setCheckState(0, Qt::Checked);
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        userTree(&w)->setCurrentItem(userTree(&w)->topLevelItem(0));
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(storedRights(mNone), qMakePair(QStringLiteral("1"), QString()));
        QCOMPARE(storedRights(mAll), qMakePair(kEveryCode, QStringLiteral("0")));
    }

    // A user clicked, then the root node: the root changes nothing, so 保存权限 saves the ticks
    // shown to that user.
    void savingAfterARootClickGoesToTheUserShown()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmqx w;
        w.show();
        chooseUser(&w, QStringLiteral("[%1]clerk").arg(mNone));
        w.rightsNode(1)->setCheckState(0, Qt::Checked);
        userTree(&w)->setCurrentItem(userTree(&w)->topLevelItem(0));
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("权限分配成功")});
        // Node 1 saves as A01, written to clerk even though the root is selected.
        QCOMPARE(storedRights(mNone).first, QStringLiteral("A01"));
        QCOMPARE(storedRights(mAll), qMakePair(kEveryCode, QStringLiteral("0")));
    }

    void aUserDeletedMeanwhileIsReportedNotSaved()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Tfmqx w;
        w.show();
        chooseUser(&w, QStringLiteral("[%1]clerk").arg(mNone));
        QString error;
        // The user is removed after being shown, so the save finds no row and shows one critical
        // prompt.
        QCOMPARE(Users::remove(mNone, &error), Users::Result::Ok);
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        QVERIFY(prompts.lastText() != QStringLiteral("权限分配成功"));
    }

    void adminInAnyCaseIsNotListed()
    {
        REQUIRE_DB(*mDb);
        QString error;
        const int admin = Users::findByName(QStringLiteral("admin"), &error)->id;
        // With the name changed to " Admin " in a different case and padded with blanks, the tree
        // still lists only the other two users.
        QCOMPARE(Users::rename(admin, QStringLiteral(" Admin "), &error), Users::Result::Ok);
        Tfmqx w;
        QCOMPARE(userTree(&w)->topLevelItem(0)->childCount(), 2);
    }
};

#include "rights_test.moc"
PHARMA_TEST(RightsEditorTest, BothEngines)
