#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One field a user may set conditions on, cut from a field line
// "caption?column?type letter?extra" (a two-valued field's extra: "value for 0?value for 1").
struct QueryField {
    enum class Kind { Other, Text, Number, Date, TwoValued };

    QString caption;
    QString column;
    QString type;
    QString extra;
    Kind kind = Kind::Other;

    static QueryField parse(const QString &line);
    // The two display values of a two-valued field (0 first).
    QStringList twoValues() const;
    // The entries of the comparison list for this field, "= (等于)" ...
    QStringList comparisons() const;
};

// The WHERE text a user composes condition by condition in the condition dialog. Each added
// condition is kept twice: as the text the user is shown (values written into it, as the
// message after the dialog shows it) and as the statement that really runs, where every
// value is a bound "?" and nothing typed becomes SQL.
class QueryConditions
{
public:
    enum class Connector { And, Or, Not };
    // Logic list entries in the order the dialog offers them.
    static QStringList connectorEntries();

    struct Input {
        QString text;        // the value edit
        QDate date;          // the date picker
        int twoValue = 0;    // the two-value list's entry (0 or 1)
    };

    // What F8 gives: `whereText` as shown (begins and ends with a blank, or empty),
    // `sqlWhere` the same with "?" for every value and `values` to bind in order.
    struct Result {
        QString whereText;
        QString sqlWhere;
        QVariantList values;
    };

    QString dateSeparator = QStringLiteral("'");
    QString whereWord = QStringLiteral("WHERE");

    // Adds a condition; returns the message that refuses it ("不合法的值!"), empty when added.
    // `comparison` is an entry of field.comparisons().
    QString add(const QueryField &field, const QString &comparison, const Input &input, bool open, bool close,
                Connector connector);
    void clear();
    bool isEmpty() const { return mLines.isEmpty(); }

    // The conditions in words, one line each, as the dialog's memo shows them.
    QStringList displayLines() const;

    // The finished text. With a date range, `dateColumn` between the two moments' dates
    // (the earlier first; "=" when they are equal) comes first.
    Result finish(bool dateRange, const QString &dateColumn, const QDateTime &start, const QDateTime &end) const;

    // Every "'" doubled, for the text that shows values inline.
    static QString QuoteSqlText(const QString &text);

private:
    struct Line {
        QString text;    // with values written in
        QString sql;     // with "?"
        QVariantList values;
        QString display;
    };
    QList<Line> mLines;
};
