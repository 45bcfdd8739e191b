/*
 * Handles Enter in a line grid's goods column. entered() decides whether the cell qualifies.
 * lookup() then counts the matches from Setup::find and either reports none, fills the one match
 * through Setup::fill, or opens the modal pick window.
 */
#include "app/linegoodslookup.h"

#include "app/linegrid.h"
#include "app/xd.h"
#include "document/documentlines.h"
#include "platform/dbfailure.h"

void LineGoodsLookup::entered(int row, int col)
{
    DocumentLines *lines = mSetup.grid->lines();
    // Row 1 always looks up. A lower row looks up only when the line above holds goods, judged by
    // its non-blank name column.
    if (col == mSetup.goodsColumn && (row == 1 || !lines->text(row - 1, mSetup.nameColumn).trimmed().isEmpty()))
        lookup(row);
}

void LineGoodsLookup::lookup(int row)
{
    DocumentLines *lines = mSetup.grid->lines();
    lines->CurrentRow = row;
    lines->CurrentCol = mSetup.goodsColumn;
    const LineLookup a = mSetup.find(lines->text(row, mSetup.goodsColumn));
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), mOwner))
        return;
    if (a.count == 0) {
        mSetup.noGoods();
        mSetup.grid->setCell(row, mSetup.goodsColumn);
        return;
    }
    if (a.count == 1) {
        if (!mSetup.fill(row, a.row))
            mSetup.grid->setCell(row, mSetup.goodsColumn);
        return;
    }
    *mSetup.pickSql = a.pick;
    Tfxd xd(mOwner);
    xd.PickMode = mSetup.pickMode;
    xd.showModal();
}
