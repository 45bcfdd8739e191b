/*
 * Edits the acceptance sheet on the shared document form. A CellDropDown over the grid offers the
 * storage locations read at construction; it opens on the location column of a named line while
 * the sheet is writable, and moves on to the batch once a location is taken. The head carries the
 * plan number in RzEdit5 and the maker's name, which also decides whether the sheet may be
 * deleted. Saving checks the head, then each line finding in turn. planImportClick fills the lines
 * from a plan chosen in the plan dialog, and RzEdit6 finds a listed sheet by part of its number.
 */
#include "stock/pjhysd.h"
#include "ui_pjhysd.h"

#include "app/celldropdown.h"
#include "app/core/services.h"
#include "app/core/session.h"
#include "app/linegrid.h"
#include "document/acceptance.h"
#include "document/documentlines.h"
#include "document/documentlookups.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "refdata/pspbj.h"
#include "stock/pxd2.h"
#include "platform/core/numbertext.h"

QPointer<Tfmjhysd> fmjhysd;

using namespace Acceptance;

Tfmjhysd::Tfmjhysd(QWidget *parent) : DocSheetForm(Acceptance::kind(), parent), mUi(new Ui::Tfmjhysd)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmjhysd"));
    mLocationBox = new CellDropDown(mUi->ComboBox1, mUi->RzStringGrid1);
    QStringList locations;
    // A failed read is reported instead of stopping construction.
    reportIfFailed(DocumentLookups::storageLocations(&locations), QStringLiteral("读取库区失败"), this);
    mUi->ComboBox1->addItems(locations);
    // A location taken moves on to the batch.
    connect(mLocationBox, &CellDropDown::taken, this, [this](int row, int) {
        grid()->setFocus();
        grid()->setCell(row, Batch);
    });
    // Editing goods needs the E01 right of the current session.
    mUi->RzButton2->setEnabled(Session::current().hasRight(QStringLiteral("E01")));
    connect(mUi->RzButton1, &QPushButton::clicked, this, &Tfmjhysd::planImportClick);
    connect(mUi->RzButton2, &QPushButton::clicked, this, &Tfmjhysd::editGoodsClick);
    connect(mUi->RzEdit6, &QLineEdit::returnPressed, this, &Tfmjhysd::locate);
    attach();
    connect(mUi->RzStringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // The goods panes follow only a change of row, but every move, even within a row,
                // goes to cellEntered to show or hide the location box.
                if (current.row() != previous.row() && current.isValid())
                    showGoods(current.row() + 1);
                cellEntered(current.row() + 1, current.column());
            });
}

Tfmjhysd::~Tfmjhysd()
{
    delete mUi;
}

void Tfmjhysd::goodsShown(int row)
{
    // A row without a name looks up an empty id instead of a leftover goods id.
    const QString id = lines()->text(row, Name).trimmed().isEmpty() ? QString() : lines()->text(row, GoodsId);
    const DocumentLookups::GoodsFacts f = DocumentLookups::goodsFacts(id);
    mUi->RzStatusPane3->setText(DocumentLines::numberText(f.stock));
    mUi->RzStatusPane4->setText(DocumentLines::numberText(f.retailPrice));
    mUi->RzStatusPane5->setText(f.approvalNo);
}

void Tfmjhysd::showMaker(const QString &name)
{
    // mMaker is kept for mayDelete, which compares it with the session user.
    mMaker = name;
    mUi->RzStatusPane2->setText(QStringLiteral("制单：") + name);
}

void Tfmjhysd::headShown(const DocumentHead &head)
{
    mUi->RzEdit5->setText(head.extra.value(PlanColumn).toString());
    showMaker(head.operatorName);
}

void Tfmjhysd::started()
{
    mUi->RzEdit5->clear();
    showMaker(Session::current().user);
}

void Tfmjhysd::headFilled(DocumentHead &head) const
{
    head.extra.insert(PlanColumn, mUi->RzEdit5->text().trimmed());
}

bool Tfmjhysd::confirmSave(const DocumentHead &head)
{
    const QString problem = headProblem(head);
    if (!problem.isEmpty()) {
        Prompt::warning(problem, QStringLiteral("提示"), this);
        return false;
    }
    // Today is the first ten characters of ServerDateText read as yyyy-MM-dd; text in any other
    // form gives an invalid QDate.
    const QDate today = QDate::fromString(ServerDateText().left(10), QStringLiteral("yyyy-MM-dd"));
    for (const Finding &f : lineFindings(*lines(), today, Session::current().nearExpiryDays)) {
        // An Ask finding goes on only if the user agrees. Any other finding, or a refusal, stops
        // the save, warns on Refuse and puts the caret on the finding's cell.
        const bool go = f.type == Finding::Ask
            && Prompt::ask(f.text, QStringLiteral("提示"), PromptService::Icon::Question, this);
        if (!go) {
            if (f.type == Finding::Refuse)
                Prompt::warning(f.text, QStringLiteral("提示"), this);
            grid()->setFocus();
            grid()->setCell(f.row, f.col);
            return false;
        }
    }
    return true;
}

bool Tfmjhysd::mayDelete() const
{
    // Both names are compared trimmed, so surrounding spaces do not block the maker.
    return Session::current().user.trimmed() == mMaker.trimmed();
}

void Tfmjhysd::afterAudit(const QString &number)
{
    // The audited sheet stays on screen for the print question, with the maker it was stored by.
    mUi->RzEdit5->clear();
    DocSheetForm::afterAudit(number);
}

void Tfmjhysd::cellEntered(int row, int col)
{
    // The box hides on any other column, before the first row, on a read-only sheet and on a blank
    // line.
    if (col != Location || row < 1 || !session().writable() || lines()->text(row, Name).trimmed().isEmpty()) {
        mLocationBox->hide();
        return;
    }
    lines()->CurrentRow = row;
    lines()->CurrentCol = col;
    mLocationBox->showAt(row, col);
}

bool Tfmjhysd::cellEditorOpen() const
{
    return mLocationBox && mLocationBox->isOpen();
}

void Tfmjhysd::planImportClick()
{
    // The import runs only while the supplier edit exists and is not read-only.
    if (!supplierEdit() || supplierEdit()->isReadOnly())
        return;
    Tfmxd2 dialog(this);
    // The global fmxd2 points at the dialog only while it runs, and it is reset before the stack
    // object goes away.
    fmxd2 = &dialog;
    const int answer = Modal::exec(&dialog);
    fmxd2 = nullptr;
    if (answer == QDialog::Accepted && !dialog.chosen.number.isEmpty()) {
        const PurchasePlans::Head &plan = dialog.chosen;
        DocumentLines &l = *lines();
        // Rows for every chosen line are made before any of them is written.
        l.ensureRows(int(dialog.chosenLines.size()));
        // A plan saved without its buyer or supplier leaves the ones typed here: the plan has
        // nothing to put in their place.
        if (!plan.buyer.isEmpty())
            mUi->RzEdit1->setText(plan.buyer);
        if (plan.supplierId > 0)
            setSupplier(plan.supplierId, plan.supplierName);
        mUi->RzEdit5->setText(plan.number);
        // Every imported line gets the first storage location, or an empty one if none were read.
        const QString firstLocation = mUi->ComboBox1->count() > 0 ? mUi->ComboBox1->itemText(0) : QString();
        int row = 1;
        for (const PurchasePlans::Line &p : dialog.chosenLines) {
            l.setText(row, GoodsId, QString::number(p.goodsId));
            l.setText(row, Name, p.name);
            l.setText(row, Spec, p.spec);
            l.setText(row, Origin, p.origin);
            l.setText(row, Unit, p.unit);
            l.setText(row, Location, firstLocation);
            l.setText(row, Qty, DocumentLines::numberText(p.qty));
            l.setText(row, Price, NumberText::formatted(p.price, QStringLiteral("0.00")));
            l.setText(row, Amount, NumberText::formatted(p.amount, QStringLiteral("0.00")));
            // Imported lines start as 未见异常 and 合格 with an empty remark.
            l.setText(row, Quality, QStringLiteral("未见异常"));
            l.setText(row, Conclusion, QStringLiteral("合格"));
            l.setText(row, Remark, QString());
            ++row;
        }
        l.CurrentRow = 1;
        showTotal(); // over every line, the rows beyond the plan's included
    }
    // Focus goes to the batch of row 1 whether or not a plan was imported.
    grid()->setFocus();
    grid()->setCell(1, Batch);
}

void Tfmjhysd::editGoodsClick()
{
    const int row = lines()->CurrentRow;
    // This works only in entry mode and on a row with a goods id; afterwards the grid gets the
    // focus back.
    if (!session().isEntry() || row < 1 || lines()->text(row, GoodsId).trimmed().isEmpty())
        return;
    Tfmspbj::editGoods(lines()->text(row, GoodsId).trimmed(), this);
    grid()->setFocus();
}

void Tfmjhysd::locate()
{
    const QString text = mUi->RzEdit6->text().trimmed();
    if (text.isEmpty()) {
        Prompt::warning(QStringLiteral("请输入查询单据编号"), QStringLiteral("提示"), this);
        return;
    }
    const QStringList &list = session().list();
    QList<int> hits;
    // Every listed number that contains the text, ignoring case, is a hit; typing 12 matches both
    // …0012 and …0120, which then asks for a more exact number.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].contains(text, Qt::CaseInsensitive))
            hits << i;
    if (hits.isEmpty()) {
        Prompt::warning(QStringLiteral("没有符合条件的单据"), QStringLiteral("提示"), this);
        return;
    }
    // The edit is emptied once anything matched, even when the match is ambiguous.
    mUi->RzEdit6->clear();
    if (hits.size() > 1) {
        Prompt::warning(QStringLiteral("请输入精确单据编号"), QStringLiteral("提示"), this);
        mUi->RzEdit6->setFocus();
        return;
    }
    // The one hit is shown by its index in the session list.
    showAt(hits.first());
}
