#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>

class QWidget;

// The hidden check box "选择" of several report windows: invisible until the user
// double-clicks a given part of the window (its background, its button bar). The windows read
// whether it is shown, or shown and ticked, and reset it (unticked and hidden) after a query.
class HiddenSelectBox : public QObject
{
    Q_OBJECT
public:
    // `box` starts hidden and unticked; a double-click on `trigger` shows it.
    HiddenSelectBox(QCheckBox *box, QWidget *trigger);

    bool shown() const;
    bool shownAndTicked() const;
    void reset();
    void show();

    QCheckBox *box() const { return mBox; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QCheckBox> mBox;
};
