#pragma once

#include "app/core/pickquery.h"

#include <QList>
#include <QString>

struct ReportData;

// The six good-supply-practice registers: what each lists over a date range, with the grid's
// columns. Every typed filter is a bound value; an id that is not a whole number finds nothing.
namespace GspRecords {

enum class Register {
    Purchases,          // purchase plans (buyjhsps/buyjhspm)
    Acceptances,        // acceptances of domestic drugs, or of non-drugs (proofs/proofm)
    ImportedAcceptances,// acceptances of drugs with a registration number
    Maintenance,        // maintenance sheets (yhds/yhdm)
    Splits,             // the pack side of every split in the stock ledger
    Prescriptions,      // ticket lines of prescription drugs
};

struct Filters {
    QString start;      // yyyy-MM-dd, inclusive
    QString end;        // yyyy-MM-dd, inclusive (the whole day)
    QString goodsId;    // "商品编号"
    QString topCategory;// first two characters of goods.F_goodsno
    QString subCategory;// first four characters
    QString supplierId; // acceptances only
    bool nonDrugs = false; // acceptances only: non-drug goods instead of domestic drugs
};

struct Column {
    QString field;  // the statement's alias (lower case: both engines return it so)
    QString title;
    int width = -1;
    bool centred = false;
};

PickQuery query(Register r, const Filters &f);
QList<Column> columns(Register r);

// The register's report key for the print module.
QString reportKey(Register r);

// The rows for a template with the date range added to each as 起始日期 and 终止日期.
ReportData withDateRange(ReportData data, const QString &start, const QString &end);

} // namespace GspRecords
