/*
 * Tells whether a float or double is NaN, through std::isnan.
 */
#pragma once

#include <cmath>

namespace QXCommonNS {

struct QXUtil {
    static bool isNaN(float v) { return std::isnan(v); }
    static bool isNaN(double v) { return std::isnan(v); }
};

} // namespace QXCommonNS
