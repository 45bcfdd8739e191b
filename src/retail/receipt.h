#pragma once

#include <QString>

class QWidget;

// Prints the receipt of a saved ticket through the print module (report key "Retail"),
// shown modally over `owner`.
void PrintRetailReceipt(QWidget *owner, const QString &proofNo);
