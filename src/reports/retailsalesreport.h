#pragma once

#include <optional>

#include "app/core/pickquery.h"
#include "app/dataset.h"
#include "platform/core/reportdata.h"
#include "reports/core/retailsalesqueries.h"

#include <QDialog>

class HiddenSelectBox;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableView;

// What the four retail sales reports share: a date range, a summary grid over the tickets of
// the range, a lower grid of the tickets or lines behind the clicked summary row (a double-click
// opens the ticket), "查询" and "打印", "打印" enabled by a summary row with a key, and the hidden "选择" shown by a
// double-click on the window's background.
class RetailSalesReport : public QDialog
{
    Q_OBJECT
public:
    explicit RetailSalesReport(QWidget *parent = nullptr);
    ~RetailSalesReport() override;

    DataSet *summary() const { return mSummary; }
    DataSet *lines() const { return mLines; }
    HiddenSelectBox *selectBox() const { return mSelect; }

protected:
    struct Widgets {
        QDateEdit *from;
        QDateEdit *to;
        QTableView *summaryGrid;
        QTableView *linesGrid;
        QCheckBox *selectBox;
        QPushButton *query;
        QPushButton *print;
        QString keyField;            // the summary column a row's lines are read by
        bool printFollowsRow = true; // "打印" enabled by a clicked row with a key
    };
    // Called once after setupUi.
    void setUpReport(const Widgets &w);

    // "查询" and "打印".
    virtual void runQuery() = 0;
    virtual void printReport() = 0;
    // The first show, once the dates are set: fill the window's lists.
    virtual void firstShown() {}

    // The pickers' dates into mFilter; false after "查询起始日期错误，请重新输入 " (focus on the
    // start picker) when the end lies before the start.
    bool readRange();
    // Opens a grid's rows; a failure is reported and leaves the grid empty.
    bool openSummary(const PickQuery &q, DataSet::Fetch fetch = DataSet::Fetch::All);
    bool openLines(const PickQuery &q);

    // A click on summary row `row` (shown row number) whose key is not blank.
    virtual void summaryRowClicked(int row, const QVariant &key) = 0;
    // "打印" follows whether the clicked row has a key.
    void setPrintEnabled(bool on);

    // Sum of a field over the summary rows in whole fen.
    qint64 summaryFen(const QString &field) const;
    // A total the summary's statement computed in whole fen (the same on every row); 0 when
    // nothing was found. For a summary read as the grid scrolls, whose rows are not all read.
    qint64 summaryTotalFen(const QString &field) const;
    // A grid's rows into a workbook the user names; cancelled: nothing written.
    void exportGrid(QTableView *grid);
    // The summary's rows under their field names for a template, read to the last one; nothing when the user
    // cancels the read.
    std::optional<ReportData> summaryReportData();

    void showEvent(QShowEvent *event) override;

    // A double-click on the lower grid; the retail reports open the ticket.
    virtual void linesDoubleClicked();

    RetailSalesQueries::Filter mFilter;

private:

    Widgets mW{};
    DataSet *mSummary;
    DataSet *mLines;
    HiddenSelectBox *mSelect = nullptr;
    bool mShown = false;
};
