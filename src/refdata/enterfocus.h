#pragma once

#include <QObject>

class QWidget;

// Enter in any control of `window` moves the focus to the next control, as Tab does, instead of
// pressing a default button or being typed.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    // Applies to the controls `window` holds now; the filter is owned by `window`.
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterMovesFocus(QWidget *window);
    QWidget *mWindow;
};
