#include "platform/slideout.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

class SlideFilter : public QObject
{
public:
    SlideFilter(QWidget *window, int durationMs) : QObject(window), mWindow(window), mDuration(durationMs) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mWindow || event->type() != QEvent::Close || mPassing)
            return false;
        QWidget *mover = moving();
        if (!mover->isVisible())
            return false;
        event->ignore();
        if (!mSlide)
            start(mover);
        return true;
    }

private:
    // What the user sees move: the MDI frame around a child window, or the window itself.
    QWidget *moving() const
    {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(mWindow->parentWidget()))
            return frame;
        return mWindow;
    }

    void start(QWidget *mover)
    {
        const QPoint from = mover->pos();
        mSlide = new QPropertyAnimation(mover, "pos", this);
        mSlide->setDuration(mDuration);
        mSlide->setStartValue(from);
        mSlide->setEndValue(from + QPoint(0, mover->height()));
        QPointer<QWidget> target = mover;
        connect(mSlide, &QPropertyAnimation::finished, this, [this, target, from] {
            mSlide->deleteLater();
            mSlide = nullptr;
            if (!target)
                return;
            mPassing = true;
            target->close();
            mPassing = false;
            // Back where it was: a window that refused the close stays whole, one kept hidden
            // shows there again.
            if (target)
                target->move(from);
        });
        mSlide->start();
    }

    QWidget *mWindow;
    int mDuration;
    QPropertyAnimation *mSlide = nullptr;
    bool mPassing = false;
};

} // namespace

namespace SlideOut {

void install(QWidget *window, int durationMs)
{
    window->installEventFilter(new SlideFilter(window, durationMs));
}

} // namespace SlideOut
