#pragma once

#include "app/core/pickquery.h"
#include "app/xd.h"

#include <QPointer>
#include <QWidget>

class DataSet;

namespace Ui {
class Tfmqhdj;
}

// The shortage register (缺货登记表): enter a goods to order by hand, list the entries of a day
// or a period with what was received since, delete entries and export the list. A tool window
// of its own over the main window, opened from the counter; closing slides it out downward.
class Tfmqhdj : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmqhdj(QWidget *parent = nullptr);
    ~Tfmqhdj() override;

    DataSet *list() const { return mList; }

    double PickedBuyPrice = 0; // the purchase price of the goods looked up for an entry
    PickQuery PickSql;         // the pick list's SELECT for mode "qhdj"

    void RzEdit1Enter(); // goods lookup
    void RzEdit3Enter(); // save the entry
    void RzDateTimePicker1Change();
    void RzBitBtn1Click(); // 查询
    void RzButton1Click(); // 导出
    void N1Click();        // 删除

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeGoods(qint64 id, const QString &name, double buyPrice);
    void reopen();
    bool quantityKey(QKeyEvent *key);

    Ui::Tfmqhdj *mUi;
    DataSet *mList;
    PickModes::Registration mPick;
    PickQuery mStatement; // what the list shows, reopened after a save or a delete
    qint64 mGoodsId = 0;  // the goods the lookup found; 0 after the code was typed over
};

extern QPointer<Tfmqhdj> fmqhdj;
