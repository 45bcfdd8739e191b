/*
 * Edits the purchase return sheet, where a line's quantity may not exceed the stock of the batch
 * named by its stock row. Leaving a cell runs capQuantity on the row that was left. After a cut,
 * an arrow or a click is sent back to the capped quantity, while a move caused by Enter, flagged
 * in mEnterMove by the key filter, goes on. mRestoring stops the put-back move from capping again.
 * The viewport filter shows a row's batch stock in the status pane when the pointer enters that
 * row.
 */
#include "stock/pjhthd.h"
#include "ui_pjhthd.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/purchasereturn.h"
#include "document/purchasesources.h"
#include "platform/prompt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

QPointer<Tfmjhthd> fmjhthd;

using namespace PurchaseReturn;

Tfmjhthd::Tfmjhthd(QWidget *parent) : DocSheetForm(PurchaseReturn::kind(), parent), mUi(new Ui::Tfmjhthd)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhthd"));
    attach();
    LineGrid *g = grid();
    g->installEventFilter(this);
    // Mouse tracking makes the viewport send MouseMove without a button held, which the hover
    // display needs.
    g->viewport()->setMouseTracking(true);
    g->viewport()->installEventFilter(this);
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // The flag is read and reset at once, so it covers only the one move that the
                // Enter key caused.
                const bool byEnter = mEnterMove;
                mEnterMove = false;
                if (mRestoring || !previous.isValid() || !capQuantity(previous.row() + 1))
                    return;
                // An arrow or a click stays on the capped quantity; Enter goes on after the cut.
                if (!byEnter && current != previous) {
                    mRestoring = true;
                    grid()->setCell(previous.row() + 1, Qty);
                    mRestoring = false;
                    // The view selects the refused cell after this signal; the highlight follows
                    // the caret once the key is done.
                    const QPersistentModelIndex back = grid()->currentIndex();
                    // This runs later in the event loop; the persistent index and the check that
                    // the caret is still on it keep a stale selection from being applied.
                    QTimer::singleShot(0, grid(), [g = grid(), back] {
                        if (back.isValid() && g->currentIndex() == back)
                            g->selectionModel()->select(back, QItemSelectionModel::ClearAndSelect);
                    });
                }
            });
}

Tfmjhthd::~Tfmjhthd()
{
    delete mUi;
}

void Tfmjhthd::goodsShown(int row)
{
    mUi->RzStatusPane2->setText(PurchaseSources::stockRowQty(lines()->text(row, StockRow)));
}

bool Tfmjhthd::capQuantity(int row)
{
    DocumentLines *l = lines();
    if (row < 1 || l->text(row, Name).trimmed().isEmpty())
        return false;
    bool ok = false;
    const double qty = l->text(row, Qty).trimmed().toDouble(&ok);
    if (!ok)
        return false;
    // The line's own batch, as it stands now: not whatever the pane showed last.
    const QString stock = PurchaseSources::stockRowQty(l->text(row, StockRow));
    // When no stock is known for the batch, the quantity is left alone; 8 against a stock of 5 is
    // cut to 5.
    if (stock.isEmpty() || qty <= stock.toDouble())
        return false;
    Prompt::warning(QStringLiteral("退货数量不能大于当前批次库存量"), QStringLiteral("提示"), this);
    l->setText(row, Qty, stock);
    l->recomputeAmount(row);
    showGoods(row);
    return true;
}

bool Tfmjhthd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        mEnterMove = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (watched == grid()->viewport() && event->type() == QEvent::MouseMove) {
        // Read once when the pointer enters a row, not at every movement.
        const int row = grid()->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()) + 1;
        if (row != mPointerRow) {
            mPointerRow = row;
            if (row >= 1 && !lines()->text(row, Name).trimmed().isEmpty())
                showGoods(row);
        }
    }
    return DocSheetForm::eventFilter(watched, event);
}
