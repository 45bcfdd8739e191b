/*
 * Shows sales per goods with quantity, money, cost, margin and stock, filtered by date range, two
 * category combos and a supplier edit. runQuery runs only when the hidden select box was shown and
 * ticked. A footer sums quantity, money, cost and margin. firstShown fills the combos, and
 * runQuery reads their text.
 */
#include "reports/pspflb.h"
#include "ui_pspflb.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "platform/dbfailure.h"
#include "reports/core/categorysales.h"

Tfmspflb::Tfmspflb(QWidget *parent) : SupplierReportWindow(parent), mUi(new Ui::Tfmspflb)
{
    mUi->setupUi(this);
    // Goods ids leave as text, like the codes they are.
    setUpReport({mUi->RzDateTimePicker1, mUi->RzDateTimePicker2, mUi->RzEdit1, mUi->RzStatusPane1, mUi->QLDBGrid1,
                 mUi->RzBitBtn1, mUi->RzBitBtn2, QStringLiteral("flxs"), true});
    ADOQuery1()->setColumns({{QStringLiteral("F_spid"), QStringLiteral("编号")},
                             {QStringLiteral("F_goodsname"), QStringLiteral("品名")},
                             {QStringLiteral("F_goodstyle"), QStringLiteral("规格")},
                             {QStringLiteral("F_goodsunit"), QStringLiteral("单位")},
                             {QStringLiteral("F_goodsarea"), QStringLiteral("产地")},
                             {QStringLiteral("qty"), QStringLiteral("销量")},
                             {QStringLiteral("money"), QStringLiteral("金额"), -1, QStringLiteral("0.00")},
                             {QStringLiteral("cb"), QStringLiteral("成本"), -1, QStringLiteral("0.00")},
                             {QStringLiteral("ml"), QStringLiteral("毛利"), -1, QStringLiteral("0.00")},
                             {QStringLiteral("kc"), QStringLiteral("库存")},
                             {QStringLiteral("kcje"), QStringLiteral("库存参考金额")}});
    // The footer follows the grid and the rows of ADOQuery1.
    mUi->QLDBGrid1Footer->attach(mUi->QLDBGrid1, ADOQuery1());
    // The id column's footer shows the fixed text 合计 instead of a total.
    mUi->QLDBGrid1Footer->setFooter(QStringLiteral("F_spid"), GridFooter::Kind::Text, QStringLiteral("合计"));
    // Each total footer uses the field name plus "_total"; for example, "money" is summed under
    // "money_total".
    for (const char *field : {"qty", "money", "cb", "ml"})
        mUi->QLDBGrid1Footer->setFooter(QString::fromLatin1(field), GridFooter::Kind::Total,
                                        QString::fromLatin1(field) + QStringLiteral("_total"));
    // The box sits over RzPanel2 and is what runQuery checks.
    mSelect = new HiddenSelectBox(mUi->RzCheckBox1, mUi->RzPanel2);
}

Tfmspflb::~Tfmspflb()
{
    delete mUi;
}

void Tfmspflb::firstShown()
{
    QStringList top, sub;
    // Each list is read on its own, so a failed read leaves only that combo empty.
    if (reportIfFailed(CategorySales::topCategories(&top), QStringLiteral("读取分类失败"), this))
        mUi->RzComboBox1->addItems(top);
    if (reportIfFailed(CategorySales::subCategories(&sub), QStringLiteral("读取分类失败"), this))
        mUi->RzComboBox2->addItems(sub);
    // Index -1 leaves both combos with no category selected.
    mUi->RzComboBox1->setCurrentIndex(-1);
    mUi->RzComboBox2->setCurrentIndex(-1);
}

// The query stays behind the hidden box; either way the box is hidden again.
void Tfmspflb::runQuery()
{
    // The tick is read before reset, which hides the box. The box is hidden again even when the
    // query is refused.
    const bool allowed = mSelect->shownAndTicked();
    mSelect->reset();
    if (!allowed)
        return;
    CategorySales::Filter f;
    // readRange fills f's start and end; when it refuses, nothing opens.
    if (!readRange(&f.start, &f.end))
        return;
    f.topCategory = mUi->RzComboBox1->currentText();
    f.subCategory = mUi->RzComboBox2->currentText();
    f.supplier = mUi->RzEdit1->text();
    const PickQuery q = CategorySales::summary(f);
    // A year holds tens of thousands of goods: the grid reads them as it scrolls.
    openQuery(q, DataSet::Fetch::AsShown);
}
