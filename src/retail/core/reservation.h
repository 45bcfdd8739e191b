#pragma once

#include "app/core/locatednumber.h"
#include "app/core/pickquery.h"
#include "document/documentkind.h"
#include "platform/core/dbresult.h"
#include "platform/core/reportdata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

class DocumentLines;

// A reservation: goods a customer ordered for a later hand-over, at the price promised. It
// moves no stock; its save adds its total to the member's points (hyzl.xfje), so the total is
// always the sum of its lines, and the lines, the head and the points are stored together or
// not at all.
namespace Reservation {

// The line grid's columns; 0 is hidden.
enum Column { LineNo, GoodsId, Name, Spec, Origin, Unit, Batch, Expiry, Qty, Price, Amount };

// The grid: 编号 typed, 2-5 filled by the goods, 6-7 free text, 8-9 numbers, 10 = 8 x 9 in fen.
const DocumentKind &kind();

// Goods items (no stock or sale-stop condition) that a typed text stands for; rows aliased
// 编号, 名称, 规格, 产地, 单位, 数量, 零售价, 会员价, 单笔限售.
LineLookup findGoods(const QString &text, const QSqlDatabase &db = QSqlDatabase::database());

// Writes a goods row (the lookup's or the pick list's, by those aliases) into line `row`:
// quantity 1, the member price when `memberPrice` else the retail price, batch and expiry
// emptied, the amount that price.
void fillLine(DocumentLines &lines, int row, const QVariantMap &goods, bool memberPrice);

// What stops a save, and the cell the caret goes to (row 0: none).
struct Problem {
    QString message;
    int row = 0;
    int col = 0;
};
// Row 1 needs goods ("请输入数据"); every row with goods needs a number in 数量 and 单价
// ("输入格式错误") and an amount that is not zero ("预订金额不能为０").
std::optional<Problem> check(const DocumentLines &lines);

struct Line {
    int index = 0;
    qint64 goodsId = 0;
    double qty = 0;
    double price = 0;
    qint64 amountFen = 0;
    QString batch;
    QString expiry;
};

struct Draft {
    QString number;
    QString date;          // yyyy-MM-dd, taken at 新单
    QString arrival;       // 到货日期, free text
    QString remark;
    QString cardNo;        // the member-number edit as typed (stored)
    QString memberCard;    // the card a lookup found: its points grow; empty: none found
    QString operatorName;
    QList<Line> lines;
    qint64 totalFen = 0;   // the sum of the lines
};

// The lines of a checked grid: every row with goods, in grid order, F_index its row.
QList<Line> linesOf(const DocumentLines &lines);
qint64 totalOf(const QList<Line> &lines);

// Stores the lines, the head and the member's points in one transaction; nothing is written
// when any step fails, and a reservation without a number or lines is refused.
DbResult save(const Draft &draft, const QSqlDatabase &db = QSqlDatabase::database());

// The slip's rows: one per line, the head, member and goods fields in each.
DbResult printRows(const QString &number, ReportData *out, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace Reservation

// The reservation query: heads of a date range, the lines of one, locating by part of a
// number, deleting.
namespace ReservationQuery {

// Heads from `from` to `to` (yyyy-MM-dd, both included), of one operator when the trimmed
// `user` is not empty: F_date, f_time, F_proofno, F_money, f_dhsj, F_operator, F_remark, cardno.
PickQuery heads(const QString &from, const QString &to, const QString &user);

// The lines of one reservation with their goods: F_index, F_spid, F_goodsname, F_goodstyle,
// F_goodsunit, F_goodsarea, F_qty, F_price, F_money, F_goodsproofno, F_enddate.
PickQuery lines(const QString &number);

// Reservations of the range whose number contains the trimmed fragment: none, one (its
// number), or several (count 2).
using Located = LocatedNumber;
Located locate(const QString &fragment, const QString &from, const QString &to,
               const QSqlDatabase &db = QSqlDatabase::database());

// Deletes the head and its lines together.
DbResult remove(const QString &number, const QSqlDatabase &db = QSqlDatabase::database());

} // namespace ReservationQuery
