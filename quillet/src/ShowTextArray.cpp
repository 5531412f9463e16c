/*
 * Flattens a TJ array into pairs of adjustment and string, then cuts that list at byte positions.
 * Both editing methods start from the flattened pairs and keep a running position that counts
 * string bytes only, so adjustments take up no offset. An offset inside a multi-byte code would
 * split that code.
 */
#include "ShowTextArray.h"

namespace QXPDFEditNS {

using QXPDFNS::QXPDFOperatorShowText2;

ShowTextArray::Pairs ShowTextArray::pairs(const QXPDFOperatorShowText2& op) {
    Pairs out;
    float pending = 0;
    for (int e = 0; e < op.getElementCount(); ++e) {
        if (op.isElementString(e)) {
            out.emplace_back(pending, op.getElementString(e));
            pending = 0;
        } else {
            // Adjacent numbers add up: [-100 -50 (A)] gives the one pair (-150, A).
            pending += op.getElementAdjustment(e);
        }
    }
    return out;
}

std::pair<ShowTextArray::Pairs, ShowTextArray::Pairs> ShowTextArray::cut(const QXPDFOperatorShowText2& op,
                                                                         size_t offset) {
    Pairs before, after;
    size_t pos = 0;
    for (const auto& [adjustment, bytes] : pairs(op)) {
        // For (AB) -100 (CD), offset 2 leaves AB before and CD after with adjustment 0; offset 3
        // gives AB and (-100, C) before, (0, D) after.
        if (pos + bytes.size() <= offset) {
            before.emplace_back(adjustment, bytes);
        } else if (pos >= offset) {
            after.emplace_back(after.empty() ? 0.0f : adjustment, bytes);
        } else {
            const size_t at = offset - pos;
            before.emplace_back(adjustment, bytes.substr(0, at));
            after.emplace_back(0.0f, bytes.substr(at));
        }
        pos += bytes.size();
    }
    return {before, after};
}

ShowTextArray::Pairs ShowTextArray::without(const QXPDFOperatorShowText2& op, size_t first, size_t count) {
    Pairs out;
    size_t pos = 0;
    const size_t end = first + count;
    for (const auto& [adjustment, bytes] : pairs(op)) {
        const size_t s = pos, e = pos + bytes.size();
        pos = e;
        std::string kept;
        // Removing bytes 3 and 4 from a string at 2 to 6 keeps its first byte here and its last
        // one below, joined in one pair.
        if (s < first) kept += bytes.substr(0, std::min(e, first) - s);
        if (e > end) kept += bytes.substr(std::max(s, end) - s);
        const bool startKept = s < first || s >= end;
        // An empty string outside the removed range survives, because its adjustment still moves
        // what follows.
        if (!kept.empty() || (bytes.empty() && startKept)) out.emplace_back(startKept ? adjustment : 0.0f, kept);
    }
    return out;
}

} // namespace QXPDFEditNS
