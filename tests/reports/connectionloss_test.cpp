/*
 * Tests that windows left open while the server ends the workstation's session keep working: an
 * acceptance edit and save, report queries, report actions and the universal query. init() builds
 * the database, skips on the embedded engine and sets the session fields the windows read;
 * endSessions() then ends the server sessions between steps. The checks compare prompts, grid
 * cells, print data and exported workbooks from before and after the loss. Anonymous-namespace
 * helpers capture what a window shows or hands on, and reportWindows() pairs each report case with
 * its opener and one action.
 */
#include "docfixture.h"
#include "salesfixture.h"
#include "testdb.h"
#include "testregistry.h"
#include "windowdriver.h"

#include "app/core/session.h"
#include "app/dataset.h"
#include "app/pdy.h"
#include "app/pwncx.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/core/apppaths.h"
#include "reports/pjhbb.h"
#include "reports/pkcyeb.h"
#include "reports/plsdcx.h"
#include "reports/psp.h"
#include "reports/pspjxc.h"
#include "xlsxread.h"
#include "stock/pjhysd.h"

#include <memory>
#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace docfixture;
using salesfixture::child;

namespace {

// The tail that the save-failure prompt must carry when the connection was lost and then reopened.
const QString kLost = QStringLiteral("数据库连接已断开，已重新连接，请再试一次");

// Prompts as the user answers them; the server ends the workstation's session while the
// question `endAt` is on screen (as a restart during the question does).
class PromptsWithRestart : public ScriptedPrompt
{
public:
    // When the prompt on screen is the endAt question, the server sessions are ended before the
    // scripted answer is given. The save being confirmed therefore meets a lost connection.
    Answer showMessage(QWidget *parent, const QString &text, const QString &caption, Icon icon, Buttons buttons) override
    {
        if (tdb && text == endAt) {
            // endAt is cleared first, so a repeat of the same question does not end the sessions a
            // second time.
            endAt.clear();
            if (!tdb->endOtherSessions())
                qFatal("the server did not end the sessions");
        }
        return ScriptedPrompt::showMessage(parent, text, caption, icon, buttons);
    }
    const TestDatabase *tdb = nullptr;
    QString endAt;
};

// Keeps the prompt texts that contain either marker word; the tests expect an empty list whenever
// no error should have reached the user.
QStringList failures(const ScriptedPrompt &p)
{
    QStringList out;
    for (const QString &t : p.texts())
        if (t.contains(QStringLiteral("失败")) || t.contains(QStringLiteral("数据库")))
            out << t;
    return out;
}

// Every cell of every grid of a window as it is drawn, grid by grid.
QStringList shownCells(QWidget *w)
{
    // Each grid gives a header line with its row count, then one line per row. Hidden columns are
    // skipped, so the comparison matches what the user sees, and a grid without a model reads as 0
    // rows.
    QStringList out;
    for (QTableView *grid : w->findChildren<QTableView *>()) {
        const QAbstractItemModel *m = grid->model();
        out << grid->objectName() + QStringLiteral(": %1 rows").arg(m ? m->rowCount() : 0);
        for (int r = 0; m && r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

void clickRow(QWidget *w, const char *grid, int row)
{
    auto *view = child<QTableView>(w, grid);
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on the row
    // itself.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The rows a window's 打印 hands the print module, which is then closed.
QStringList handedToPrint(QWidget *w, const char *print)
{
    // The print module can appear as a modal dialog, which the hook captures and rejects, or as
    // the visible fmdy window after the click; both are read with the same lambda.
    QStringList out;
    const auto take = [&out](Tfmdy *module) {
        const ReportData data = module->reportData();
        out << data.columns.join(QLatin1Char('|'));
        for (const QVariantList &row : data.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
    };
    {
        Modal::ScopedHook hook([&](QDialog *d) {
            if (auto *module = qobject_cast<Tfmdy *>(d))
                take(module);
            return int(QDialog::Rejected);
        });
        child<QPushButton>(w, print)->click();
    }
    if (fmdy && fmdy->isVisible()) {
        take(fmdy);
        fmdy->close();
    }
    // Runs the deferred deletions posted meanwhile, so the next action starts without them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// The text of the preview a window's 打印 shows with its own template.
QStringList previewed(QWidget *w, const char *print)
{
    QString html;
    Modal::ScopedHook hook([&](QDialog *d) {
        // The comparison is made on the whole HTML of the preview, returned as a single line.
        html = d->property("reportHtml").toString();
        return int(QDialog::Rejected);
    });
    child<QPushButton>(w, print)->click();
    return {html};
}

// The cells of the workbook a window's 导出 writes.
QStringList exported(QWidget *w, const char *button, ScriptedPrompt &prompts)
{
    // The static counter gives each export a new file (out1.xlsx, out2.xlsx and so on), so the
    // export after the restart cannot read the workbook the first one wrote.
    static int made = 0;
    const QString file = QDir(AppPaths::folder(QStringLiteral("print"))).filePath(QStringLiteral("out%1.xlsx").arg(++made));
    QDir().mkpath(QFileInfo(file).path());
    // The queued name answers the window's save-file question.
    prompts.fileNames << file;
    child<QPushButton>(w, button)->click();
    const XlsxFile x = readXlsx(file);
    if (!x.ok || x.sheets.isEmpty())
        return {QStringLiteral("no workbook: ") + x.error};
    QStringList out;
    for (auto it = x.sheets.first().cells.cbegin(); it != x.sheets.first().cells.cend(); ++it)
        if (it.key() != QStringLiteral("A1") && it.key() != QStringLiteral("A2")) // titles and the time made
            out << it.key() + u'=' + it.value().value.toString();
    out.sort();
    return out;
}

// A fixed range of 1 to 31 March 2025 covers the acceptance and sales dates the tests seed.
void setMarch(QWidget *w, const char *from, const char *to)
{
    child<QDateEdit>(w, from)->setDate(QDate(2025, 3, 1));
    child<QDateEdit>(w, to)->setDate(QDate(2025, 3, 31));
}

// A report window over the sales shop with its 查询 run, and what one of its actions gives.
struct ReportWindow {
    std::function<QWidget *()> open;
    // What the action gives the user; run once before the restart and once after it.
    std::function<QStringList(QWidget *, ScriptedPrompt &)> act;
    // Run between the two, so the action after the restart has to change what is shown.
    std::function<void(QWidget *)> between = {};
};

// Opens the retail summary over March and clicks BitBtn1 to run its query.
QWidget *retailSummary()
{
    auto *w = new Tfmsp;
    w->show();
    setMarch(w, "DateTimePicker1", "DateTimePicker2");
    child<QPushButton>(w, "BitBtn1")->click();
    return w;
}

// The same steps for windows whose date pickers and query button use the Rz names.
template <typename W>
QWidget *baseForm()
{
    auto *w = new W;
    w->show();
    setMarch(w, "RzDateTimePicker1", "RzDateTimePicker2");
    child<QPushButton>(w, "rzbitbtn1")->click();
    return w;
}

QWidget *tickets()
{
    auto *w = new Tfmlsdcx;
    w->show();
    setMarch(w, "RzDateTimePicker1", "RzDateTimePicker2");
    child<QPushButton>(w, "RzBitBtn2")->click();
    return w;
}

QWidget *purchases()
{
    auto *w = new Tfmjhbb;
    w->show();
    setMarch(w, "DateTimePicker1", "DateTimePicker2");
    child<QLineEdit>(w, "RzEdit1")->setText(QStringLiteral("1"));
    child<QPushButton>(w, "RzBitBtn1")->click();
    return w;
}

// The stock balance window shows its rows without a query click.
QWidget *stockBalance()
{
    auto *w = new Tfmkcyeb;
    w->show();
    return w;
}

// Types the text and presses Return. The list it returns is empty, because the result is checked
// through shownCells().
QStringList locate(QWidget *w, const char *box, const QString &text)
{
    auto *edit = child<QLineEdit>(w, box);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    return {};
}

const QHash<QString, ReportWindow> &reportWindows()
{
    // Each key becomes one data row. The row-click and locate cases act to give empty lists, so
    // their check rests on the grids; their between step moves away to row 0 or to 1 first.
    static const QHash<QString, ReportWindow> all{
        {QStringLiteral("商品零售汇总 row click"),
         {retailSummary, [](QWidget *w, ScriptedPrompt &) { clickRow(w, "DBGrid1", 1); return QStringList(); },
          [](QWidget *w) { clickRow(w, "DBGrid1", 0); }}},
        {QStringLiteral("商品零售汇总 打印"), {retailSummary, [](QWidget *w, ScriptedPrompt &) { return previewed(w, "BitBtn2"); }}},
        {QStringLiteral("商品零售汇总 导出"), {retailSummary, [](QWidget *w, ScriptedPrompt &p) { return exported(w, "BitBtn3", p); }}},
        {QStringLiteral("零售单据查询 row click"),
         {tickets, [](QWidget *w, ScriptedPrompt &) { clickRow(w, "RzDBGrid1", 1); return QStringList(); },
          [](QWidget *w) { clickRow(w, "RzDBGrid1", 0); }}},
        {QStringLiteral("商品进销存 打印"), {baseForm<Tfmspjxc>, [](QWidget *w, ScriptedPrompt &) { return handedToPrint(w, "RzBitBtn2"); }}},
        {QStringLiteral("商品进销存 导出"), {baseForm<Tfmspjxc>, [](QWidget *w, ScriptedPrompt &p) { return exported(w, "RzBitBtn3", p); }}},
        {QStringLiteral("进货报表 打印"), {purchases, [](QWidget *w, ScriptedPrompt &) { return handedToPrint(w, "RzBitBtn2"); }}},
        {QStringLiteral("进货报表 导出"), {purchases, [](QWidget *w, ScriptedPrompt &p) { return exported(w, "RzBitBtn3", p); }}},
        {QStringLiteral("库存余额表 商品定位"),
         {stockBalance, [](QWidget *w, ScriptedPrompt &) { return locate(w, "RzEdit3", QStringLiteral("3")); },
          [](QWidget *w) { locate(w, "RzEdit3", QStringLiteral("1")); }}},
    };
    return all;
}

} // namespace

// Windows open while the server ends the workstation's session carry on without being closed.
class ConnectionLossTest : public QObject
{
    Q_OBJECT
    // Owned here: an init() that skips is not followed by cleanup().
    std::unique_ptr<TestDatabase> mDb;

    // A failing QVERIFY here returns only from this helper, not from the calling test.
    void endSessions()
    {
        QVERIFY(mDb->endOtherSessions());
    }

private Q_SLOTS:
    void init()
    {
        mDb = std::make_unique<TestDatabase>();
        REQUIRE_DB(*mDb);
        // Only PostgreSQL is reached past this point; the skip comes after REQUIRE_DB has already
        // checked the database.
        if (!TestDatabase::isPostgres())
            QSKIP("the embedded database has no session to lose");
        Session::current().user = QStringLiteral("admin");
        Session::current().checkInOutMode = QStringLiteral("1");
        Session::current().nearExpiryDays = 0;
    }
    void cleanup()
    {
        mDb.reset();
    }

    // 编辑 reads the document again; the save that was asked while the session ended fails
    // once and says so, keeps the sheet, and saves it when pressed again, once.
    void acceptanceEditAndSave()
    {
        const qint64 goods = addGoods(QStringLiteral("阿莫西林胶囊"), QStringLiteral("amxl"), 12.5, 0);
        const qint64 supplier = addClient(QStringLiteral("广州医药"), QStringLiteral("gzyy"));
        addAcceptance(QStringLiteral("JH0000001"), QStringLiteral("2025-03-02"), supplier, goods, 1, 0, 12.5);
        exec(QStringLiteral("UPDATE proofs SET F_staff = '张采购'"));
        exec(QStringLiteral("UPDATE proofm SET F_qty = 2, f_storeloc = 'A区', f_enddate = '2028-01-01', f_goodsproofno = 'B1'"));
        exec(QStringLiteral("INSERT INTO storeloc (F_storeloc) VALUES ('A区')"));
        PromptsWithRestart prompts;
        prompts.tdb = mDb.get();
        Tfmjhysd w;
        w.show();
        // The line shows the quantity 2 written by the UPDATE above.
        QCOMPARE(w.lines()->text(1, Acceptance::Qty), QStringLiteral("2"));

        // The sessions end before 编辑, so the edit has to read the document over a reopened
        // connection without showing any failure.
        endSessions();
        child<QAbstractButton>(&w, "RzToolButton3")->click(); // 编辑
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.session().isEntry());
        w.lines()->setText(1, Acceptance::Qty, QStringLiteral("5"));

        // The sessions end while the save confirmation is on screen, so the confirmed save meets
        // the lost connection.
        prompts.endAt = QStringLiteral("确认要保存验收单吗?");
        child<QAbstractButton>(&w, "RzToolButton2")->click(); // 保存
        // Exactly two prompts appear, the confirmation and the failure carrying kLost, and the
        // entered 5 stays on the sheet.
        QCOMPARE(prompts.texts(), (QStringList{QStringLiteral("确认要保存验收单吗?"), QStringLiteral("保存失败！！\n") + kLost}));
        QVERIFY(w.session().isEntry());
        QCOMPARE(w.lines()->text(1, Acceptance::Qty), QStringLiteral("5"));
        // The failed save wrote nothing: the database still holds 2.
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM proofm")).toDouble(), 2.0);

        // The second save must succeed once. One row in each table shows the sheet was not written
        // twice.
        prompts.clear();
        child<QAbstractButton>(&w, "RzToolButton2")->click();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(prompts.texts().contains(QStringLiteral("保存成功！！")));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofs")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM proofm")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT F_qty FROM proofm")).toDouble(), 5.0);
    }

    // A report queried again after the loss shows its rows.
    void reportQueriesAgain()
    {
        exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename, f_flag, F_kslx) VALUES (1, '供应商S', 'gyss', 0, 0)"));
        const qint64 goods = addGoods(QStringLiteral("药品G"), QStringLiteral("ypg"), 5, 0);
        addAcceptance(QStringLiteral("JH1"), QStringLiteral("2025-03-02"), 1, goods, 1, 1, 5);
        ScriptedPrompt prompts;
        Tfmjhbb w;
        w.show();
        child<QDateEdit>(&w, "DateTimePicker1")->setDate(QDate(2025, 3, 1));
        child<QDateEdit>(&w, "DateTimePicker2")->setDate(QDate(2025, 3, 31));
        child<QLineEdit>(&w, "RzEdit1")->setText(QStringLiteral("1"));
        child<QPushButton>(&w, "RzBitBtn1")->click();
        QCOMPARE(w.ADOQuery1()->rowCount(), 1);
        endSessions();
        // The query after the loss must run without any prompt and give the same single row.
        child<QPushButton>(&w, "RzBitBtn1")->click();
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.lastText()));
        QCOMPARE(w.ADOQuery1()->rowCount(), 1);
    }

    // A report's rows read before a restart stay what they were: the grids, what a row click,
    // 定位, 打印 and 导出 give after it are what they gave before, never blank.
    void reportWindowsAfterRestart_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names = reportWindows().keys();
        // QHash has no set order, so the keys are sorted to keep the data rows in a stable order.
        names.sort();
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n;
    }

    void reportWindowsAfterRestart()
    {
        QFETCH(QString, name);
        const ReportWindow &kind = reportWindows().value(name);
        salesfixture::make();
        // Two acceptances on 4 and 5 March add purchases inside the March range.
        addAcceptance(QStringLiteral("JH1"), QStringLiteral("2025-03-04"), 1, 1, 1, 1, 6);
        addAcceptance(QStringLiteral("JH2"), QStringLiteral("2025-03-05"), 1, 2, 1, 1, 3);
        // Copies the report templates into the test base directory. Setting it as the AppPaths
        // base lets 打印 find its template and lets 导出 write under its print folder.
        QDir(mDb->baseDir()).mkpath(QStringLiteral("report"));
        for (const QString &f : QDir(QStringLiteral(PHARMA_SOURCE_DIR "/report")).entryList({QStringLiteral("*.html")}))
            QFile::copy(QStringLiteral(PHARMA_SOURCE_DIR "/report/") + f, mDb->baseDir() + QStringLiteral("/report/") + f);
        AppPaths::setBaseDir(mDb->baseDir());
        ScriptedPrompt prompts;
        // The window is owned here and deleted when the slot returns.
        std::unique_ptr<QWidget> w(kind.open());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList given = kind.act(w.get(), prompts);
        const QStringList shown = shownCells(w.get());
        // The grids must show seeded rows before the restart; otherwise an empty grid compared
        // with an empty grid would pass.
        QVERIFY2(shown.join(u' ').contains(QStringLiteral("阿莫西林胶囊"))
                     || shown.join(u' ').contains(QStringLiteral("布洛芬")) || shown.join(u' ').contains(QStringLiteral("T1")),
                 qPrintable(shown.join(u'\n')));
        if (kind.between)
            kind.between(w.get());

        // Everything after this line runs over the reopened connection: the action, the grids and
        // the prompts must match the first run.
        endSessions();
        const QStringList givenAfter = kind.act(w.get(), prompts);
        QCOMPARE(shownCells(w.get()), shown);
        QCOMPARE(givenAfter, given);
        AppPaths::setBaseDir(QString());
        QCOMPARE(failures(prompts), QStringList());
    }

    // The universal query reads its definitions and runs one on its read-only connection.
    void universalQueryOpensAndRuns()
    {
        addGoods(QStringLiteral("药品G"), QStringLiteral("ypg"), 5, 0);
        ScriptedPrompt prompts;
        {
            // A first window opens and closes before the loss, so the window opened after it meets
            // the ended session.
            Tfmwncx first;
            first.show();
        }
        endSessions();
        Tfmwncx w;
        w.show();
        QCOMPARE(failures(prompts), QStringList());
        auto *names = child<QComboBox>(&w, "RzComboBox1");
        QVERIFY(names->findText(QStringLiteral("零售单")) >= 0);
        names->setEditText(QStringLiteral("零售单"));
        // The hook shows the query dialog, presses F8 in its filter list and returns the result
        // that drive::resultOf gives, before RzBitBtn1 runs the chosen definition.
        auto run = [&] {
            Modal::ScopedHook hook([](QDialog *d) {
                d->show();
                QTest::keyClick(d->findChild<QListWidget *>(QStringLiteral("LbfilterFrm1")), Qt::Key_F8);
                return drive::resultOf(d);
            });
            child<QPushButton>(&w, "RzBitBtn1")->click();
        };
        run();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.ADODataSet1()->isOpen());
        // A second loss between the two runs checks that running the definition again also reopens
        // the connection.
        endSessions();
        run();
        QCOMPARE(failures(prompts), QStringList());
        QVERIFY(w.ADODataSet1()->isOpen());
    }
};

#include "connectionloss_test.moc"
// Registers the connection-loss tests under BothEngines; init() skips every slot where the engine
// is not PostgreSQL.
PHARMA_TEST(ConnectionLossTest, BothEngines)
