/*
 * Audits stock-ins: the pending documents fill a list model, and a click on one loads its lines
 * into a string grid. In that grid, StringGrid row 0 holds the titles and the lines start at
 * StringGrid row 1. 入库审核 collects the typed shelf of each line, keyed by the line's index, and
 * posts the document. When the post succeeds, the lines are cleared and the list is read again, so
 * the posted document no longer appears.
 */
#include "stock/prksh.h"
#include "ui_prksh.h"

#include "app/core/session.h"
#include "app/stringgrid.h"
#include "document/documentlines.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QStandardItemModel>

QPointer<Tfmrksh> fmrksh;

namespace {

// Count is both the number of columns and the size of kTitles, so the titles must follow this
// order.
enum Col { Index, Shelf, GoodsId, Name, Spec, Origin, Unit, Location, Batch, Expiry, Qty, Price, Amount, Quality,
           StockId, Remark, Count };

const char *const kTitles[Count] = {"", "货架号", "编号", "商品名称", "规格", "产地", "单位", "库区", "生产批号",
                                    "有效期至", "数量", "单价", "金额", "质量状况", "库存id", "备注"};

} // namespace

Tfmrksh::Tfmrksh(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmrksh), mModel(new QStandardItemModel(this))
{
    mUi->setupUi(this);
    mUi->RzDBGrid1->setModel(mModel);
    // Neither list has widths of its own: a column is as wide as its title and values.
    mUi->RzDBGrid1->horizontalHeader()->setDefaultSectionSize(mUi->RzDBGrid1->horizontalHeader()->minimumSectionSize());
    QTableWidget *g = mUi->RzStringGrid1;
    g->horizontalHeader()->setDefaultSectionSize(g->horizontalHeader()->minimumSectionSize());
    g->setColumnCount(Count);
    // Titles go into StringGrid row 0, above the data rows.
    for (int c = 0; c < Count; ++c)
        StringGrid::setCell(g, c, 0, QString::fromUtf8(kTitles[c]));
    g->verticalHeader()->hide();
    g->setColumnWidth(Index, 36);
    StringGrid::setRowCount(g, 12);
    // Only a click loads a document's lines. The navigator, locate and the keyboard move only the
    // current row, and none of them sets mNumber.
    connect(mUi->RzDBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { documentClicked(i.row()); });
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmrksh::postClick);
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, &Tfmrksh::locate);
    connect(mUi->navFirst, &QToolButton::clicked, this, [this] { moveList(0); });
    connect(mUi->navPrior, &QToolButton::clicked, this, [this] { moveList(listRow() - 1); });
    connect(mUi->navNext, &QToolButton::clicked, this, [this] { moveList(listRow() + 1); });
    connect(mUi->navLast, &QToolButton::clicked, this, [this] { moveList(int(mPending.size()) - 1); });
    reopen();
}

Tfmrksh::~Tfmrksh()
{
    delete mUi;
}

void Tfmrksh::reopen()
{
    // clear() also drops the header labels, so they are set again on each reload.
    mModel->clear();
    mModel->setHorizontalHeaderLabels({QStringLiteral("单据编号"), QStringLiteral("发生日期"), QStringLiteral("客商编号"),
                                       QStringLiteral("客商名称"), QStringLiteral("业务"), QStringLiteral("制单"),
                                       QStringLiteral("进货金额"), QStringLiteral("备注"), QStringLiteral("审核人")});
    reportIfFailed(StockInAudit::pending(&mPending), QStringLiteral("读取单据失败"), this);
    for (const StockInAudit::Pending &p : mPending) {
        QList<QStandardItem *> row;
        for (const QString &t : {p.number, p.date, QString::number(p.supplierId), p.supplierName, p.buyer, p.maker,
                                 DocumentLines::numberText(p.total), p.remark, p.auditor})
            row << new QStandardItem(t);
        mModel->appendRow(row);
    }
    // The first document becomes current but is not loaded until it is clicked.
    if (!mPending.isEmpty())
        mUi->RzDBGrid1->setCurrentIndex(mModel->index(0, 0));
}

int Tfmrksh::listRow() const
{
    return mUi->RzDBGrid1->currentIndex().row();
}

void Tfmrksh::moveList(int row)
{
    // Targets outside the list are ignored; for example, navPrior on row 0 asks for -1, and
    // navLast on an empty list also asks for -1.
    if (row >= 0 && row < mPending.size())
        mUi->RzDBGrid1->setCurrentIndex(mModel->index(row, 0));
}

void Tfmrksh::clearLines()
{
    QTableWidget *g = mUi->RzStringGrid1;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < Count; ++c)
            if (QTableWidgetItem *i = g->item(r, c))
                i->setText(QString());
}

void Tfmrksh::documentClicked(int row)
{
    // An out-of-range row or a document without a number only disables the button.
    if (row < 0 || row >= mPending.size() || mPending[row].number.isEmpty()) {
        mUi->RzBitBtn2->setEnabled(false);
        return;
    }
    mNumber = mPending[row].number;
    mSupplier = mPending[row].supplierId;
    mUi->RzBitBtn2->setEnabled(true);
    loadLines();
    mUi->RzStringGrid1->setFocus();
    mUi->RzStringGrid1->setCurrentCell(0, Shelf);
}

void Tfmrksh::loadLines()
{
    clearLines();
    QList<StockInAudit::Line> lines;
    if (!reportIfFailed(StockInAudit::lines(mNumber, &lines), QStringLiteral("读取单据失败"), this))
        return;
    QTableWidget *g = mUi->RzStringGrid1;
    // The grid needs one StringGrid row more than the line count, for the title row; for example,
    // 15 lines need 16 rows, so a 12-row grid grows to 16.
    if (StringGrid::rowCount(g) < lines.size() + 1)
        StringGrid::setRowCount(g, int(lines.size()) + 1);
    int r = 1;
    for (const StockInAudit::Line &l : lines) {
        const QString cells[Count] = {QString::number(l.index), l.shelf, QString::number(l.goodsId), l.name, l.spec,
                                      l.origin, l.unit, l.location, l.batch, l.expiry, DocumentLines::numberText(l.qty),
                                      DocumentLines::numberText(l.price), DocumentLines::numberText(l.amount), l.quality,
                                      l.stockId, l.remark};
        for (int c = 0; c < Count; ++c)
            StringGrid::setCell(g, c, r, cells[c]);
        ++r;
    }
    // Only the shelf of a line takes typing.
    for (int row = 0; row < g->rowCount(); ++row)
        for (int c = 0; c < Count; ++c) {
            QTableWidgetItem *i = g->item(row, c);
            if (!i)
                g->setItem(row, c, i = new QTableWidgetItem);
            // Each table row is read through StringGrid at row + 1, so a row takes a shelf only
            // when it holds a goods id. Title cells and empty rows stay read-only.
            const bool editable = c == Shelf && !StringGrid::cell(g, GoodsId, row + 1).trimmed().isEmpty();
            i->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                 : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
}

void Tfmrksh::postClick()
{
    if (mNumber.isEmpty())
        return;
    if (!Prompt::ask(QStringLiteral("确认要审核此单据吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    QTableWidget *g = mUi->RzStringGrid1;
    QHash<int, QString> shelves;
    // StringGrid row 0 holds the titles and is skipped. Lines without a goods id are left out, and
    // each shelf is keyed by the line's Index value, not by its grid row.
    for (int r = 1; r < StringGrid::rowCount(g); ++r)
        if (!StringGrid::cell(g, GoodsId, r).trimmed().isEmpty())
            shelves.insert(StringGrid::cell(g, Index, r).toInt(), StringGrid::cell(g, Shelf, r).trimmed());
    const Stock::PostingResult r = StockInAudit::post(mNumber, shelves, Session::current().user);
    if (!r.ok()) {
        qWarning("stock-in audit of %s: %s", qPrintable(mNumber), qPrintable(r.reason));
        if (r.shortLine > 0) {
            // The batch was sold or moved since the return: say which goods and how much is
            // missing; the return stays listed and posts once the stock is back.
            QString name;
            // The short line is reported by its Index value, so the goods name is found by
            // matching that value rather than by grid row.
            for (int row = 1; row < StringGrid::rowCount(g); ++row)
                if (StringGrid::cell(g, Index, row).toInt() == r.shortLine)
                    name = StringGrid::cell(g, Name, row).trimmed();
            Prompt::warning(QStringLiteral("第%1行 %2 批次库存不足,还差%3")
                                .arg(r.shortLine)
                                .arg(name, DocumentLines::numberText(r.shortBy)),
                            QStringLiteral("提示"), this);
        }
        Prompt::warning(QStringLiteral("入库审核成功失败！！"), QStringLiteral("提示"), this);
        // The button stays enabled, so the same document can be posted again once the stock allows
        // it.
        mUi->RzBitBtn2->setEnabled(true);
        return;
    }
    Prompt::info(QStringLiteral("入库审核成功！！"), QStringLiteral("提示"), this);
    clearLines();
    mNumber.clear();
    mUi->RzBitBtn2->setEnabled(false);
    // Reading the list again drops the posted document from it.
    reopen();
}

void Tfmrksh::locate()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    if (text.isEmpty()) {
        Prompt::warning(QStringLiteral("请输入查询单据编号"), QStringLiteral("提示"), this);
        return;
    }
    QStringList found;
    if (!reportIfFailed(StockInAudit::matching(text, &found), QStringLiteral("读取单据失败"), this))
        return;
    if (found.isEmpty()) {
        Prompt::warning(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    // An ambiguous number clears the box so an exact one can be typed in.
    if (found.size() > 1) {
        Prompt::warning(QStringLiteral("请输入精确单据编号"), QStringLiteral("提示"), this);
        mUi->RzEdit1->clear();
        mUi->RzEdit1->setFocus();
        return;
    }
    // The one document counted, not the first one containing the text.
    for (int i = 0; i < mPending.size(); ++i)
        if (mPending[i].number.compare(found.first(), Qt::CaseInsensitive) == 0)
            moveList(i);
}
