#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmjhthd;
}

// The purchase return "进货退货": goods sent back out of the supplier's batches, never more
// than a batch holds.
class Tfmjhthd : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmjhthd(QWidget *parent = nullptr);
    ~Tfmjhthd() override;

protected:
    // The stock of the line's batch in 当前库存量.
    void goodsShown(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Caps the quantity of `row` at its batch's stock; true when it had to.
    bool capQuantity(int row);

    Ui::Tfmjhthd *mUi;
    bool mEnterMove = false; // the caret is moving because Enter was pressed
    bool mRestoring = false; // the caret is being put back on a capped quantity
    int mPointerRow = -1;
};

extern QPointer<Tfmjhthd> fmjhthd;
