#pragma once

#include "app/xd.h"

#include <QDialog>

class DataSet;
class QLineEdit;
class QTableView;

// What the stock balance and goods-flow browsers share: the header "商品定位：" with the goods'
// name, 规格, 单位 and 产地 (and the prices where the window has them), the goods search with
// its pick list, and a master grid whose current row requeries the detail grid.
class StockBrowserWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StockBrowserWindow(QWidget *parent = nullptr);
    ~StockBrowserWindow() override;

    DataSet *master() const { return mMaster; }
    DataSet *detail() const { return mDetail; }
    PickQuery PickSql;

protected:
    struct Header {
        QLineEdit *locate; // 商品定位
        QLineEdit *name;
        QLineEdit *style;
        QLineEdit *unit;
        QLineEdit *area;
        QLineEdit *retailPrice = nullptr; // only in the goods-flow browser
        QLineEdit *memberPrice = nullptr;
    };
    void setUpBrowser(const Header &header, QTableView *masterGrid, QTableView *detailGrid, const QString &pickMode);

    // After the search found goods and the name is not empty.
    virtual void goodsChosen(qint64 goodsId) = 0;
    // The detail rows of the master's shown row `row`, or nothing.
    virtual void openDetail(int row) = 0;

    // Opens the master and the detail of its first row; failures are reported.
    void openMaster(const PickQuery &q);
    void openDetailQuery(const PickQuery &q);
    QTableView *masterGrid() const { return mMasterGrid; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goodsSearch();
    void fillHeader(const QString &id, const QString &name, const QString &style, const QString &unit,
                    const QString &area, const QString &retail, const QString &member);
    QString pickColumns() const;

    Header mHeader{};
    QTableView *mMasterGrid = nullptr;
    DataSet *mMaster;
    DataSet *mDetail;
    QString mPickMode;
    PickModes::Registration mPick;
};
