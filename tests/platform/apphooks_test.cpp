#include "testregistry.h"

#include "platform/apphooks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A window whose parts go in its own destructor (as a form's mUi does), with a handler on the
// focus moving anywhere, destroyed while one of its fields holds the focus: QWidget's
// destructor then takes the focus off that field, after the parts are gone.
class FocusWindow : public QWidget
{
public:
    explicit FocusWindow(bool *ranWhenGone) : mRanWhenGone(ranWhenGone)
    {
        auto *layout = new QVBoxLayout(this);
        mField = new QLineEdit(this);
        layout->addWidget(mField);
        layout->addWidget(new QLineEdit(this));
        mParts = new int(0);
        mHooks.onFocusChanged(this, [this](QWidget *old, QWidget *) {
            if (mGone)
                *mRanWhenGone = true;
            else if (old == mField)
                ++*mParts;
        });
    }
    ~FocusWindow() override
    {
        mGone = true;
        delete mParts;
    }

    QLineEdit *field() const { return mField; }

private:
    bool *mRanWhenGone;
    QLineEdit *mField;
    int *mParts;
    bool mGone = false;
    AppHooks mHooks;
};

} // namespace

class AppHooksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // No handler of a window runs once its destructor has begun, also when its focused field
    // loses the focus only in QWidget's destructor; while the window lives, it runs.
    void noHandlerAfterTheWindowIsGone()
    {
        bool ranWhenGone = false;
        auto *window = new FocusWindow(&ranWhenGone);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->field()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->field());
        delete window;
        QVERIFY(!ranWhenGone);
    }

    // A filter of every event stops with the hooks, not later.
    void filterEndsWithTheHooks()
    {
        struct Counter : QObject {
            int seen = 0;
            bool eventFilter(QObject *, QEvent *) override
            {
                ++seen;
                return false;
            }
        } counter;
        QObject target;
        {
            AppHooks hooks;
            hooks.filterEvents(&counter);
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&target, &event);
            QCOMPARE(counter.seen, 1);
        }
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
        QCOMPARE(counter.seen, 1);
    }
};

PHARMA_TEST(AppHooksTest, Plain)
#include "apphooks_test.moc"
