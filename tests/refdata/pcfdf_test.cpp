/*
 * Tests the window Tfmcfdf, which lists rows of the ys table in a QTableView over a QSqlTableModel
 * and edits one row at a time through two line edits and the toolbar buttons RzToolButton1 to
 * RzToolButton4. The Window helper finds those widgets by object name and maps field names to
 * model columns, while doctors() and addDoctor() read and seed the table directly. Two tests go
 * through the main window Tfmmain instead, after wireMenus(). They check how the menu item opens
 * the window in the MDI area and how the window's Alt letters compete with the toolbar's.
 */
#include "app/core/session.h"
#include "testdb.h"
#include "testregistry.h"

#include "app/pmain.h"
#include "platform/prompt.h"
#include "refdata/pcfdf.h"
#include "wiring/menuwiring.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The doctors as "name=fee" in the order they were added ("NULL" for no fee).
QStringList doctors()
{
    QStringList out;
    // ORDER BY id keeps insertion order, so rows with the same name and value stay distinguishable
    // by position, as twinDoctorsAreKeptApart needs.
    QSqlQuery q(QStringLiteral("SELECT ys, zf FROM ys ORDER BY id"));
    while (q.next())
        out << q.value(0).toString() + u'=' + (q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString());
    return out;
}

// Binds the value as a double. A failed insert only logs a warning, and the tests then notice it
// through doctors().
void addDoctor(const QString &name, double fee)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO ys (ys, zf) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(fee);
    if (!q.exec())
        qWarning() << q.lastError().text();
}

// Bundles the window with lookups by object name; each accessor searches the children again on
// every call.
struct Window {
    Tfmcfdf w;
    QToolButton *button(int n) { return w.findChild<QToolButton *>(QStringLiteral("RzToolButton%1").arg(n)); }
    QLineEdit *name() { return w.findChild<QLineEdit *>(QStringLiteral("RzDBEdit1")); }
    QLineEdit *fee() { return w.findChild<QLineEdit *>(QStringLiteral("RzDBEdit2")); }
    QTableView *grid() { return w.findChild<QTableView *>(QStringLiteral("QLDBGrid1")); }
    // static_cast assumes the grid's model is a QSqlTableModel. fieldIndex then turns a field name
    // such as zf into the model column, whatever the display order or hidden columns.
    int column(const char *field) { return static_cast<QSqlTableModel *>(grid()->model())->fieldIndex(QString::fromLatin1(field)); }
    // Chooses a row by making a cell of the ys column current, which the edit and delete buttons
    // then act on.
    void selectRow(int row) { grid()->setCurrentIndex(grid()->model()->index(row, column("ys"))); }
    // Returns the displayed text, so number formatting such as 5 shown as 5.00 is visible to the
    // checks.
    QString shown(int row, const char *field) { return grid()->model()->index(row, column(field)).data(Qt::DisplayRole).toString(); }
};

} // namespace

class DoctorWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Triggering the menu action twice must still leave a single MDI child. That child is
    // maximized, is named fmcfdf and carries the window title.
    void opensOnceFromItsMenuItem()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        wireMenus();
        Tfmmain main;
        Session::current().user = QStringLiteral("someone");
        main.show();
        auto *item = main.findChild<QAction *>(QStringLiteral("mnuCfdf"));
        item->trigger();
        item->trigger();
        const QList<QMdiSubWindow *> children = main.mdiArea()->subWindowList();
        QCOMPARE(children.size(), 1);
        QWidget *doctors = children.first()->widget();
        QCOMPARE(doctors->objectName(), QStringLiteral("fmcfdf"));
        QVERIFY(qobject_cast<Tfmcfdf *>(doctors));
        QCOMPARE(doctors->windowTitle(), QStringLiteral("内部大夫设置"));
        QVERIFY(children.first()->isMaximized());
    }

    // Alt+S: the toolbar's 商品信息S carries the letter too; in the doctors' window its own
    // 保存S acts and no goods window opens.
    void ownAltLetterWinsOverTheToolbar()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        wireMenus();
        Tfmmain main;
        Session::current().user = QStringLiteral("admin");
        main.show();
        // With the user admin, applyRights() enables the toolbar action tbE01. The test confirms
        // it is on, so that an Alt+S reaching the toolbar would open a second MDI window.
        main.applyRights();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(main.findChild<QAction *>(QStringLiteral("tbE01"))->isEnabled());
        main.findChild<QAction *>(QStringLiteral("mnuCfdf"))->trigger();
        auto *window = qobject_cast<Tfmcfdf *>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(window);
        window->findChild<QToolButton *>(QStringLiteral("RzToolButton1"))->click();
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("RzDBEdit1"));
        QTRY_VERIFY(name->hasFocus());
        name->setText(QStringLiteral("李大夫"));
        // Alt+S goes to the focused name edit. The stored row has NULL for the fee because the fee
        // edit was left empty, and the MDI list still holds one window.
        QTest::keyClick(name, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(doctors(), QStringList{"李大夫=NULL"});
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        // The keys keep working after each use: 保存 and 取消 disable themselves and the panel
        // holding the focus, and the focus stays in the window. Keys go where the user's would.
        const auto altKey = [&main](Qt::Key key) {
            QWidget *focus = QApplication::focusWidget();
            // Falls back to the main window when nothing has focus, so the key is never sent to a
            // null target.
            QTest::keyClick(focus ? focus : &main, key, Qt::AltModifier);
        };
        auto *saveButton = window->findChild<QToolButton *>(QStringLiteral("RzToolButton4"));
        QTRY_VERIFY(!saveButton->isEnabled());
        QTRY_VERIFY(window->isAncestorOf(QApplication::focusWidget()));
        altKey(Qt::Key_E);
        // Alt+E starts editing and Alt+U leaves it. QTRY_ is used because state and focus may
        // change after the key event returns.
        QTRY_VERIFY(window->isEditing());
        QTRY_VERIFY(name->hasFocus());
        name->setText(QStringLiteral("王大夫"));
        altKey(Qt::Key_U);
        QTRY_VERIFY(!window->isEditing());
        QTRY_VERIFY(window->isAncestorOf(QApplication::focusWidget()));
        altKey(Qt::Key_E);
        QTRY_VERIFY(window->isEditing());
        name->setText(QStringLiteral("王大夫"));
        altKey(Qt::Key_S);
        QTRY_COMPARE(doctors(), QStringList{"王大夫=NULL"});
        QTRY_VERIFY(window->isAncestorOf(QApplication::focusWidget()));
        // 保存 is off now: a second Alt+S is still the window's, and opens nothing of the
        // toolbar's (a button's press ends after 100 ms).
        altKey(Qt::Key_S);
        // 300 ms outlasts the 100 ms press, so anything the toolbar might open would already be
        // listed.
        QTest::qWait(300);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    }

    void addEditAndDelete()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addDoctor(QStringLiteral("张大夫"), 5);
        ScriptedPrompt prompts;
        Window d;
        d.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));
        // Columns are checked through the model's header data and hidden flags, so the test does
        // not depend on their visual positions.
        QCOMPARE(d.grid()->model()->headerData(d.column("ys"), Qt::Horizontal).toString(), QStringLiteral("大夫"));
        QCOMPARE(d.grid()->model()->headerData(d.column("zf"), Qt::Horizontal).toString(), QStringLiteral("诊费"));
        QVERIFY(d.grid()->isColumnHidden(d.column("id")));
        QCOMPARE(d.shown(0, "zf"), QStringLiteral("5.00"));

        // New: the name edit takes the focus; a name longer than 10 characters is cut; an
        // empty fee stores none.
        d.button(1)->click();
        QVERIFY(d.name()->hasFocus());
        // Eleven characters are typed; the stored name keeps the first ten.
        d.name()->setText(QStringLiteral("欧阳大夫一二三四五六七"));
        d.button(4)->click();
        QCOMPARE(doctors(), QStringList({"张大夫=5", "欧阳大夫一二三四五六=NULL"}));
        QCOMPARE(d.shown(1, "zf"), QString());

        // Edit: a fee with decimals, shown with two.
        d.selectRow(1);
        d.button(2)->click();
        QVERIFY(d.name()->hasFocus());
        d.fee()->clear();
        // keyClicks types key by key, so the comma and the x are rejected as typed and 12.5
        // remains. feeThatIsNoPlainNumberIsRefused instead puts such text in with setText, and the
        // save refuses it.
        QTest::keyClicks(d.fee(), QStringLiteral("12,.5x"));
        QCOMPARE(d.fee()->text(), QStringLiteral("12.5"));
        d.button(4)->click();
        QCOMPARE(doctors(), QStringList({"张大夫=5", "欧阳大夫一二三四五六=12.5"}));
        QCOMPARE(d.shown(1, "zf"), QStringLiteral("12.50"));

        // A name typed with blanks is stored as the counter looks it up.
        d.selectRow(0);
        d.button(2)->click();
        // The blanks are trimmed on save, so the stored list does not change.
        d.name()->setText(QStringLiteral(" 张大夫 "));
        d.button(4)->click();
        QCOMPARE(doctors(), QStringList({"张大夫=5", "欧阳大夫一二三四五六=12.5"}));

        // Delete, with the base form's question.
        d.selectRow(0);
        // The delete asks first. The queued Yes lets it proceed, and the question's text is the
        // one recorded.
        prompts.answers.enqueue(PromptService::Answer::Yes);
        d.button(3)->click();
        QCOMPARE(prompts.texts(), QStringList({"如果发生了业务，删除此类别可能造成数据丢失，确认删除此信息吗？"}));
        QCOMPARE(doctors(), QStringList({"欧阳大夫一二三四五六=12.5"}));
    }

    // Three identical rows: changing the middle one and deleting the first must touch only those
    // rows, so rows are told apart by more than their shown values.
    void twinDoctorsAreKeptApart()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addDoctor(QStringLiteral("李大夫"), 8);
        addDoctor(QStringLiteral("李大夫"), 8);
        addDoctor(QStringLiteral("李大夫"), 8);
        ScriptedPrompt prompts;
        Window d;
        d.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));
        d.selectRow(1);
        d.button(2)->click();
        d.fee()->setText(QStringLiteral("9"));
        d.button(4)->click();
        QCOMPARE(doctors(), QStringList({"李大夫=8", "李大夫=9", "李大夫=8"}));
        d.selectRow(0);
        d.button(3)->click();
        QCOMPARE(doctors(), QStringList({"李大夫=9", "李大夫=8"}));
        // One message is recorded, the delete question, and the delete went through with no answer
        // queued. The save showed no message.
        QCOMPARE(prompts.shown.size(), 1);
    }

    // Each value is refused at save: comma decimals, not-a-number and infinity words, very large
    // numbers, a negative value and a non-ASCII digit.
    void feeThatIsNoPlainNumberIsRefused_data()
    {
        QTest::addColumn<QString>("fee");
        for (const char *t : {"1,5", "2,50", "nan", "inf", "1e300", "99999999999999999", "-3"})
            QTest::newRow(t) << QString::fromLatin1(t);
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("٣");
    }
    void feeThatIsNoPlainNumberIsRefused()
    {
        QFETCH(QString, fee);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        addDoctor(QStringLiteral("张大夫"), 5);
        ScriptedPrompt prompts;
        Window d;
        d.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));
        d.selectRow(0);
        d.button(2)->click();
        // setText places the text directly, so each value reaches the save step and its own check.
        d.fee()->setText(fee);
        d.button(4)->click();
        QCOMPARE(prompts.texts(), QStringList({"输入格式错误"}));
        // After the refusal the window stays in edit mode with the row unchanged, so correcting
        // the value and saving again stores 1.5.
        QVERIFY(d.w.isEditing());
        QCOMPARE(doctors(), QStringList({"张大夫=5"}));
        // Mended, it is stored.
        d.fee()->setText(QStringLiteral("1.5"));
        d.button(4)->click();
        QCOMPARE(doctors(), QStringList({"张大夫=1.5"}));
    }
};

#include "pcfdf_test.moc"
PHARMA_TEST(DoctorWindowTest, BothEngines)
