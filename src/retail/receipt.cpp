#include "retail/receipt.h"

void PrintRetailReceipt(QWidget *, const QString &) {}
