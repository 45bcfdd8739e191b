/*
 * Checks the workbook exports of grids by writing into a QTemporaryDir and reading the result back
 * with readXlsx: ExportGridToExcel and ExportGridToExcelAsText on a DataSet-backed or plain
 * QTableView, and ExportStringGridToExcel on a QTableWidget. ScriptedPrompt records every box and
 * save dialog and hands out the file names queued in its fileNames, so each test compares exact
 * prompt texts. FileCommit's written hook, set process-wide until it is reset with an empty
 * function, lets a test stall, fail or race the step that puts a finished workbook in place.
 * RLIMIT_FSIZE is lowered around single calls so that a write past the limit fails.
 */
#include "filebytes.h"
#include "progresscancel.h"
#include "testdb.h"
#include "testregistry.h"
#include "xlsxread.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/core/filecommit.h"
#include "platform/core/xlsxbook.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <sys/resource.h>

namespace {

// Creates exptest on the database TestDatabase opened, with three rows; the {{REAL}} placeholder
// becomes DOUBLE PRECISION on the server engine and REAL on the embedded one, so one statement
// serves both.
void makeRows()
{
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE exptest (code TEXT, name TEXT, qty {{REAL}}, n INTEGER)")
                       .replace(QStringLiteral("{{REAL}}"),
                                TestDatabase::isPostgres() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"))));
    // The codes '007' and '0100' carry leading zeros so dataGrid can check they survive as text;
    // the row coded '12', the one with NULL name and qty, is the row dataGrid filters away.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO exptest VALUES ('007', '阿莫西林', 12.5, 3), ('0100', '布洛芬', 2, 10), "
                                  "('12', NULL, NULL, 1)")));
}

using Routine = bool (*)(QTableView *, const QString &, const QString &);

// Written where an export is about to go, so a test can compare the file byte for byte afterwards
// and tell a workbook left alone from one replaced; these bytes are not a workbook at all.
const QByteArray kOldBook = "the 9 MB workbook the user chose to replace";

// A model that counts the cells read from its rows.
class CountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Mutable because data() is const; it counts every data() call on a valid index, of any role,
    // so unwritableRefusedBeforeAnyRow can prove no cell was read.
    mutable int reads = 0;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Calls with an invalid index are not counted, only reads of real cells.
        if (index.isValid())
            ++reads;
        return QStandardItemModel::data(index, role);
    }
};

} // namespace

// Exports of DataSet grids, each opening a database through TestDatabase and skipping through
// REQUIRE_DB when none is there.
class ExcelExportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per routine: asText false runs ExportGridToExcel, true runs ExportGridToExcelAsText;
    // rowsNotYetReadAreExported_data reuses these rows.
    void dataGrid_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::newRow("ExportGridToExcel") << false;
        QTest::newRow("ExportGridToExcelAsText") << true;
    }

    // Shown columns, titles, filter and sort all differ from the raw query, so each check below
    // proves the workbook follows the grid as shown: titles on row 3 with rows 1 and 2 empty, then
    // one row per visible grid row.
    void dataGrid()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        QFETCH(bool, asText);
        ScriptedPrompt prompts;

        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        // Shown: three of the four fields, under their own titles, in the grid's order.
        ds.setColumns({{QStringLiteral("c"), QStringLiteral("编号"), 80},
                       {QStringLiteral("nm"), QStringLiteral("名称"), 120},
                       {QStringLiteral("q"), QStringLiteral("数量"), 60}});
        // The SELECT lists n, q, nm, c while setColumns shows c, nm, q; the workbook must follow
        // the shown order, and n, never shown, gets no column.
        QVERIFY(ds.open(QStringLiteral("SELECT n, qty AS q, name AS nm, code AS c FROM exptest")));
        // The rows as the grid shows them: sorted by 编号 descending, "12" filtered out.
        ds.setFilter([](const QSqlRecord &r) { return r.value(QStringLiteral("c")).toString() != u"12"; });
        // Descending string order puts "0100" before "007", since the second characters compare
        // '1' > '0'; with "12" filtered out, row 4 holds 0100 and row 5 holds 007.
        static_cast<QSortFilterProxyModel *>(ds.model())->sort(ds.fieldIndex(QStringLiteral("c")), Qt::DescendingOrder);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.xlsx"));
        const Routine routine = asText ? &ExportGridToExcelAsText : &ExportGridToExcel;
        // Whatever the third argument carries, the test expects exactly one box, 数据成功导出, under the
        // caption Hello.
        QVERIFY(routine(&grid, file, QStringLiteral("unused")));
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.at(0).text, QStringLiteral("数据成功导出"));
        QCOMPARE(prompts.shown.at(0).caption, QStringLiteral("Hello"));
        // The grid is left on its last row.
        QCOMPARE(grid.currentIndex().row(), 1);

        // AE101 is the farthest cell the format checks below look at, one column and one row past
        // the text-format block.
        const XlsxFile x = readXlsx(file, QStringLiteral("AE101"));
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets.size(), 1);
        const XlsxSheet &s = x.sheets.first();
        QVERIFY(s.value(QStringLiteral("A1")).isNull());
        QVERIFY(s.value(QStringLiteral("A2")).isNull());
        QCOMPARE(s.value(QStringLiteral("A3")).toString(), QStringLiteral("编号"));
        QCOMPARE(s.value(QStringLiteral("B3")).toString(), QStringLiteral("名称"));
        QCOMPARE(s.value(QStringLiteral("C3")).toString(), QStringLiteral("数量"));
        // D3 stays empty: the hidden field n gets no title column.
        QVERIFY(s.value(QStringLiteral("D3")).isNull());
        // Leading zeros kept as string cells, nothing appended or prefixed.
        QCOMPARE(s.cell(QStringLiteral("A4")).type, QStringLiteral("s"));
        QCOMPARE(s.value(QStringLiteral("A4")).toString(), QStringLiteral("0100"));
        QCOMPARE(s.value(QStringLiteral("A5")).toString(), QStringLiteral("007"));
        // The zeros are kept by the cell's type alone, with no leading-apostrophe style on the
        // cell.
        QVERIFY(!s.cell(QStringLiteral("A5")).quotePrefix);
        QCOMPARE(s.value(QStringLiteral("B5")).toString(), QStringLiteral("阿莫西林"));
        // qty values stay numeric ("n") cells, unlike the codes.
        QCOMPARE(s.cell(QStringLiteral("C4")).type, QStringLiteral("n"));
        QCOMPARE(s.value(QStringLiteral("C4")).toDouble(), 2.0);
        QCOMPARE(s.value(QStringLiteral("C5")).toDouble(), 12.5);
        // Only two rows pass the filter, so row 6 is empty.
        QVERIFY(s.value(QStringLiteral("A6")).isNull());
        // Column B is 120 pixels wide in the grid; the test only demands a width of at least 8 in
        // the workbook.
        QVERIFY(s.columnWidths.value(QStringLiteral("B")) >= 8);

        // Written as text, every cell from A1 to AD100 (30 columns by 100 rows) carries the "@"
        // format, even the empty ones; AE1 and A101 lie just outside and stay General in both
        // routines.
        const QString inside = asText ? QStringLiteral("@") : QStringLiteral("General");
        QCOMPARE(s.cell(QStringLiteral("A1")).numberFormat, inside);
        QCOMPARE(s.cell(QStringLiteral("A4")).numberFormat, inside);
        QCOMPARE(s.cell(QStringLiteral("C4")).numberFormat, inside);
        QCOMPARE(s.cell(QStringLiteral("AD100")).numberFormat, inside);
        QCOMPARE(s.cell(QStringLiteral("AE1")).numberFormat, QStringLiteral("General"));
        QCOMPARE(s.cell(QStringLiteral("A101")).numberFormat, QStringLiteral("General"));
    }

    // With titles on row 3, 98 rows fill rows 4 to 101, one past the text-format block, so the
    // last value sits in a General cell.
    void textFormatEndsAtRow100()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        // '0' || i makes each value a string with a leading zero: i = 1 gives "01" on row 4, i =
        // 98 gives "098" on row 101.
        QVERIFY(ds.open(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 98) "
                                       "SELECT '0' || i AS 编号 FROM n ORDER BY i")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.xlsx"));
        QVERIFY(ExportGridToExcelAsText(&grid, file));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        QCOMPARE(s.value(QStringLiteral("A4")).toString(), QStringLiteral("01"));
        QCOMPARE(s.value(QStringLiteral("A101")).toString(), QStringLiteral("098"));
        QCOMPARE(s.cell(QStringLiteral("A100")).numberFormat, QStringLiteral("@"));
        QCOMPARE(s.cell(QStringLiteral("A101")).numberFormat, QStringLiteral("General"));
        QCOMPARE(s.cell(QStringLiteral("A101")).type, QStringLiteral("s"));
    }

    // A data set that reads its rows as the grid scrolls still exports and prints every row,
    // not only the first chunk the grid has shown.
    void rowsNotYetReadAreExported_data() { dataGrid_data(); }
    // Fetch::AsShown reads rows as the grid scrolls; 600 rows is more than the grid has read after
    // opening, yet rows 4 to 603 must hold 1 to 600 and row 604 nothing.
    void rowsNotYetReadAreExported()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        QFETCH(bool, asText);
        ScriptedPrompt prompts;
        const QString sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                           "SELECT i AS 编号 FROM n ORDER BY i");
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        QVERIFY(ds.open(sql, {}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.xlsx"));
        const Routine routine = asText ? &ExportGridToExcelAsText : &ExportGridToExcel;
        QVERIFY(routine(&grid, file, QString()));
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        QCOMPARE(s.value(QStringLiteral("A4")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("A603")).toInt(), 600);
        QVERIFY(s.value(QStringLiteral("A604")).isNull());

        // Reopened so reportData starts again from a data set whose rows are not yet read, rather
        // than the rows the export already fetched.
        QVERIFY(ds.open(sql, {}, QSqlDatabase::database(), DataSet::Fetch::AsShown));
        const ReportData printed = ds.reportData();
        QCOMPARE(printed.rows.size(), 600);
        QCOMPARE(printed.rows.last().first().toInt(), 600);
    }

    // Before any query a Qt SQL model says it can read more rows yet never reads one: reading
    // every row for an export, a print or a sort must still come back.
    void neverQueriedGridReadsNothing()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        // fetchAll on a data set never opened must return with nothing read, not loop on the
        // model's claim that more rows remain.
        ds.fetchAll();
        QCOMPARE(ds.reportData().rows.size(), 0);
        QCOMPARE(ReportData::fromModel(*grid.model()).rows.size(), 0);
        QTemporaryDir dir;
        // The result of this export is not checked; it must return and leave the row count at 0.
        ExportGridToExcel(&grid, dir.filePath(QStringLiteral("none.xlsx")), QString());
        QCOMPARE(ds.rowCount(), 0);
    }

    void emptyDataSetGivesTheTitlesOnly()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        makeRows();
        ScriptedPrompt prompts;
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        // The parameter 'none' matches no code, so the grid holds the titles and no row.
        QVERIFY(ds.open(QStringLiteral("SELECT code AS 编号, name AS 名称 FROM exptest WHERE code = ?"), {QStringLiteral("none")}));
        QTemporaryDir dir;
        // Given without an extension, the name gets ".xlsx" appended, so the workbook lands at
        // "empty.xlsx".
        const QString file = dir.filePath(QStringLiteral("empty"));
        QVERIFY(ExportGridToExcel(&grid, file));
        QCOMPARE(prompts.texts(), QStringList({QStringLiteral("数据成功导出")}));
        // No extension given: the file gets ".xlsx".
        QVERIFY(!QFile::exists(file));
        const XlsxFile x = readXlsx(file + QStringLiteral(".xlsx"));
        QVERIFY2(x.ok, qPrintable(x.error));
        // maxRow 3 means the titles row is the last row written.
        QCOMPARE(x.sheets.first().maxRow, 3);
        QCOMPARE(x.sheets.first().value(QStringLiteral("B3")).toString(), QStringLiteral("名称"));
    }

    void failuresAreReported()
    {
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        ScriptedPrompt prompts;
        DataSet ds;
        QTableView grid;
        ds.attach(&grid);
        QVERIFY(ds.open(QStringLiteral("SELECT 1 AS a")));
        QTemporaryDir dir;
        // The folder does not exist under the temporary directory, so the export must fail and say
        // why.
        const QString file = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));

        QVERIFY(!ExportGridToExcel(&grid, file));
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.lastText().startsWith(QStringLiteral("导出失败：")));
        QVERIFY(prompts.lastText().contains(QStringLiteral("x.xlsx")));
        // The failure box starts with 导出失败：, names the file and uses the warning icon.
        QCOMPARE(prompts.shown.last().icon, PromptService::Icon::Warning);

        // No file name (a cancelled dialog): nothing written, nothing shown.
        prompts.clear();
        // An empty name is what a cancelled save dialog gives; the export then shows nothing at
        // all.
        QVERIFY(!ExportGridToExcel(&grid, QString()));
        QVERIFY(prompts.shown.isEmpty());
        // With no name queued in prompts.fileNames the save dialog answers empty, and
        // AskExportFileName returns empty after showing that one dialog.
        QCOMPARE(AskExportFileName(), QString());
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("save"));
    }

};

// Exports of QTableWidget grids through ExportStringGridToExcel, which asks for the file name with
// the save dialog itself, so each test queues the answer in prompts.fileNames; no database is
// opened.
class StringGridExportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Here the header row is row 1 and cells start on row 2, with no empty rows above as the
    // DataSet export leaves.
    void stringGrid()
    {
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        // The name asked for ends in ".xls"; the workbook is written as lines.xlsx.
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("lines.xls")));
        QTableWidget grid(2, 3);
        grid.setHorizontalHeaderLabels({QString(), QStringLiteral("编号"), QStringLiteral("名称")});
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
        grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("007")));
        grid.setItem(0, 2, new QTableWidgetItem(QStringLiteral("阿莫西林")));
        grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("=1+1")));
        QProgressBar progress;
        QList<int> steps;
        bool busyMeanwhile = true;
        // Records each progress value and, for every nonzero one, that the busy override cursor is
        // showing at that moment.
        connect(&progress, &QProgressBar::valueChanged, this, [&](int v) {
            steps << v;
            if (v != 0)
                busyMeanwhile = busyMeanwhile && QApplication::overrideCursor()
                    && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        });

        QVERIFY(ExportStringGridToExcel(&grid, &progress));
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.shown.at(0).kind, QStringLiteral("save"));
        QCOMPARE(prompts.shown.at(0).caption, QStringLiteral("请输入导出的EXCEL文件名"));
        QCOMPARE(prompts.shown.at(1).text, QStringLiteral("导出完毕!"));
        QCOMPARE(prompts.shown.at(1).caption, QStringLiteral("提示"));
        QCOMPARE(prompts.shown.at(1).icon, PromptService::Icon::Warning);
        // Three equal steps rounded, 100/3 to 33 and 200/3 to 67, then 100, then back to 0 once
        // the export is done.
        QCOMPARE(steps, QList<int>({33, 67, 100, 0}));
        QVERIFY(busyMeanwhile);
        // The override cursor is gone again afterwards.
        QVERIFY(!QApplication::overrideCursor());

        // ".xls" was asked for; the content is .xlsx and so is the name.
        const XlsxFile x = readXlsx(dir.filePath(QStringLiteral("lines.xlsx")));
        QVERIFY2(x.ok, qPrintable(x.error));
        const XlsxSheet &s = x.sheets.first();
        QCOMPARE(s.name, QStringLiteral("导出数据"));
        QCOMPARE(s.value(QStringLiteral("B1")).toString(), QStringLiteral("编号"));
        QCOMPARE(s.value(QStringLiteral("A2")).toString(), QStringLiteral("1"));
        // Even "1" is written as a string cell: this export writes each cell as text.
        QCOMPARE(s.cell(QStringLiteral("A2")).type, QStringLiteral("s"));
        QCOMPARE(s.value(QStringLiteral("B2")).toString(), QStringLiteral("007"));
        QVERIFY(!s.cell(QStringLiteral("B2")).quotePrefix);
        QCOMPARE(s.value(QStringLiteral("C2")).toString(), QStringLiteral("阿莫西林"));
        // Text stays text, even when it looks like a formula.
        QCOMPARE(s.cell(QStringLiteral("B3")).type, QStringLiteral("s"));
        QCOMPARE(s.value(QStringLiteral("B3")).toString(), QStringLiteral("=1+1"));
        // One cell from each row and column checks the font, size and vertical alignment the
        // export gives its cells.
        for (const QString &c : {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}) {
            QCOMPARE(s.cell(c).fontName, QStringLiteral("宋体"));
            QCOMPARE(s.cell(c).fontSize, 9.0);
            QCOMPARE(s.cell(c).verticalAlign, QStringLiteral("center"));
        }
    }

    void stringGridCancelledOrFailing()
    {
        ScriptedPrompt prompts;
        QTableWidget grid(1, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
        QProgressBar progress;
        QTemporaryDir dir;

        // Cancelled: nothing but the dialog.
        QVERIFY(!ExportStringGridToExcel(&grid, &progress));
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        prompts.clear();
        // A folder that does not exist: one failure text, and the busy cursor must still be
        // restored.
        prompts.fileNames.enqueue(dir.filePath(QStringLiteral("missing/lines.xlsx")));
        QVERIFY(!ExportStringGridToExcel(&grid, &progress));
        QCOMPARE(prompts.texts().size(), 1);
        QVERIFY(prompts.texts().first().startsWith(QStringLiteral("导出失败：")));
        QVERIFY(!QApplication::overrideCursor());
    }

    // 导出 and 导出数据 over a workbook the user chose to replace: 取消 while the file is written,
    // a disk that refuses it and a workbook past the file size limit the program runs under
    // leave that workbook byte for byte (the failures told with their reason); a finished
    // export puts the whole new one in its place. No temporary file is left in the folder
    // either way.
    void overAnExistingFile_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("outcome");
        // Two routines by four outcomes give eight rows, named like "导出, written".
        for (const char *routine : {"导出", "导出数据"})
            for (const char *outcome : {"取消 while writing the file", "disk full while writing", "file too large", "written"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(routine), QString::fromUtf8(outcome))))
                    << QString::fromUtf8(routine) << QString::fromUtf8(outcome);
    }

    void overAnExistingFile()
    {
        QFETCH(QString, routine);
        QFETCH(QString, outcome);
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("库存.xlsx"));
        // The old workbook's bytes are in place before the export starts.
        QVERIFY(FileBytes::write(file, kOldBook));
        QTableWidget grid(2, 2);
        grid.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
        for (int r = 0; r < 2; ++r) {
            grid.setItem(r, 0, new QTableWidgetItem(QStringLiteral("00%1").arg(r + 1)));
            grid.setItem(r, 1, new QTableWidgetItem(QStringLiteral("阿莫西林%1").arg(r + 1)));
        }
        grid.show();

        // 取消: the writer is held with its file whole under the temporary name until the user
        // has pressed 取消 on "正在写入文件".
        ProgressCancel cancel(QStringLiteral("正在写入文件"));
        // The hook blocks the writer until ProgressCancel reports 取消 pressed on the 正在写入文件 dialog,
        // or 20 seconds pass, then returns 0 so the write itself succeeds; the export must still
        // leave the old file because the user cancelled.
        if (outcome.startsWith(u"取消")) {
            cancel.start();
            FileCommit::setWrittenHook([&cancel](const QString &) {
                QElapsedTimer waited;
                waited.start();
                while (!cancel.pressed && waited.elapsed() < 20000)
                    QThread::msleep(5);
                return 0;
            });
        } else if (outcome.startsWith(u"disk full")) {
            // The hook returns ENOSPC as if the disk were full, which the export must report as
            // 磁盘空间不足.
            FileCommit::setWrittenHook([](const QString &) { return ENOSPC; });
        }

        // The limit holds while the workbook is written only: a workbook takes more than 2 KiB.
        struct rlimit unlimited;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // Only this outcome lowers the limit, to 2048 bytes; it is restored right after the export
        // call, before any check.
        if (outcome == u"file too large") {
            struct rlimit small = unlimited;
            small.rlim_cur = 2048;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        bool ok = false;
        // 导出 takes the name directly; 导出数据 reads it from the queued save dialog answer.
        if (routine == u"导出") {
            ok = ExportGridToExcel(&grid, file);
        } else {
            prompts.fileNames.enqueue(file);
            ok = ExportStringGridToExcel(&grid);
        }
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        // An abandoned writer removes its temporary file once it ends.
        QTRY_COMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("库存.xlsx")});
        // The hook is cleared only after the folder holds just the workbook, once the writer has
        // finished with it, so later tests write normally.
        FileCommit::setWrittenHook({});
        QCOMPARE(ok, outcome == u"written");
        if (outcome == u"written") {
            const XlsxFile x = readXlsx(file);
            QVERIFY2(x.ok, qPrintable(x.error));
            // 导出 puts titles on row 3, so two rows end on row 5; 导出数据 puts the header on row 1, so
            // they end on row 3.
            const QString last = routine == u"导出" ? QStringLiteral("B5") : QStringLiteral("B3");
            QCOMPARE(x.sheets.first().value(last).toString(), QStringLiteral("阿莫西林2"));
            return;
        }
        // Every outcome but "written" leaves the old bytes untouched.
        QCOMPARE(FileBytes::read(file), kOldBook);
        if (outcome.startsWith(u"取消")) {
            QVERIFY(cancel.pressed);
            // A cancel shows no box at all.
            QCOMPARE(prompts.texts(), QStringList());
        } else {
            QCOMPARE(prompts.texts().size(), 1);
            const QString text = prompts.texts().first();
            const QString reason = outcome == u"file too large" ? QStringLiteral("文件太大") : QStringLiteral("磁盘空间不足");
            // The text reads 导出失败：, the reason, another ：, then the path in native separators.
            QVERIFY2(text.startsWith(QStringLiteral("导出失败：") + reason + QStringLiteral("：")), qPrintable(text));
            QVERIFY(text.contains(QDir::toNativeSeparators(file)));
        }
    }

    // Another copy of the program finishes a workbook of the same name while this one writes:
    // theirs stays, and the export says why it did not put its own there.
    void nameWrittenByAnotherMeanwhile()
    {
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("库存.xlsx"));
        QVERIFY(FileBytes::write(file, kOldBook));
        const QByteArray theirs = "the other copy's workbook, finished a moment ago";
        // At the moment of putting the workbook in place, the hook writes other.tmp, removes the
        // target and renames other.tmp over it, as another program finishing the same name would;
        // it returns 0 on success and EIO otherwise.
        FileCommit::setWrittenHook([&](const QString &) {
            return FileBytes::write(dir.filePath(QStringLiteral("other.tmp")), theirs)
                    && QFile::remove(file) && QFile::rename(dir.filePath(QStringLiteral("other.tmp")), file)
                ? 0
                : EIO;
        });
        QTableWidget grid(1, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("阿莫西林")));
        const bool ok = ExportGridToExcel(&grid, file);
        FileCommit::setWrittenHook({});
        // The export refuses to overwrite what the other program wrote, keeps those bytes, leaves
        // no temporary file and says so in one box.
        QVERIFY(!ok);
        QCOMPARE(FileBytes::read(file), theirs);
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("库存.xlsx")});
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("导出失败：另一个程序刚刚写入了这个文件：")
                                              + QDir::toNativeSeparators(file)});
    }

    // Exported again right after 取消 on "正在写入文件", while the cancelled writer still ends
    // beside the program: the new export waits for it and is written, no other program blamed.
    void exportedAgainRightAfterCancel()
    {
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("库存.xlsx"));
        QTableWidget grid(1, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("阿莫西林")));
        ProgressCancel cancel(QStringLiteral("正在写入文件"));
        cancel.start();
        // Atomic because the hook may run on the writer's thread while the test thread calls it
        // again; only the first write blocks.
        std::atomic<int> writes{0};
        FileCommit::setWrittenHook([&cancel, &writes](const QString &) {
            // Later writes pass at once; the first waits for 取消 and then another 1.5 seconds, so
            // the cancelled writer is still running when the export is repeated.
            if (writes++ > 0)
                return 0;
            QElapsedTimer waited;
            waited.start();
            while (!cancel.pressed && waited.elapsed() < 20000)
                QThread::msleep(5);
            // The cancelled writer takes a while yet to end.
            QThread::msleep(1500);
            return 0;
        });
        QVERIFY(!ExportGridToExcel(&grid, file));
        QVERIFY(cancel.pressed);
        // busyHere reports that the cancelled writer still holds this file name.
        QVERIFY(FileCommit::busyHere(file));
        // The second export must wait for that writer and succeed, with only 数据成功导出 shown and no
        // message blaming another program.
        const bool again = ExportGridToExcel(&grid, file);
        FileCommit::setWrittenHook({});
        QVERIFY2(again, qPrintable(prompts.texts().join(u'\n')));
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("数据成功导出")});
        const XlsxFile x = readXlsx(file);
        QVERIFY2(x.ok, qPrintable(x.error));
        // A QTableWidget through ExportGridToExcel also gets titles on row 3, so its one cell
        // lands in A4.
        QCOMPARE(x.sheets.first().value(QStringLiteral("A4")).toString(), QStringLiteral("阿莫西林"));
        QTRY_COMPARE(FileBytes::namesIn(dir.path()), QStringList{QStringLiteral("库存.xlsx")});
    }

    // A file that cannot be written is said before a single row is read, in Chinese, naming
    // the file and the reason; nothing is left in the folder.
    void unwritableRefusedBeforeAnyRow_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        // plain-file is created as a regular file, so a path through it has no folder to write in.
        QTest::newRow("folder is a file") << QStringLiteral("plain-file/行.xlsx") << QStringLiteral("文件夹不存在");
        // A name of 120 copies of one character, plus the extension, is expected to be refused as
        // too long.
        QTest::newRow("name too long") << QString(120, QChar(0x884C)) << QStringLiteral("文件名无效（太长）");
        // A folder named a-folder.xlsx already sits where the workbook would go.
        QTest::newRow("a folder of that name") << QStringLiteral("a-folder.xlsx")
                                               << QStringLiteral("文件名无效（已有同名的文件夹）");
    }

    void unwritableRefusedBeforeAnyRow()
    {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("plain-file")), kOldBook));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a-folder.xlsx")));
        const QStringList before = FileBytes::namesIn(dir.path());
        // 5000 rows, so reading any of them before the refusal would show in the count.
        CountingModel model(5000, 3);
        for (int r = 0; r < model.rowCount(); ++r)
            model.setItem(r, 0, new QStandardItem(QString::number(r)));
        QTableView grid;
        grid.setModel(&model);
        // Reset after setModel because the view may already read cells when the model is attached.
        model.reads = 0;

        QVERIFY(!ExportGridToExcel(&grid, dir.filePath(relative)));
        // Zero reads proves the name was checked before a single row was read.
        QCOMPARE(model.reads, 0);
        QCOMPARE(prompts.texts().size(), 1);
        const QString text = prompts.texts().first();
        QVERIFY2(text.startsWith(QStringLiteral("导出失败：") + reason + QStringLiteral("：")), qPrintable(text));
        // xlsxFileName gives the name the export would use, with ".xlsx" added for the
        // extensionless case; the message must contain that file name.
        QVERIFY(text.contains(QFileInfo(XlsxBook::xlsxFileName(dir.filePath(relative))).fileName()));
        // The folder holds exactly what it held before: nothing created, nothing removed.
        QCOMPARE(FileBytes::namesIn(dir.path()), before);
    }

    // A name with '"' (the save dialog's list of names) is refused with a box, and nothing is
    // written, neither under that name nor elsewhere.
    void quotedNameRefused()
    {
        ScriptedPrompt prompts;
        QTemporaryDir dir;
        QTableWidget grid(1, 1);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
        const QString named = dir.filePath(QStringLiteral("库存\"清单.xlsx"));
        // Queued once for each call below, since each call takes one answer from the queue.
        prompts.fileNames.enqueue(named);
        QVERIFY(!ExportStringGridToExcel(&grid));
        prompts.fileNames.enqueue(named);
        QCOMPARE(AskExportFileName(), QString());
        QCOMPARE(prompts.texts().size(), 2);
        for (const QString &text : prompts.texts())
            QVERIFY2(text.startsWith(QStringLiteral("文件名无效：库存\"清单.xlsx\n")), qPrintable(text));
        // The folder stays empty: nothing written under that name or any other.
        QCOMPARE(FileBytes::namesIn(dir.path()), QStringList());
    }
};

#include "excelexport_test.moc"
// BothEngines fits the TestDatabase and isPostgres branches of ExcelExportTest;
// StringGridExportTest opens no database and is registered Plain.
PHARMA_TEST(ExcelExportTest, BothEngines)
PHARMA_TEST(StringGridExportTest, Plain)
