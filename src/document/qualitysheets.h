#pragma once

#include "app/core/pickquery.h"
#include "document/documentkind.h"
#include "platform/core/dbresult.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class DocumentLines;

// The quality records inspectors ask for: the near-expiry report ("效期月报"), the drug
// maintenance sheet ("药品养护") and the display-drug check ("药品质量检查"). Each is a document
// kind without audit or stock effect; this unit holds the kinds and the stock-row selections
// that fill their grids. Every value the user typed is bound; shelf texts match literally.
namespace QualitySheets {

// Grid columns shared by the three kinds (the first eleven agree).
enum Column {
    Index, GoodsId, Name, Style, Area, Unit, ReceiptDate, Batch, Expiry, Qty, Price, Amount,
    // near-expiry report
    DaysLeft = 12, SupplierOfReport = 13,
    // maintenance
    QualityState = 12, Advice = 13, Supplier = 14, StockId = 15,
    // display check
    Appearance = 12, Problem = 13, Handling = 14, Outcome = 15,
};

const DocumentKind &nearExpiryKind();
const DocumentKind &maintenanceKind();
const DocumentKind &displayCheckKind();

// One drug stock row as a selection lists it.
struct StockLine {
    qint64 stockId = 0;
    QString goodsId;
    QString name, style, area, unit;
    QString receiptDate, batch, expiry;
    double qty = 0;
    double price = 0;
    QVariant supplier; // null when the stock row names none
};

// Drug stock rows of `location` with stock whose expiry lies at most `days` days after
// `sheetDate` (expired ones included), earliest expiry first. A row whose expiry is no date
// is listed too: it cannot be shown to be safe.
DbResult nearExpiry(const QString &location, const QString &sheetDate, int days, QList<StockLine> *out,
                    QSqlDatabase db = QSqlDatabase::database());
// Whole days from `today` to `expiry` (negative when past); empty when either is no date.
QString daysToExpiry(const QString &expiry, const QString &today);

// What the maintenance lookup selects.
struct MaintenanceFilter {
    QString location;
    QString shelf;        // stock-row shelf prefix; empty: every shelf
    QString since;        // due by date: not maintained since this date (yyyy-MM-dd)
    QString sheetDate;    // yyyy-MM-dd
    bool keyVarieties = false; // instead: key varieties and rows expiring within `days`
    int days = 180;
    QString search;       // short code contains it, or goods id equals it; empty: all
};
// The rows due, as the pick list of mode "spyh" lists them (columns 编号 名称 规格 产地 单位
// 数量 入库日期 进价 货架 批号 效期 库存编号 供应商id), and how many there are: both from one
// condition, so a count never promises rows the list does not show.
PickQuery maintenancePick(const MaintenanceFilter &filter, QSqlDatabase db = QSqlDatabase::database());
DbResult maintenanceCount(const MaintenanceFilter &filter, int *count, QSqlDatabase db = QSqlDatabase::database());

// Drug stock rows of `location` with stock; with a shelf, those whose stock-row shelf or
// goods shelf code equals it.
DbResult displayCheck(const QString &location, const QString &shelf, QList<StockLine> *out,
                      QSqlDatabase db = QSqlDatabase::database());

// Writes a selected stock row into grid row `row` of each kind.
void fillNearExpiryLine(DocumentLines &lines, int row, const StockLine &s, const QString &today);
void fillDisplayCheckLine(DocumentLines &lines, int row, const StockLine &s);
// A row of the "spyh" pick list (by its aliases) into a maintenance line.
void fillMaintenanceLine(DocumentLines &lines, int row, const QVariantMap &pick);


} // namespace QualitySheets
