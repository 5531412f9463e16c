#include "testsupport/PdfDamage.h"

#include <algorithm>
#include <cmath>

namespace testsupport::damage {

std::string truncated(std::string_view pdf, double fraction) {
    if (!(fraction > 0)) // also catches NaN
        return {};
    if (fraction >= 1)
        return std::string(pdf);
    return std::string(pdf.substr(0, static_cast<std::size_t>(std::floor(pdf.size() * fraction))));
}

std::string overwritten(std::string_view pdf, std::size_t offset, std::string_view bytes) {
    std::string out(pdf);
    if (offset >= out.size())
        return out;
    std::size_t count = std::min(bytes.size(), out.size() - offset);
    out.replace(offset, count, bytes.substr(0, count));
    return out;
}

std::string brokenXref(std::string_view pdf) {
    std::string out(pdf);
    std::size_t startxref = out.rfind("startxref");
    if (startxref == std::string::npos)
        return out;
    // Point the offset at the middle of the body, keeping the digit count so nothing moves.
    std::size_t digits = out.find_first_of("0123456789", startxref + 9);
    if (digits != std::string::npos) {
        std::size_t end = out.find_first_not_of("0123456789", digits);
        if (end == std::string::npos)
            end = out.size();
        std::string wrong = std::to_string(out.size() / 2);
        if (wrong.size() > end - digits)
            wrong = std::string(end - digits, '1');
        wrong.insert(0, end - digits - wrong.size(), '0');
        out.replace(digits, end - digits, wrong);
    }
    // Garble the section itself too, so that a reader cannot find it by looking around.
    std::size_t table = out.rfind("\nxref", startxref);
    if (table != std::string::npos) {
        out.replace(table + 1, 4, "xreF");
    } else {
        std::size_t type = out.rfind("/XRef", startxref);
        if (type != std::string::npos)
            out.replace(type, 5, "/XReF");
    }
    return out;
}

} // namespace testsupport::damage
