#pragma once

#include <QDate>
#include <QDateEdit>

// The date box of every window. A date typed whole over the selected text ("2023-01-01",
// "2023/1/5", "20230101") is taken whole, year, month and day; typing into one selected part
// changes that part alone, or every part from it on when typed on. The box reads what is typed
// itself, as Qt's own reading turned impossible days into others ("2023-02-30" into the 3rd):
// a text that cannot be a day within the box's range ("2023-02-30", "20231301", "230105") is
// refused with a word the moment it cannot become one (or when the typing ends unfinished),
// and the box goes back to the date it held. A day the user did not type that the new month
// lacks (the 31st, month 4 typed alone) becomes the month's last day, as shown.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

    // What the box says when it refuses a typed text (%1 the text).
    static QString refusalText(const QString &typed);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Reading { Impossible, Incomplete, Complete };

    // The date format's year, month and day in shown order, or false for a format the box
    // does not read itself (times, two-digit years): Qt's own typing then stays.
    bool readsItself() const;
    // What the typed text of the current entry stands for; `date` when Complete.
    Reading read(const QString &typed, QDate *date) const;
    // The typed text as the user sees the date it asked for, for the refusal.
    QString shownText(const QString &typed) const;
    void startEntry();
    // Ends the typing: a complete text becomes the date; anything else is refused (the word at
    // once, or after the click that ended it when `later`). Returns false when refused.
    bool finishEntry(bool later);
    void refuse(const QString &typed, bool later);

    // The last digit filled its part and the box moved on to the next by itself.
    bool mMovedOn = false;

    // The entry being typed: from the first character typed over a selection to the key,
    // click or focus change that ends it.
    bool mTyping = false;
    bool mWhole = false;     // typed over the whole text: every part must be typed
    int mFirstPart = 0;      // the shown part the typing started in
    QString mTyped;          // the characters typed so far
    QDate mBefore;           // the date the box held before
};
