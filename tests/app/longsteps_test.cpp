#include "stallwatch.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "platform/reportpreview.h"
#include "platform/reportprinter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


namespace {

// Enough rows that any of the steps below, done in one go, would stand the program still for
// a noticeable time; few enough for the suite.
constexpr int kRows = 60000;
// A step that lets the events through turns the event loop every slice
// (PrintProgress::kSliceMs); one turn in this long on average is asked of every step however
// loaded the machine: a step done in one go has none at all. How long the longest stop is
// depends on the machine: the benchmarks time it.
constexpr qint64 kTurnEveryMs = 250;

void makeRows()
{
    QSqlQuery q;
    const bool pg = TestDatabase::isPostgres();
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE longrows (n INTEGER, name TEXT, spec TEXT, unit TEXT, qty %1, "
                                  "cost %1, money %1, profit %1)")
                       .arg(pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"))));
    const QString values = QStringLiteral(
        "SELECT i, '阿莫西林胶囊' || (i % 97), '0.25g×24粒', '盒', (i % 7) + 0.5, (i % 13) * 1.1, (i % 17) * 2.3, "
        "(i % 5) * 0.7");
    QVERIFY2(q.exec(pg ? QStringLiteral("INSERT INTO longrows %1 FROM generate_series(1, %2) AS i").arg(values).arg(kRows)
                       : QStringLiteral("INSERT INTO longrows WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM s WHERE i < %2) %1 FROM s")
                             .arg(values)
                             .arg(kRows)),
             qPrintable(q.lastError().text()));
}

const QString kSelect = QStringLiteral(
    "SELECT n AS 编号, name AS 品名, spec AS 规格, unit AS 单位, qty AS 数量, cost AS 成本, money AS 金额, "
    "profit AS 毛利 FROM longrows ORDER BY n");
// A summary grouped by goods, as 商品零售汇总's.
const QString kSummary = QStringLiteral(
    "SELECT name AS 品名, count(*) AS 笔数, sum(money) AS 金额 FROM longrows GROUP BY name ORDER BY name");
// A statement that would run for minutes: only 取消 ends it.
const QString kEndless = QStringLiteral(
    "SELECT a.n AS 编号, count(*) AS 笔数 FROM longrows a, longrows b WHERE a.qty + b.cost > -1 "
    "GROUP BY a.n ORDER BY a.n");
// Rows read as shown whose rest takes its time: SQLite hands them over as it finds them, a
// few thousand a second without end; PostgreSQL's driver has the whole result at once, and the
// rest are its millions of rows turned into values.
QString slowRest()
{
    return TestDatabase::isPostgres()
               ? QStringLiteral("SELECT i AS 编号 FROM generate_series(1, 3000000) AS i")
               : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s) "
                                "SELECT i AS 编号 FROM s WHERE i % 1000 = 0");
}

// A test of a row that takes its time (a text compared by its pinyin, say): going through the
// rows already read is then a long step of its own.
bool slowly(bool match)
{
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() < 8000) {
    }
    return match;
}

QString shippedTemplate(const QString &name)
{
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report/%1.html").arg(name)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Whether another session of this database runs a statement (the one 查询 runs beside the
// program).
bool runningOnServer()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND pid <> pg_backend_pid() AND state = 'active'"))
           && q.next() && q.value(0).toInt() > 0;
}

QProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == u"ReportProgress" && d->isVisible())
            return d;
    return nullptr;
}

// Ends a step's watch once the events it left behind (a grid fitting its columns to the rows
// read, say) have run: they stand the program still as much as the step itself.
void settle(StallWatch *watch)
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    watch->stop();
}

// A window whose grid shows the rows, read as shown as the registers are.
struct LongGrid {
    ScriptedPrompt prompts;
    QWidget window;
    DataSet ds;
    QTableView grid{&window};

    LongGrid()
    {
        window.resize(400, 300);
        window.show();
        ds.attach(&grid);
    }
    bool open(const QString &statement = kSelect)
    {
        return ds.open(statement, {}, QSqlDatabase::database(), DataSet::Fetch::AsShown);
    }
};

} // namespace

// Every long step of a printout or an export lets the event loop turn (the program paints, its
// clock runs) and can be stopped with 取消 from inside the step.
class LongStepsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!shippedTemplate(QStringLiteral("sample_report")).isEmpty());
    }

    void stepsKeepTheProgramAlive_data()
    {
        QTest::addColumn<QString>("step");
        // Empty: the step runs through; else 取消 is pressed once the progress says this.
        QTest::addColumn<QString>("cancelAt");
        for (const char *step : {"copy", "fill", "first page", "export"}) {
            QTest::newRow(step) << QString::fromLatin1(step) << QString();
            QTest::newRow(QByteArray(step) + ", cancelled") << QString::fromLatin1(step) << QStringLiteral("正在");
        }
        QTest::newRow("export, cancelled while writing the file") << QStringLiteral("export") << QStringLiteral("正在写入文件");
        // 查询 itself: the statement and the reading of its rows run beside the program.
        QTest::newRow("query summary") << QStringLiteral("query summary") << QString();
        QTest::newRow("query register") << QStringLiteral("query register") << QString();
        QTest::newRow("query, cancelled") << QStringLiteral("query endless") << QStringLiteral("正在查询");
        QTest::newRow("scroll to end") << QStringLiteral("scroll to end") << QString();
        // 取消 while Ctrl+End waits for the rest: the grid stays where it was.
        QTest::newRow("scroll to end, cancelled") << QStringLiteral("scroll to end") << QStringLiteral("正在读取数据");
        // 定位 of the last row while the rows are still being read.
        QTest::newRow("locate the last row") << QStringLiteral("locate") << QString();
        // 定位 among rows all read already, each row's test taking its time.
        QTest::newRow("locate among the rows read") << QStringLiteral("locate read") << QString();
        QTest::newRow("locate among the rows read, cancelled") << QStringLiteral("locate read")
                                                               << QStringLiteral("正在读取数据");
        // A title click while the rows are still being read: the rest is read, then sorted.
        QTest::newRow("title click") << QStringLiteral("title click") << QString();
    }

    void stepsKeepTheProgramAlive()
    {
        QFETCH(QString, step);
        QFETCH(QString, cancelAt);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        LongGrid shown;
        ScriptedPrompt &prompts = shown.prompts;
        QWidget &window = shown.window;
        DataSet &ds = shown.ds;
        QTableView &grid = shown.grid;
        // Read as shown, as the registers are: the rest is read by the step itself. Ctrl+End is
        // cancelled on rows whose rest takes long.
        const bool longRest = step == u"scroll to end" && !cancelAt.isEmpty();
        QVERIFY(shown.open(longRest ? slowRest() : kSelect));

        // The rows a window hands to its report (the copy, a step of its own, is timed below).
        ReportData rows;
        ReportDocument doc;
        if (step == u"fill" || step == u"first page") {
            rows = ds.reportData();
            QString error;
            QVERIFY2(ReportDocument::build(shippedTemplate(QStringLiteral("sample_report")), rows, {}, &doc, &error),
                     qPrintable(error));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.xlsx"));

        // What the window showed before a 查询 that is cancelled: it stays.
        if (step.startsWith(u"query") || step == u"locate read")
            QVERIFY(ds.fetchAll());
        const int rowsBefore = ds.rowCount();
        grid.setCurrentIndex(ds.model()->index(5, 0));
        // Scrolled away from the current row, as a user may leave it.
        grid.scrollTo(ds.model()->index(100, 0), QAbstractItemView::PositionAtTop);
        const int scrolledTo = grid.verticalScrollBar()->value();
        QVERIFY(scrolledTo > 0);

        bool cancelled = false;
        bool ranBeforeCancel = false;
        QElapsedTimer stepTime;
        stepTime.start();
        int turnsInStep = -1;
        qint64 stepMs = -1;
        StallWatch watch([&] {
            if (cancelAt.isEmpty() || cancelled)
                return;
            if (QProgressDialog *d = progressDialog(); d && d->labelText().startsWith(cancelAt)) {
                // On a loaded machine the progress can show before the statement reached the
                // server; what is checked is that a statement the server runs is stopped.
                const bool statement = TestDatabase::isPostgres() && step.startsWith(u"query");
                ranBeforeCancel = statement && runningOnServer();
                if (statement && !ranBeforeCancel)
                    return;
                cancelled = true;
                d->cancel();
            }
        });
        const bool wantCancel = !cancelAt.isEmpty();
        // The step is over: its time and the turns in it.
        const qint64 cpuAtStart = ThreadTime::runningMs();
        const qint64 queuedAtStart = ThreadTime::waitingForCoreMs();
        qint64 stepCpuMs = -1;
        qint64 stepQueuedMs = -1;
        const auto stepDone = [&] {
            if (turnsInStep >= 0)
                return;
            turnsInStep = watch.turns();
            stepMs = stepTime.elapsed();
            stepCpuMs = ThreadTime::runningMs() - cpuAtStart;
            stepQueuedMs = ThreadTime::waitingForCoreMs() - queuedAtStart;
        };
        if (step.startsWith(u"query")) {
            const QString sql = step == u"query summary" ? kSummary : step == u"query register" ? kSelect : kEndless;
            const bool ok = ds.open(sql, {}, QSqlDatabase::database(),
                                    step == u"query register" ? DataSet::Fetch::AsShown : DataSet::Fetch::All);
            stepDone();
            QCOMPARE(ok, !wantCancel);
            if (wantCancel) {
                QVERIFY(ds.wasCancelled());
                QCOMPARE(ds.lastError(), QString());
                // The window reports a failed 查询 the one way; after 取消 nothing shows.
                QVERIFY(!reportIfFailed(DbResult::failure(ds.lastError()), QStringLiteral("查询失败"), &window));
                QCOMPARE(prompts.texts(), QStringList());
                // The rows shown before, where they were.
                QCOMPARE(ds.rowCount(), rowsBefore);
                QCOMPARE(ds.value(0, QStringLiteral("品名")).toString(), QStringLiteral("阿莫西林胶囊1"));
                QCOMPARE(grid.currentIndex().row(), 5);
                // The statement itself stopped, not only the wait for it.
                if (TestDatabase::isPostgres()) {
                    QVERIFY(ranBeforeCancel);
                    QTRY_VERIFY_WITH_TIMEOUT(!runningOnServer(), 10000);
                }
            } else if (step == u"query summary") {
                QCOMPARE(ds.rowCount(), 97);
                int count = 0;
                double money = 0;
                for (int r = 0; r < ds.rowCount(); ++r) {
                    count += ds.value(r, QStringLiteral("笔数")).toInt();
                    money += ds.value(r, QStringLiteral("金额")).toDouble();
                }
                QSqlQuery total(QStringLiteral("SELECT sum(money) FROM longrows"));
                QVERIFY(total.next());
                QCOMPARE(count, kRows);
                QCOMPARE(qRound64(money * 100), qRound64(total.value(0).toDouble() * 100));
                QCOMPARE(grid.currentIndex().row(), -1);
            } else {
                QVERIFY(ds.fetchAll());
                QCOMPARE(ds.rowCount(), kRows);
                QCOMPARE(ds.value(kRows - 1, 0).toInt(), kRows);
            }
            stepDone();
            settle(&watch);
        } else if (step == u"scroll to end") {
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            stepDone();
            settle(&watch);
            if (wantCancel) {
                // Row, selection and scroll as before Ctrl+End, however many rows came meanwhile
                // (on a loaded machine none may have come before 取消).
                QVERIFY(ds.rowCount() >= rowsBefore);
                QCOMPARE(grid.currentIndex().row(), 5);
                QCOMPARE(grid.selectionModel()->selectedRows(), QModelIndexList{ds.model()->index(5, 0)});
                QCOMPARE(grid.verticalScrollBar()->value(), scrolledTo);
            } else {
                QCOMPARE(ds.rowCount(), kRows);
                QCOMPARE(grid.currentIndex().row(), kRows - 1);
                QCOMPARE(ds.value(grid.currentIndex().row(), 0).toInt(), kRows);
            }
        } else if (step == u"locate" || step == u"locate read") {
            const bool slow = step == u"locate read";
            const int row = ds.findRow([&](int r) {
                const bool match = ds.value(r, 0).toInt() == kRows;
                return slow ? slowly(match) : match;
            });
            stepDone();
            settle(&watch);
            QCOMPARE(row, wantCancel ? -1 : kRows - 1);
            QCOMPARE(grid.currentIndex().row(), 5);
        } else if (step == u"title click") {
            // 品名 ascending: the rows of a name keep the order they had (编号 ascending).
            emit grid.horizontalHeader()->sectionClicked(1);
            stepDone();
            settle(&watch);
            QCOMPARE(ds.rowCount(), kRows);
            QCOMPARE(ds.value(0, 1).toString(), QStringLiteral("阿莫西林胶囊0"));
            QCOMPARE(ds.value(0, 0).toInt(), 97);
            QCOMPARE(ds.value(kRows - 1, 1).toString(), QStringLiteral("阿莫西林胶囊96"));
            // The current row went with its row.
            QCOMPARE(ds.value(grid.currentIndex().row(), 0).toInt(), 6);
        } else if (step == u"copy") {
            // A cancel needs the progress at once; a run shows it as the program does.
            const std::optional<ReportData> data = ds.printRows(&window, wantCancel ? 0 : 300);
            stepDone();
            settle(&watch);
            QCOMPARE(data.has_value(), !wantCancel);
            if (data) {
                QCOMPARE(data->rows.size(), kRows);
                QCOMPARE(data->rows.first().first().toInt(), 1);
                QCOMPARE(data->rows.last().first().toInt(), kRows);
                QCOMPARE(data->rows.last().at(1).toString(), QStringLiteral("阿莫西林胶囊%1").arg(kRows % 97));
            }
        } else if (step == u"fill") {
            QString error = QStringLiteral("unset");
            ReportDocument filled;
            const bool ok = ReportDocument::fill(shippedTemplate(QStringLiteral("sample_report")), rows, {}, &filled,
                                                 &error, &window);
            stepDone();
            settle(&watch);
            QCOMPARE(ok, !wantCancel);
            QCOMPARE(filled.rowCount(), wantCancel ? 0 : kRows);
            if (wantCancel)
                QCOMPARE(error, QString());
        } else if (step == u"first page") {
            ReportPreviewDialog preview(doc, &window);
            QCOMPARE(preview.ready(), !wantCancel);
            if (preview.ready()) {
                preview.show();
                QTRY_VERIFY(!preview.shownPages().isEmpty());
                QCOMPARE(preview.shownPages().first(), 0);
            }
            stepDone();
            settle(&watch);
        } else {
            // The box that says it is done stands alone: the progress is down by then.
            bool progressUnderBox = false;
            prompts.whileOpen = [&] { progressUnderBox = progressUnderBox || progressDialog(); };
            const bool ok = ExportGridToExcel(&grid, file);
            QVERIFY(!progressUnderBox);
            stepDone();
            settle(&watch);
            QCOMPARE(ok, !wantCancel);
            if (!wantCancel)
                QVERIFY(QFile::exists(file));
            // A stopped export says nothing.
            QCOMPARE(prompts.texts(), wantCancel ? QStringList() : QStringList{QStringLiteral("数据成功导出")});
            if (!wantCancel) {
                QString error;
                const QString last = QStringLiteral("A%1").arg(kRows + 3);
                const QHash<QString, QVariant> cells = readXlsxValues(file, {QStringLiteral("A4"), last}, &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QCOMPARE(cells.value(QStringLiteral("A4")).toInt(), 1);
                QCOMPARE(cells.value(last).toInt(), kRows);
            }
        }
        QCOMPARE(cancelled, wantCancel);
        stepDone();
        const qint64 ms = stepMs;
        qInfo("%s: %lld ms (%lld ms running, %lld ms waiting for a core), %d turns in the step, %d in all, "
              "longest gap %lld ms",
              qPrintable(step), ms, stepCpuMs, stepQueuedMs, turnsInStep, watch.turns(), watch.longestGapMs());
        // Work that keeps the event loop from turning spends the GUI thread's own time: a turn per
        // 250 ms of it. A wait that blocks the thread spends none, so the time on the clock is held
        // to a looser bound, less the time the thread stood ready while a loaded machine gave its
        // cores to others.
        QVERIFY2(turnsInStep >= stepCpuMs / kTurnEveryMs,
                 qPrintable(QStringLiteral("the event loop turned %1 times in %2 ms of the thread's time")
                                .arg(turnsInStep)
                                .arg(stepCpuMs)));
        const qint64 notQueuedMs = ms - stepQueuedMs;
        QVERIFY2(turnsInStep >= notQueuedMs / (4 * kTurnEveryMs),
                 qPrintable(QStringLiteral("the event loop turned %1 times in %2 ms (%3 ms not waiting for a core)")
                                .arg(turnsInStep)
                                .arg(ms)
                                .arg(notQueuedMs)));
        // And after the step's last slice: the events it left behind run.
        QVERIFY(watch.turns() > turnsInStep);
        QTRY_VERIFY(!progressDialog());
        // A file abandoned while it was written is removed once the writing ends.
        if (wantCancel)
            QTRY_VERIFY(!QFile::exists(file));
    }

    // A title click's sort runs beside the program; 取消 leaves the order, the current row and
    // the scrolling as they were, and a sort that runs through keeps the current row (wherever
    // it goes) and the scrolling.
    void sortCancelledLeavesTheGrid()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        LongGrid shown;
        DataSet &ds = shown.ds;
        QTableView &grid = shown.grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(shown.open());
        QVERIFY(ds.fetchAll());
        const auto currentNumber = [&] { return ds.value(grid.currentIndex().row(), 0).toInt(); };
        grid.setCurrentIndex(ds.model()->index(2000, 0));
        grid.verticalScrollBar()->setValue(1990);
        const int scroll = grid.verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        // 取消 as soon as the progress shows (at once: no quiet time).
        QString cancelledAt;
        QTimer::singleShot(0, &shown.window, [&] {
            if (QProgressDialog *d = progressDialog()) {
                cancelledAt = d->labelText();
                d->cancel();
            }
        });
        QVERIFY(!ds.sortBy(1, Qt::DescendingOrder, 0));
        QCOMPARE(cancelledAt, QStringLiteral("正在排序…"));
        QCOMPARE(ds.sortColumn(), -1);
        for (const int row : {0, 1, 2000, kRows - 1})
            QCOMPARE(ds.value(row, 0).toInt(), row + 1);
        QCOMPARE(grid.currentIndex().row(), 2000);
        QCOMPARE(grid.verticalScrollBar()->value(), scroll);
        QCOMPARE(shown.prompts.texts(), QStringList());
        QTRY_VERIFY(!progressDialog());

        // Two clicks on 品名's title: descending, the rows of a name in the order the first
        // click gave them (编号 ascending).
        QHeaderView *header = grid.horizontalHeader();
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(ds.sortColumn(), 1);
        QCOMPARE(ds.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(ds.value(0, 1).toString(), QStringLiteral("阿莫西林胶囊96"));
        QCOMPARE(ds.value(0, 0).toInt(), 96);
        QCOMPARE(ds.value(1, 0).toInt(), 96 + 97);
        QCOMPARE(currentNumber(), 2001);
        QVERIFY(grid.selectionModel()->isRowSelected(grid.currentIndex().row(), {}));
        QCOMPARE(grid.verticalScrollBar()->value(), scroll);
        QCOMPARE(shown.prompts.texts(), QStringList());
    }
};

#include "longsteps_test.moc"
PHARMA_TEST(LongStepsTest, BothEngines)
