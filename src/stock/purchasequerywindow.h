#pragma once

#include "app/dataset.h"
#include "document/purchasequeries.h"

#include <QDialog>

class HeadLinesBrowser;

namespace Ui {
class PurchaseQueryWindow;
}

// The buyer's query over one kind of stored purchase document: the heads of a date range
// above, the lines of the head under the cursor below, locating a head by part of its number
// and printing it. Each kind's window only configures it.
class PurchaseQueryWindow : public QDialog
{
    Q_OBJECT
public:
    struct Setup {
        QString objectName;        // "fmysdcx"
        QString caption;           // "验收单查询"
        PurchaseQueries::Kind kind;
        QString amountTitle;       // the heads' amount column
        QList<GridColumn> lineColumns;
        QString amountField = QStringLiteral("F_AllMoney");
        bool exportsLines = false; // 明细导出 shown
    };

    ~PurchaseQueryWindow() override;

    DataSet *heads() const;
    DataSet *lines() const;

    void RzBitBtn2Click(); // 查询
    void RzEdit1Enter();   // 定位
    void RzBitBtn1Click(); // 打印
    void RzBitBtn3Click(); // 明细导出
    void RzDBGrid1CellClick(const QModelIndex &index);

    // The line columns every kind starts with: 序号 … 金额.
    static QList<GridColumn> planLineColumns();

protected:
    PurchaseQueryWindow(const Setup &setup, QWidget *parent);

private:
    Ui::PurchaseQueryWindow *mUi;
    PurchaseQueries::Kind mKind;
    HeadLinesBrowser *mBrowser;
    QString mFrom, mTo; // the dates of the last 查询
};
