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
    qint64 amountFen = 0;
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
    qint64 totalFen = 0;      // per dose x doses + doctor's fee
    qint64 perDoseFen = 0;    // sum of the line amounts
    int doses = 1;
    qint64 doctorFeeFen = 0;
    qint64 processingFeeFen = 0;
    qint64 costFen = 0;       // purchase cost of the goods of one dose (the lines)
    QString source, patient, phone, doctor, reviewer, prescriptionNo;
    QString operatorName; // the cashier (the session's user)
    QString minusStoresFlag; // as the session read it; see Session::mayStockGoNegative
    QList<TicketDraftLine> lines;

    // The lines of a counter ticket: every line with goods name, goods id and a quantity
    // other than 0. False with a reason when such a line lacks a quantity, stock row, price or
    // amount.
    bool takeLines(const TicketModel &model, QString *error);
};

// How the ticket was paid: the style chosen and the amount received, and the difference
// between that amount and the total (kept as the rounding difference), both in fen.
struct TicketPayment {
    QString style;
    qint64 receivedFen = 0;
    qint64 differenceFen = 0;
};

struct TicketSaveResult {
    bool ok = false;
    QString message;   // why it failed (for the log of the failing window; users see the fixed text)
    QString proofNo;   // the saved ticket
    QString medNo;     // its "Retail" number
    bool insufficientStock = false; // refused: a stock row holds less than its line takes
    QString shortText;              // then: the goods and the quantity short, for the cashier
    bool returnRefused = false;     // refused: a negative line without the retail-return right
};

// Saves a paid ticket in one transaction: lines, goods and stock quantities, stock ledger,
// shortage entries, head and member points. Nothing is written when any step fails.
TicketSaveResult SaveTicket(const TicketDraft &draft, const TicketPayment &payment,
                            QSqlDatabase db = QSqlDatabase::database());

// The message a failed save shows.
QString TicketSaveFailedText();
