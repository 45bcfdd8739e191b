#pragma once

#include "app/pgspmb.h"
#include "reports/core/gsprecords.h"

class QLineEdit;
class QStyledItemDelegate;

// A good-supply-practice register window: the query base form listing one register over its
// date range, printed with the range in the head.
class GspRecordForm : public Tfmgspmb
{
    Q_OBJECT
public:
    GspRecordForm(GspRecords::Register reg, const QString &name, const QString &caption, const QString &heading,
                  QWidget *parent = nullptr);

protected:
    void runQuery() override;
    // The rows with the range they were queried for (起始日期, 终止日期), for the print head.
    ReportData printData(ReportData rows) const override;
    // A register that found nothing has nothing to print or export.
    bool outputsEmpty() const override { return false; }

    // The filters the register's boxes give; the base form's goods box is always one.
    virtual GspRecords::Filters filters() const;
    // The group "商品类别" in the extra row, its boxes named RzEdit5 and RzEdit6.
    void addCategoryGroup(const QString &topLabel, const QString &subLabel);

    QLineEdit *mTop = nullptr;
    QLineEdit *mSub = nullptr;

private:
    GspRecords::Register mRegister;
    QStyledItemDelegate *mCentred;
    QString mShownStart;
    QString mShownEnd;
};
