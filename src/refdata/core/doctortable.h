#pragma once

#include <QSqlTableModel>

// The in-house doctors (table ys: id, ys the name, zf the fee) in the order they were added,
// edited in place by the doctors window. The fee shows as "0.00"; editing sees the stored value.
class DoctorTable : public QSqlTableModel
{
public:
    explicit DoctorTable(QObject *parent = nullptr, const QSqlDatabase &db = QSqlDatabase::database());

    QVariant data(const QModelIndex &index, int role) const override;
    // Names are stored without surrounding blanks: the counter finds a doctor by the name it
    // shows, trimmed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};
