/*
 * Adds to the document sheet what both settlement windows share. The date and supplier panes are
 * found by name, the window's way is written into each saved head as f_jsfs, and 编辑 is turned off
 * when the shown settlement's way differs from this window's. attachSettlement must run after
 * setupUi and before any pane is used, because every pane pointer starts out null.
 */
#include "stock/settlementform.h"

#include "app/core/services.h"
#include "app/linegrid.h"
#include "document/settlement.h"
#include "platform/dbfailure.h"
#include "stock/core/supplierpanes.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

SettlementForm::SettlementForm(const DocumentKind &kind, int way, QWidget *parent) : DocSheetForm(kind, parent), mWay(way) {}

void SettlementForm::attachSettlement()
{
    mDate = findChild<QLabel *>(QStringLiteral("RzStatusPane2"));
    mOwed = findChild<QLabel *>(QStringLiteral("RzStatusPane3"));
    mStock = findChild<QLabel *>(QStringLiteral("RzStatusPane4"));
    mSelected = findChild<QLabel *>(QStringLiteral("RzStatusPane5"));
    mSupplierId = findChild<QLineEdit *>(QStringLiteral("RzEdit2"));
    mDate->setText(ServerDateText());
    // The panes follow the supplier box: one read per change of its text.
    connect(mSupplierId, &QLineEdit::textChanged, this, &SettlementForm::showSupplierPanes);
    attach();
    // With this filter, eventFilter can swallow Enter in the line grid while the supplier box is
    // blank.
    grid()->installEventFilter(this);
}

void SettlementForm::showSupplierPanes(const QString &supplierText)
{
    // A blank supplier box reads nothing and leaves the panes as they were.
    if (supplierText.trimmed().isEmpty())
        return;
    const SupplierPanes::Figures f = SupplierPanes::of(supplierText);
    if (!reportIfFailed(f.status, QStringLiteral("读取供应商失败"), this))
        return;
    mOwed->setText(f.owed);
    mStock->setText(f.stock);
}

void SettlementForm::headFilled(DocumentHead &head) const
{
    head.date = mDate->text().trimmed();
    // mWay is fixed for each window, so every head this window saves carries this window's kind.
    head.extra.insert(QStringLiteral("f_jsfs"), mWay);
}

void SettlementForm::headShown(const DocumentHead &head)
{
    if (!head.date.isEmpty())
        mDate->setText(head.date);
    // wayOf gives the shown head's kind. 0 means no settlement is shown, and stateChanged then
    // never disables 编辑.
    mShownWay = SettlementByAmount::wayOf(head);
    // Shown after the toolbar was set (opening, after an audit): 编辑 follows the kind shown.
    stateChanged();
}

void SettlementForm::started()
{
    mDate->setText(ServerDateText());
}

void SettlementForm::stateChanged()
{
    // 編辑 is turned off only for a settlement of the other kind shown outside entry. During entry
    // it stays as the toolbar set it.
    if (mShownWay != 0 && mShownWay != mWay && !session().isEntry())
        if (auto *edit = findChild<QAbstractButton *>(QStringLiteral("RzToolButton3")))
            edit->setEnabled(false);
}

void SettlementForm::afterAudit(const QString &number)
{
    // The supplier panes and RzStatusPane1 and 6 are cleared before the base class handles the
    // audit. RzStatusPane2, the date, keeps its text.
    for (const char *name : {"RzStatusPane1", "RzStatusPane3", "RzStatusPane4", "RzStatusPane5", "RzStatusPane6"})
        if (auto *p = findChild<QLabel *>(QString::fromLatin1(name)))
            p->clear();
    DocSheetForm::afterAudit(number);
}

bool SettlementForm::eventFilter(QObject *watched, QEvent *event)
{
    // Without a supplier there are no lines to settle: Enter stays put.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mSupplierId->text().trimmed().isEmpty())
            return true;
    }
    return DocSheetForm::eventFilter(watched, event);
}
