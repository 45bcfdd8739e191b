#pragma once

#include "platform/core/dbresult.h"

#include <QString>

class QSqlQuery;

// What a document number fragment stands for: no document, one (its number), or several
// (count 2). The 定位 box of the query windows reads it.
struct LocatedNumber {
    int count = 0;
    QString number;
    DbResult status;
};

// Runs a prepared, bound SELECT of numbers (LIMIT 2 is enough) and reads the answer.
LocatedNumber readLocatedNumber(QSqlQuery &query);
