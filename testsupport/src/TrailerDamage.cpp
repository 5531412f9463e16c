/*
 * Damages the end data of a PDF by blanking the /Size entries found in trailer dictionaries and
 * the number after the last startxref, putting one space for each character removed.
 */
#include "testsupport/TrailerDamage.h"

namespace testsupport::damage {

namespace {

// Spaces over [from, to): the offsets of everything after stay right.
void spacesOver(std::string& text, std::size_t from, std::size_t to) { text.replace(from, to - from, to - from, ' '); }

} // namespace

std::string withoutTrailerSize(std::string_view pdf) {
    std::string out(pdf);
    for (std::size_t trailer = out.find("trailer"); trailer != std::string::npos; trailer = out.find("trailer", trailer + 7)) {
        const std::size_t end = out.find(">>", trailer);
        const std::size_t size = out.find("/Size", trailer);
        // A /Size beyond the first >> after the keyword is left alone, since it may belong to
        // other data.
        if (end == std::string::npos || size == std::string::npos || size > end) continue;
        const std::size_t digits = out.find_first_of("0123456789", size + 5);
        const std::size_t after = digits == std::string::npos ? std::string::npos : out.find_first_not_of("0123456789", digits);
        if (after == std::string::npos || after > end) continue;
        // Key and number go together: "/Size 12" becomes eight spaces.
        spacesOver(out, size, after);
    }
    const std::size_t startxref = out.rfind("startxref");
    if (startxref != std::string::npos) {
        const std::size_t digits = out.find_first_of("0123456789", startxref + 9);
        const std::size_t after = digits == std::string::npos ? std::string::npos : out.find_first_not_of("0123456789", digits);
        // The keyword itself stays. Digits that run to the very end of the text are not touched.
        if (after != std::string::npos) spacesOver(out, digits, after);
    }
    return out;
}

} // namespace testsupport::damage
