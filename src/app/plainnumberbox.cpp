/*
 * Displays each value as Money's plain text of its fen amount.
 */
#include "app/plainnumberbox.h"

#include "platform/core/money.h"

QString PlainNumberBox::textFromValue(double value) const
{
    return Money::plainText(Money::toFen(value));
}
