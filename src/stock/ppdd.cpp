/*
 * A stocktaking sheet built on DocSheetForm. The editable location combo is filled from the stored
 * locations, and Enter in it loads that location's stock rows, narrowed by the filter boxes. Enter
 * in a line's goods id either fills that line from one stock row or opens the "pdgl" picker. The
 * picker's choice comes back through picked(). The head stores the location and an empty remark,
 * and saveAllowed() checks every typed count before the sheet is saved.
 */
#include "stock/ppdd.h"
#include "ui_ppdd.h"

#include "app/linegrid.h"
#include "app/windows.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "document/stocktaking.h"
#include "platform/dbfailure.h"
#include "platform/core/money.h"
#include "platform/prompt.h"
#include "platform/core/numbertext.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Stocktaking;

QPointer<Tfmpdd> fmpdd;

namespace {
const QString kNoGoods = QStringLiteral("没有符合条件的商品.");
}

Tfmpdd *openStocktaking()
{
    return Windows::openSingle<Tfmpdd>(fmpdd);
}

Tfmpdd::Tfmpdd(QWidget *parent) : DocSheetForm(Stocktaking::kind(), parent), mUi(new Ui::Tfmpdd)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmpdd"));
    QStringList names;
    reportIfFailed(DocumentLookups::storageLocations(&names), QStringLiteral("读取货位失败"), this);
    mUi->ComboBox2->setEditable(true);
    // A typed location is not added to the list, but it still counts, because currentText()
    // returns the edit text.
    mUi->ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    mUi->ComboBox2->addItems(names);
    // An editable combo hands its key presses to its line edit, so both need the filter for Enter
    // to reach locationLoad().
    mUi->ComboBox2->installEventFilter(this);
    mUi->ComboBox2->lineEdit()->installEventFilter(this);
    // The picker takes its SQL from PickSql when it opens, so goodsLookup must set PickSql before
    // it shows the dialog.
    mPickMode = PickModes::add(QStringLiteral("pdgl"), {[this] { return PickSql; },
                                                        [this](Tfxd &d, const QList<int> &rows) { return picked(d, rows); },
                                                        {}});
    attach();
    emptyLineWhenGoodsRetyped(StockId);
    mUi->RzDateTimePicker1->setEnabled(false);
}

Tfmpdd::~Tfmpdd()
{
    delete mUi;
}

bool Tfmpdd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed here, so the combo never acts on it itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            locationLoad();
            return true;
        }
    }
    return DocSheetForm::eventFilter(watched, event);
}

void Tfmpdd::writableChanged(bool on)
{
    Q_UNUSED(on);
    // The date is always the workstation's.
    mUi->RzDateTimePicker1->setEnabled(false);
}

void Tfmpdd::stateChanged()
{
    // The location is chosen only for a new sheet.
    const bool entry = session().isEntry();
    // Focus moves to the combo only when it goes from disabled to enabled, so repeated state
    // changes during entry do not take focus from the grid.
    const bool was = mUi->ComboBox2->isEnabled();
    mUi->ComboBox2->setEnabled(entry);
    if (entry && !was)
        mUi->ComboBox2->setFocus();
}

void Tfmpdd::headFilled(DocumentHead &head) const
{
    head.extra.insert(QStringLiteral("F_remark"), QString());
    head.extra.insert(QStringLiteral("F_storeloc"), mUi->ComboBox2->currentText());
}

void Tfmpdd::headShown(const DocumentHead &head)
{
    mUi->ComboBox2->setEditText(head.extra.value(QStringLiteral("F_storeloc")).toString().trimmed());
}

void Tfmpdd::fillRow(int row, const StockCount::Row &r)
{
    DocumentLines *l = lines();
    l->setText(row, GoodsId, QString::number(r.goodsId));
    l->setText(row, Name, r.name);
    l->setText(row, Spec, r.style);
    l->setText(row, Origin, r.origin);
    l->setText(row, Unit, r.unit);
    l->setText(row, StockId, QString::number(r.stockId));
    l->setText(row, Batch, r.batch);
    l->setText(row, Expiry, r.expiry);
    l->setText(row, Book, DocumentLines::numberText(r.qty));
    l->setText(row, Price, NumberText::formatted(r.price, QStringLiteral("0.00")));
    l->setText(row, Amount, QStringLiteral("0"));
    l->setText(row, Counted, QString());
    // A supplier id of 0 leaves the cell empty rather than writing "0".
    l->setText(row, Supplier, r.supplierId ? QString::number(r.supplierId) : QString());
}

void Tfmpdd::locationLoad()
{
    if (!session().isEntry())
        return;
    grid()->setFocus();
    if (!Prompt::ask(QStringLiteral("要调入该货位所有商品吗?"), QStringLiteral("提示"), PromptService::Icon::Question, this))
        return;
    // The lines are cleared before the query runs, so a failed load or an empty result leaves the
    // sheet with no lines.
    lines()->clear();
    StockCount::Filters f;
    f.location = mUi->ComboBox2->currentText();
    f.supplier = mUi->RzEdit2->text();
    f.topCategory = mUi->RzEdit3->text();
    f.subCategory = mUi->RzEdit4->text();
    f.shelf = mUi->RzEdit5->text();
    QList<StockCount::Row> rows;
    if (!reportIfFailed(StockCount::load(f, &rows), QStringLiteral("读取库存失败"), this))
        return;
    showTotal();
    if (rows.isEmpty()) {
        // Entry goes on, so other filters can be tried.
        Prompt::warning(kNoGoods, QStringLiteral("提示"), this);
        return;
    }
    lines()->ensureRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        fillRow(i + 1, rows[i]);
    grid()->setCell(1, Counted);
}

void Tfmpdd::goodsLookup(int row)
{
    DocumentLines *l = lines();
    if (!session().isEntry() || (row > 1 && l->text(row - 1, Name).trimmed().isEmpty()))
        return;
    l->CurrentRow = row;
    l->CurrentCol = GoodsId;
    const StockCount::Lookup a = StockCount::lookup(l->text(row, GoodsId), mUi->ComboBox2->currentText(),
                                                    mUi->RzEdit5->text());
    if (!reportIfFailed(a.status, QStringLiteral("读取商品失败"), this))
        return;
    // No match empties the line and sends the cursor back to its goods id.
    if (a.count == 0) {
        dropGoods(row);
        Prompt::warning(kNoGoods, QStringLiteral("提示"), this);
        grid()->setCell(row, GoodsId);
        return;
    }
    if (a.count == 1) {
        // A new stock row replaces the whole line.
        fillRow(row, a.row);
        grid()->setCell(row, Counted);
    } else {
        // When several stock rows match, the picker lists them with select-all offered; picked()
        // writes the chosen rows starting at CurrentRow.
        PickSql = a.pick;
        Tfxd xd(this);
        xd.PickMode = QStringLiteral("pdgl");
        xd.showSelectAll();
        xd.showModal();
    }
    l->recomputeAmount(row);
    showTotal();
}

PickOutcome Tfmpdd::picked(Tfxd &d, const QList<int> &rows)
{
    DocumentLines *l = lines();
    const bool all = d.selectAllTicked();
    int at = l->CurrentRow;
    for (int r : rows) {
        l->ensureRows(at);
        auto v = [&](const char *alias) { return d.value(r, QString::fromUtf8(alias)); };
        StockCount::Row s;
        s.goodsId = v("编号").toString().trimmed().toLongLong();
        s.name = v("名称").toString();
        s.style = v("规格").toString();
        s.origin = v("产地").toString();
        s.unit = v("单位").toString();
        s.stockId = v("库存编号").toLongLong();
        s.batch = v("批号").toString();
        s.expiry = v("效期").toString();
        s.qty = v("数量").toDouble();
        s.price = v("进价").toDouble();
        s.supplierId = v("供应商id").toLongLong();
        fillRow(at, s);
        // The price is rewritten in the shared number format, replacing the two-decimal text that
        // fillRow wrote.
        l->setText(at, Price, DocumentLines::numberText(s.price));
        // A picked line starts at its book value until a count is typed.
        l->setText(at, Amount, DocumentLines::fenText(Money::toFen(s.qty * s.price)));
        ++at;
    }
    if (all) {
        l->CurrentRow = at;
        grid()->setCell(1, Counted);
    } else if (!rows.isEmpty()) {
        grid()->setCell(l->CurrentRow, Counted);
    }
    showTotal();
    return PickOutcome::Done;
}

bool Tfmpdd::saveAllowed()
{
    DocumentLines *l = lines();
    for (int row = 1; row <= l->lineRows(); ++row) {
        const QString counted = l->text(row, Counted).trimmed();
        if (l->text(row, GoodsId).trimmed().isEmpty() || counted.isEmpty())
            continue;
        bool ok = false;
        const double v = counted.toDouble(&ok);
        if (!ok || !qIsFinite(v)) {
            Prompt::warning(QString::number(row) + QStringLiteral("行实际数量错误"), QStringLiteral("提示"), this);
            grid()->setFocus();
            grid()->setCell(row, Counted);
            return false;
        }
    }
    return true;
}
