#include "qxcommon/QXLength.h"

namespace QXCommonNS {

namespace {
// Points per unit; units without a physical size count as points.
double pointsPer(int unit) {
    switch (unit) {
    case QXUnitMillimetre: return 72.0 / 25.4;
    case QXUnitInch: return 72.0;
    case QXUnitTwip: return 72.0 / 1440.0;
    default: return 1.0;
    }
}
} // namespace

double QXLength::convert(double value, int fromUnit, int toUnit) {
    if (fromUnit == toUnit) return value;
    return value * pointsPer(fromUnit) / pointsPer(toUnit);
}

float QXLength::getRealValue(int unit) const {
    if (unit == m_unit) return m_value;
    return static_cast<float>(convert(m_value, m_unit, unit));
}

} // namespace QXCommonNS
