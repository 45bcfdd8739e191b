#include "app/pzjyh.h"
#include "ui_pzjyh.h"

#include "platform/enterfocus.h"

#include <QCloseEvent>

Tfmzjyh::Tfmzjyh(QWidget *list, bool renameOnly)
    // A dialog window of the list: it keeps its own size and stays above the list under a
    // window manager (a plain window would be shown full-screen by some).
    : QWidget(list, Qt::Dialog), mUi(new Ui::Tfmzjyh), mRenameOnly(renameOnly)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmzjyh"));
    setAttribute(Qt::WA_DeleteOnClose);
    EnterFocus::install(this);
}

Tfmzjyh::~Tfmzjyh()
{
    delete mUi;
}

QLineEdit *Tfmzjyh::nameEdit() const
{
    return mUi->RzEdit1;
}

QLineEdit *Tfmzjyh::passwordEdit() const
{
    return mUi->RzEdit2;
}

QLineEdit *Tfmzjyh::confirmationEdit() const
{
    return mUi->RzEdit3;
}

void Tfmzjyh::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A rename changes only the name.
    mUi->RzEdit2->setEnabled(!mRenameOnly);
    mUi->RzEdit3->setEnabled(!mRenameOnly);
}

void Tfmzjyh::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
