/*
 * Tests the pick-list dialog Tfxd against a small table made fresh for each test. Each test
 * registers pick modes through a Caller, sets Tfxd::PickMode to one of them, and runs the dialog
 * through drive. drive's modal hook shows the dialog, performs the test's keys and clicks, and
 * reports the dialog's result, or -1 if it stayed open. The caller's write-back and preview
 * handlers record what the dialog hands back, so the tests compare the caller's edits and lines
 * afterwards. The cases cover Enter, Escape, clicks, filters, select-all, an empty result,
 * failures before showing, and how long a mode stays registered.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/dataset.h"
#include "app/xd.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// A calling window: a locate edit, a name edit and a line grid, with its PickSql and the
// row it remembered when the user pressed Enter.
struct Caller {
    // Both modes' query callbacks return PickSql, so a test sets it before showModal runs the
    // query.
    PickQuery PickSql;
    QLineEdit code;
    QLineEdit name;
    QTableWidget lines{2, 3};
    int CurrentRow = 1; // described rows: 1 is the first line
    // Counts preview callbacks, one for each single click on a row in tsingle.
    int previews = 0;
    // The value tsingle's write-back returns. Any value but Done leaves code and name untouched,
    // so a test can keep the dialog open or cancel it.
    PickOutcome outcome = PickOutcome::Done;

    // The mode stays registered only while this Caller lives. The handler holds the query, the
    // write-back given the chosen rows, and the preview given a clicked row.
    PickModes::Registration single = PickModes::add(
        QStringLiteral("tsingle"),
        {[this] { return PickSql; },
         [this](Tfxd &xd, const QList<int> &rows) {
             if (outcome == PickOutcome::Done) {
                 code.setText(xd.value(rows.first(), QStringLiteral("编号")).toString());
                 name.setText(xd.value(rows.first(), QStringLiteral("名称")).toString());
             }
             return outcome;
         },
         [this](Tfxd &xd, int row) {
             ++previews;
             code.setText(xd.value(row, QStringLiteral("编号")).toString());
         }});

    // tmulti has no preview handler, and its write-back takes every chosen row rather than only
    // the first.
    PickModes::Registration multi = PickModes::add(
        QStringLiteral("tmulti"),
        {[this] { return PickSql; },
         [this](Tfxd &xd, const QList<int> &rows) {
             // CurrentRow is 1-based, so rows are written from index CurrentRow - 1 downwards.
             // With CurrentRow 2 and three chosen rows they land at indexes 1, 2 and 3, growing
             // the two-line grid to four lines.
             int row = CurrentRow - 1;
             for (int r : rows) {
                 if (row >= lines.rowCount())
                     lines.setRowCount(row + 1);
                 lines.setItem(row, 1, new QTableWidgetItem(xd.value(r, QStringLiteral("编号")).toString()));
                 lines.setItem(row, 2, new QTableWidgetItem(xd.value(r, QStringLiteral("单号")).toString()));
                 ++row;
             }
             return PickOutcome::Done;
         },
         {}});

    // Reads column 1 of each line and gives an empty string for a line never written, so an
    // untouched two-line grid compares as two empty strings.
    QStringList lineCodes() const
    {
        QStringList out;
        for (int r = 0; r < lines.rowCount(); ++r)
            out << (lines.item(r, 1) ? lines.item(r, 1)->text() : QString());
        return out;
    }
};

const QString kAll = QStringLiteral(
    "SELECT code AS 编号, name AS 名称, d AS 日期, no AS 单号 FROM picktest ORDER BY code");

// Row 003 has an empty name for the double-click test. The dates and the JH/JT numbers feed the
// date and number filters.
void makeRows()
{
    QSqlQuery q;
    // A failed QVERIFY here records the failure and returns from makeRows only, not from the
    // calling test.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE picktest (code TEXT, name TEXT, d TEXT, no TEXT)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO picktest VALUES "
                                  "('001', '阿莫西林', '2024-01-05', 'JH0000001'),"
                                  "('002', '布洛芬', '2024-01-10', 'JH0000002'),"
                                  "('003', '', '2024-02-01', 'JT0000001'),"
                                  "('004', '维C', '2024-02-15', 'JH0000004')")));
}

// Finds a dialog widget by its object name. Q_ASSERT checks that it exists only in builds where
// assertions are on.
template <class T>
T *child(QDialog *d, const char *name)
{
    T *w = d->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

QTableView *gridOf(QDialog *d)
{
    return child<QTableView>(d, "RzDBGrid1");
}

void selectRow(QDialog *d, int row)
{
    QTableView *grid = gridOf(d);
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

// Uses column 1 (名称) so that the point falls inside a visible cell of that row.
QPoint rowCenter(QDialog *d, int row)
{
    QTableView *grid = gridOf(d);
    return grid->visualRect(grid->model()->index(row, 1)).center();
}

// A double-click as a mouse gives it: a click, then the double-click event.
void doubleClick(QDialog *d, QPoint pos)
{
    QWidget *viewport = gridOf(d)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
}

// Runs the dialog through `act`; the result is the dialog's, or -1 when it stayed open.
int drive(Tfxd &xd, const std::function<void(QDialog *)> &act)
{
    // The hook takes the dialog's turn in showModal. It shows the dialog, waits until it is
    // exposed (returning -2 if it never is), and runs act. It reads the result before hiding the
    // dialog, because a dialog still visible after act means nothing closed it.
    Modal::ScopedHook hook([&](QDialog *d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return -2;
        act(d);
        const int result = d->isVisible() ? -1 : d->result();
        d->hide();
        return result;
    });
    // Here showModal returns whatever the hook returns, which the tests' -1 checks rely on.
    return xd.showModal();
}

// Reads the rows the dialog holds now, so after a filter it lists only the matching codes.
QStringList shownCodes(Tfxd &xd)
{
    QStringList out;
    for (int r = 0; r < xd.rowCount(); ++r)
        out << xd.value(r, QStringLiteral("编号")).toString();
    return out;
}

} // namespace

class PickListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a fresh database, and tests that need it check it with REQUIRE_DB.
    void init()
    {
        mDb = std::make_unique<TestDatabase>();
        if (mDb->ok())
            makeRows();
    }
    void cleanup() { mDb.reset(); }

    void enterWritesTheCurrentRowBack()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        const int result = drive(xd, [](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("选单"));
            // Hidden unless the caller shows them.
            QVERIFY(!child<QCheckBox>(d, "RzCheckBox1")->isVisible());
            QVERIFY(!child<QWidget>(d, "RzGroupBox1")->isVisible());
            // The set widths, wider where a value in the list's bold font needs more (单号).
            QCOMPARE(gridOf(d)->columnWidth(0), 90);
            QCOMPARE(gridOf(d)->columnWidth(1), 160);
            const QFontMetrics bold(gridOf(d)->font());
            QVERIFY(gridOf(d)->columnWidth(3) >= qMax(80, bold.horizontalAdvance(QStringLiteral("JH0000001"))));
            // Row index 1 is 002 because kAll orders by code, which is why the caller reads back
            // 002 and 布洛芬.
            selectRow(d, 1);
            QTest::keyClick(gridOf(d), Qt::Key_Return);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(caller.code.text(), QStringLiteral("002"));
        QCOMPARE(caller.name.text(), QStringLiteral("布洛芬"));
    }

    void escapeWritesNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("single row") << "tsingle" << false;
        QTest::newRow("all rows ticked") << "tmulti" << true;
    }

    // Escape rejects the dialog before any write-back, even with every row ticked in tmulti, so
    // the caller's two lines stay empty.
    void escapeWritesNothing()
    {
        REQUIRE_DB(*mDb);
        QFETCH(QString, mode);
        QFETCH(bool, selectAll);
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = mode;
        if (selectAll)
            xd.showSelectAll();
        const int result = drive(xd, [selectAll](QDialog *d) {
            if (selectAll)
                child<QCheckBox>(d, "RzCheckBox1")->setChecked(true);
            QTest::keyClick(gridOf(d), Qt::Key_Escape);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(caller.code.text().isEmpty());
        QCOMPARE(caller.lineCodes(), QStringList({QString(), QString()}));
    }

    void doubleClickNeedsAName()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        // Row "003" has no name: the double-click is ignored and the dialog stays open.
        int result = drive(xd, [](QDialog *d) {
            doubleClick(d, rowCenter(d, 2));
        });
        // -1 means drive found the dialog still visible after the double-click.
        QCOMPARE(result, -1);
        QCOMPARE(caller.name.text(), QString());

        // A fresh dialog serves the second case. Row index 3 is 004, whose name lets the
        // double-click accept.
        Tfxd again;
        again.PickMode = QStringLiteral("tsingle");
        result = drive(again, [](QDialog *d) {
            doubleClick(d, rowCenter(d, 3));
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(caller.code.text(), QStringLiteral("004"));
        QCOMPARE(caller.name.text(), QStringLiteral("维C"));
    }

    void singleClickPreviewsTheRow()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        // The preview runs while the dialog is open, so code is checked inside act. Name stays
        // empty because Escape skips the write-back.
        const int result = drive(xd, [&](QDialog *d) {
            QTest::mouseClick(gridOf(d)->viewport(), Qt::LeftButton, {}, rowCenter(d, 2));
            QCOMPARE(caller.code.text(), QStringLiteral("003"));
            QTest::keyClick(gridOf(d), Qt::Key_Escape);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(caller.previews, 1);
        QVERIFY(caller.name.text().isEmpty());
    }

    void filterChecksItsInput()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        // The start, 2024-02-01, lies after the end, 2024-01-01, so the first tick fails the date
        // check.
        xd.showFilter(QDate(2024, 2, 1), QDate(2024, 1, 1));
        drive(xd, [&](QDialog *d) {
            QVERIFY(child<QWidget>(d, "RzGroupBox1")->isVisible());
            QVERIFY(child<QRadioButton>(d, "RzRadioButton1")->isChecked());
            QCheckBox *filter = child<QCheckBox>(d, "RzCheckBox2");

            // Each click toggles the filter box. A rejected tick still leaves the box ticked, so
            // the next click unticks it before new input is tried.
            filter->click();
            QCOMPARE(prompts.texts(), QStringList({QStringLiteral("查询起始日期错误，请重新输入 ")}));
            QCOMPARE(xd.rowCount(), 4);
            QVERIFY(child<QDateEdit>(d, "RzDateTimePicker1")->hasFocus());

            filter->click(); // unticked: every row again
            // 002 is dated 2024-01-10 and 003 is dated 2024-02-01, the two ends of the range,
            // while 001 and 004 fall outside it.
            child<QDateEdit>(d, "RzDateTimePicker1")->setDate(QDate(2024, 1, 10));
            child<QDateEdit>(d, "RzDateTimePicker2")->setDate(QDate(2024, 2, 1));
            filter->click();
            QCOMPARE(shownCodes(xd), QStringList({"002", "003"})); // both ends included

            filter->click();
            QCOMPARE(xd.rowCount(), 4);
            // RzRadioButton2 switches the filter from dates to the document number typed in
            // RzEdit1.
            child<QRadioButton>(d, "RzRadioButton2")->setChecked(true);
            prompts.clear();
            filter->click();
            QCOMPARE(prompts.texts(), QStringList({QStringLiteral("查询单号不能为空，请重新输入 ")}));
            QCOMPARE(xd.rowCount(), 4);
            QVERIFY(child<QLineEdit>(d, "RzEdit1")->hasFocus());

            filter->click();
            // The spaces around the number are dropped before comparing, so it still matches 004.
            child<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral(" JH0000004 "));
            filter->click();
            QCOMPARE(shownCodes(xd), QStringList({"004"}));

            // Typed text is only compared, never run: a quote matches nothing.
            filter->click();
            child<QLineEdit>(d, "RzEdit1")->setText(QStringLiteral("' OR '1'='1"));
            filter->click();
            QCOMPARE(xd.rowCount(), 0);
            QTest::keyClick(gridOf(d), Qt::Key_Escape);
        });
    }

    void selectAllWithFilterWritesOnlyTheFilteredRows()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        caller.PickSql = {kAll, {}};
        caller.CurrentRow = 2;
        Tfxd xd;
        xd.PickMode = QStringLiteral("tmulti");
        xd.showSelectAll();
        // The range 2024-01-06 to 2024-02-28 drops 001 (2024-01-05) and keeps 002, 003 and 004.
        xd.showFilter(QDate(2024, 1, 6), QDate(2024, 2, 28));
        const int result = drive(xd, [](QDialog *d) {
            child<QCheckBox>(d, "RzCheckBox2")->click();
            child<QCheckBox>(d, "RzCheckBox1")->setChecked(true);
            // RzBitBtn1 confirms. With select-all ticked, the write-back receives every filtered
            // row, not only the current one.
            child<QPushButton>(d, "RzBitBtn1")->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // From the caller's second line on, the grid enlarged for the third filtered row.
        QCOMPARE(caller.lineCodes(), QStringList({QString(), "002", "003", "004"}));
    }

    // A long list is read as the grid shows it; "全选" still takes every row.
    void selectAllTakesRowsNotYetShown()
    {
        REQUIRE_DB(*mDb);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM picktest")));
        for (int i = 0; i < 700; ++i) {
            q.prepare(QStringLiteral("INSERT INTO picktest VALUES (?, 'x', '2024-01-05', 'JH')"));
            // Codes are padded to four digits, 0 to 0000 and 699 to 0699, so ORDER BY code sorts
            // them in numeric order.
            q.addBindValue(QString::number(i).rightJustified(4, u'0'));
            QVERIFY(q.exec());
        }
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tmulti");
        xd.showSelectAll();
        const int result = drive(xd, [](QDialog *d) {
            child<QCheckBox>(d, "RzCheckBox1")->setChecked(true);
            child<QPushButton>(d, "RzBitBtn1")->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        const QStringList codes = caller.lineCodes();
        // The caller's grid starts with two lines and grows to 700 as the write-back reaches past
        // its end.
        QCOMPARE(codes.size(), 700);
        QCOMPARE(codes.last(), QStringLiteral("0699"));
    }

    void withoutSelectAllOnlyTheCurrentRow()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        caller.PickSql = {kAll, {}};
        Tfxd xd;
        xd.PickMode = QStringLiteral("tmulti");
        // Select-all is offered but left unticked, so only the current row, 003, goes to the first
        // line.
        xd.showSelectAll();
        const int result = drive(xd, [](QDialog *d) {
            selectRow(d, 2);
            child<QPushButton>(d, "RzBitBtn1")->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(caller.lineCodes(), QStringList({"003", QString()}));
    }

    void emptyResult()
    {
        REQUIRE_DB(*mDb);
        Caller caller;
        // The caller's typed text is a bound value: this finds nothing.
        caller.PickSql = {QStringLiteral("SELECT code AS 编号, name AS 名称 FROM picktest WHERE code = ?"),
                          {QStringLiteral("001' OR '1'='1")}};
        // The text kept shows that a rejected dialog leaves the caller's edit as it was.
        caller.code.setText(QStringLiteral("kept"));
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        int result = drive(xd, [](QDialog *d) {
            QCOMPARE(gridOf(d)->model()->rowCount(), 0);
            // The point (20,20) lies in the empty viewport. With no row under it, nothing is
            // written and the dialog stays open.
            doubleClick(d, QPoint(20, 20));
            QVERIFY(d->isVisible());
            // With no rows, RzBitBtn1 closes the dialog as rejected rather than accepted.
            child<QPushButton>(d, "RzBitBtn1")->click();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(caller.code.text(), QStringLiteral("kept"));
    }

    void writeBackMayStopTheDialog_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("result");
        // StayOpen keeps the dialog up, so drive reports -1. Cancel closes it as Rejected. In both
        // cases tsingle writes nothing.
        QTest::newRow("stays open") << int(PickOutcome::StayOpen) << -1;
        QTest::newRow("closes as cancel") << int(PickOutcome::Cancel) << int(QDialog::Rejected);
    }

    void writeBackMayStopTheDialog()
    {
        REQUIRE_DB(*mDb);
        QFETCH(int, outcome);
        QFETCH(int, result);
        Caller caller;
        caller.PickSql = {kAll, {}};
        caller.outcome = PickOutcome(outcome);
        Tfxd xd;
        xd.PickMode = QStringLiteral("tsingle");
        QCOMPARE(drive(xd, [](QDialog *d) { QTest::keyClick(gridOf(d), Qt::Key_Return); }), result);
    }

    void failuresBeforeShowing()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        bool shown = false;
        // The hook only records that it was called. Neither failure below may reach it, because
        // showModal rejects before showing the dialog.
        Modal::ScopedHook hook([&](QDialog *) {
            shown = true;
            return int(QDialog::Accepted);
        });
        {
            Tfxd xd;
            // No mode is registered under the name nobody, and the prompt names it.
            xd.PickMode = QStringLiteral("nobody");
            QCOMPARE(xd.showModal(), int(QDialog::Rejected));
        }
        {
            Caller caller;
            // The query fails in the database, and its prompt carries the caption 错误.
            caller.PickSql = {QStringLiteral("SELECT nosuchcolumn FROM picktest"), {}};
            Tfxd xd;
            xd.PickMode = QStringLiteral("tsingle");
            QCOMPARE(xd.showModal(), int(QDialog::Rejected));
        }
        QVERIFY(!shown);
        QCOMPARE(prompts.shown.size(), 2);
        QVERIFY(prompts.shown.at(0).text.contains(QStringLiteral("nobody")));
        QCOMPARE(prompts.shown.at(1).caption, QStringLiteral("错误"));
    }

    void modesLiveWithTheirRegistration()
    {
        int used = 0;
        PickModeHandler first{[] { return PickQuery{QStringLiteral("one"), {}}; }, {}, {}};
        PickModeHandler second{[] { return PickQuery{QStringLiteral("two"), {}}; }, {}, {}};
        {
            PickModes::Registration a = PickModes::add(QStringLiteral("tlife"), first);
            {
                // A second registration under the same name takes over while it lives. When it
                // goes, the first one's handler is found again.
                PickModes::Registration b = PickModes::add(QStringLiteral("tlife"), second);
                QCOMPARE(PickModes::find(QStringLiteral("tlife"))->sql().text, QStringLiteral("two"));
                ++used;
            }
            QCOMPARE(PickModes::find(QStringLiteral("tlife"))->sql().text, QStringLiteral("one"));
            // Mode names are looked up case-sensitively.
            QVERIFY(!PickModes::find(QStringLiteral("TLIFE")));
            // Moving a registration keeps the mode registered. Only the end of the moved-to object
            // removes it.
            PickModes::Registration moved = std::move(a);
            QVERIFY(PickModes::find(QStringLiteral("tlife")));
        }
        QVERIFY(!PickModes::find(QStringLiteral("tlife")));
        QCOMPARE(used, 1);
    }

private:
    // Held by pointer so that init can make a new database for each test and cleanup can drop it.
    std::unique_ptr<TestDatabase> mDb;
};

#include "xd_test.moc"
PHARMA_TEST(PickListTest, BothEngines)
