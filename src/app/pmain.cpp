/*
 * Builds the main MDI window. Menus and toolbar come from static tables, and each item opens its
 * window through Windows::opener under its object name. Items with a rights code start disabled
 * until applyRights enables them from the session's rights; the admin-only item follows the user
 * name. The first show reads the system parameters and then sets the user pane and the rights; a
 * successful relogin sets those two again. The global fmmain and the MDI area registered with
 * Windows point at this window while it lives, a one-second timer drives the clock pane, and an
 * event filter routes Alt shortcuts to the active child window's buttons.
 */
#include "app/pmain.h"

#include "app/core/session.h"
#include "ui_pmain.h"

#include "app/ulogo.h"
#include "app/core/systemparameters.h"
#include "app/windows.h"
#include "platform/boxguard.h"
#include "platform/core/programend.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QShortcutEvent>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Set by the constructor; the destructor clears it only while it still points at that window.
Tfmmain *fmmain = nullptr;

// Tried in this order; the first one found on the search path that also starts wins.
QStringList Tfmmain::calculatorPrograms = {
    QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("qalculate-gtk"),
    QStringLiteral("galculator"), QStringLiteral("xcalc")};
// startCalculator launches through this variable, so any function assigned here is used in place
// of QProcess; it returns whether the program started.
std::function<bool(const QString &)> Tfmmain::startDetached = [](const QString &program) {
    return QProcess::startDetached(program, {});
};

namespace {

// A rights code, or one of these for items the rights string does not decide.
const char *const kAlways = "";
// Compared as text with the item's code; mAdminOnly holds one action, so the last item with this
// code in kItems is the one applyRights sets.
const char *const kAdminOnly = "admin";

// The menus in their order; an item's objectName is what the menu wiring names it by.
struct MenuItem {
    const char *menu;    // objectName of its top-level menu
    const char *submenu; // objectName of its submenu, or empty
    const char *caption;
    // A rights code checked by the session, or kAlways or kAdminOnly.
    const char *code;
    // Also the key openItem passes to Windows::opener.
    const char *name;
};

struct Menu {
    const char *name;
    const char *caption;
};

// Menu bar order; each item's menu field must name one of these, or buildMenus finds no menu for
// it.
const Menu kMenus[] = {
    {"mnuRetail", "零售业务"}, {"mnuBuy", "进货业务"},     {"mnuStore", "库房"},
    {"mnuQuality", "质量管理"}, {"mnuDecision", "决策支持"}, {"mnuBase", "基础信息设置"},
    {"mnuSystem", "系统维护"},
};

// A submenu is created under the top menu of the first item that names it, at that item's
// position.
const Menu kSubmenus[] = {
    {"mnuBuyQuery", "单据查询"},
    {"mnuGspQuery", "gsp单据查询"},
};

// The order within each menu and submenu is this table's order.
const MenuItem kItems[] = {
    {"mnuRetail", "", "零售开票", "A01", "mnuA01"},
    {"mnuRetail", "", "零售单据查询", "A02", "mnuA02"},
    {"mnuRetail", "", "商品零售汇总", "A03", "mnuA03"},
    {"mnuRetail", "", "销售员零售汇总", "A04", "mnuA04"},
    {"mnuRetail", "", "收款员收款汇总", "A05", "mnuA05"},
    {"mnuRetail", "", "促销商品汇总", "A06", "mnuA06"},
    {"mnuRetail", "", "预订单查询", "A08", "mnuA08"},
    {"mnuBuy", "", "采购计划", "B01", "mnuB01"},
    {"mnuBuy", "", "药品验收开票", "B02", "mnuB02"},
    {"mnuBuy", "", "进货结算", "B03", "mnuB03"},
    {"mnuBuy", "", "进货退货", "B04", "mnuB04"},
    {"mnuBuy", "", "进货订价", "B05", "mnuB05"},
    {"mnuBuy", "mnuBuyQuery", "计划单查询", "B06", "mnuB06"},
    {"mnuBuy", "mnuBuyQuery", "验收单查询", "B07", "mnuB07"},
    {"mnuBuy", "mnuBuyQuery", "结算单查询", "B08", "mnuB08"},
    {"mnuBuy", "mnuBuyQuery", "退货单查询", "B09", "mnuB09"},
    {"mnuBuy", "mnuBuyQuery", "订价单查询", "B0a", "mnuB0a"},
    {"mnuBuy", "", "进货结算1", "G09", "mnuG09"},
    {"mnuStore", "", "进货验收入库审核", "C01", "mnuC01"},
    {"mnuStore", "", "商品拆零", "C02", "mnuC02"},
    {"mnuStore", "", "调拨管理", "C03", "mnuC03"},
    {"mnuStore", "", "盘点管理", "C04", "mnuC04"},
    {"mnuStore", "", "验收入库单查询", "C05", "mnuC05"},
    {"mnuStore", "", "库存限额查询", "C06", "mnuC06"},
    {"mnuStore", "", "商品调价", "C07", "mnuC07"},
    {"mnuStore", "", "滞销品种查询", "AAA", "mnuAAA"},
    {"mnuQuality", "", "效期月报", "D01", "mnuD01"},
    {"mnuQuality", "", "药品养护", "D02", "mnuD02"},
    {"mnuQuality", "mnuGspQuery", "购进记录", "D03", "mnuD03"},
    {"mnuQuality", "mnuGspQuery", "验收记录", "D04", "mnuD04"},
    {"mnuQuality", "mnuGspQuery", "药品养护记录", "D05", "mnuD05"},
    {"mnuQuality", "mnuGspQuery", "进口药品验收记录.", "D06", "mnuD06"},
    {"mnuQuality", "mnuGspQuery", "供应商信息一览表", "D07", "mnuD07"},
    {"mnuQuality", "mnuGspQuery", "拆零药品记录", "D08", "mnuD08"},
    {"mnuQuality", "mnuGspQuery", "处方药销售登记记录", "D09", "mnuD09"},
    {"mnuQuality", "", "陈列药品质量检查", kAlways, "mnuClyp"},
    {"mnuDecision", "", "商品流向", "G01", "mnuG01"},
    {"mnuDecision", "", "库存余额表", "G02", "mnuG02"},
    {"mnuDecision", "", "客商进货汇总", "G03", "mnuG03"},
    {"mnuDecision", "", "商品进货汇总", "G04", "mnuG04"},
    {"mnuDecision", "", "商品分类销售", "G05", "mnuG05"},
    {"mnuDecision", "", "万能查询", "G06", "mnuG06"},
    {"mnuDecision", "", "进货报表", "G07", "mnuG07"},
    {"mnuDecision", "", "商品进销存", "G08", "mnuG08"},
    {"mnuBase", "", "商品信息管理", "E01", "mnuE01"},
    {"mnuBase", "", "客商信息管理", "E02", "mnuE02"},
    {"mnuBase", "", "职员信息管理", "E03", "mnuE03"},
    {"mnuBase", "", "货位信息管理", "E04", "mnuE04"},
    {"mnuBase", "", "会员管理", "E05", "mnuE05"},
    {"mnuBase", "", "商品会员积分系数设置", kAdminOnly, "mnuJfsz"},
    {"mnuBase", "", "内部大夫设置", kAlways, "mnuCfdf"},
    {"mnuSystem", "", "增加用户", "F01", "mnuF01"},
    {"mnuSystem", "", "权限管理", "F02", "mnuF02"},
    {"mnuSystem", "", "修改密码", kAlways, "mnuChgPwd"},
    {"mnuSystem", "", "公司信息", kAlways, "mnuGsxx"},
};

// Toolbar, left to right. A button with a menu item acts as a click on it; "零售预定&Y"
// has no menu item and opens its window by its own name.
struct ToolItem {
    const char *caption;
    const char *code;
    const char *name;
    // When set, the button triggers that menu item's opener, so both share one window.
    const char *menuItem; // empty: none
};

// Every tool is rights-guarded, including "零售预定&Y", which opens the window registered under
// "tbA07".
const ToolItem kTools[] = {
    {"零售开票&L", "A01", "tbA01", "mnuA01"},
    {"进货开票&J", "B02", "tbB02", "mnuB02"},
    {"商品信息&S", "E01", "tbE01", "mnuE01"},
    {"客商信息&K", "E02", "tbE02", "mnuE02"},
    {"零售预定&Y", "A07", "tbA07", ""},
};

// Name of the dynamic property that carries a guarded action's code from the build to applyRights.
const char *const kRightsCode = "rightsCode";

// The label is added to the bar in call order; a minWidth of 0 leaves the width to the layout.
QLabel *addPane(QStatusBar *bar, const QString &name, const QString &text, int minWidth = 0)
{
    auto *label = new QLabel(text, bar);
    label->setObjectName(name);
    if (minWidth > 0)
        label->setMinimumWidth(minWidth);
    bar->addWidget(label);
    return label;
}

} // namespace

Tfmmain::Tfmmain(QWidget *parent) : QMainWindow(parent), mUi(new Ui::Tfmmain)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmmain"));
    fmmain = this;
    Windows::setMdiArea(mUi->mdiArea);

    buildMenus();
    buildToolbar();

    QStatusBar *bar = mUi->RzStatusBar1;
    // Caption and value panes alternate; only the value panes are kept, as they are rewritten
    // later.
    addPane(bar, QStringLiteral("RzStatusPane1"), QStringLiteral("当前用户："));
    mUserPane = addPane(bar, QStringLiteral("RzStatusPane2"), QString(), 100);
    addPane(bar, QStringLiteral("RzStatusPane3"), QStringLiteral("当前时间"));
    mClockPane = addPane(bar, QStringLiteral("RzClockStatus1"), QString(), 80);
    addPane(bar, QStringLiteral("RzStatusPane6"), QStringLiteral("帐套"));
    mDatabasePane = addPane(bar, QStringLiteral("RzStatusPane7"), QString(), 120);

    mClock = new QTimer(this);
    connect(mClock, &QTimer::timeout, this, &Tfmmain::updateClock);
    mClock->start(1000);
    // Filled once at once, so the pane is not blank during the timer's first second.
    updateClock();
    // Shortcut events go straight to the widgets that own them; only the application sees
    // them all.
    mHooks.filterEvents(this);
}

bool Tfmmain::eventFilter(QObject *watched, QEvent *event)
{
    // Alt with a letter that both the toolbar (or menu) and the working child window carry:
    // the child's own button acts, where the user works, instead of the focus only moving.
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        auto *owner = qobject_cast<QWidget *>(watched);
        // An ambiguous shortcut is one that several widgets in this window carry; the active
        // child's enabled button with that mnemonic is clicked and the event consumed.
        if (owner && owner->window() == this && shortcut->isAmbiguous()) {
            if (QAbstractButton *own = activeChildButton(shortcut->key(), true)) {
                own->animateClick();
                return true;
            }
        }
        // The letter is the working child window's, whose button is off just now (保存 outside
        // editing): the key does nothing rather than open the toolbar's window of that letter.
        if (owner && owner->window() == this && !mUi->mdiArea->isAncestorOf(owner) && !shortcut->isAmbiguous()) {
            const QMdiSubWindow *child = mUi->mdiArea->activeSubWindow();
            if (child && child->isAncestorOf(QApplication::focusWidget()) && activeChildButton(shortcut->key(), false))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QAbstractButton *Tfmmain::activeChildButton(const QKeySequence &key, bool enabledOnly) const
{
    QMdiSubWindow *child = mUi->mdiArea->activeSubWindow();
    if (!child)
        return nullptr;
    // Returns the first visible match in findChildren order; enabledOnly false also accepts a
    // disabled button, which the swallowing case needs.
    const auto buttons = child->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons)
        if (b->isVisible() && (b->isEnabled() || !enabledOnly) && QKeySequence::mnemonic(b->text()) == key)
            return b;
    return nullptr;
}

Tfmmain::~Tfmmain()
{
    // Another main window may have registered since, and its fmmain and MDI area must stay.
    if (fmmain == this) {
        fmmain = nullptr;
        Windows::setMdiArea(nullptr);
    }
    delete mUi;
}

void Tfmmain::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const Menu &m : kMenus) {
        // The object name goes on both the menu and its action, so a lookup by name finds either.
        QMenu *menu = mUi->MainMenu1->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        menu->menuAction()->setObjectName(QLatin1String(m.name));
        menus.insert(QLatin1String(m.name), menu);
    }
    for (const MenuItem &item : kItems) {
        QMenu *menu = menus.value(QLatin1String(item.menu));
        if (*item.submenu) {
            const QString subName = QLatin1String(item.submenu);
            // The submenu is built only once; later items find it in the hash.
            if (!menus.contains(subName)) {
                for (const Menu &s : kSubmenus) {
                    if (subName == QLatin1String(s.name)) {
                        QMenu *sub = menu->addMenu(QString::fromUtf8(s.caption));
                        sub->setObjectName(subName);
                        sub->menuAction()->setObjectName(subName);
                        menus.insert(subName, sub);
                    }
                }
            }
            menu = menus.value(subName);
        }
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        const QString name = QLatin1String(item.name);
        action->setObjectName(name);
        const QString code = QLatin1String(item.code);
        // Fail-closed: a guarded item stays disabled until the rights test allows it.
        if (code == QLatin1String(kAdminOnly)) {
            mAdminOnly = action;
            action->setEnabled(false);
        } else if (!code.isEmpty()) {
            action->setProperty(kRightsCode, code);
            action->setEnabled(false);
            mGuarded << action;
        }
        // The name is captured by value, so each action opens its own window.
        connect(action, &QAction::triggered, this, [this, name] { openItem(name); });
    }
}

void Tfmmain::buildToolbar()
{
    mToolbar = addToolBar(QStringLiteral("RzToolbar1"));
    mToolbar->setObjectName(QStringLiteral("RzToolbar1"));
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mToolbar->setMovable(false);
    auto add = [this](const QString &caption, const QString &name) {
        QAction *action = mToolbar->addAction(caption);
        // The button shows the caption's accelerator letter underlined and Alt with that
        // letter presses it (the plain icon text would drop the "&").
        action->setIconText(caption);
        action->setObjectName(name);
        // The tool button gets the same object name as its action, so either can be found by name.
        mToolbar->widgetForAction(action)->setObjectName(name);
        return action;
    };
    for (const ToolItem &tool : kTools) {
        QAction *action = add(QString::fromUtf8(tool.caption), QLatin1String(tool.name));
        action->setProperty(kRightsCode, QLatin1String(tool.code));
        action->setEnabled(false);
        mGuarded << action;
        // Without a menu item the tool's own name is the opener key.
        const QString target = *tool.menuItem ? QLatin1String(tool.menuItem) : QLatin1String(tool.name);
        connect(action, &QAction::triggered, this, [this, target] { openItem(target); });
    }
    // The buttons after the separator are not guarded and stay enabled for every user.
    mToolbar->addSeparator();
    connect(add(QStringLiteral("计算器"), QStringLiteral("tbCalc")), &QAction::triggered, this,
            &Tfmmain::startCalculator);
    connect(add(QStringLiteral("注销用户&Z"), QStringLiteral("tbRelogin")), &QAction::triggered, this,
            &Tfmmain::relogin);
    connect(add(QStringLiteral("退出&Q"), QStringLiteral("tbExit")), &QAction::triggered, this,
            &QWidget::close);
}

QMdiArea *Tfmmain::mdiArea() const
{
    return mUi->mdiArea;
}

void Tfmmain::setDatabaseName(const QString &name)
{
    // The label is the only store of the name; databaseName reads it back from there.
    mDatabasePane->setText(name);
}

QString Tfmmain::databaseName() const
{
    return mDatabasePane->text();
}

void Tfmmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later shows, such as a restore, do not reread the parameters or the rights.
    if (mShown)
        return;
    mShown = true;
    FormShow();
}

void Tfmmain::FormShow()
{
    // Without its parameters the program would work on wrong assumptions; the menu then
    // stays closed until a re-login.
    if (!readSystemParameters())
        return;
    showCurrentUser();
    applyRights();
}

bool Tfmmain::readSystemParameters()
{
    const DbResult read = SystemParameters::readInto(Session::current());
    // A DbResult tests true on success; otherwise its reason is both logged and shown.
    if (read)
        return true;
    // Whoever mends the database needs the table and the database's reason.
    qWarning("system parameters: %s", qPrintable(read.reason));
    Prompt::error(QStringLiteral("读取系统参数失败（系统参数表 syspara）：%1").arg(read.reason), QStringLiteral("错误"), this);
    return false;
}

void Tfmmain::showCurrentUser()
{
    mUserPane->setText(Session::current().user);
}

void Tfmmain::applyRights()
{
    const Session &session = Session::current();
    // Null when kItems holds no admin-only item.
    if (mAdminOnly)
        mAdminOnly->setEnabled(session.isAdminName());
    for (QAction *action : std::as_const(mGuarded))
        action->setEnabled(session.hasRight(action->property(kRightsCode).toString()));
}

void Tfmmain::relogin()
{
    // Nothing happens while a modal box is open.
    if (BoxGuard::modalOpen())
        return;
    // A cancelled or failed login keeps the current user and rights; a success only refreshes the
    // user pane and the rights.
    if (!Tulog::run(this))
        return;
    showCurrentUser();
    applyRights();
}

bool Tfmmain::ActivateMdiChild(const QString &formName)
{
    return Windows::ActivateMdiChild(formName);
}

void Tfmmain::openItem(const QString &itemName)
{
    // Blocked while a modal box is open; a name with no registered opener does nothing.
    if (BoxGuard::modalOpen())
        return;
    if (const Windows::Opener open = Windows::opener(itemName))
        open();
}

void Tfmmain::startCalculator()
{
    if (BoxGuard::modalOpen())
        return;
    for (const QString &name : std::as_const(calculatorPrograms)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty() && startDetached(path))
            return;
    }
    // Reached only when no listed program was both found and started.
    Prompt::info(QStringLiteral("对不起您的系统中没有安装计算器！！"), QStringLiteral("提示"), this);
}

void Tfmmain::closeEvent(QCloseEvent *event)
{
    // The base handler runs first; only a close that stays accepted asks the program to end.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        ProgramEnd::request();
}

void Tfmmain::updateClock()
{
    // 24-hour time with seconds, such as "14:05:09", refreshed by the one-second timer.
    mClockPane->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}
