#include "app/datefield.h"

#include "platform/prompt.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// What stands between part `section` of a display format and the next ("-" in yyyy-MM-dd).
QString separatorAfter(const QString &format, int section)
{
    QStringList between;
    QString run;
    bool inPart = false;
    for (const QChar c : format) {
        if (c.isLetter()) {
            if (!inPart && !run.isEmpty())
                between << run;
            run.clear();
            inPart = true;
        } else {
            if (inPart)
                run.clear();
            run += c;
            inPart = false;
        }
    }
    return between.value(section);
}

// A part is full when it has all its digits, or when no further digit could belong to it (a
// month from 2, a day from 4): the box moves on to the next part by itself then.
bool full(QDateTimeEdit::Section part, const QString &digits)
{
    switch (part) {
    case QDateTimeEdit::YearSection:
        return digits.size() == 4;
    case QDateTimeEdit::MonthSection:
        return digits.size() == 2 || (digits.size() == 1 && digits.at(0) > u'1');
    default:
        return digits.size() == 2 || (digits.size() == 1 && digits.at(0) > u'3');
    }
}

// The typed text cut into the parts it fills, from the part the typing started in; `open` is
// the part still being typed. False when the text cannot be cut so: a letter, two marks in a
// row, a mark first, or more digits than parts.
struct Cut {
    QStringList parts;
    QString open;
};
bool cut(const QString &typed, const QList<QDateTimeEdit::Section> &order, int first, Cut *out)
{
    int at = first;
    bool closedByItself = false; // a mark right after it moved on is no new part
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (at + out->parts.size() >= order.size())
                return false;
            out->open += c;
            closedByItself = false;
            if (full(order.at(at + out->parts.size()), out->open)) {
                out->parts << out->open;
                out->open.clear();
                closedByItself = true;
            }
            continue;
        }
        if (c.isLetter())
            return false;
        if (out->open.isEmpty()) {
            if (!closedByItself)
                return false;
            closedByItself = false;
            continue;
        }
        out->parts << out->open;
        out->open.clear();
    }
    return true;
}

} // namespace

QString DateField::refusalText(const QString &typed)
{
    return QStringLiteral("“%1”不是有效的日期，请重新输入").arg(typed);
}

bool DateField::readsItself() const
{
    if (sectionCount() != 3 || !displayFormat().contains(QStringLiteral("yyyy")))
        return false;
    QList<Section> parts;
    for (int i = 0; i < 3; ++i)
        parts << sectionAt(i);
    return parts.contains(YearSection) && parts.contains(MonthSection) && parts.contains(DaySection);
}

DateField::Reading DateField::read(const QString &typed, QDate *date) const
{
    const QList<Section> order{sectionAt(0), sectionAt(1), sectionAt(2)};
    const int first = mWhole ? 0 : mFirstPart;
    Cut c;
    if (!cut(typed, order, first, &c))
        return Reading::Impossible;

    int year = mBefore.year(), month = mBefore.month(), day = mBefore.day();
    bool dayTyped = false, monthTyped = false;
    const int minYear = minimumDate().year(), maxYear = maximumDate().year();
    // Whole parts first: each must be a real value of its kind.
    for (int i = 0; i < c.parts.size(); ++i) {
        const int value = c.parts.at(i).toInt();
        switch (order.at(first + i)) {
        case YearSection:
            if (c.parts.at(i).size() != 4 || value < minYear || value > maxYear)
                return Reading::Impossible;
            year = value;
            break;
        case MonthSection:
            if (value < 1 || value > 12)
                return Reading::Impossible;
            month = value;
            monthTyped = true;
            break;
        default:
            if (value < 1 || value > 31)
                return Reading::Impossible;
            day = value;
            dayTyped = true;
            break;
        }
    }
    // The part being typed: could further digits still make it one?
    int typedParts = c.parts.size();
    if (!c.open.isEmpty()) {
        const Section part = order.at(first + c.parts.size());
        const int value = c.open.toInt();
        if (part == YearSection) {
            int low = value, high = value;
            for (qsizetype n = c.open.size(); n < 4; ++n) {
                low *= 10;
                high = high * 10 + 9;
            }
            if (high < minYear || low > maxYear)
                return Reading::Impossible;
        } else if (value > 0) { // a single 0 waits for its second digit
            ++typedParts;
            if (part == MonthSection) {
                month = value;
                monthTyped = true;
            } else {
                day = value;
                dayTyped = true;
            }
        }
    }
    // A typed day the month (typed or kept) does not have is no day; a kept one is moved to
    // the month's last day, as shown.
    const int lastDay = QDate(year, month, 1).daysInMonth();
    if (dayTyped && (monthTyped || !mWhole) && day > lastDay)
        return Reading::Impossible;
    // Over the whole text every part is typed; from one part, that part alone or every part
    // from it on ("230105" typed into the year is no year and month with the old day).
    if (typedParts < (mWhole ? 3 : 1) || (typedParts > 1 && first + typedParts < 3))
        return Reading::Incomplete;
    if (!dayTyped)
        day = qMin(day, lastDay);
    const QDate d(year, month, day);
    if (!d.isValid() || d < minimumDate() || d > maximumDate())
        return Reading::Impossible;
    *date = d;
    return Reading::Complete;
}

QString DateField::shownText(const QString &typed) const
{
    const QList<Section> order{sectionAt(0), sectionAt(1), sectionAt(2)};
    Cut c;
    cut(typed, order, mFirstPart, &c);
    if (!c.open.isEmpty())
        c.parts << c.open;
    if (mWhole || c.parts.size() != 1)
        return typed;
    // One part typed: the date as it would read, the other parts as the box held them.
    QString text;
    for (int i = 0; i < 3; ++i) {
        const int typedAt = i - mFirstPart;
        if (typedAt >= 0 && typedAt < c.parts.size()) {
            text += c.parts.at(typedAt);
        } else {
            const Section part = order.at(i);
            const int value = part == YearSection ? mBefore.year() : part == MonthSection ? mBefore.month() : mBefore.day();
            text += QString::number(value).rightJustified(part == YearSection ? 4 : 2, u'0');
        }
        if (i < 2)
            text += separatorAfter(displayFormat(), i);
    }
    return text;
}

void DateField::startEntry()
{
    mTyping = true;
    mTyped.clear();
    mBefore = date();
    const QLineEdit *edit = lineEdit();
    mWhole = edit->hasSelectedText() && edit->selectedText() == edit->text();
    // Over the whole text the digits went into whichever part the box held as current, the
    // year kept: a whole date starts with its first part. Typed at a caret, a part is typed
    // anew as when it is selected.
    mFirstPart = mWhole ? 0 : currentSectionIndex();
    setSelectedSection(sectionAt(mFirstPart));
}

bool DateField::finishEntry(bool later)
{
    if (!mTyping)
        return true;
    mTyping = false;
    mMovedOn = false;
    QDate d;
    if (read(mTyped, &d) == Reading::Complete) {
        setDate(d);
        return true;
    }
    refuse(mTyped, later);
    return false;
}

void DateField::refuse(const QString &typed, bool later)
{
    mTyping = false;
    mMovedOn = false;
    const QString text = refusalText(shownText(typed));
    setDate(mBefore);
    if (mWhole)
        selectAll();
    else
        setSelectedSection(sectionAt(mFirstPart));
    if (later) {
        // The click that ended the typing goes on first (and finds the date the box held);
        // the word follows.
        QTimer::singleShot(0, this, [this, text] { Prompt::info(text, QStringLiteral("提示"), this); });
        return;
    }
    Prompt::info(text, QStringLiteral("提示"), this);
    setFocus();
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed.at(0).isPrint()
                           && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool own = readsItself();
    if (!character) {
        if (own && mTyping) {
            const int key = event->key();
            if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Escape) {
                // Taking back what was typed starts the part (or the whole date) again.
                mTyping = false;
                mMovedOn = false;
                setDate(mBefore);
                if (mWhole)
                    selectAll();
                else
                    setSelectedSection(sectionAt(mFirstPart));
                if (key != Qt::Key_Escape) {
                    event->accept();
                    return;
                }
            } else if (!finishEntry(false)) {
                event->accept();
                return;
            }
        }
        mMovedOn = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (own) {
        if (!mTyping)
            startEntry();
        QDate unused;
        if (read(mTyped + typed, &unused) == Reading::Impossible) {
            refuse(mTyped + typed, false);
            event->accept();
            return;
        }
        mTyped += typed;
    }
    const bool digit = typed.at(0).isDigit();
    // After "2023" the box has moved on to the month by itself: the "-" typed next would move
    // it on once more, and the month would go into the day.
    if (!digit && mMovedOn) {
        mMovedOn = false;
        event->accept();
        return;
    }
    // "2023/1/5" or "2023.1.5": any mark between the parts moves on, as the format's own does.
    if (!digit && !typed.at(0).isLetter() && currentSectionIndex() + 1 < sectionCount()) {
        const QString separator = separatorAfter(displayFormat(), currentSectionIndex());
        if (!separator.isEmpty() && !separator.startsWith(typed)) {
            QKeyEvent asSeparator(event->type(), Qt::Key(separator.at(0).unicode()), event->modifiers(),
                                  separator.left(1));
            QDateEdit::keyPressEvent(&asSeparator);
            event->setAccepted(asSeparator.isAccepted());
            return;
        }
    }
    if (!own) {
        const QLineEdit *edit = lineEdit();
        if (digit && edit->hasSelectedText() && edit->selectedText() == edit->text())
            setSelectedSection(sectionAt(0));
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    mMovedOn = digit && currentSection() != before;
}

bool DateField::event(QEvent *event)
{
    // Tab moves on before the box sees the key: the typing ends here, and a refused text keeps
    // the focus in the box.
    if (event->type() == QEvent::KeyPress && mTyping) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !finishEntry(false))
            return true;
    }
    return QDateEdit::event(event);
}

void DateField::focusInEvent(QFocusEvent *event)
{
    mMovedOn = false;
    QDateEdit::focusInEvent(event);
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    // A box or another program taking the focus for a while does not end the typing.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finishEntry(true);
    QDateEdit::focusOutEvent(event);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    finishEntry(true);
    mMovedOn = false;
    QDateEdit::mousePressEvent(event);
}
