#pragma once

#include <QDateEdit>

// The date box of every window. A date typed whole over the selected text ("2023-01-01",
// "2023/1/5", "20230101") is taken whole, year, month and day; typing into one selected
// section changes that part alone, as before.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The last digit filled its part and the box moved on to the next by itself.
    bool mMovedOn = false;
};
