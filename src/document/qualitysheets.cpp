/*
 * Defines the three quality sheet kinds and the stock-row selections that fill them. describe
 * gives each kind its common settings from a Sheet, stockColumns gives the shared columns 0 to 11,
 * and each make function appends its own. The selections compose kStockColumns with stockFrom,
 * whose location and drug-type placeholders come first. readStock turns the rows into StockLine
 * values, which the fill functions write into the grid through fillStockColumns. The maintenance
 * pick and count share maintenanceWhere, so both bind the same values in the same order.
 */
#include "document/qualitysheets.h"

#include "document/documentlines.h"
#include "platform/core/dialect.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"
#include "refdata/core/goodstext.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace QualitySheets {

namespace {

// The goods type every selection binds to g.splx, so only drugs are listed.
const QString kDrug = QStringLiteral("药品");

LineColumn col(const char *title, int width, CellType type, const char *field, const char *goodsField = "",
               bool readOnly = true)
{
    // Every column takes any key, and a column is read-only unless the caller passes false.
    return lineColumn(title, width, type, KeyRule::Any, readOnly, field, goodsField);
}

// Columns 0 to 11, alike in the three kinds.
QList<LineColumn> stockColumns(int expiryWidth, const char *expiryTitle, bool idEditable)
{
    return {
        col("", 30, CellType::Integer, ""),
        col("编号", 40, CellType::Integer, "F_spid", "", !idEditable),
        col("商品名称", 120, CellType::Text, "", "F_goodsname"),
        col("规格", 100, CellType::Text, "", "F_goodstyle"),
        col("产地", 60, CellType::Text, "", "F_goodsarea"),
        col("单位", 30, CellType::Text, "", "F_goodsunit"),
        col("入库日期", 80, CellType::Text, "F_jrdate"),
        col("生产批号", 70, CellType::Text, "f_goodsproofno"),
        col(expiryTitle, expiryWidth, CellType::Text, "f_enddate"),
        col("数量", 50, CellType::Number, "F_qty"),
        col("单价", 70, CellType::Money, "F_price"),
        col("金额", 75, CellType::Money, "F_money"),
    };
}

// What the three sheets share: no audit, no buyer or supplier, the location's stock columns,
// a line kept when it has a goods id and a price.
struct Sheet {
    // Fields go in the order the aggregate initializers in the make functions list them; an empty
    // totalColumn text gives an empty total column.
    const char *name, *heading, *rightsCode, *headTable, *lineTable, *numberKey, *reportKey, *saveQuestion;
    const char *totalColumn;
};

DocumentKind describe(const Sheet &s, const QStringList &extraHeadColumns)
{
    DocumentKind k;
    k.name = QString::fromUtf8(s.name);
    k.heading = QString::fromUtf8(s.heading);
    k.rightsCode = QString::fromLatin1(s.rightsCode);
    k.headTable = QString::fromLatin1(s.headTable);
    k.lineTable = QString::fromLatin1(s.lineTable);
    k.numberKey = QString::fromLatin1(s.numberKey);
    k.reportKey = QString::fromLatin1(s.reportKey);
    k.saveQuestion = QString::fromUtf8(s.saveQuestion);
    k.totalColumn = QString::fromLatin1(s.totalColumn);
    k.extraHeadColumns = extraHeadColumns;
    k.hasAudit = false;
    k.headerEdits = false;
    k.staffColumn.clear();
    k.partnerColumn.clear();
    k.initialRows = 17;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.requiredColumns = {GoodsId, Price};
    k.savedText = QStringLiteral("保存成功.");
    k.printQuestion = QStringLiteral("要打印吗?");
    k.printModal = true;
    k.printWhenShown = true;
    return k;
}

// The stamp only moves forward: an older sheet saved later never makes a row look less
// recently maintained than it was.
DbResult stampMaintained(const QSqlDatabase &db, const DocumentHead &head, const QList<DocumentLine> &lines)
{
    QSqlQuery q(db);
    // Prepared once and bound per line. head.date goes in both as the new stamp and as the bound
    // the old stamp must be below, so a sheet dated on or before the stored stamp changes nothing.
    q.prepare(QStringLiteral("UPDATE singprof SET f_yhdate = ? WHERE F_id = ? AND (f_yhdate IS NULL OR f_yhdate < ?)"));
    for (const DocumentLine &line : lines) {
        bool ok = false;
        const qlonglong id = line.cells.value(StockId).trimmed().toLongLong(&ok);
        if (!ok)
            continue; // a line typed by hand names no stock row
        q.addBindValue(head.date);
        q.addBindValue(id);
        q.addBindValue(head.date);
        // A failing update stops the loop and returns the error; earlier lines' updates are not
        // undone here.
        if (!q.exec())
            return DbResult::failure(q.lastError());
    }
    return DbResult::success();
}

// LIKE patterns take the user's text literally.
QString likeLiteral(const QString &text)
{
    QString s = text;
    // Backslashes are doubled first; escaping them after % and _ would double the escapes those
    // add. For example, A_1% becomes A\_1\%.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return s;
}

// Expiries compared as text: besides those up to the cutoff, rows whose expiry may not be a
// real date come back (no yyyy-MM-dd shape, a month outside 01-12, a day past 28), and the
// caller keeps those that are no date.
const QString kExpiryDue = QStringLiteral(
    "(s.F_enddate IS NULL OR s.F_enddate <= ? OR s.F_enddate NOT LIKE '____-__-__' "
    "OR substr(s.F_enddate, 6, 2) NOT BETWEEN '01' AND '12' OR substr(s.F_enddate, 9, 2) NOT BETWEEN '01' AND '28')");

bool isDate(const QString &text)
{
    // Only an exact yyyy-MM-dd calendar date counts, after trimming; text with the right shape but
    // an impossible day is no date.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid();
}

QString cutoff(const QString &sheetDate, int days)
{
    // An unreadable sheet date falls back to today; the cutoff comes back as yyyy-MM-dd text, so
    // it compares as text with stored expiries.
    QDate d = QDate::fromString(sheetDate, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::currentDate();
    return d.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// Drug stock rows with stock at a location; a supplier counts as non-drug only when its row
// says so, so a drug whose supplier row is missing is still listed. The location's stock rows
// are read first (by its index), their goods after.
QString stockFrom(const QSqlDatabase &db)
{
    // Binds, in order, the location and then the goods type; callers append their own conditions
    // and values after these two.
    return QStringLiteral(" FROM singprof s ") + Dialect(db).joinInOrder()
        + QStringLiteral(" goods g ON g.F_spid = s.F_spid LEFT JOIN client c ON c.F_ksid = s.F_ksid"
                         " WHERE s.F_qty > 0 AND s.F_storeloc = ? AND g.splx = ? AND COALESCE(c.f_flag, 0) <> 1");
}

// The column order is what readStock reads by index: 0 stock id, 1 goods id, 2 to 5 goods text, 6
// receipt date, 7 batch, 8 expiry, 9 quantity, 10 price, 11 supplier.
const QString kStockColumns = QStringLiteral(
    "SELECT s.F_id, s.F_spid, g.F_goodsname, g.f_goodstyle, g.F_goodsarea, g.F_goodsunit, s.F_jrdate, "
    "s.F_goodsproofno, s.F_enddate, s.F_qty, s.F_price, s.F_ksid");

DbResult readStock(QSqlQuery &q, QList<StockLine> *out, const std::function<bool(const StockLine &)> &keep = {})
{
    // On a failed exec nothing is appended; without a keep function every row is appended.
    if (!q.exec())
        return DbResult::failure(q.lastError());
    while (q.next()) {
        StockLine s;
        s.stockId = q.value(0).toLongLong();
        s.goodsId = q.value(1).toString();
        readGoodsText(q, 2, &s.name, &s.style, &s.area, &s.unit);
        s.receiptDate = q.value(6).toString();
        s.batch = q.value(7).toString();
        s.expiry = q.value(8).toString();
        s.qty = q.value(9).toDouble();
        s.price = q.value(10).toDouble();
        // A NULL supplier stays a null QVariant, so the fill functions can leave the cell empty.
        s.supplier = q.value(11).isNull() ? QVariant() : QVariant(q.value(11).toLongLong());
        if (!keep || keep(s))
            out->append(s);
    }
    return DbResult::success();
}

// The shared condition of the maintenance count and pick list, with its values in order.
QString maintenanceWhere(const MaintenanceFilter &f, QVariantList *values, const QSqlDatabase &db)
{
    QString w = stockFrom(db);
    *values = {f.location.trimmed(), kDrug};
    if (f.keyVarieties) {
        // Key-varieties mode lists rows flagged in goods or with an expiry up to the cutoff,
        // whenever they were last maintained.
        w += QStringLiteral(" AND (g.f_storekeepflag = 1 OR s.F_enddate <= ?)");
        *values << cutoff(f.sheetDate, f.days);
    } else {
        // A NULL stamp is replaced by the COALESCE default, so a never-maintained row is due for
        // any since date after it.
        w += QStringLiteral(" AND COALESCE(s.f_yhdate, '1900-01-01') < ?");
        *values << f.since;
    }
    const QString shelf = f.shelf.trimmed();
    if (!shelf.isEmpty()) {
        // The shelf matches as a literal prefix: shelf A1 binds the pattern A1% after escaping, so
        // A1 and A12 both match.
        w += QStringLiteral(" AND s.F_hjh ") + Dialect(db).likeCi() + QStringLiteral(" ? ESCAPE '\\'");
        *values << likeLiteral(shelf) + QLatin1Char('%');
    }
    const QString t = f.search.trimmed();
    if (!t.isEmpty()) {
        // Search text matches inside the short code or equals the goods id as text; it is bound
        // twice, once escaped inside % signs and once as typed.
        w += QStringLiteral(" AND (g.F_simplename LIKE ? ESCAPE '\\' OR CAST(s.F_spid AS TEXT) = ?)");
        *values << QLatin1Char('%') + likeLiteral(t) + QLatin1Char('%') << t;
    }
    return w;
}

DocumentKind makeNearExpiry()
{
    DocumentKind k = describe({"效期月报", "效期月报表", "D01", "xqybs", "xqybm", "xqproof", "StoreYB",
                               "确认要保存效期月报表吗?", "F_money"},
                              {QStringLiteral("F_days"), QStringLiteral("F_storeloc")});
    k.columns = stockColumns(80, "有效期至", false);
    // Columns 12 and 13 must match DaysLeft and SupplierOfReport in the Column enum.
    k.columns << col("距失效天数", 70, CellType::Integer, "F_days") << col("供应商id", 60, CellType::Integer, "F_ksid");
    k.wrapColumn = SupplierOfReport;
    return k;
}

DocumentKind makeMaintenance()
{
    DocumentKind k = describe({"药品养护", "药品养护单", "D02", "yhds", "yhdm", "ypyhproof", "ypyh", "确认要保存养护单吗?", ""},
                              {QStringLiteral("F_storeloc"), QStringLiteral("F_scyhdate"), QStringLiteral("F_hjh")});
    k.columns = stockColumns(85, "效期至", true);
    k.columns[GoodsId].entry = true;
    // Appended in enum order: QualityState 12, Advice 13, Supplier 14 and the zero-width StockId
    // 15, which fillMaintenanceLine fills and stampMaintained reads.
    k.columns << col("质量状况", 60, CellType::Text, "F_zlzk") << col("处理意见", 80, CellType::Text, "F_clyj", "", false)
              << col("供应商id", 60, CellType::Integer, "F_ksid") << col("", 0, CellType::Integer, "");
    k.columns[StockId].hidden = true;
    // The receipt date and the supplier id may be typed over; Enter in the price goes on to
    // the amount.
    k.columns[ReceiptDate].readOnly = false;
    k.columns[Supplier].readOnly = false;
    k.wrapColumn = Advice;
    k.alsoWrapColumn = Qty;
    k.afterPriceColumn = Amount;
    // Saving stamps each stock row named by a line as maintained on the sheet date.
    k.hooks.saved = stampMaintained;
    return k;
}

DocumentKind makeDisplayCheck()
{
    DocumentKind k = describe({"药品质量检查", "门店陈列药品质量检查", "", "mdclyps", "mdclypm", "clyp", "clyp",
                               "确认要保存药品质量检查表吗?", "F_money"},
                              {QStringLiteral("F_storeloc")});
    k.columns = stockColumns(80, "有效期至", false);
    // Columns 12 to 15 must match Appearance, Problem, Handling and Outcome; only the appearance
    // column stays read-only.
    k.columns << col("外观包装", 60, CellType::Text, "F_wg") << col("质量问题", 80, CellType::Text, "f_zlwt", "", false)
              << col("处理方法", 80, CellType::Text, "F_clff", "", false)
              << col("处理结果", 80, CellType::Text, "f_cljg", "", false);
    k.columns[ReceiptDate].readOnly = false;
    k.wrapColumn = Problem;
    k.alsoWrapColumn = Qty;
    return k;
}

void fillStockColumns(DocumentLines &lines, int row, const StockLine &s)
{
    // Every cell but the index column is cleared first, so a reused row keeps no extra-column text
    // or hidden stock id from before.
    for (int c = 1; c < lines.kind().columnCount(); ++c)
        lines.setText(row, c, QString());
    lines.setText(row, GoodsId, s.goodsId);
    lines.setText(row, Name, s.name);
    lines.setText(row, Style, s.style);
    lines.setText(row, Area, s.area);
    lines.setText(row, Unit, s.unit);
    lines.setText(row, ReceiptDate, s.receiptDate);
    lines.setText(row, Batch, s.batch);
    lines.setText(row, Expiry, s.expiry);
    lines.setText(row, Qty, DocumentLines::numberText(s.qty));
    lines.setText(row, Price, NumberText::formatted(s.price, QStringLiteral("0.00")));
    // The amount of the price the line shows and stores, as the grid works it out once typed.
    lines.setText(row, Amount, Money::text(Money::lineFen(s.qty, Money::atFen(s.price))));
}

} // namespace

const DocumentKind &nearExpiryKind()
{
    return onceMade<makeNearExpiry>();
}

const DocumentKind &maintenanceKind()
{
    return onceMade<makeMaintenance>();
}

const DocumentKind &displayCheckKind()
{
    return onceMade<makeDisplayCheck>();
}

QString daysToExpiry(const QString &expiry, const QString &today)
{
    // Both texts are trimmed and must be yyyy-MM-dd dates; an expiry 10 days after today gives
    // "10", one 3 days before gives "-3".
    const QDate e = QDate::fromString(expiry.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QDate t = QDate::fromString(today.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!e.isValid() || !t.isValid())
        return QString();
    return QString::number(t.daysTo(e));
}

DbResult nearExpiry(const QString &location, const QString &sheetDate, int days, QList<StockLine> *out,
                    QSqlDatabase db)
{
    out->clear();
    const QString last = cutoff(sheetDate, days);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(kStockColumns + stockFrom(db) + QStringLiteral(" AND ") + kExpiryDue
              + QStringLiteral(" ORDER BY s.F_enddate, s.F_id"));
    q.addBindValue(location.trimmed());
    q.addBindValue(kDrug);
    // The cutoff fills the one placeholder in kExpiryDue. The SQL also returns rows with odd
    // expiry texts, and the keep function drops any that are real dates after the cutoff, such as
    // those with a day from 29 to 31.
    q.addBindValue(last);
    return readStock(q, out, [&](const StockLine &s) { return s.expiry.trimmed() <= last || !isDate(s.expiry); });
}

PickQuery maintenancePick(const MaintenanceFilter &filter, QSqlDatabase db)
{
    PickQuery p;
    p.text = QStringLiteral(
                 "SELECT CAST(s.F_spid AS TEXT) AS 编号, g.F_goodsname AS 名称, g.f_goodstyle AS 规格, "
                 "g.F_goodsarea AS 产地, g.F_goodsunit AS 单位, s.F_qty AS 数量, s.F_jrdate AS 入库日期, "
                 "s.F_price AS 进价, s.F_hjh AS 货架, s.F_goodsproofno AS 批号, s.F_enddate AS 效期, "
                 "s.F_id AS 库存编号, s.F_ksid AS 供应商id")
        + maintenanceWhere(filter, &p.values, db) + QStringLiteral(" ORDER BY s.F_id");
    return p;
}

// Counts with the same condition and values as maintenancePick; count is zeroed first, so a failed
// query leaves it at 0.
DbResult maintenanceCount(const MaintenanceFilter &filter, int *count, QSqlDatabase db)
{
    *count = 0;
    QVariantList values;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*)") + maintenanceWhere(filter, &values, db));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return DbResult::failure(q.lastError());
    *count = q.value(0).toInt();
    return DbResult::success();
}

DbResult displayCheck(const QString &location, const QString &shelf, QList<StockLine> *out, QSqlDatabase db)
{
    out->clear();
    const QString h = shelf.trimmed();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With a shelf text, it is bound twice and matched exactly against the stock-row shelf and the
    // goods' f_wpack; without one, every drug row of the location is listed.
    q.prepare(kStockColumns + stockFrom(db)
              + (h.isEmpty() ? QString() : QStringLiteral(" AND (s.F_hjh = ? OR g.f_wpack = ?)"))
              + QStringLiteral(" ORDER BY s.F_id"));
    q.addBindValue(location.trimmed());
    q.addBindValue(kDrug);
    if (!h.isEmpty()) {
        q.addBindValue(h);
        q.addBindValue(h);
    }
    return readStock(q, out);
}

void fillNearExpiryLine(DocumentLines &lines, int row, const StockLine &s, const QString &today)
{
    fillStockColumns(lines, row, s);
    lines.setText(row, DaysLeft, daysToExpiry(s.expiry, today));
    lines.setText(row, SupplierOfReport, s.supplier.isNull() ? QString() : s.supplier.toString());
}

void fillDisplayCheckLine(DocumentLines &lines, int row, const StockLine &s)
{
    fillStockColumns(lines, row, s);
    // New lines start with fixed default texts in the four check columns.
    lines.setText(row, Appearance, QStringLiteral("合格"));
    lines.setText(row, Problem, QStringLiteral("无"));
    lines.setText(row, Handling, QStringLiteral("无"));
    lines.setText(row, Outcome, QStringLiteral("继续销售"));
}

void fillMaintenanceLine(DocumentLines &lines, int row, const QVariantMap &pick)
{
    StockLine s;
    s.goodsId = pick.value(QStringLiteral("编号")).toString().trimmed();
    s.name = pick.value(QStringLiteral("名称")).toString();
    s.style = pick.value(QStringLiteral("规格")).toString();
    s.area = pick.value(QStringLiteral("产地")).toString();
    s.unit = pick.value(QStringLiteral("单位")).toString();
    s.receiptDate = pick.value(QStringLiteral("入库日期")).toString();
    s.batch = pick.value(QStringLiteral("批号")).toString();
    s.expiry = pick.value(QStringLiteral("效期")).toString();
    s.qty = pick.value(QStringLiteral("数量")).toDouble();
    s.price = pick.value(QStringLiteral("进价")).toDouble();
    // A new stock row replaces the whole line, its hidden id included.
    fillStockColumns(lines, row, s);
    // The pick list shows the stock row's own price; the amount is written as the shortest text.
    lines.setText(row, Price, DocumentLines::numberText(s.price));
    lines.setText(row, Amount, DocumentLines::fenText(Money::lineFen(s.qty, Money::atFen(s.price))));
    lines.setText(row, QualityState, QStringLiteral("未见异常"));
    lines.setText(row, Advice, QStringLiteral("继续销售"));
    const QVariant supplier = pick.value(QStringLiteral("供应商id"));
    lines.setText(row, Supplier, supplier.isNull() ? QString() : QString::number(supplier.toLongLong()));
    // The stock id is written last because fillStockColumns cleared the hidden column;
    // stampMaintained later reads it.
    lines.setText(row, StockId, QString::number(pick.value(QStringLiteral("库存编号")).toLongLong()));
}

} // namespace QualitySheets
