#pragma once

#include <QString>

class QWidget;
class Tfmbasdj;
struct RetailTicket;

// The counter ticket in the document viewer, as the report windows open it from a line of
// their lists.
namespace RetailTicketView {

// Fills the viewer with the ticket: "零售单", its number, the head panes and 14 columns.
void fill(Tfmbasdj *viewer, const RetailTicket &ticket);

// Reads ticket `proofNo` and shows it modally; a failed read is reported. Nothing happens for
// an empty number.
void show(const QString &proofNo, QWidget *parent);

// A ticket (number starting "LS" in any letter case) as above, any other number as a purchase
// document (PurchaseSheet) in the same viewer.
void showDocument(const QString &proofNo, QWidget *parent);

} // namespace RetailTicketView
