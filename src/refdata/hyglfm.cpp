/*
 * Dialog that lists the members found by the end of their birth date or by their disease type, in
 * a grid backed by a DataSet, with a count footer and an export. The query button builds the text
 * through MemberStore::filtered and opens it on the data set. The export button writes the grid as
 * it is shown to a file the user picks.
 */
#include "refdata/hyglfm.h"
#include "ui_hyglfm.h"

#include "app/dataset.h"
#include "app/excelexport.h"
#include "platform/dbfailure.h"
#include "refdata/core/memberstore.h"

Thyglfm::Thyglfm(QWidget *parent) : QDialog(parent), mUi(new Ui::Thyglfm), mRows(new DataSet(this))
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("hyglfm"));
    // These names match the ten columns MemberStore::filtered selects, in the same order.
    mRows->setColumns({{QStringLiteral("cardpno"), QStringLiteral("卡类"), 50},
                       {QStringLiteral("cardno"), QStringLiteral("卡号")},
                       {QStringLiteral("name"), QStringLiteral("姓名")},
                       {QStringLiteral("address"), QStringLiteral("地址"), 140},
                       {QStringLiteral("phone"), QStringLiteral("电话")},
                       {QStringLiteral("health"), QStringLiteral("出生日期")},
                       {QStringLiteral("medrequ"), QStringLiteral("病类")},
                       {QStringLiteral("bh"), QStringLiteral("编号")},
                       {QStringLiteral("sj"), QStringLiteral("手机")},
                       {QStringLiteral("xfje"), QStringLiteral("消费")}});
    mRows->attach(mUi->QLDBGrid1);
    GridFooter *footer = mUi->QLDBGrid1Footer;
    footer->attach(mUi->QLDBGrid1, mRows);
    // A fixed label goes under the card number column, and the row count under the address column.
    footer->setFooter(QStringLiteral("cardno"), GridFooter::Kind::Text, QStringLiteral("记录数"));
    footer->setFooter(QStringLiteral("address"), GridFooter::Kind::Count);
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Thyglfm::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Thyglfm::RzBitBtn2Click);
}

Thyglfm::~Thyglfm()
{
    delete mUi;
}

void Thyglfm::RzBitBtn1Click()
{
    const QString t = mUi->RzEdit1->text().trimmed();
    // An empty text does nothing and keeps the rows already shown, since filtered expects a
    // non-empty text.
    if (t.isEmpty())
        return;
    // The first radio button means Birthday; anything else, the second included, means Disease.
    const PickQuery query = MemberStore::filtered(
        mUi->RzRadioButton1->isChecked() ? MemberStore::Filter::Birthday : MemberStore::Filter::Disease, t);
    if (!mRows->open(query.text, query.values))
        reportIfFailed(DbResult::failure(mRows->lastError()), QStringLiteral("查询会员失败"), this);
}

void Thyglfm::RzBitBtn2Click()
{
    const QString fileName = AskExportFileName(this);
    // An empty name means the user cancelled the file dialog.
    if (fileName.isEmpty())
        return;
    ExportGridToExcelAsText(mUi->QLDBGrid1, fileName);
}
