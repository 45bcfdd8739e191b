/*
 * Runs a pick-list dialog whose SQL and write-back come from a process-wide table of modes keyed
 * by an exact string. A caller registers a PickModeHandler with add or addIdAndName and keeps the
 * returned Registration; destroying it, or move-assigning over it, removes that entry by its id.
 * The dialog looks its PickMode up when it acts. load reads the mode's SQL into the DataSet
 * attached to the grid. A single click calls the preview. 确定 (the button, Enter, or a double-click
 * on a row with a 名称) hands chosenRows to the write-back, and the returned PickOutcome decides
 * whether the dialog closes.
 */
#include "app/xd.h"
#include "ui_xd.h"

#include "app/dataset.h"
#include "app/daterange.h"
#include "app/gridwidths.h"
#include "app/windows.h"
#include "platform/modal.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlRecord>

namespace PickModes {

namespace {

// One registered mode. id is unique per add call, and a Registration uses it to remove exactly its
// own entry, even when several entries share the same mode text.
struct Entry {
    quint64 id;
    QString mode;
    PickModeHandler handler;
};

// A function-local static, so the table is built on first use whatever the order of static
// initialisation.
QList<Entry> &entries()
{
    static QList<Entry> e;
    return e;
}

// Ids start at 1 because 0 marks a default-made or moved-from Registration that owns nothing.
quint64 gNextId = 1;

// Id 0 owns no entry, so a moved-from or default Registration removes nothing.
void remove(quint64 id)
{
    if (id == 0)
        return;
    entries().removeIf([id](const Entry &e) { return e.id == id; });
}

} // namespace

// The entry this object held is removed before it takes the other's id. The other is left at 0 so
// its destructor removes nothing. Self-assignment is skipped, because it would remove the entry
// being kept.
Registration &Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        remove(mId);
        mId = std::exchange(other.mId, 0);
    }
    return *this;
}

Registration::~Registration()
{
    remove(mId);
}

Registration add(const QString &mode, PickModeHandler handler)
{
    const quint64 id = gNextId++;
    entries().append(Entry{id, mode, std::move(handler)});
    return Registration(id);
}

// The sql lambda dereferences pickSql on every load, so the caller may change the query after
// registering. pickSql and id must stay valid for as long as the Registration lives.
Registration addIdAndName(const QString &mode, const PickQuery *pickSql, QLineEdit *id,
                          std::function<void(const QString &)> setName)
{
    return add(mode, {[pickSql] { return *pickSql; },
                      [id, setName = std::move(setName)](Tfxd &xd, const QList<int> &rows) {
                          // rows.first() relies on RzBitBtn1Click never passing an empty list.
                          // With 全选 ticked, this mode still writes only the first row.
                          id->setText(xd.value(rows.first(), QStringLiteral("编号")).toString().trimmed());
                          setName(xd.value(rows.first(), QStringLiteral("名称")).toString());
                          return PickOutcome::Done;
                      },
                      {}});
}

// Searching from the back makes the newest registration of a mode win; once it is removed, an
// older one answers again. The handler is returned by value, so it stays callable even if the
// table changes during the call.
std::optional<PickModeHandler> find(const QString &mode)
{
    const QList<Entry> &all = entries();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->mode == mode)
            return it->handler;
    return std::nullopt;
}

} // namespace PickModes

Tfxd::Tfxd(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfxd), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fxd"));
    // The grid's model comes from the DataSet. The event filter installed next turns Enter and Esc
    // in the grid into 确定 and 取消.
    mQuery->attach(mUi->RzDBGrid1);
    mUi->RzDBGrid1->installEventFilter(this);
    // A list of long names, phone numbers or many columns gets the room it needs.
    Windows::fitOnFirstShow(this);

    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfxd::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfxd::RzBitBtn2Click);
    connect(mUi->RzCheckBox2, &QCheckBox::clicked, this, &Tfxd::RzCheckBox2Click);
    connect(mUi->RzDBGrid1, &QTableView::doubleClicked, this, &Tfxd::gridDoubleClick);
    connect(mUi->RzDBGrid1, &QTableView::clicked, this,
            [this](const QModelIndex &index) { gridClick(index.row()); });
}

Tfxd::~Tfxd()
{
    delete mUi;
}

void Tfxd::showSelectAll()
{
    mUi->RzCheckBox1->setVisible(true);
}

void Tfxd::showFilter(const QDate &from, const QDate &to)
{
    mUi->RzDateTimePicker1->setDate(from);
    mUi->RzDateTimePicker2->setDate(to);
    mUi->RzGroupBox1->setVisible(true);
}

QTableView *Tfxd::grid() const
{
    return mUi->RzDBGrid1;
}

bool Tfxd::load()
{
    const std::optional<PickModeHandler> handler = PickModes::find(PickMode);
    if (!handler || !handler->sql) {
        Prompt::error(QStringLiteral("选单方式没有登记：") + PickMode, QStringLiteral("错误"), this);
        return false;
    }
    const PickQuery query = handler->sql();
    QTableView *grid = mUi->RzDBGrid1;
    // Updates are held off while widths and hidden columns are set, and turned back on for both
    // outcomes below, so a failed open does not leave the grid frozen.
    grid->setUpdatesEnabled(false);
    // The rows are read as the grid shows them: a short code held by thousands of goods opens
    // the list as fast as a rare one.
    const bool ok = mQuery->open(query.text, query.values, QSqlDatabase::database(), DataSet::Fetch::AsShown);
    if (ok) {
        // The first five columns get fixed widths and the rest 85. For a seven-column SELECT,
        // column 2 gets 75 and column 6 gets 85, before fitContent adjusts them.
        static const int firstWidths[] = {90, 160, 75, 80, 40};
        for (int c = 0; c < mQuery->columnCount(); ++c)
            grid->setColumnWidth(c, c < 5 ? firstWidths[c] : 85);
        // A hidden name the SELECT did not return gives an index below 0 and is skipped.
        for (const QString &name : query.hidden)
            if (const int c = mQuery->fieldIndex(name); c >= 0)
                grid->setColumnHidden(c, true);
        GridWidths::fitContent(grid);
        // Selecting row 0 gives Enter a current row at once. With no rows, currentRow stays -1 and
        // 确定 simply rejects.
        if (mQuery->rowCount() > 0)
            grid->setCurrentIndex(mQuery->model()->index(0, 0));
    }
    grid->setUpdatesEnabled(true);
    if (!ok) {
        reportIfFailed(DbResult::failure(mQuery->lastError()), QStringLiteral("读取选单失败"), this);
        return false;
    }
    grid->setFocus();
    return true;
}

int Tfxd::showModal()
{
    // A failed load has already shown its reason, so an empty dialog is never shown.
    if (!load())
        return QDialog::Rejected;
    return Modal::exec(this);
}

int Tfxd::rowCount() const
{
    return mQuery->rowCount();
}

int Tfxd::currentRow() const
{
    const QModelIndex current = mUi->RzDBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QVariant Tfxd::value(int row, const QString &alias) const
{
    return mQuery->value(row, alias);
}

QVariant Tfxd::currentValue(const QString &alias) const
{
    return mQuery->value(currentRow(), alias);
}

bool Tfxd::selectAllTicked() const
{
    return mUi->RzCheckBox1->isChecked();
}

QList<int> Tfxd::chosenRows() const
{
    QList<int> rows;
    if (selectAllTicked()) {
        // With 全选 ticked, every row of the query is fetched before counting, because the grid
        // reads rows as shown.
        mQuery->fetchAll();
        for (int r = 0; r < mQuery->rowCount(); ++r)
            rows.append(r);
    } else if (currentRow() >= 0) {
        rows.append(currentRow());
    }
    return rows;
}

void Tfxd::RzBitBtn1Click()
{
    const std::optional<PickModeHandler> handler = PickModes::find(PickMode);
    const QList<int> rows = chosenRows();
    // With nothing listed there is nothing to write back.
    if (!handler || !handler->writeBack || rows.isEmpty()) {
        reject();
        return;
    }
    // StayOpen leaves the dialog untouched, so the user can pick again after the write-back's own
    // message.
    switch (handler->writeBack(*this, rows)) {
    case PickOutcome::Done: accept(); break;
    case PickOutcome::Cancel: reject(); break;
    case PickOutcome::StayOpen: break;
    }
}

void Tfxd::RzBitBtn2Click()
{
    reject();
}

void Tfxd::gridDoubleClick()
{
    // Only a current row whose 名称 is non-empty acts as 确定; other double-clicks do nothing.
    if (!currentValue(QStringLiteral("名称")).toString().isEmpty())
        RzBitBtn1Click();
}

void Tfxd::gridClick(int row)
{
    const std::optional<PickModeHandler> handler = PickModes::find(PickMode);
    // A click outside any row gives -1 and never reaches the preview.
    if (handler && handler->preview && row >= 0)
        handler->preview(*this, row);
}

void Tfxd::RzCheckBox2Click()
{
    // Unticking the filter box shows every loaded row again. Ticking it applies either the date
    // range (radio button 1) or the number match.
    if (!mUi->RzCheckBox2->isChecked()) {
        mQuery->clearFilter();
        return;
    }
    if (mUi->RzRadioButton1->isChecked()) {
        QString d1, d2;
        // When readDateRange returns false, the filter in force stays as it was.
        if (!readDateRange(mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, this, &d1, &d2))
            return;
        mQuery->setFilter([d1, d2](const QSqlRecord &row) {
            const QVariant v = row.value(QStringLiteral("日期"));
            // Dates compare as yyyy-MM-dd text, which sorts the same way as the dates themselves.
            // A QDate value is formatted first, any other value is compared as its text, and a
            // null value never passes.
            const QString date = v.metaType().id() == QMetaType::QDate
                ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                : v.toString();
            return !v.isNull() && date >= d1 && date <= d2;
        });
        return;
    }
    const QString number = mUi->RzEdit1->text().trimmed();
    // An empty number is refused with a prompt, focus returns to the edit, and the previous filter
    // stays.
    if (mUi->RzEdit1->text().isEmpty()) {
        Prompt::info(QStringLiteral("查询单号不能为空，请重新输入 "), QStringLiteral("提示"), this);
        mUi->RzEdit1->setFocus();
        return;
    }
    // The whole 单号 must match, ignoring case; a partial number matches nothing.
    mQuery->setFilter([number](const QSqlRecord &row) {
        return row.value(QStringLiteral("单号")).toString().compare(number, Qt::CaseInsensitive) == 0;
    });
}

bool Tfxd::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the grid are handled here. Enter/Return and Esc are consumed, so the
    // grid does not also act on them.
    if (watched == mUi->RzDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzBitBtn1Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            RzBitBtn2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
