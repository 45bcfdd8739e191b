/*
 * Base dialog for reports over one supplier: setUpReport ties the supplier box, the query and
 * export buttons and the grid together, and registers a pick mode that writes both the id and the
 * name. Enter in the supplier box runs the partner search, and only a successful search calls
 * supplierFound. On the first show the window is centred on its parent and both dates are set to
 * today before firstShown runs.
 */
#include "reports/supplierreportwindow.h"

#include "app/daterange.h"
#include "app/excelexport.h"
#include "app/partnerfield.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "reports/stockwindows.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

SupplierReportWindow::SupplierReportWindow(QWidget *parent) : QDialog(parent), mQuery(new DataSet(this)) {}

SupplierReportWindow::~SupplierReportWindow() = default;

void SupplierReportWindow::setUpReport(const Widgets &w)
{
    mW = w;
    mQuery->attach(w.grid);
    EnterFocus::onEnter(w.supplier, [this] { supplierSearch(); });
    connect(w.query, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(w.exportButton, &QPushButton::clicked, this, &SupplierReportWindow::exportGrid);
    // PartnerField::search is handed this same PickSql; a partner chosen from the list puts its
    // name in the name label.
    mSupplierPick = PickModes::addIdAndName(w.pickMode, &PickSql, w.supplier,
                                            [this](const QString &name) { mW.supplierName->setText(name); });
}

void SupplierReportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show resets the placement and the dates, so a reopened window keeps the
    // user's range.
    if (mShown)
        return;
    mShown = true;
    StockWindows::centreOnParentWindow(this);
    mW.from->setDate(QDate::currentDate());
    mW.to->setDate(QDate::currentDate());
    firstShown();
}

void SupplierReportWindow::supplierSearch()
{
    if (PartnerField::search(mW.supplier, [this](const QString &name) { mW.supplierName->setText(name); },
                             Partners::Filter::NotKindOne, Partners::Columns::Short, mW.pickMode, &PickSql, this))
        supplierFound();
}

bool SupplierReportWindow::readRange(QString *from, QString *to)
{
    return readDateRange(mW.from, mW.to, this, from, to);
}

bool SupplierReportWindow::openQuery(const PickQuery &q, DataSet::Fetch fetch)
{
    const bool ok = mQuery->open(q.text, q.values, QSqlDatabase::database(), fetch);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mQuery->lastError()), QStringLiteral("查询失败"), this);
    return ok;
}

void SupplierReportWindow::exportGrid()
{
    const QString file = AskExportFileName(this);
    if (file.isEmpty())
        return;
    // Which export runs is set per report by Widgets::exportAsText; a cancelled file dialog has
    // already returned above with nothing written.
    if (mW.exportAsText)
        ExportGridToExcelAsText(mW.grid, file);
    else
        ExportGridToExcel(mW.grid, file);
}
