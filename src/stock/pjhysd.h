#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmjhysd;
}

class CellDropDown;

// The goods acceptance "验收开票": goods received from a supplier with area, batch, expiry and
// the quality found; typed, picked or imported from an approved purchase plan. Its audit books
// the supplier and, unless the stock-in audit is on, posts the goods.
class Tfmjhysd : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmjhysd(QWidget *parent = nullptr);
    ~Tfmjhysd() override;

    void planImportClick(); // 计划单倒入
    void editGoodsClick();  // 修改商品信息
    void locate();          // Enter in 定位

protected:
    void goodsShown(int row) override;
    void headShown(const DocumentHead &head) override;
    void started() override;
    void headFilled(DocumentHead &head) const override;
    bool confirmSave(const DocumentHead &head) override;
    bool mayDelete() const override;
    void afterAudit(const QString &number) override;

private:
    void cellEntered(int row, int col);
    // The storage-area drop-down over a cell is still the grid's own editing.
    bool cellEditorOpen() const override;
    void showMaker(const QString &name);

    Ui::Tfmjhysd *mUi;
    QPointer<CellDropDown> mLocationBox; // a child of the drop-down it serves
    QString mMaker;
};

extern QPointer<Tfmjhysd> fmjhysd;
