#include "SvgNumber.h"

#include <charconv>
#include <cmath>

namespace QXSvgNS {

void QXSvgAppendNumber(std::string& out, double v) {
    // Rounding first keeps values like -0.0004 from being written as "-0". Values this large
    // have no fraction to round (and v * 1000 could overflow).
    double r = std::fabs(v) < 1e15 ? std::round(v * 1000) / 1000 : v;
    if (r == 0)
        r = 0;
    // Room for every finite double written out in full.
    char buf[320 + 8];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    while (last > buf && last[-1] == '0')
        --last;
    if (last > buf && last[-1] == '.')
        --last;
    out.append(buf, last);
}

std::string QXSvgNumber(double v) {
    std::string s;
    QXSvgAppendNumber(s, v);
    return s;
}

} // namespace QXSvgNS
