#pragma once

#include "app/core/locatednumber.h"

#include <functional>

class DataSet;
class QLineEdit;
class QTableView;

// Enter in a query window's 定位 box: an empty box asks for a number; a fragment that stands for
// no document says so; one document becomes the grid's current row when it is listed (its
// number compared without letter case); several ask for the exact number and empty the box.
void locateNumber(QLineEdit *box, DataSet *heads, QTableView *grid, const QString &numberField,
                  const std::function<LocatedNumber(const QString &fragment)> &find, const QString &failureText);
