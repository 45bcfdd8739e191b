#pragma once

#include "platform/core/dbresult.h"

#include <QList>
#include <QStringList>

// What the retail counter and its payment dialog read and write besides goods, members and the
// ticket save: the lists its boxes offer, the salesperson and doctor lookups, the till's
// parameter row and the payment styles. Widget-free; every typed value is bound.
namespace CounterStore {

// The lists of the counter's header boxes, each trimmed, in the order the database returns them.
struct Lists {
    QStringList shifts;              // bc
    QStringList prescriptionSources; // cfly
    QStringList doctors;             // ys
    QStringList reviewers;           // persons of the staff that are not disabled
};
DbResult readLists(Lists *out);

// The counter's front locations in name order, trimmed: the enabled ones, else all of them.
// When there is just one front location and it is not the default, it becomes the default
// location the counter sells from first (a failure there still hands back the names).
DbResult frontLocations(QStringList *names);

// The till's parameter row, created with its first values when the table is empty.
DbResult ensureTillParameters();

// Names of the persons (not departments, whose numbers have two characters) whose staff
// number or short code contains the typed text.
DbResult salespeople(const QString &typed, QStringList *names);

// Adds a prescription source as typed.
DbResult addPrescriptionSource(const QString &source);

// The doctor's fees in fen, one per doctor of that name (none when the name is not listed).
DbResult doctorFees(const QString &doctor, QList<qint64> *feesFen);

// The payment styles, trimmed.
DbResult payStyles(QStringList *styles);

} // namespace CounterStore
