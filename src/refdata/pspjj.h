#pragma once

#include "app/xd.h"

#include <QDialog>

#include <memory>

class DocumentLines;
class LineGoodsLookup;
class LineGrid;

namespace Ui {
class Tfmspjj;
}

// The goods a goods must not be given with (商品配伍禁忌), opened from the catalogue for its
// current goods: one row per incompatible goods with a reason; 保存 replaces the stored list.
class Tfmspjj : public QDialog
{
    Q_OBJECT
public:
    // The goods the list belongs to, as the catalogue shows it.
    struct Goods {
        qint64 id = 0;
        QString name{}, style{}, area{}, unit{};
    };
    explicit Tfmspjj(const Goods &goods, QWidget *parent = nullptr);
    ~Tfmspjj() override;

    DocumentLines *lines() const { return mLines; }
    LineGrid *grid() const;

    PickQuery PickSql;

    void RzBitBtn1Click(); // 保存
    void RzBitBtn2Click(); // 退出

private:
    void gridTyped(int row, int col);
    void gridDeleteLine(int row);
    // Writes a goods into the row unless it is the dialog's own goods.
    bool fill(int row, const QVariantMap &goods);

    Ui::Tfmspjj *mUi;
    DocumentLines *mLines;
    qint64 mGoods;
    std::unique_ptr<LineGoodsLookup> mGoodsLookup;
    PickModes::Registration mPick;
};
