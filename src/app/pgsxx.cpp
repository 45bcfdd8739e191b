#include "app/pgsxx.h"
#include "ui_pgsxx.h"

#include "app/core/company.h"
#include "platform/dbfailure.h"
#include "platform/enterfocus.h"
#include "platform/prompt.h"

const QString Tfmgsxx::DefaultCompanyName = Company::defaultName();

namespace {

// The company row as it is being edited for the whole run: opened once, its edits kept
// until saved, as an open data set would keep them.
struct CompanyRow {
    bool loaded = false;
    Company::Info info;
};
CompanyRow gRow;

} // namespace

Tfmgsxx::Tfmgsxx(QWidget *parent) : QDialog(parent), mUi(new Ui::Tfmgsxx)
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("fmgsxx"));
    mEdits = {mUi->RzDBEdit1, mUi->RzDBEdit2, mUi->RzDBEdit3, mUi->RzDBEdit4,
              mUi->RzDBEdit5, mUi->RzDBEdit6, mUi->RzDBEdit7, mUi->RzDBEdit8};
    connect(mUi->RzBitBtn1, &QPushButton::clicked, this, &Tfmgsxx::RzBitBtn1Click);
    connect(mUi->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &Tfmgsxx::keepEdits);
    EnterFocus::install(this);
    if (!FormShow())
        setEnabled(false);
}

Tfmgsxx::~Tfmgsxx()
{
    delete mUi;
}

void Tfmgsxx::forgetPendingEdits()
{
    gRow = CompanyRow();
}

bool Tfmgsxx::FormShow()
{
    if (!gRow.loaded) {
        if (!reportIfFailed(Company::loadOrCreate(DefaultCompanyName, &gRow.info), QStringLiteral("读取公司信息失败"),
                            this))
            return false;
        gRow.loaded = true;
    }
    for (int c = 0; c < Company::FieldCount; ++c)
        mEdits[c]->setText(gRow.info.values.value(c));
    mUi->RzDBEdit1->setFocus();
    return true;
}

void Tfmgsxx::keepEdits()
{
    if (!gRow.loaded || !isEnabled())
        return;
    for (int c = 0; c < Company::FieldCount; ++c)
        gRow.info.values[c] = mEdits[c]->text();
}

void Tfmgsxx::RzBitBtn1Click()
{
    keepEdits();
    // Closing without a word would look like a save: the user is told and keeps the window.
    if (mUi->RzDBEdit1->text().trimmed().isEmpty()) {
        Prompt::info(QStringLiteral("公司名称不能为空"), QStringLiteral("提示"), this);
        mUi->RzDBEdit1->setFocus();
        return;
    }
    if (!reportIfFailed(Company::save(gRow.info), QStringLiteral("保存公司信息失败"), this))
        return;
    accept();
}
