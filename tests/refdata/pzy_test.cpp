/*
 * Drives the staff window Tfmzy: the department tree, the grid of persons, the person and
 * department dialogs, and deletion. seed places two departments and three persons in the single
 * staff table. A two-character number is a department, and a person's four-character number starts
 * with its department's number, as 01 and 0101 do. staffRow reads a stored row back as texts in a
 * fixed column order, so tests can compare whole rows. gridNumbers and clickPerson drive the grid,
 * while PersonFields and fillPerson fill the person dialog from inside a Modal hook. Each test
 * builds its own TestDatabase and answers dialogs and prompts through Modal::ScopedHook and
 * ScriptedPrompt.
 */
#include "testdb.h"
#include "windowdriver.h"
#include "testregistry.h"

#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pzy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace drive;

namespace {

// Inserts a row with sex 女 and f_editflag 1. A failed insert only logs a warning, so the test
// fails later when a row is missing.
void addStaff(const QString &no, const QString &name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname, F_Sex, f_editflag) VALUES (?, ?, '女', 1)"));
    q.addBindValue(no);
    q.addBindValue(name);
    if (!q.exec())
        qWarning() << q.lastError().text();
}

// Departments 01 and 02, then persons 0101 and 0102 under 01 and 0201 under 02; numbers carry
// their department's prefix.
void seed()
{
    addStaff(QStringLiteral("01"), QStringLiteral("药房"));
    addStaff(QStringLiteral("02"), QStringLiteral("采购部"));
    addStaff(QStringLiteral("0101"), QStringLiteral("王药师"));
    addStaff(QStringLiteral("0102"), QStringLiteral("李药师"));
    addStaff(QStringLiteral("0201"), QStringLiteral("赵采购"));
}

// The staff row as "column=value" texts, empty when there is none.
QStringList staffRow(const QString &no)
{
    // The column order here matches the expected lists in the tests: number, name, short code,
    // sex, age, phone, email, mobile, f_ywyxe, address, f_editflag. A missing row gives an empty
    // list.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT F_staffno, f_staffname, f_jm, F_Sex, F_AGE, f_telephone, f_EMAIL, f_handtele, f_ywyxe,"
                             " f_address, f_editflag FROM staff WHERE F_staffno = ?"));
    q.addBindValue(no);
    QStringList out;
    if (q.exec() && q.next())
        for (int c = 0; c < q.record().count(); ++c)
            out << q.value(c).toString();
    return out;
}

// Reads column 0 as text; departments do not appear, since the grid lists persons only.
QStringList gridNumbers(Tfmzy &w)
{
    QStringList out;
    QAbstractItemModel *m = grid(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

void clickPerson(Tfmzy &w, const QString &no)
{
    // Fails with the number in the message when the person is not listed, and otherwise clicks the
    // centre of column 1 of that row.
    const int row = gridNumbers(w).indexOf(no);
    QVERIFY2(row >= 0, qPrintable(no));
    const QModelIndex index = grid(w)->model()->index(row, 1);
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {}, grid(w)->visualRect(index).center());
}

// The field order matches the brace initialisers in the tests. limit goes to Edit7, which is
// stored in f_ywyxe, and reviews drives the 处方审核 box RzCheckBox1.
struct PersonFields {
    QString number, name, shortCode, sex, age, phone, email, mobile, limit, address;
    bool reviews = false;
};

void fillPerson(QDialog *d, const PersonFields &p)
{
    // The number is typed only when the edit is writable; in edit mode the stored number is
    // locked.
    if (!field<QLineEdit>(d, "RzEdit1")->isReadOnly())
        field<QLineEdit>(d, "RzEdit1")->setText(p.number);
    field<QLineEdit>(d, "Edit1")->setText(p.name);
    field<QLineEdit>(d, "RzEdit2")->setText(p.shortCode);
    field<QComboBox>(d, "ComboBox1")->setCurrentText(p.sex);
    field<QLineEdit>(d, "Edit2")->setText(p.age);
    field<QLineEdit>(d, "Edit3")->setText(p.phone);
    field<QLineEdit>(d, "Edit5")->setText(p.email);
    field<QLineEdit>(d, "Edit6")->setText(p.mobile);
    field<QLineEdit>(d, "Edit7")->setText(p.limit);
    field<QLineEdit>(d, "Edit4")->setText(p.address);
    field<QCheckBox>(d, "RzCheckBox1")->setChecked(p.reviews);
}

} // namespace

class StaffWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The initial grid lists all three persons. Clicking [02] narrows it to 0201, and clicking the
    // root lists everyone again and clears SelectedStaffNo.
    void treeAndGridFollowTheClickedDepartment()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        Tfmzy w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("职员信息"));
        QCOMPARE(treeCaptions(w), QStringList({"部门信息", "[01]药房", "[02]采购部"}));
        QCOMPARE(gridNumbers(w), QStringList({"0101", "0102", "0201"}));
        QCOMPARE(grid(w)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));

        clickNode(w, QStringLiteral("[02]采购部"));
        QCOMPARE(w.NodeCode, QStringLiteral("02"));
        QCOMPARE(w.NodeText, QStringLiteral("[02]采购部"));
        QCOMPARE(gridNumbers(w), QStringList({"0201"}));

        clickPerson(w, QStringLiteral("0201"));
        QCOMPARE(w.SelectedStaffNo, QStringLiteral("0201"));
        // A tree click forgets the clicked person.
        clickNode(w, QStringLiteral("部门信息"));
        QVERIFY(w.SelectedStaffNo.isEmpty());
        QCOMPARE(gridNumbers(w), QStringList({"0101", "0102", "0201"}));
    }

    void newPersonGetsTheDepartmentsNumber_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("expected");
        // The typed " 05 " is trimmed and put after the department number, giving 0105 under 01
        // and 0205 under 02.
        QTest::newRow("under 01") << QStringLiteral("[01]药房") << QStringLiteral("0105");
        QTest::newRow("under 02") << QStringLiteral("[02]采购部") << QStringLiteral("0205");
    }
    void newPersonGetsTheDepartmentsNumber()
    {
        QFETCH(QString, department);
        QFETCH(QString, expected);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        clickNode(w, department);
        QString title, category;
        bool startsEmpty = false;
        // Records the title, the department label and whether the dialog opened blank (no name,
        // sex 男, box unticked), then fills every field and saves with RzBitBtn1.
        Modal::ScopedHook hook([&](QDialog *d) {
            title = d->windowTitle();
            category = field<QLabel>(d, "RzLabel3")->text();
            startsEmpty = field<QLineEdit>(d, "Edit1")->text().isEmpty() && field<QComboBox>(d, "ComboBox1")->currentText() == u"男"
                          && !field<QCheckBox>(d, "RzCheckBox1")->isChecked();
            fillPerson(d, {QStringLiteral(" 05 "), QStringLiteral(" 孙新 "), QStringLiteral("sx"), QStringLiteral("女"),
                           QStringLiteral("30"), QStringLiteral("8123"), QStringLiteral("a@b.c"), QStringLiteral("139"),
                           QString(), QStringLiteral("东街1号"), true});
            press(d, "RzBitBtn1");
            return d->result();
        });
        press(w, "RzToolButton1");
        QCOMPARE(title, QStringLiteral("职员信息"));
        QCOMPARE(category, department);
        QVERIFY(startsEmpty);
        // Adding a person under a department leaves NodeLevel at "1", and success shows the single
        // prompt 数据更新成功.
        QCOMPARE(w.NodeLevel, QStringLiteral("1"));
        QCOMPARE(prompts.texts(), QStringList({"数据更新成功"}));
        // The name is stored trimmed; an empty credit limit as "0"; 处方审核 ticked as 0.
        QCOMPARE(staffRow(expected), QStringList({expected, "孙新", "sx", "女", "30", "8123", "a@b.c", "139", "0", "东街1号", "0"}));
        QVERIFY(gridNumbers(w).contains(expected)); // the grid shows the new person at once
    }

    void editShowsTheStoredPersonAndSavesIt()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        // The stored row gets f_editflag 0 so the dialog must show the box ticked, the reverse of
        // the stored value.
        QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE staff SET f_jm = 'wys', F_AGE = '41', f_ywyxe = '500', f_editflag = 0"
                                                " WHERE F_staffno = '0101'")));
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        clickNode(w, QStringLiteral("[01]药房"));
        clickPerson(w, QStringLiteral("0101"));
        QStringList shown;
        bool numberLocked = false;
        Modal::ScopedHook hook([&](QDialog *d) {
            numberLocked = field<QLineEdit>(d, "RzEdit1")->isReadOnly();
            shown << field<QLineEdit>(d, "RzEdit1")->text() << field<QLabel>(d, "RzLabel3")->text()
                  << field<QLineEdit>(d, "Edit1")->text() << field<QLineEdit>(d, "RzEdit2")->text()
                  << field<QComboBox>(d, "ComboBox1")->currentText() << field<QLineEdit>(d, "Edit2")->text()
                  << field<QLineEdit>(d, "Edit7")->text()
                  << (field<QCheckBox>(d, "RzCheckBox1")->isChecked() ? "审核" : "-");
            fillPerson(d, {QString(), QStringLiteral("王主任"), QStringLiteral("wzr"), QStringLiteral("男"), QStringLiteral("42"),
                           QString(), QString(), QString(), QStringLiteral("800"), QString(), false});
            press(d, "RzBitBtn1");
            return d->result();
        });
        press(w, "RzToolButton2");
        QVERIFY(numberLocked);
        // The dialog shows the stored values with the number locked, and f_editflag 0 appears as a
        // ticked box ("审核").
        QCOMPARE(shown, QStringList({"0101", "[01]药房", "王药师", "wys", "女", "41", "500", "审核"}));
        QCOMPARE(prompts.texts(), QStringList({"数据更新成功"}));
        // Unticking stores f_editflag "1". Blank phone, email, mobile and address are stored as
        // empty texts.
        QCOMPARE(staffRow(QStringLiteral("0101")), QStringList({"0101", "王主任", "wzr", "男", "42", "", "", "", "800", "", "1"}));
        // The grid is reloaded with [01]'s condition, and the renamed person is shown in the first
        // row.
        QCOMPARE(gridNumbers(w), QStringList({"0101", "0102"}));
        QCOMPARE(grid(w)->model()->index(0, 1).data().toString(), QStringLiteral("王主任"));
    }

    void personWithoutNumberIsNotSaved()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        clickNode(w, QStringLiteral("[01]药房"));
        int result = -1;
        Modal::ScopedHook hook([&](QDialog *d) {
            // A number of two blanks counts as no number. The dialog stays open after the message,
            // which is why 关闭 is pressed before returning.
            fillPerson(d, {QStringLiteral("  "), QStringLiteral("无号"), {}, QStringLiteral("男"), {}, {}, {}, {}, {}, {}, false});
            press(d, "RzBitBtn1");
            result = d->result();
            press(d, "RzBitBtn2"); // 关闭
            return d->result();
        });
        press(w, "RzToolButton1");
        QCOMPARE(prompts.texts(), QStringList({"请输入员工编号"}));
        QCOMPARE(result, int(QDialog::Rejected)); // still open after the message
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM staff"));
        QVERIFY(q.next());
        // The five seeded rows are unchanged, so nothing was inserted.
        QCOMPARE(q.value(0).toInt(), 5);
    }

    void deleteAsksAndRemovesOnlyPersons()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        // Nothing clicked in the grid (a department selected): nothing to delete, nothing asked.
        clickNode(w, QStringLiteral("[01]药房"));
        press(w, "RzToolButton3");
        QVERIFY(prompts.shown.isEmpty());

        clickPerson(w, QStringLiteral("0102"));
        // The first answer No keeps 0102; the question is titled 提示 and defaults to No.
        prompts.answers.enqueue(PromptService::Answer::No);
        press(w, "RzToolButton3");
        QCOMPARE(prompts.texts(), QStringList({"确认删除此信息吗？"}));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        // Enter on the question keeps the person.
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QVERIFY(!staffRow(QStringLiteral("0102")).isEmpty());

        // Yes removes 0102 and reloads the grid for [01]. SelectedStaffNo is cleared and the
        // department row 01 stays.
        prompts.answers.enqueue(PromptService::Answer::Yes);
        press(w, "RzToolButton3");
        QVERIFY(staffRow(QStringLiteral("0102")).isEmpty());
        QCOMPARE(gridNumbers(w), QStringList({"0101"})); // reloaded with the department's condition
        QVERIFY(w.SelectedStaffNo.isEmpty());
        QVERIFY(!staffRow(QStringLiteral("01")).isEmpty());
    }

    void buttonsActOnTheNodeReachedByKeyboard()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A person of [01] chosen, then the keyboard moves to [02]: that node is what counts.
        clickNode(w, QStringLiteral("[01]药房"));
        clickPerson(w, QStringLiteral("0101"));
        keyInTree(w, Qt::Key_Down);
        QCOMPARE(currentCaption(w), QStringLiteral("[02]采购部"));
        QStringList seen;
        Modal::ScopedHook hook([&](QDialog *d) {
            seen << d->objectName() + u'|'
                    + (d->objectName() == u"fmzybj" ? field<QLabel>(d, "RzLabel3")->text()
                                                     : field<QLineEdit>(d, "RzEdit1")->text());
            return int(QDialog::Rejected);
        });
        // The person dialog fmzybj shows the department caption in RzLabel3, while the department
        // dialog fmbmlb shows its number in RzEdit1; both must name [02], the node reached by the
        // Down key.
        press(w, "RzToolButton1"); // a new person of the department
        press(w, "RzToolButton2"); // the department itself, not the person chosen under the other
        QCOMPARE(seen, QStringList({"fmzybj|[02]采购部", "fmbmlb|02"}));
        QCOMPARE(gridNumbers(w), QStringList({"0201"}));
    }

    void newDepartmentChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty message means the save succeeds and "error" means the database refuses the row.
        // Letters pass despite the wording of the message, and " 财务 " is stored trimmed. "02"
        // already exists, so it fails in the database.
        QTest::newRow("one character") << QStringLiteral("1") << QStringLiteral("财务") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("three characters") << QStringLiteral("123") << QStringLiteral("财务") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("财务") << QStringLiteral("类别号必须为2位数字！");
        QTest::newRow("no name") << QStringLiteral("03") << QString() << QStringLiteral("名称不能为空！");
        QTest::newRow("blank name") << QStringLiteral("03") << QStringLiteral("  ") << QStringLiteral("名称不能为空！");
        QTest::newRow("letters pass") << QStringLiteral("A1") << QStringLiteral(" 财务 ") << QString();
        QTest::newRow("number taken") << QStringLiteral("02") << QStringLiteral("财务") << QStringLiteral("error");
    }
    void newDepartmentChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        clickNode(w, QStringLiteral("部门信息"));
        int result = -1;
        QString title;
        Modal::ScopedHook hook([&](QDialog *d) {
            title = d->windowTitle();
            field<QLineEdit>(d, "RzEdit1")->setText(number);
            field<QLineEdit>(d, "RzEdit2")->setText(name);
            press(d, "RzBitBtn1");
            result = d->result();
            return result;
        });
        press(w, "RzToolButton1");
        QCOMPARE(title, QStringLiteral("部门编辑"));
        // The dialog for a new department is titled 部门编辑, and NodeLevel reads "0" because it is
        // opened from the root.
        QCOMPARE(w.NodeLevel, QStringLiteral("0"));
        const QStringList before = {"部门信息", "[01]药房", "[02]采购部"};
        if (message.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
            // A successful save closes the dialog (Accepted) and appends "[A1]财务" after the
            // existing captions.
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(treeCaptions(w), before + QStringList{"[A1]财务"});
            QCOMPARE(staffRow(QStringLiteral("A1")).mid(0, 2), QStringList({"A1", "财务"}));
            return;
        }
        // Every refusal keeps the dialog open, shows exactly one prompt and leaves the tree
        // unchanged.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.shown.size(), 1);
        if (message == u"error") {
            // The database refuses the number; the tree does not show a department it lacks.
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
            QCOMPARE(staffRow(QStringLiteral("02")).value(1), QStringLiteral("采购部"));
        } else {
            QCOMPARE(prompts.texts(), QStringList({message}));
            QCOMPARE(prompts.shown.first().caption, QStringLiteral("系统提示信息"));
            QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Warning);
        }
        QCOMPARE(treeCaptions(w), before);
    }

    void editedDepartmentNeedsItsNameAgain()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        seed();
        ScriptedPrompt prompts;
        Tfmzy w;
        w.show();
        clickNode(w, QStringLiteral("[02]采购部"));
        QStringList shown;
        Modal::ScopedHook hook([&](QDialog *d) {
            // Records the parent label, the code, the name and whether the code is locked; the
            // name starts empty even though the department has one.
            shown << field<QLabel>(d, "Label3")->text() << field<QLineEdit>(d, "RzEdit1")->text()
                  << field<QLineEdit>(d, "RzEdit2")->text() << (field<QLineEdit>(d, "RzEdit1")->isReadOnly() ? "locked" : "open");
            // The first save fails with the empty-name warning. The second, after a name is typed,
            // succeeds and renames the tree caption.
            press(d, "RzBitBtn1"); // the name edit starts empty
            field<QLineEdit>(d, "RzEdit2")->setText(QStringLiteral("供应部"));
            press(d, "RzBitBtn1");
            return d->result();
        });
        press(w, "RzToolButton2");
        // Editing a department gives NodeLevel "1", and only one prompt appears: the warning from
        // the first save.
        QCOMPARE(w.NodeLevel, QStringLiteral("1"));
        QCOMPARE(shown, QStringList({"[02]采购部", "02", "", "locked"}));
        QCOMPARE(prompts.texts(), QStringList({"名称不能为空！"}));
        QCOMPARE(treeCaptions(w), QStringList({"部门信息", "[01]药房", "[02]供应部"}));
        QCOMPARE(staffRow(QStringLiteral("02")).value(1), QStringLiteral("供应部"));
        // Renaming the department leaves its persons where they are.
        QCOMPARE(staffRow(QStringLiteral("0201")).value(1), QStringLiteral("赵采购"));
    }
};

#include "pzy_test.moc"
PHARMA_TEST(StaffWindowTest, BothEngines)
