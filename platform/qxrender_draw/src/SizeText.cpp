/*
 * The suffix picks the reading of a size text, and 0 stands for each refusal. At a width of 600,
 * "300px" gives 300 / 600 = 0.5, while "150%" gives 1.5 and "2" gives 2.
 */
#include "SizeText.h"

#include <cmath>
#include <cstdlib>

namespace QXRenderNS {

namespace {

constexpr double kMaxScale = 100.0;

// A whole decimal number of the text (no sign, no exponent, no trailing characters).
bool parseNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 32) return false;
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    // Refuses a lone ".", which passes the character loop but holds no number.
    if (!digit) return false;
    out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(out);
}

} // namespace

double scaleFromSizeText(const std::string& text, double widthAtScaleOne) {
    if (text.empty()) return 1.0;
    double value = 0;
    double scale = 0;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0) {
        if (!parseNumber(text.substr(0, text.size() - 2), value) || value < 1 || widthAtScaleOne <= 0) return 0;
        scale = value / widthAtScaleOne;
    } else if (text.back() == '%') {
        if (!parseNumber(text.substr(0, text.size() - 1), value)) return 0;
        scale = value / 100.0;
    } else {
        if (!parseNumber(text, value)) return 0;
        scale = value;
    }
    // Zero is refused here for "0" and "0%"; the upper limit is inclusive, so "10000%" still gives
    // 100.
    return scale > 0 && scale <= kMaxScale ? scale : 0;
}

} // namespace QXRenderNS
