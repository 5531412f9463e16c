// Texts drawn twice at almost the same place (faked bold type) become one bold text.
#include <cmath>
#include <vector>

#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// A text of the position set with what the walk reads of it on every step. Positions, writing
// directions and font sizes do not change during the pass; flags and characters do, and are
// read from the text.
struct OverprintEntry {
    CKOLT_Text* text;
    double x, y, size;
    bool vertical;
};

} // namespace

bool CKOLT_Page::MarkOverprintedTexts() {
    // Each text is compared with every text after it on its line, so a page that draws one
    // glyph at a time has many thousands of pairs: each text is looked up once, and the pairs
    // that cannot match are passed over without reading the text.
    std::vector<OverprintEntry> order;
    order.reserve(textPositions.size());
    bool complete = true;
    for (const auto& p : textPositions) {
        auto found = texts.find(p.id);
        if (found == texts.end()) {
            // The walk stops there; the texts before it are still compared with each other.
            complete = false;
            break;
        }
        CKOLT_Text& t = *found->second;
        order.push_back({&t, t.RefX(), t.RefY(), t.FontSize(), t.vertical});
    }
    for (size_t i = 0; i < order.size(); ++i) {
        CKOLT_Text& P = *order[i].text;
        if (P.HasFlag(KOLT_TEXT_INLINE_AREA | KOLT_FLAG_TAKEN))
            continue;
        const double px = order[i].x;
        const double py = order[i].y;
        const bool large = P.FontSize() > 60;
        for (size_t j = i + 1; j < order.size(); ++j) {
            const OverprintEntry& e = order[j];
            const double d = e.size / 3;
            const bool far = std::fabs(e.x - px) > d && std::fabs(e.y - py) > d;
            // Between horizontal texts, one that starts more than a quarter of its size to the
            // right can neither repeat P nor overlap its last character (IsOverprintOf).
            if (!far && e.size > 0 && e.x - px > 0.25 * e.size && !P.vertical && !e.vertical)
                continue;
            CKOLT_Text& E = *e.text;
            if (E.HasFlag(KOLT_FLAG_TAKEN))
                continue;
            if (far) {
                if (large)
                    continue;
                break;
            }
            if (&E != &P && E.IsOverprintOf(P)) {
                if (P.HasFlag(KOLT_FLAG_TAKEN))
                    E.run.boldByRendering = true;
                else
                    P.run.boldByRendering = true;
            }
        }
    }
    return complete;
}

} // namespace KOLT_ANALYZER
