/*
 * Builds the WHERE clause of the query windows from conditions added one at a time. QueryField
 * parses a field description line into a caption, column, type and extra part, and from the type
 * letter picks which comparisons are offered. QueryConditions::add turns one field, comparison and
 * value into a Line held in three forms: SQL text with literal values, SQL with placeholders plus
 * the values to bind, and a wording in Chinese for the list. finish joins the lines after an
 * optional date range and drops the last line's connector, keeping placeholders and values in the
 * same order.
 */
#include "app/core/queryconditions.h"

#include <QRegularExpression>

namespace {

// Each of the four parts of a field line is cut to this many characters.
constexpr int kPartLimit = 255;

// Cuts `rest` at its first "?": the text before it, and `rest` becomes what follows.
// Without a "?" the whole text is returned and `rest` stays as it is when `keepRest`.
QString cutFirst(QString &rest, bool keepRest)
{
    const qsizetype at = rest.indexOf(u'?');
    if (at < 0) {
        const QString whole = rest;
        if (!keepRest)
            rest.clear();
        return whole;
    }
    const QString head = rest.left(at);
    rest = rest.mid(at + 1);
    return head;
}

// A number as the old program read it, without its tolerance for "inf", "nan" or exponents.
bool isDecimal(const QString &text)
{
    // Accepts "12", "-3", "12." and ".5", but not "." alone or an empty text.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text.trimmed()).hasMatch();
}

// op is the SQL operator written into the clause, words its reading in the list, and like says
// where the % goes.
struct Operator {
    QString op;
    QString words;
    enum class Like { None, Begins, Ends, Contains } like = Like::None;
};

Operator operatorOf(const QString &entry)
{
    // Only the first word of an entry counts, so "<= (小于等于)" gives "<="; an unknown head gives an
    // empty op, which add rejects.
    const QString head = entry.section(u' ', 0, 0);
    if (head == u"左Like")
        return {QStringLiteral("Like"), QStringLiteral("左边像"), Operator::Like::Begins};
    if (head == u"右Like")
        return {QStringLiteral("Like"), QStringLiteral("右边像"), Operator::Like::Ends};
    if (head == u"完全Like")
        return {QStringLiteral("Like"), QStringLiteral("像"), Operator::Like::Contains};
    static const QList<std::pair<QString, QString>> words = {
        {QStringLiteral("="), QStringLiteral("等于")},     {QStringLiteral("<>"), QStringLiteral("不等于")},
        {QStringLiteral("<"), QStringLiteral("小于")},     {QStringLiteral("<="), QStringLiteral("小于等于")},
        {QStringLiteral(">"), QStringLiteral("大于")},     {QStringLiteral(">="), QStringLiteral("大于等于")},
        {QStringLiteral("In"), QStringLiteral("In")}};
    for (const auto &w : words)
        if (w.first == head)
            return {w.first, w.second};
    return {};
}

// Removes the connector the last condition left at the end.
QString dropTrailingConnector(QString t)
{
    auto endsWith = [&t](const QString &word) { return t.endsWith(word, Qt::CaseInsensitive); };
    // AND NOT is tried first because it also ends with NOT, and chopping three characters would
    // leave a dangling AND.
    if (endsWith(QStringLiteral("AND NOT")))
        t.chop(7);
    else if (endsWith(QStringLiteral("OR")))
        t.chop(2);
    else if (endsWith(QStringLiteral("AND")) || endsWith(QStringLiteral("NOT")))
        t.chop(3);
    return t;
}

QString finishText(const QString &t)
{
    // A text that trims down to a bare WHERE, AND or OR becomes empty; any other text is padded
    // with a space on each side so it can be pasted between other SQL.
    const QString trimmed = dropTrailingConnector(t.trimmed()).trimmed();
    for (const char *bare : {"WHERE", "AND", "OR"})
        if (trimmed.compare(QLatin1String(bare), Qt::CaseInsensitive) == 0)
            return QString();
    return u' ' + trimmed + u' ';
}

QString joinLines(const QStringList &lines)
{
    return lines.join(u'\n').trimmed();
}

} // namespace

// "名称?F_Name?S" gives caption 名称, column F_Name and type S. "状态?F_State?B?否?是" also keeps "否?是" as
// extra. With a single "?" the column and type are both the second part, and without any "?" the
// caption, column and type are all the whole line.
QueryField QueryField::parse(const QString &line)
{
    QueryField f;
    QString rest = line.trimmed();
    if (rest.contains(u'?'))
        f.caption = cutFirst(rest, false);
    else
        f.caption = rest;
    f.column = cutFirst(rest, true);
    if (rest.contains(u'?')) {
        f.type = cutFirst(rest, false);
        f.extra = rest;
    } else {
        f.type = rest;
    }
    f.caption.truncate(kPartLimit);
    f.column.truncate(kPartLimit);
    f.type.truncate(kPartLimit);
    f.extra.truncate(kPartLimit);
    // The type letter is compared case-insensitively; any other type leaves kind as it was
    // initialised.
    const QString t = f.type.toUpper();
    if (t == u"S")
        f.kind = Kind::Text;
    else if (t == u"I")
        f.kind = Kind::Number;
    else if (t == u"D")
        f.kind = Kind::Date;
    else if (t == u"B")
        f.kind = Kind::TwoValued;
    return f;
}

// An extra "否?是" gives {"否", "是"}, read by add at index 0 or 1 for the stored values 0 and 1;
// without a "?" the second text is empty.
QStringList QueryField::twoValues() const
{
    const qsizetype at = extra.indexOf(u'?');
    if (at < 0)
        return {extra, QString()};
    return {extra.left(at), extra.mid(at + 1)};
}

// Two-valued fields get only = and <>, and dates get the six plain comparisons. Like is added for
// text and untyped fields, and In for those and numbers.
QStringList QueryField::comparisons() const
{
    if (kind == Kind::TwoValued)
        return {QStringLiteral("= (等于)"), QStringLiteral("<> (不等于)")};
    QStringList list = {QStringLiteral("= (等于)"),     QStringLiteral("> (大于)"),
                        QStringLiteral("< (小于)"),     QStringLiteral(">= (大于等于)"),
                        QStringLiteral("<= (小于等于)"), QStringLiteral("<> (不等于)")};
    if (kind == Kind::Other || kind == Kind::Text)
        list << QStringLiteral("左Like (左边像)") << QStringLiteral("右Like (右边像)") << QStringLiteral("完全Like (像)");
    if (kind == Kind::Other || kind == Kind::Text || kind == Kind::Number)
        list << QStringLiteral("In (在...中)");
    return list;
}

QStringList QueryConditions::connectorEntries()
{
    return {QStringLiteral("AND (并且)"), QStringLiteral("OR (或者)"), QStringLiteral("NOT (不)")};
}

// Doubles single quotes, so O'Neil becomes O''Neil. Only the shown text goes through it; the bound
// values keep the text as typed.
QString QueryConditions::QuoteSqlText(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString QueryConditions::add(const QueryField &field, const QString &comparison, const Input &input, bool open,
                             bool close, Connector connector)
{
    const Operator op = operatorOf(comparison);
    // Returns the message to show; an empty result means the condition was added.
    if (op.op.isEmpty())
        return QStringLiteral("请输入比较符!");
    const bool number = field.kind == QueryField::Kind::Number;
    // Literal texts and dates in the shown text get single quotes, while numbers stand bare.
    const QString q = number ? QString() : QStringLiteral("'");
    QString value = input.text.trimmed();

    QString text;    // the value written into the shown text
    QString display; // the value in words
    QString sql;     // the value's placeholders
    QVariantList values;
    // Numbers are bound as text and read by the database as exact decimals, so a fraction is
    // compared as typed on both engines.
    const QString numberMark = QStringLiteral("CAST(? AS NUMERIC)");

    if (field.kind == QueryField::Kind::Date) {
        const QString iso = input.date.toString(QStringLiteral("yyyy-MM-dd"));
        text = dateSeparator + iso + dateSeparator;
        display = input.date.toString(QStringLiteral("yyyy年MM月dd日"));
        sql = QStringLiteral("?");
        values << iso;
    } else if (field.kind == QueryField::Kind::TwoValued) {
        // Any choice other than 1 counts as 0.
        const int chosen = input.twoValue == 1 ? 1 : 0;
        text = q + QString::number(chosen) + q;
        display = q + field.twoValues().value(chosen) + q;
        sql = QStringLiteral("?");
        values << QString::number(chosen);
    } else if (op.op == u"In") {
        QStringList items;
        if (number) {
            // For numbers ",1,2," becomes "1,2", an empty list becomes "0", and each trimmed item
            // must be a decimal. Text items are split without trimming, so a blank after a comma
            // stays in the value.
            while (value.startsWith(u','))
                value.remove(0, 1);
            while (value.endsWith(u','))
                value.chop(1);
            if (value.isEmpty())
                value = QStringLiteral("0");
            items = value.split(u',');
            for (QString &item : items) {
                item = item.trimmed();
                if (!isDecimal(item))
                    return QStringLiteral("不合法的值!");
            }
        } else {
            items = value.split(u',');
        }
        // Each comma becomes q,q, so "a,b" is shown as ('a','b'), while for numbers q is empty and
        // "1,2" stays (1,2). One placeholder follows for each item.
        text = u'(' + q + QuoteSqlText(value).replace(u',', q + u',' + q) + q + u')';
        display = text;
        QStringList marks;
        for (const QString &item : std::as_const(items)) {
            marks << (number ? numberMark : QStringLiteral("?"));
            values << item;
        }
        sql = u'(' + marks.join(QStringLiteral(", ")) + u')';
    } else if (op.op == u"Like") {
        // The user's own % and _ stay wildcards, as they always have.
        const QString v = QuoteSqlText(value);
        QString pattern = value;
        // For value "ab": Begins shows 'ab%' and binds "ab%", Ends binds "%ab", and Contains binds
        // "%ab%".
        if (op.like == Operator::Like::Begins) {
            text = q + v + u'%' + q;
            pattern = value + u'%';
        } else if (op.like == Operator::Like::Ends) {
            text = q + u'%' + v + q;
            pattern = u'%' + value;
        } else {
            text = q + u'%' + v + u'%' + q;
            pattern = u'%' + value + u'%';
        }
        display = q + v + q;
        sql = QStringLiteral("?");
        values << pattern;
    } else {
        if (number) {
            // An empty number is read as 0 before it is checked.
            if (value.isEmpty())
                value = QStringLiteral("0");
            if (!isDecimal(value))
                return QStringLiteral("不合法的值!");
        }
        text = q + QuoteSqlText(value) + q;
        display = text;
        sql = number ? numberMark : QStringLiteral("?");
        values << (number ? value.trimmed() : value);
    }

    // Indexed by int(connector) in the order of connectorEntries: AND, OR, NOT. NOT is written as
    // AND NOT, so it negates the next condition.
    static const QString sqlConnectors[] = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("AND NOT")};
    static const QString connectorWords[] = {QStringLiteral("并且"), QStringLiteral("或者"), QStringLiteral("不")};
    const int c = int(connector);
    const QString openText = open ? QStringLiteral("(") : QString();
    const QString closeText = close ? QStringLiteral(")") : QString();
    // text and sql share head and tail and differ only in the value. For F_Qty > 5 joined by AND,
    // text is " F_Qty > 5  AND " and sql is " F_Qty > CAST(? AS NUMERIC)  AND ", with the single
    // value "5".
    const QString head = openText + u' ' + field.column + u' ' + op.op + u' ';
    const QString tail = u' ' + closeText + u' ' + sqlConnectors[c] + u' ';
    Line line;
    line.text = head + text + tail;
    line.sql = head + sql + tail;
    line.values = values;
    line.display = openText + u' ' + field.caption + u' ' + op.words + u' ' + display + u' ' + closeText + u' '
                   + connectorWords[c] + u' ';
    mLines.append(line);
    return QString();
}

void QueryConditions::clear()
{
    mLines.clear();
}

QStringList QueryConditions::displayLines() const
{
    QStringList out;
    for (const Line &l : mLines)
        out << l.display;
    return out;
}

QueryConditions::Result QueryConditions::finish(bool dateRange, const QString &dateColumn, const QDateTime &start,
                                                const QDateTime &end) const
{
    QStringList texts, sqls;
    QVariantList values;
    for (const Line &l : mLines) {
        texts << l.text;
        sqls << l.sql;
    }
    QString t, s;
    if (dateRange) {
        const QString sep = dateSeparator;
        QString ds = start.date().toString(QStringLiteral("yyyy-MM-dd"));
        QString de = end.date().toString(QStringLiteral("yyyy-MM-dd"));
        // The full date-times are compared, but only their days are used, so two different times
        // on one day give a BETWEEN over that day.
        if (end == start) {
            t = whereWord + QStringLiteral(" ( ") + dateColumn + QStringLiteral(" =") + sep + ds + sep
                + QStringLiteral(" ) AND ");
            s = whereWord + QStringLiteral(" ( ") + dateColumn + QStringLiteral(" = ? ) AND ");
            values << ds;
        } else {
            // A start later than the end is swapped, so BETWEEN gets the earlier day first in both
            // the text and the values.
            if (end < start)
                std::swap(ds, de);
            t = whereWord + QStringLiteral(" ( ") + dateColumn + QStringLiteral(" BETWEEN  ") + sep + ds + sep
                + QStringLiteral(" AND ") + sep + de + sep + QStringLiteral(") AND ");
            s = whereWord + QStringLiteral(" ( ") + dateColumn + QStringLiteral(" BETWEEN ? AND ?) AND ");
            values << ds << de;
        }
    } else {
        t = whereWord + u' ';
        s = whereWord + u' ';
    }
    // The date range ends in AND and each line ends in its connector; finishText drops whichever
    // comes last.
    t += joinLines(texts);
    s += joinLines(sqls);
    Result r;
    r.whereText = finishText(t);
    r.sqlWhere = finishText(s);
    // With no conditions and no date range the clause is empty, and then no values are returned
    // either; otherwise the range's values come before those of the lines, in placeholder order.
    if (!r.sqlWhere.isEmpty()) {
        r.values = values;
        for (const Line &l : mLines)
            r.values += l.values;
    }
    return r;
}
