#include "testregistry.h"

#include "app/datefield.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// A date box of Qt's own keeps the year of a date typed whole over its text: every form's date
// box is the program's DateField, the new ones too.
class DateBoxFormsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFormDateBoxTakesWholeDates()
    {
        const QDir forms(QStringLiteral(PHARMA_SOURCE_DIR "/src/forms"));
        const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        QStringList plain;
        for (const QString &name : files) {
            QFile f(forms.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray form = f.readAll();
            if (form.contains("class=\"QDateEdit\"") || form.contains("class=\"QDateTimeEdit\""))
                plain << name;
        }
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral(", "))));
    }
};

namespace {

// The word a date box refuses a typed text with.
QString refusal(const QString &typed)
{
    return QStringLiteral("“%1”不是有效的日期，请重新输入").arg(typed);
}

} // namespace

// What is typed into a date box is the date it holds, or it is refused with a word and the
// box keeps the date it held; an impossible day is never read as another date.
class DateFieldTypingTest : public QObject
{
    Q_OBJECT

    // A window with the date box and a box beside it to click into.
    struct Form {
        Form()
        {
            auto *layout = new QVBoxLayout(&window);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            layout->addWidget(date);
            layout->addWidget(other);
            window.show();
        }
        QWidget window;
        DateField *date = new DateField;
        QLineEdit *other = new QLineEdit;
    };

    static void select(DateField *box, const QString &part)
    {
        box->setFocus();
        if (part == u"all")
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        else
            box->setSelectedSection(part == u"year"    ? QDateTimeEdit::YearSection
                                    : part == u"month" ? QDateTimeEdit::MonthSection
                                                       : QDateTimeEdit::DaySection);
    }

private Q_SLOTS:
    void typedDates_data()
    {
        QTest::addColumn<QDate>("held");
        QTest::addColumn<QString>("selected"); // all, or the part selected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");       // the date the box holds after Tab
        QTest::addColumn<QString>("refused");  // the text the refusal names, or empty
        const QDate held(2019, 3, 27);
        // Typed whole over the selection.
        QTest::newRow("whole: a date") << held << "all" << "2023-01-01" << QDate(2023, 1, 1) << "";
        QTest::newRow("whole: slashes, short parts") << held << "all" << "2023/1/5" << QDate(2023, 1, 5) << "";
        QTest::newRow("whole: digits alone") << held << "all" << "20230228" << QDate(2023, 2, 28) << "";
        QTest::newRow("whole: a leap day") << held << "all" << "2024-02-29" << QDate(2024, 2, 29) << "";
        QTest::newRow("whole: a day from 4 moves on") << held << "all" << "2023-3-4" << QDate(2023, 3, 4) << "";
        QTest::newRow("whole: 30 February") << held << "all" << "2023-02-30" << held << "2023-02-30";
        QTest::newRow("whole: 29 February, no leap year") << held << "all" << "2023-2-29" << held << "2023-2-29";
        QTest::newRow("whole: 31 April") << held << "all" << "20230431" << held << "20230431";
        QTest::newRow("whole: month 13") << held << "all" << "20231301" << held << "202313";
        QTest::newRow("whole: month 0") << held << "all" << "2023-0-5" << held << "2023-0-";
        QTest::newRow("whole: day 0") << held << "all" << "2023-01-00" << held << "2023-01-00";
        QTest::newRow("whole: six digits") << held << "all" << "230105" << held << "230105";
        QTest::newRow("whole: no day") << held << "all" << "2023-01" << held << "2023-01";
        QTest::newRow("whole: a short year") << held << "all" << "23-1-5" << held << "23-";
        QTest::newRow("whole: letters") << held << "all" << "abc" << held << "a";
        QTest::newRow("whole: too many digits") << held << "all" << "202301011" << held << "202301011";
        // Typed part by part into a selected part.
        QTest::newRow("year: a whole date") << held << "year" << "2023-01-01" << QDate(2023, 1, 1) << "";
        QTest::newRow("year: the year alone") << held << "year" << "2021" << QDate(2021, 3, 27) << "";
        QTest::newRow("year: six digits") << held << "year" << "230105" << held << "230105";
        QTest::newRow("month: alone") << held << "month" << "11" << QDate(2019, 11, 27) << "";
        QTest::newRow("month: and the day") << held << "month" << "11-5" << QDate(2019, 11, 5) << "";
        QTest::newRow("month: 13") << held << "month" << "13" << held << "2019-13-27";
        QTest::newRow("day: alone") << held << "day" << "9" << QDate(2019, 3, 9) << "";
        QTest::newRow("day: 31 of a month of 31") << held << "day" << "31" << QDate(2019, 3, 31) << "";
        QTest::newRow("day: 30 February") << QDate(2023, 2, 10) << "day" << "30" << QDate(2023, 2, 10) << "2023-02-30";
        QTest::newRow("day: 29 February, no leap year")
            << QDate(2023, 2, 10) << "day" << "29" << QDate(2023, 2, 10) << "2023-02-29";
        // A day not typed that the typed month or year lacks becomes the month's last day, shown.
        QTest::newRow("month typed, 31 kept") << QDate(2019, 3, 31) << "month" << "4" << QDate(2019, 4, 30) << "";
        QTest::newRow("year typed, 29 February kept")
            << QDate(2024, 2, 29) << "year" << "2023" << QDate(2023, 2, 28) << "";
    }
    void typedDates()
    {
        QFETCH(QDate, held);
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, refused);
        ScriptedPrompt prompts;
        Form f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.date->setDate(held);
        select(f.date, selected);
        QTest::keyClicks(f.date, typed);
        QTest::keyClick(f.date, Qt::Key_Tab);
        QCOMPARE(f.date->date(), date);
        if (refused.isEmpty()) {
            QVERIFY2(prompts.texts().isEmpty(), qPrintable(prompts.texts().join(u'|')));
        } else {
            QVERIFY(!prompts.texts().isEmpty());
            QCOMPARE(prompts.texts().first(), refusal(refused));
        }
    }

    // Typing ended by a click elsewhere: the click finds the date the box held, and the word
    // follows it.
    void anUnfinishedDateLeftByAClick()
    {
        ScriptedPrompt prompts;
        Form f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QDate held(2019, 3, 27);
        f.date->setDate(held);
        select(f.date, QStringLiteral("all"));
        QTest::keyClicks(f.date, QStringLiteral("230105"));
        f.other->setFocus();
        QCOMPARE(f.date->date(), held);
        QTRY_COMPARE(prompts.texts(), QStringList{refusal(QStringLiteral("230105"))});

        // A whole date left the same way is taken.
        select(f.date, QStringLiteral("all"));
        QTest::keyClicks(f.date, QStringLiteral("2023-02-28"));
        f.other->setFocus();
        QCOMPARE(f.date->date(), QDate(2023, 2, 28));
    }
};

#include "datefield_test.moc"
PHARMA_TEST(DateBoxFormsTest, Plain)
PHARMA_TEST(DateFieldTypingTest, Plain)
