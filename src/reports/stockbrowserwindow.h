#pragma once

#include "app/xd.h"

#include <QDialog>

#include <functional>

class DataSet;
class QLineEdit;
class QTableView;

// What the stock balance and goods-flow browsers share: the header "商品定位：" with the goods'
// name, 规格, 单位 and 产地 (and the prices where the window has them), the goods search with
// its pick list, and a master grid whose current row requeries the detail grid. Tool windows
// centred on the screen at every show.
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
    // What the window does with the goods the search found (after it found goods with a name),
    // and the statement of the detail rows of the master's shown row.
    struct Hooks {
        std::function<void(qint64 goodsId)> goodsChosen;
        std::function<PickQuery(int row)> detailQuery;
    };
    void setUpBrowser(const Header &header, QTableView *masterGrid, QTableView *detailGrid, const QString &pickMode,
                      const Hooks &hooks);

    // Opens the master and the detail of its first row; failures are reported.
    void openMaster(const PickQuery &q);
    QTableView *masterGrid() const { return mMasterGrid; }

    void showEvent(QShowEvent *event) override;

private:
    // The detail of the master's shown row `row`; -1: no detail.
    void openDetail(int row);
    void goodsSearch();
    void fillHeader(const QString &id, const QString &name, const QString &style, const QString &unit,
                    const QString &area, const QString &retail, const QString &member);
    QString pickColumns() const;

    Header mHeader{};
    Hooks mHooks;
    QTableView *mMasterGrid = nullptr;
    DataSet *mMaster;
    DataSet *mDetail;
    QString mPickMode;
    PickModes::Registration mPick;
};
