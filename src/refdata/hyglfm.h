#pragma once

#include <QDialog>

namespace Ui {
class Thyglfm;
}

class DataSet;

// The member filter (会员过滤): members by the end of their birth date (a birthday such as
// "05-12") or by a part of their disease type, with an export of the list as text cells.
class Thyglfm : public QDialog
{
    Q_OBJECT
public:
    explicit Thyglfm(QWidget *parent = nullptr);
    ~Thyglfm() override;

    DataSet *ADOQuery1() const { return mRows; }

private:
    void RzBitBtn1Click(); // 查询
    void RzBitBtn2Click(); // 导出

    Ui::Thyglfm *mUi;
    DataSet *mRows;
};
