/*
 * Builds a per-supplier purchase summary with a three-level drill-down. runQuery fills the summary
 * grid, a clicked summary row lists that supplier's documents in DBGrid2, and BitBtn2 opens the
 * chosen document's goods lines in DBGrid3, which shares DetailStack with DBGrid2. BitBtn2 is
 * enabled only by documentClicked. Every new summary or document list switches it off again, so it
 * never acts on a document from an older list. Esc in the line grid brings the document list back.
 */
#include "reports/pksjh.h"
#include "ui_pksjh.h"

#include "app/dataset.h"
#include "app/hiddenselectbox.h"
#include "app/partnerfield.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"
#include "reports/core/purchasereports.h"

#include <QKeyEvent>

// mDocLines has the window as its QObject parent, so Qt deletes it with the window; only mUi is
// deleted by hand.
TFmksjh::TFmksjh(QWidget *parent) : PurchaseSummaryReport(parent), mUi(new Ui::TFmksjh), mDocLines(new DataSet(this))
{
    mUi->setupUi(this);
    // f_ksid is the supplier id column of the summary below, and summaryRowClicked uses the key it
    // receives as a supplier id.
    setUpReport({mUi->DateTimePicker1, mUi->DateTimePicker2, mUi->DBGrid1, mUi->DBGrid2, mUi->CheckBox1,
                 mUi->BitBtn1, mUi->BitBtn4, QStringLiteral("f_ksid"), false});
    summary()->setColumns({{QStringLiteral("f_ksid"), QStringLiteral("客商编号")},
                           {QStringLiteral("f_clientname"), QStringLiteral("客商名称")},
                           {QStringLiteral("F_jhje"), QStringLiteral("进货金额")},
                           {QStringLiteral("F_jtje"), QStringLiteral("进退金额")},
                           {QStringLiteral("F_jbje"), QStringLiteral("进货变价")},
                           {QStringLiteral("f_hj"), QStringLiteral("合计")}});
    lines()->setColumns({{QStringLiteral("F_Date"), QStringLiteral("发生日期")},
                         {QStringLiteral("F_proofNo"), QStringLiteral("单据号")},
                         {QStringLiteral("F_AllMoney"), QStringLiteral("发生金额")},
                         {QStringLiteral("F_Remark"), QStringLiteral("备注")},
                         {QStringLiteral("F_Staff"), QStringLiteral("职员")}});
    mDocLines->setColumns({{QStringLiteral("F_GoodsName"), QStringLiteral("品名")},
                           {QStringLiteral("F_Goodstyle"), QStringLiteral("规格")},
                           {QStringLiteral("F_GoodsUnit"), QStringLiteral("单位")},
                           {QStringLiteral("F_Qty"), QStringLiteral("数量")},
                           {QStringLiteral("F_TaxPrice"), QStringLiteral("单价")},
                           {QStringLiteral("F_TaxMoney"), QStringLiteral("金额")},
                           {QStringLiteral("F_GoodsProofNo"), QStringLiteral("批号")},
                           {QStringLiteral("F_StoreLoc"), QStringLiteral("货位")},
                           {QStringLiteral("F_GoodsArea"), QStringLiteral("产地")}});
    mDocLines->attach(mUi->DBGrid3);
    // The window starts on the document list, so the line grid is only seen after BitBtn2
    // succeeds.
    mUi->DetailStack->setCurrentWidget(mUi->DBGrid2);
    // Enter in the supplier edit runs supplierSearch, which writes the picked name into Edit2;
    // runQuery later reads the id from Edit1.
    EnterFocus::onEnter(mUi->Edit1, [this] { supplierSearch(); });
    // The filter only acts on Esc in DBGrid3; see eventFilter.
    mUi->DBGrid3->installEventFilter(this);
    connect(mUi->BitBtn2, &QPushButton::clicked, this, &TFmksjh::BitBtn2Click);
    connect(mUi->BitBtn3, &QPushButton::clicked, this, [this] { exportGrid(mUi->DBGrid2); });
    connect(mUi->BitBtn5, &QPushButton::clicked, this, &QDialog::close);
    // Any click in the document list decides again whether BitBtn2 may open lines.
    connect(mUi->DBGrid2, &QTableView::clicked, this, [this] { documentClicked(); });

    // The registration uses the "ksjh" key and PickSql, the same pair supplierSearch passes, and
    // the same callback that writes the name into Edit2. mSupplierPick holds it for the window's
    // lifetime.
    mSupplierPick = PickModes::addIdAndName(QStringLiteral("ksjh"), &PickSql, mUi->Edit1,
                                               [this](const QString &name) { mUi->Edit2->setText(name); });
}

TFmksjh::~TFmksjh()
{
    delete mUi;
}

bool TFmksjh::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Esc on the line grid is consumed, and returning true stops the grid from handling
        // it too. Every other key and object falls through to the base filter, so the widgets it
        // watches keep working.
        if (watched == mUi->DBGrid3 && key == Qt::Key_Escape) {
            mUi->DetailStack->setCurrentWidget(mUi->DBGrid2);
            mUi->DBGrid2->setFocus();
            return true;
        }
    }
    return PurchaseSummaryReport::eventFilter(watched, event);
}

// Every business partner: a customer's returns may have gone back through a purchase document.
void TFmksjh::supplierSearch()
{
    PartnerField::search(mUi->Edit1, [this](const QString &name) { mUi->Edit2->setText(name); },
                         Partners::Filter::All, Partners::Columns::Contacts, QStringLiteral("ksjh"), &PickSql, this);
}

void TFmksjh::runQuery()
{
    // readRange sets mFilter.start and end, which summaryRowClicked reuses. When it refuses,
    // nothing is closed or reopened.
    if (!readRange())
        return;
    qint64 supplier = 0;
    // A supplier id that readId rejects stops the query before anything is cleared.
    if (!readId(mUi->Edit1, &supplier))
        return;
    // The document lines and the enabled button belong to the previous result, so both are cleared
    // before the new summary opens.
    mDocLines->close();
    mUi->DetailStack->setCurrentWidget(mUi->DBGrid2);
    mUi->BitBtn2->setEnabled(false);
    // The hidden box counts only when it is both shown and ticked, and it is passed to the query
    // as 1 or 0.
    openSummary(PurchaseReports::WSP_vbkbuyjh(mFilter.start, mFilter.end, supplier,
                                              selectBox()->shownAndTicked() ? 1 : 0));
}

// row is unused. id is the summary key, read as a 64-bit supplier id. The documents cover the same
// range as the summary, because mFilter is not changed between the two calls.
void TFmksjh::summaryRowClicked(int, const QVariant &id)
{
    mUi->BitBtn2->setEnabled(false);
    mUi->DetailStack->setCurrentWidget(mUi->DBGrid2);
    openLines(PurchaseReports::supplierDocuments(mFilter.start, mFilter.end, id.toLongLong()));
}

void TFmksjh::documentClicked()
{
    const QModelIndex current = mUi->DBGrid2->currentIndex();
    // Three checks in order: an open list, a current cell and a non-blank document number. For
    // example, a number of "   " trims to empty and leaves BitBtn2 off.
    const bool hasNumber = lines()->isOpen() && current.isValid()
                           && !lines()->value(current.row(), QStringLiteral("F_proofNo")).toString().trimmed().isEmpty();
    mUi->BitBtn2->setEnabled(hasNumber);
}

void TFmksjh::BitBtn2Click()
{
    const QModelIndex current = mUi->DBGrid2->currentIndex();
    // The list and current cell are checked again because the number is read from whatever row is
    // current when the button is pressed.
    if (!lines()->isOpen() || !current.isValid())
        return;
    const PickQuery q =
        PurchaseReports::documentLines(lines()->value(current.row(), QStringLiteral("F_proofNo")).toString());
    // On a failed open the error is reported and the stack stays on the document list.
    const bool ok = mDocLines->open(q.text, q.values);
    if (!reportIfFailed(ok ? DbResult::success() : DbResult::failure(mDocLines->lastError()),
                        QStringLiteral("查询失败"), this))
        return;
    // Focus moves to DBGrid3 so that an immediate Esc reaches the event filter and returns to the
    // list.
    mUi->DetailStack->setCurrentWidget(mUi->DBGrid3);
    mUi->DBGrid3->setFocus();
}

void TFmksjh::printReport()
{
    // The preview is given the "ksjh" key and the supplier edit.
    previewSummary(QStringLiteral("ksjh"), mUi->Edit1);
}
