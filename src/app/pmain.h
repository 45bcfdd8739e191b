#pragma once

#include "platform/apphooks.h"

#include <QMainWindow>

#include <functional>

class QAbstractButton;
class QAction;
class QKeySequence;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;

namespace Ui {
class Tfmmain;
}

// The main window: parent of every working window. Who is logged in and the system parameters
// it reads at its first show are kept in Session, not here.
class Tfmmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfmmain(QWidget *parent = nullptr);
    ~Tfmmain() override;

    QMdiArea *mdiArea() const;
    void setDatabaseName(const QString &name);
    QString databaseName() const;

    // Enables the guarded menu items and toolbar buttons the logged-in user's rights allow
    // and disables the others.
    void applyRights();
    // "注销用户&Z": another login; the menu then follows the user now logged in.
    void relogin();
    // The first open child window of that form name, shown maximised; false when none.
    bool ActivateMdiChild(const QString &formName);

    // Calculators looked for on PATH, in order, and how one is started (tests replace it).
    static QStringList calculatorPrograms;
    static std::function<bool(const QString &program)> startDetached;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void FormShow();
    bool readSystemParameters();
    void showCurrentUser();
    void openItem(const QString &itemName);
    void startCalculator();
    void updateClock();
    // The active child window's button whose Alt letter is `key` (only an enabled one when
    // `enabledOnly`), or null.
    QAbstractButton *activeChildButton(const QKeySequence &key, bool enabledOnly) const;

    Ui::Tfmmain *mUi;
    QToolBar *mToolbar = nullptr;
    QLabel *mUserPane = nullptr;
    QLabel *mClockPane = nullptr;
    QLabel *mDatabasePane = nullptr;
    QTimer *mClock = nullptr;
    bool mShown = false;
    QList<QAction *> mGuarded; // items and buttons with a rights code
    QAction *mAdminOnly = nullptr;
    AppHooks mHooks; // last: ends before the members above go
};

extern Tfmmain *fmmain;
