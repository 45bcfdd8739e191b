#pragma once

#include "app/dataset.h"
#include "app/xd.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// What the reports over one supplier's goods share (零售进货报表, 分类销售): a date range that
// starts at today, a supplier id box whose Enter looks the supplier up among the partners not
// of kind 1 (its name into a pane, several into the pick list), one result grid and its export.
// Centred on the main window when first shown.
class SupplierReportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SupplierReportWindow(QWidget *parent = nullptr);
    ~SupplierReportWindow() override;

    DataSet *ADOQuery1() const { return mQuery; }
    PickQuery PickSql;

protected:
    struct Widgets {
        QDateEdit *from;
        QDateEdit *to;
        QLineEdit *supplier;
        QLabel *supplierName;
        QTableView *grid;
        QPushButton *query;
        QPushButton *exportButton;
        QString pickMode;
        bool exportAsText = false; // every cell as text (a goods id stays a code)
    };
    // Called once after setupUi.
    void setUpReport(const Widgets &w);

    // "查询"
    virtual void runQuery() = 0;
    // The lookup filled the supplier box (or offered the pick list).
    virtual void supplierFound() {}
    // The first show, once the dates are set: fill the window's lists.
    virtual void firstShown() {}

    // The pickers' dates as yyyy-MM-dd; false (the user was told) when the end lies before the
    // start.
    bool readRange(QString *from, QString *to);
    // Opens the result's rows; a failure is reported and leaves the grid empty.
    bool openQuery(const PickQuery &q, DataSet::Fetch fetch = DataSet::Fetch::All);
    QLineEdit *supplierBox() const { return mW.supplier; }
    QLabel *supplierName() const { return mW.supplierName; }

    void showEvent(QShowEvent *event) override;

private:
    void supplierSearch();
    void exportGrid();

    Widgets mW{};
    DataSet *mQuery;
    PickModes::Registration mSupplierPick;
    bool mShown = false;
};
