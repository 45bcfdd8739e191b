#pragma once

#include <QDialog>

namespace Ui {
class Tfmgys;
}

class DataSet;

// The supplier list "客商信息表": every partner, non-drug suppliers included, in the grid
// QLDBGrid1; 打印 (RzBitBtn1) prints it with the templates of report key "client", 导出
// (RzBitBtn2) writes it to a workbook. Opened modally.
class Tfmgys : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmgys(QWidget *parent = nullptr);
    ~Tfmgys() override;

    DataSet *query() const { return mQuery; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RzBitBtn1Click(); // 打印
    void RzBitBtn2Click(); // 导出

    Ui::Tfmgys *mUi;
    DataSet *mQuery;
};
