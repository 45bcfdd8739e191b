/*
 * Builds, for each of the six registers, a parameterised SQL statement over a document head, its
 * lines, the goods and the supplier, together with the grid columns and print key that go with it.
 * Each register's function writes its SELECT and FROM and then hands the statement to a Builder.
 * The Builder appends the date range first and then AND clauses in a fixed order, pushing each ?
 * value as its clause is written. query, columns and reportKey pick by register, and withDateRange
 * adds the range to rows fetched for printing.
 */
#include "reports/core/gsprecords.h"

#include "platform/core/reportdata.h"

#include <QDate>

namespace GspRecords {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Documents may carry a time after the date: the end day counts up to the next day's start.
QString dayAfter(const QString &day)
{
    const QDate d = QDate::fromString(day.trimmed().left(10), kDateFormat);
    return d.isValid() ? d.addDays(1).toString(kDateFormat) : day;
}

// Holds the PickQuery by reference, so it must not outlive it. Each call appends SQL text and
// pushes the value of each ? at once, so the text and the bound values stay in the same order.
// dateRange writes the WHERE, so it must be the first call; every other call starts with AND.
class Builder
{
public:
    explicit Builder(PickQuery &q) : mQ(q) {}

    void dateRange(const QString &column, const Filters &f)
    {
        // The start is compared inclusively. The end is turned into the next day and compared with
        // <, so a row of the end day stamped with any time still falls inside the range.
        mQ.text += QStringLiteral(" WHERE %1 >= ? AND %1 < ?").arg(column);
        mQ.values << f.start.trimmed() << dayAfter(f.end);
    }

    // An id box: its whole number, or no rows at all for anything else typed.
    void id(const QString &column, const QString &typed)
    {
        // A blank box adds nothing. " 12 " is bound as the number 12. "12a" adds a clause that is
        // never true, so the statement returns no rows instead of dropping the filter.
        const QString t = typed.trimmed();
        if (t.isEmpty())
            return;
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) {
            mQ.text += QStringLiteral(" AND 1 = 0");
            return;
        }
        mQ.text += QStringLiteral(" AND %1 = ?").arg(column);
        mQ.values << n;
    }

    void categories(const Filters &f)
    {
        // Both prefixes can apply at once; a sub-category code that does not begin with the top
        // code then matches nothing.
        prefix(f.topCategory, 2);
        prefix(f.subCategory, 4);
    }

    void add(const QString &sql) { mQ.text += sql; }

private:
    // Compares the first `length` characters of the goods number with the trimmed code. The length
    // is written into the text and the code is bound.
    void prefix(const QString &typed, int length)
    {
        const QString t = typed.trimmed();
        if (t.isEmpty())
            return;
        mQ.text += QStringLiteral(" AND SUBSTR(g.F_goodsno, 1, %1) = ?").arg(length);
        mQ.values << t;
    }

    PickQuery &mQ;
};

// Leaves out the lines of suppliers whose f_flag is 1. Because the client is left-joined, COALESCE
// keeps lines with no client row or a null flag.
const QString kDrugSupplier = QStringLiteral(" AND COALESCE(c.f_flag, 0) <> 1");

// Lines of purchase plans. The splx test after the left joins also drops lines without a goods
// row, because their splx is null.
PickQuery purchases(const Filters &f)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS f_date, g.F_goodsname AS f_goodsname, g.f_goodstyle AS f_goodstyle, "
        "g.F_goodsunit AS f_goodsunit, m.F_qty AS f_qty, m.F_taxprice AS f_taxprice, m.F_taxmoney AS f_taxmoney, "
        "g.F_produceowner AS f_produceowner, c.F_clientname AS f_clientname, s.F_SPMan AS f_spman "
        "FROM buyjhsps s LEFT JOIN buyjhspm m ON s.F_proofno = m.f_proofno "
        "LEFT JOIN goods g ON m.F_spid = g.F_spid LEFT JOIN client c ON s.f_ksid = c.F_ksid");
    // The builder calls follow the order in which the placeholders appear in the text, which is
    // the order the values are bound in.
    Builder b(q);
    b.dateRange(QStringLiteral("s.F_date"), f);
    b.add(QStringLiteral(" AND g.splx = '药品'") + kDrugSupplier);
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.categories(f);
    b.add(QStringLiteral(" ORDER BY s.F_date, s.F_proofno, m.F_index"));
    return q;
}

// Shared by both acceptance registers, so their joins and supplier source are the same.
const QString kAcceptanceFrom = QStringLiteral(
    " FROM proofs s LEFT JOIN proofm m ON s.F_proofno = m.f_proofno "
    "LEFT JOIN goods g ON m.F_spid = g.F_spid LEFT JOIN client c ON s.f_ksid = c.F_ksid");
// Keeps documents with f_proofflag 1 only. It carries the ORDER BY, so it must be the last text
// appended.
const QString kAcceptanceTail = QStringLiteral(" AND s.f_proofflag = 1 ORDER BY s.F_date, s.F_proofno, m.F_index");

PickQuery acceptances(const Filters &f)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS f_date, g.F_goodsname AS f_goodsname, g.f_goodstyle AS f_goodstyle, "
        "g.F_goodsunit AS f_goodsunit, m.F_qty AS f_qty, m.F_taxprice AS f_taxprice, m.F_taxmoney AS f_taxmoney, "
        "m.f_goodsproofno AS f_goodsproofno, m.f_enddate AS f_enddate, g.F_produceowner AS f_produceowner, "
        "c.F_clientname AS f_clientname, g.f_trademark AS f_trademark, g.f_fileno AS f_fileno, "
        "m.f_clast AS f_clast, m.f_dlast AS f_dlast, s.f_checkman AS f_checkman")
        + kAcceptanceFrom;
    Builder b(q);
    b.dateRange(QStringLiteral("s.F_date"), f);
    // nonDrugs switches to the non-drug goods type. The supplier-flag test is then skipped, and it
    // applies only in the drug branch.
    if (f.nonDrugs) {
        b.add(QStringLiteral(" AND g.splx = '非药品'"));
    } else {
        // A drug without a registration number is domestic.
        b.add(QStringLiteral(" AND g.splx = '药品' AND COALESCE(g.f_registerno, '') = ''") + kDrugSupplier);
    }
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.id(QStringLiteral("s.f_ksid"), f.supplierId);
    b.categories(f);
    b.add(kAcceptanceTail);
    return q;
}

// Drugs with a non-empty registration number, the complement of the domestic branch. Only the
// goods id box filters this register.
PickQuery importedAcceptances(const Filters &f)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS f_date, g.F_goodsname AS f_goodsname, g.f_goodstyle AS f_goodstyle, "
        "g.F_goodsunit AS f_goodsunit, m.F_qty AS f_qty, m.f_goodsproofno AS f_goodsproofno, "
        "m.f_enddate AS f_enddate, g.F_produceowner AS f_produceowner, c.F_clientname AS f_clientname, "
        "g.f_registerno AS f_registerno, m.f_clast AS f_clast, m.f_dlast AS f_dlast, s.F_operator AS f_operator")
        + kAcceptanceFrom;
    Builder b(q);
    b.dateRange(QStringLiteral("s.F_date"), f);
    b.add(QStringLiteral(" AND g.splx = '药品' AND COALESCE(g.f_registerno, '') <> ''") + kDrugSupplier);
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.add(kAcceptanceTail);
    return q;
}

// Has no goods-type or supplier-flag test, so a line without a goods row still shows, with null
// goods fields. f_ksid is the line's own supplier id.
PickQuery maintenance(const Filters &f)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS f_date, g.F_goodsname AS f_goodsname, g.f_goodstyle AS f_goodstyle, "
        "g.F_goodsunit AS f_goodsunit, g.F_goodsarea AS f_goodsarea, m.F_qty AS f_qty, "
        "m.f_goodsproofno AS f_goodsproofno, m.f_enddate AS f_enddate, m.F_zlzk AS f_zlzk, m.F_clyj AS f_clyj, "
        "g.f_fileno AS f_fileno, s.F_operator AS f_operator, m.F_ksid AS f_ksid "
        "FROM yhds s LEFT JOIN yhdm m ON s.F_proofno = m.f_proofno LEFT JOIN goods g ON m.F_spid = g.F_spid");
    Builder b(q);
    b.dateRange(QStringLiteral("s.F_date"), f);
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.add(QStringLiteral(" ORDER BY s.F_date, s.F_proofno, m.F_index"));
    return q;
}

// Reads ledger rows of the two split kinds rather than documents. A row without a goods row fails
// the splx test.
PickQuery splits(const Filters &f)
{
    PickQuery q;
    // "主拆零" splits one pack, "主拆" several: both are splits the register must show.
    q.text = QStringLiteral(
        "SELECT a.F_date AS f_date, g.F_goodsname AS f_goodsname, g.F_drugform AS f_drugform, "
        "g.f_goodstyle AS f_goodstyle, g.F_goodsunit AS f_goodsunit, a.F_qty AS f_qty, g.F_goodsarea AS f_goodsarea, "
        "g.f_fileno AS f_fileno, a.f_goodsproofno AS f_goodsproofno, a.f_enddate AS f_enddate, "
        "a.F_remark AS f_remark, a.clr AS clr "
        "FROM storeacnt a LEFT JOIN goods g ON a.F_spid = g.F_spid");
    Builder b(q);
    b.dateRange(QStringLiteral("a.F_date"), f);
    b.add(QStringLiteral(" AND a.F_iostyle IN ('主拆零', '主拆') AND g.splx = '药品'"));
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.add(QStringLiteral(" ORDER BY a.F_date, a.f_proofno"));
    return q;
}

// The inner JOIN on singprof leaves out lines without a stock row. The supplier flag is taken from
// the stock row's supplier, not from the ticket.
PickQuery prescriptions(const Filters &f)
{
    PickQuery q;
    q.text = QStringLiteral(
        "SELECT s.F_date AS f_date, s.F_cfly AS f_cfly, s.F_hzxm AS f_hzxm, s.F_ys AS f_ys, s.F_lxdh AS f_lxdh, "
        "g.F_goodsname AS f_goodsname, g.f_goodstyle AS f_goodstyle, g.F_goodsunit AS f_goodsunit, "
        "m.F_qty AS f_qty, g.F_goodsarea AS f_goodsarea, m.F_goodsproofno AS f_goodsproofno, s.F_cfsh AS f_cfsh, "
        "s.F_staff AS f_staff, s.F_cfh AS f_cfh "
        "FROM lsproofs s LEFT JOIN lsproofm m ON s.F_proofno = m.f_proofno "
        "LEFT JOIN goods g ON m.F_spid = g.F_spid JOIN singprof k ON m.F_kcid = k.F_id "
        "LEFT JOIN client c ON k.F_ksid = c.F_ksid");
    Builder b(q);
    b.dateRange(QStringLiteral("s.F_date"), f);
    // Most lines are of other goods: testing each against the prescription drugs' ids costs far
    // less than reading its goods row. The "+" keeps SQLite walking the tickets in date order,
    // which lets the first rows come at once, instead of starting from those goods.
    b.add(QStringLiteral(" AND +m.F_spid IN (SELECT F_spid FROM goods WHERE splx = '药品' AND f_dtc = 1)")
          + kDrugSupplier);
    b.id(QStringLiteral("g.F_spid"), f.goodsId);
    b.add(QStringLiteral(" ORDER BY s.F_date, s.F_proofno, m.F_index"));
    return q;
}

// Field names are ASCII aliases, while titles are UTF-8 literals in the source, hence the two
// different conversions.
Column col(const char *field, const char *title, int width, bool centred = false)
{
    return Column{QString::fromLatin1(field), QString::fromUtf8(title), width, centred};
}

} // namespace

// Every enumerator has a case; the trailing return gives an empty query only for a value outside
// the enum.
PickQuery query(Register r, const Filters &f)
{
    switch (r) {
    case Register::Purchases: return purchases(f);
    case Register::Acceptances: return acceptances(f);
    case Register::ImportedAcceptances: return importedAcceptances(f);
    case Register::Maintenance: return maintenance(f);
    case Register::Splits: return splits(f);
    case Register::Prescriptions: return prescriptions(f);
    }
    return {};
}

// Each field must equal an alias written by the matching query function. The list order is the
// grid's column order.
QList<Column> columns(Register r)
{
    switch (r) {
    case Register::Purchases:
        return {col("f_date", "发生日期", 80), col("f_goodsname", "品名与剂型", 140), col("f_goodstyle", "规格", 90),
                col("f_goodsunit", "单位", 40), col("f_qty", "数量", 60), col("f_taxprice", "单价", 60),
                col("f_taxmoney", "金额", 70), col("f_produceowner", "生产企业", 120),
                col("f_clientname", "供货商", 120), col("f_spman", "采购员", 60)};
    case Register::Acceptances:
        return {col("f_date", "日期", 80), col("f_goodsname", "品名与剂型", 140), col("f_goodstyle", "规格", 90),
                col("f_goodsunit", "单位", 40), col("f_qty", "数量", 60), col("f_taxprice", "单价", 60),
                col("f_taxmoney", "金额", 70), col("f_goodsproofno", "批号", 80), col("f_enddate", "有效期", 80),
                col("f_produceowner", "生产企业", 120), col("f_clientname", "供应商", 120),
                col("f_trademark", "商标", 60, true), col("f_fileno", "批准文号", 110), col("f_clast", "质量状况", 70),
                col("f_dlast", "验收结论", 70), col("f_checkman", "验收员", 60)};
    case Register::ImportedAcceptances:
        return {col("f_date", "日期", 80), col("f_goodsname", "品名与剂型", 140), col("f_goodstyle", "规格", 90),
                col("f_goodsunit", "单位", 40), col("f_qty", "数量", 60), col("f_goodsproofno", "批号", 80),
                col("f_enddate", "有效期", 80), col("f_produceowner", "生产企业", 120),
                col("f_clientname", "供应商", 120), col("f_registerno", "注册证号", 110),
                col("f_clast", "质量状况", 70), col("f_dlast", "验收结论", 70), col("f_operator", "验收员", 60)};
    case Register::Maintenance:
        return {col("f_date", "养护日期", 80), col("f_goodsname", "品名与剂型", 140), col("f_goodstyle", "规格", 90),
                col("f_goodsunit", "单位", 40), col("f_goodsarea", "产地", 110), col("f_qty", "养护数量", 60),
                col("f_goodsproofno", "批号", 80), col("f_enddate", "有效期", 80), col("f_zlzk", "质量状况", 80),
                col("f_clyj", "处理意见", 80), col("f_fileno", "批准文号", 110), col("f_operator", "养护员", 60),
                col("f_ksid", "供应商id", 60)};
    case Register::Splits:
        return {col("f_date", "日期", 80), col("f_goodsname", "品名", 140), col("f_drugform", "剂型", 60),
                col("f_goodstyle", "规格", 90), col("f_goodsunit", "单位", 40), col("f_qty", "拆零数量", 60),
                col("f_goodsarea", "生产企业", 120), col("f_fileno", "批准文号", 110),
                col("f_goodsproofno", "批号", 80), col("f_enddate", "有效期", 80), col("f_remark", "拆零数量", 60),
                col("clr", "拆零人", 60)};
    case Register::Prescriptions:
        return {col("f_date", "日期", 80), col("f_cfly", "处方来源", 120), col("f_hzxm", "患者姓名", 70),
                col("f_ys", "医生", 60), col("f_lxdh", "联系方式", 100), col("f_goodsname", "药品名称", 140),
                col("f_goodstyle", "规格", 90), col("f_goodsunit", "单位", 40), col("f_qty", "数量", 50),
                col("f_goodsarea", "生产企业", 120), col("f_goodsproofno", "批号", 80), col("f_cfsh", "处方审核人", 70),
                col("f_staff", "调配员", 60), col("f_cfh", "处方号", 80)};
    }
    return {};
}

// Each register has its own key, which the print module uses to find its template.
QString reportKey(Register r)
{
    switch (r) {
    case Register::Purchases: return QStringLiteral("gjjl");
    case Register::Acceptances: return QStringLiteral("ysjl");
    case Register::ImportedAcceptances: return QStringLiteral("jkysjl");
    case Register::Maintenance: return QStringLiteral("vstoreyh");
    case Register::Splits: return QStringLiteral("cljl");
    case Register::Prescriptions: return QStringLiteral("cfdj");
    }
    return {};
}

// The data is taken by value and returned, so the caller's copy stays as it was. Each row gets
// start and end in the same order as the two appended names, so every row stays as long as the
// column list. With no rows, only the names are added.
ReportData withDateRange(ReportData data, const QString &start, const QString &end)
{
    data.columns << QStringLiteral("起始日期") << QStringLiteral("终止日期");
    for (QVariantList &row : data.rows)
        row << start << end;
    return data;
}

} // namespace GspRecords
