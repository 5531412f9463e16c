#pragma once

#include "qxcommon_export.h"

#include <cmath>
#include <iosfwd>
#include <string>

#include <unicode/unistr.h>

namespace QXCommonNS {

struct QXCOMMON_EXPORT QXUtil {
    static bool isNaN(float v) { return std::isnan(v); }
    static bool isNaN(double v) { return std::isnan(v); }

    // Fixed notation with the given number of decimals (0..17), as printf's "%.*f" writes it in
    // the C locale, whatever the process locale: 595.28, 0.00, -3.50. Not-a-number and
    // infinities are written "nan", "inf", "-inf".
    static std::string formatFixed(double value, int decimals);
    static icu::UnicodeString formatFixedU(double value, int decimals);
    // Truncates toward zero into the int range: 12.7 gives 12, -3.7 gives -3; values beyond
    // the range give INT_MIN or INT_MAX, not-a-number gives 0.
    static int truncToInt(double value);
    // Opens path for reading; false with the reason ("it is a folder", or the system's: missing,
    // closed to the user) when it cannot be read as a file.
    static bool openForReading(const std::string& path, std::ifstream& in, std::string& why);
};

} // namespace QXCommonNS
