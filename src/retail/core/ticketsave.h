#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class TicketModel;

// One line of a ticket as the save takes it: per dose when the ticket has several doses.
struct TicketDraftLine {
    int index = 0; // the line's row number in the counter's grid (1 = first line)
    qint64 goodsId = 0;
    qint64 stockId = 0;
    double qty = 0;
    double price = 0;
    double amount = 0;
    QString batch, expiry, supplierId, salesperson;
};

// Everything the counter hands to the payment and the save.
struct TicketDraft {
    QString proofNo;     // "LSProof" number shown on the counter
    QString date;        // yyyy-MM-dd
    QString staff;       // salesperson
    QString shift;       // bc.F_name
    QString location;    // the counter's front location
    QString cardNo;      // member, empty for a walk-in sale
    QString totalText;   // the total as the counter shows it
    double perDoseTotal = 0;
    int doses = 1;
    double doctorFee = 0;
    double processingFee = 0;
    double costTotal = 0;
    QString source, patient, phone, doctor, reviewer, prescriptionNo;
    QString operatorName; // the cashier (the session's user)
    QString minusStoresFlag; // as the session read it; see Session::mayStockGoNegative
    QList<TicketDraftLine> lines;

    // The lines of a counter ticket: every line with goods name, goods id and a quantity
    // other than 0. False with a reason when a quantity, price or amount is not a number.
    bool takeLines(const TicketModel &model, QString *error);
};

struct TicketSaveResult {
    bool ok = false;
    QString message;   // why it failed (for the log of the failing window; users see the fixed text)
    QString proofNo;   // the saved ticket
    QString medNo;     // its "Retail" number
    bool insufficientStock = false; // refused: a stock row holds less than its line takes
};

// Saves a paid ticket in one transaction: lines, goods and stock quantities, stock ledger,
// shortage entries, head and member points. Nothing is written when any step fails.
TicketSaveResult SaveTicket(const TicketDraft &draft, const QString &payStyle, double received, double roundingDiff,
                            QSqlDatabase db = QSqlDatabase::database());

// The message a failed save shows.
QString TicketSaveFailedText();
