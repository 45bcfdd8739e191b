/*
 * Defines the retail reservation document: the layout of its line grid, the goods lookup and line
 * filling, the checks before a save, the conversion of grid rows into lines, and the transactional
 * save and print read, plus the query side that lists, locates and deletes reservations. A grid is
 * filled through findGoods and fillLine, checked by check, and turned into Lines by linesOf; the
 * caller sums them with totalOf into a Draft that save writes. save writes the ydm lines first,
 * then the yds head, then the member points, all in one Transaction. check and save see the same
 * amounts because both go through linesOf, which applies the same fen rounding.
 */
#include "retail/core/reservation.h"

#include "app/core/services.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "platform/core/dialect.h"
#include "platform/core/money.h"
#include "platform/core/numbertext.h"
#include "platform/core/transaction.h"
#include "retail/core/ticketsteps.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Binds the values in the order of the query's placeholders, then runs the query. On failure it
// copies the driver's error text into *error; on success *error is left untouched.
bool exec(QSqlQuery &q, const QVariantList &values, QString *error)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

namespace Reservation {

namespace {

// The columns below are listed in the order of the Column enum, and the indexed settings that
// follow depend on that order.
DocumentKind make()
{
    DocumentKind k;
    k.name = QStringLiteral("零售预订");
    k.rightsCode = QStringLiteral("A07");
    k.headTable = QStringLiteral("yds");
    k.lineTable = QStringLiteral("ydm");
    k.numberKey = QStringLiteral("LSyd");
    k.hasAudit = false;
    k.reportKey = QStringLiteral("lsyd");
    k.goodsPickMode = QStringLiteral("lsydsp");
    k.initialRows = 16; // 17 rows with the title row
    // Marks the columns that are filled by the goods lookup or computed, not typed.
    const bool ro = true;
    k.columns = {
        lineColumn("", 0, CellType::Integer, KeyRule::Any, ro),
        lineColumn("编号", 60),
        lineColumn("商品名称", 100, CellType::Text, KeyRule::Any, ro),
        lineColumn("规格", 80, CellType::Text, KeyRule::Any, ro),
        lineColumn("产地", 70, CellType::Text, KeyRule::Any, ro),
        lineColumn("单位", 50, CellType::Text, KeyRule::Any, ro),
        lineColumn("生产批号", 80),
        lineColumn("有效期", 80),
        lineColumn("数量", 60, CellType::Number, KeyRule::Decimal),
        // The amount becomes member points, so it is always 数量 x 单价 and takes no keys.
        lineColumn("单价", 70, CellType::Money, KeyRule::Decimal),
        lineColumn("金额", 80, CellType::Money, KeyRule::Any, ro),
    };
    // The line number column is kept in the grid but not shown.
    k.columns[LineNo].hidden = true;
    // The chained assignment sets entry on all three of batch, expiry and quantity.
    k.columns[Batch].entry = k.columns[Expiry].entry = k.columns[Qty].entry = true;
    k.wrapColumn = Amount;
    k.qtyColumn = Qty;
    k.priceColumn = Price;
    k.amountColumn = Amount;
    k.afterLookupColumn = Batch;
    k.requiredColumns = {GoodsId, Name};
    return k;
}

// A row counts as a goods row only when its name is not blank. A typed 编号 with no looked-up name
// is therefore skipped by both check and linesOf.
bool hasGoods(const DocumentLines &lines, int row)
{
    return !lines.text(row, Name).trimmed().isEmpty();
}

} // namespace

const DocumentKind &kind()
{
    return onceMade<make>();
}

LineLookup findGoods(const QString &text, const QSqlDatabase &db)
{
    // The extra columns are aliased so that fillLine can read the price back by the names 零售价 and
    // 会员价.
    return DocumentLookups::goodsItems(text, QStringLiteral("f_saleprice2 AS 零售价, F_hyj AS 会员价, F_dbsl AS 单笔限售"),
                                       db);
}

void fillLine(DocumentLines &lines, int row, const QVariantMap &goods, bool memberPrice)
{
    // Fills only the columns that come from the goods row: id, name, spec, origin and unit.
    DocumentLookups::fillGoods(lines, row, goods, {GoodsId, Name, Spec, Origin, Unit});
    // Batch and expiry are cleared so that a row refilled with other goods does not keep the
    // previous goods' values.
    lines.setText(row, Batch, QString());
    lines.setText(row, Expiry, QString());
    // With a quantity of 1, the amount written below is simply the price.
    lines.setText(row, Qty, QStringLiteral("1"));
    // At its fen, as the counter sells it: the line shows, stores and multiplies one figure.
    const double price =
        Money::atFen(goods.value(memberPrice ? QStringLiteral("会员价") : QStringLiteral("零售价")).toDouble());
    lines.setText(row, Price, Money::numberText(price));
    lines.setText(row, Amount, Money::text(Money::toFen(price)));
}

std::optional<Problem> check(const DocumentLines &lines)
{
    const QString noData = QStringLiteral("请输入数据");
    // An empty first row stops the save even when later rows hold goods.
    if (!hasGoods(lines, 1))
        return Problem{noData, 1, GoodsId};
    for (int r = 1; r <= lines.lineRows(); ++r) {
        if (!hasGoods(lines, r))
            continue;
        // The goods id must parse as a whole number; text such as "12a" is refused on the 编号 cell.
        bool whole = false;
        lines.text(r, GoodsId).trimmed().toLongLong(&whole);
        if (!whole)
            return Problem{QStringLiteral("输入格式错误"), r, GoodsId};
        // figures[0] receives the quantity and figures[1] the price, because c == Price selects
        // the index. Sign::Any lets negative values through this parse.
        double figures[2] = {0, 0};
        for (const int c : {int(Qty), int(Price)}) {
            if (!NumberText::parse(lines.text(r, c), &figures[c == Price], NumberText::Sign::Any, NumberText::kMaxFigure))
                return Problem{QStringLiteral("输入格式错误"), r, c};
        }
        // The product must fit the money range. For example, quantity 3 at price 2.5 is tested as
        // 7.5, and an overflowing product is reported on the price cell.
        if (!Money::fits(figures[0] * figures[1]))
            return Problem{QStringLiteral("输入格式错误"), r, Price};
    }
    // Amounts are rebuilt through linesOf, the same path save uses, so a zero here is a zero that
    // would be stored. Only the first zero line is reported, and on row 1 the message is 请输入数据
    // instead.
    const QList<Line> kept = linesOf(lines);
    for (const Line &l : kept) {
        if (l.amountFen != 0)
            continue;
        if (l.index == 1)
            return Problem{noData, 1, Amount};
        return Problem{QStringLiteral("预订金额不能为０"), l.index, Amount};
    }
    return std::nullopt;
}

// F_index is the grid row itself, so gaps stay: goods on rows 1 and 3 give indexes 1 and 3. The
// conversion results are not tested here, so check is expected to have run first.
QList<Line> linesOf(const DocumentLines &lines)
{
    QList<Line> out;
    for (int r = 1; r <= lines.lineRows(); ++r) {
        if (!hasGoods(lines, r))
            continue;
        Line l;
        l.index = r;
        l.goodsId = lines.text(r, GoodsId).trimmed().toLongLong();
        Money::toNumber(lines.text(r, Qty), &l.qty);
        Money::toNumber(lines.text(r, Price), &l.price);
        // The price the grid shows, to the fen, is the one stored and multiplied.
        l.price = Money::atFen(l.price);
        // The amount is computed from the already rounded price, the same figure that is stored in
        // F_price.
        l.amountFen = Money::lineFen(l.qty, l.price);
        l.batch = lines.text(r, Batch);
        l.expiry = lines.text(r, Expiry);
        out << l;
    }
    return out;
}

qint64 totalOf(const QList<Line> &lines)
{
    // Summing in fen avoids floating drift: three lines of 0.10 add up to exactly 30 fen.
    qint64 sum = 0;
    for (const Line &l : lines)
        sum += l.amountFen;
    return sum;
}

DbResult save(const Draft &draft, const QSqlDatabase &db)
{
    // Both refusals happen before any transaction is opened.
    if (draft.number.trimmed().isEmpty())
        return DbResult::failure(QStringLiteral("reservation without a number"));
    if (draft.lines.isEmpty())
        return DbResult::failure(QStringLiteral("reservation without lines"));
    Transaction tx(db);
    // Every failure return below comes before commit, so nothing is committed on a failed step.
    if (!tx.isActive())
        return DbResult::failure(tx.error());
    QString error;
    QSqlQuery line(db);
    // One prepared insert is reused for every line, with a fresh set of bindings for each.
    line.prepare(QStringLiteral("INSERT INTO ydm (f_proofno, F_index, F_spid, F_qty, F_price, F_money, F_goodsproofno, "
                                "F_enddate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Line &l : draft.lines) {
        if (!exec(line, {draft.number, l.index, l.goodsId, l.qty, l.price, Money::fromFen(l.amountFen), l.batch,
                         l.expiry},
                  &error))
            return DbResult::failure(error);
    }
    QSqlQuery head(db);
    // A reservation records no payment here, so the pay style is bound as '' and the gathered and
    // back money as 0.
    head.prepare(QStringLiteral("INSERT INTO yds (F_proofno, F_date, F_money, F_operator, f_time, f_dhsj, cardno, "
                                "f_paystyle, F_gathermoney, F_backmoney, F_remark) VALUES (?, ?, ?, ?, ?, ?, ?, '', 0, 0, ?)"));
    // The head total is the draft's totalFen, which the caller takes from totalOf. f_time is read
    // from the database server, not from the local clock.
    if (!exec(head, {draft.number, draft.date, Money::fromFen(draft.totalFen), draft.operatorName.trimmed(),
                     ServerTimeText(db), draft.arrival, draft.cardNo, draft.remark},
              &error))
        return DbResult::failure(error);
    // Points go only to a card a lookup found. The typed cardNo is stored either way, so a number
    // that matched no member earns nothing.
    if (!draft.memberCard.trimmed().isEmpty()) {
        if (!TicketSteps::addMemberPoints(db, draft.memberCard, draft.totalFen, &error))
            return DbResult::failure(error);
    }
    if (!tx.commit())
        return DbResult::failure(tx.error());
    return DbResult::success();
}

DbResult printRows(const QString &number, ReportData *out, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The LEFT JOINs keep the head even when it has no lines; such a head gives one row with empty
    // line and goods fields.
    q.prepare(QStringLiteral(
        "SELECT s.F_proofno, s.F_date, s.f_time, s.F_money, s.F_operator, s.f_dhsj, s.cardno, s.F_remark, "
        "h.name AS hyname, h.xfje AS hyjf, m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsarea, "
        "g.F_goodsunit, m.F_qty, m.F_price, m.F_money AS linemoney, m.F_goodsproofno, m.F_enddate "
        "FROM yds s LEFT JOIN ydm m ON s.F_proofno = m.f_proofno LEFT JOIN goods g ON m.F_spid = g.F_spid "
        "LEFT JOIN hyzl h ON s.cardno = h.cardno WHERE s.F_proofno = ? ORDER BY m.F_index"));
    q.addBindValue(number.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    *out = ReportData::fromQuery(q);
    return DbResult::success();
}

} // namespace Reservation

namespace ReservationQuery {

PickQuery heads(const QString &from, const QString &to, const QString &user)
{
    PickQuery q;
    // The dates are compared as text, which orders correctly for yyyy-MM-dd strings; both ends are
    // included.
    q.text = QStringLiteral("SELECT F_date, f_time, F_proofno, F_money, f_dhsj, F_operator, F_remark, cardno FROM yds "
                            "WHERE F_date >= ? AND F_date <= ?");
    q.values << from << to;
    if (!user.trimmed().isEmpty()) {
        q.text += QStringLiteral(" AND F_operator = ?");
        q.values << user.trimmed();
    }
    q.text += QStringLiteral(" ORDER BY F_proofno");
    return q;
}

PickQuery lines(const QString &number)
{
    PickQuery q;
    q.text = QStringLiteral("SELECT m.F_index, m.F_spid, g.F_goodsname, g.F_goodstyle, g.F_goodsunit, g.F_goodsarea, "
                            "m.F_qty, m.F_price, m.F_money, m.F_goodsproofno, m.F_enddate FROM ydm m "
                            "LEFT JOIN goods g ON m.F_spid = g.F_spid WHERE m.f_proofno = ? ORDER BY m.F_index");
    q.values << number.trimmed();
    return q;
}

Located locate(const QString &fragment, const QString &from, const QString &to, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // LikeContains escapes wildcards with a backslash, matching the ESCAPE clause. LIMIT 2 is
    // enough to tell none, one and several apart.
    q.prepare(QStringLiteral("SELECT F_proofno FROM yds WHERE F_proofno ") + Dialect(db).likeCi()
              + QStringLiteral(" ? ESCAPE '\\' AND F_date >= ? AND F_date <= ? ORDER BY F_proofno LIMIT 2"));
    q.addBindValue(LikeContains(fragment.trimmed()));
    q.addBindValue(from);
    q.addBindValue(to);
    return readLocatedNumber(q);
}

DbResult remove(const QString &number, const QSqlDatabase &db)
{
    Transaction tx(db);
    if (!tx.isActive())
        return DbResult::failure(tx.error());
    QString error;
    // Lines are deleted before the head, inside the same transaction. A number that does not exist
    // deletes nothing and still succeeds.
    for (const char *sql : {"DELETE FROM ydm WHERE f_proofno = ?", "DELETE FROM yds WHERE F_proofno = ?"}) {
        QSqlQuery q(db);
        q.prepare(QString::fromLatin1(sql));
        if (!exec(q, {number.trimmed()}, &error))
            return DbResult::failure(error);
    }
    if (!tx.commit())
        return DbResult::failure(tx.error());
    return DbResult::success();
}

} // namespace ReservationQuery
