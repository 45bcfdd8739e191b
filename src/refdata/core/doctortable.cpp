/*
 * Shows the in-house doctors table ys through a table model whose rows are read once, by ascending
 * id, when it is built. Names are trimmed as they are edited, and only the displayed fee is
 * formatted, so editing sees the stored value.
 */
#include "refdata/core/doctortable.h"

#include "platform/core/numbertext.h"

DoctorTable::DoctorTable(QObject *parent, const QSqlDatabase &db) : QSqlTableModel(parent, db)
{
    setTable(QStringLiteral("ys"));
    setSort(fieldIndex(QStringLiteral("id")), Qt::AscendingOrder);
    // setTable must come first, because fieldIndex in setSort reads the table's fields; select
    // then reads the rows in that order.
    select();
    setHeaderData(fieldIndex(QStringLiteral("ys")), Qt::Horizontal, QStringLiteral("大夫"));
    setHeaderData(fieldIndex(QStringLiteral("zf")), Qt::Horizontal, QStringLiteral("诊费"));
}

bool DoctorTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && index.column() == fieldIndex(QStringLiteral("ys")) && !value.isNull())
        return QSqlTableModel::setData(index, value.toString().trimmed(), role);
    return QSqlTableModel::setData(index, value, role);
}

QVariant DoctorTable::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlTableModel::data(index, role);
    if (role != Qt::DisplayRole || index.column() != fieldIndex(QStringLiteral("zf")))
        return value;
    // A missing fee shows as a blank cell, not as 0.00.
    if (value.isNull() || value.toString().isEmpty())
        return QVariant();
    return NumberText::formatted(value.toDouble(), QStringLiteral("0.00"));
}
