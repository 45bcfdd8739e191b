#include "testdb.h"
#include "testregistry.h"

#include "app/core/session.h"
#include "app/pmain.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/windowowner.h"
#include "wiring/menuwiring.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

// The keys a new user tries first: refresh, then leave. They go to the focused widget, as
// the keyboard would.
void pressFirstKeys(QWidget *window)
{
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_Escape}) {
        if (!window)
            return;
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
}

// A quote, letters where a number goes and a long text, each confirmed with Enter, in every
// box the window offers. Answers the editable drop-downs whose list took in what was typed
// there: their lists offer only what the program put in them.
QStringList typeBadValues(QWidget *window)
{
    static const QStringList values = {QStringLiteral("a'b\"c;--"), QStringLiteral("12x"),
                                       QString(300, u'9')};
    QStringList grown;
    if (!window)
        return grown;
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (!combo->isEditable() || !combo->isEnabled())
            continue;
        const int before = combo->count();
        combo->setEditText(values.first());
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (combo->count() != before)
            grown << combo->objectName();
    }
    const QList<QLineEdit *> edits = window->findChildren<QLineEdit *>();
    for (const QPointer<QLineEdit> edit : edits) {
        for (const QString &value : values) {
            if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
                break;
            edit->setText(value);
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    }
    return grown;
}

} // namespace

// Every wired menu item opened by the administrator on an empty database, given bad values in
// its boxes and the first keys a user presses, and closed again: no crash, no failure reported,
// no window left behind, every dialog and box hanging from the main window.
class MenuItemsTest : public QObject
{
    Q_OBJECT
private slots:
    void openAndClose_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item :
             {"mnuA01", "mnuA02", "mnuA03", "mnuA04", "mnuA05", "mnuA06", "tbA07", "mnuA08",
              "mnuB01", "mnuB02", "mnuB04", "mnuB05", "mnuC01", "mnuC02", "mnuC03", "mnuC04",
              "mnuC06", "mnuC07", "mnuAAA", "mnuD01", "mnuD02", "mnuD07", "mnuClyp", "mnuE01",
              "mnuE02", "mnuE03", "mnuE04", "mnuE05", "mnuF01", "mnuF02", "mnuG01", "mnuG02",
              "mnuG05", "mnuG06", "mnuChgPwd", "mnuGsxx", "mnuJfsz", "mnuCfdf"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }
    void openAndClose()
    {
        QFETCH(QString, item);
        TestDatabase tdb;
        REQUIRE_DB(tdb);
        Session::current() = Session();
        Session::current().user = QStringLiteral("admin");
        ScriptedPrompt prompts;
        // Questions are answered "no" so nothing is written on the way out.
        for (int i = 0; i < 20; ++i)
            prompts.answers.enqueue(PromptService::Answer::No);
        int dialogs = 0;
        QStringList grown, unowned;
        Modal::ScopedHook hook([&](QDialog *d) {
            ++dialogs;
            if (!WindowOwner::isOwned(d))
                unowned << d->objectName();
            d->show();
            QCoreApplication::processEvents();
            grown += typeBadValues(d);
            pressFirstKeys(d);
            return int(QDialog::Rejected);
        });
        Tfmmain main;
        wireMenus();
        const Windows::Opener open = Windows::opener(item);
        QVERIFY2(open, "item is not wired");
        open();
        QCoreApplication::processEvents();

        const QList<QMdiSubWindow *> subs = main.mdiArea()->subWindowList();
        QVERIFY2(dialogs > 0 || !subs.isEmpty(), "nothing opened");
        for (QMdiSubWindow *sub : subs) {
            QPointer<QMdiSubWindow> frame = sub;
            QPointer<QWidget> child = sub->widget();
            grown += typeBadValues(child);
            pressFirstKeys(child);
            if (child)
                child->close();
            QTRY_VERIFY(!child && !frame);
        }
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QVERIFY2(grown.isEmpty(), qPrintable(grown.join(u' ')));
        // An empty database is no failure: nothing may report one.
        for (const auto &shown : prompts.shown) {
            QVERIFY2(shown.icon != PromptService::Icon::Critical, qPrintable(shown.text));
            // A box over a window the main window does not own can freeze the program under a
            // window manager.
            QVERIFY2(shown.owned, qPrintable(shown.text + shown.caption));
        }
        QVERIFY2(unowned.isEmpty(), qPrintable(unowned.join(u' ')));
        Windows::unwireAll();
    }
};

#include "menuitems_test.moc"

PHARMA_TEST(MenuItemsTest, BothEngines)
