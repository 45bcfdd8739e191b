#pragma once

#include <QHash>
#include <QStyledItemDelegate>

// Draws a grid's stored numbers by the one number rule (NumberText::display): at most 15
// significant digits and no float noise, or the column's display format; every row of a
// column alike. Other values are drawn as the base delegate draws them.
class NumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A column's display format ("0.00", "#,##0.00"); empty: as stored.
    void setColumnFormat(int column, const QString &format);
    void clearFormats() { mFormats.clear(); }
    // The text drawn for the cell at `index`.
    QString text(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QHash<int, QString> mFormats;
};
