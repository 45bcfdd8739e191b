#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QString>

class DataSet;
class QStandardItemModel;
class QTableView;

// The footer row of a data grid (the sums row under the grids of many windows): one cell per
// grid column, kept under its column when the grid's columns are resized, moved, hidden or
// scrolled. A cell shows a fixed text, the sum of its column or the number of rows, over the
// rows the grid shows, and follows every reopen, sort and filter of the data set. A cell is
// never cut: its column grows to show it whole.
//
// Place it under the grid in the form (a custom widget "GridFooter"), then:
//   footer->attach(grid, dataSet);
//   footer->setFooter("F_proofNo", GridFooter::Kind::Text, "合计");
//   footer->setFooter("F_Money", GridFooter::Kind::Sum);
class GridFooter : public QHeaderView
{
    Q_OBJECT
public:
    // Total: the value of the field named by `text` in the first row, as a sum is shown.
    enum class Kind { Text, Sum, Count, Total };

    explicit GridFooter(QWidget *parent = nullptr);
    ~GridFooter() override;

    void attach(QTableView *grid, DataSet *rows);
    // The cell under `field` (a field of the data set, any letter case). Sums are added in
    // whole fen and shown with two decimals; a Total cell reads the field named by `text`.
    void setFooter(const QString &field, Kind kind, const QString &text = QString());
    // What the cell under `field` shows now.
    QString footerText(const QString &field) const;

    void refresh();

private:
    struct Cell {
        Kind kind;
        QString text;
    };
    void followColumns();
    // Widens the grid's column `logical` where its cell here would be cut.
    void keepWhole(int logical);

    QStandardItemModel *mCells;
    QPointer<QTableView> mGrid;
    QPointer<DataSet> mRows;
    QHash<QString, Cell> mFooters; // by lower-case field name
};
