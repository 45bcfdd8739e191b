#include "testregistry.h"
#include "windowdriver.h"

#include "platform/boxguard.h"
#include "platform/modal.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window that frees itself when closed (on its own, or a child window of an MDI area),
// whose button shows a real message box or dialog from a panel inside it and then goes on with
// its own members, as a window does after a save.
struct BoxWindow {
    QPointer<QWidget> window = new QWidget;
    QWidget *panel = new QWidget(window);
    QPushButton *button = new QPushButton(QStringLiteral("保存"), panel);
    // A tool button beside it, as the document windows' toolbars have: a screen reader presses
    // it with a plain click, no timer.
    QToolButton *print = new QToolButton(panel);
    int prints = 0;
    std::unique_ptr<QMdiArea> area;
    QPointer<QMdiSubWindow> frame;
    QString box = QStringLiteral("message"); // or "dialog" or "file"
    int presses = 0;
    // As after an export: a second box says it is done.
    bool thenBox = false;
    bool aliveAfterBox = false;

    explicit BoxWindow(bool inMdi = false)
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (inMdi) {
            area = std::make_unique<QMdiArea>();
            frame = area->addSubWindow(window);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            area->show();
        }
        (new QVBoxLayout(window))->addWidget(panel);
        auto *buttons = new QVBoxLayout(panel);
        buttons->addWidget(button);
        buttons->addWidget(print);
        print->setText(QStringLiteral("打印"));
        QObject::connect(print, &QToolButton::clicked, print, [this] { ++prints; });
        QObject::connect(button, &QPushButton::clicked, button, [this] {
            ++presses;
            QPushButton *own = button;
            const QPointer<QWidget> self(window);
            if (box == u"dialog") {
                QDialog d(panel);
                Modal::exec(&d);
            } else if (box == u"file") {
                PromptService::instance().saveFileName(panel, QStringLiteral("请输入导出的EXCEL文件名"), QString(),
                                                       QStringLiteral("EXCEL 文件 (*.xlsx)"));
            } else {
                Prompt::info(QStringLiteral("保存成功！！"), QStringLiteral("提示"), panel);
            }
            if (self && thenBox)
                Prompt::info(QStringLiteral("导出成功"), QStringLiteral("提示"), panel);
            aliveAfterBox = self;
            if (self)
                own->setText(QStringLiteral("已保存"));
        });
        window->show();
    }
    ~BoxWindow()
    {
        if (!area)
            delete window;
    }
};

// Once a modal box or dialog other than `besides` is open: runs `act`, then answers it.
void whenBoxOpens(const std::function<void()> &act, QWidget *besides = nullptr)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, besides] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || box == besides)
            return;
        poll->stop();
        const QPointer<QDialog> open(box);
        act();
        if (open)
            open->reject();
        poll->deleteLater();
    });
    poll->start();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A window stays and does not act again while a box or dialog hangs from it, whatever reaches
// it meanwhile; a deletion asked for meanwhile happens once the box is answered.
class BoxGuardTest : public QObject
{
    Q_OBJECT
private slots:
    void windowOutlivesItsBox_data()
    {
        QTest::addColumn<bool>("inMdi");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("deletedAfter");
        for (const char *kind : {"message", "dialog", "file"}) {
            const QByteArray prefix = QByteArray(kind) + ": ";
            const char *box = prefix.constData();
            const QString dialog = QString::fromLatin1(kind);
            QTest::addRow("%spressed again", box) << false << dialog << QStringLiteral("press") << false;
            QTest::addRow("%swindow closed", box) << false << dialog << QStringLiteral("close") << false;
            QTest::addRow("%spanel closed", box) << false << dialog << QStringLiteral("closePanel") << false;
            QTest::addRow("%swindow deleted later", box) << false << dialog << QStringLiteral("deleteLater") << true;
            QTest::addRow("%swindow deleted later, a call for it waiting", box)
                << false << dialog << QStringLiteral("deleteLaterBusy") << true;
            QTest::addRow("%swindow deleted later, a box after it", box)
                << false << dialog << QStringLiteral("deleteLaterThenBox") << true;
            QTest::addRow("%schild window pressed again", box) << true << dialog << QStringLiteral("press") << false;
            QTest::addRow("%schild window's frame closed", box) << true << dialog << QStringLiteral("closeFrame") << false;
            QTest::addRow("%schild window deleted later", box) << true << dialog << QStringLiteral("deleteLater") << true;
            QTest::addRow("%schild window deleted later, a call for it waiting", box)
                << true << dialog << QStringLiteral("deleteLaterBusy") << true;
        }
    }
    void windowOutlivesItsBox()
    {
        QFETCH(bool, inMdi);
        QFETCH(QString, box);
        QFETCH(QString, meanwhile);
        QFETCH(bool, deletedAfter);
        BoxWindow w(inMdi);
        w.box = box;
        w.thenBox = meanwhile == u"deleteLaterThenBox";
        bool busyMeanwhile = false;
        whenBoxOpens([&] {
            busyMeanwhile = BoxGuard::isBusy(w.window);
            if (meanwhile == u"press")
                drive::pressAccessibly(w.button);
            else if (meanwhile == u"close")
                w.window->close();
            else if (meanwhile == u"closePanel")
                w.panel->close();
            else if (meanwhile == u"closeFrame")
                w.frame->close();
            else
                w.window->deleteLater();
            QTest::qWait(50);
            // Something else for the window (a queued call, a repaint) still waits as the box
            // goes: its deletion must not be lost behind it.
            if (meanwhile == u"deleteLaterBusy")
                QObject::connect(qobject_cast<QDialog *>(QApplication::activeModalWidget()), &QDialog::finished,
                                 w.window, [&w] { QMetaObject::invokeMethod(w.window, [] {}, Qt::QueuedConnection); });
            if (w.thenBox)
                whenBoxOpens([] {}, QApplication::activeModalWidget());
        });
        w.button->click();
        QVERIFY(busyMeanwhile);
        QCOMPARE(w.presses, 1);
        QVERIFY(w.aliveAfterBox);
        QVERIFY(!BoxGuard::isBusy(w.window));
        flushDeletes();
        QCOMPARE(w.window.isNull(), deletedAfter);
        if (deletedAfter)
            return;
        QVERIFY(w.window->isVisible() && w.panel->isVisible());
        QCOMPARE(w.button->text(), QStringLiteral("已保存"));
        // Answered, the window acts and closes again.
        w.box = QStringLiteral("message");
        whenBoxOpens([] {});
        drive::pressAccessibly(w.button);
        QCOMPARE(w.presses, 2);
        w.window->close();
        flushDeletes();
        QVERIFY(w.window.isNull());
    }

    // While its export file dialog (or a box) is open, a window's tool button pressed through
    // the accessibility interface does nothing; afterwards it acts.
    void toolButtonsWaitForTheBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("inMdi");
        for (const char *kind : {"message", "file"})
            for (const bool inMdi : {false, true})
                QTest::addRow("%s%s", kind, inMdi ? ", child window" : "") << QString::fromLatin1(kind) << inMdi;
    }
    void toolButtonsWaitForTheBox()
    {
        QFETCH(QString, box);
        QFETCH(bool, inMdi);
        BoxWindow w(inMdi);
        w.box = box;
        whenBoxOpens([&] { drive::pressAccessibly(w.print); });
        w.button->click();
        QCOMPARE(w.presses, 1);
        QCOMPARE(w.prints, 0);
        drive::pressAccessibly(w.print);
        QCOMPARE(w.prints, 1);
        w.window->close();
        flushDeletes();
    }

    // A window of its own beside the one showing a box keeps working.
    void otherWindowsStayUsable()
    {
        BoxWindow w, other;
        whenBoxOpens([&] {
            whenBoxOpens([] {}, QApplication::activeModalWidget()); // the other window's box
            drive::pressAccessibly(other.button);
        });
        w.button->click();
        QCOMPARE(w.presses, 1);
        QCOMPARE(other.presses, 1);
    }
};

PHARMA_TEST(BoxGuardTest, Plain)
#include "boxguard_test.moc"
