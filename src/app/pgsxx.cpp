#include "app/pgsxx.h"
#include "ui_pgsxx.h"

#include "platform/enterfocus.h"
#include "platform/prompt.h"

#include <QSqlError>
#include <QSqlQuery>

const QString Tfmgsxx::DefaultCompanyName = QStringLiteral("本公司");

namespace {

const char *const kColumns[] = {"F_Name", "F_Manager", "F_Address", "F_PostCode",
                                "F_AddrTele", "F_FaxNo", "F_BankNo", "F_TaxNo"};
const int kColumnCount = 8;

// The company row as it is being edited for the whole run: opened once, its edits kept
// until saved, as an open data set would keep them.
struct CompanyRow {
    bool loaded = false;
    int id = 0;
    QStringList values;
};
CompanyRow gRow;

QString selectList()
{
    QString list;
    for (const char *c : kColumns)
        list += QStringLiteral(", ") + QLatin1String(c);
    return list;
}

bool loadRow(QString *error)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT F_id") + selectList() + QStringLiteral(" FROM Organize ORDER BY F_id"))) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO Organize (F_Name) VALUES (?) RETURNING F_id"));
        insert.addBindValue(Tfmgsxx::DefaultCompanyName);
        if (!insert.exec() || !insert.next()) {
            *error = insert.lastError().text();
            return false;
        }
        gRow.id = insert.value(0).toInt();
        gRow.values = QStringList{Tfmgsxx::DefaultCompanyName};
        while (gRow.values.size() < kColumnCount)
            gRow.values << QString();
    } else {
        gRow.id = q.value(0).toInt();
        gRow.values.clear();
        for (int c = 0; c < kColumnCount; ++c)
            gRow.values << q.value(c + 1).toString();
    }
    gRow.loaded = true;
    return true;
}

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
    QString error;
    if (!gRow.loaded && !loadRow(&error)) {
        Prompt::error(error, QStringLiteral("错误"), this);
        return false;
    }
    for (int c = 0; c < kColumnCount; ++c)
        mEdits[c]->setText(gRow.values.value(c));
    mUi->RzDBEdit1->setFocus();
    return true;
}

void Tfmgsxx::keepEdits()
{
    if (!gRow.loaded || !isEnabled())
        return;
    for (int c = 0; c < kColumnCount; ++c)
        gRow.values[c] = mEdits[c]->text();
}

void Tfmgsxx::RzBitBtn1Click()
{
    keepEdits();
    if (!mUi->RzDBEdit1->text().isEmpty()) {
        QString sql = QStringLiteral("UPDATE Organize SET ");
        for (int c = 0; c < kColumnCount; ++c)
            sql += (c ? QStringLiteral(", ") : QString()) + QLatin1String(kColumns[c]) + QStringLiteral(" = ?");
        sql += QStringLiteral(" WHERE F_id = ?");
        QSqlQuery q;
        q.prepare(sql);
        for (const QString &v : std::as_const(gRow.values))
            q.addBindValue(v);
        q.addBindValue(gRow.id);
        if (!q.exec()) {
            Prompt::error(q.lastError().text(), QStringLiteral("错误"), this);
            return;
        }
    }
    accept();
}
