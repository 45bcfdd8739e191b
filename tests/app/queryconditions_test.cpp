/*
 * Tests QueryField parsing of a field line, and tests QueryConditions building WHERE clauses from
 * condition steps and an optional date range. A field line splits on '?' into a caption, a column,
 * a type letter and, for two-valued fields, the two entry names. The type decides which
 * comparisons are offered. Each conditions row feeds its steps through addStep, then calls finish
 * with or without a date range. It then compares the memo lines, the shown WHERE text, the bound
 * SQL and its values, and checks that clear leaves nothing behind.
 */
#include "testregistry.h"

#include "app/core/queryconditions.h"

#include <QTest>

namespace {

// One condition as the dialog adds it: "field line|comparison|value|brackets|connector",
// brackets "(", ")", "()" or empty, connector 0 AND, 1 OR, 2 NOT. A date value is yyyy-MM-dd,
// a two-valued one the entry's index.
QString addStep(QueryConditions &c, const QString &step)
{
    // Every step must carry all five pipe-separated parts, empty ones included as in "O'Neil||0",
    // because at(0) to at(4) are all read.
    const QStringList p = step.split(u'|');
    const QueryField f = QueryField::parse(p.at(0));
    QueryConditions::Input in;
    in.text = p.at(2);
    // All three input forms are filled from the same value text, so whichever form the field's
    // type uses is present. A text that is not yyyy-MM-dd gives an invalid date, and a non-number
    // gives 0.
    in.date = QDate::fromString(p.at(2), QStringLiteral("yyyy-MM-dd"));
    // For a two-valued field the value text is the entry index. For example "1" picks the second
    // name: it is shown as '是' but written to SQL as '1'.
    in.twoValue = p.at(2).toInt();
    // Brackets are tested per character, so "()" opens and closes around one condition. The
    // connector digit is cast straight to the enum. The returned message is empty when the step is
    // taken.
    return c.add(f, p.at(1), in, p.at(3).contains(u'('), p.at(3).contains(u')'),
                 QueryConditions::Connector(p.at(4).toInt()));
}

QDateTime at(const QString &text)
{
    // Parses a range end. The time part does not reach the WHERE text: "2024-01-31 12:00" ends up
    // as '2024-01-31'.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

class QueryConditionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("twoValues");
        using K = QueryField::Kind;
        QTest::newRow("text") << "品名?F_goodsname?S" << "品名" << "F_goodsname" << int(K::Text) << QStringList{QString(), QString()};
        // With no '?' at all, the whole line is both the caption and the column, and the kind is
        // Other.
        QTest::newRow("no mark: one name for all") << "F_name" << "F_name" << "F_name" << int(K::Other) << QStringList{QString(), QString()};
        // A caption and column with no type letter give kind Other.
        QTest::newRow("no type: column is the type") << "名?col" << "名" << "col" << int(K::Other) << QStringList{QString(), QString()};
        // Surrounding blanks are trimmed and the type letter matches in either case, so 'i' gives
        // Number.
        QTest::newRow("lower-case letter, blanks") << "  数量?F_qty?i  " << "数量" << "F_qty" << int(K::Number) << QStringList{QString(), QString()};
        QTest::newRow("date") << "日期?s.F_date?D" << "日期" << "s.F_date" << int(K::Date) << QStringList{QString(), QString()};
        // Only a two-valued line keeps the names after the type letter. Every other kind gives a
        // pair of empty strings.
        QTest::newRow("two-valued") << "停用?f_stop?b?否?是" << "停用" << "f_stop" << int(K::TwoValued) << QStringList{"否", "是"};
        // A 300-character caption is cut to its first 255 characters.
        QTest::newRow("long caption cut") << QString(300, u'x') + "?c?S" << QString(255, u'x') << "c" << int(K::Text) << QStringList{QString(), QString()};
    }

    void fieldLines()
    {
        QFETCH(QString, line);
        const QueryField f = QueryField::parse(line);
        QTEST(f.caption, "caption");
        QTEST(f.column, "column");
        QTEST(int(f.kind), "kind");
        QTEST(f.twoValues(), "twoValues");
    }

    void comparisonsFollowTheType()
    {
        // The number of comparisons depends on the kind: text 10, number 7 ending with In, date 6,
        // and two-valued only equal and not equal.
        QCOMPARE(QueryField::parse(QStringLiteral("a?b?S")).comparisons().size(), 10);
        QCOMPARE(QueryField::parse(QStringLiteral("a?b?I")).comparisons().last(), QStringLiteral("In (在...中)"));
        QCOMPARE(QueryField::parse(QStringLiteral("a?b?I")).comparisons().size(), 7);
        QCOMPARE(QueryField::parse(QStringLiteral("a?b?D")).comparisons().size(), 6);
        QCOMPARE(QueryField::parse(QStringLiteral("a?b?B?n?y")).comparisons(),
                 (QStringList{QStringLiteral("= (等于)"), QStringLiteral("<> (不等于)")}));
    }

    void conditions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("range");    // "start|end" or empty: no date range on F_date
        QTest::addColumn<QString>("refused");  // message of the last step
        QTest::addColumn<QString>("display");  // memo lines joined, blanks collapsed
        QTest::addColumn<QString>("text");     // shown WHERE text, blanks collapsed
        QTest::addColumn<QString>("sql");      // bound form, blanks collapsed
        QTest::addColumn<QVariantList>("values");

        QTest::newRow("nothing") << QStringList() << "" << "" << "" << "" << "" << QVariantList();
        // The quote is doubled only in the shown texts. The bound value keeps the single quote as
        // typed.
        QTest::newRow("quote doubled, value bound as typed")
            << QStringList{"姓名?name?S|= (等于)|O'Neil||0"} << "" << ""
            << "姓名 等于 'O''Neil' 并且" << "WHERE name = 'O''Neil'" << "WHERE name = ?" << QVariantList{"O'Neil"};
        // The empty items from the leading and trailing commas are dropped, and each remaining
        // number gets its own CAST placeholder.
        QTest::newRow("number list cleaned")
            << QStringList{"编号?F_spid?I|In (在...中)|,1,2,||0"} << "" << ""
            << "编号 In (1,2) 并且" << "WHERE F_spid In (1,2)"
            << "WHERE F_spid In (CAST(? AS NUMERIC), CAST(? AS NUMERIC))" << QVariantList{"1", "2"};
        // One non-number refuses the whole step, so every output below stays empty.
        QTest::newRow("number list with a word")
            << QStringList{"编号?F_spid?I|In (在...中)|1,x||0"} << "" << "不合法的值!" << "" << "" << "" << QVariantList();
        // Only a plain decimal passes: "inf" is refused.
        QTest::newRow("not a strict decimal")
            << QStringList{"数量?F_qty?I|= (等于)|inf||0"} << "" << "不合法的值!" << "" << "" << "" << QVariantList();
        // An empty number text is taken as 0, both shown and bound.
        QTest::newRow("empty number is 0")
            << QStringList{"数量?F_qty?I|> (大于)|||0"} << "" << ""
            << "数量 大于 0 并且" << "WHERE F_qty > 0" << "WHERE F_qty > CAST(? AS NUMERIC)" << QVariantList{"0"};
        QTest::newRow("text list")
            << QStringList{"名?nm?S|In (在...中)|a,b'c||0"} << "" << ""
            << "名 In ('a','b''c') 并且" << "WHERE nm In ('a','b''c')" << "WHERE nm In (?, ?)" << QVariantList{"a", "b'c"};
        // Contains wraps the text in % but leaves the user's '_' as typed, so in Like it still
        // matches any single character.
        QTest::newRow("contains keeps the user's wildcards")
            << QStringList{"品名?F_goodsname?S|完全Like (像)|阿_莫||0"} << "" << ""
            << "品名 像 '阿_莫' 并且" << "WHERE F_goodsname Like '%阿_莫%'" << "WHERE F_goodsname Like ?" << QVariantList{"%阿_莫%"};
        // Begins-with adds a trailing %, ends-with adds a leading %. The first step's connector 0
        // joins the two with AND, and each step gets its own memo line.
        QTest::newRow("begins and ends")
            << QStringList{"品名?g?S|左Like (左边像)|阿||0", "品名?g?S|右Like (右边像)|林||0"} << "" << ""
            << "品名 左边像 '阿' 并且\n品名 右边像 '林' 并且" << "WHERE g Like '阿%' AND g Like '%林'"
            << "WHERE g Like ? AND g Like ?" << QVariantList{"阿%", "%林"};
        // A range alone adds no memo line. In the WHERE text it stands inside brackets.
        QTest::newRow("date range")
            << QStringList() << "2024-01-01 00:00|2024-01-31 12:00" << "" << ""
            << "WHERE ( F_date BETWEEN '2024-01-01' AND '2024-01-31')" << "WHERE ( F_date BETWEEN ? AND ?)"
            << QVariantList{"2024-01-01", "2024-01-31"};
        // Reversed ends are swapped, so BETWEEN always runs from the earlier date to the later
        // one.
        QTest::newRow("date range reversed")
            << QStringList() << "2024-01-31 00:00|2024-01-01 00:00" << "" << ""
            << "WHERE ( F_date BETWEEN '2024-01-01' AND '2024-01-31')" << "WHERE ( F_date BETWEEN ? AND ?)"
            << QVariantList{"2024-01-01", "2024-01-31"};
        // Equal ends give = instead of BETWEEN. The range comes first and is joined to the
        // conditions with AND.
        QTest::newRow("date range equal, then a condition")
            << QStringList{"名?nm?S|= (等于)|a||0"} << "2024-01-05 00:00|2024-01-05 00:00" << "" << "名 等于 'a' 并且"
            << "WHERE ( F_date ='2024-01-05' ) AND nm = 'a'" << "WHERE ( F_date = ? ) AND nm = ?"
            << QVariantList{"2024-01-05", "a"};
        // The memo shows the date as 2024年02月03日, while the SQL uses yyyy-MM-dd.
        QTest::newRow("date field")
            << QStringList{"开单?d?D|>= (大于等于)|2024-02-03||0"} << "" << ""
            << "开单 大于等于 2024年02月03日 并且" << "WHERE d >= '2024-02-03'" << "WHERE d >= ?" << QVariantList{"2024-02-03"};
        QTest::newRow("two-valued <> 是")
            << QStringList{"停用?f_stop?B?否?是|<> (不等于)|1||0"} << "" << ""
            << "停用 不等于 '是' 并且" << "WHERE f_stop <> '1'" << "WHERE f_stop <> ?" << QVariantList{"1"};
        // The first step's connector 1 joins it to the next step with OR. The last step's
        // connector has nothing to join.
        QTest::newRow("bracket around one condition")
            << QStringList{"名?nm?S|= (等于)|a|()|1", "数量?q?I|= (等于)|5||0"} << "" << ""
            << "( 名 等于 'a' ) 或者\n数量 等于 5 并且" << "WHERE ( nm = 'a' ) OR q = 5"
            << "WHERE ( nm = ? ) OR q = CAST(? AS NUMERIC)" << QVariantList{"a", "5"};
        // A trailing connector appears in the memo but is dropped from both WHERE texts.
        QTest::newRow("trailing OR")
            << QStringList{"名?nm?S|= (等于)|a||1"} << "" << "" << "名 等于 'a' 或者" << "WHERE nm = 'a'" << "WHERE nm = ?"
            << QVariantList{"a"};
        // NOT between two conditions becomes AND NOT. A trailing NOT is dropped entirely.
        QTest::newRow("NOT between two, trailing NOT dropped whole")
            << QStringList{"名?nm?S|= (等于)|a||2", "名?nm?S|= (等于)|b||2"} << "" << ""
            << "名 等于 'a' 不\n名 等于 'b' 不" << "WHERE nm = 'a' AND NOT nm = 'b'" << "WHERE nm = ? AND NOT nm = ?"
            << QVariantList{"a", "b"};
    }

    void conditions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, range);
        QFETCH(QString, refused);
        QueryConditions c;
        QString lastMessage;
        for (const QString &s : std::as_const(steps))
            lastMessage = addStep(c, s);
        // Only the last step's message is compared, so each refusal row has a single step.
        QCOMPARE(lastMessage, refused);
        QStringList display = c.displayLines();
        for (QString &l : display)
            l = l.simplified();
        QTEST(display.join(u'\n'), "display");
        const QStringList r = range.split(u'|');
        // An empty range calls finish with no range and no column. Otherwise the range applies to
        // F_date with the two parsed ends.
        const auto result = range.isEmpty() ? c.finish(false, QString(), {}, {})
                                             : c.finish(true, QStringLiteral("F_date"), at(r.at(0)), at(r.at(1)));
        QTEST(result.whereText.simplified(), "text");
        QTEST(result.sqlWhere.simplified(), "sql");
        QTEST(result.values, "values");
        // Both texts stand apart from what they are joined to.
        if (!result.whereText.isEmpty()) {
            QVERIFY(result.whereText.startsWith(u' ') && result.whereText.endsWith(u' '));
            QVERIFY(result.sqlWhere.startsWith(u' ') && result.sqlWhere.endsWith(u' '));
        }
        // Cleared, only the date range is left.
        c.clear();
        QVERIFY(c.displayLines().isEmpty());
        // After clear, finish without a range gives an empty WHERE text.
        QCOMPARE(c.finish(false, QString(), {}, {}).whereText, QString());
    }
};

#include "queryconditions_test.moc"
PHARMA_TEST(QueryConditionsTest, Plain)
