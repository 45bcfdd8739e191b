#pragma once

#include "app/xd.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DocumentLines;
class LineGoodsLookup;
class LineGrid;
class QAbstractButton;

namespace Ui {
class Tfmlsyd;
}

// Reservations (零售预订): goods a customer orders for a later hand-over, with quantity, the
// promised price, the arrival date, a remark and optionally the member, whose points grow by
// the total. 新单 takes the number; 保存 stores, prints the slip and starts over. A
// single-instance child window reached through `fmlsyd`.
class Tfmlsyd : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmlsyd(QWidget *parent = nullptr);
    ~Tfmlsyd() override;

    // The pick list's statement for the modes "lsydsp" and "lshyyd".
    PickQuery PickSql;

    DocumentLines *lines() const { return mLines; }

    void RzBitBtn3Click(); //  新单&A
    void RzBitBtn1Click(); // 保存&S

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void memberLookup();
    void gridEnter(int row, int col);
    void gridTyped(int row, int col);
    void gridDeleteLine(int row);
    bool memberPrice() const;
    void showTotal();
    void reset();
    QAbstractButton *mnemonicButton(const QKeyEvent *key) const;

    Ui::Tfmlsyd *mUi;
    DocumentLines *mLines;
    LineGrid *mGrid;
    std::unique_ptr<LineGoodsLookup> mGoodsLookup;
    PickModes::Registration mGoodsMode, mMemberMode;
};

extern QPointer<Tfmlsyd> fmlsyd;
