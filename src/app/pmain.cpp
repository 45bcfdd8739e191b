#include "app/pmain.h"
#include "ui_pmain.h"

#include <QLabel>
#include <QTime>
#include <QTimer>

Tfmmain *fmmain = nullptr;

namespace {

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

    QStatusBar *bar = mUi->RzStatusBar1;
    addPane(bar, QStringLiteral("RzStatusPane1"), QStringLiteral("当前用户："));
    mUserPane = addPane(bar, QStringLiteral("RzStatusPane2"), QString(), 100);
    addPane(bar, QStringLiteral("RzStatusPane3"), QStringLiteral("当前时间"));
    mClockPane = addPane(bar, QStringLiteral("RzClockStatus1"), QString(), 80);
    addPane(bar, QStringLiteral("RzStatusPane6"), QStringLiteral("帐套"));
    mDatabasePane = addPane(bar, QStringLiteral("RzStatusPane7"), QString(), 120);

    mClock = new QTimer(this);
    connect(mClock, &QTimer::timeout, this, &Tfmmain::updateClock);
    mClock->start(1000);
    updateClock();
}

Tfmmain::~Tfmmain()
{
    if (fmmain == this)
        fmmain = nullptr;
    delete mUi;
}

QMdiArea *Tfmmain::mdiArea() const
{
    return mUi->mdiArea;
}

void Tfmmain::setDatabaseName(const QString &name)
{
    mDatabasePane->setText(name);
}

QString Tfmmain::databaseName() const
{
    return mDatabasePane->text();
}

void Tfmmain::updateClock()
{
    mClockPane->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}
