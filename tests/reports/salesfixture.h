#pragma once

// A small shop for the sales reports, amounts chosen so every sum can be checked by hand.
//
// Goods: A (1, promotion "CX1"), B (2, promotion "CX2"), C (3, no promotion).
// Suppliers: 1 plain, 2 flagged (f_flag 1). Stock rows: R1 = A from 1 at 6.00 (7 left),
// R2 = B from 2 at 3.00, R3 = C from 1 at 1.50.
// Tickets (salesperson, cashier, pay style, lines as goods qty x price = money, line salesperson):
//   T1 2025-03-01 张三 admin 现金, member M001: A 2 x 10 = 20 (张三)
//   T2 2025-03-02 李四 lily 医保, doctor's fee 2.50: B 1 x 5 = 5 (李四, flagged), C 3 x 3.5 = 10.5 (李四)
//   T3 2025-03-03 张三 admin 现金: A 1 x 10 = 10 (李四)
//   T4 2025-04-10 张三 admin 现金: A 5 x 10 = 50 — outside March
// F_profit holds points a return took back (7 on T1), never a fee.

#include "app/dataset.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QVariant>
#include <QWidget>

namespace salesfixture {

// A widget of a report window by its object name; the test stops when there is none.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// A grid value as the tests write it: numbers as general number text ("20", "10.5").
inline QString valueText(const QVariant &v)
{
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    return isNumber && v.metaType().id() != QMetaType::QString ? QString::number(d, 'g', 15) : v.toString();
}

// The rows of a grid's model, the cells under the given titles joined by spaces.
inline QStringList gridRows(const QAbstractItemModel *model, const QStringList &titles)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (const QString &t : titles) {
            int col = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == t)
                    col = c;
            if (col < 0)
                qFatal("no column %s", qPrintable(t));
            cells << valueText(model->index(r, col).data());
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// Two clicks on the title `title` of a data grid, at the same place, as a user sorts one way
// and then the other: what each click sorted ("金额 up", "金额 down"), then "widths kept" or
// the column widths that changed.
inline QStringList clickTitleTwice(QTableView *grid, const QString &title)
{
    QHeaderView *header = grid->horizontalHeader();
    int column = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    if (column < 0)
        qFatal("no column %s", qPrintable(title));
    // The window as the user sees it after 查询: grown for the columns it shows.
    QTest::qWait(50);
    grid->scrollTo(grid->model()->index(0, column));
    // Narrowed to their titles, as a user may drag the borders: the 查询 fits its widths to
    // rows spread over the whole result, so only a click that fits them again shows here.
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) > 0)
            header->resizeSection(c, header->sectionSizeHint(c));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QList<int> widths;
    for (int c = 0; c < header->count(); ++c)
        widths << header->sectionSize(c);
    QStringList out;
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // What the grid does once the click's sort is in (its columns fitted, its window grown).
        QTest::qWait(50);
        const DataSet *rows = DataSet::shownBy(grid->model());
        const int sorted = rows->sortColumn();
        out << (sorted < 0 ? QStringLiteral("nothing")
                           : grid->model()->headerData(sorted, Qt::Horizontal).toString()
                                 + (rows->sortOrder() == Qt::AscendingOrder ? QStringLiteral(" up") : QStringLiteral(" down")));
    }
    QStringList changed;
    for (int c = 0; c < header->count(); ++c)
        if (header->sectionSize(c) != widths.at(c))
            changed << QStringLiteral("%1: %2 -> %3")
                           .arg(grid->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(widths.at(c))
                           .arg(header->sectionSize(c));
    out << (changed.isEmpty() ? QStringLiteral("widths kept") : changed.join(QStringLiteral(", ")));
    return out;
}

inline void exec(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql))
        qFatal("fixture: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

inline void make()
{
    exec(QStringLiteral(
        "INSERT INTO goods (F_spid, bz, F_goodsno, F_goodsname, f_goodstyle, F_goodsunit, F_goodsarea, F_simplename,"
        " F_goodsentry, spbz, f_wpack, F_qty, f_buyprice, f_saleprice2, F_hyj) VALUES"
        " (1, 3, '0101', '阿莫西林胶囊', '0.25g', '盒', '广州', 'amxl', 'A001', 'CX1', 'J1', 7, 6, 10, 9),"
        " (2, 3, '0102', '布洛芬', '0.1g', '盒', '上海', 'blf', 'B002', 'CX2', '', 0, 3, 5, 4.5),"
        " (3, 3, '0201', '板蓝根', '10g', '袋', '天津', 'blg', 'C003', '', '', 10, 1.5, 3.5, 3)"));
    exec(QStringLiteral("INSERT INTO client (F_ksid, F_clientname, F_simplename, f_flag, F_kslx) VALUES"
                        " (1, '广州医药', 'gzyy', 0, 0), (2, '联营供应商', 'lygy', 1, 0)"));
    exec(QStringLiteral("INSERT INTO singprof (F_id, F_spid, F_storeloc, F_qty, F_price, F_goodsproofno, F_enddate,"
                        " F_ksid, F_jrdate) VALUES"
                        " (1, 1, '前台', 7, 6, 'P1', '2027-01-01', 1, '2025-01-05'),"
                        " (2, 2, '前台', 0, 3, 'P2', '2027-02-01', 2, '2025-01-06'),"
                        " (3, 3, '前台', 10, 1.5, 'P3', '2027-03-01', 1, '2025-01-07')"));
    exec(QStringLiteral("INSERT INTO staff (F_staffno, f_staffname) VALUES ('0001', '张三 '), ('0002', '李四'),"
                        " ('01', '部门')"));
    exec(QStringLiteral(
        "INSERT INTO lsproofs (F_proofno, F_date, f_time, F_staff, F_money, F_operator, f_workname, cardno,"
        " f_paystyle, F_gathermoney, f_zf, F_profit) VALUES"
        " ('T1', '2025-03-01', '10:00:00', '张三', 20, 'admin', '早班', 'M001', '现金', 20, 0, 7),"
        " ('T2', '2025-03-02', '11:00:00', '李四', 15.5, 'lily', '早班', '', '医保', 15.5, 2.5, 0),"
        " ('T3', '2025-03-03', '09:00:00', '张三', 10, 'admin', '晚班', '', '现金', 10, 0, 0),"
        " ('T4', '2025-04-10', '09:00:00', '张三', 50, 'admin', '早班', '', '现金', 50, 0, 0)"));
    exec(QStringLiteral(
        "INSERT INTO lsproofm (f_proofno, F_index, F_spid, F_kcid, F_qty, F_price, F_money, F_goodsproofno,"
        " F_enddate, F_department) VALUES"
        " ('T1', 1, 1, 1, 2, 10, 20, 'P1', '2027-01-01', '张三'),"
        " ('T2', 1, 2, 2, 1, 5, 5, 'P2', '2027-02-01', '李四'),"
        " ('T2', 2, 3, 3, 3, 3.5, 10.5, 'P3', '2027-03-01', '李四'),"
        " ('T3', 1, 1, 1, 1, 10, 10, 'P1', '2027-01-01', '李四'),"
        " ('T4', 1, 1, 1, 5, 10, 50, 'P1', '2027-01-01', '张三')"));
}

} // namespace salesfixture
