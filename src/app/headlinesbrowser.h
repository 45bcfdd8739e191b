#pragma once

#include "app/core/locatednumber.h"
#include "app/core/pickquery.h"
#include "app/dataset.h"

#include <QObject>

#include <functional>

class QLineEdit;
class QTableView;

// A query window's stored documents: their heads in the upper grid, the lines of the head
// under the cursor in the lower one, and Enter in the 定位 box moving the cursor to the head a
// number fragment stands for. The window supplies the statements and keeps its own buttons.
class HeadLinesBrowser : public QObject
{
public:
    struct Setup {
        QTableView *headGrid = nullptr;
        QTableView *lineGrid = nullptr;
        QLineEdit *locateBox = nullptr;
        QString numberField; // the heads' number column ("F_ProofNo")
        QList<GridColumn> headColumns;
        QList<GridColumn> lineColumns;
        std::function<PickQuery(const QString &number)> lines;
        std::function<LocatedNumber(const QString &fragment)> locate;
        QString headsFailure; // "查询单据失败": reading the heads or locating one failed
        QString linesFailure; // "读取单据明细失败"
    };

    HeadLinesBrowser(const Setup &setup, QWidget *owner);

    DataSet *heads() const { return mHeads; }
    DataSet *lines() const { return mLines; }

    // Opens the heads with row `row` current (as near as the list allows) and its lines; false
    // when the statement failed (reported).
    bool openHeads(const PickQuery &q, int row = 0);
    // The number of the head under the cursor, trimmed; empty without one.
    QString currentNumber() const;
    // The number of shown head row `row`, trimmed.
    QString numberAt(int row) const;
    // Enter in the 定位 box: nothing before the heads were opened.
    void locate();

private:
    void showLines();

    Setup mSetup;
    QWidget *mOwner;
    DataSet *mHeads;
    DataSet *mLines;
};
