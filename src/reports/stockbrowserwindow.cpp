/*
 * Base dialog for the stock browsers: a goods header filled by a goods search, and a master grid
 * whose current row requeries the detail grid through the Hooks a subclass supplies. setUpBrowser,
 * run once, ties Enter in the locate box to goodsSearch and registers a pick mode that lists
 * PickSql and fills the header from the chosen row. goodsSearch fills the header straight from a
 * single match or offers the pick list for several, then hands the numeric id to goodsChosen once
 * a name is shown. openMaster loads the master rows and the detail of the first row.
 */
#include "reports/stockbrowserwindow.h"

#include "refdata/core/goodssearch.h"

#include "app/dataset.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "reports/core/stockbrowser.h"
#include "reports/stockwindows.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

StockBrowserWindow::StockBrowserWindow(QWidget *parent)
    : QDialog(parent), mMaster(new DataSet(this)), mDetail(new DataSet(this))
{
}

StockBrowserWindow::~StockBrowserWindow() = default;

void StockBrowserWindow::setUpBrowser(const Header &header, QTableView *masterGrid, QTableView *detailGrid,
                                      const QString &pickMode, const Hooks &hooks)
{
    mHooks = hooks;
    StockWindows::makeToolWindow(this);
    mHeader = header;
    mMasterGrid = masterGrid;
    mPickMode = pickMode;
    mMaster->attach(masterGrid);
    mDetail->attach(detailGrid);
    // Every change of the current master row, including to no row, reopens or clears the detail;
    // -1 stands for no row.
    connect(masterGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { openDetail(current.isValid() ? current.row() : -1); });
    EnterFocus::onEnter(header.locate, [this] { goodsSearch(); });
    // The pick list lists whatever PickSql holds when it opens, which goodsSearch sets just
    // before; the handler takes the first selected row, so it needs at least one.
    mPick = PickModes::add(pickMode, {[this] { return PickSql; },
                                      [this](Tfxd &xd, const QList<int> &rows) {
                                          const int r = rows.first();
                                          const auto v = [&](const char16_t *alias) {
                                              return xd.value(r, QString::fromUtf16(alias)).toString().trimmed();
                                          };
                                          // A price is read only when the window has the matching
                                          // price box; otherwise an empty string is passed.
                                          fillHeader(v(u"编号"), v(u"名称"), v(u"规格"), v(u"单位"), v(u"产地"),
                                                     mHeader.retailPrice ? v(u"零售价") : QString(),
                                                     mHeader.memberPrice ? v(u"会员价") : QString());
                                          return PickOutcome::Done;
                                      },
                                      {}});
}

void StockBrowserWindow::openMaster(const PickQuery &q)
{
    const bool ok = mMaster->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mMaster->lastError()), QStringLiteral("查询失败"),
                   this);
    // Making row 0 current can open its detail through currentRowChanged; the call below runs in
    // any case, and with no rows it passes -1 so an old detail is closed.
    if (mMaster->rowCount() > 0)
        mMasterGrid->setCurrentIndex(mMaster->model()->index(0, 0));
    openDetail(mMaster->rowCount() > 0 ? 0 : -1);
}

void StockBrowserWindow::openDetail(int row)
{
    if (row < 0) {
        mDetail->close();
        return;
    }
    const PickQuery q = mHooks.detailQuery(row);
    const bool ok = mDetail->open(q.text, q.values);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mDetail->lastError()), QStringLiteral("查询失败"),
                   this);
}

void StockBrowserWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    StockWindows::centreOnScreen(this);
}

QString StockBrowserWindow::pickColumns() const
{
    // The aliases are the captions the pick list shows, and both the pick handler and the
    // single-match path read the values back under these names.
    QString columns = QStringLiteral("F_spid AS 编号, F_goodsname AS 名称, F_simplename AS 简码, f_goodstyle AS 规格,"
                                     " F_goodsunit AS 单位, F_goodsarea AS 产地, F_qty AS 数量");
    // Both price columns are added only for a window with a retail price box.
    if (mHeader.retailPrice)
        columns += QStringLiteral(", f_saleprice2 AS 零售价, F_hyj AS 会员价");
    return columns;
}

// Only an id the search or the pick list found reaches the grids; a cancelled pick list leaves
// the header and the grids as they were.
void StockBrowserWindow::goodsSearch()
{
    const QString text = mHeader.locate->text().trimmed();
    // Categories too: a browser lists what stands under any goods row. A goods id typed is that
    // goods, not a pick list of the codes that hold its digits; any other text is looked for in
    // the short codes.
    const GoodsSearch search(GoodsSearch::IdAlone | GoodsSearch::ShortCodeOnly);
    const GoodsSearch::Answer found = search.find(text);
    // A failed lookup is reported and ends the search with the header untouched.
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), this))
        return;
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    // PickSql is rebuilt on every search, ordered by F_spid, and serves both the single-match read
    // here and the pick list below.
    PickSql = search.pick(text, pickColumns(), QStringLiteral("F_spid"));
    // One match fills the header without showing a list; if the re-read fails or returns no row,
    // it is reported and the search stops.
    if (found.count == 1) {
        DataSet one;
        if (!one.open(PickSql.text, PickSql.values) || one.rowCount() == 0) {
            reportIfFailed(DbResult::failure(one.lastError()), QStringLiteral("查询商品失败"), this);
            return;
        }
        const auto v = [&](const char16_t *alias) { return one.value(0, QString::fromUtf16(alias)).toString().trimmed(); };
        fillHeader(v(u"编号"), v(u"名称"), v(u"规格"), v(u"单位"), v(u"产地"),
                   mHeader.retailPrice ? v(u"零售价") : QString(), mHeader.memberPrice ? v(u"会员价") : QString());
    } else {
        // Several matches: the pick list is shown modally, and on acceptance the registered
        // handler fills the header from the chosen row.
        Tfxd xd(this);
        xd.PickMode = mPickMode;
        if (xd.showModal() != QDialog::Accepted)
            return;
    }
    bool whole = false;
    // The id is read back from the locate box as filled, so non-numeric text such as a short code,
    // or a header with no name, never reaches goodsChosen; "1024" with a name shown calls
    // goodsChosen(1024).
    const qint64 id = mHeader.locate->text().trimmed().toLongLong(&whole);
    if (whole && !mHeader.name->text().isEmpty())
        mHooks.goodsChosen(id);
}

void StockBrowserWindow::fillHeader(const QString &id, const QString &name, const QString &style,
                                    const QString &unit, const QString &area, const QString &retail,
                                    const QString &member)
{
    // The locate box gets the goods id, replacing what the user typed.
    mHeader.locate->setText(id);
    mHeader.name->setText(name);
    mHeader.style->setText(style);
    mHeader.unit->setText(unit);
    mHeader.area->setText(area);
    if (mHeader.retailPrice)
        mHeader.retailPrice->setText(retail);
    if (mHeader.memberPrice)
        mHeader.memberPrice->setText(member);
}
