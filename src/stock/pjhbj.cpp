/*
 * Edits the purchase price correction sheet on the shared document form and adds two line checks
 * and one key rule. Leaving a cell runs capQuantity on the row that was left, which cuts a
 * quantity above the accepted quantity back to it and recomputes the amount. Each typed cell goes
 * to checkDifference, which sets a non-numeric difference back to 1. The grid's event filter
 * swallows Enter while the supplier edit is empty.
 */
#include "stock/pjhbj.h"
#include "ui_pjhbj.h"

#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/pricecorrection.h"
#include "platform/prompt.h"

#include <QKeyEvent>
#include <QLineEdit>

QPointer<Tfmjhbj> fmjhbj;

using namespace PriceCorrection;

Tfmjhbj::Tfmjhbj(QWidget *parent) : DocSheetForm(PriceCorrection::kind(), parent), mUi(new Ui::Tfmjhbj)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhbj"));
    attach();
    mUi->RzDateTimePicker1->setEnabled(true);
    // The form filters the grid's own keys so that eventFilter can hold Enter back.
    grid()->installEventFilter(this);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // The model index is zero-based while the lines are one-based, hence the +1; an
                // invalid previous index means no cell was current before.
                if (previous.isValid())
                    capQuantity(previous.row() + 1);
            });
    connect(grid(), &LineGrid::cellTyped, this, &Tfmjhbj::checkDifference);
}

Tfmjhbj::~Tfmjhbj()
{
    delete mUi;
}

void Tfmjhbj::capQuantity(int row)
{
    DocumentLines *l = lines();
    // A row without a goods name is a blank line and is left untouched.
    if (row < 1 || l->text(row, Name).trimmed().isEmpty())
        return;
    bool qOk = false, aOk = false;
    const double qty = l->text(row, Qty).trimmed().toDouble(&qOk);
    const double accepted = l->text(row, AcceptedQty).trimmed().toDouble(&aOk);
    // If either cell is not a number the check stops; an equal quantity passes, so 5 against an
    // accepted 5 stays, while 6 is cut to 5.
    if (!qOk || !aOk || qty <= accepted)
        return;
    Prompt::warning(QStringLiteral("调价数量不能大于进货数量"), QStringLiteral("提示"), this);
    l->setText(row, Qty, l->text(row, AcceptedQty));
    // The amount follows the capped quantity, or the total would book what nobody typed.
    l->recomputeAmount(row);
}

void Tfmjhbj::checkDifference(int row, int col)
{
    // Only edits in the quantity or difference column check the difference.
    if (col != Qty && col != Difference)
        return;
    DocumentLines *l = lines();
    const QString d = l->text(row, Difference).trimmed();
    // A row without goods, an empty difference or a lone minus sign is not treated as an error
    // yet.
    if (l->text(row, GoodsId).trimmed().isEmpty() || d.isEmpty() || d == QLatin1String("-"))
        return;
    bool ok = false;
    d.toDouble(&ok);
    if (ok)
        return;
    Prompt::warning(QStringLiteral("输入格式错误"), QStringLiteral("提示"), this);
    l->setText(row, Difference, QStringLiteral("1"));
    l->recomputeAmount(row);
}

bool Tfmjhbj::eventFilter(QObject *watched, QEvent *event)
{
    // Without a supplier there is nothing a line could correct: Enter stays put.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mUi->RzEdit2->text().trimmed().isEmpty())
            return true;
    }
    return DocSheetForm::eventFilter(watched, event);
}
