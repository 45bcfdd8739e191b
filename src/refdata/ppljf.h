#pragma once

#include <QDialog>

namespace Ui {
class Tfmpljf;
}

// Batch points clearing (批量积分清除): a chain's central office lists the points to clear in a
// workbook; for the chosen unit type the listed members' balances fall, their tickets up to
// the cut-off date lose the member number and the history gets a row per listed line.
class Tfmpljf : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmpljf(QWidget *parent = nullptr);
    ~Tfmpljf() override;

private:
    void RzBitBtn1Click(); // 导入数据
    void showStep(const QString &text);

    Ui::Tfmpljf *mUi;
};
