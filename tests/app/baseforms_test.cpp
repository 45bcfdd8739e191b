/*
 * Tests the shared base windows that the program's screens build on: the record list with its
 * goods lookup, date check, printout and export; the code-table editor with its five-button add,
 * edit, delete, save and cancel cycle; and the document viewer that its caller fills. Most tests
 * open a TestDatabase (REQUIRE_DB stops the test when none is available), seed a goods or codetest
 * table, drive the window through its named child widgets, then check the stored rows and the
 * prompts that ScriptedPrompt records instead of showing. Records and Codes are minimal
 * descendants that give the bases a query and a bound table to work on. DocumentViewerTest opens
 * no database.
 */
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/pbas_edit.h"
#include "app/pbasdj.h"
#include "app/pdm.h"
#include "app/pdy.h"
#include "app/pgspmb.h"
#include "app/stringgrid.h"
#include "platform/core/dialect.h"
#include "platform/prompt.h"

#include <QProgressDialog>
#include <QSqlDriver>
#include <QTimer>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Row 1 (bz = 1) is a category and rows 2 to 4 (bz = 3) are goods items. The lookup never lists
// the category, so an id of 1 finds only items whose codes contain "1". The {{ID}} and {{CI}}
// markers are turned into engine column types by Dialect::translateSchema.
void makeGoods()
{
    const Dialect dialect(QSqlDatabase::database());
    QSqlQuery q;
    // The goods columns the lookup reads (the goods table may already exist with more).
    QVERIFY(q.exec(dialect.translateSchema(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS goods (F_spid {{ID}}, bz INTEGER, F_goodsname TEXT, f_goodstyle TEXT, "
        "F_goodsarea TEXT, F_goodsunit TEXT, F_simplename {{CI}}, F_goodsentry {{CI}})"))));
    // The codes are chosen for the lookup cases. 'W_01' is the only code with an underscore and no
    // code holds a percent sign, so typing either character shows whether it is matched literally
    // or as a wildcard.
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO goods (F_spid, bz, F_goodsname, f_goodstyle, F_goodsarea, F_goodsunit, F_simplename, F_goodsentry) "
        "VALUES (1, 1, '西药', '', '', '', 'xy', ''),"
        " (2, 3, '阿莫西林胶囊', '0.25g', '广州', '盒', 'amxljn', 'A001'),"
        " (3, 3, '布洛芬', '0.1g', '上海', '盒', 'blf', 'B2'),"
        " (4, 3, '维C银翘片', '12片', '天津', '盒', 'w yqp', 'W_01')")));
}

// A record list as the descendants build it: its query over the goods.
class Records : public Tfmgspmb
{
public:
    // Counts the runQuery calls, so a refused date range can be shown never to reach the query.
    int queries = 0;
    // Bound to the "?" in the WHERE clause, so false gives a result with the same columns and no
    // rows.
    bool withRows = true;

protected:
    // Called by the base when 查询 runs. The 编号 and 代码 column names are what the print and export
    // tests read back.
    void runQuery() override
    {
        ++queries;
        QVERIFY(ADOQuery1()->open(QStringLiteral("SELECT F_spid AS 编号, F_goodsentry AS 代码 FROM goods WHERE bz = 3 AND ? "
                                                 "ORDER BY F_spid"),
                                  {withRows}));
    }
};

// A code-table window as the descendants build it.
class Codes : public Tfmbase_edit
{
public:
    // Children of the window from the start: without a data set the panel never takes them.
    QLineEdit *name = new QLineEdit(this);
    // Both edits are bound by addPanelField to the table columns ys and zf, in that order.
    QLineEdit *fee = new QLineEdit(this);
    QSqlTableModel *table = new QSqlTableModel(this);

    // With bind = false no data set is attached, and emptyTableOrNoDataSet checks that every
    // button then does nothing. Sorting on column 0 (ys) fixes the row order, so model row 1 is
    // 'b' once 'a' and 'b' are inserted.
    explicit Codes(bool bind = true)
    {
        table->setTable(QStringLiteral("codetest"));
        table->setSort(0, Qt::AscendingOrder);
        table->select();
        if (bind) {
            setDataSet(table);
            addPanelField(QStringLiteral("名称："), name, QStringLiteral("ys"));
            addPanelField(QStringLiteral("诊费："), fee, QStringLiteral("zf"));
        }
        name->setObjectName(QStringLiteral("nameEdit"));
        fee->setObjectName(QStringLiteral("feeEdit"));
    }

    // The base's tool buttons are named RzToolButton1 to RzToolButton5, in the order the buttons()
    // string lists them.
    QToolButton *button(int n) const
    {
        return findChild<QToolButton *>(QStringLiteral("RzToolButton%1").arg(n));
    }
    // Enabled buttons, as "11100": 新增 编辑 删除 保存 取消.
    QString buttons() const
    {
        // For example, "00011" is the editing state, where only 保存 and 取消 are enabled; "11100" is
        // browsing.
        QString s;
        for (int n = 1; n <= 5; ++n)
            s += button(n)->isEnabled() ? u'1' : u'0';
        return s;
    }
};

// Reads codetest directly, not through the model, so it shows what was really stored. A NULL fee
// prints as "NULL", which keeps an empty fee apart from 0 or empty text.
QStringList tableRows()
{
    QStringList out;
    QSqlQuery q(QStringLiteral("SELECT ys, zf FROM codetest ORDER BY ys"));
    while (q.next())
        out << q.value(0).toString() + u'=' + (q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString());
    return out;
}

} // namespace

// Drives the record-list base (Tfmgspmb) through the Records descendant.
class QueryBaseFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row expects exactly one outcome: a non-empty listed means several matches and a shown
    // list; a non-empty id means one match that fills the edits; both empty means no match and a
    // prompt.
    void goodsLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed"); // more than one: the list is shown
        QTest::addColumn<QString>("id");         // exactly one: the edits are filled
        QTest::addColumn<QString>("name");

        // Empty text becomes the pattern "%%", which matches every item (ids 2, 3 and 4) but never
        // the category.
        QTest::newRow("empty: every goods item, no category") << "" << QStringList({"2", "3", "4"}) << "" << "";
        // The blanks around " amx " are trimmed, giving the pattern "%amx%", which matches only
        // the short code 'amxljn'.
        QTest::newRow("short code") << " amx " << QStringList() << "2" << "阿莫西林胶囊";
        QTest::newRow("short code in other case") << "AMX" << QStringList() << "2" << "阿莫西林胶囊";
        QTest::newRow("entry code") << "b2" << QStringList() << "3" << "布洛芬";
        // Id 2 matches by id, and entry code 'B2' of item 3 contains "2", so two rows are listed.
        QTest::newRow("id that other codes contain") << "2" << QStringList({"2", "3"}) << "" << "";
        // Id 1 is the category, which is excluded; 'A001' and 'W_01' contain "1", so items 2 and 4
        // are listed.
        QTest::newRow("id of a category") << "1" << QStringList({"2", "4"}) << "" << "";
        QTest::newRow("underscore taken literally") << "_" << QStringList() << "4" << "维C银翘片";
        QTest::newRow("percent taken literally") << "%" << QStringList() << "" << "";
        // The quote text is matched as plain text, so it finds nothing instead of changing the
        // query.
        QTest::newRow("quote") << "x' OR '1'='1" << QStringList() << "" << "";
        // Beyond any id: compared as a code only, never as an id (no database error).
        QTest::newRow("13-digit barcode") << "6901234567890" << QStringList() << "" << "";
    }

    // Return in RzEdit1 runs the lookup. Each branch then checks that exactly one of list, fill or
    // prompt happened.
    void goodsLookup()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, id);
        QFETCH(QString, name);
        ScriptedPrompt prompts;
        Records w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *goods = w.findChild<QLineEdit *>(QStringLiteral("RzEdit1"));
        auto *goodsName = w.findChild<QLineEdit *>(QStringLiteral("RzEdit2"));
        auto *list = w.findChild<QTableView *>(QStringLiteral("RzDBGrid2"));
        goods->setText(typed);
        QTest::keyClick(goods, Qt::Key_Return);
        QVERIFY(drive::activeAgain(&w));
        // GoodsPattern is the trimmed text wrapped in percent signs; for example " amx " gives
        // "%amx%".
        QCOMPARE(w.GoodsPattern, QStringLiteral("%") + typed.trimmed() + QStringLiteral("%"));

        if (!listed.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
            QVERIFY(list->isVisible());
            QVERIFY(list->hasFocus());
            QStringList ids;
            for (int r = 0; r < w.ADOQuery2()->rowCount(); ++r)
                ids << w.ADOQuery2()->value(r, QStringLiteral("编号")).toString();
            // The id in list row 1 is kept before sorting, because Return on that row must copy
            // exactly this id into the edit.
            const QString second = ids.at(1);
            ids.sort();
            QCOMPARE(ids, listed);
            // The list's first and sixth columns have fixed widths of 36 and 111.
            QCOMPARE(list->columnWidth(0), 36);
            QCOMPARE(list->columnWidth(5), 111);
            QVERIFY(w.PickSql.text.contains(QStringLiteral("简码")));
            // Enter in the list takes its current row.
            list->setCurrentIndex(list->model()->index(1, 0));
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QCOMPARE(goods->text(), second);
            QVERIFY(!goodsName->text().isEmpty());
            // After a pick, focus goes to the 查询 button, whose object name is lower case here.
            QVERIFY(w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"))->hasFocus());
        } else if (!id.isEmpty()) {
            QVERIFY(prompts.shown.isEmpty());
            QVERIFY(!list->isVisible());
            QCOMPARE(goods->text(), id);
            QCOMPARE(goodsName->text(), name);
        } else {
            // No match: the prompt is shown and the typed text stays in the edit.
            QCOMPARE(prompts.texts(), QStringList({QStringLiteral("没有符合条件的单据")}));
            QVERIFY(!list->isVisible());
            QCOMPARE(goods->text(), typed);
        }
    }

    // Both pickers start at today. A range whose start is after its end is refused before
    // runQuery, and focus returns to the start date.
    void queryChecksTheDates()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        Records w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *from = w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker1"));
        auto *to = w.findChild<QDateEdit *>(QStringLiteral("RzDateTimePicker2"));
        auto *query = w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"));
        auto *print = w.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"));
        auto *exportButton = w.findChild<QPushButton *>(QStringLiteral("RzBitBtn3"));
        QCOMPARE(from->date(), QDate::currentDate());
        QCOMPARE(to->date(), QDate::currentDate());
        // 打印 and 导出 stay available throughout, before any 查询 too.
        QVERIFY(print->isEnabled());
        QVERIFY(exportButton->isEnabled());

        // 2 March to 1 March is refused, while 2 March to 2 March below is accepted, so equal
        // dates are allowed.
        from->setDate(QDate(2024, 3, 2));
        to->setDate(QDate(2024, 3, 1));
        query->click();
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("查询起始日期错误，请重新输入 ")}));
        QCOMPARE(w.queries, 0);
        QVERIFY(from->hasFocus());

        prompts.clear();
        to->setDate(QDate(2024, 3, 2));
        query->click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(w.queries, 1);
        // The accepted dates are kept as yyyy-MM-dd text.
        QCOMPARE(w.StartDateText, QStringLiteral("2024-03-02"));
        QCOMPARE(w.EndDateText, QStringLiteral("2024-03-02"));
        QVERIFY(print->isEnabled());
        QVERIFY(exportButton->isEnabled());
        // Nothing found: the empty result still prints and exports.
        w.withRows = false;
        query->click();
        QVERIFY(print->isEnabled());
        QVERIFY(exportButton->isEnabled());
    }

    // A column narrower than what it shows (a date, a phone number) widens to it; a wider
    // one keeps its width.
    void gridColumnsFitTheirContent()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        DataSet ds;
        QTableView grid;
        // The 20-pixel date column is narrower than "2026-12-12", so it widens; the 300-pixel
        // column is already wide enough and stays at 300.
        ds.setColumns({{QStringLiteral("d"), QStringLiteral("日期"), 20}, {QStringLiteral("n"), QStringLiteral("名"), 300}});
        ds.attach(&grid);
        QVERIFY(ds.open(QStringLiteral("SELECT '2026-12-12' AS d, '1' AS n")));
        const QFontMetrics metrics(grid.font());
        QVERIFY(grid.columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("2026-12-12")));
        QCOMPARE(grid.columnWidth(1), 300);
    }

    // 打印 hands the print module the rows as the grid shows them: sorted and filtered.
    void printTakesTheRowsAsShown()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        Records w;
        // With a ReportKey set, 打印 opens the print window fmdy, which the test reads and then
        // deletes.
        w.ReportKey = QStringLiteral("gjjl");
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"))->click();
        auto *grid = w.findChild<QTableView *>(QStringLiteral("RzDBGrid1"));
        const int code = w.ADOQuery1()->fieldIndex(QStringLiteral("代码"));
        // The first call sorts ascending and the second reverses it. With 'A001' filtered out, the
        // grid shows 'W_01' and then 'B2', and the printout must list them in that order.
        TF_DM::SortByColumn(grid, code); // ascending
        TF_DM::SortByColumn(grid, code); // descending
        // Column 1 of the record is 代码, so this filter removes only item 2.
        w.ADOQuery1()->setFilter([](const QSqlRecord &r) { return r.value(1).toString() != u"A001"; });
        QStringList shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, code).data().toString();
        QVERIFY(shown.size() >= 2);
        QVERIFY(!shown.contains(QStringLiteral("A001")));
        w.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
        QVERIFY(fmdy);
        const ReportData printed = fmdy->reportData();
        QStringList codes;
        for (const QVariantList &row : printed.rows)
            codes << row.at(code).toString();
        QCOMPARE(codes, shown);
        delete fmdy;
    }

    // Reading every row for a printout shows the print progress and stops at 取消, keeping
    // the rows read so far; read again, it reaches the last row.
    void readingEveryRowCanBeStopped()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        // Drivers that report QuerySize hand over every row at once, which leaves nothing to read
        // later and nothing to stop.
        if (QSqlDatabase::database().driver()->hasFeature(QSqlDriver::QuerySize))
            QSKIP("this engine hands every row over at once");
        DataSet ds;
        // Each row takes a while to make, so the rest is still being read beside the program
        // when the printout asks for it.
        QVERIFY(ds.open(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                                       "SELECT x, (WITH RECURSIVE d(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM d "
                                       "WHERE y < 3000 + x % 2) SELECT count(*) FROM d) AS n FROM c"),
                            {}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        QVERIFY(ds.rowCount() < 5000);
        // Finds the visible progress dialog named ReportProgress among the top-level windows, or
        // returns null.
        auto progress = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"ReportProgress" && w->isVisible())
                    return qobject_cast<QProgressDialog *>(w);
            return static_cast<QProgressDialog *>(nullptr);
        };
        bool shown = false;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (QProgressDialog *d = progress()) {
                shown = true;
                d->cancel();
            }
        });
        // A zero-interval timer fires on each pass of the event loop, so it cancels the progress
        // dialog as soon as it appears.
        cancel.start(0);
        // readAllRows returns false when cancelled and keeps the rows already read; the second
        // call, with no timer running, reads on to row 5000 and hides the progress dialog.
        QVERIFY(!ds.readAllRows(nullptr, 0));
        QVERIFY(shown);
        const int read = ds.rowCount();
        QVERIFY(read > 0 && read < 5000);
        cancel.stop();
        QVERIFY(ds.readAllRows(nullptr, 0));
        QCOMPARE(ds.rowCount(), 5000);
        QCOMPARE(ds.value(4999, 0).toInt(), 5000);
        QVERIFY(!progress());
    }

    // The first click has no file name queued, so the save dialog yields none and nothing is
    // exported. The second click writes to a temporary directory.
    void exportOfTheResult()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeGoods();
        ScriptedPrompt prompts;
        Records w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton *>(QStringLiteral("rzbitbtn1"))->click();
        auto *exportButton = w.findChild<QPushButton *>(QStringLiteral("RzBitBtn3"));

        // Cancelled: nothing written, nothing shown.
        exportButton->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("save"));

        QTemporaryDir dir;
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("records.xlsx")));
        exportButton->click();
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("数据成功导出")}));
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("records.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        // The sheet has the header in row 3 and data from row 4, with 代码 in column B. Item 2
        // ('A001') is on row 4 and item 4 ('W_01') on row 6.
        QCOMPARE(x.sheets.first().value(QStringLiteral("B3")).toString(), QStringLiteral("代码"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B4")).toString(), QStringLiteral("A001"));
        QCOMPARE(x.sheets.first().value(QStringLiteral("B6")).toString(), QStringLiteral("W_01"));
    }
};

class CodeTableBaseFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a fresh database and a codetest table. ys is UNIQUE so that a
    // duplicate save can fail, and the fee column type depends on the engine. When the database is
    // not ready the table is not created, and REQUIRE_DB stops the test.
    void init()
    {
        mDb = std::make_unique<TestDatabase>();
        if (mDb->ok())
            QVERIFY(QSqlQuery().exec(QStringLiteral("CREATE TABLE codetest (ys TEXT UNIQUE, zf ")
                                     + (TestDatabase::isPostgres() ? QStringLiteral("DOUBLE PRECISION)")
                                                                   : QStringLiteral("REAL)"))));
    }
    void cleanup() { mDb.reset(); }

    // The window opens browsing ("11100"), with its fields disabled until 新增 or 编辑.
    void appendAndSave()
    {
        REQUIRE_DB(*mDb);
        Codes w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w.buttons(), QStringLiteral("11100"));
        QVERIFY(!w.name->isEnabled());

        w.button(1)->click();
        QCOMPARE(w.buttons(), QStringLiteral("00011"));
        QVERIFY(w.name->hasFocus());
        w.name->setText(QStringLiteral("张医生"));
        // Enter moves on to the next control.
        QTest::keyClick(w.name, Qt::Key_Return);
        QVERIFY(w.fee->hasFocus());
        w.fee->setText(QStringLiteral("5"));
        w.button(4)->click();
        QCOMPARE(w.buttons(), QStringLiteral("11100"));
        QCOMPARE(tableRows(), QStringList({QStringLiteral("张医生=5")}));

        // An empty fee stores no fee.
        w.button(1)->click();
        w.name->setText(QStringLiteral("李医生"));
        w.button(4)->click();
        QCOMPARE(tableRows(), QStringList({QStringLiteral("张医生=5"), QStringLiteral("李医生=NULL")}));
    }

    // 取消 discards the typed fee and reloads the stored value 2 into the edit; 保存 after the same
    // edit writes 20.
    void editAndCancel()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO codetest VALUES ('a', 1), ('b', 2)")));
        Codes w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *grid = w.findChild<QTableView *>(QStringLiteral("QLDBGrid1"));
        grid->setCurrentIndex(w.table->index(1, 0));
        QCOMPARE(w.name->text(), QStringLiteral("b"));

        w.button(2)->click();
        QCOMPARE(w.buttons(), QStringLiteral("00011"));
        w.fee->setText(QStringLiteral("20"));
        w.button(5)->click();
        QCOMPARE(w.buttons(), QStringLiteral("11100"));
        QCOMPARE(tableRows(), QStringList({"a=1", "b=2"}));
        QCOMPARE(w.fee->text(), QStringLiteral("2"));

        w.button(2)->click();
        w.fee->setText(QStringLiteral("20"));
        w.button(4)->click();
        QCOMPARE(tableRows(), QStringList({"a=1", "b=20"}));
    }

    // Answering No leaves both rows in place; answering Yes deletes the current row 'b' and
    // returns to browsing.
    void deleteAsksFirst()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO codetest VALUES ('a', 1), ('b', 2)")));
        ScriptedPrompt prompts;
        Codes w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QTableView *>(QStringLiteral("QLDBGrid1"))->setCurrentIndex(w.table->index(1, 0));

        prompts.answers.enqueue(PromptService::Answer::No);
        w.button(3)->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().text, QStringLiteral("如果发生了业务，删除此类别可能造成数据丢失，确认删除此信息吗？"));
        QCOMPARE(prompts.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Question);
        QCOMPARE(prompts.shown.first().buttons, PromptService::Buttons::YesNoDefaultNo);
        QCOMPARE(tableRows(), QStringList({"a=1", "b=2"}));

        prompts.answers.enqueue(PromptService::Answer::Yes);
        w.button(3)->click();
        QCOMPARE(tableRows(), QStringList({"a=1"}));
        QCOMPARE(w.buttons(), QStringLiteral("11100"));
    }

    // The inner scope destroys the first window before the unbound one opens. On the empty table,
    // delete and edit ask nothing; the unbound window's five buttons write nothing and show
    // nothing.
    void emptyTableOrNoDataSet()
    {
        REQUIRE_DB(*mDb);
        ScriptedPrompt prompts;
        {
            Codes w;
            w.show();
            w.button(3)->click(); // nothing to delete: no question
            w.button(2)->click(); // nothing to edit
            QVERIFY(prompts.shown.isEmpty());
            QCOMPARE(w.buttons(), QStringLiteral("11100"));
        }
        Codes unbound(false);
        unbound.show();
        for (int n = 1; n <= 5; ++n)
            unbound.button(n)->click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(tableRows(), QStringList());
    }

    // Saving a second 'a' breaks the UNIQUE rule. The failure shows one critical prompt and keeps
    // the editing state and the typed name. 取消 then drops the unsaved row, so the model is back to
    // one row.
    void refusedSaveStaysInEditState()
    {
        REQUIRE_DB(*mDb);
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO codetest VALUES ('a', 1)")));
        ScriptedPrompt prompts;
        Codes w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.button(1)->click();
        w.name->setText(QStringLiteral("a"));
        w.button(4)->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().icon, PromptService::Icon::Critical);
        QCOMPARE(w.buttons(), QStringLiteral("00011"));
        QCOMPARE(w.name->text(), QStringLiteral("a"));

        w.button(5)->click();
        QCOMPARE(w.buttons(), QStringLiteral("11100"));
        QCOMPARE(w.table->rowCount(), 1);
        QCOMPARE(tableRows(), QStringList({"a=1"}));
    }

private:
    // Created in init and reset in cleanup, so no test function sees another's tables.
    std::unique_ptr<TestDatabase> mDb;
};

class DocumentViewerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // StringGrid takes the column first and the row second. Its row 0 is the header, and its row r
    // is widget row r - 1. So setRowCount(4) gives 3 widget rows, cell (1, 0) is header item 1,
    // and cell (1, 1) is widget item (0, 1).
    void filledByItsCaller()
    {
        Tfmbasdj v;
        QCOMPARE(v.objectName(), QStringLiteral("fmbasdj"));
        QCOMPARE(v.windowTitle(), QStringLiteral("单据查询"));
        v.RzLabel1()->setText(QStringLiteral("零售单"));
        v.RzLabel5()->setText(QStringLiteral("会员编号"));
        QTableWidget *grid = v.RzStringGrid1();
        grid->setColumnCount(14);
        // Described rows: the title row and two lines, grown to line count + 2.
        StringGrid::setRowCount(grid, 2 + 2);
        QCOMPARE(grid->rowCount(), 3);
        StringGrid::setCell(grid, 1, 0, QStringLiteral("编号"));
        StringGrid::setCell(grid, 1, 1, QStringLiteral("007"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("编号"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("007"));
        QCOMPARE(StringGrid::cell(grid, 1, 1), QStringLiteral("007"));
        QCOMPARE(StringGrid::rowCount(grid), 4);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        // The six status panes and RzLabel4 must exist as QLabels for callers to fill.
        for (const char *pane : {"RzStatusPane1", "RzStatusPane2", "RzStatusPane3", "RzStatusPane4",
                                 "RzStatusPane5", "RzStatusPane6", "RzLabel4"})
            QVERIFY2(v.findChild<QLabel *>(QString::fromLatin1(pane)), pane);
    }
};

#include "baseforms_test.moc"
// Registers each test class with the suite; DocumentViewerTest runs without a database.
PHARMA_TEST(QueryBaseFormTest, BothEngines)
PHARMA_TEST(CodeTableBaseFormTest, BothEngines)
PHARMA_TEST(DocumentViewerTest, Plain)
