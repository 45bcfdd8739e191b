/*
 * Shared base for the retail sales report dialogs: setUpReport ties a summary grid and a lines
 * grid, each backed by its own DataSet, to the query, print and click handlers that subclasses
 * supply. A click on a summary row reads its key column; a blank key can disable printing and
 * never reaches summaryRowClicked. On the first show both pickers are set to today before
 * firstShown runs. Opening the summary clears the lines grid unless the read was cancelled, so the
 * lower grid never shows lines of an older summary.
 */
#include "reports/retailsalesreport.h"

#include "app/dataset.h"
#include "app/daterange.h"
#include "app/excelexport.h"
#include "app/hiddenselectbox.h"
#include "platform/core/money.h"
#include "platform/dbfailure.h"
#include "reports/retailticketview.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>

RetailSalesReport::RetailSalesReport(QWidget *parent)
    : QDialog(parent), mSummary(new DataSet(this)), mLines(new DataSet(this))
{
}

RetailSalesReport::~RetailSalesReport() = default;

void RetailSalesReport::setUpReport(const Widgets &w)
{
    mW = w;
    mSummary->attach(w.summaryGrid);
    mLines->attach(w.linesGrid);
    mSelect = new HiddenSelectBox(w.selectBox, this);
    connect(w.summaryGrid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // A click outside any row arrives with an invalid index and changes nothing.
        if (!index.isValid())
            return;
        const QVariant key = mSummary->value(index.row(), mW.keyField);
        // A key of only spaces counts as blank after trimming.
        const bool keyed = !key.toString().trimmed().isEmpty();
        if (mW.printFollowsRow)
            setPrintEnabled(keyed);
        if (keyed)
            summaryRowClicked(index.row(), key);
    });
    connect(w.linesGrid, &QTableView::doubleClicked, this, [this] { linesDoubleClicked(); });
    connect(w.query, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(w.print, &QPushButton::clicked, this, [this] { printReport(); });
}

void RetailSalesReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, such as reopening a hidden window, keep the dates the user chose.
    if (mShown)
        return;
    mShown = true;
    mW.from->setDate(QDate::currentDate());
    mW.to->setDate(QDate::currentDate());
    firstShown();
}

bool RetailSalesReport::readRange()
{
    return readDateRange(mW.from, mW.to, this, &mFilter.start, &mFilter.end);
}

bool RetailSalesReport::openSummary(const PickQuery &q, DataSet::Fetch fetch)
{
    const bool ok = mSummary->open(q.text, q.values, QSqlDatabase::database(), fetch);
    // After 取消 the window shows what it showed before, the clicked row's lines too.
    if (!mSummary->wasCancelled())
        mLines->close();
    // The failure is reported with the summary's last error; a success shows nothing.
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mSummary->lastError()),
                   QStringLiteral("查询失败"), this);
    return ok;
}

bool RetailSalesReport::openLines(const PickQuery &q)
{
    const bool ok = mLines->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mLines->lastError()),
                   QStringLiteral("查询失败"), this);
    return ok;
}

void RetailSalesReport::setPrintEnabled(bool on)
{
    mW.print->setEnabled(on);
}

qint64 RetailSalesReport::summaryFen(const QString &field) const
{
    qint64 fen = 0;
    const int column = mSummary->fieldIndex(field);
    // A field the summary lacks yields 0 instead of a lookup on every row.
    if (column < 0)
        return 0;
    for (int r = 0; r < mSummary->rowCount(); ++r)
        fen += Money::toFen(mSummary->value(r, column).toDouble());
    return fen;
}

qint64 RetailSalesReport::summaryTotalFen(const QString &field) const
{
    // Only row 0 is read, because the statement repeats the same total on every row.
    return mSummary->rowCount() > 0 ? mSummary->value(0, field).toLongLong() : 0;
}

void RetailSalesReport::exportGrid(QTableView *grid)
{
    const QString file = AskExportFileName(this);
    if (!file.isEmpty())
        ExportGridToExcel(grid, file);
}

std::optional<ReportData> RetailSalesReport::summaryReportData()
{
    return mSummary->printRows(this);
}

void RetailSalesReport::linesDoubleClicked()
{
    // A double-click needs an open, non-empty lines set and a current cell; the ticket number is
    // read from F_proofno in that row.
    if (!mLines->isOpen() || mLines->rowCount() == 0)
        return;
    const QModelIndex current = mW.linesGrid->currentIndex();
    if (!current.isValid())
        return;
    RetailTicketView::show(mLines->value(current.row(), QStringLiteral("F_proofno")).toString(), this);
}
