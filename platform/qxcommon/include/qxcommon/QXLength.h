// A length with its unit, converted exactly by the ratios 1 in = 25.4 mm = 72 pt = 1440 twips.
#pragma once

#include "qxcommon_export.h"

namespace QXCommonNS {

enum QXUnitType : int {
    QXUnitNone = 0,
    QXUnitPixel = 1,
    QXUnitMillimetre = 7,
    QXUnitInch = 8,
    QXUnitPoint = 9,
    QXUnitTwip = 29,
};

class QXCOMMON_EXPORT QXLength {
public:
    QXLength() = default;
    explicit QXLength(float value, int unit = QXUnitPoint) : m_value(value), m_unit(unit) {}

    float getValue() const { return m_value; }
    int getUnit() const { return m_unit; }
    // The value in another unit; a unit without a physical size converts as points.
    float getRealValue(int unit) const;
    // value converted from one unit to another in double precision, by the same ratios.
    static double convert(double value, int fromUnit, int toUnit);

private:
    float m_value = 0.0f;
    int m_unit = QXUnitPoint;
};

} // namespace QXCommonNS
