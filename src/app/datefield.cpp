#include "app/datefield.h"

#include <QKeyEvent>
#include <QLineEdit>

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

} // namespace

void DateField::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed.at(0).isPrint()
                           && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!character) {
        mMovedOn = false;
        QDateEdit::keyPressEvent(event);
        return;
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
    // Over the whole text the digits went into whichever part the box held as current, the
    // year kept: a whole date starts with its first part.
    const QLineEdit *edit = lineEdit();
    if (digit && edit->hasSelectedText() && edit->selectedText() == edit->text())
        setSelectedSection(sectionAt(0));
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    mMovedOn = digit && currentSection() != before;
}

void DateField::focusInEvent(QFocusEvent *event)
{
    mMovedOn = false;
    QDateEdit::focusInEvent(event);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    mMovedOn = false;
    QDateEdit::mousePressEvent(event);
}
