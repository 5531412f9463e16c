// The strings of a TJ array with the adjustment before each, cut and rebuilt so that what stays
// keeps its adjustments (and so its glyph places).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qxpdf/QXPDFOperators.h"

namespace QXPDFEditNS {

struct ShowTextArray {
    using Pairs = std::vector<std::pair<float, std::string>>;

    // The strings with the adjustment before each; adjustments after the last string are dropped.
    static Pairs pairs(const QXPDFNS::QXPDFOperatorShowText2& op);
    // The pairs before and from a byte offset of the shown bytes. The adjustment at the cut is
    // left out of both (the second part is placed where its first glyph stands).
    static std::pair<Pairs, Pairs> cut(const QXPDFNS::QXPDFOperatorShowText2& op, size_t offset);
    // The pairs without the bytes [first, first + count); strings that lose their start lose the
    // adjustment before them.
    static Pairs without(const QXPDFNS::QXPDFOperatorShowText2& op, size_t first, size_t count);
};

} // namespace QXPDFEditNS
