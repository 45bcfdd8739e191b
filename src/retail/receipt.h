#pragma once

#include <QString>

class QWidget;

// Prints the receipt of a saved ticket through the print module (report key "Retail"),
// shown modally over `owner`. A reprint (from the ticket query) carries the reprint mark "补".
enum class ReceiptCopy { Original, Reprint };
void PrintRetailReceipt(QWidget *owner, const QString &proofNo, ReceiptCopy copy = ReceiptCopy::Original);
