#pragma once

#include "app/core/pickquery.h"
#include "app/xd.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class Tfmspcl;
}
class DataSet;
class QLabel;
class QLineEdit;
namespace PackSplit {
struct GoodsAnswer;
}

// Splitting packs into retail units "商品拆零": a source goods and one of its stock rows, a
// target (retail-unit) goods and the rate of units per pack.
class Tfmspcl : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmspcl(QWidget *parent = nullptr);
    ~Tfmspcl() override;

    // The statement the pick list opens for modes spcl and spcl1.
    PickQuery PickSql;

    void sourceLookup(); // Enter in RzEdit2
    void targetLookup(); // Enter in RzEdit4
    void rateEntered();  // Enter in RzNumericEdit1
    void saveClick();    // 保存

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Writes one match into the fields or opens the pick list; false when nothing matched.
    bool goodsLookup(const PackSplit::GoodsAnswer &answer, const QString &pickMode, qint64 *id, QLineEdit *idEdit,
                     QLineEdit *nameEdit, QLabel *unitLabel);
    void showStockRows();
    void rowClicked();
    int selectedRow() const;
    void reset();

    Ui::Tfmspcl *mUi;
    DataSet *mRows;
    // The goods the lookups found; typing in an id field forgets them.
    qint64 mSourceId = 0;
    qint64 mTargetId = 0;
    PickModes::Registration mSourceMode, mTargetMode;
};

extern QPointer<Tfmspcl> fmspcl;
