/*
 * Implements the shared base of the record lists and summaries. "查询" checks the date range, then
 * calls the descendant's runQuery() over mQuery1, whose rows RzDBGrid1 shows. "打印" hands ReportKey
 * and a reader of mQuery1's rows to the print module, and "导出" writes RzDBGrid1 to a file the user
 * names. Enter in RzEdit1 looks up goods: a single match fills RzEdit1 and RzEdit2 directly, while
 * several open mQuery2 in RzDBGrid2, where Enter picks one. PickSql is left by that lookup and by
 * the supplier searches, and addSupplierLookup's pick lists read it.
 */
#include "app/pgspmb.h"
#include "ui_pgspmb.h"

#include "app/dataset.h"
#include "app/daterange.h"
#include "app/pdy.h"
#include "app/excelexport.h"
#include "app/core/services.h"
#include "refdata/core/goodssearch.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "app/partnerfield.h"

#include <QDate>
#include <QKeyEvent>

namespace {

// Gives the integer form when the value converts to a 64-bit integer, else the trimmed text, so a
// code that is not a number, such as "A-12", keeps its own text.
QString wholeNumberText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

} // namespace

// Both data sets have this window as parent and go with it; only mUi needs the explicit delete in
// the destructor.
Tfmgspmb::Tfmgspmb(QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmgspmb), mQuery1(new DataSet(this)), mQuery2(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmgspmb"));

    // Each data set fills the grid it is attached to, so mQuery1's results land in RzDBGrid1 and
    // the goods pick list in RzDBGrid2.
    mQuery1->attach(mUi->RzDBGrid1);
    mQuery2->attach(mUi->RzDBGrid2);
    // The titles equal the AS names of the pick query in goodsLookup, which is how value(row,
    // "编号") and fieldIndex("编号") find their columns.
    mQuery2->setColumns({{QStringLiteral("编号"), QString(), 36},
                         {QStringLiteral("名称"), QString(), 87},
                         {QStringLiteral("规格"), QString(), 78},
                         {QStringLiteral("产地"), QString(), 95},
                         {QStringLiteral("单位"), QString(), -1},
                         {QStringLiteral("简码"), QString(), 111}});

    connect(mUi->rzbitbtn1, &QPushButton::clicked, this, &Tfmgspmb::rzbitbtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmgspmb::printReport);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmgspmb::RzBitBtn3Click);
    connect(mUi->RzEdit1, &QLineEdit::returnPressed, this, &Tfmgspmb::goodsLookup);
    // Enter in the pick grid is taken in eventFilter and chooses the current row.
    mUi->RzDBGrid2->installEventFilter(this);
}

Tfmgspmb::~Tfmgspmb()
{
    delete mUi;
}

// Both pickers return to today on every show, not only the first, so a range left from before is
// replaced.
void Tfmgspmb::showEvent(QShowEvent *event)
{
    mUi->RzDateTimePicker1->setDate(QDate::currentDate());
    mUi->RzDateTimePicker2->setDate(QDate::currentDate());
    QDialog::showEvent(event);
}

bool Tfmgspmb::checkDateRange()
{
    // On success readDateRange stores the two dates as text in StartDateText and EndDateText,
    // which runQuery then reads.
    return readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &StartDateText, &EndDateText);
}

void Tfmgspmb::rzbitbtn1Click()
{
    // A rejected range runs no query and leaves the buttons as they were.
    if (!checkDateRange())
        return;
    runQuery();
    // Comes after runQuery so the buttons reflect the result just opened.
    updateOutputButtons();
}

void Tfmgspmb::outputsFollowQuery()
{
    mOutputsFollowQuery = true;
    updateOutputButtons();
}

// Does nothing until outputsFollowQuery() was called. After it: with no open query both buttons
// are off; with an open query of 0 rows they stay on only if outputsEmpty() is true; "打印" also
// needs a non-empty ReportKey.
void Tfmgspmb::updateOutputButtons()
{
    if (!mOutputsFollowQuery)
        return;
    // A query that found nothing prints and exports its empty form where the window allows it.
    const bool queried = mQuery1->isOpen() && (outputsEmpty() || mQuery1->rowCount() > 0);
    mUi->RzBitBtn2->setEnabled(queried && !ReportKey.isEmpty());
    mUi->RzBitBtn3->setEnabled(queried);
}

void Tfmgspmb::printReport()
{
    // The rows are read when the user prints (确定), under the printout's one progress: a year's
    // result is not read first behind a dialog of its own. They are the rows the grid shows
    // then, in its order and under its filter. A shipped template reads the query's field names
    // (F_spid, sum2.F_EndMoney); one a user wrote from the grid may read its titles (商品编号),
    // so both name every column.
    fmdy = new Tfmdy(this);
    fmdy->LoadTemplates(ReportKey);
    // The reader runs later, when the print module needs rows, with the window over which its
    // progress is shown; a cancelled read (nullopt) passes straight through, so nothing prints.
    fmdy->bindRows([this](QWidget *progressOver) -> std::optional<ReportData> {
        std::optional<ReportData> data = mQuery1->printRows(progressOver);
        if (!data)
            return std::nullopt;
        const QAbstractItemModel *grid = mQuery1->model();
        // One title per column, taken from the grid header in column order, so titles[c] belongs
        // to columns[c].
        for (int c = 0; c < data->columns.size(); ++c)
            data->titles << grid->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The descendant's printData may add its own values before the template receives them.
        return printData(std::move(*data));
    });
    // show() rather than exec(), so this window stays usable while the print module is open.
    fmdy->show();
}

void Tfmgspmb::RzBitBtn3Click()
{
    // An empty name means the user cancelled, and nothing is written.
    const QString fileName = AskExportFileName(this);
    if (fileName.isEmpty())
        return;
    ExportGridToExcel(mUi->RzDBGrid1, fileName);
}

void Tfmgspmb::goodsLookup()
{
    const QString text = mUi->RzEdit1->text().trimmed();
    // Set before the search, so the pattern changes even when the lookup then fails or finds
    // nothing.
    GoodsPattern = QLatin1Char('%') + text + QLatin1Char('%');
    const GoodsSearch search;
    const GoodsSearch::Answer found = search.find(text);
    if (!reportIfFailed(found.status, QStringLiteral("查询商品失败"), this))
        return;
    // A search that succeeded but matched no goods shows a notice and leaves the boxes and the
    // pick grid untouched.
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    const PickQuery query = search.pick(text, QStringLiteral(
        "F_spid AS 编号, F_goodsname AS 名称, f_goodstyle AS 规格, f_goodsarea AS 产地, f_goodsunit AS 单位, "
        "f_simplename AS 简码"));
    if (!mQuery2->open(query.text, query.values, QSqlDatabase::database(), DataSet::Fetch::AsShown)) {
        reportIfFailed(DbResult::failure(mQuery2->lastError()), QStringLiteral("查询商品失败"), this);
        return;
    }
    // Exactly one match fills the code and name boxes and closes mQuery2, so no pick list is
    // shown; with several matches the list opens at row 0 in its 编号 column and takes the focus.
    if (found.count == 1 && mQuery2->rowCount() > 0) {
        mUi->RzEdit1->setText(wholeNumberText(mQuery2->value(0, QStringLiteral("编号"))));
        mUi->RzEdit2->setText(mQuery2->value(0, QStringLiteral("名称")).toString());
        mQuery2->close();
        return;
    }
    // Kept so a supplier pick list registered by addSupplierLookup can reuse this query.
    PickSql = query;
    mUi->RzDBGrid2->setVisible(true);
    mUi->RzDBGrid2->setCurrentIndex(mQuery2->model()->index(0, mQuery2->fieldIndex(QStringLiteral("编号"))));
    mUi->RzDBGrid2->setFocus();
}

void Tfmgspmb::goodsListChosen()
{
    const QModelIndex current = mUi->RzDBGrid2->currentIndex();
    // A row without a code (null or empty) leaves the boxes unchanged, but the grid is still
    // hidden and the focus still goes to "查询".
    if (current.isValid()) {
        const QVariant id = mQuery2->value(current.row(), QStringLiteral("编号"));
        if (!id.isNull() && !id.toString().isEmpty()) {
            mUi->RzEdit1->setText(wholeNumberText(id));
            mUi->RzEdit2->setText(mQuery2->value(current.row(), QStringLiteral("名称")).toString());
        }
    }
    mUi->RzDBGrid2->setVisible(false);
    mUi->rzbitbtn1->setFocus();
}

bool Tfmgspmb::eventFilter(QObject *watched, QEvent *event)
{
    // Return and keypad Enter both choose; the key is consumed so the grid does not act on it too,
    // and every other event goes on to QDialog.
    if (watched == mUi->RzDBGrid2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goodsListChosen();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accessors through which descendants reach the form's widgets; they add no logic.
QLabel *Tfmgspmb::RzLabel1() const { return mUi->RzLabel1; }
QDateEdit *Tfmgspmb::RzDateTimePicker1() const { return mUi->RzDateTimePicker1; }
QDateEdit *Tfmgspmb::RzDateTimePicker2() const { return mUi->RzDateTimePicker2; }
QLineEdit *Tfmgspmb::RzEdit1() const { return mUi->RzEdit1; }
QLineEdit *Tfmgspmb::RzEdit2() const { return mUi->RzEdit2; }
QTableView *Tfmgspmb::RzDBGrid1() const { return mUi->RzDBGrid1; }
QTableView *Tfmgspmb::RzDBGrid2() const { return mUi->RzDBGrid2; }
QPushButton *Tfmgspmb::rzbitbtn1() const { return mUi->rzbitbtn1; }
QPushButton *Tfmgspmb::RzBitBtn2() const { return mUi->RzBitBtn2; }
QPushButton *Tfmgspmb::RzBitBtn3() const { return mUi->RzBitBtn3; }
QWidget *Tfmgspmb::extraArea() const { return mUi->RzPanel2; }

PickModes::Registration Tfmgspmb::addSupplierLookup(QLineEdit *id, QLineEdit *name, const QString &pickMode)
{
    // The name is only ever filled by the lookup, never typed.
    name->setReadOnly(true);
    connect(id, &QLineEdit::returnPressed, this, [this, id, name, pickMode] {
        // The search gets PickSql by address and may leave its supplier query there for the pick
        // list; the name found is trimmed before display.
        PartnerField::search(id, [name](const QString &found) { name->setText(found.trimmed()); },
                             Partners::Filter::Suppliers, Partners::Columns::Short, pickMode, &PickSql, this);
    });
    // The pick mode reads PickSql when the list opens, not now, so it shows whatever query the
    // last search left. Only the first chosen row is used, an empty choice changes nothing, and
    // the outcome is always Done.
    return PickModes::add(pickMode, {[this] { return PickSql; }, [id, name](Tfxd &d, const QList<int> &rows) {
        if (!rows.isEmpty()) {
            id->setText(d.value(rows.first(), QStringLiteral("编号")).toString().trimmed());
            name->setText(d.value(rows.first(), QStringLiteral("名称")).toString().trimmed());
        }
        return PickOutcome::Done;
    }, {}});
}
