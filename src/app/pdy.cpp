/*
 * Runs the print dialog for a report. LoadTemplates fills the template list, and the caller binds
 * rows by a reader, by fixed ReportData or through the dyado query. RzBitBtn1 prints or previews
 * the filled template; RzBitBtn2, shown only to the exact admin, opens the template editor. The
 * global fmdy points at the open dialog, which deletes itself when closed.
 */
#include "app/pdy.h"
#include "ui_pdy.h"

#include "app/core/reportfiles.h"
#include "app/core/session.h"
#include "platform/dbfailure.h"
#include "platform/modal.h"
#include "platform/prompt.h"
#include "platform/reportprinter.h"
#include "platform/templateeditor.h"

#include <QPointer>

Tfmdy *fmdy = nullptr;

Tfmdy::Tfmdy(QWidget *owner) : QDialog(owner), mUi(new Ui::Tfmdy)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmdy"));
    setAttribute(Qt::WA_DeleteOnClose);
    fmdy = this;
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmdy::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &Tfmdy::RzBitBtn2Click);
    connect(mUi->RzBitBtn3, &QPushButton::clicked, this, &QDialog::close);
}

Tfmdy::~Tfmdy()
{
    if (fmdy == this)
        fmdy = nullptr;
    delete mUi;
}

void Tfmdy::LoadTemplates(const QString &reportKey)
{
    mUi->RzComboBox1->clear();
    QStringList names;
    // A failed read is reported, but the list is still filled with whatever names came back,
    // possibly none.
    reportIfFailed(ReportFiles::templateNames(reportKey, &names), QStringLiteral("读取打印模板失败"), this);
    mUi->RzComboBox1->addItems(names);
    // A count of zero disables both buttons when the dialog first shows.
    mTemplateRows = int(names.size());
    if (mTemplateRows > 0)
        mUi->RzComboBox1->setCurrentIndex(0);
}

void Tfmdy::bindDataSet(const ReportData &data)
{
    mBound = data;
}

void Tfmdy::bindRows(RowReader read)
{
    mReader = std::move(read);
}

std::optional<ReportData> Tfmdy::rows()
{
    // The reader takes precedence over bound data and the query; it may return no value, and the
    // buttons then stop without a prompt.
    if (mReader)
        return mReader(this);
    if (mBound)
        return *mBound;
    // Only an active SELECT on dyado is used; otherwise the rows are an empty ReportData.
    if (dyado.isActive() && dyado.isSelect())
        return ReportData::fromQuery(dyado);
    return ReportData();
}

ReportData Tfmdy::reportData()
{
    return rows().value_or(ReportData());
}

void Tfmdy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so LoadTemplates has to be called before the dialog is
    // shown.
    if (!mShown) {
        mShown = true;
        FormShow();
    }
}

void Tfmdy::FormShow()
{
    // The module copies its rows when it prints, so the caller's grids never move under it
    // and need no suspending while it is open.
    if (mTemplateRows == 0) {
        mUi->RzBitBtn1->setEnabled(false);
        mUi->RzBitBtn2->setEnabled(false);
    }
    mUi->RzBitBtn2->setVisible(Session::current().isExactAdmin());
    mUi->RzBitBtn1->setFocus();
}

void Tfmdy::RzBitBtn1Click()
{
    ReportTemplate tpl;
    QString error;
    ReportDocument doc;
    if (!tpl.open(mUi->RzComboBox1->currentText(), ReportTemplate::IfMissing::Fail, &error)) {
        // An empty error means there is nothing to report, and the dialog simply stays open.
        if (!error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), this);
        return;
    }
    // Reading the rows, filling the template and writing the pages share one progress.
    const std::optional<ReportData> data = rows();
    if (!data)
        return;
    if (!ReportDocument::fill(tpl.text(), *data, marks(), &doc, &error, this)) {
        if (!error.isEmpty())
            Prompt::error(error, QStringLiteral("错误"), this);
        return;
    }
    // The QPointer turns null if the dialog is deleted during preview or print, so close is only
    // called on a living dialog.
    const QPointer<Tfmdy> self(this);
    if (mUi->RzRadioGroup1Item1->isChecked()) {
        ReportOutput::preview(doc, ReportOutput::previewTitle(doc, tpl.name()), this);
    } else if (!ReportOutput::print(doc, tpl.name(), this)) {
        return; // reported; the user may try again
    }
    if (self)
        close();
}

void Tfmdy::RzBitBtn2Click()
{
    ReportTemplate tpl;
    QString error;
    // StartEmpty lets the editor begin a new template when the named one does not exist yet.
    if (!tpl.open(mUi->RzComboBox1->currentText(), ReportTemplate::IfMissing::StartEmpty, &error)) {
        Prompt::error(error, QStringLiteral("错误"), this);
        return;
    }
    const std::optional<ReportData> data = rows();
    if (!data)
        return;
    TemplateEditor editor(tpl, *data, marks(), this);
    Modal::exec(&editor);
}
