#pragma once

#include "app/core/pickquery.h"
#include "document/documentkind.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class LineGrid;
class QWidget;

// Enter in the goods column of a line grid outside the document form (goods pairs, the retail
// reservation): what the typed text stands for, none, one or several goods. One is written into
// the line, several are offered in the pick list (whose write-back the window registered).
// The document form's goods lookup does the same for every document kind.
class LineGoodsLookup
{
public:
    struct Setup {
        LineGrid *grid = nullptr;
        int goodsColumn = 1;
        int nameColumn = 2; // a line with a name holds goods
        std::function<LineLookup(const QString &text)> find;
        QString pickMode;
        PickQuery *pickSql = nullptr;
        // Tells the user no goods matched.
        std::function<void()> noGoods;
        // Writes the one goods into line `row`; false: the caret goes back to the goods cell.
        std::function<bool(int row, const QVariantMap &goods)> fill;
    };

    LineGoodsLookup(const Setup &setup, QWidget *owner) : mSetup(setup), mOwner(owner) {}

    // Enter in (row, col): a lookup in the goods column of row 1 or of a row below goods.
    void entered(int row, int col);
    void lookup(int row);

private:
    Setup mSetup;
    QWidget *mOwner;
};
