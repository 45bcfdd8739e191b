#pragma once

#include <QString>

class QDateEdit;
class QWidget;

// The "from … to" pickers of a query window: the dates as yyyy-MM-dd text, or, when the end
// lies before the start, "查询起始日期错误，请重新输入 " with the focus on the first picker and
// false (the caller then queries nothing). A refused range puts the pickers back to the last
// range they gave, so the rows a window shows never stand under dates they do not belong to.
bool readDateRange(QDateEdit *from, QDateEdit *to, QWidget *parent, QString *fromText, QString *toText);
