/*
 * Runs and maintains stored universal queries. RzBitBtn1 loads the definition named in the combo
 * and passes its date field and condition fields to the TRQNQuery. It turns the chosen conditions
 * into a statement through UniversalQueries::statement and opens that read-only into ADODataSet1,
 * which fills RzDBGrid1. RzBitBtn3 and RzBitBtn4 open the hidden editor group box, empty or filled
 * from a loaded definition, and set EditMode to "1" or "2". RzBitBtn5 saves under the name loaded
 * for an edit, reloads the list and closes the editor the way RzBitBtn6 does.
 */
#include "app/pwncx.h"
#include "ui_pwncx.h"

#include "app/core/universalqueries.h"
#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/rqnquery.h"
#include "app/stringgrid.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QKeyEvent>

// As a QPointer, this becomes null once the window is destroyed.
QPointer<Tfmwncx> fmwncx;

namespace {
// Row 0 of the editor grid holds the header cell "条件字段", so the grid starts with 20 rows and the
// field lines sit in rows 1 to 19.
constexpr int kFieldLines = 19;
// These are the widths of the first four result columns. A fifth column falls back through value()
// to kFurtherColumnWidth, which is 80.
const QList<int> kColumnWidths = {60, 100, 80, 80};
constexpr int kFurtherColumnWidth = 80;
}

Tfmwncx::Tfmwncx(QWidget *parent)
    : QWidget(parent), mUi(new Ui::Tfmwncx), mData(new DataSet(this)), mQuery(new TRQNQuery(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmwncx"));
    mQuery->setObjectName(QStringLiteral("RQNQuery1"));
    mData->setObjectName(QStringLiteral("ADODataSet1"));
    mData->attach(mUi->RzDBGrid1);
    // The editor stays hidden until RzBitBtn3 or RzBitBtn4 opens it.
    mUi->RzGroupBox1->hide();
    QTableWidget *grid = mUi->RzStringGrid1;
    grid->setColumnCount(1);
    StringGrid::setCell(grid, 0, 0, QStringLiteral("条件字段"));
    grid->setColumnWidth(0, 283);
    StringGrid::setRowCount(grid, kFieldLines + 1);
    // eventFilter handles Enter and F5 in these three widgets.
    for (QWidget *w : {static_cast<QWidget *>(mUi->RzEdit1), static_cast<QWidget *>(mUi->RzMemo1),
                       static_cast<QWidget *>(grid)})
        w->installEventFilter(this);

    connect(mUi->RzComboBox1, &QComboBox::editTextChanged, this, &Tfmwncx::RzComboBox1Change);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn3Click);
    connect(mUi->RzBitBtn4, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn4Click);
    connect(mUi->RzBitBtn5, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn5Click);
    connect(mUi->RzBitBtn6, &QPushButton::clicked, this, &Tfmwncx::RzBitBtn6Click);
    FormShow();
}

Tfmwncx::~Tfmwncx()
{
    delete mUi;
}

void Tfmwncx::FormShow()
{
    QStringList names;
    if (!reportIfFailed(UniversalQueries::names(&names), QStringLiteral("读取查询定义失败"), this))
        return;
    // The typed text is kept across clear() and addItems(), which would otherwise replace it.
    // After a save it is the saved name.
    const QString text = mUi->RzComboBox1->currentText();
    mUi->RzComboBox1->clear();
    mUi->RzComboBox1->addItems(names);
    mUi->RzComboBox1->setEditText(text);
}

void Tfmwncx::RzComboBox1Change(const QString &text)
{
    // While an edit is open (mode "2" with the editor visible), 编辑 stays disabled as
    // RzBitBtn4Click left it. Otherwise it is enabled exactly when the combo holds text.
    if (EditMode != u"2" || !mUi->RzGroupBox1->isVisible())
        mUi->RzBitBtn4->setEnabled(!text.isEmpty());
}

bool Tfmwncx::loadChosen(QueryDefinition *def)
{
    bool found = false;
    if (!reportIfFailed(UniversalQueries::load(mUi->RzComboBox1->currentText(), def, &found),
                        QStringLiteral("读取查询定义失败"), this))
        return false;
    if (!found)
        Prompt::warning(QStringLiteral("没有这个查询定义!"), QStringLiteral("提示"), this);
    return found;
}

void Tfmwncx::RzBitBtn1Click()
{
    QueryDefinition def;
    if (!loadChosen(&def))
        return;
    // The default date range runs from today's midnight to now. It applies only when DateBetween
    // is true.
    mQuery->DateStart = QDate::currentDate().startOfDay();
    mQuery->DateEnd = QDateTime::currentDateTime();
    mQuery->DateBetween = !def.dateField.isEmpty();
    if (mQuery->DateBetween)
        mQuery->DateFieldValue = def.dateField;
    mQuery->Field = def.fieldLines;
    // When Execute returns false, nothing runs and the previous result stays in the grid.
    if (!mQuery->Execute())
        return;
    // The chosen conditions are shown as text before the statement runs.
    Prompt::info(mQuery->WhereText, QStringLiteral("提示"), this);

    QString why;
    const PickQuery statement = UniversalQueries::statement(def, mQuery->SqlWhere, mQuery->SqlValues, &why);
    // The old result is closed before why is checked, so a refused statement also leaves the grid
    // empty.
    mData->close();
    if (!why.isEmpty()) {
        Prompt::warning(why, QStringLiteral("提示"), this);
        return;
    }
    // A stored text runs where nothing can be written, beside the program: the first rows show
    // and the rest follow; 取消 at its progress stops it.
    if (!mData->openReadOnly(statement.text, statement.values, QSqlDatabase::database(), DataSet::Fetch::AsShown)) {
        // A read the user cancelled ends silently, without an error prompt.
        if (mData->wasCancelled())
            return;
        // The author of a definition needs the database's own words to mend it.
        Prompt::error(QStringLiteral("查询失败：\n") + mData->lastError(), QStringLiteral("错误"), this);
        return;
    }
    for (int c = 0; c < mData->columnCount(); ++c)
        mUi->RzDBGrid1->setColumnWidth(c, kColumnWidths.value(c, kFurtherColumnWidth));
}

void Tfmwncx::RzBitBtn2Click()
{
    const QString file = AskExportFileName(this);
    // An empty file name exports nothing.
    if (file.isEmpty())
        return;
    ExportGridToExcel(mUi->RzDBGrid1, file);
}

void Tfmwncx::showEditor(bool on)
{
    mUi->RzGroupBox1->setVisible(on);
    if (on)
        mUi->RzEdit1->setFocus();
}

void Tfmwncx::RzBitBtn3Click()
{
    EditMode = QStringLiteral("1");
    // No loaded name is kept, and RzBitBtn5Click treats any mode other than "2" as a new
    // definition.
    mLoadedName.clear();
    // RzBitBtn3 stays disabled until RzBitBtn6Click enables it again.
    mUi->RzBitBtn3->setEnabled(false);
    mUi->RzEdit1->clear();
    mUi->RzMemo1->clear();
    mUi->RzEdit2->clear();
    mUi->RzStringGrid1->clearContents();
    StringGrid::setRowCount(mUi->RzStringGrid1, kFieldLines + 1);
    showEditor(true);
}

void Tfmwncx::RzBitBtn4Click()
{
    if (mUi->RzComboBox1->currentText().isEmpty())
        return;
    QueryDefinition def;
    if (!loadChosen(&def))
        return;
    EditMode = QStringLiteral("2");
    mLoadedName = def.name;
    mUi->RzBitBtn4->setEnabled(false);
    mUi->RzEdit1->setText(def.name);
    mUi->RzMemo1->setPlainText(def.sql);
    mUi->RzEdit2->setText(def.dateField);
    QTableWidget *grid = mUi->RzStringGrid1;
    grid->clearContents();
    // A definition with 3 lines gets 20 rows with rows 1 to 3 filled; one with 25 lines gets 26
    // rows.
    StringGrid::setRowCount(grid, qMax(kFieldLines, int(def.fieldLines.size())) + 1);
    for (int i = 0; i < def.fieldLines.size(); ++i)
        StringGrid::setCell(grid, 0, i + 1, def.fieldLines.at(i));
    showEditor(true);
}

void Tfmwncx::RzBitBtn5Click()
{
    QueryDefinition def;
    def.name = mUi->RzEdit1->text();
    def.sql = mUi->RzMemo1->toPlainText();
    def.dateField = mUi->RzEdit2->text();
    // Every row from 1 down is collected, blank rows included.
    for (int r = 1; r < StringGrid::rowCount(mUi->RzStringGrid1); ++r)
        def.fieldLines << StringGrid::cell(mUi->RzStringGrid1, 0, r);
    const bool isNew = EditMode != u"2";
    // An edit passes the name it was loaded under, so the stored definition is found even when the
    // name field was changed; a new one passes an empty name.
    const UniversalQueries::SaveResult saved = UniversalQueries::save(def, isNew ? QString() : mLoadedName);
    // A refused save keeps the editor open with everything that was entered.
    if (saved.outcome == UniversalQueries::SaveOutcome::Refused) {
        Prompt::warning(saved.message, QStringLiteral("提示"), this);
        return;
    }
    if (!reportIfFailed(saved.db, QStringLiteral("保存查询定义失败"), this))
        return;
    // The saved name is set before FormShow, which keeps the combo's text while it reloads the
    // list.
    mUi->RzComboBox1->setEditText(def.name.trimmed());
    FormShow();
    // Closing the editor here also recomputes whether 编辑 is enabled.
    RzBitBtn6Click();
}

void Tfmwncx::RzBitBtn6Click()
{
    mUi->RzGroupBox1->hide();
    EditMode.clear();
    mUi->RzBitBtn3->setEnabled(true);
    mUi->RzBitBtn4->setEnabled(!mUi->RzComboBox1->currentText().isEmpty());
}

void Tfmwncx::deleteFieldLine()
{
    QTableWidget *grid = mUi->RzStringGrid1;
    const int row = grid->currentRow();
    // currentRow() is -1 when no cell is current; declining the question leaves the grid
    // unchanged.
    if (row < 0 || !Prompt::ask(QStringLiteral("确认要删除当前行吗?"), QStringLiteral("提示"),
                                PromptService::Icon::Question, this))
        return;
    if (grid->rowCount() <= 1) {
        StringGrid::setCell(grid, 0, row + 1, QString());
        return;
    }
    // Lines below the removed row move up by one, and RzBitBtn5Click saves them in the grid's
    // order.
    grid->removeRow(row);
}

bool Tfmwncx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == mUi->RzEdit1 && enter) {
        // Enter moves on rather than being typed. In the memo it moves to the grid, so Enter puts
        // no line break into the SQL text.
        mUi->RzMemo1->setFocus();
        return true;
    }
    if (watched == mUi->RzMemo1 && enter) {
        mUi->RzStringGrid1->setFocus();
        // Cell (0,0) is the header cell, so the next Enter lands on row 1, the first field line.
        mUi->RzStringGrid1->setCurrentCell(0, 0);
        return true;
    }
    if (watched == mUi->RzStringGrid1) {
        QTableWidget *grid = mUi->RzStringGrid1;
        if (enter) {
            const int next = grid->currentRow() + 1;
            // Enter on the last row appends a row, so a definition can have more than 19 lines.
            if (next >= grid->rowCount())
                grid->setRowCount(next + 1);
            grid->setCurrentCell(next, 0);
            return true;
        }
        if (key == Qt::Key_F5) {
            deleteFieldLine();
            return true;
        }
    }
    // All other keys and events go on to their widget as usual.
    return QWidget::eventFilter(watched, event);
}
