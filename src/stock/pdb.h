#pragma once

#include "app/docsheetform.h"

#include <QPointer>

namespace Ui {
class Tfmdb;
}

// Transfers between storage locations "货位调拨": stock rows of the out location with the
// quantity each moves to the in location; the audit moves them.
class Tfmdb : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmdb(QWidget *parent = nullptr);
    ~Tfmdb() override;

protected:
    void goodsShown(int row) override;
    void headShown(const DocumentHead &head) override;
    void headFilled(DocumentHead &head) const override;
    void writableChanged(bool on) override;
    void entryStarted() override;
    LineLookup lookupGoods(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The out location may change only while no line names a stock row of it.
    void lockOutLocation();
    bool checkLocations();
    void hovered(int row);
    void leavingCell(const QModelIndex &to, const QModelIndex &from);

    Ui::Tfmdb *mUi;
    bool mWritable = false;
    int mHoverRow = -1;
    bool mCapping = false;
};

extern QPointer<Tfmdb> fmdb;
