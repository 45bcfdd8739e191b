/*
 * Shows a retail ticket, or any other document number loaded through PurchaseSheet, in the modal
 * Tfmbasdj viewer. show and showDocument load the sheet. showSheet then either reports the failed
 * read or builds the viewer on the stack, fills it with fill and runs it modally, and the viewer
 * is gone once the dialog closes.
 */
#include "reports/retailticketview.h"

#include "app/pbasdj.h"
#include "app/stringgrid.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "reports/core/purchasesheet.h"
#include "reports/core/retailticket.h"

#include <QLabel>
#include <QTableWidget>

namespace RetailTicketView {

void fill(Tfmbasdj *viewer, const RetailTicket &ticket)
{
    viewer->RzLabel1()->setText(ticket.title);
    viewer->RzLabel4()->setText(ticket.proofNo);
    viewer->RzLabel5()->setText(ticket.secondLabel);
    viewer->RzStatusPane1()->setText(ticket.date);
    viewer->RzStatusPane2()->setText(ticket.cardNo);
    viewer->RzStatusPane3()->setText(ticket.operatorName);
    viewer->RzStatusPane4()->setText(ticket.staff);
    viewer->RzStatusPane5()->setText(ticket.payStyle);
    viewer->RzStatusPane6()->setText(ticket.money);

    struct Column {
        const char16_t *title;
        int width;
    };
    // Header titles and pixel widths of the 14 grid columns, in the order of the values in each
    // ticket line.
    static const Column columns[14] = {
        {u"", 30},       {u"编号", 90},    {u"商品名称", 120}, {u"规格", 100}, {u"产地", 80},
        {u"单位", 30},   {u"生产批号", 70}, {u"数量", 60},     {u"单价", 80},  {u"金额", 75},
        {u"库存ID", 50}, {u"有效期", 70},  {u"静货架", 50},    {u"销售员", 50},
    };
    QTableWidget *grid = viewer->RzStringGrid1();
    grid->setColumnCount(14);
    for (int c = 0; c < 14; ++c) {
        // Row 0 holds the titles; ticket lines start at row 1.
        StringGrid::setCell(grid, c, 0, QString::fromUtf16(columns[c].title));
        grid->setColumnWidth(c, columns[c].width);
    }
    const int lines = int(ticket.lines.size());
    // The grid grows only when it has too few data rows: 5 lines in a 3-row grid (2 data rows)
    // give 7 rows, while a larger grid keeps its size.
    if (StringGrid::rowCount(grid) - 1 < lines)
        StringGrid::setRowCount(grid, lines + 2);
    for (int i = 0; i < lines; ++i)
        for (int c = 0; c < 14; ++c)
            StringGrid::setCell(grid, c, i + 1, ticket.lines.at(i).value(c));
}

namespace {

void showSheet(const DbResult &read, const RetailTicket &sheet, const QString &what, QWidget *parent)
{
    // A failed read stops here after its message, so no empty viewer opens.
    if (!reportIfFailed(read, what, parent))
        return;
    Tfmbasdj viewer(parent);
    fill(&viewer, sheet);
    Modal::exec(&viewer);
}

} // namespace

void show(const QString &proofNo, QWidget *parent)
{
    if (proofNo.trimmed().isEmpty())
        return;
    RetailTicket ticket;
    const DbResult read = RetailTicket::load(proofNo, &ticket);
    showSheet(read, ticket, QStringLiteral("读取零售单失败"), parent);
}

void showDocument(const QString &proofNo, QWidget *parent)
{
    if (proofNo.trimmed().isEmpty())
        return;
    // Retail ticket numbers go through RetailTicket::load; every other number is read by
    // PurchaseSheet::load into the same ticket shape.
    if (PurchaseSheet::isRetailTicket(proofNo)) {
        show(proofNo, parent);
        return;
    }
    RetailTicket sheet;
    const DbResult read = PurchaseSheet::load(proofNo, &sheet);
    showSheet(read, sheet, QStringLiteral("读取单据失败"), parent);
}

} // namespace RetailTicketView
