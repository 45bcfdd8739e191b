/*
 * Runs the display-drug check sheet on the quality-sheet base form. During entry, Enter on the
 * location reads that location's stock rows into the line grid, one line each, and the variety
 * count in the status pane is the number of lines the sheet keeps. The count is stored in the
 * head's remark when the sheet is filled for saving and read back from it when a stored sheet is
 * shown. The constructor wires its widgets before attach() and records the window in the global
 * fmclyp.
 */
#include "reports/pclyp.h"
#include "ui_pclyp.h"

#include "app/core/session.h"
#include "app/linegrid.h"
#include "document/documentlines.h"
#include "document/qualitysheets.h"
#include "platform/dbfailure.h"
#include "platform/prompt.h"

QPointer<Tfmclyp> fmclyp;

Tfmclyp::Tfmclyp(QWidget *parent) : QualitySheetForm(QualitySheets::displayCheckKind(), parent), mUi(new Ui::Tfmclyp)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmclyp"));
    connect(mUi->RzEdit2, &QLineEdit::returnPressed, this, [this] { mUi->ComboBox2->setFocus(); });
    // F5 removes a line: the count follows, as the stored sheet must agree with its lines.
    connect(lines(), &DocumentLines::totalChanged, this, [this] {
        if (session().isEntry())
            mUi->RzStatusPane2->setText(varieties());
    });
    setUpLocations();
    // The maker box may be typed over while a sheet is entered; the save stamps the user anyway.
    setSelectionInputs({mUi->ComboBox2, mUi->RzEdit2, mUi->RzEdit1});
    attach();
    mUi->RzEdit1->setReadOnly(true);
    fmclyp = this;
    mUi->RzEdit2->setFocus();
}

Tfmclyp::~Tfmclyp()
{
    delete mUi;
}

QString Tfmclyp::varieties() const
{
    return QString::number(lines()->keptLines().size());
}

void Tfmclyp::select()
{
    if (!session().isEntry())
        return;
    // The old lines go before the read, so a failed read or an empty location leaves the grid
    // empty.
    lines()->clear();
    QList<QualitySheets::StockLine> rows;
    if (!reportIfFailed(QualitySheets::displayCheck(locationText(), mUi->RzEdit2->text(), &rows),
                        QStringLiteral("读取库存失败"), this))
        return;
    if (rows.isEmpty()) {
        Prompt::info(kind().noGoodsText, QStringLiteral("提示"), this);
        return;
    }
    lines()->ensureRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        QualitySheets::fillDisplayCheckLine(*lines(), i + 1, rows[i]);
    lines()->refreshTotal();
    mUi->RzStringGrid1->setFocus();
    // The cursor lands on the first line's problem cell, so checking can be typed at once.
    mUi->RzStringGrid1->setCell(1, QualitySheets::Problem);
}

void Tfmclyp::headShown(const DocumentHead &head)
{
    QualitySheetForm::headShown(head);
    mUi->RzEdit1->setText(head.operatorName);
    mUi->RzStatusPane2->setText(head.remark);
}

void Tfmclyp::headFilled(DocumentHead &head) const
{
    QualitySheetForm::headFilled(head);
    head.remark = varieties();
}

void Tfmclyp::entryStarted()
{
    mUi->RzEdit1->setText(Session::current().user);
    mUi->RzStatusPane2->setText(QStringLiteral("0"));
    mUi->RzEdit2->clear();
    mUi->RzEdit2->setFocus();
}
