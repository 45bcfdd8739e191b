/*
 * Times one column-title click by emitting the header's signal, then handling pending events
 * before reading the clock.
 */
#include "gridclick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

double timedTitleClick(QTableView *grid, int column)
{
    QElapsedTimer t;
    t.start();
    emit grid->horizontalHeader()->sectionClicked(column);
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e9;
}
