#include "app/excelexport.h"

#include "app/resultmodel.h"
#include "app/shownrows.h"

#include "platform/core/numbertext.h"

#include "platform/core/reportdata.h"
#include "platform/core/money.h"

#include <functional>
#include <memory>

#include "platform/printprogress.h"
#include "platform/prompt.h"
#include "platform/core/xlsxbook.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QProgressBar>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>

namespace {

// Excel's column width is counted in characters of the default font; CJK characters take two.
int displayWidth(const QString &text)
{
    int w = 0;
    for (const QChar ch : text)
        w += ch.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// The declared type of each grid column's field when the grid shows a query (through proxies
// that keep the columns); an invalid type where the values' own types decide.
QList<QMetaType> fieldTypes(const QAbstractItemModel *model, const QList<int> &columns)
{
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    QList<QMetaType> types(columns.size());
    QSqlRecord rec;
    if (auto *rows = qobject_cast<const ResultModel *>(model))
        rec = rows->record();
    else if (auto *query = qobject_cast<const QSqlQueryModel *>(model))
        rec = query->record();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i) < rec.count())
            types[i] = rec.field(columns.at(i)).metaType();
    return types;
}

void reportFailure(const QString &reason, QWidget *parent)
{
    Prompt::warning(QStringLiteral("导出失败：") + reason, QStringLiteral("提示"), parent);
}

// A workbook written a slice of rows at a time with the events let through, and closed (the
// sheet compressed into the file) on a worker thread, all behind the export progress: a year
// of rows stood the program still for half a minute. The workbook is put in place only once
// whole: 取消 at any step leaves an existing file of that name as it was and no new one.
class PacedExport
{
public:
    PacedExport(QWidget *window, const QString &fileName, const QString &sheetName, XlsxBook::Rows rows)
        : mWindow(window), mFileName(fileName), mSheetName(sheetName), mRows(rows),
          mPacer(window, kQuietMs, QStringLiteral("导出"))
    {
    }

    XlsxBook &book() { return *mBook; }

    // Whether the file can be written at all (its folder, its name), said before any row is
    // read or written. An export of that name this program cancelled and still ending is
    // waited for first; false without a word when the user cancels that wait.
    bool ready()
    {
        if (!PrintProgress::waitForEarlierWrite(mWindow, mFileName, QStringLiteral("导出")))
            return false;
        mBook = std::make_shared<XlsxBook>(mFileName, mSheetName, mRows);
        if (mBook->error().isEmpty())
            return true;
        reportFailure(mBook->error(), mWindow);
        return false;
    }

    // Reads the rows a grid has not read yet; false once the user has cancelled.
    bool fetch(QAbstractItemModel &model) { return mPacer.readAll(model); }

    // After each row written; false once the user has cancelled.
    bool rowDone(int done, int rows)
    {
        return mPacer.pass([&](PrintProgress &p) { return p.exporting(done, rows); });
    }

    // Writes the file. False when the user cancelled (nothing left, nothing said) or when it
    // failed (said).
    bool finish()
    {
        struct Closing {
            bool ok = false;
            QString error;
        };
        auto closing = std::make_shared<Closing>();
        const std::shared_ptr<XlsxBook> book = mBook;
        PrintProgress &progress = mPacer.progress();
        progress.step(QStringLiteral("正在写入文件..."));
        // Abandoned, the book written meanwhile is dropped by whichever side holds it last,
        // which removes its temporary file: nothing is put in place. 取消 pressed as the writing
        // ended is 取消 too: the file is not in place yet.
        const bool written =
            progress.runBeside([book, closing] { closing->ok = book->writeOut(&closing->error); })
            && !progress.wasCanceled();
        mPacer.close();
        if (!written)
            return false;
        if (!closing->ok || !book->commit(&closing->error)) {
            reportFailure(closing->error, mWindow);
            return false;
        }
        return true;
    }

private:
    // An export shorter than this shows no progress.
    static constexpr int kQuietMs = 300;

    QWidget *mWindow;
    QString mFileName;
    QString mSheetName;
    XlsxBook::Rows mRows;
    std::shared_ptr<XlsxBook> mBook;
    PrintPacer mPacer;
};

bool exportDataGrid(QTableView *grid, const QString &fileName, bool asText)
{
    if (!grid || !grid->model() || fileName.trimmed().isEmpty())
        return false;
    QAbstractItemModel *model = grid->model();
    QHeaderView *header = grid->horizontalHeader();

    // The grid's columns as the user sees them.
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }

    // Rows go out in order, so a year of rows is not held a second time in the workbook.
    PacedExport paced(grid->window(), XlsxBook::xlsxFileName(fileName), QStringLiteral("Sheet1"),
                      XlsxBook::Rows::InOrder);
    if (!paced.ready())
        return false;
    // A grid that reads its rows as shown exports all of them, not only those scrolled to.
    if (!paced.fetch(*model))
        return false;
    XlsxBook &book = paced.book();
    // As text: the range A1:AD100 carries the text format, the cells beyond it keep the default.
    const auto formatAt = [asText](int row, int col) {
        XlsxBook::Format f;
        f.text = asText && row < 100 && col < 30;
        return f;
    };
    // The cells of A1:AD100 right of a row's own are empty but formatted as text as well.
    const auto padRow = [&](int row, int firstCol) {
        if (asText && row < 100)
            for (int col = firstCol; col < 30; ++col)
                book.writeBlank(row, col, formatAt(row, col));
    };
    QList<int> widths(columns.size(), 0);
    const int titleRow = 2; // sheet row 3; rows 1 and 2 stay empty
    for (int row = 0; row < titleRow; ++row)
        padRow(row, 0);
    for (int i = 0; i < columns.size(); ++i) {
        const QString title = model->headerData(columns.at(i), Qt::Horizontal).toString();
        book.writeString(titleRow, i, title, formatAt(titleRow, i));
        widths[i] = displayWidth(title);
    }
    padRow(titleRow, int(columns.size()));
    const QList<QMetaType> types = fieldTypes(model, columns);
    ShownRows shown(model);
    const int rows = shown.rowCount();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        const int sheetRow = titleRow + 1 + r;
        values.clear();
        shown.read(r, columns, &values);
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant &v = values.at(i);
            const XlsxBook::Format f = formatAt(sheetRow, i);
            if (v.isNull()) {
                if (f.text)
                    book.writeBlank(sheetRow, i, f);
                continue;
            }
            QString text;
            bool written = false;
            if (NumberText::isNumber(types.at(i).isValid() ? types.at(i) : v.metaType())) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) {
                    book.writeNumber(sheetRow, i, d, f);
                    text = Money::numberText(d);
                    written = true;
                }
            }
            if (!written) {
                if (v.metaType().id() == QMetaType::QDate)
                    text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                else if (v.metaType().id() == QMetaType::QDateTime)
                    text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                else
                    text = v.toString();
                book.writeString(sheetRow, i, text, f);
            }
            widths[i] = qMax(widths[i], displayWidth(text));
        }
        padRow(sheetRow, int(columns.size()));
        if (!paced.rowDone(r + 1, rows))
            return false;
    }
    for (int row = titleRow + 1 + rows; row < 100; ++row)
        padRow(row, 0);
    for (int i = 0; i < columns.size(); ++i)
        book.setColumns(i, i, qBound(2, widths.at(i) + 2, 100));

    // The data set is left on its last row.
    if (rows > 0 && !columns.isEmpty())
        grid->setCurrentIndex(model->index(rows - 1, columns.first()));

    if (!paced.finish())
        return false;
    PromptService::instance().message(grid->window(), QStringLiteral("数据成功导出"), QStringLiteral("Hello"),
                                      PromptService::Icon::None, PromptService::Buttons::Ok);
    return true;
}

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { restore(); }
    void restore()
    {
        if (mOn)
            QApplication::restoreOverrideCursor();
        mOn = false;
    }

private:
    bool mOn = true;
};

} // namespace

QString AskExportFileName(QWidget *parent)
{
    return PromptService::instance().saveFileName(parent, QString(), QString(), QString());
}

bool ExportGridToExcel(QTableView *grid, const QString &fileName, const QString &)
{
    return exportDataGrid(grid, fileName, false);
}

bool ExportGridToExcelAsText(QTableView *grid, const QString &fileName, const QString &)
{
    return exportDataGrid(grid, fileName, true);
}

namespace {

// The string-grid export over a cell reader: row 0 the titles, then every line.
bool exportStringCells(QWidget *grid, int rows, int cols, const std::function<QString(int, int)> &cellText,
                       QProgressBar *progress, QWidget *parent)
{
    if (!parent)
        parent = grid->window();
    const QString fileName = PromptService::instance().saveFileName(
        parent, QStringLiteral("请输入导出的EXCEL文件名"), QString(), QStringLiteral("EXCEL 文件 (*.xlsx)"));
    if (fileName.trimmed().isEmpty())
        return false;

    BusyCursor busy;
    PacedExport paced(parent, XlsxBook::xlsxFileName(fileName), QStringLiteral("导出数据"), XlsxBook::Rows::InOrder);
    if (!paced.ready())
        return false;
    XlsxBook &book = paced.book();
    XlsxBook::Format sheetFont;
    sheetFont.fontName = QStringLiteral("宋体");
    sheetFont.fontSize = 12;
    sheetFont.verticalCenter = true;
    book.setColumns(0, 16383, -1, sheetFont);
    XlsxBook::Format cellFont = sheetFont;
    cellFont.fontSize = 9;

    // The title row (the grid's header) first, then every line.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QString text = cellText(r, c);
            if (text.isEmpty())
                book.writeBlank(r, c, cellFont);
            else
                book.writeString(r, c, text, cellFont);
        }
        if (progress)
            progress->setValue(qRound(100.0 * (r + 1) / rows));
        if (!paced.rowDone(r + 1, rows)) {
            if (progress)
                progress->setValue(0);
            return false;
        }
    }

    const bool ok = paced.finish();
    busy.restore();
    if (!ok) {
        if (progress)
            progress->setValue(0);
        return false;
    }
    Prompt::warning(QStringLiteral("导出完毕!"), QStringLiteral("提示"), parent);
    if (progress)
        progress->setValue(0);
    return true;
}

} // namespace

bool ExportStringGridToExcel(QTableWidget *grid, QProgressBar *progress, QWidget *parent)
{
    if (!grid)
        return false;
    return exportStringCells(grid, grid->rowCount() + 1, grid->columnCount(), [grid](int r, int c) {
        const QTableWidgetItem *item = r == 0 ? grid->horizontalHeaderItem(c) : grid->item(r - 1, c);
        return item ? item->text() : QString();
    }, progress, parent);
}

bool ExportStringGridToExcel(QTableView *grid, QProgressBar *progress, QWidget *parent)
{
    if (!grid || !grid->model())
        return false;
    QAbstractItemModel *m = grid->model();
    fetchAllRows(*m);
    QList<int> shown;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            shown << c;
    return exportStringCells(grid, m->rowCount() + 1, int(shown.size()), [m, shown](int r, int c) {
        return r == 0 ? m->headerData(shown[c], Qt::Horizontal).toString()
                      : m->index(r - 1, shown[c]).data().toString();
    }, progress, parent);
}
