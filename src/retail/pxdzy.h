#pragma once

#include "app/core/pickquery.h"

#include <QDialog>

class DataSet;

namespace Ui {
class Tfmxdzy;
}

// The pick dialog of saved prescriptions (处方选单): the heads a search found, the lines of the
// current one below; &A确定 (Enter, a double-click) chooses it.
class Tfmxdzy : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmxdzy(const PickQuery &heads, QWidget *parent = nullptr);
    ~Tfmxdzy() override;

    DataSet *heads() const { return mHeads; }
    DataSet *lines() const { return mLines; }
    QString chosen() const { return mChosen; } // empty: none

    void RzBitBtn1Click(); // &A确定
    void RzBitBtn2Click(); // &Q取消

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines();
    QString currentNumber() const;

    Ui::Tfmxdzy *mUi;
    DataSet *mHeads;
    DataSet *mLines;
    QString mChosen;
};
