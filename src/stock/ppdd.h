#pragma once

#include "app/docsheetform.h"
#include "stock/core/stockcount.h"

#include <QPointer>

class QComboBox;

namespace Ui {
class Tfmpdd;
}

// Stocktaking "商品盘点": loads the stock rows of one location, takes the counted quantity of
// each and, on save, sets every counted stock row to its count.
class Tfmpdd : public DocSheetForm
{
    Q_OBJECT
public:
    explicit Tfmpdd(QWidget *parent = nullptr);
    ~Tfmpdd() override;

    // Enter in ComboBox2: the location's stock rows (with the filters) replace the lines.
    void locationLoad();
    // Enter in a line's goods id: the stock row the text stands for at the location.
    void goodsLookup(int row) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool saveAllowed() override;
    void headFilled(DocumentHead &head) const override;
    void headShown(const DocumentHead &head) override;
    void writableChanged(bool on) override;
    void stateChanged() override;

private:
    // Writes one stock row into line `row`; the amount starts at 0.
    void fillRow(int row, const StockCount::Row &r);
    PickOutcome picked(Tfxd &dialog, const QList<int> &rows);

    Ui::Tfmpdd *mUi;
    PickModes::Registration mPickMode;
};

extern QPointer<Tfmpdd> fmpdd;

// Brings the stocktaking window forward, opening it when it is not open.
Tfmpdd *openStocktaking();
