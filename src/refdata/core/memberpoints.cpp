#include "refdata/core/memberpoints.h"

#include "platform/core/money.h"
#include "platform/core/numbertext.h"
#include "platform/core/relativeupdate.h"
#include "platform/core/sheetreader.h"
#include "platform/core/transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace MemberPoints {

namespace {

// Runs a statement with its values bound in order; `affected` gets the rows it changed.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString &error, int *affected = nullptr)
{
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

// One change: its transaction, the query its statements run on, and what went wrong.
class Change
{
public:
    explicit Change(const QSqlDatabase &db) : mTransaction(db), q(db) {}
    bool began() const { return mTransaction.isActive(); }
    bool run(const QString &sql, const QVariantList &values, int *affected = nullptr)
    {
        return MemberPoints::run(q, sql, values, error, affected);
    }
    Outcome failed() const { return Outcome::failed(error.isEmpty() ? mTransaction.error() : error); }
    Outcome commit() { return mTransaction.commit() ? Outcome{} : Outcome::failed(mTransaction.error()); }

private:
    Transaction mTransaction;

public:
    QSqlQuery q;
    QString error;
};

const QString kInsertHistory = QStringLiteral("INSERT INTO hyjf (card, rq, cjje, bz, jsr) VALUES (?, ?, ?, ?, ?)");
// The balance changed by a bound number of fen.
const QString kAddToBalance =
    QStringLiteral("UPDATE hyzl SET ") + RelativeUpdate::addFen(QStringLiteral("xfje")) + QStringLiteral(" WHERE cardno = ?");

// Amounts go to the database as whole fen in yuan, so no binary tail of a typed amount is
// added to a balance.
QVariant yuan(qint64 fen)
{
    return Money::fromFen(fen);
}

} // namespace

UnboundTicket findUnboundTicket(const QString &proofNo, const QSqlDatabase &db)
{
    UnboundTicket t;
    QSqlQuery q(db);
    QString error;
    if (!run(q, QStringLiteral("SELECT F_proofno, F_money FROM lsproofs WHERE F_proofno = ? AND cardno = ''"),
             {proofNo.trimmed()}, error)) {
        t.result = DbResult::failure(error);
        return t;
    }
    if (q.next()) {
        t.found = true;
        t.proofNo = q.value(0).toString();
        t.moneyFen = Money::toFen(q.value(1).toDouble());
    }
    return t;
}

Outcome bindTicket(const QString &cardNo, const QString &proofNo, const QSqlDatabase &db)
{
    Change c(db);
    if (!c.began())
        return c.failed();
    int affected = 0;
    // Binding first, on the condition that the ticket is still unbound, is what keeps a
    // ticket from earning points twice when two workstations bind it at once.
    if (!c.run(QStringLiteral("UPDATE lsproofs SET cardno = ? WHERE F_proofno = ? AND cardno = ''"),
             {cardNo.trimmed(), proofNo.trimmed()}, &affected))
        return c.failed();
    if (affected != 1)
        return {Status::Refused, {}};
    if (!c.run(QStringLiteral("SELECT F_money FROM lsproofs WHERE F_proofno = ?"), {proofNo.trimmed()}))
        return c.failed();
    const qint64 fen = c.q.next() ? Money::toFen(c.q.value(0).toDouble()) : 0;
    c.q.finish();
    if (!c.run(kAddToBalance, {fen, cardNo.trimmed()}, &affected))
        return c.failed();
    if (affected != 1)
        return {Status::Refused, {}};
    return c.commit();
}

Outcome redeem(const QString &cardNo, qint64 amountFen, const QString &date, const QString &remark,
               const QString &user, const QSqlDatabase &db)
{
    const QString card = cardNo.trimmed();
    Change c(db);
    if (!c.began())
        return c.failed();
    int affected = 0;
    // The test against the stored balance is part of the update, so two redemptions at once
    // cannot both pass it; it compares whole fen, so the exact balance can be redeemed.
    const bool ok = amountFen > 0
        ? c.run(kAddToBalance + QStringLiteral(" AND ") + RelativeUpdate::fenOf(QStringLiteral("xfje")) + QStringLiteral(" >= ?"),
                {-amountFen, card, amountFen}, &affected)
        : c.run(kAddToBalance, {-amountFen, card}, &affected);
    if (!ok)
        return c.failed();
    if (affected != 1)
        return {Status::Refused, {}};
    if (!c.run(kInsertHistory, {card, date, yuan(amountFen), remark, user}))
        return c.failed();
    return c.commit();
}

std::optional<qint64> balanceFen(const QString &cardNo, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QString error;
    if (!run(q, QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = ?"), {cardNo.trimmed()}, error) || !q.next())
        return std::nullopt;
    return Money::toFen(q.value(0).toDouble());
}

bool memberExists(const QString &cardNo, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QString error;
    return run(q, QStringLiteral("SELECT 1 FROM hyzl WHERE cardno = ?"), {cardNo.trimmed()}, error) && q.next();
}

Outcome replaceCard(const QString &oldCard, const QString &newCard, const QString &date, const QString &user,
                    const QSqlDatabase &db)
{
    const QString oldNo = oldCard.trimmed();
    const QString newNo = newCard.trimmed();
    if (newNo.isEmpty())
        return {Status::Refused, {}};
    Change c(db);
    if (!c.began())
        return c.failed();
    int affected = 0;
    // Only an active card can be replaced; disabling it first also stops a second
    // replacement of the same card running at once.
    if (!c.run(QStringLiteral("UPDATE hyzl SET userflag = '1' WHERE cardno = ? AND userflag = '0'"), {oldNo}, &affected))
        return c.failed();
    if (affected != 1)
        return {Status::Refused, {}};
    if (!c.run(QStringLiteral("SELECT xfje FROM hyzl WHERE cardno = ?"), {oldNo}) || !c.q.next())
        return c.error.isEmpty() ? Outcome::failed(QStringLiteral("the old card vanished")) : c.failed();
    const qint64 balance = Money::toFen(c.q.value(0).toDouble());
    c.q.finish();
    if (!c.run(QStringLiteral("INSERT INTO hyzl (cardno, name, cardpno, address, add_no, phone, bz, sj, health, medrequ,"
                               " xfje, bh, userflag)"
                               " SELECT ?, name, cardpno, address, add_no, phone, bz, sj, health, medrequ, xfje, '', '0'"
                               " FROM hyzl WHERE cardno = ?"),
             {newNo, oldNo}, &affected))
        return c.failed();
    if (affected != 1)
        return Outcome::failed(QStringLiteral("the new card was not created"));
    // The points move with the card: they never stand on two cards at once.
    if (!c.run(QStringLiteral("UPDATE hyzl SET xfje = 0 WHERE cardno = ?"), {oldNo}))
        return c.failed();
    const QString remark = QStringLiteral("补卡") + oldNo + QStringLiteral("转") + newNo;
    if (!c.run(kInsertHistory, {oldNo, date, yuan(balance), remark, user})
        || !c.run(kInsertHistory, {newNo, date, yuan(0), remark, user}))
        return c.failed();
    return c.commit();
}

PickQuery historyQuery(const QString &cardNo)
{
    return {QStringLiteral("SELECT rq, card, cjje, bz, jsr FROM hyjf WHERE card = ? ORDER BY rq, id"),
            {cardNo.trimmed()}};
}

QStringList unitTypes()
{
    return {QStringLiteral("a_xy"), QStringLiteral("a_zy"), QStringLiteral("b_xy"),
            QStringLiteral("b_zy"), QStringLiteral("c_xy"), QStringLiteral("c_zy")};
}

namespace {

struct WorkRow {
    QString kh;
    QString lb;
    qint64 jfFen;
    QString rq;
};

// The sheet's rows as work rows; false (with the reason) when a column is missing or a jf is
// no number.
bool workRows(const Sheet &sheet, QList<WorkRow> &out, QString &error, int &badRow)
{
    const int kh = sheet.column(QStringLiteral("kh"));
    const int lb = sheet.column(QStringLiteral("lb"));
    const int jf = sheet.column(QStringLiteral("jf"));
    const int rq = sheet.column(QStringLiteral("rq"));
    if (kh < 0 || lb < 0 || jf < 0 || rq < 0) {
        error = QStringLiteral("the sheet lacks one of the columns kh, lb, jf, rq");
        return false;
    }
    out.reserve(sheet.rows.size());
    for (int r = 0; r < sheet.rows.size(); ++r) {
        WorkRow w;
        w.kh = sheet.text(r, kh);
        w.kh.remove(QChar(8)).remove(QChar(9));
        w.lb = sheet.text(r, lb);
        const QVariant points = sheet.cell(r, jf);
        bool ok = false;
        double value = 0;
        // A number cell counts only within the amounts a balance can hold; a text cell must
        // read as a plain number (no "nan", "inf", exponent or separator).
        if (points.typeId() == QMetaType::Double) {
            value = points.toDouble();
            ok = Money::fits(value);
        } else if (points.typeId() == QMetaType::QString) {
            ok = NumberText::parse(points.toString(), &value, NumberText::Sign::Any, NumberText::kMaxAmount);
        }
        if (!ok) {
            badRow = r + 2;
            error = QStringLiteral("row %1: jf is no number").arg(badRow);
            return false;
        }
        w.jfFen = Money::toFen(value);
        w.rq = sheet.text(r, rq).left(10);
        out << w;
    }
    return true;
}

} // namespace

Outcome clearFromSheet(const Sheet &sheet, const QString &unitType, const QString &cutoffDate,
                       const std::function<void(const QString &)> &step, const QSqlDatabase &db)
{
    const auto tell = [&step](const char *text) {
        if (step)
            step(QString::fromUtf8(text));
    };
    QList<WorkRow> rows;
    QString error;
    int badRow = 0;
    if (!workRows(sheet, rows, error, badRow)) {
        Outcome refused = Outcome::failed(error);
        refused.sheetRow = badRow;
        return refused;
    }

    const QString type = unitType.trimmed();
    Change c(db);
    if (!c.began())
        return c.failed();

    tell("正在处理数据结构.....");
    if (!c.run(QStringLiteral("DELETE FROM hyxfjf"), {}))
        return c.failed();

    tell("正在导入数据.....");
    // Many rows per statement: a 20,000-row sheet in a hundred round trips, not 20,000.
    constexpr int kChunk = 200;
    for (int from = 0; from < rows.size(); from += kChunk) {
        const int n = qMin(kChunk, int(rows.size()) - from);
        QStringList tuples;
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            const WorkRow &w = rows.at(from + i);
            tuples << QStringLiteral("(?, ?, ?, ?)");
            values << w.kh << w.lb << yuan(w.jfFen) << w.rq;
        }
        if (!c.run(QStringLiteral("INSERT INTO hyxfjf (kh, lb, jf, rq) VALUES ") + tuples.join(u','), values))
            return c.failed();
    }

    tell("正在清楚积分.....");
    // By the sum of a member's rows, so the balance falls by what the history rows say; in fen,
    // so the balance stays on the fen.
    if (!c.run(QStringLiteral("UPDATE hyzl SET xfje = (") + RelativeUpdate::fenOf(QStringLiteral("xfje"))
                   + QStringLiteral(" - (SELECT ") + RelativeUpdate::fenOf(QStringLiteral("SUM(w.jf)"))
                   + QStringLiteral(" FROM hyxfjf w WHERE w.kh = hyzl.cardno AND SUBSTR(w.lb, 1, 4) = ?)) / 100.0"
                                    " WHERE cardno IN (SELECT kh FROM hyxfjf WHERE SUBSTR(lb, 1, 4) = ?)"),
             {type, type}))
        return c.failed();

    tell("正在清楚记录.....");
    if (!c.run(QStringLiteral("UPDATE lsproofs SET cardno = ''"
                               " WHERE cardno IN (SELECT kh FROM hyxfjf WHERE SUBSTR(lb, 1, 4) = ?) AND F_date <= ?"),
             {type, cutoffDate}))
        return c.failed();

    tell("正在增加清楚记录.....");
    if (!c.run(QStringLiteral("INSERT INTO hyjf (card, rq, cjje, bz)"
                               " SELECT SUBSTR(kh, 1, 30), rq, jf, '系统' FROM hyxfjf WHERE SUBSTR(lb, 1, 4) = ?"),
             {type}))
        return c.failed();

    return c.commit();
}

DbResult setPointFactor(const QString &factorText, const QSqlDatabase &db)
{
    // Any number the column holds: a sign and an exponent are allowed, words and overflow not.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString text = factorText.trimmed();
    if (!number.match(text).hasMatch() || !std::isfinite(text.toDouble()))
        return DbResult::failure(QStringLiteral("the factor is no number: ") + text);
    QSqlQuery q(db);
    QString error;
    if (!run(q, QStringLiteral("UPDATE goods SET f_discount = ? WHERE f_editflag = 1"), {text.toDouble()}, error))
        return DbResult::failure(error);
    return DbResult::success();
}

} // namespace MemberPoints
