#pragma once

#include <QDialog>
#include <QPointer>

class DataSet;

namespace Ui {
class Tfmxe;
}

// The stock-limit warning "库存限额预警": goods whose total stock lies below their lower or
// above their upper limit. Read-only; shown modally.
class Tfmxe : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmxe(QWidget *parent = nullptr);
    ~Tfmxe() override;

    DataSet *ADOQuery1() const { return mQuery; }

    void RzBitBtn2Click(); // 查询
    void RzBitBtn3Click(); // 导出

private:
    Ui::Tfmxe *mUi;
    DataSet *mQuery;
};

extern QPointer<Tfmxe> fmxe;
