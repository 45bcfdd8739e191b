/*
 * Replaces the display text of numeric cells with NumberText::display under the column's format,
 * and leaves other cells to the base delegate's text.
 */
#include "app/numberdelegate.h"

#include "platform/core/numbertext.h"

void NumberDelegate::setColumnFormat(int column, const QString &format)
{
    if (format.isEmpty())
        mFormats.remove(column);
    else
        mFormats.insert(column, format);
}

QString NumberDelegate::text(const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::DisplayRole);
    // Only these integer and floating types count as numbers; a number held as text keeps the base
    // formatting.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return NumberText::display(v, mFormats.value(index.column()));
    default:
        return displayText(v, QLocale());
    }
}

void NumberDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only cells for which the base delegate found a display value get the new text.
    if (option->features.testFlag(QStyleOptionViewItem::HasDisplay))
        option->text = text(index);
}
