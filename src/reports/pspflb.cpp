#include "reports/pspflb.h"
#include "ui_pspflb.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "app/hiddenselectbox.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"
#include "refdata/core/partners.h"
#include "reports/stockwindows.h"
#include "reports/core/categorysales.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// 金额, 成本 and 毛利 show two decimals.
class TwoDecimals : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? QString::number(v, 'f', 2) : QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

Tfmspflb::Tfmspflb(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmspflb), mQuery(new DataSet(this))
{
    mUi->setupUi(this);
    mQuery->setColumns({{QStringLiteral("F_spid"), QStringLiteral("编号")},
                        {QStringLiteral("F_goodsname"), QStringLiteral("品名")},
                        {QStringLiteral("F_goodstyle"), QStringLiteral("规格")},
                        {QStringLiteral("F_goodsunit"), QStringLiteral("单位")},
                        {QStringLiteral("F_goodsarea"), QStringLiteral("产地")},
                        {QStringLiteral("qty"), QStringLiteral("销量")},
                        {QStringLiteral("money"), QStringLiteral("金额")},
                        {QStringLiteral("cb"), QStringLiteral("成本")},
                        {QStringLiteral("ml"), QStringLiteral("毛利")},
                        {QStringLiteral("kc"), QStringLiteral("库存")},
                        {QStringLiteral("kcje"), QStringLiteral("库存参考金额")}});
    mQuery->attach(mUi->QLDBGrid1);
    auto *twoDecimals = new TwoDecimals(mUi->QLDBGrid1);
    for (int c : {6, 7, 8})
        mUi->QLDBGrid1->setItemDelegateForColumn(c, twoDecimals);
    mUi->QLDBGrid1Footer->attach(mUi->QLDBGrid1, mQuery);
    mUi->QLDBGrid1Footer->setFooter(QStringLiteral("F_spid"), GridFooter::Kind::Text, QStringLiteral("合计"));
    for (const char *field : {"qty", "money", "cb", "ml"})
        mUi->QLDBGrid1Footer->setFooter(QString::fromLatin1(field), GridFooter::Kind::Total,
                                        QString::fromLatin1(field) + QStringLiteral("_total"));
    mSelect = new HiddenSelectBox(mUi->RzCheckBox1, mUi->RzPanel2);
    mUi->RzEdit1->installEventFilter(this);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmspflb::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmspflb::RzBitBtn2Click);
    mSupplierPick = PickModes::addIdAndName(QStringLiteral("flxs"), &PickSql, mUi->RzEdit1,
                                               [this](const QString &name) { mUi->RzStatusPane1->setText(name); });
}

Tfmspflb::~Tfmspflb()
{
    delete mUi;
}

void Tfmspflb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (mShown)
        return;
    mShown = true;
    StockWindows::centreOnParentWindow(this);
    mUi->RzDateTimePicker1->setDate(QDate::currentDate());
    mUi->RzDateTimePicker2->setDate(QDate::currentDate());
    QStringList top, sub;
    if (reportIfFailed(CategorySales::topCategories(&top), QStringLiteral("读取分类失败"), this))
        mUi->RzComboBox1->addItems(top);
    if (reportIfFailed(CategorySales::subCategories(&sub), QStringLiteral("读取分类失败"), this))
        mUi->RzComboBox2->addItems(sub);
    mUi->RzComboBox1->setCurrentIndex(-1);
    mUi->RzComboBox2->setCurrentIndex(-1);
}

bool Tfmspflb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi->RzEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            supplierSearch();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfmspflb::supplierSearch()
{
    const Partners::Lookup found = Partners::lookup(mUi->RzEdit1->text().trimmed(), Partners::Filter::NotKindOne,
                                                          Partners::Columns::Short);
    if (found.count == 0) {
        Prompt::info(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    if (found.count == 1) {
        mUi->RzEdit1->setText(QString::number(found.id));
        mUi->RzStatusPane1->setText(found.name);
        return;
    }
    PickSql = found.pick;
    Tfxd xd(this);
    xd.PickMode = QStringLiteral("flxs");
    xd.showModal();
}

// The query stays behind the hidden box; either way the box is hidden again.
void Tfmspflb::RzBitBtn1Click()
{
    const bool allowed = mSelect->shownAndTicked();
    mSelect->reset();
    if (!allowed)
        return;
    if (mUi->RzDateTimePicker2->date() < mUi->RzDateTimePicker1->date()) {
        Prompt::info(QStringLiteral("查询起始日期错误，请重新输入 "), QStringLiteral("提示"), this);
        mUi->RzDateTimePicker1->setFocus();
        return;
    }
    CategorySales::Filter f;
    f.start = mUi->RzDateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.end = mUi->RzDateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.topCategory = mUi->RzComboBox1->currentText();
    f.subCategory = mUi->RzComboBox2->currentText();
    f.supplier = mUi->RzEdit1->text();
    const PickQuery q = CategorySales::summary(f);
    // A year holds tens of thousands of goods: the grid reads them as it scrolls.
    const bool ok = mQuery->open(q.text, q.values, QSqlDatabase::database(), DataSet::Fetch::AsShown);
    reportIfFailed(ok ? DbResult::success() : DbResult::failure(mQuery->lastError()), QStringLiteral("查询失败"), this);
}

void Tfmspflb::RzBitBtn2Click()
{
    const QString file = AskExportFileName(this);
    if (!file.isEmpty())
        ExportGridToExcelAsText(mUi->QLDBGrid1, file);
}
