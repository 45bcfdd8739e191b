/*
 * Drives the storage-location window Tfmcc against a test database. Each test seeds the storeloc
 * table through addLocation, opens the window and presses its toolbar buttons by object name, then
 * reads the results back from the table through locations() and from the grid RzStringGrid1.
 * Adding and changing go through the panel that editPanel() returns: fill() sets its inputs before
 * RzToolButton4 saves. ScriptedPrompt records every message the window shows and hands out queued
 * answers to its questions. buttonStates() packs the six buttons' enabled flags into one string,
 * which the tests compare after each step.
 */
#include "testdb.h"
#include "testregistry.h"

#include "platform/prompt.h"
#include "refdata/pcc.h"
#include "refdata/pckbj.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Inserts one storeloc row, binding values in the column order name, short name, type, flag. It
// logs the driver's text and returns false when the insert fails, so callers wrap it in QVERIFY.
// The short name defaults to jc, which is why a row added without one reads back as jc|前台|0.
bool addLocation(const QString &name, const QString &type, int flag, const QString &shortName = QStringLiteral("jc"))
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO storeloc (F_storeloc, F_simplename, F_loctype, F_flag) VALUES (?, ?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(shortName);
    q.addBindValue(type);
    q.addBindValue(flag);
    if (!q.exec())
        qWarning() << q.lastError().text();
    return q.lastError().type() == QSqlError::NoError;
}

// name -> "short|type|flag" of every location.
QMap<QString, QString> locations()
{
    // Keyed by name, so the map also orders rows by name. Each value joins short name, type and
    // flag with '|'; for example, 前台1 added with flag 0 reads back as jc|前台|0, and section(u'|',
    // 2) later picks out the flag.
    QMap<QString, QString> m;
    QSqlQuery q(QStringLiteral("SELECT F_storeloc, F_simplename, F_loctype, F_flag FROM storeloc"));
    while (q.next())
        m.insert(q.value(0).toString(), QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(u'|'));
    return m;
}

QToolButton *button(Tfmcc &w, const char *name)
{
    return w.findChild<QToolButton *>(QString::fromLatin1(name));
}

QTableWidget *grid(Tfmcc &w)
{
    return w.findChild<QTableWidget *>(QStringLiteral("RzStringGrid1"));
}

// Linear scan of column 0 for an exact text match, assuming every row has an item there. It
// returns -1 when no row shows the name, which the delete test uses to prove a row left the grid.
int rowOf(Tfmcc &w, const QString &name)
{
    for (int r = 0; r < grid(w)->rowCount(); ++r)
        if (grid(w)->item(r, 0)->text() == name)
            return r;
    return -1;
}

// Makes column 1 of the named row current, which is how the tests choose a location before 修改 or
// 删除. The tests then read SelectedLocation, which follows the current cell.
void select(Tfmcc &w, const QString &name)
{
    grid(w)->setCurrentCell(rowOf(w, name), 1);
}

// Sets the four inputs directly rather than typing, so texts with leading or trailing blanks reach
// the save exactly as given. The type is chosen by its shown text.
void fill(Tfmckbj *panel, const QString &name, const QString &shortName, const QString &type, bool isDefault)
{
    panel->nameEdit()->setText(name);
    panel->shortNameEdit()->setText(shortName);
    panel->typeBox()->setCurrentText(type);
    panel->defaultBox()->setChecked(isDefault);
}

// Buttons 新增 修改 删除 保存 放弃 退出, 1 = enabled.
QString buttonStates(Tfmcc &w)
{
    QString s;
    // Buttons are read in the fixed order RzToolButton1 to RzToolButton6. So '101001' means the
    // first, third and sixth are enabled and the others disabled.
    for (const char *name : {"RzToolButton1", "RzToolButton2", "RzToolButton3", "RzToolButton4", "RzToolButton5", "RzToolButton6"})
        s += button(w, name)->isEnabled() ? u'1' : u'0';
    return s;
}

} // namespace

class LocationWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks the grid built from two seeded rows: four titled columns, one row per location, the
    // flag shown as stored, and the toolbar state before and after a row is chosen.
    void listShowsEveryLocation()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0, QStringLiteral("qt")));
        QVERIFY(addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 1, QStringLiteral("ck")));
        Tfmcc w;
        QCOMPARE(w.windowTitle(), QStringLiteral("货位"));
        QTableWidget *g = grid(w);
        QCOMPARE(g->columnCount(), 4);
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << g->horizontalHeaderItem(c)->text();
        QCOMPARE(titles, QStringList({"仓库名称", "仓库简称", "仓库类型", "默认货位"}));
        QCOMPARE(g->rowCount(), 2);
        const int r = rowOf(w, QStringLiteral("前台"));
        QVERIFY(r >= 0);
        QCOMPARE(g->item(r, 1)->text(), QStringLiteral("qt"));
        // Flag 0, as inserted for 前台, appears unchanged as the text 0 in the 默认货位 column.
        QCOMPARE(g->item(r, 3)->text(), QStringLiteral("0"));
        QCOMPARE(g->columnWidth(1), 131);
        // Browsing; 修改 waits for a selected row.
        QCOMPARE(buttonStates(w), QStringLiteral("101001"));
        select(w, QStringLiteral("仓库"));
        QCOMPARE(w.SelectedLocation, QStringLiteral("仓库"));
        // Choosing a row changes only the second character, turning on 修改; 保存 and 放弃 stay off
        // while browsing.
        QCOMPARE(buttonStates(w), QStringLiteral("111001"));
    }

    // The default mark: saving a location as the default takes it off every other front location.
    void defaultFrontLocation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("expected"); // flags of 前台1, 前台2, 仓库, new
        // Seeded flags are 0, 1, 0 for 前台1, 前台2, 仓库, and 0 marks the default: the save writes 0
        // when the box is checked. A default save of either type turns 前台1 to 1 but leaves 仓库 at
        // 0, since only front locations lose the mark. An unchecked save leaves all three as they
        // were and stores 1 for the new row.
        QTest::newRow("new front default") << QStringLiteral("前台") << true << QStringLiteral("1100");
        QTest::newRow("new store default") << QStringLiteral("合格品库") << true << QStringLiteral("1100");
        QTest::newRow("new front, not default") << QStringLiteral("前台") << false << QStringLiteral("0101");
    }
    void defaultFrontLocation()
    {
        QFETCH(QString, type);
        QFETCH(bool, isDefault);
        QFETCH(QString, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // 前台1 starts as the default front location and 前台2 without the mark. 仓库 carries flag 0
        // too, but under another type.
        QVERIFY(addLocation(QStringLiteral("前台1"), QStringLiteral("前台"), 0));
        QVERIFY(addLocation(QStringLiteral("前台2"), QStringLiteral("前台"), 1));
        QVERIFY(addLocation(QStringLiteral("仓库"), QStringLiteral("合格品库"), 0)); // not a front location
        ScriptedPrompt prompts;
        Tfmcc w;
        // 新增 opens the panel with 合格品库 preselected and the name field enabled. Only the fourth and
        // fifth buttons, 保存 and 放弃, are on while the panel is open.
        button(w, "RzToolButton1")->click();
        Tfmckbj *panel = w.editPanel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowTitle(), QStringLiteral("仓库增加"));
        QCOMPARE(panel->typeBox()->currentText(), QStringLiteral("合格品库"));
        QVERIFY(panel->nameEdit()->isEnabled());
        QCOMPARE(buttonStates(w), QStringLiteral("000110"));
        // The name is stored trimmed, the short name as typed.
        fill(panel, QStringLiteral("  新货位 "), QStringLiteral(" xhw"), type, isDefault);
        button(w, "RzToolButton4")->click();
        // The success text starts with a blank and is shown with no icon. texts() lists only the
        // message texts, in the order shown.
        QCOMPARE(prompts.texts(), QStringList({" 数据保存成功！"}));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::None);

        const QMap<QString, QString> all = locations();
        // The stored flag is 0 when the default box was checked and 1 otherwise, and the short
        // name still carries its leading blank.
        QCOMPARE(all.value(QStringLiteral("新货位")), QStringLiteral(" xhw|%1|%2").arg(type).arg(isDefault ? 0 : 1));
        QString flags;
        for (const char *name : {"前台1", "前台2", "仓库", "新货位"})
            flags += all.value(QString::fromUtf8(name)).section(u'|', 2);
        QCOMPARE(flags, expected);
        // Back to browsing, the panel closed and the list showing the new location.
        QVERIFY(!panel->isVisible());
        // After the save only 保存 is off.
        QCOMPARE(buttonStates(w), QStringLiteral("111011"));
        QVERIFY(rowOf(w, QStringLiteral("新货位")) >= 0);
        // The next 新增 leaves 修改 off like the first.
        button(w, "RzToolButton1")->click();
        QCOMPARE(buttonStates(w), QStringLiteral("000110"));
    }

    // Editing loads the row into the panel, locks name and short name, and shows flag 0 as a
    // checked default box. Unchecking 前台1 and then checking 前台2 must swap their flags over two
    // saves, each reporting success.
    void changeKeepsNameAndMovesTheDefault()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocation(QStringLiteral("前台1"), QStringLiteral("前台"), 0, QStringLiteral("q1")));
        QVERIFY(addLocation(QStringLiteral("前台2"), QStringLiteral("前台"), 1, QStringLiteral("q2")));
        ScriptedPrompt prompts;
        Tfmcc w;
        select(w, QStringLiteral("前台1"));
        button(w, "RzToolButton2")->click();
        Tfmckbj *panel = w.editPanel();
        QVERIFY(panel);
        QCOMPARE(panel->nameEdit()->text(), QStringLiteral("前台1"));
        QCOMPARE(panel->shortNameEdit()->text(), QStringLiteral("q1"));
        QCOMPARE(panel->typeBox()->currentText(), QStringLiteral("前台"));
        QVERIFY(panel->defaultBox()->isChecked());
        QVERIFY(!panel->nameEdit()->isEnabled());
        QVERIFY(!panel->shortNameEdit()->isEnabled());
        panel->defaultBox()->setChecked(false);
        button(w, "RzToolButton4")->click();

        select(w, QStringLiteral("前台2"));
        button(w, "RzToolButton2")->click();
        QVERIFY(!w.editPanel()->defaultBox()->isChecked());
        w.editPanel()->defaultBox()->setChecked(true);
        button(w, "RzToolButton4")->click();
        QCOMPARE(prompts.texts(), QStringList({" 数据保存成功！", " 数据保存成功！"}));
        QCOMPARE(locations(), (QMap<QString, QString>{{QStringLiteral("前台1"), QStringLiteral("q1|前台|1")},
                                                      {QStringLiteral("前台2"), QStringLiteral("q2|前台|0")}}));
    }

    void changeOfALocationDeletedMeanwhileIsNotReportedSaved()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocation(QStringLiteral("前台1"), QStringLiteral("前台"), 1));
        QVERIFY(addLocation(QStringLiteral("前台2"), QStringLiteral("前台"), 0));
        ScriptedPrompt prompts;
        Tfmcc w;
        select(w, QStringLiteral("前台1"));
        button(w, "RzToolButton2")->click();
        w.editPanel()->defaultBox()->setChecked(true);
        // The row goes away between opening the edit and saving, so the update finds no row to
        // change.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM storeloc WHERE F_storeloc = '前台1'"))); // another workstation
        button(w, "RzToolButton4")->click();
        // A save whose row has vanished counts as failed, so the window shows the storage error
        // instead of the success text.
        QCOMPARE(prompts.texts(), QStringList({" 数据存储错误"}));
        // The other default stays: nothing of the save is kept.
        QCOMPARE(locations(), (QMap<QString, QString>{{QStringLiteral("前台2"), QStringLiteral("jc|前台|0")}}));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("panelStays");
        QTest::addColumn<bool>("caretInName"); // else in the short name
        // The name check trims, so two blanks count as empty. The short-name check trims as well,
        // although a saved short name keeps its blanks.
        QTest::newRow("no name") << QStringLiteral("  ") << QStringLiteral("x") << QStringLiteral(" 仓库名称不能为空，请重新输入 ") << true << true;
        QTest::newRow("no short name") << QStringLiteral("新") << QStringLiteral(" ") << QStringLiteral(" 仓库简码不能为空，请重新输入 ") << true << false;
        // The database refuses it: the panel stays with what was typed.
        QTest::newRow("name exists") << QStringLiteral("前台1 ") << QStringLiteral("x") << QStringLiteral(" 数据存储错误") << true << true;
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QFETCH(QString, message);
        // panelStays is true in every data row, so each refusal is expected to keep the panel open
        // with 保存 still enabled.
        QFETCH(bool, panelStays);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocation(QStringLiteral("前台1"), QStringLiteral("前台"), 0));
        const auto before = locations();
        ScriptedPrompt prompts;
        Tfmcc w;
        // The window is shown and exposed because the focus checks below need a real window that
        // can hold keyboard focus.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, "RzToolButton1")->click();
        Tfmckbj *panel = w.editPanel();
        // The default box is checked. The unchanged locations() below therefore also proves that
        // the refused save cleared no other default: 前台1 keeps flag 0.
        fill(panel, name, shortName, QStringLiteral("前台"), true);
        // 保存 is pressed in the list's window, which the panel stands beside.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        button(w, "RzToolButton4")->click();
        QCOMPARE(prompts.texts(), QStringList({message}));
        // The caret goes back into the panel's field, not to the list.
        QFETCH(bool, caretInName);
        // QTRY_COMPARE retries for a while, so the focus may settle after the click has returned.
        QTRY_COMPARE(QApplication::focusWidget(), caretInName ? panel->nameEdit() : panel->shortNameEdit());
        QCOMPARE(locations(), before);
        QCOMPARE(panel->isVisible(), panelStays);
        QCOMPARE(button(w, "RzToolButton4")->isEnabled(), panelStays);
        if (panelStays)
            QCOMPARE(panel->nameEdit()->text(), name); // what was typed stays
    }

    // Deletion is refused, without the confirm question, while any singprof row names the
    // location, even one with quantity 0. An allowed delete asks first and uses one queued answer
    // per question.
    void deleteAsksAndRefusesLocationsWithStock()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QVERIFY(addLocation(QStringLiteral("前台"), QStringLiteral("前台"), 0));
        QVERIFY(addLocation(QStringLiteral("空库"), QStringLiteral("不合格品库"), 1, QString()));
        // A stock row with nothing left in it still ties the location.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO singprof (F_spid, F_storeloc, F_qty) VALUES (1, '前台', 0)")));
        ScriptedPrompt prompts;
        Tfmcc w;

        select(w, QStringLiteral("前台"));
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"此货位有经营的商品,不能删除"}));
        QCOMPARE(locations().size(), 2);

        prompts.clear();
        select(w, QStringLiteral("空库"));
        // The queued No answers the question, so the delete stops and both rows remain.
        prompts.answers.enqueue(PromptService::Answer::No);
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"确认删除？"}));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("警告"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Warning);
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNo);
        QCOMPARE(locations().size(), 2);

        prompts.clear();
        // prompts.clear() emptied the recorded texts, so the next list holds only this attempt's
        // question and its success message.
        prompts.answers.enqueue(PromptService::Answer::Yes);
        button(w, "RzToolButton3")->click();
        QCOMPARE(prompts.texts(), QStringList({"确认删除？", " 数据删除成功！"}));
        QCOMPARE(locations().keys(), QStringList({"前台"}));
        QCOMPARE(rowOf(w, QStringLiteral("空库")), -1);
        // The deleted location is no longer selected: 修改 and 删除 have nothing to act on.
        QVERIFY(w.SelectedLocation.isEmpty());
        QVERIFY(!button(w, "RzToolButton2")->isEnabled());
    }

    // Return in the name field moves the focus on to the short-name field instead of saving. The
    // panel is activated and its focus awaited first, because keyboard focus follows the active
    // window.
    void enterMovesToTheNextField()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        Tfmcc w;
        w.show();
        button(w, "RzToolButton1")->click();
        Tfmckbj *panel = w.editPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        panel->activateWindow();
        panel->nameEdit()->setFocus();
        QTRY_VERIFY(panel->nameEdit()->hasFocus());
        QTest::keyClick(panel->nameEdit(), Qt::Key_Return);
        QVERIFY(panel->shortNameEdit()->hasFocus());
    }
};

#include "pcc_test.moc"
PHARMA_TEST(LocationWindowTest, BothEngines)
