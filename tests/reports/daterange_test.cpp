/*
 * Runs four query windows through the same two steps. First it queries a valid March 2025 range
 * and records how many rows each grid shows. Then it moves the start date past the end date and
 * queries again. Each data row pairs a window factory with the object names of that window's two
 * date pickers and its query button, so one test body serves all four windows. The second query
 * must raise exactly one prompt, leave both pickers on the March dates and leave every grid's row
 * count unchanged.
 */
#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/pmain.h"
#include "platform/prompt.h"
#include "reports/pksjh.h"
#include "reports/plsdcx.h"
#include "reports/pxsy.h"
#include "stock/pkcjycx.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Make = std::function<QWidget *()>;
// make<T>() delays construction, so each data row builds a fresh window only when its own test
// runs. The test then owns that window through a unique_ptr.
template <class T>
Make make()
{
    return [] { return static_cast<QWidget *>(new T); };
}

// Every grid's rows, grid by grid: what the window shows.
QStringList shownRows(QWidget *w)
{
    QStringList out;
    for (QTableView *grid : w->findChildren<QTableView *>()) {
        const QAbstractItemModel *m = grid->model();
        // A grid with no model counts as 0 rows, so comparing two of these lists catches a grid
        // that gained or lost a model as well as one that gained or lost rows.
        out << grid->objectName() + QStringLiteral(": %1").arg(m ? m->rowCount() : 0);
    }
    return out;
}

} // namespace

// Registering Make lets QTest::addColumn and QFETCH carry the factory through the data rows.
Q_DECLARE_METATYPE(Make)

// A range whose end lies before its start is refused alike in every query window, and the
// pickers go back to the range of the rows shown: rows never stand under other dates.
class DateRangeWindowsTest : public QObject
{
    Q_OBJECT
    TestDatabase *mDb = nullptr;

private Q_SLOTS:
    void init()
    {
        mDb = new TestDatabase;
        // The session is reset before and after each row, so no user or state from one row reaches
        // the next.
        Session::current() = Session();
        Session::current().user = QStringLiteral("admin");
    }
    void cleanup()
    {
        delete mDb;
        mDb = nullptr;
        Session::current() = Session();
    }

    void aRefusedRangeKeepsTheShownRange_data()
    {
        QTest::addColumn<Make>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("query");
        QTest::newRow("零售单查询") << make<Tfmlsdcx>() << "RzDateTimePicker1" << "RzDateTimePicker2" << "RzBitBtn2";
        QTest::newRow("销售员零售汇总") << make<Tfmxsy>() << "DateTimePicker1" << "DateTimePicker2" << "BitBtn1";
        QTest::newRow("客商进货汇总") << make<TFmksjh>() << "DateTimePicker1" << "DateTimePicker2" << "BitBtn1";
        QTest::newRow("滞销品种查询") << make<Tfmkcjycx>() << "RzDateTimePicker1" << "RzDateTimePicker2" << "rzbitbtn1";
    }
    void aRefusedRangeKeepsTheShownRange()
    {
        REQUIRE_DB(*mDb);
        QFETCH(Make, window);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, query);
        ScriptedPrompt prompts;
        // main is declared before w, so w is destroyed first when the row ends.
        Tfmmain main;
        std::unique_ptr<QWidget> w(window());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *first = w->findChild<QDateEdit *>(from);
        auto *last = w->findChild<QDateEdit *>(to);
        auto *run = w->findChild<QPushButton *>(query);
        QVERIFY(first && last && run);
        first->setDate(QDate(2025, 3, 1));
        last->setDate(QDate(2025, 3, 31));
        run->click();
        // The valid range must prompt nothing; if it does, the joined prompt texts show which
        // prompt appeared.
        QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));
        const QStringList rows = shownRows(w.get());

        // 10 April lies after the 31 March end, so this makes the range reversed while the end
        // picker stays put.
        first->setDate(QDate(2025, 4, 10));
        run->click();
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("查询起始日期错误，请重新输入 ")});
        QCOMPARE(first->date(), QDate(2025, 3, 1));
        QCOMPARE(last->date(), QDate(2025, 3, 31));
        QCOMPARE(shownRows(w.get()), rows);
    }
};

#include "daterange_test.moc"
PHARMA_TEST(DateRangeWindowsTest, BothEngines)
