#include "UprightColumns.h"

#include <algorithm>
#include <cmath>

#include <unicode/utf16.h>

#include "qxtoolkit/QXTextJoin.h"

namespace QXToolkitNS::extract {

namespace {

// One character of a spaceless script, read left to right.
bool uprightCharacter(const Glyph& g) {
    if (g.direction != LeftToRight || g.text.empty()) return false;
    char32_t cp = g.text[0];
    size_t units = 1;
    if (g.text.size() > 1 && U16_IS_LEAD(g.text[0]) && U16_IS_TRAIL(g.text[1])) {
        cp = U16_GET_SUPPLEMENTARY(g.text[0], g.text[1]);
        units = 2;
    }
    return g.text.size() == units && isSpacelessScript(cp);
}

// Whether b stands right below a in one column of upright characters of about one size.
bool standsBelow(const Glyph& a, const Glyph& b) {
    const double em = std::max(a.size, b.size);
    if (em <= 0 || std::min(a.size, b.size) < 0.75 * em) return false;
    const double across = std::fabs((a.view.x0 + a.view.x1) / 2 - (b.view.x0 + b.view.x1) / 2);
    const double gap = a.view.y0 - b.view.y1; // view space, y up
    return across <= em / 3 && gap >= -0.2 * em && gap <= 0.5 * em;
}

} // namespace

void stackUprightColumns(std::vector<Glyph>& glyphs) {
    size_t start = 0;
    while (start < glyphs.size()) {
        size_t end = start + 1;
        if (uprightCharacter(glyphs[start]))
            while (end < glyphs.size() && uprightCharacter(glyphs[end]) && standsBelow(glyphs[end - 1], glyphs[end])) ++end;
        if (end - start >= 2)
            for (size_t i = start; i < end; ++i) glyphs[i].direction = TopToBottom;
        start = end;
    }
}

} // namespace QXToolkitNS::extract
