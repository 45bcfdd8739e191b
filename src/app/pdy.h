#pragma once

#include "platform/core/reportdata.h"
#include "platform/core/reporttemplate.h"

#include <QDialog>
#include <QSqlQuery>

#include <functional>
#include <optional>

namespace Ui {
class Tfmdy;
}

// The print module: lists the templates of one report key and prints the chosen one on the
// printer or previews it; the user "admin" may also edit it.
//
// Calling it:
//   fmdy = new Tfmdy(this);                          // owner: the calling window
//   fmdy->LoadTemplates(QStringLiteral("Retail"));
//   fmdy->dyado.prepare(sql); fmdy->dyado.addBindValue(no); fmdy->dyado.exec();
//                                                    // or fmdy->bindDataSet(ReportData{...})
//   fmdy->PrintMark = mark; fmdy->ReprintMark = QString();
//   Modal::exec(fmdy);                               // or fmdy->show() without blocking
// The module frees itself when it closes and then clears the global fmdy.
class Tfmdy : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmdy(QWidget *owner = nullptr);
    ~Tfmdy() override;

    // Fills the template list with the names registered for `reportKey` (any letter case),
    // trimmed, in the order the database returns them, the first one chosen.
    void LoadTemplates(const QString &reportKey);

    // The module's own query on the shared connection; printed unless a data set is bound.
    QSqlQuery dyado;
    // Prints these rows instead of dyado's.
    void bindDataSet(const ReportData &data);
    // Prints the rows `read` gives when they are needed (确定, 设计) instead: a long result is
    // then read under the printout's own progress (over the window given) rather than before
    // the module opens. Nothing (the user cancelled) prints nothing.
    using RowReader = std::function<std::optional<ReportData>(QWidget *progressOver)>;
    void bindRows(RowReader read);

    QString ReprintMark; // the templates' "pjms"
    QString PrintMark;   // the templates' "dybj"

    // What a template receives: the bound rows, else the rows of dyado.
    ReportData reportData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    ReportMarks marks() const { return ReportMarks{ReprintMark, PrintMark}; }
    // reportData(), or nothing when the user cancelled reading the rows.
    std::optional<ReportData> rows();

    Ui::Tfmdy *mUi;
    std::optional<ReportData> mBound;
    RowReader mReader;
    int mTemplateRows = 0;
    bool mShown = false;
};

extern Tfmdy *fmdy;
