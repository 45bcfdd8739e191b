#include "reports/gsprecordform.h"

#include "app/dataset.h"
#include "platform/core/reportdata.h"
#include "platform/dbfailure.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Draws a column's texts centred.
class CentredDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

GspRecordForm::GspRecordForm(GspRecords::Register reg, const QString &name, const QString &caption,
                             const QString &heading, QWidget *parent)
    : Tfmgspmb(parent), mRegister(reg), mCentred(new CentredDelegate(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    RzLabel1()->setText(heading);
    ReportKey = GspRecords::reportKey(reg);
    outputsFollowQuery();
    QList<GridColumn> grid;
    for (const GspRecords::Column &c : GspRecords::columns(reg))
        grid << GridColumn{c.field, c.title, c.width};
    ADOQuery1()->setColumns(grid);
}

void GspRecordForm::addCategoryGroup(const QString &topLabel, const QString &subLabel)
{
    auto *group = new QGroupBox(QStringLiteral("商品类别"));
    auto *row = new QHBoxLayout(group);
    mTop = new QLineEdit;
    mTop->setObjectName(QStringLiteral("RzEdit5"));
    mTop->setMaximumWidth(60);
    mSub = new QLineEdit;
    mSub->setObjectName(QStringLiteral("RzEdit6"));
    mSub->setMaximumWidth(80);
    row->addWidget(new QLabel(topLabel));
    row->addWidget(mTop);
    row->addWidget(new QLabel(subLabel));
    row->addWidget(mSub);
    qobject_cast<QHBoxLayout *>(extraArea()->layout())->addWidget(group);
}

GspRecords::Filters GspRecordForm::filters() const
{
    GspRecords::Filters f;
    f.start = StartDateText;
    f.end = EndDateText;
    f.goodsId = RzEdit1()->text();
    if (mTop)
        f.topCategory = mTop->text();
    if (mSub)
        f.subCategory = mSub->text();
    return f;
}

void GspRecordForm::runQuery()
{
    const PickQuery q = GspRecords::query(mRegister, filters());
    // A year's prescription register runs to a hundred thousand lines and its first rows come at
    // once; the grid reads the rest as it scrolls, and a title click, 打印 and 导出 read them all.
    if (!ADOQuery1()->open(q.text, q.values, QSqlDatabase::database(), DataSet::Fetch::AsShown)) {
        reportIfFailed(DbResult::failure(ADOQuery1()->lastError()), QStringLiteral("查询%1失败").arg(windowTitle()), this);
        return;
    }
    for (const GspRecords::Column &c : GspRecords::columns(mRegister))
        if (c.centred)
            RzDBGrid1()->setItemDelegateForColumn(ADOQuery1()->fieldIndex(c.field), mCentred);
    // A later "查询" refused for its dates keeps these rows, so the print head keeps their range.
    mShownStart = StartDateText;
    mShownEnd = EndDateText;
}

ReportData GspRecordForm::printData(ReportData rows) const
{
    return GspRecords::withDateRange(std::move(rows), mShownStart, mShownEnd);
}
