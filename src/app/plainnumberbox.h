#pragma once

#include <QDoubleSpinBox>

// An amount box that shows its value without trailing zeros ("0", "20", "20.5"): whole amounts
// look whole, while fen can still be typed (two decimals).
class PlainNumberBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QString textFromValue(double value) const override;
};
