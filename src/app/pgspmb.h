#pragma once

#include "app/xd.h"
#include "platform/core/reportdata.h"

#include <QDialog>
#include <QString>

class DataSet;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace Ui {
class Tfmgspmb;
}

// Base of the record lists and summaries: a date range, a goods choice, a result grid and
// "查询", "打印", "导出". A descendant sets its caption, RzLabel1 and ReportKey, puts its own
// controls into extraArea(), and runs its query in runQuery() over ADOQuery1.
// "打印" and "导出" are always available, unless the descendant calls outputsFollowQuery().
class Tfmgspmb : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmgspmb(QWidget *parent = nullptr);
    ~Tfmgspmb() override;

    // The two picker dates as "yyyy-MM-dd", kept by "查询".
    QString StartDateText;
    QString EndDateText;
    // "%" + trimmed goods text + "%" after a goods lookup, or empty.
    QString GoodsPattern;
    // The goods list of the last lookup; descendants reuse it for their supplier pick lists.
    PickQuery PickSql;
    // Report key for "打印"; set by the descendant.
    QString ReportKey;

    DataSet *ADOQuery1() const { return mQuery1; }
    DataSet *ADOQuery2() const { return mQuery2; }

protected:
    // The descendant's query, run by "查询" after the date check passed.
    virtual void runQuery() {}
    // "打印": hands ReportKey and the rows of ADOQuery1 to the print module, shown without
    // blocking; a descendant that prints otherwise overrides it.
    virtual void printReport();
    // What "打印" hands over: the rows as the grid shows them, each column under its field name
    // and its title. A descendant adds what its templates print beside them (a date range).
    virtual ReportData printData(ReportData rows) const { return rows; }

    // "查询" and its date check. False (after "查询起始日期错误，请重新输入 ") when the end date lies
    // before the start date.
    void rzbitbtn1Click();
    bool checkDateRange();
    // For the windows that have nothing to print or export before a query: "打印" and "导出"
    // start disabled and each "查询" sets them (below).
    void outputsFollowQuery();
    // Whether "打印" and "导出" stay on after a query that found no row (the empty form with its
    // titles).
    virtual bool outputsEmpty() const { return true; }

    QLabel *RzLabel1() const;
    QDateEdit *RzDateTimePicker1() const;
    QDateEdit *RzDateTimePicker2() const;
    QLineEdit *RzEdit1() const;
    QLineEdit *RzEdit2() const;
    QTableView *RzDBGrid1() const;
    QTableView *RzDBGrid2() const;
    QPushButton *rzbitbtn1() const;
    QPushButton *RzBitBtn2() const;
    QPushButton *RzBitBtn3() const;
    // An empty row under the header (horizontal layout) for the descendant's controls.
    QWidget *extraArea() const;

    // A supplier box (客商编号) with its read-only name box: Enter looks the typed text up among
    // the suppliers ('01') and fills both, or offers several in the pick list under `pickMode`.
    // The returned registration keeps the pick mode alive.
    [[nodiscard]] PickModes::Registration addSupplierLookup(QLineEdit *id, QLineEdit *name, const QString &pickMode);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goodsLookup();
    void updateOutputButtons();
    bool mOutputsFollowQuery = false;
    void goodsListChosen();
    void RzBitBtn3Click();

    Ui::Tfmgspmb *mUi;
    DataSet *mQuery1;
    DataSet *mQuery2;
};
