#pragma once

#include "stock/core/stockinaudit.h"

#include <QDialog>
#include <QPointer>

class QStandardItemModel;

namespace Ui {
class Tfmrksh;
}

// "商品入库审核": audited acceptances and purchase returns waiting for stock; a click shows a
// document's lines, where only the shelf numbers take typing, and 入库审核 posts it.
class Tfmrksh : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmrksh(QWidget *parent = nullptr);
    ~Tfmrksh() override;

    // A click on list row `row`: it becomes the document 入库审核 acts on.
    void documentClicked(int row);
    void postClick(); // 入库审核
    void locate();    // Enter in 定位
    // The list's current row (moved by keyboard, navigator or locate).
    int listRow() const;
    void moveList(int row);

private:
    void reopen();
    void clearLines();
    void loadLines();

    Ui::Tfmrksh *mUi;
    QStandardItemModel *mModel;
    QList<StockInAudit::Pending> mPending;
    QString mNumber;     // the document last clicked
    qint64 mSupplier = 0;
};

extern QPointer<Tfmrksh> fmrksh;
