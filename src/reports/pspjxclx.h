#pragma once

#include <QDialog>

class DataSet;

namespace Ui {
class Tfmspjxclx;
}

// "进销单据": the purchase, return and ticket lines of one goods behind its row of the
// purchase-sales-stock summary; a double-click opens the document.
class Tfmspjxclx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmspjxclx(QWidget *parent = nullptr);
    ~Tfmspjxclx() override;

    // Lists the goods' documents of the range; "导出" follows whether there are any.
    void load(const QString &start, const QString &end, qint64 goods);

    DataSet *ADOQuery1() const { return mQuery; }

private:
    void documentDoubleClicked();
    void RzBitBtn1Click();

    Ui::Tfmspjxclx *mUi;
    DataSet *mQuery;
};
