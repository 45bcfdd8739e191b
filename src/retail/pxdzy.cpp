/*
 * Shows the prescriptions the given query selects, with the lines of the current one below; moving
 * the current row reopens the lines, and no valid current row closes them. 确定, a double-click or
 * Enter on the head grid stores the current prescription number in mChosen and accepts; with no
 * current prescription they do nothing, and 取消 clears mChosen and rejects.
 */
#include "retail/pxdzy.h"
#include "ui_pxdzy.h"

#include "app/dataset.h"
#include "app/gridcolors.h"
#include "platform/dbfailure.h"
#include "retail/core/prescriptionstore.h"

#include <QKeyEvent>

// The heads query comes from the caller, so the dialog lists whatever set of prescriptions it
// selects.
Tfmxdzy::Tfmxdzy(const PickQuery &heads, QWidget *parent)
    : QDialog(parent), mUi(new Ui::Tfmxdzy), mHeads(new DataSet(this)), mLines(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmxdzy"));
    mHeads->setColumns({{QStringLiteral("F_cfbh"), QStringLiteral("处方号"), 90},
                        {QStringLiteral("F_date"), QStringLiteral("日期"), 80},
                        {QStringLiteral("f_zjf"), QStringLiteral("助记符"), 70},
                        {QStringLiteral("F_ys"), QStringLiteral("医生"), 70},
                        {QStringLiteral("F_hzxm"), QStringLiteral("患者姓名"), 70},
                        {QStringLiteral("F_hznl"), QStringLiteral("年龄"), 40},
                        {QStringLiteral("F_xb"), QStringLiteral("性别"), 40},
                        {QStringLiteral("F_dz"), QStringLiteral("联系地址"), 120},
                        {QStringLiteral("F_cfly"), QStringLiteral("处方来源"), 80},
                        {QStringLiteral("f_hjr"), QStringLiteral("划价人"), 60}});
    mHeads->attach(mUi->RzDBGrid1);
    GridColors::paintSelectedRows(mUi->RzDBGrid1);
    mLines->attach(mUi->RzDBGrid2);
    connect(mUi->RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfmxdzy::showLines);
    connect(mUi->RzDBGrid1, &QTableView::doubleClicked, this, &Tfmxdzy::RzBitBtn1Click);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmxdzy::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmxdzy::RzBitBtn2Click);
    mUi->RzDBGrid1->installEventFilter(this);
    // A failed read is reported and leaves no row selected; otherwise the first row becomes
    // current.
    if (!mHeads->open(heads.text, heads.values))
        reportIfFailed(DbResult::failure(mHeads->lastError()), QStringLiteral("读取处方失败"), this);
    else if (mHeads->rowCount() > 0)
        mUi->RzDBGrid1->selectRow(0);
    // Called directly as well, so lines are shown or closed even when no row change arrives.
    showLines();
}

Tfmxdzy::~Tfmxdzy()
{
    delete mUi;
}

bool Tfmxdzy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RzBitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString Tfmxdzy::currentNumber() const
{
    const int row = mUi->RzDBGrid1->currentIndex().row();
    // No current row, or one past the heads, gives an empty number.
    if (row < 0 || row >= mHeads->rowCount())
        return {};
    return mHeads->value(row, QStringLiteral("F_cfbh")).toString().trimmed();
}

void Tfmxdzy::showLines()
{
    const QString number = currentNumber();
    if (number.isEmpty()) {
        mLines->close();
        return;
    }
    const PickQuery q = PrescriptionStore::pickLines(number);
    if (!mLines->open(q.text, q.values))
        reportIfFailed(DbResult::failure(mLines->lastError()), QStringLiteral("读取处方明细失败"), this);
}

void Tfmxdzy::RzBitBtn1Click()
{
    const QString number = currentNumber();
    // Without a current prescription the dialog stays open and mChosen keeps its value.
    if (number.isEmpty())
        return;
    mChosen = number;
    accept();
}

void Tfmxdzy::RzBitBtn2Click()
{
    mChosen.clear();
    reject();
}
