#pragma once

#include "app/xd.h"

#include <QPointer>
#include <QWidget>

class DataSet;

namespace Ui {
class Tfmcf;
}

// A herbal prescription priced per dose (中药处方): goods with their quantity per dose, checked
// against the incompatible goods of the prescription, saved as they are entered, and handed
// to the counter by 导出零售. A single-instance child window kept in `fmcf`.
class Tfmcf : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmcf(QWidget *parent = nullptr);
    ~Tfmcf() override;

    DataSet *lines() const { return mLines; }
    PickQuery PickSql;

    void RzBitBtn1Click(); // 保存处方&S
    void RzBitBtn2Click(); // 导出零售&D
    void RzBitBtn3Click(); // 新处方&N
    void RzBitBtn4Click(); // 盘点&P
    void Edit1Enter();     // 处方导入
    void N1Click();        // 删除 (the line grid's pop-up menu)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void goodsLookup();
    bool takeGoods(qint64 id, const QString &name, const QString &style, const QString &area, double stock);
    void quantityEntered();
    void reloadLines();
    QString number() const;
    bool stocktakingAllowed() const;
    void showChosen();

    Ui::Tfmcf *mUi;
    DataSet *mLines;
    QString mChosen; // the prescription an import chose last
    PickModes::Registration mPick;
};

extern QPointer<Tfmcf> fmcf;
