#pragma once

#include <QString>

class QWidget;

// Prints a stored reservation through the print module (report key "lsyd"), shown modally
// over `owner`. A failed read is reported and nothing is shown.
void PrintReservationSlip(const QString &number, QWidget *owner);
