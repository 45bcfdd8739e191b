/*
 * Reads and writes every document of one kind from its DocumentKind description, splicing the
 * kind's table and column names into the SQL and binding only values. browse, stillOpen and loadIn
 * read; save checks cells with invalidCell before opening a Transaction, then either deletes the
 * unaudited document it replaces or draws a new number, runs the storing hook, checks goods ids,
 * recomputes the total, inserts head and lines in the kind's order, runs the saved hook and
 * commits. remove and audit each add kindCondition to their statement and require exactly one
 * affected row. Any failing step returns before commit. reportData joins head, lines, goods and
 * client rows for printing.
 */
#include "document/documentstore.h"
#include "platform/core/linerefusal.h"

#include "app/core/services.h"
#include "document/documentlines.h"
#include "platform/core/money.h"
#include "platform/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>

namespace {

// A Failed result whose reason is the step name followed by the driver's error text; it carries no
// number.
DocResult failed(const QString &what, const QSqlQuery &q)
{
    return {DocStatus::Failed, what + QStringLiteral(": ") + q.lastError().text(), {}};
}

// Turns a stored value into the text the grid shows: NULL gives an empty cell, Number and Money go
// through DocumentLines::numberText, Integer through toLongLong, and anything else is shown as its
// string.
QString cellText(const LineColumn &c, const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (c.type == CellType::Number || c.type == CellType::Money)
        return DocumentLines::numberText(v.toDouble());
    if (c.type == CellType::Integer)
        return QString::number(v.toLongLong());
    return v.toString();
}

} // namespace

DocumentStore::DocumentStore(const DocumentKind &kind, QSqlDatabase db) : mKind(kind), mDb(db) {}

// Each part begins with " AND ", so callers need a WHERE clause that already has a condition,
// which is why browse uses "WHERE 1 = 1". For alias "h" with an audit, kindColumn "F_kind" and
// kindValue 2 the result is " AND h.f_checkflag = 0 AND h.F_kind = 2". A kind with neither gives
// an empty string. Statements without an alias pass the table name instead.
QString DocumentStore::kindCondition(const QString &alias) const
{
    QString c;
    if (mKind.hasAudit)
        c += QStringLiteral(" AND ") + alias + QStringLiteral(".f_checkflag = 0");
    if (!mKind.kindColumn.isEmpty())
        c += QStringLiteral(" AND ") + alias + QLatin1Char('.') + mKind.kindColumn + QStringLiteral(" = ")
            + QString::number(mKind.kindValue);
    return c;
}

DbResult DocumentStore::browse(QStringList *numbers) const
{
    // The list is cleared first, so a failed query leaves the caller an empty list.
    numbers->clear();
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT h.F_proofno FROM ") + mKind.headTable + QStringLiteral(" h WHERE 1 = 1")
                + kindCondition(QStringLiteral("h")) + QStringLiteral(" ORDER BY h.F_proofno")))
        return DbResult::failure(q.lastError());
    while (q.next())
        numbers->append(q.value(0).toString());
    return DbResult::success();
}

// Counts matching rows under the kind condition. A count of zero means the document was audited,
// deleted or never belonged to the kind, and all of these come back as AlreadyAudited with the
// number.
DocResult DocumentStore::stillOpen(const QString &number) const
{
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + mKind.headTable + QStringLiteral(" h WHERE h.F_proofno = ?")
              + kindCondition(QStringLiteral("h")));
    q.addBindValue(number.trimmed());
    if (!q.exec() || !q.next())
        return failed(QStringLiteral("re-select"), q);
    return q.value(0).toInt() > 0 ? DocResult{} : DocResult{DocStatus::AlreadyAudited, {}, number};
}

// Only reads the counter row for the kind's numberKey. A missing row or a counter outside
// 1..9999999 gives an empty string. Otherwise the result is the trimmed prefix plus the counter
// padded to seven digits, so prefix "JH" with counter 42 gives "JH0000042".
QString DocumentStore::previewNumber() const
{
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT f_prev, f_curvalue FROM sysid WHERE f_proofname = ?"));
    q.addBindValue(mKind.numberKey);
    if (!q.exec() || !q.next())
        return QString();
    const qlonglong n = q.value(1).toLongLong();
    if (n < 1 || n > 9999999)
        return QString();
    return q.value(0).toString().trimmed() + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

DocResult DocumentStore::load(const QString &number, Document *out) const
{
    return loadIn(number, out);
}

// The head query has no f_checkflag condition, so audited documents load as well. Absent optional
// columns are selected as NULL, which keeps values 0 to 8 at fixed positions. Extra head columns
// follow from 9 on, so with two extras they are values 9 and 10.
DocResult DocumentStore::loadIn(const QString &number, Document *out) const
{
    *out = Document{};
    const DocumentKind &k = mKind;
    auto col = [](const QString &name) { return name.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("h.") + name; };
    QString sql = QStringLiteral("SELECT h.F_proofno, ") + col(k.dateColumn) + QStringLiteral(", ") + col(k.staffColumn)
        + QStringLiteral(", ") + col(k.partnerColumn) + QStringLiteral(", ") + col(k.totalColumn) + QStringLiteral(", ")
        + col(k.remarkColumn) + QStringLiteral(", ") + col(k.operatorColumn)
        + (k.hasAudit ? QStringLiteral(", h.f_checkflag") : QStringLiteral(", 0"))
        + (k.partnerColumn.isEmpty() ? QStringLiteral(", NULL") : QStringLiteral(", c.F_clientname"));
    for (const QString &e : k.extraHeadColumns)
        sql += QStringLiteral(", h.") + e;
    sql += QStringLiteral(" FROM ") + k.headTable + QStringLiteral(" h");
    if (!k.partnerColumn.isEmpty())
        sql += QStringLiteral(" LEFT JOIN client c ON c.F_ksid = h.") + k.partnerColumn;
    sql += QStringLiteral(" WHERE h.F_proofno = ?");
    if (!k.kindColumn.isEmpty())
        sql += QStringLiteral(" AND h.") + k.kindColumn + QStringLiteral(" = ") + QString::number(k.kindValue);
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(number.trimmed());
    if (!q.exec())
        return failed(QStringLiteral("document head"), q);
    if (!q.next())
        return {DocStatus::NotFound, {}, number};
    DocumentHead &h = out->head;
    h.number = q.value(0).toString();
    h.date = q.value(1).toString();
    h.staff = q.value(2).toString();
    // A NULL partner stays an invalid QVariant, so later code can tell "no partner" apart from id
    // 0.
    h.partnerId = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toLongLong());
    h.totalFen = Money::toFen(q.value(4).toDouble());
    h.remark = q.value(5).toString();
    h.operatorName = q.value(6).toString();
    h.checkFlag = q.value(7).toInt();
    h.partnerName = q.value(8).toString().trimmed();
    for (int i = 0; i < k.extraHeadColumns.size(); ++i)
        h.extra.insert(k.extraHeadColumns[i], q.value(9 + i));
    // Releases the head result before the same query object is prepared again for the lines.
    q.finish();

    // One select item per grid column, in column order, so value 1 + c always belongs to column c.
    // Goods-backed columns read from the goods join, stored columns read from the line table, and
    // display-only columns read NULL.
    QString lines = QStringLiteral("SELECT m.F_index");
    for (const LineColumn &c : k.columns) {
        if (!c.goodsField.isEmpty())
            lines += QStringLiteral(", g.") + c.goodsField;
        else if (!c.field.isEmpty())
            lines += QStringLiteral(", m.") + c.field;
        else
            lines += QStringLiteral(", NULL");
    }
    lines += QStringLiteral(" FROM ") + k.lineTable + QStringLiteral(" m LEFT JOIN goods g ON g.F_spid = m.F_spid "
                                                                     "WHERE m.f_proofno = ? ORDER BY m.F_index");
    q.prepare(lines);
    // Binds the number as the head row spelled it, not the caller's trimmed text.
    q.addBindValue(h.number);
    if (!q.exec())
        return failed(QStringLiteral("document lines"), q);
    while (q.next()) {
        DocumentLine line;
        line.index = q.value(0).toInt();
        for (int c = 0; c < k.columnCount(); ++c)
            line.cells.append(c == 0 ? QString::number(line.index) : cellText(k.columns[c], q.value(1 + c)));
        out->lines.append(line);
    }
    return {DocStatus::Ok, {}, h.number};
}

// A bad number cell found by DocumentLines::badNumber is reported first, together with the text
// that was typed into it. Only while no refusal is held (r.ok) does the loop look for an empty
// cell in a numberRequired column; column 0 and columns past a line's last cell are skipped.
// Returns the reason text, or an empty string when no refusal was built.
QString DocumentStore::invalidCell(const QList<DocumentLine> &lines, QString *userText) const
{
    DbResult r;
    const CellProblem bad = DocumentLines::badNumber(mKind, lines);
    if (!bad.text.isEmpty()) {
        QString typed;
        for (const DocumentLine &line : lines)
            if (line.index == bad.row)
                typed = line.cells.value(bad.col);
        const QString &title = mKind.columns[bad.col].title;
        r = lineRefusal(bad.row, title + QLatin1Char(' ') + bad.text,
                                  QStringLiteral("%1: \"%2\"").arg(title, typed));
    }
    for (const DocumentLine &line : lines)
        for (int c : mKind.numberRequired)
            if (r.ok && c > 0 && c < line.cells.size() && line.cells[c].trimmed().isEmpty())
                r = lineRefusal(line.index, mKind.columns[c].title + QStringLiteral("不能为空"),
                                          mKind.columns[c].title + QStringLiteral(" empty"));
    if (userText)
        *userText = r.userText;
    return r.ok ? QString() : r.reason;
}

DocResult DocumentStore::insertHead(const DocumentHead &head) const
{
    const DocumentKind &k = mKind;
    // F_proofno is always the first column. add drops any column the kind leaves unnamed, so the
    // column and value lists stay aligned.
    QStringList cols{QStringLiteral("F_proofno")};
    QVariantList values{head.number};
    auto add = [&](const QString &col, const QVariant &v) {
        if (!col.isEmpty()) {
            cols << col;
            values << v;
        }
    };
    if (!k.kindColumn.isEmpty())
        add(k.kindColumn, k.kindValue);
    add(k.dateColumn, head.date);
    add(k.staffColumn, head.staff);
    // A missing partner is bound as a NULL typed as qlonglong, so the driver receives an integer
    // NULL rather than an untyped value.
    add(k.partnerColumn, head.partnerId.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : head.partnerId);
    add(k.totalColumn, Money::fromFen(head.totalFen));
    add(k.remarkColumn, head.remark);
    add(k.operatorColumn, head.operatorName);
    for (const QString &e : k.extraHeadColumns)
        add(e, head.extra.value(e));
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("INSERT INTO ") + k.headTable + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
              + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return failed(QStringLiteral("document head"), q);
    return {};
}

// Only columns from 1 on that have a line field are written; column 0 and columns that only show
// goods data are left out. Each row binds number, F_index and then the stored cells, converted by
// cellValue.
DocResult DocumentStore::insertLines(const QString &number, const QList<DocumentLine> &lines) const
{
    const DocumentKind &k = mKind;
    QList<int> stored;
    QString cols = QStringLiteral("f_proofno, F_index");
    for (int c = 1; c < k.columnCount(); ++c) {
        if (!k.columns[c].field.isEmpty()) {
            stored << c;
            cols += QStringLiteral(", ") + k.columns[c].field;
        }
    }
    QString one = QStringLiteral("(?, ?");
    for (int i = 0; i < stored.size(); ++i)
        one += QStringLiteral(", ?");
    one += QLatin1Char(')');
    // A few lines per statement: one round trip instead of one per line.
    constexpr qsizetype kChunk = 20;
    // 45 lines run as three statements, of 20, 20 and 5 rows. A cell that does not convert returns
    // Invalid before its chunk executes, but earlier chunks have already run inside save's
    // transaction.
    for (qsizetype from = 0; from < lines.size(); from += kChunk) {
        const qsizetype n = std::min(kChunk, lines.size() - from);
        QString sql = QStringLiteral("INSERT INTO ") + k.lineTable + QStringLiteral(" (") + cols + QStringLiteral(") VALUES ");
        for (qsizetype i = 0; i < n; ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + one;
        QSqlQuery q(mDb);
        q.prepare(sql);
        for (qsizetype i = from; i < from + n; ++i) {
            const DocumentLine &line = lines[i];
            q.addBindValue(number);
            q.addBindValue(line.index);
            for (int c : stored) {
                QVariant v;
                if (!DocumentLines::cellValue(k, c, line.cells.value(c), &v)) {
                    const DbResult bad = lineRefusal(line.index, k.columns[c].title + QStringLiteral(" 输入格式错误"),
                                                               k.columns[c].title);
                    return {DocStatus::Invalid, bad.reason, {}, bad.userText};
                }
                q.addBindValue(v);
            }
        }
        if (!q.exec())
            return failed(QStringLiteral("document lines"), q);
    }
    return {};
}

// Cell checks run before the transaction opens, so an Invalid result never touches the database.
DocResult DocumentStore::save(DocumentHead head, const QList<DocumentLine> &lines, const QString &replacing)
{
    QString userText;
    const QString bad = invalidCell(lines, &userText);
    if (!bad.isEmpty())
        return {DocStatus::Invalid, bad, {}, userText};
    Transaction t(mDb);
    if (!t.isActive())
        return {DocStatus::Failed, t.error(), {}};
    // When replacing, the document's own number overrides whatever head.number held. The head is
    // deleted only under the kind condition; zero affected rows means someone else audited or
    // deleted it, and nothing more is done.
    if (!replacing.trimmed().isEmpty()) {
        head.number = replacing.trimmed();
        // Only while nobody audited or deleted it meanwhile.
        QSqlQuery del(mDb);
        del.prepare(QStringLiteral("DELETE FROM ") + mKind.headTable + QStringLiteral(" WHERE F_proofno = ?")
                    + QString(kindCondition(mKind.headTable)));
        del.addBindValue(head.number);
        if (!del.exec())
            return failed(QStringLiteral("replace head"), del);
        if (del.numRowsAffected() != 1)
            return {DocStatus::AlreadyAudited, {}, head.number};
        del.prepare(QStringLiteral("DELETE FROM ") + mKind.lineTable + QStringLiteral(" WHERE f_proofno = ?"));
        del.addBindValue(head.number);
        if (!del.exec())
            return failed(QStringLiteral("replace lines"), del);
    } else {
        // The number is drawn inside the transaction, so it belongs to this save's transaction and
        // is not committed if the save returns early.
        head.number = NextDocumentNumber(mKind.numberKey, mDb);
        if (head.number.isEmpty())
            return {DocStatus::Failed, QStringLiteral("no document number for ") + mKind.numberKey, {}};
    }
    // The storing hook works on a copy and may change both head and lines. Every later check, the
    // total and the inserts all use what the hook left.
    QList<DocumentLine> stored = lines;
    if (mKind.hooks.storing) {
        const DbResult h = mKind.hooks.storing(mDb, head, &stored);
        if (!h)
            return {DocStatus::Failed, h.reason, {}, h.userText};
    }
    if (mKind.partnerAndLineRequired && (head.partnerId.isNull() || stored.isEmpty()))
        return {DocStatus::Failed, QStringLiteral("a document without a supplier or without a line"), {}};
    // Runs after the hook, so goods ids the hook added or changed are checked too.
    DocResult r = unknownGoods(stored);
    if (!r)
        return r;
    // The head's total is the sum of the lines stored with it, whatever the form added up, so
    // the audit books what the lines hold.
    if (mKind.amountColumn >= 0) {
        // Lines whose amount cell does not convert, or converts to NULL, add nothing to the total.
        // Two lines converting to 1250 and 300 fen give a head total of 1550.
        head.totalFen = 0;
        for (const DocumentLine &line : stored) {
            QVariant v;
            if (DocumentLines::cellValue(mKind, mKind.amountColumn, line.cells.value(mKind.amountColumn), &v) && !v.isNull())
                head.totalFen += Money::toFen(v.toDouble());
        }
    }
    // headFirst decides which table is written first. Whichever insert fails, its result is
    // returned and the second insert is not run.
    if (mKind.headFirst) {
        if (!(r = insertHead(head)) || !(r = insertLines(head.number, stored)))
            return r;
    } else {
        if (!(r = insertLines(head.number, stored)) || !(r = insertHead(head)))
            return r;
    }
    if (mKind.hooks.saved) {
        const DbResult h = mKind.hooks.saved(mDb, head, stored);
        if (!h)
            return {DocStatus::Failed, h.reason, {}, h.userText};
    }
    if (!t.commit())
        return {DocStatus::Failed, t.error(), {}};
    return {DocStatus::Ok, {}, head.number};
}

// Runs only when column 1 stores F_spid. Cells that do not parse count as id 0, and each id is
// looked up once.
DocResult DocumentStore::unknownGoods(const QList<DocumentLine> &lines) const
{
    if (mKind.columnCount() < 2 || mKind.columns[1].field.compare(QStringLiteral("F_spid"), Qt::CaseInsensitive) != 0)
        return {};
    QList<qlonglong> ids;
    for (const DocumentLine &line : lines) {
        const qlonglong id = line.cells.value(1).trimmed().toLongLong();
        if (!ids.contains(id))
            ids << id;
    }
    QSet<qlonglong> found;
    constexpr qsizetype kChunk = 100;
    // Ids are checked 100 at a time in an IN list, so 250 distinct ids take three queries of 100,
    // 100 and 50.
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const qsizetype n = std::min(kChunk, ids.size() - from);
        QStringList marks(n, QStringLiteral("?"));
        QSqlQuery q(mDb);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT F_spid FROM goods WHERE F_spid IN (") + marks.join(QStringLiteral(", "))
                  + QStringLiteral(")"));
        for (qsizetype i = from; i < from + n; ++i)
            q.addBindValue(ids[i]);
        if (!q.exec())
            return failed(QStringLiteral("line goods"), q);
        while (q.next())
            found.insert(q.value(0).toLongLong());
    }
    // The first line whose id was not found is refused by its F_index, quoting the trimmed text as
    // typed. An empty line list passes.
    for (const DocumentLine &line : lines) {
        const QString id = line.cells.value(1).trimmed();
        if (!found.contains(id.toLongLong())) {
            const DbResult bad = lineRefusal(line.index, QStringLiteral("编号%1的商品不存在").arg(id),
                                             QStringLiteral("goods %1 does not exist").arg(id));
            return {DocStatus::Invalid, bad.reason, {}, bad.userText};
        }
    }
    return {};
}

// The head delete carries the kind condition and must hit exactly one row; otherwise the result is
// AlreadyAudited and the lines stay untouched.
DocResult DocumentStore::remove(const QString &number)
{
    const QString no = number.trimmed();
    Transaction t(mDb);
    if (!t.isActive())
        return {DocStatus::Failed, t.error(), {}};
    QSqlQuery q(mDb);
    q.prepare(QStringLiteral("DELETE FROM ") + mKind.headTable + QStringLiteral(" WHERE F_proofno = ?")
              + kindCondition(mKind.headTable));
    q.addBindValue(no);
    if (!q.exec())
        return failed(QStringLiteral("delete head"), q);
    if (q.numRowsAffected() != 1)
        return {DocStatus::AlreadyAudited, {}, no};
    q.prepare(QStringLiteral("DELETE FROM ") + mKind.lineTable + QStringLiteral(" WHERE f_proofno = ?"));
    q.addBindValue(no);
    if (!q.exec())
        return failed(QStringLiteral("delete lines"), q);
    if (!t.commit())
        return {DocStatus::Failed, t.error(), {}};
    return {DocStatus::Ok, {}, no};
}

// Kinds without an audit are refused before any transaction opens.
DocResult DocumentStore::audit(const QString &number, const QString &user, const QString &date)
{
    if (!mKind.hasAudit)
        return {DocStatus::Failed, QStringLiteral("kind has no audit"), {}};
    const QString no = number.trimmed();
    Transaction t(mDb);
    if (!t.isActive())
        return {DocStatus::Failed, t.error(), {}};
    // The stamp is the claim: of two workstations auditing at once only one hits the row.
    QSqlQuery q(mDb);
    // kindCondition includes f_checkflag = 0, so a second audit of the same document affects no
    // row and gets AlreadyAudited.
    q.prepare(QStringLiteral("UPDATE ") + mKind.headTable + QStringLiteral(" SET f_checkflag = 1, ") + mKind.auditDateColumn
              + QStringLiteral(" = ?, ") + mKind.auditManColumn + QStringLiteral(" = ? WHERE F_proofno = ?")
              + kindCondition(mKind.headTable));
    q.addBindValue(date);
    q.addBindValue(user);
    q.addBindValue(no);
    if (!q.exec())
        return failed(QStringLiteral("audit stamp"), q);
    if (q.numRowsAffected() != 1)
        return {DocStatus::AlreadyAudited, {}, no};
    if (mKind.hooks.audited) {
        // The document is loaded after the stamp through the same connection and transaction, and
        // the audited hook receives its head and lines. A failed load or hook returns before
        // commit.
        Document doc;
        const DocResult r = loadIn(no, &doc);
        if (!r)
            return r;
        const DbResult h = mKind.hooks.audited(mDb, doc.head, doc.lines);
        if (!h)
            return {DocStatus::Failed, h.reason, {}, h.userText};
    }
    if (!t.commit())
        return {DocStatus::Failed, t.error(), {}};
    return {DocStatus::Ok, {}, no};
}

// Head, lines, goods and client are joined with LEFT JOINs, so a head without lines still gives
// one row, with NULL line and goods values.
DbResult DocumentStore::reportData(const QString &number, ReportData *out) const
{
    const DocumentKind &k = mKind;
    QStringList cols{QStringLiteral("h.F_proofno")};
    for (const QString &c : {k.dateColumn, k.staffColumn, k.partnerColumn, k.totalColumn, k.remarkColumn, k.operatorColumn})
        if (!c.isEmpty())
            cols << QStringLiteral("h.") + c;
    if (k.hasAudit)
        cols << QStringLiteral("h.") + k.auditDateColumn << QStringLiteral("h.") + k.auditManColumn;
    for (const QString &e : k.extraHeadColumns)
        cols << QStringLiteral("h.") + e;
    // The head's fields print under their own names, as the templates' head parts name them;
    // a line field named like a head column (a line's amount or remark beside the sheet's)
    // prints as line_<name> in the rows.
    QStringList headNames;
    // mid(2) strips the two-character alias, so "h.F_proofno" becomes "F_proofno".
    for (const QString &c : cols)
        headNames << c.mid(2);
    QStringList lineFields;
    for (const LineColumn &c : k.columns)
        if (!c.field.isEmpty())
            lineFields << c.field;
    cols << QStringLiteral("m.F_index");
    // With total column F_amount and a line field F_amount, the line's item becomes "m.F_amount AS
    // line_F_amount", and the name comparison ignores case.
    for (const QString &f : lineFields)
        cols << QStringLiteral("m.") + f
                + (headNames.contains(f, Qt::CaseInsensitive) ? QStringLiteral(" AS line_") + f : QString());
    cols << QStringLiteral("g.F_goodsname") << QStringLiteral("g.F_goodstyle") << QStringLiteral("g.F_goodsarea")
         << QStringLiteral("g.F_goodsunit");
    if (!k.partnerColumn.isEmpty())
        cols << QStringLiteral("c.F_clientname");
    // Drops select items spelled identically, for example an extra head column that repeats a
    // standard one, before the names are mapped back.
    cols.removeDuplicates();
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + k.headTable
        + QStringLiteral(" h LEFT JOIN ") + k.lineTable + QStringLiteral(" m ON m.f_proofno = h.F_proofno "
                                                                         "LEFT JOIN goods g ON g.F_spid = m.F_spid");
    if (!k.partnerColumn.isEmpty())
        sql += QStringLiteral(" LEFT JOIN client c ON c.F_ksid = h.") + k.partnerColumn;
    // The kind's reportOrder, when set, sorts ahead of F_index.
    sql += QStringLiteral(" WHERE h.F_proofno = ? ORDER BY ")
        + (k.reportOrder.isEmpty() ? QString() : k.reportOrder + QStringLiteral(", ")) + QStringLiteral("m.F_index");
    QSqlQuery q(mDb);
    q.prepare(sql);
    q.addBindValue(number.trimmed());
    if (!q.exec())
        return DbResult::failure(q.lastError());
    *out = ReportData::fromQuery(q);
    // The template names the columns as the tables spell them, whatever the engine returns.
    for (int i = 0; i < out->columns.size() && i < cols.size(); ++i)
        out->columns[i] = cols[i].contains(QStringLiteral(" AS ")) ? cols[i].section(QStringLiteral(" AS "), 1)
                                                                   : cols[i].mid(2);
    return DbResult::success();
}
